#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>

#include "hosting/HostForm.h"
#include "hosting/PropertyBag.h"
#include "hosting/Services.h"
#include "hosting/qt/Render.h"
#include "testing/FakeServices.h"
#include "testing/Screenshot.h"

namespace lustrin {
namespace {

class SolapaRender : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { test::ensure_qt_application(); }
    test::FakeServices services;
    ScopedServices installed{services};
};

// A container of three named tabs as a form file restores it (so with its white panel and grey
// border), 320 x 160 px, with one tab active. References are in tests/ref.
TEST_P(SolapaRender, ThreeTabsMatchTheirReference) {
    if (test::reference_folder("tab_container/tests/ref").empty())
        GTEST_SKIP() << "LUSTRIN_SOURCE_DIR is not set, so the references are not found";
    const int active = GetParam();
    auto form = std::make_shared<HostForm>("Form1");
    form->set_width(4800);
    form->set_height(2400);
    PropertyBag bag;
    bag.write("SolapaBag", Variant(std::int16_t(3)));
    bag.write("NombreSolapa1", Variant("  Primero  "));
    bag.write("NombreSolapa2", Variant("  Segundo  "));
    bag.write("NombreSolapa3", Variant("  Tercero  "));
    Element& extender =
        form->add_control("SolapasLustrin.Solapa", "Solapa1", {0, 0, 4800, 2400, ""}, &bag);
    extender.let("SolapaActiva", std::int16_t(active));
    const QImage actual = qt::render_form(*form);
    ASSERT_EQ(actual.size(), QSize(320, 160));
    test::expect_matches_reference(actual, test::reference_folder("tab_container/tests/ref"),
                                   "solapa_tab" + std::to_string(active) + "_active");
}

INSTANTIATE_TEST_SUITE_P(EachTab, SolapaRender, ::testing::Values(1, 2, 3));

}  // namespace
}  // namespace lustrin

namespace lustrin {
namespace {

// The panels are the container's own children, under its header row: disabling it reorders them
// and nothing else, so the form looks as it did, the host's controls over the container
// included. Enabled again, both panels go to the back with the coloured one lowest, so the
// plain one shows until the next switch brings the colour forward.
TEST(SolapaDisabled, LooksAsEnabledAndShowsThePlainPanelWhenEnabledAgain) {
    test::ensure_qt_application();
    test::FakeServices services;
    ScopedServices installed{services};
    auto form = std::make_shared<HostForm>("Form1");
    form->set_width(4800);
    form->set_height(2400);
    PropertyBag bag;
    bag.write("SolapaBag", Variant(std::int16_t(3)));
    Element& tabs =
        form->add_control("SolapasLustrin.Solapa", "Solapa1", {0, 0, 4800, 2400, ""}, &bag);
    tabs.let("colorfondo", 0x00FFFF);
    Element& mine = form->add_element(ElementKind::PictureBox, "mine", {600, 900, 1500, 600, "1"});
    mine.set_back_color(0x0000FF);
    tabs.let("SolapaActiva", std::int16_t(2));
    tabs.let("SolapaActiva", std::int16_t(1));
    const auto pixel = [&](int x, int y) { return qt::render_form(*form).pixel(x, y); };
    const QImage enabled = qt::render_form(*form);
    ASSERT_EQ(enabled.pixel(80, 80), qRgb(0xFF, 0, 0)) << "the host's control, over the panel";
    ASSERT_EQ(enabled.pixel(250, 120), qRgb(0xFF, 0xFF, 0)) << "the panel's colour";

    tabs.let("Enabled", false);
    EXPECT_EQ(qt::render_form(*form), enabled);
    tabs.let("SolapaActiva", std::int16_t(2));  // refused with a beep: the look stays
    EXPECT_EQ(services.beeps, 1);
    EXPECT_EQ(qt::render_form(*form), enabled);

    tabs.let("Enabled", true);
    EXPECT_EQ(pixel(80, 80), qRgb(0xFF, 0, 0));
    EXPECT_NE(pixel(250, 120), qRgb(0xFF, 0xFF, 0)) << "the plain panel in front";
    tabs.let("SolapaActiva", std::int16_t(2));
    EXPECT_EQ(pixel(250, 120), qRgb(0xFF, 0xFF, 0));
}

}  // namespace
}  // namespace lustrin
