#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hosting/HostError.h"
#include "hosting/HostForm.h"
#include "hosting/Services.h"
#include "hosting/qt/Render.h"
#include "hosting/tests/FakeServices.h"
#include "hosting/tests/TestSupport.h"

namespace lustrin {
namespace {

namespace fs = std::filesystem;

// Fonts need an application object; made on first use, it lives to the end of the program.
void ensure_application() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "progress_bar_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

constexpr int Tolerance = 2;  // per channel, for anti-aliased text across font builds

// Red where the images differ by more than the tolerance, the expected image faded elsewhere.
QImage difference(const QImage& actual, const QImage& expected, int* differing) {
    QImage diff(expected.size(), QImage::Format_ARGB32);
    *differing = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
            const bool off = std::abs(qRed(a) - qRed(e)) > Tolerance ||
                             std::abs(qGreen(a) - qGreen(e)) > Tolerance ||
                             std::abs(qBlue(a) - qBlue(e)) > Tolerance ||
                             std::abs(qAlpha(a) - qAlpha(e)) > Tolerance;
            *differing += off;
            const int grey = 192 + qGray(e) / 4;
            diff.setPixel(x, y, off ? qRgb(255, 0, 0) : qRgb(grey, grey, grey));
        }
    }
    return diff;
}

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
    void SetUp() override { ensure_application(); }
    test::FakeServices services;
    ScopedServices installed{services};
};

// The bar at its designed size, 263 x 26 px, as a host shows it after setting the mode and the
// values. References are in tests/ref; LUSTRIN_UPDATE_REFS=1 rewrites them from the current
// rendering.
TEST_P(ProgresoRender, MatchesItsReference) {
    const char* source = std::getenv("LUSTRIN_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "LUSTRIN_SOURCE_DIR is not set, so the references are not found";
    const Shot& shot = GetParam();
    auto form = std::make_shared<HostForm>("Form1");
    Element& extender = form->add_control("Faldren.Progreso", "Progreso1", {0, 0, 3945, 390, ""});
    Object& bar = *extender.object();
    bar.let("MostrarPorcentaje", shot.percentage);
    if (shot.max) bar.let("Max", shot.max);
    for (std::size_t i = 0; i < shot.values.size(); ++i) {
        const bool last = i + 1 == shot.values.size();
        if (last && shot.error)
            EXPECT_EQ(test::error_number_of([&] { bar.let("valor", shot.values[i]); }),
                      shot.error);
        else
            bar.let("valor", shot.values[i]);
    }
    const QImage actual = qt::render_element(extender);
    ASSERT_EQ(actual.size(), QSize(263, 26));

    const fs::path reference =
        fs::path(source) / "progress_bar" / "tests" / "ref" / (std::string(shot.name) + ".png");
    if (std::getenv("LUSTRIN_UPDATE_REFS")) {
        qt::save_png(actual, reference.string());
        GTEST_SKIP() << "rewrote " << reference;
    }
    const QImage expected =
        QImage(QString::fromStdString(reference.string())).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull()) << "no reference " << reference;
    ASSERT_EQ(actual.size(), expected.size());
    int differing = 0;
    const QImage diff = difference(actual, expected, &differing);
    if (differing) {
        const std::string base = (fs::current_path() / shot.name).string();
        qt::save_png(actual, base + ".actual.png");
        qt::save_png(diff, base + ".diff.png");
        ADD_FAILURE() << differing << " pixels differ from " << reference << "; see " << base
                      << ".actual.png and .diff.png";
    }
}

// At 0 the bar is as placed: setting the value it already has changes nothing, so both modes
// show the designed caption. A drop back to 0 shows the bar at rest again, with the new caption;
// a percentage that overflows leaves the bar showing the value that it still holds (10%).
INSTANTIATE_TEST_SUITE_P(
    Progreso, ProgresoRender,
    ::testing::Values(Shot{"progreso_plain_0", false, {0}}, Shot{"progreso_plain_37", false, {37}},
                      Shot{"progreso_plain_100", false, {100}},
                      Shot{"progreso_percent_0", true, {0}},
                      Shot{"progreso_percent_37", true, {37}},
                      Shot{"progreso_percent_100", true, {100}},
                      Shot{"progreso_plain_100_then_0", false, {100, 0}},
                      Shot{"progreso_percent_37_then_3", true, {37, 3}},
                      Shot{"progreso_percent_overflow_keeps_10", true, {10000000, 25000000},
                           100000000, err::Overflow}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lustrin
