// The tab header as a Qt widget: its properties, the width its caption gives it, and the arrow
// keys as a signal whose by-reference argument a slot may change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <lustrin/TabHeader.h>

#include <string>
#include <vector>

#include "hosting/UserControl.h"
#include "qt_widgets/tests/WidgetTest.h"

namespace {

using TabHeaderWidget = lustrin::test::WidgetTest;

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

TEST_F(TabHeaderWidget, ArrowKeysArriveAsASignalWhoseDirectionASlotMayChange) {
    Lustrin::TabHeader header;
    header.setCaption("  Uno  ");
    header.show();
    lustrin::test::EventRecorder later(lustrin::test::form_of(header.control()), "TeclaPulsada");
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
    ASSERT_EQ(later.heard.size(), 2u);
    for (const auto& args : later.heard) EXPECT_EQ(args.at(0).to_string(), "cambiada");
}

}  // namespace
