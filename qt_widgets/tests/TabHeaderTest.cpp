// The tab header as a Qt widget: its properties, the width its caption gives it, and the arrow
// keys as a signal whose by-reference argument a slot may change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <lustrin/TabHeader.h>

#include <string>
#include <vector>

#include "hosting/HostForm.h"
#include "hosting/Services.h"
#include "hosting/UserControl.h"
#include "hosting/qt/QtServices.h"

namespace {

void ensure_application() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "qt_widgets_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

class TabHeaderWidget : public ::testing::Test {
protected:
    void SetUp() override { ensure_application(); }
    lustrin::qt::QtServices services;
    lustrin::ScopedServices installed{services};
};

TEST_F(TabHeaderWidget, PropertiesReachTheControlAndTheCaptionSizesTheHeader) {
    Lustrin::TabHeader header;
    struct Case {
        const char* property;
        QVariant value;
    };
    const Case cases[] = {
        {"caption", QString("  Uno  ")},
        {"active", true},
        {"captionColor", QColor(0x20, 0x40, 0x80)},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(header.setProperty(c.property, c.value)) << c.property;
        EXPECT_EQ(header.property(c.property), c.value) << c.property;
    }
    EXPECT_EQ(header.control().get("LeyendaInt").to_string(), "  Uno  ");
    // 7 characters of 6 pixels and 18 of end pieces.
    EXPECT_EQ(header.sizeHint(), QSize(7 * 6 + 18, 18));
    EXPECT_EQ(header.size(), header.sizeHint());
    header.setCaption("Hola");
    EXPECT_EQ(header.size(), QSize(4 * 6 + 18, 18));
    auto& control = dynamic_cast<lustrin::UserControl&>(header.control());
    EXPECT_EQ(control.width_twips(), 630);
    // The caption's colour reaches the captions in the host's 0x00BBGGRR.
    int coloured = 0;
    for (lustrin::Element* e : control.surface().descendants())
        coloured += e->kind() == lustrin::ElementKind::Label && e->fore_color() == 0x00804020;
    EXPECT_EQ(coloured, 2);
}

// What the header's own form hears of the key event once the widget's signal has run.
struct LaterObserver : lustrin::FormObserver {
    std::vector<std::string> directions;
    void control_event(lustrin::HostForm&, lustrin::Element&, const lustrin::EventInfo& event,
                       std::span<lustrin::Variant> args) override {
        if (event.name == "TeclaPulsada") directions.push_back(args[0].to_string());
    }
};

TEST_F(TabHeaderWidget, ArrowKeysArriveAsASignalWhoseDirectionASlotMayChange) {
    Lustrin::TabHeader header;
    header.setCaption("  Uno  ");
    header.show();
    auto& control = dynamic_cast<lustrin::UserControl&>(header.control());
    auto& form = dynamic_cast<lustrin::HostForm&>(*control.site()->parent_form());
    LaterObserver later;
    form.add_observer(&later);
    std::vector<QString> heard;
    QObject::connect(&header, &Lustrin::TabHeader::arrowKeyPressed, [&](QString& direction) {
        heard.push_back(direction);
        direction = "cambiada";
    });
    auto* window = header.findChild<QWidget*>();
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_A);  // not an arrow: no event
    QTest::keyClick(window, Qt::Key_Left);
    EXPECT_EQ(heard, (std::vector<QString>{"Derecha", "Izquierda"}));
    EXPECT_EQ(later.directions, (std::vector<std::string>{"cambiada", "cambiada"}));
    form.remove_observer(&later);
}

}  // namespace
