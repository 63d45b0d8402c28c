#pragma once

// Screenshots compared with committed references, for the rendering tests of the runtime and of
// the controls. A reference is a PNG under the source tree; LUSTRIN_UPDATE_REFS=1 rewrites it
// from the current rendering instead. A failure writes NAME.actual.png and NAME.diff.png (red
// where the images differ) into the test's working folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "hosting/qt/Render.h"

namespace lustrin::test {

// Fonts need an application object; made on first use, it lives to the end of the program.
inline void ensure_qt_application() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "lustrin_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// The folder of the committed references below the source tree, or an empty path when the
// tests run without LUSTRIN_SOURCE_DIR (the caller skips then).
inline std::filesystem::path reference_folder(const std::filesystem::path& below_source) {
    const char* source = std::getenv("LUSTRIN_SOURCE_DIR");
    return source ? std::filesystem::path(source) / below_source : std::filesystem::path();
}

// Compares `actual` with `folder`/`name`.png within `tolerance` per channel (anti-aliased text
// differs a little across font builds).
inline void expect_matches_reference(const QImage& actual, const std::filesystem::path& folder,
                                     const std::string& name, int tolerance = 2) {
    const std::filesystem::path reference = folder / (name + ".png");
    if (std::getenv("LUSTRIN_UPDATE_REFS")) {
        qt::save_png(actual, reference.string());
        GTEST_SKIP() << "rewrote " << reference;
    }
    const QImage expected =
        QImage(QString::fromStdString(reference.string())).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull()) << "no reference " << reference;
    ASSERT_EQ(actual.size(), expected.size()) << reference;
    const QImage got = actual.convertToFormat(QImage::Format_ARGB32);
    QImage diff(expected.size(), QImage::Format_ARGB32);
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = got.pixel(x, y), e = expected.pixel(x, y);
            const bool off = std::abs(qRed(a) - qRed(e)) > tolerance ||
                             std::abs(qGreen(a) - qGreen(e)) > tolerance ||
                             std::abs(qBlue(a) - qBlue(e)) > tolerance ||
                             std::abs(qAlpha(a) - qAlpha(e)) > tolerance;
            differing += off;
            const int grey = 192 + qGray(e) / 4;
            diff.setPixel(x, y, off ? qRgb(255, 0, 0) : qRgb(grey, grey, grey));
        }
    if (differing) {
        const std::string base = (std::filesystem::current_path() / name).string();
        qt::save_png(got, base + ".actual.png");
        qt::save_png(diff, base + ".diff.png");
        ADD_FAILURE() << differing << " pixels differ from " << reference << "; see " << base
                      << ".actual.png and .diff.png";
    }
}

}  // namespace lustrin::test
