#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "hosting/HostError.h"
#include "hosting/HostForm.h"
#include "hosting/Services.h"
#include "hosting/qt/Render.h"
#include "testing/FakeServices.h"
#include "testing/Screenshot.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

// The values are set in turn; `error` is what the last one fails with (0: none). Max stays at
// its default of 100 unless `max` is given.
struct Shot {
    const char* name;
    bool percentage;
    std::vector<std::int32_t> values;
    std::int32_t max = 0;
    int error = 0;
};
void PrintTo(const Shot& shot, std::ostream* out) {
    *out << shot.name;
}

class ProgresoRender : public ::testing::TestWithParam<Shot> {
protected:
    void SetUp() override { test::ensure_qt_application(); }
    test::FakeServices services;
    ScopedServices installed{services};
};

// The bar at its designed size, 263 x 26 px, as a host shows it after setting the mode and the
// values. References are in tests/ref.
TEST_P(ProgresoRender, MatchesItsReference) {
    if (test::reference_folder("progress_bar/tests/ref").empty())
        GTEST_SKIP() << "LUSTRIN_SOURCE_DIR is not set, so the references are not found";
    const Shot& shot = GetParam();
    auto form = std::make_shared<HostForm>("Form1");
    Element& extender = form->add_control("Faldren.Progreso", "Progreso1", {0, 0, 3945, 390, ""});
    Object& bar = *extender.object();
    bar.let("MostrarPorcentaje", shot.percentage);
    if (shot.max) bar.let("Max", shot.max);
    for (std::size_t i = 0; i < shot.values.size(); ++i) {
        const bool last = i + 1 == shot.values.size();
        if (last && shot.error)
            EXPECT_EQ(test::error_number_of([&] { bar.let("valor", shot.values[i]); }), shot.error);
        else
            bar.let("valor", shot.values[i]);
    }
    const QImage actual = qt::render_element(extender);
    ASSERT_EQ(actual.size(), QSize(263, 26));
    test::expect_matches_reference(actual, test::reference_folder("progress_bar/tests/ref"),
                                   shot.name);
}

// At 0 the bar is as placed: setting the value it already has changes nothing, so both modes
// show the designed caption. A drop back to 0 shows the bar at rest again, with the new caption;
// a percentage that overflows leaves the bar showing the value that it still holds (10%).
INSTANTIATE_TEST_SUITE_P(Progreso, ProgresoRender,
                         ::testing::Values(Shot{"progreso_plain_0", false, {0}},
                                           Shot{"progreso_plain_37", false, {37}},
                                           Shot{"progreso_plain_100", false, {100}},
                                           Shot{"progreso_percent_0", true, {0}},
                                           Shot{"progreso_percent_37", true, {37}},
                                           Shot{"progreso_percent_100", true, {100}},
                                           Shot{"progreso_plain_100_then_0", false, {100, 0}},
                                           Shot{"progreso_percent_37_then_3", true, {37, 3}},
                                           Shot{"progreso_percent_overflow_keeps_10",
                                                true,
                                                {10000000, 25000000},
                                                100000000,
                                                err::Overflow}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lustrin
