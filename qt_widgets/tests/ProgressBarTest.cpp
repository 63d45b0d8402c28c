// The progress bar as a Qt widget: its properties through Qt's meta-object system, its signal,
// its size and its look, which must be the control's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <lustrin/ProgressBar.h>

#include <memory>

#include "hosting/HostError.h"
#include "hosting/HostForm.h"
#include "hosting/UserControl.h"
#include "hosting/qt/Render.h"
#include "qt_widgets/tests/WidgetTest.h"
#include "testing/TestSupport.h"

namespace {

class ProgressBarWidget : public lustrin::test::WidgetTest {
protected:
    // The caption that the control itself shows.
    static std::string caption(Lustrin::ProgressBar& bar) {
        auto& control = dynamic_cast<lustrin::UserControl&>(bar.control());
        return control.surface().find("Caption")->get("Caption").to_string();
    }
};

TEST_F(ProgressBarWidget, PropertiesReachTheControlsMembers) {
    Lustrin::ProgressBar bar;
    struct Case {
        const char* property;
        QVariant value;
        const char* member;
    };
    // In this order: the percentage and the maximum are read at the next value change.
    const Case cases[] = {
        {"showPercentage", true, "MostrarPorcentaje"},
        {"maximum", 250, "Max"},
        {"value", 125, "Value"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(bar.setProperty(c.property, c.value)) << c.property;
        EXPECT_EQ(bar.property(c.property), c.value) << c.property;
        const lustrin::Variant member = bar.control().get(c.member);
        if (c.value.typeId() == QMetaType::Bool)
            EXPECT_EQ(member.to_boolean() != lustrin::False, c.value.toBool()) << c.member;
        else
            EXPECT_EQ(member.to_long(), c.value.toInt()) << c.member;
    }
    EXPECT_EQ(caption(bar), " 50%");
    bar.setProperty("showPercentage", false);
    bar.setProperty("value", 200);
    EXPECT_EQ(caption(bar), " 200");
}

TEST_F(ProgressBarWidget, ValueChangedCarriesEachNewValueOnce) {
    Lustrin::ProgressBar bar;
    QSignalSpy spy(&bar, &Lustrin::ProgressBar::valueChanged);
    bar.setValue(30);
    bar.setValue(30);  // the current value: nothing happens
    bar.setValue(70);
    bar.reset();  // UserControl_Initialize sets 0
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 30);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 70);
    EXPECT_EQ(spy.at(2).at(0).toInt(), 0);

    // A change that does not fit is the runtime's error, and no signal.
    spy.clear();
    bar.setShowPercentage(true);
    EXPECT_EQ(lustrin::test::error_number_of([&] { bar.setValue(30'000'000); }), 6);
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(ProgressBarWidget, AReleaseBelowTheTrackResetsTheBarAndTellsIt) {
    Lustrin::ProgressBar bar;
    bar.resize(263, 60);  // taller than its 19-pixel track
    bar.show();
    bar.setValue(40);
    QSignalSpy spy(&bar, &Lustrin::ProgressBar::valueChanged);
    auto* window = bar.findChild<QWidget*>();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(100, 50));
    if (spy.count() == 0) spy.wait(1000);  // told once the window has handled the release
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 0);
    EXPECT_EQ(bar.value(), 0);
}

TEST_F(ProgressBarWidget, SizedAsDesignedAndFollowingItsWidget) {
    Lustrin::ProgressBar bar;
    EXPECT_EQ(bar.sizeHint(), QSize(263, 26));
    EXPECT_EQ(bar.size(), QSize(263, 26));
    bar.resize(400, 26);
    bar.show();  // Qt delivers the resize of a hidden widget when it is shown
    auto& control = dynamic_cast<lustrin::UserControl&>(bar.control());
    EXPECT_EQ(control.width_twips(), 400 * 15);
    EXPECT_EQ(control.height_twips(), 26 * 15);
    // The track follows the new width, as the control's Resize fits it.
    EXPECT_GT(control.surface().find("Picture1")->width(), 263);
}

TEST_F(ProgressBarWidget, PaintsWhatTheControlPaints) {
    // The same control on a form of its own, drawn by the runtime's painter, is the reference.
    auto form = std::make_shared<lustrin::HostForm>("Reference");
    lustrin::Element& placed =
        form->add_control("Faldren.Progreso", "Progreso1", {0, 0, 3945, 390, ""});
    placed.let("MostrarPorcentaje", true);
    placed.let("valor", std::int32_t(66));
    const QImage expected =
        lustrin::qt::render_element(placed).convertToFormat(QImage::Format_RGB32);

    Lustrin::ProgressBar bar;
    bar.setShowPercentage(true);
    bar.setValue(66);
    bar.show();
    const QImage actual = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(actual.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            differing += actual.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(caption(bar), " 66%");
}

}  // namespace
