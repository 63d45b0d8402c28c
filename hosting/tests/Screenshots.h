#pragma once

// Screenshots compared with committed references, for the rendering tests of the runtime and of
// the controls. References live in the source tree ($LUSTRIN_SOURCE_DIR); LUSTRIN_UPDATE_REFS=1
// rewrites them from the current rendering. A failure writes the actual image and a difference
// image into the test's working folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "hosting/qt/Render.h"

namespace lustrin::test {

// Fonts need an application object; made on first use, it lives to the end of the program.
inline void ensure_application() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "lustrin_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

inline constexpr int ScreenshotTolerance =
    2;  // per channel, for anti-aliased text across font builds

// Red where the images differ by more than the tolerance, the expected image faded elsewhere.
inline QImage screenshot_difference(const QImage& actual, const QImage& expected, int* differing) {
    QImage diff(expected.size(), QImage::Format_ARGB32);
    *differing = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
            const bool off = std::abs(qRed(a) - qRed(e)) > ScreenshotTolerance ||
                             std::abs(qGreen(a) - qGreen(e)) > ScreenshotTolerance ||
                             std::abs(qBlue(a) - qBlue(e)) > ScreenshotTolerance ||
                             std::abs(qAlpha(a) - qAlpha(e)) > ScreenshotTolerance;
            *differing += off;
            const int grey = 192 + qGray(e) / 4;
            diff.setPixel(x, y, off ? qRgb(255, 0, 0) : qRgb(grey, grey, grey));
        }
    }
    return diff;
}

// Compares `actual` with the reference `name`.png in the folder `ref_dir` (relative to the source
// tree). Skips when the source tree is not known, or after rewriting the reference.
inline void expect_matches_reference(const QImage& actual, const std::string& ref_dir,
                                     const std::string& name) {
    namespace fs = std::filesystem;
    const char* source = std::getenv("LUSTRIN_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "LUSTRIN_SOURCE_DIR is not set, so the references are not found";
    const fs::path reference = fs::path(source) / ref_dir / (name + ".png");
    if (std::getenv("LUSTRIN_UPDATE_REFS")) {
        qt::save_png(actual, reference.string());
        GTEST_SKIP() << "rewrote " << reference;
    }
    const QImage expected =
        QImage(QString::fromStdString(reference.string())).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull()) << "no reference " << reference;
    ASSERT_EQ(actual.size(), expected.size());
    int differing = 0;
    const QImage diff = screenshot_difference(actual, expected, &differing);
    if (differing) {
        const std::string base = (fs::current_path() / name).string();
        qt::save_png(actual, base + ".actual.png");
        qt::save_png(diff, base + ".diff.png");
        ADD_FAILURE() << differing << " pixels differ from " << reference << "; see " << base
                      << ".actual.png and .diff.png";
    }
}

}  // namespace lustrin::test
