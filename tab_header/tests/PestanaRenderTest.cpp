/*
 * Renders a Pestana in its active and inactive looks, with a short and a long caption, and
 * compares each picture with a stored reference. Each Shot supplies the property values, the
 * expected width and the reference's name. The fixture installs fake services before the form
 * creates the control.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <ostream>
#include <string>

#include "hosting/HostForm.h"
#include "hosting/Services.h"
#include "hosting/qt/Render.h"
#include "testing/FakeServices.h"
#include "testing/Screenshot.h"

namespace lustrin {
namespace {

struct Shot {
    const char* name;
    bool active;
    const char* caption;
    int px_width;  // 6 px a character and 18 px of end pieces
};
// GoogleTest finds this overload by argument-dependent lookup and prints the name instead of the
// struct's raw bytes.
void PrintTo(const Shot& shot, std::ostream* out) {
    *out << shot.name;
}

class PestanaRender : public ::testing::TestWithParam<Shot> {
protected:
    void SetUp() override { test::ensure_qt_application(); }
    // Declared before `installed`, which refers to it, so it is built first and destroyed last.
    test::FakeServices services;
    ScopedServices installed{services};
};

// A header as the tab container places it, 18 px high, named and made active or left inactive.
// References are in tests/ref.
TEST_P(PestanaRender, MatchesItsReference) {
    if (test::reference_folder("tab_header/tests/ref").empty())
        GTEST_SKIP() << "LUSTRIN_SOURCE_DIR is not set, so the references are not found";
    const Shot& shot = GetParam();
    auto form = std::make_shared<HostForm>("Form1");
    Element& extender =
        form->add_control("PestanasLustrin.Pestana", "Pestana1", {0, 0, 1395, 270, ""});
    // Replaces the placed width of 1395 twips (93 px) with the caption's; the height stays 270.
    extender.object()->let("Leyenda", shot.caption);
    extender.object()->let("Activa", shot.active);
    const QImage actual = qt::render_element(extender);
    ASSERT_EQ(actual.size(), QSize(shot.px_width, 18));
    test::expect_matches_reference(actual, test::reference_folder("tab_header/tests/ref"),
                                   shot.name);
}

// The accented letter is two bytes but one character, so the long caption counts 26: 26 * 6 + 18 =
// 174.
INSTANTIATE_TEST_SUITE_P(Pestana, PestanaRender,
                         ::testing::Values(Shot{"pestana_inactive_short", false, "  Hola  ", 66},
                                           Shot{"pestana_active_short", true, "  Hola  ", 66},
                                           Shot{"pestana_inactive_long", false,
                                                "  Configuraci\xC3\xB3n avanzada  ", 174},
                                           Shot{"pestana_active_long", true,
                                                "  Configuraci\xC3\xB3n avanzada  ", 174}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lustrin
