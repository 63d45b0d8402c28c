// The tab container as a Qt widget standing in for QTabWidget: Qt pages shown and hidden by the
// container's own events, in their order, and the tab numbers that slots may change.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <lustrin/TabContainer.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "hosting/UserControl.h"
#include "hosting/qt/FormWindow.h"
#include "qt_widgets/tests/WidgetTest.h"

namespace {

using TabContainerWidget = lustrin::test::WidgetTest;

// Three pages, "Uno", "Dos", "Tres", on a shown container.
struct ThreeTabs {
    Lustrin::TabContainer tabs;
    // The container and the labels are built before the constructor body runs. Entry i is the page
    // of index i in the widget and of tab i + 1 in the control's own numbering.
    QLabel* pages[3] = {new QLabel("uno"), new QLabel("dos"), new QLabel("tres")};
    ThreeTabs() {
        const char* names[] = {"  Uno  ", "  Dos  ", "  Tres  "};
        // EXPECT rather than ASSERT, since a fatal assertion returns from its function and cannot
        // stand in a constructor.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(tabs.addTab(pages[i], names[i]), i);
        // Without this, shown() would give false for each page: isVisible() needs every ancestor
        // shown too.
        tabs.show();
    }
    std::vector<bool> shown() const {
        return {pages[0]->isVisible(), pages[1]->isVisible(), pages[2]->isVisible()};
    }
};

TEST_F(TabContainerWidget, PagesAreAddedAsTabsAndPropertiesReachTheControl) {
    ThreeTabs t;
    EXPECT_EQ(t.tabs.count(), 3);
    EXPECT_EQ(t.tabs.property("count").toInt(), 3);
    EXPECT_EQ(t.tabs.currentIndex(), 0);
    // The widget counts tabs from 0 and the control from 1, so index 0 reads back as 1 here, and
    // index 2 as 3 below.
    EXPECT_EQ(t.tabs.control().get("SolapaActiva").to_integer(), 1);
    EXPECT_EQ(t.tabs.tabText(1), "  Dos  ");
    EXPECT_EQ(t.tabs.widget(2), t.pages[2]);
    EXPECT_EQ(t.tabs.indexOf(t.pages[1]), 1);
    EXPECT_EQ(t.shown(), (std::vector<bool>{true, false, false}));
    // Each page lies over the container's panel.
    for (QLabel* page : t.pages) EXPECT_EQ(page->geometry(), t.tabs.pageGeometry());
    EXPECT_FALSE(t.tabs.pageGeometry().isEmpty());

    ASSERT_TRUE(t.tabs.setProperty("currentIndex", 2));
    EXPECT_EQ(t.tabs.property("currentIndex").toInt(), 2);
    EXPECT_EQ(t.tabs.control().get("SolapaActiva").to_integer(), 3);
    // Red, green and blue all differ, so a mix-up of their order on the way to the control and
    // back would show.
    for (const char* colour : {"backgroundColor", "borderColor"}) {
        ASSERT_TRUE(t.tabs.setProperty(colour, QColor(0x10, 0x20, 0x30))) << colour;
        EXPECT_EQ(t.tabs.property(colour).value<QColor>(), QColor(0x10, 0x20, 0x30)) << colour;
    }
    t.tabs.setTabVisible(1, false);
    EXPECT_FALSE(t.tabs.isTabVisible(1));
    EXPECT_TRUE(t.tabs.isTabVisible(0));
}

TEST_F(TabContainerWidget, SwitchingHidesThenShowsThePagesInTheOrderOfTheEvents) {
    ThreeTabs t;
    std::vector<std::string> order;
    // The slots take int&, the signals' own argument type, and receive the control's numbers,
    // which start at 1. Leaving index 0 therefore reports 1.
    QObject::connect(&t.tabs, &Lustrin::TabContainer::tabClicked,
                     [&](int& previous) { order.push_back("click " + std::to_string(previous)); });
    QObject::connect(&t.tabs, &Lustrin::TabContainer::tabHidden, [&](int& tab) {
        // The page is still shown when its tab is left.
        order.push_back("hide " + std::to_string(tab) +
                        (t.pages[tab - 1]->isVisible() ? "+" : "-"));
    });
    QObject::connect(&t.tabs, &Lustrin::TabContainer::tabShown, [&](int& tab) {
        // The minus expected here means that the page is still hidden while the slot runs, so the
        // slot can still choose another one.
        order.push_back("show " + std::to_string(tab) +
                        (t.pages[tab - 1]->isVisible() ? "+" : "-"));
    });
    // Made after the tabs were added, so it counts only the switches below.
    QSignalSpy current(&t.tabs, &Lustrin::TabContainer::currentChanged);
    t.tabs.setCurrentIndex(2);
    // From index 0 to index 2: the click carries the old tab 1, tab 1 is left with its page
    // visible, then tab 3 is announced before its page appears.
    EXPECT_EQ(order, (std::vector<std::string>{"click 1", "hide 1+", "show 3-"}));
    EXPECT_EQ(t.shown(), (std::vector<bool>{false, false, true}));
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 2);

    t.tabs.setCurrentIndex(2);  // the active tab: nothing happens
    EXPECT_EQ(order.size(), 3u);
    EXPECT_EQ(current.count(), 1);
}

TEST_F(TabContainerWidget, ASlotThatChangesTheTabShownShowsThatPage) {
    ThreeTabs t;
    QObject::connect(&t.tabs, &Lustrin::TabContainer::tabShown, [](int& tab) {
        if (tab == 2) tab = 3;  // asked for the second page, the third is shown
    });
    // Declared after the container, so it is destroyed first and leaves the form's observers while
    // the form still exists.
    lustrin::test::EventRecorder later(lustrin::test::form_of(t.tabs.control()),
                                       "MostrarFrameSolapa");
    // Index 1 asks for tab 2; the slot turns that into 3, so the page at index 2 appears.
    t.tabs.setCurrentIndex(1);
    EXPECT_EQ(t.shown(), (std::vector<bool>{false, false, true}));
    ASSERT_EQ(later.heard.size(), 1u);
    // The event's argument is the slot's 3, not the 2 it was raised with.
    EXPECT_EQ(later.heard[0].at(0).to_integer(), 3);
}

// A slot that throws fails the container's step and nothing else: the switch goes on, the later
// signals are emitted, the pages follow every event, and no exception leaves the widget.
TEST_F(TabContainerWidget, ASlotThatThrowsAtAnyStepOfASwitchLeavesTheSwitchWhole) {
    using Signal = void (Lustrin::TabContainer::*)(int&);
    const std::pair<const char*, Signal> steps[] = {
        {"click", &Lustrin::TabContainer::tabClicked},
        {"hide", &Lustrin::TabContainer::tabHidden},
        {"show", &Lustrin::TabContainer::tabShown},
    };
    for (const auto& failing : steps) {
        SCOPED_TRACE(failing.first);
        ThreeTabs t;
        std::vector<std::string> order;
        for (const auto& step : steps)
            QObject::connect(
                &t.tabs, step.second,
                [&order, name = step.first, fails = step.first == failing.first](int& tab) {
                    order.push_back(name + std::string(" ") + std::to_string(tab));
                    if (fails) throw std::runtime_error("slot gave up");
                });
        QSignalSpy current(&t.tabs, &Lustrin::TabContainer::currentChanged);
        EXPECT_NO_THROW(t.tabs.setCurrentIndex(2));
        EXPECT_EQ(order, (std::vector<std::string>{"click 1", "hide 1", "show 3"}));
        EXPECT_EQ(t.tabs.currentIndex(), 2);
        EXPECT_EQ(t.shown(), (std::vector<bool>{false, false, true}));
        EXPECT_EQ(current.count(), 1);
    }
}

TEST_F(TabContainerWidget, AClickOnAHeaderSwitchesAndTellsTheNewIndex) {
    ThreeTabs t;
    QSignalSpy current(&t.tabs, &Lustrin::TabContainer::currentChanged);
    auto& container = dynamic_cast<lustrin::UserControl&>(t.tabs.control());
    const lustrin::Element* second = container.surface().find("Pestana", 2);
    ASSERT_NE(second, nullptr);
    auto* window = t.tabs.findChild<lustrin::qt::FormWindow*>();
    ASSERT_NE(window, nullptr);
    // The middle of the second header, in the container's pixels (its place is in twips).
    const QPoint at(int((second->left() + second->width() / 2) / 15), int(second->top() / 15) + 9);
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    // Waits only if the signal has not come yet; after it, wait() would sit out the full second
    // for another.
    if (current.count() == 0) current.wait(1000);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 1);
    EXPECT_EQ(t.shown(), (std::vector<bool>{false, true, false}));
}

}  // namespace
