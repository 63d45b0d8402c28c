/*
 * Checks that a form or a single element is drawn with the expected size, format and pixels, and
 * that the image can be saved as a PNG. The demo form is compared with a stored picture, whereas
 * the element test reads single pixels whose colours follow from the layout, so it needs no stored
 * file. Saving is tested by itself and is also how new references and mismatched images reach the
 * disk.
 */
#include "hosting/qt/Render.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "hosting/HostError.h"
#include "hosting/tests/RenderFixture.h"

namespace lustrin::qt {
namespace {

// --- Reference screenshots -------------------------------------------------------------------

std::filesystem::path reference_dir() {
    // An unset variable gives an empty path, which the caller has to test first: a file name
    // joined to it would be looked up in the working directory.
    const char* source = std::getenv("LUSTRIN_SOURCE_DIR");
    return source ? std::filesystem::path(source) / "hosting" / "tests" / "ref"
                  : std::filesystem::path();
}

// Compares with the committed reference NAME.png, each channel within `tolerance`. On a
// mismatch the actual image and a difference image (differing pixels in red over a pale copy of
// the reference) are written to the working directory, NAME.actual.png and NAME.diff.png. With
// LUSTRIN_UPDATE_REFS=1 the reference is written instead.
void expect_matches_reference(const QImage& rendered, const std::string& name, int tolerance = 2) {
    const std::filesystem::path ref = reference_dir() / (name + ".png");
    const QImage actual = rendered.convertToFormat(QImage::Format_ARGB32);
    // Only the exact value 1 rewrites the reference, and the return below skips the comparison, so
    // such a run does not judge what was drawn.
    if (qEnvironmentVariable("LUSTRIN_UPDATE_REFS") == "1") {
        save_png(actual, ref.string());
        std::cout << "[   NOTE   ] reference written: " << ref.string() << "\n";
        return;
    }
    const QImage expected =
        QImage(QString::fromStdString(ref.string())).convertToFormat(QImage::Format_ARGB32);
    // A failed ASSERT leaves this function only, not the test that called it. Both asserts must
    // precede the loop, which reads the two images at the same coordinates.
    ASSERT_FALSE(expected.isNull())
        << "no reference " << ref.string() << " (LUSTRIN_UPDATE_REFS=1 writes it)";
    ASSERT_EQ(actual.size(), expected.size());
    QImage diff(actual.size(), QImage::Format_ARGB32);
    int bad = 0;
    QPoint first;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
            // The worst channel decides: at a tolerance of 2, red 100 against 102 passes, and 100
            // against 103 makes the pixel bad.
            const int d =
                std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                          std::abs(qBlue(a) - qBlue(e)), std::abs(qAlpha(a) - qAlpha(e))});
            // The grey runs from 191 for black to 254 for white (191 + 255 / 4), so the red stands
            // out.
            const int grey = 191 + qGray(e) / 4;
            diff.setPixel(x, y, d > tolerance ? qRgb(255, 0, 0) : qRgb(grey, grey, grey));
            if (d > tolerance && bad++ == 0) first = QPoint(x, y);
        }
    }
    if (bad == 0) return;
    const std::filesystem::path here = std::filesystem::current_path();
    const std::string actual_path = (here / (name + ".actual.png")).string();
    const std::string diff_path = (here / (name + ".diff.png")).string();
    save_png(actual, actual_path);
    save_png(diff, diff_path);
    ADD_FAILURE() << bad << " pixels differ from " << ref.string() << " by more than " << tolerance
                  << ", the first at (" << first.x() << ", " << first.y()
                  << ");\n  actual: " << actual_path << "\n  difference: " << diff_path;
}

TEST_F(RenderTest, DemoFormMatchesItsReference) {
    if (reference_dir().empty()) GTEST_SKIP() << "LUSTRIN_SOURCE_DIR is not set";
    auto form = demo_form();
    const QImage image = render_form(*form);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(image.size(), QSize(240, 200));
    expect_matches_reference(image, "demo_form");
}

// --- Screenshots ------------------------------------------------------------------------------

TEST_F(RenderTest, RenderElementDrawsOneElementAtTheOrigin) {
    auto form = make_form(1500, 1500);
    // At 15 twips to the pixel, 600 by 450 gives the 40 by 30 image asserted below. The box's own
    // place on the form must not shift the drawing.
    Element& box = add_box(form->client(), "box", 307, 300, 600, 450, 0xFFFFFFFF);
    add(box, ElementKind::Image, "img", 5, 6, 0, 0).set_picture(solid(3, 3, 0xFF00FF00));
    const QImage image = render_element(box);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(image.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(5, 6), 0xFF00FF00u);
    // The 3 by 3 picture covers x 5 to 7 and y 6 to 8, so this pixel lies just past its corner and
    // shows the box again.
    EXPECT_EQ(image.pixel(8, 9), 0xFFFFFFFFu);
    // What a transparent label leaves unpainted stays transparent.
    Element& label = add(form->client(), ElementKind::Label, "label", 0, 0, 600, 300);
    label.set_transparent(true);
    label.set_caption("x");
    EXPECT_EQ(qAlpha(render_element(label).pixel(39, 19)), 0);
}

TEST_F(RenderTest, SavePngWritesTheImageOrFailsWithError75) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto form = demo_form();
    const QImage image = render_form(*form);
    const std::string path = dir.filePath("shot.png").toStdString();
    save_png(image, path);
    // The reader may choose another pixel format for the file, so the loaded image is converted
    // before the exact comparison.
    EXPECT_EQ(QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_ARGB32), image);
    // The folder "missing" is never created, so the save has to fail.
    const std::string bad = dir.filePath("missing/shot.png").toStdString();
    try {
        save_png(image, bad);
        ADD_FAILURE() << "no error";
    } catch (const HostError& e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_EQ(e.description(), "Path/File access error: cannot save the screenshot '" + bad +
                                       "': no new file in '" +
                                       dir.filePath("missing").toStdString() +
                                       "': No such file or directory");
    }
}

}  // namespace
}  // namespace lustrin::qt
