// The example's screenshot (LUSTRIN_SCREENSHOT) against its committed reference
// tests/install/qt-app.png, by the rendering tests' own comparison; LUSTRIN_UPDATE_REFS=1
// rewrites the reference.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

#include "hosting/tests/Screenshot.h"

TEST(InstalledExample, MatchesItsReference) {
    lustrin::test::ensure_qt_application();
    const char* shot = std::getenv("LUSTRIN_SCREENSHOT");
    ASSERT_NE(shot, nullptr) << "LUSTRIN_SCREENSHOT names no screenshot";
    const QImage actual(QString::fromLocal8Bit(shot));
    ASSERT_FALSE(actual.isNull()) << "cannot read " << shot;
    const auto folder = lustrin::test::reference_folder("tests/install");
    ASSERT_FALSE(folder.empty()) << "LUSTRIN_SOURCE_DIR is not set";
    lustrin::test::expect_matches_reference(actual, folder, "qt-app");
}
