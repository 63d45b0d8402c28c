// A screenshot (LUSTRIN_SCREENSHOT) against its committed reference, by the rendering tests' own
// comparison: tests/install/qt-app.png for the installed example, or LUSTRIN_REFERENCE (a path
// below the source tree without ".png") for another program's screenshot; LUSTRIN_UPDATE_REFS=1
// rewrites the reference.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>

#include "testing/Screenshot.h"

TEST(InstalledExample, MatchesItsReference) {
    lustrin::test::ensure_qt_application();
    const char* shot = std::getenv("LUSTRIN_SCREENSHOT");
    ASSERT_NE(shot, nullptr) << "LUSTRIN_SCREENSHOT names no screenshot";
    const QImage actual(QString::fromLocal8Bit(shot));
    ASSERT_FALSE(actual.isNull()) << "cannot read " << shot;
    const char* named = std::getenv("LUSTRIN_REFERENCE");
    const std::filesystem::path reference = named ? named : "tests/install/qt-app";
    const auto folder = lustrin::test::reference_folder(reference.parent_path());
    ASSERT_FALSE(folder.empty()) << "LUSTRIN_SOURCE_DIR is not set";
    lustrin::test::expect_matches_reference(actual, folder, reference.filename().string());
}
