/*
 * Checks the painting of forms and elements pixel by pixel, then the window that shows a form
 * live. The drawing tests build a small form with the helpers at the top, render it to an image
 * and compare it with expected pixels, a committed screenshot or a second, simpler drawing of the
 * same scene. The window tests send mouse and key events to a FormWindow, or to the Qt widgets it
 * lays over its painting, and read back what a control or a form observer wrote down. Expected
 * numbers take 15 twips as one pixel, so 150 twips are 10 pixels. Fonts and windows need an
 * application object first, which the fixtures' suite setup provides.
 */
#include "hosting/qt/Render.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hosting/Element.h"
#include "hosting/HostError.h"
#include "hosting/HostForm.h"
#include "hosting/Picture.h"
#include "hosting/PictureClip.h"
#include "hosting/Services.h"
#include "hosting/Text.h"
#include "hosting/UserControl.h"
#include "hosting/qt/DeviceScale.h"
#include "hosting/qt/ElementPainter.h"
#include "hosting/qt/FormWindow.h"
#include "hosting/qt/ImageFiles.h"
#include "hosting/tests/FakeServices.h"

namespace lustrin::qt {
namespace {

// Fonts and windows need an application object. Only these tests make one, on first use, and it
// lives to the end of the program so that later tests of the same program can use it too.
void ensure_application() {
    // Qt allows one application object in a process, so nothing is made when an earlier call made
    // one or when other code in the program already has.
    static QApplication* app = nullptr;
    if (app || QCoreApplication::instance()) return;
    // A platform named in the environment wins; otherwise offscreen lets the windows be made on a
    // machine without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and goes on using argv while it lives, so all of
    // these are static and outlast the call.
    static int argc = 1;
    static char name[] = "hosting_tests";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
}

// A user control with nothing but its surface, that writes down the host calls it hears.
class RecordingControl : public UserControl {
public:
    const TypeInfo& type_info() const override {
        static const TypeInfo info("RecordingControl", "RecordingControlEvents");
        return info;
    }
    // The control offers no members to call by dispatch id; a test that reached this by mistake
    // gets NotSupported instead of a silent empty value.
    Variant invoke(DispId, Call, std::span<Variant>) override {
        throw HostError(err::NotSupported);
    }
    using Object::invoke;

    void on_mouse_down(std::int16_t b, std::int16_t s, float x, float y) override {
        mouse("MouseDown", b, s, x, y);
    }
    void on_mouse_up(std::int16_t b, std::int16_t s, float x, float y) override {
        mouse("MouseUp", b, s, x, y);
    }
    // The call is written down before the throw, so a click that fails still counts in `calls`;
    // the test of escaping errors relies on finding two of them.
    void on_click() override {
        calls.push_back("Click");
        if (fail_on_click) throw HostError(err::InvalidPropertyValue, "Invalid property value");
    }
    void on_dbl_click() override { calls.push_back("DblClick"); }
    void on_got_focus() override { calls.push_back("GotFocus"); }
    // Code and shift come by reference because a handler may change them. They are left as they
    // are here, so the key press that follows is not altered.
    void on_key_down(std::int16_t& code, std::int16_t& shift) override {
        calls.push_back("KeyDown " + std::to_string(code) + " " + std::to_string(shift));
    }
    void on_key_press(std::int16_t& ascii) override {
        calls.push_back("KeyPress " + std::to_string(ascii));
    }
    void on_key_up(std::int16_t& code, std::int16_t& shift) override {
        calls.push_back("KeyUp " + std::to_string(code) + " " + std::to_string(shift));
    }
    // Events of the elements on the surface come here with the element's name in front: a right
    // click on the child "knob" at its pixel (5, 5) gives "knob MouseDown 2 0 5 5". The surface's
    // own events carry no name, which keeps the two apart.
    void element_event(Element& element, std::string_view event, std::span<Variant> args) override {
        std::string line = element.display_name() + " " + std::string(event);
        for (const Variant& a : args) line += " " + a.to_string();
        calls.push_back(line);
    }

    // In order of arrival. Tests clear it between steps, so that a comparison covers just the last
    // action.
    std::vector<std::string> calls;
    bool fail_on_click = false;

private:
    // Positions go through Variant's text form, which writes a whole number without decimals: 5.0f
    // becomes "5", where std::to_string would give "5.000000".
    void mouse(const char* what, std::int16_t b, std::int16_t s, float x, float y) {
        calls.push_back(std::string(what) + " " + std::to_string(b) + " " + std::to_string(s) +
                        " " + Variant(x).to_string() + " " + Variant(y).to_string());
    }
};

// Red, green and blue all differ (E6, EC, F2), so a mix-up of channels shows in the background
// too.
constexpr QRgb kFormBack = 0xFFE6ECF2;

// Turns Qt's 0xAARRGGBB into the host's colour number, in which red is the lowest byte: 0xFFE6ECF2
// becomes 0x00F2ECE6. The alpha is dropped.
std::int32_t host(QRgb c) {
    return rgb(qRed(c), qGreen(c), qBlue(c));
}

// A picture of one colour. The alpha counts: 0x80FF0000 is a red that lets about half of what lies
// beneath through.
PictureRef solid(int px_width, int px_height, QRgb argb) {
    return std::make_shared<const Picture>(px_width, px_height, std::uint32_t(argb));
}

// For controls put on a form, whose places are in the form's twips: place(150, 300, 450, 300) is
// the pixel box at (10, 20) of 30 x 20.
Placement place(float left, float top, float width, float height) {
    Placement p;
    p.left = left;
    p.top = top;
    p.width = width;
    p.height = height;
    return p;
}

// The size is in twips, so make_form(3600, 3000) renders as 240 x 200 pixels. The colour is set on
// the client element, which is what the painter fills and what the children are added to.
std::shared_ptr<HostForm> make_form(float width_twips, float height_twips) {
    auto form = std::make_shared<HostForm>("Form1");
    form->set_width(width_twips);
    form->set_height(height_twips);
    form->client().set_back_color(host(kFormBack));
    return form;
}

// A child of `parent`, placed in the parent's scale.
Element& add(Element& parent, ElementKind kind, const std::string& name, float left, float top,
             float width, float height) {
    // The parent's shared pointer keeps the child alive; the reference handed back must not be
    // used after the child is removed. The move comes after the adding because the four numbers
    // are read in the parent's scale. For an unstretched image callers pass a width and height of
    // 0 and set the picture later, which gives the box the picture's size.
    Element& e = parent.add_child(std::make_shared<Element>(kind, name));
    e.move(left, top, width, height);
    return e;
}

// `scale` is the unit in which the box's children are placed. The box's own four numbers are still
// in the scale of `parent`, so on a form they are twips even when the children count in pixels.
Element& add_box(Element& parent, const std::string& name, float left, float top, float width,
                 float height, QRgb back, ScaleMode scale = ScaleMode::Pixels) {
    Element& box = add(parent, ElementKind::PictureBox, name, left, top, width, height);
    box.set_back_color(host(back));
    box.set_scale_mode(scale);
    return box;
}

// The pixels outside `keep` that differ from `color`.
int pixels_outside_not(const QImage& image, const QRect& keep, QRgb color) {
    // An empty `keep`, QRect(), contains no point, so passing it compares the whole image with
    // `color`.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!keep.contains(x, y) && image.pixel(x, y) != color) ++count;
    return count;
}

// Base of the rendering and window fixtures. The application is made once for the suite, while the
// fake services are a member and so start afresh for each test; message boxes that the code under
// test shows end up in services.fake.
class RenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensure_application(); }
    test::WithFakeServices services;
};

// --- Reference screenshots -------------------------------------------------------------------

// A picture with a pattern in which any shift, flip or scaling shows.
PictureRef pattern(int px_width, int px_height) {
    // Red grows from left to right, green from top to bottom, and blue alternates in squares of 4
    // pixels. In pattern(24, 16) the red runs from 0 at x 0 to 255 at x 23. Both sides must be at
    // least 2, since the gradients divide by the side less one.
    std::vector<std::uint32_t> argb;
    for (int y = 0; y < px_height; ++y)
        for (int x = 0; x < px_width; ++x)
            argb.push_back(qRgb(x * 255 / (px_width - 1), y * 255 / (px_height - 1),
                                ((x / 4 + y / 4) % 2) ? 0xFF : 0x40));
    return std::make_shared<const Picture>(px_width, px_height, std::move(argb));
}

// One form that holds images, labels, a bordered box, an outline and each kind of element that
// gets a real widget. Three tests share it: a change here also changes the committed screenshot,
// and the window test looks up "ok", "text", "combo", "scroll" and "frame" by name.
std::shared_ptr<HostForm> demo_form() {
    auto form = make_form(3600, 3000);  // 240 x 200 px
    Element& c = form->client();
    Element& natural = add(c, ElementKind::Image, "natural", 150, 150, 0, 0);
    natural.set_picture(pattern(24, 16));
    // A picture of 2 x 1 pixels stretched to 8 x 4 must give a red half and a blue half, 4 pixels
    // each, with no blended column between them.
    Element& halves = add(c, ElementKind::Image, "halves", 600, 150, 120, 60);  // 8 x 4 px
    halves.set_stretch(true);
    halves.set_picture(std::make_shared<const Picture>(
        2, 1, std::vector<std::uint32_t>{0xFFFF0000u, 0xFF0000FFu}));
    // 12 x 4 pixels stretched to 48 x 16, so each source pixel becomes a block of 4 x 4.
    Element& big = add(c, ElementKind::Image, "big", 900, 150, 720, 240);  // 48 x 16 px
    big.set_stretch(true);
    big.set_picture(pattern(12, 4));
    // A half-transparent picture blends over the form.
    add(c, ElementKind::Image, "glass", 1800, 150, 0, 0).set_picture(solid(20, 16, 0x80FF0000));

    Element& label = add(c, ElementKind::Label, "title", 150, 480, 3300, 255);
    label.set_caption("Lustrin 8.25pt MS Sans Serif");
    label.set_back_color(host(0xFFFFFFE1));
    Element& narrow = add(c, ElementKind::Label, "narrow", 150, 780, 3300, 300);
    narrow.set_caption("Arial Narrow 9.75 bold, centred");
    narrow.set_font(Font{"Arial Narrow", 9.75f, true});
    narrow.set_alignment(2);
    narrow.set_transparent(true);
    narrow.set_fore_color(host(0xFF203080));

    // A box of its own pixels: a child image and a label that runs past the box's right edge.
    Element& box = add_box(c, "box", 150, 1140, 2400, 600, 0xFFFFFFFF);  // 160 x 40 px
    // The box stands at pixel (10, 76), and its border moves the children in by one pixel: the
    // icon at (4, 4) is drawn from (15, 81). The label below starts at 26 and is 400 wide, far
    // beyond the 158 pixels inside the border.
    box.set_border_style(1);
    add(box, ElementKind::Image, "icon", 4, 4, 0, 0).set_picture(pattern(16, 16));
    Element& clipped = add(box, ElementKind::Label, "clipped", 26, 12, 400, 16);
    clipped.set_caption("A label that its box cuts off at the right edge");
    clipped.set_transparent(true);

    // The outline is 50 x 40 pixels at (180, 76). The wrapped label lies over it, 2 pixels in on
    // each side, so it must leave the ring uncovered.
    Element& shape = add(c, ElementKind::Shape, "outline", 2700, 1140, 750, 600);
    shape.set_border_color(host(0xFF008000));
    Element& wrapped = add(c, ElementKind::Label, "wrapped", 2730, 1170, 690, 540);
    wrapped.set_caption("Right, wrapped");
    wrapped.set_word_wrap(true);
    wrapped.set_alignment(1);
    wrapped.set_transparent(true);

    Element& button = add(c, ElementKind::Button, "ok", 150, 1860, 1200, 375);
    button.set_caption("OK");
    Element& text = add(c, ElementKind::TextBox, "text", 1500, 1860, 1950, 330);
    text.set_caption("Text box");
    Element& frame = add(c, ElementKind::Frame, "frame", 150, 2310, 1800, 600);
    frame.set_caption("Frame");
    Element& combo = add(c, ElementKind::ComboBox, "combo", 2100, 2310, 1350, 315);
    combo.set_caption("Combo");
    combo.set_back_color(SysWindowBackground);
    add(c, ElementKind::ScrollBar, "scroll", 2100, 2700, 1350, 255);
    return form;
}

// An empty path means that the variable is not set. A caller has to test for that first, because
// joining a file name to an empty path would point into the working directory.
std::filesystem::path reference_dir() {
    const char* source = std::getenv("LUSTRIN_SOURCE_DIR");
    return source ? std::filesystem::path(source) / "hosting" / "tests" / "ref"
                  : std::filesystem::path();
}

// Compares with the committed reference NAME.png, each channel within `tolerance`. On a
// mismatch the actual image and a difference image (differing pixels in red over a pale copy of
// the reference) are written to the working directory, NAME.actual.png and NAME.diff.png. With
// LUSTRIN_UPDATE_REFS=1 the reference is written instead.
void expect_matches_reference(const QImage& rendered, const std::string& name, int tolerance = 2) {
    // Needs a reference_dir() that is not empty. The fatal checks leave just this function, not
    // the test that called it.
    const std::filesystem::path ref = reference_dir() / (name + ".png");
    // Both images are brought to the same format, so that pixel() yields comparable values and the
    // alpha is compared as well.
    const QImage actual = rendered.convertToFormat(QImage::Format_ARGB32);
    // In this mode nothing is compared and the test passes, whatever was drawn; look at the
    // written image before committing it.
    if (qEnvironmentVariable("LUSTRIN_UPDATE_REFS") == "1") {
        save_png(actual, ref.string());
        std::cout << "[   NOTE   ] reference written: " << ref.string() << "\n";
        return;
    }
    const QImage expected =
        QImage(QString::fromStdString(ref.string())).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull())
        << "no reference " << ref.string() << " (LUSTRIN_UPDATE_REFS=1 writes it)";
    // The loops read both images at the same positions, so they may only run once the sizes are
    // known to be equal.
    ASSERT_EQ(actual.size(), expected.size());
    QImage diff(actual.size(), QImage::Format_ARGB32);
    int bad = 0;
    QPoint first;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
            // The largest difference of the four channels decides, not their sum: with a tolerance
            // of 2, a pixel that is off by 2 in each channel passes, and one that is off by 3 in a
            // single channel fails.
            const int d =
                std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                          std::abs(qBlue(a) - qBlue(e)), std::abs(qAlpha(a) - qAlpha(e))});
            // The grey runs from 191 for black to 254 for white, pale enough for the red pixels to
            // stand out.
            const int grey = 191 + qGray(e) / 4;
            diff.setPixel(x, y, d > tolerance ? qRgb(255, 0, 0) : qRgb(grey, grey, grey));
            // The count goes up for differing pixels alone, and the first one in reading order is
            // kept for the message.
            if (d > tolerance && bad++ == 0) first = QPoint(x, y);
        }
    }
    // The two files are written only on a mismatch; a run that matches leaves files of an earlier
    // failure where they are.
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

// The reference lives in the source tree, so without that tree's path the test is skipped, not
// failed.
TEST_F(RenderTest, DemoFormMatchesItsReference) {
    if (reference_dir().empty()) GTEST_SKIP() << "LUSTRIN_SOURCE_DIR is not set";
    auto form = demo_form();
    const QImage image = render_form(*form);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(image.size(), QSize(240, 200));
    expect_matches_reference(image, "demo_form");
}

// --- Pictures ---------------------------------------------------------------------------------

TEST_F(RenderTest, StretchedPicturesAreScaledNearestNeighbour) {
    // Enlarged by 4 both ways, by 3 across and 4 down, along one side alone, and reduced to half.
    // Each scale is a whole factor, which is why the blocks come out equal in size.
    struct Case {
        int src_width, src_height, px_width, px_height;
    } cases[] = {{2, 1, 8, 4}, {3, 2, 9, 8}, {2, 2, 2, 6}, {4, 2, 2, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.src_width) + "x" + std::to_string(k.src_height) + " to " +
                     std::to_string(k.px_width) + "x" + std::to_string(k.px_height));
        std::vector<std::uint32_t> argb;
        // The factors give each of the up to 8 source pixels a colour of its own, so that a pixel
        // taken from the wrong place cannot match by chance.
        for (int i = 0; i < k.src_width * k.src_height; ++i)
            argb.push_back(qRgb((i * 97) % 256, (i * 53 + 40) % 256, (i * 29 + 200) % 256));
        auto picture = std::make_shared<const Picture>(k.src_width, k.src_height, argb);
        auto form = make_form(600, 600);
        // 30 and 45 twips put the image at pixel (2, 3), the offset used in the comparison below.
        // The expected source index is x * source width / box width, rounded down: going from 3 to
        // 9 pixels, x 4 shows source column 1; going from 4 to 2, x 1 shows source column 2.
        Element& img = add(form->client(), ElementKind::Image, "img", 30, 45,
                           float(k.px_width) * 15, float(k.px_height) * 15);
        img.set_stretch(true);
        img.set_picture(picture);
        const QImage image = render_form(*form);
        // Every device pixel shows exactly one source pixel, blocks of equal size.
        for (int y = 0; y < k.px_height; ++y)
            for (int x = 0; x < k.px_width; ++x)
                ASSERT_EQ(image.pixel(2 + x, 3 + y), picture->pixel(x * k.src_width / k.px_width,
                                                                    y * k.src_height / k.px_height))
                    << "at (" << x << ", " << y << ")";
        EXPECT_EQ(pixels_outside_not(image, QRect(2, 3, k.px_width, k.px_height), kFormBack), 0);
    }
}

TEST_F(RenderTest, ImagesBlendTheirAlphaAndNaturalOnesKeepTheirSize) {
    auto form = make_form(600, 600);
    Element& c = form->client();
    add(c, ElementKind::Image, "glass", 0, 0, 0, 0).set_picture(solid(4, 4, 0x80FF0000));
    // An image made narrower than its picture shows only its own box.
    Element& cut = add(c, ElementKind::Image, "cut", 150, 150, 0, 0);
    // The picture gives the box 10 x 10 pixels at (10, 10), and 45 twips then narrow it to 3
    // columns while the height stays. So (12, 19) is its last pixel and column 13 shows the form
    // again.
    cut.set_picture(solid(10, 10, 0xFF0000FF));
    cut.set_width(45);
    const QImage image = render_form(*form);
    const QRgb blended = image.pixel(1, 1);
    // The alpha 0x80 is about one half: red comes out near (255 + 230) / 2 = 242 and green near
    // 236 / 2 = 118. The allowance of 2 covers rounding and 128 / 255 not being exactly a half.
    EXPECT_NEAR(qRed(blended), (255 + qRed(kFormBack)) / 2, 2);
    EXPECT_NEAR(qGreen(blended), qGreen(kFormBack) / 2, 2);
    EXPECT_EQ(image.pixel(12, 19), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(13, 12), kFormBack);
    EXPECT_EQ(pixels_outside_not(image, QRect(0, 0, 4, 4) | QRect(10, 10, 3, 10), kFormBack), 0);
}

// --- Clipping, stacking, visibility ----------------------------------------------------------

TEST_F(RenderTest, ChildrenDrawNothingOutsideTheirContainer) {
    // Four kinds of overrun in one box: a windowed box past the right and bottom edges, an image
    // that begins 5 pixels before the corner, and a long label that runs past both the right and
    // the bottom.
    auto form = make_form(1500, 1500);                                              // 100 x 100 px
    Element& box = add_box(form->client(), "box", 300, 300, 600, 450, 0xFFFFFFFF);  // 20,20 40x30
    // Starts at pixel (50, 40) and would reach (89, 79); the outer box cuts it at (59, 49), the
    // last pixel inside.
    add_box(box, "inner", 30, 20, 40, 40, 0xFFFF0000);
    add(box, ElementKind::Image, "img", -5, -5, 0, 0).set_picture(solid(50, 50, 0xFF00FF00));
    Element& label = add(box, ElementKind::Label, "label", 2, 2, 300, 60);
    label.set_caption("WWWWWWWWWWWWWWWWWWWWWWWWWW WWWWWWWWWWWWWWWWW WWWWWWWWWWWWWWWWWWW");
    label.set_word_wrap(true);
    label.set_transparent(true);
    const QImage image = render_form(*form);
    EXPECT_EQ(image.pixel(20, 20), 0xFF00FF00u);  // the image, beneath...
    EXPECT_EQ(image.pixel(59, 49), 0xFFFF0000u);  // ...the windowed box, which the box cuts
    EXPECT_EQ(image.pixel(60, 50), kFormBack);
    EXPECT_EQ(pixels_outside_not(image, QRect(20, 20, 40, 30), kFormBack), 0);
}

// The single-line border of a picture box, as the painter draws it.
constexpr QRgb kFlatBorder = 0xFF485566;

// The border is one pixel wide on each side. Children and the box's own picture count from the
// corner inside it and are cut before they reach it, so the border stays whole even where a child
// would run over it.
TEST_F(RenderTest, ABorderedBoxPlacesAndClipsItsChildrenInsideItsBorder) {
    auto form = make_form(1500, 1500);
    // At (10, 10), 24 x 16 px: the client area is (11, 11), 22 x 14 px.
    Element& box = add_box(form->client(), "box", 150, 150, 360, 240, 0xFFFFFFFF);
    box.set_border_style(1);
    const PictureRef picture = pattern(30, 30);
    // With 30 x 30 pixels the picture is larger than the 22 x 14 inside the border, so it too has
    // to be cut at the right and bottom.
    box.set_picture(picture);
    // Both children reach past the right edge, the image past the bottom one too.
    add_box(box, "bar", 0, 0, 40, 4, 0xFFFF0000);
    // Begins at row 10 of the client area, pixel (11, 21), and is cut to 22 x 4 pixels; (32, 24)
    // is the last one inside the border.
    add(box, ElementKind::Image, "foot", 0, 10, 0, 0).set_picture(solid(40, 40, 0xFF00FF00));
    const QImage image = render_form(*form);

    const QRect outer(10, 10, 24, 16);
    for (int x = outer.left(); x <= outer.right(); ++x) {
        ASSERT_EQ(image.pixel(x, outer.top()), kFlatBorder) << "top border at x " << x;
        ASSERT_EQ(image.pixel(x, outer.bottom()), kFlatBorder) << "bottom border at x " << x;
    }
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        ASSERT_EQ(image.pixel(outer.left(), y), kFlatBorder) << "left border at y " << y;
        ASSERT_EQ(image.pixel(outer.right(), y), kFlatBorder) << "right border at y " << y;
    }
    // The bar from the client area's corner up to the right border, which it does not cover.
    for (int y = 11; y < 15; ++y)
        for (int x = 11; x < 33; ++x) ASSERT_EQ(image.pixel(x, y), 0xFFFF0000u) << x << ", " << y;
    // The picture starts at the client area's corner: the rows between the children show it.
    for (int y = 4; y < 10; ++y)
        for (int x = 0; x < 22; ++x)
            ASSERT_EQ(image.pixel(11 + x, 11 + y), picture->pixel(x, y)) << x << ", " << y;
    EXPECT_EQ(image.pixel(11, 21), 0xFF00FF00u);
    EXPECT_EQ(image.pixel(32, 24), 0xFF00FF00u);
    EXPECT_EQ(pixels_outside_not(image, outer, kFormBack), 0);
}

// The extender gives a control its place on the form in twips; the surface brings its own scale,
// here pixels, and its children count from the extender's corner. The extender also cuts the
// surface, so the image of 80 x 80 ends at (39, 39).
TEST_F(RenderTest, AControlDrawsItsSurfaceInsideItsExtender) {
    auto form = make_form(1500, 1500);
    auto control = std::make_shared<RecordingControl>();
    Element& surface = control->surface();
    surface.set_back_color(host(0xFF00FFFF));
    surface.set_scale_mode(ScaleMode::Pixels);
    add(surface, ElementKind::Image, "dot", 2, 3, 0, 0).set_picture(solid(2, 2, 0xFF000000));
    add(surface, ElementKind::Image, "wide", 10, 10, 0, 0).set_picture(solid(80, 80, 0xFFFF00FF));
    // Pixel (10, 20), 30 x 20: the dot at (2, 3) of the surface is therefore expected at (12, 23).
    form->add_control(control, "Test.Recording", "ctl", place(150, 300, 450, 300));
    // A picture strip (a control without a surface) takes its place and shows nothing.
    form->add_control(std::make_shared<PictureClip>(), PictureClip::ProgId, "strip",
                      place(0, 0, 1500, 150));
    const QImage image = render_form(*form);
    EXPECT_EQ(image.pixel(10, 20), 0xFF00FFFFu);
    EXPECT_EQ(image.pixel(12, 23), 0xFF000000u);
    EXPECT_EQ(image.pixel(39, 39), 0xFFFF00FFu);
    EXPECT_EQ(pixels_outside_not(image, QRect(10, 20, 30, 20), kFormBack), 0);

    // Drawn alone, the extender's corner becomes (0, 0), and the dot is found at its surface
    // position.
    const QImage alone = render_element(*form->control("ctl"));
    ASSERT_EQ(alone.size(), QSize(30, 20));
    EXPECT_EQ(alone.pixel(0, 0), 0xFF00FFFFu);
    EXPECT_EQ(alone.pixel(2, 3), 0xFF000000u);
}

// Images are windowless and boxes are windowed, and the windowed layer is drawn wholly above the
// other. zorder(0) brings an element to the front of its layer and zorder(1) sends it to the back;
// neither moves it to the other layer.
TEST_F(RenderTest, WindowedElementsStackByZOrderAndWindowlessOnesStayBeneath) {
    auto form = make_form(1500, 1500);
    Element& c = form->client();
    // The first one placed is on top of its layer; the image comes last but is windowless.
    Element& red = add_box(c, "red", 0, 0, 600, 600, 0xFFFF0000);
    Element& blue = add_box(c, "blue", 300, 300, 600, 600, 0xFF0000FF);
    Element& img = add(c, ElementKind::Image, "img", 150, 150, 0, 0);
    img.set_picture(solid(40, 40, 0xFF00FF00));
    // Red covers 0 to 39 both ways, blue 20 to 59 and the image 10 to 49. So (30, 30) lies in all
    // three, while (45, 15) is right of red, above blue and still inside the image.
    const QPoint all_three(30, 30), image_only(45, 15);
    // Renders the form anew on each call, so each check sees the z-order as it stands at that
    // moment.
    auto at = [&](QPoint p) { return render_form(*form).pixel(p); };
    EXPECT_EQ(at(all_three), 0xFFFF0000u);
    EXPECT_EQ(at(image_only), 0xFF00FF00u);
    blue.zorder(0);
    EXPECT_EQ(at(all_three), 0xFF0000FFu);
    blue.zorder(1);
    EXPECT_EQ(at(all_three), 0xFFFF0000u);
    img.zorder(0);
    red.zorder(1);
    EXPECT_EQ(at(all_three), 0xFF0000FFu) << "an image never comes above a windowed sibling";
    EXPECT_EQ(at(image_only), 0xFF00FF00u);
}

// Random scenes of overlapping boxes (some holding boxes and labels of their own), opaque and
// transparent labels, images, controls and hidden elements, against a plain painter's algorithm
// that fills every element whole from the bottom up: what lies under an opaque element may be
// left out, but never anything that shows.
TEST_F(RenderTest, OverlappingElementsPaintAsFromTheBottomUp) {
    // A fixed seed repeats the same scenes on each run with the same standard library, so the run
    // number in a failure message is enough to find the scene again.
    std::mt19937 random(11);
    // Gives 0 to n - 1, so n must be at least 1.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    auto colour = [&] { return qRgb(pick(256), pick(256), pick(256)); };
    const QRgb kinds_of_colour[] = {0xFF0000FF, 0xFFFF0000, 0xFF00FF00};
    for (int run = 0; run < 60; ++run) {
        auto form = make_form(60 * 15, 40 * 15);
        // In pixels the numbers of the model are whole device pixels, so the plain drawing below
        // needs no rounding of its own.
        form->client().set_scale_mode(ScaleMode::Pixels);
        auto place_random = [&](Element& parent, ElementKind kind, int w, int h) -> Element& {
            // Elements start up to 5 pixels before the container's edge and end at most 5 past the
            // other one. For a width of 60, x runs from -5 to 54 and the right edge reaches at
            // most 65, so cutting at each side gets its share of cases.
            const int x = pick(w) - 5, y = pick(h) - 5;
            Element& e = add(parent, kind, "e", float(x), float(y), float(1 + pick(w - x + 5)),
                             float(1 + pick(h - y + 5)));
            if (pick(8) == 0) e.set_visible(false);
            return e;
        };
        // Calls itself for the boxes it adds, which is why it is a std::function and not a plain
        // lambda. The form gets 2 to 9 elements, a box 2 to 4.
        std::function<void(Element&, int, int, int)> fill = [&](Element& parent, int w, int h,
                                                                int depth) {
            for (int i = 0, n = 2 + pick(depth == 0 ? 8 : 3); i < n; ++i) {
                // Controls, the last choice, come up at depth 0 alone, because they are added to
                // the form itself and not to `parent`.
                switch (pick(depth == 0 ? 5 : 4)) {
                    case 0: {
                        Element& box = place_random(parent, ElementKind::PictureBox, w, h);
                        box.set_back_color(host(colour()));
                        box.set_scale_mode(ScaleMode::Pixels);
                        // Boxes nest three deep: those on the form and those inside them are
                        // filled, the innermost stay empty. The sizes passed on are at least 2, so
                        // that pick() has a choice even in a box of one pixel.
                        if (depth < 2)
                            fill(box, std::max(2, int(box.width())), std::max(2, int(box.height())),
                                 depth + 1);
                        break;
                    }
                    case 1: {
                        Element& label = place_random(parent, ElementKind::Label, w, h);
                        // No caption is set, so an opaque label is a filled box and a transparent
                        // one shows nothing; the comparison stays free of text.
                        label.set_back_color(host(colour()));
                        label.set_transparent(pick(2) == 0);
                        break;
                    }
                    case 2: {
                        Element& img = place_random(parent, ElementKind::Image, w, h);
                        img.set_stretch(true);
                        // One pixel stretched over the whole box makes an opaque rectangle, whose
                        // colour the plain drawing reads from the picture's first pixel.
                        img.set_picture(solid(1, 1, kinds_of_colour[pick(3)]));
                        break;
                    }
                    case 3:
                        place_random(parent, ElementKind::Shape, w, h)
                            .set_border_color(host(colour()));
                        break;
                    default: {
                        auto control = std::make_shared<RecordingControl>();
                        control->surface().set_back_color(host(colour()));
                        const int x = pick(w) - 5, y = pick(h) - 5;
                        Element& ext =
                            form->add_control(control, "Test.Recording", "ctl" + std::to_string(i),
                                              place(float(x), float(y), float(1 + pick(w - x + 5)),
                                                    float(1 + pick(h - y + 5))));
                        // Hiding the surface and hiding the extender are separate switches, and
                        // either must make the control vanish. Both are tried.
                        if (pick(6) == 0) control->surface().set_visible(false);
                        if (pick(8) == 0) ext.set_visible(false);
                    }
                }
                // After one addition in four, a random child of the same container goes to the
                // front or the back, so the order differs from that of adding.
                if (pick(4) == 0)
                    parent.children()[std::size_t(pick(int(parent.children().size())))]->zorder(
                        std::int16_t(pick(2)));
            }
        };
        fill(form->client(), 60, 40, 0);

        // The image is not cleared: the form's client is drawn first and covers it whole. The
        // format has no alpha, and the actual image is converted to it before the comparison.
        QImage expected(60, 40, QImage::Format_RGB32);
        QPainter p(&expected);
        // `e` says where an element is and `look` what it looks like. They are the same element
        // except for a control, where the extender gives the place and the surface the colour and
        // children. `origin` is the container's corner and `clip` the part of the container that
        // shows.
        std::function<void(const Element&, const Element&, QPoint, const QRect&)> draw =
            [&](const Element& e, const Element& look, QPoint origin, const QRect& clip) {
                const QRect box(origin + QPoint(int(e.left()), int(e.top())),
                                QSize(int(e.width()), int(e.height())));
                // The element without a parent is the form's client, which takes the whole image
                // whatever its own numbers say.
                const QRect inside = (e.parent() ? box : QRect(0, 0, 60, 40)) & clip;
                // A hidden element, or one cut away entirely, ends the walk here, so its children
                // are left out with it.
                if (!e.visible() || inside.isEmpty()) return;
                switch (look.kind()) {
                    case ElementKind::Label:
                        if (!e.transparent()) p.fillRect(inside, host_color(e.back_color()));
                        return;
                    case ElementKind::Image:
                        p.fillRect(inside, QColor::fromRgb(e.picture()->pixels()[0]));
                        return;
                    case ElementKind::Shape: {
                        // Its ring of one pixel inside the box.
                        const QColor c = host_color(e.border_color());
                        const QRect ring[] = {QRect(box.left(), box.top(), box.width(), 1),
                                              QRect(box.left(), box.bottom(), box.width(), 1),
                                              QRect(box.left(), box.top(), 1, box.height()),
                                              QRect(box.right(), box.top(), 1, box.height())};
                        // The four sides are taken from the uncut box and cut one by one. Building
                        // the ring from the cut rectangle would draw a line along the container's
                        // edge where the shape has none.
                        for (const QRect& r : ring) p.fillRect(r & inside, c);
                        return;
                    }
                    case ElementKind::Control: {
                        // Draws the extender again with the surface as its look. The surface is a
                        // plain container and takes the default branch, which fills it and draws
                        // its children.
                        auto* client = dynamic_cast<ExtenderClient*>(e.object().get());
                        if (client->surface().visible()) draw(e, client->surface(), origin, clip);
                        return;
                    }
                    default:
                        break;
                }
                p.fillRect(inside, host_color(look.back_color()));
                // Two passes, windowless children first and windowed ones over them. Within a pass
                // the list is walked from its end, because the first child is the topmost and has
                // to be painted last.
                for (const bool windowed : {false, true}) {
                    const auto& children = look.children();
                    for (auto it = children.rbegin(); it != children.rend(); ++it)
                        if ((*it)->windowed() == windowed)
                            draw(**it, **it, e.parent() ? box.topLeft() : QPoint(0, 0), inside);
                }
            };
        draw(form->client(), form->client(), QPoint(0, 0), QRect(0, 0, 60, 40));
        p.end();
        const QImage actual = render_form(*form).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(actual.size(), expected.size());
        int wrong = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) wrong += actual.pixel(x, y) != expected.pixel(x, y);
        // Not fatal, so one run of the test reports each scene that differs.
        EXPECT_EQ(wrong, 0) << "run " << run;
    }
}

// Hiding a container must take its children along, and hiding an extender its surface. Showing
// them again brings everything back, as the children's own visible setting was never touched.
TEST_F(RenderTest, InvisibleElementsAndTheirChildrenAreNotDrawn) {
    auto form = make_form(1500, 1500);
    Element& c = form->client();
    Element& box = add_box(c, "box", 0, 0, 600, 600, 0xFFFF0000);
    add(box, ElementKind::Image, "img", 5, 5, 0, 0).set_picture(solid(5, 5, 0xFF00FF00));
    auto control = std::make_shared<RecordingControl>();
    control->surface().set_back_color(host(0xFF0000FF));
    Element& ext = form->add_control(control, "Test.Recording", "ctl", place(900, 0, 300, 300));
    box.set_visible(false);
    ext.set_visible(false);
    EXPECT_EQ(pixels_outside_not(render_form(*form), QRect(), kFormBack), 0);
    box.set_visible(true);
    ext.set_visible(true);
    const QImage image = render_form(*form);
    EXPECT_EQ(image.pixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(6, 6), 0xFF00FF00u);
    EXPECT_EQ(image.pixel(65, 5), 0xFF0000FFu);
    // An element that is drawn alone but hidden gives an empty picture of its size.
    box.set_visible(false);
    const QImage hidden = render_element(box);
    ASSERT_EQ(hidden.size(), QSize(40, 40));
    // The image inside the box is still set to visible, yet its pixel (6, 6) has to stay fully
    // transparent.
    EXPECT_EQ(qAlpha(hidden.pixel(6, 6)), 0);
}

// A frame has its etched border by default; without it (border style 0) it is a plain box of its
// colour that shows no caption.
TEST_F(RenderTest, AFrameWithoutItsBorderIsAPlainBoxOfItsColour) {
    auto form = make_form(1500, 1500);
    Element& frame = add(form->client(), ElementKind::Frame, "frame", 0, 0, 600, 600);
    EXPECT_EQ(frame.border_style(), 1);
    frame.set_back_color(host(0xFFFF0000));
    frame.set_caption("Marco");
    // Border and caption both leave pixels of another colour; once the border style is 0, not one
    // may be left, although the caption is still set.
    EXPECT_GT(pixels_outside_not(render_element(frame), QRect(), 0xFFFF0000), 0);
    frame.set_border_style(0);
    EXPECT_EQ(pixels_outside_not(render_element(frame), QRect(), 0xFFFF0000), 0);
}

// A window's update is painted in several pieces (parts of its area, and each frame on a widget of
// its own); what one piece laid out stays cached for the pieces and updates after it.
TEST_F(RenderTest, CaptionsPaintedInPiecesAreLaidOutOnce) {
    auto form = make_form(4800, 2400);  // 320 x 160 px: 8 rows of 8 labels of 40 x 20 px
    // Lies below the 8 rows, at pixel (0, 160), 320 x 40, and holds 8 labels more, which makes 64
    // + 8 = 72 captions.
    Element& frame = add(form->client(), ElementKind::Frame, "frame", 0, 2400, 4800, 600);
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            const std::string name = "l" + std::to_string(row) + "_" + std::to_string(column);
            add(form->client(), ElementKind::Label, name, 600.0f * column, 300.0f * row, 600, 300)
                .set_caption(name);
        }
    for (int column = 0; column < 8; ++column)
        add(frame, ElementKind::Label, "f" + std::to_string(column), 600.0f * column, 150, 600,
            300)
            .set_caption("f" + std::to_string(column));
    ElementPainter painter;
    // Leaves out the elements that have a real widget in a window, the frame among them. That is
    // why `update` paints the frame in a call of its own, as its widget would.
    painter.set_skip_widgets(true);
    QImage image(320, 200, QImage::Format_ARGB32_Premultiplied);
    // One update in nine pieces: eight strips of 20 pixels, one for each row of labels, and the
    // frame at its corner (0, 160).
    const auto update = [&] {
        QPainter p(&image);
        for (int row = 0; row < 8; ++row)
            painter.paint_form(p, *form, QRect(0, 20 * row, 320, 20));
        painter.paint_element(p, frame, QPoint(0, 160), QRect(0, 160, 320, 40));
    };
    update();
    const std::uint64_t first = painter.texts_laid_out();
    EXPECT_GE(first, 72u);
    for (int i = 0; i < 3; ++i) update();
    // Three more updates lay out nothing new. A cache dropped between pieces or updates would push
    // the count up.
    EXPECT_EQ(painter.texts_laid_out(), first);
    // Changed captions are laid out once each, the next updates included.
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            form->client().find("l" + std::to_string(row) + "_" + std::to_string(column))
                ->set_caption("new " + std::to_string(row * 8 + column));
    for (int i = 0; i < 3; ++i) update();
    // 64 new captions and three updates, yet just 64 layouts: each text once, and the frame's
    // labels not at all.
    EXPECT_EQ(painter.texts_laid_out(), first + 64);
}

// --- Units ------------------------------------------------------------------------------------

TEST(DeviceScaleTest, BoxesAreRoundedByTheirEdges) {
    // Each edge is rounded by itself and the width is the difference of the two. For 100 + 100
    // twips the edges are 6.67 and 13.33, so the box runs from 7 to 13 and is 6 wide; its
    // neighbour at 200 starts at 13, with no gap. Rounding the width alone would give 7 and an
    // overlap.
    const DeviceScale scale(15, 15);
    struct Case {
        float left, width;
        ScaleMode unit;
        int px_left, px_width;
    } cases[] = {
        {0, 15, ScaleMode::Twips, 0, 1},     {100, 100, ScaleMode::Twips, 7, 6},
        {200, 100, ScaleMode::Twips, 13, 7}, {7, 8, ScaleMode::Twips, 0, 1},
        {22, 8, ScaleMode::Twips, 1, 1},     {-22, 30, ScaleMode::Twips, -1, 2},
        {2.5f, 3, ScaleMode::Pixels, 3, 3},  {2.4f, 3.2f, ScaleMode::Pixels, 2, 4},
    };
    for (const Case& k : cases) {
        Element parent(ElementKind::PictureBox, "parent");
        parent.set_scale_mode(k.unit);
        Element& e = parent.add_child(std::make_shared<Element>(ElementKind::Image, "e"));
        e.move(k.left, 0, k.width, 0);
        // The origin is a whole pixel position and is added to the rounded edges, hence the 10 in
        // the expected x.
        const QRect box = scale.box(e, QPoint(10, 0));
        EXPECT_EQ(box.x(), 10 + k.px_left) << k.left << " + " << k.width;
        EXPECT_EQ(box.width(), k.px_width) << k.left << " + " << k.width;
    }
}

// Values go to the nearest pixel with halves away from zero, as std::lround takes them, from
// tiny to far beyond any screen (kept within 2^24 pixels), and NaN to 0.
TEST(DeviceScaleTest, PixelsAreTheNearestWithHalvesAwayFromZero) {
    // The two axes get different scales, so that one taken for the other shows.
    const DeviceScale scale(15, 12);
    std::mt19937 random(5);
    // Chosen for the places where rounding goes wrong: 0.49999997 is the float just below a half,
    // which becomes 1 if 0.5 is added in float and the fraction cut off; 7.5 and 22.5 twips are
    // exactly 0.5 and 1.5 pixels; 3e7 and 1e38 lie beyond the limit.
    std::vector<float> values = {0.0f,  -0.0f,  0.5f,        -0.5f,        1.5f,
                                 -1.5f, 2.5f,   0.49999997f, -0.49999997f, 7.5f,
                                 22.5f, -22.5f, 1e-30f,      8388607.5f,   16777215.0f,
                                 3e7f,  -3e7f,  1e38f,       -1e38f};
    for (int i = 0; i < 2000; ++i) {
        values.push_back(std::uniform_real_distribution<float>(-1e5f, 1e5f)(random));
        // Whole numbers divided by 2 are exact in a float, so half of these values on average are
        // true halves, which random reals hardly ever hit.
        values.push_back(float(std::uniform_int_distribution<int>(-4000, 4000)(random)) / 2);
    }
    // The limit is applied before the rounding; a value such as 1e38 has no int to be converted
    // to.
    const auto expected = [](double px) {
        const double limit = double(1 << 24);
        return int(std::lround(std::clamp(px, -limit, limit)));
    };
    for (const float v : values) {
        EXPECT_EQ(scale.px_x(v, ScaleMode::Pixels), expected(double(v))) << v;
        EXPECT_EQ(scale.px_x(v, ScaleMode::Twips), expected(double(v) / 15)) << v;
        EXPECT_EQ(scale.px_y(v, ScaleMode::Twips), expected(double(v) / 12)) << v;
    }
    // Checked apart from the list because std::clamp and std::lround give no usable expected value
    // for NaN.
    EXPECT_EQ(scale.px_x(std::nanf(""), ScaleMode::Pixels), 0);
}

// The border takes one pixel from each side, so 24 x 16 leaves 22 x 14. A box of 1 x 1 would come
// to -1 and is held at an empty 0 x 0 instead.
TEST(DeviceScaleTest, OnlyASingleLineBorderOfAPictureBoxInsetsItsClientArea) {
    const DeviceScale scale(15, 15);
    struct Case {
        ElementKind kind;
        std::int16_t border;
        QRect box, client;
    } cases[] = {
        {ElementKind::PictureBox, 1, QRect(10, 10, 24, 16), QRect(11, 11, 22, 14)},
        {ElementKind::PictureBox, 0, QRect(10, 10, 24, 16), QRect(10, 10, 24, 16)},
        // A frame's children count from its outer corner.
        {ElementKind::Frame, 1, QRect(10, 10, 24, 16), QRect(10, 10, 24, 16)},
        // Too small for its border: nothing inside it shows.
        {ElementKind::PictureBox, 1, QRect(10, 10, 1, 1), QRect(11, 11, 0, 0)},
    };
    for (const Case& k : cases) {
        Element container(k.kind, "container");
        container.set_border_style(k.border);
        const QRect client = scale.client(container, k.box);
        EXPECT_EQ(client, k.client) << element_kind_name(k.kind) << " " << k.border << " "
                                    << k.box.width() << "x" << k.box.height();
    }
}

// The 40 pieces begin and end between pixels: the first edges are 37, 75 and 119 twips, that is
// 2.47, 5 and 7.93 pixels, so the first three pieces are 2, 3 and 3 pixels wide. None may vanish
// or leave a column of the form showing.
TEST_F(RenderTest, PiecesSideBySideInTwipsMeetWithoutGapOrOverlap) {
    // Widths that are no whole number of pixels: 37, 38 and 44 twips in turn.
    auto form = make_form(3000, 600);
    const QRgb colors[] = {0xFFFF0000, 0xFF00C000, 0xFF0000FF};
    float left = 0;
    const int pieces = 40;
    for (int i = 0; i < pieces; ++i) {
        const float width = i % 3 == 0 ? 37.0f : i % 3 == 1 ? 38.0f : 44.0f;
        // Every second piece stands a pixel lower; row 5, which is read below, crosses all of
        // them. Neighbours always differ in colour, so each seam counts as one change.
        add_box(form->client(), "p" + std::to_string(i), left, 15 * (i % 2), width, 300,
                colors[i % 3], ScaleMode::Twips);
        left += width;
    }
    const QImage image = render_form(*form);
    // The widths add up to 1584 twips, 105.6 pixels, so the last piece ends before pixel 106 and
    // that pixel must show the form.
    const int end = int(std::lround(left / 15.0f));
    int changes = 0;
    for (int x = 0; x < end; ++x) {
        const QRgb p = image.pixel(x, 5);
        ASSERT_NE(p, kFormBack) << "a gap at " << x;
        if (x > 0 && p != image.pixel(x - 1, 5)) ++changes;
    }
    // Each piece shows: none was covered by its neighbours, and nothing runs past the last.
    EXPECT_EQ(changes, pieces - 1);
    EXPECT_EQ(image.pixel(end, 5), kFormBack);
}

TEST_F(RenderTest, FontsAreTheLiberationFacesAtTheirPixelSize) {
    struct Case {
        Font font;
        const char* family;
        int px_size;
    } cases[] = {
        {Font{"MS Sans Serif", 8.25f}, "Liberation Sans", 11},
        {Font{"ms sans serif", 12.0f, true}, "Liberation Sans", 16},
        {Font{"Arial Narrow", 9.75f}, "Liberation Sans Narrow", 13},
        {Font{"Liberation Serif", 10.0f}, "Liberation Serif", 13},
    };
    ElementPainter painter;
    for (const Case& k : cases) {
        // QFontInfo tells which font is really used, not the one asked for, so the test also fails
        // when the Liberation fonts are not installed and Qt falls back to another.
        const QFontInfo info(painter.font(k.font));
        EXPECT_EQ(info.family().toStdString(), k.family) << k.font.name;
        EXPECT_EQ(info.pixelSize(), k.px_size) << k.font.name;
        EXPECT_EQ(info.bold(), k.font.bold) << k.font.name;
    }
}

TEST_F(RenderTest, ColoursAreBlueGreenRedAndSystemColoursComeFromThePalette) {
    // The lowest byte, 0x11, is red. The numbers with the top bit set are system colours, looked
    // up and not read as channels; 0x800000FF is expected to come out black.
    EXPECT_EQ(host_color(0x00332211).rgb(), 0xFF112233u);
    EXPECT_EQ(host_color(SysWindowBackground).rgb(), 0xFFFFFFFFu);
    EXPECT_EQ(host_color(SysWindowText).rgb(), 0xFF000000u);
    EXPECT_EQ(host_color(SysButtonFace).rgb(), 0xFFF0F0F0u);
    EXPECT_EQ(host_color(std::int32_t(0x80000010u)).rgb(), 0xFFA0A0A0u);
    EXPECT_EQ(host_color(std::int32_t(0x800000FFu)).rgb(), 0xFF000000u);
}

// --- Screenshots ------------------------------------------------------------------------------

TEST_F(RenderTest, RenderElementDrawsOneElementAtTheOrigin) {
    auto form = make_form(1500, 1500);
    // 307 twips are no whole pixel, yet the size stays 40: the edges round to 20 and 60. The box's
    // place on the form must leave no trace in an image that starts at its corner.
    Element& box = add_box(form->client(), "box", 307, 300, 600, 450, 0xFFFFFFFF);
    add(box, ElementKind::Image, "img", 5, 6, 0, 0).set_picture(solid(3, 3, 0xFF00FF00));
    const QImage image = render_element(box);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(image.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(5, 6), 0xFF00FF00u);
    // The green image covers 5 to 7 across and 6 to 8 down, so this is the first pixel past its
    // corner.
    EXPECT_EQ(image.pixel(8, 9), 0xFFFFFFFFu);
    // What a transparent label leaves unpainted stays transparent.
    Element& label = add(form->client(), ElementKind::Label, "label", 0, 0, 600, 300);
    label.set_transparent(true);
    label.set_caption("x");
    // The last pixel of the 40 x 20 label, far from the single letter.
    EXPECT_EQ(qAlpha(render_element(label).pixel(39, 19)), 0);
}

TEST_F(RenderTest, SavePngWritesTheImageOrFailsWithError75) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto form = demo_form();
    const QImage image = render_form(*form);
    const std::string path = dir.filePath("shot.png").toStdString();
    save_png(image, path);
    // PNG loses nothing, so the image read back must equal the one written, alpha included.
    EXPECT_EQ(QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_ARGB32), image);
    // The folder does not exist, and save_png is expected to report that with the full path, not
    // to create the folder.
    const std::string bad = dir.filePath("missing/shot.png").toStdString();
    try {
        save_png(image, bad);
        ADD_FAILURE() << "no error";
    } catch (const HostError& e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_EQ(e.description(), "Path/File access error: cannot write '" + bad + "'");
    }
}

// --- The form window --------------------------------------------------------------------------

// A form window that keeps what it was asked to repaint.
class RecordingWindow : public FormWindow {
public:
    using FormWindow::FormWindow;
    // The union of the areas painted since a test last reset it, so it shows what was repainted
    // but not how often; `paints` has the count.
    QRegion painted;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        // Noted before the base class paints. The painting is still done in full, so the window
        // behaves as a plain FormWindow does.
        painted += event->region();
        ++paints;
        FormWindow::paintEvent(event);
    }
};

// Writes events in the form's view, as the element's name, the event and its arguments. The form
// is given a pointer to the log, and the tests declare the log after the form, so they take it off
// again before it goes out of scope.
class FormObserverLog : public FormObserver {
public:
    void element_event(HostForm&, Element& element, std::string_view event,
                       std::span<Variant> args) override {
        std::string line = element.display_name() + " " + std::string(event);
        for (const Variant& a : args) line += " " + a.to_string();
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

void send_mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // As Qt does it: on a release, the button let go is named as the cause but is no longer among
    // those held down.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, held, modifiers);
    // Delivered at once and not queued, so the handlers have run when this returns and the caller
    // can check the result without an event loop.
    QCoreApplication::sendEvent(&w, &event);
}

void click(QWidget& w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    send_mouse(w, QEvent::MouseButtonPress, at, button);
    send_mouse(w, QEvent::MouseButtonRelease, at, button);
}

// Runs the event loop until `done` or a second has passed.
bool settle(const std::function<bool()>& done) {
    // At most 100 rounds of at most 10 ms each; a round ends sooner when no event is waiting.
    for (int i = 0; i < 100 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // With a `done` that is never true this serves to run all the rounds, which is how a test
    // shows that no repaint comes.
    return done();
}

class FormWindowTest : public RenderTest {};

TEST_F(FormWindowTest, PaintsWhatRenderFormRendersAndTakesTheFormsPlace) {
    auto form = demo_form();
    form->set_caption("Demo");
    // 1500 and 750 twips are the window's position (100, 50) in pixels.
    form->set_left(1500);
    form->set_top(750);
    FormWindow window(form);
    EXPECT_EQ(window.size(), QSize(240, 200));
    EXPECT_EQ(window.pos(), QPoint(100, 50));
    EXPECT_EQ(window.windowTitle(), "Demo");
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Text boxes, combo boxes, scroll bars, buttons and frames are real widgets over the
    // window's own painting, which draws everything else as the screenshot does.
    QRegion widgets;
    for (const char* name : {"ok", "text", "combo", "scroll", "frame"}) {
        Element& e = *form->client().find(name);
        const QWidget* w = window.element_widget(e);
        ASSERT_NE(w, nullptr) << name;
        // The frame and the other four lie directly on the form, so their geometry in the window
        // equals their box on the form.
        EXPECT_EQ(w->geometry(), DeviceScale::current().device_box(e)) << name;
        EXPECT_FALSE(w->isHidden()) << name;
        widgets += w->geometry();
    }
    QImage own(window.size(), QImage::Format_ARGB32);
    own.fill(Qt::transparent);
    // DrawWindowBackground without DrawChildren makes the window paint itself alone and leaves the
    // widgets over it out.
    window.render(&own, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QImage shot = render_form(*form);
    int differ = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (!widgets.contains(QPoint(x, y)) && own.pixel(x, y) != shot.pixel(x, y)) ++differ;
    EXPECT_EQ(differ, 0);
    // A frame's widget paints the frame as the screenshot shows it.
    QWidget& frame = *window.element_widget(*form->client().find("frame"));
    QImage framed(frame.size(), QImage::Format_ARGB32);
    frame.render(&framed, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    // Byte for byte the same as the piece cut from the screenshot, so a frame looks alike
    // whichever way it is painted.
    EXPECT_EQ(framed, shot.copy(frame.geometry()));
    // Under a widget the window shows the container, not the painter's copy of the control.
    const QRect text_box = window.element_widget(*form->client().find("text"))->geometry();
    EXPECT_EQ(own.pixel(text_box.center()), kFormBack);
    // Changes of the form after the window was made must reach it too: the flag, and the new width
    // of 1500 twips, 100 pixels, with the height kept.
    form->set_borderless(true);
    form->set_width(1500);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.size(), QSize(100, 200));
}

// Two frames, one in the other, with a button in the outer and a text box in the inner. The
// widgets have to be nested in the same way, so that Qt hides and moves them together.
TEST_F(FormWindowTest, WidgetsInsideAFrameLieOnItsWidgetAndHideAndMoveWithIt) {
    auto form = make_form(3000, 3000);
    Element& frame = form->add_element(ElementKind::Frame, "fra", {150, 150, 1500, 1500, ""});
    Element& button =
        form->add_element(ElementKind::Button, "cmd", {150, 300, 900, 375, "", &frame});
    Element& inner =
        form->add_element(ElementKind::Frame, "inner", {150, 750, 1200, 600, "", &frame});
    Element& text = form->add_element(ElementKind::TextBox, "txt", {60, 150, 900, 300, "", &inner});
    FormWindow window(form);
    QWidget* outer_widget = window.element_widget(frame);
    ASSERT_NE(outer_widget, nullptr);
    ASSERT_NE(window.element_widget(text), nullptr);
    EXPECT_EQ(window.element_widget(button)->parentWidget(), outer_widget);
    EXPECT_EQ(window.element_widget(text)->parentWidget(), window.element_widget(inner));
    // A widget's geometry counts from its parent widget, so it is mapped to the window before it
    // is compared with the element's box on the form.
    const auto place_in_window = [&](const Element& e) {
        const QWidget* w = window.element_widget(e);
        return QRect(w->mapTo(&window, QPoint(0, 0)), w->size());
    };
    for (const Element* e : {&frame, &button, &inner, &text})
        EXPECT_EQ(place_in_window(*e), DeviceScale::current().device_box(*e)) << e->name();
    frame.set_visible(false);
    EXPECT_TRUE(outer_widget->isHidden());
    // The window is never shown in this test, so isVisible() would be false in any case.
    // isVisibleTo() asks whether the widget would show if the window did.
    EXPECT_FALSE(window.element_widget(text)->isVisibleTo(&window));
    frame.set_visible(true);
    frame.move(600, 300, 1500, 1500);
    EXPECT_TRUE(window.element_widget(text)->isVisibleTo(&window));
    for (const Element* e : {&frame, &button, &text})
        EXPECT_EQ(place_in_window(*e), DeviceScale::current().device_box(*e)) << e->name();
    // The frame leaves the pointer to the window, which hands it to the element under it.
    FormObserverLog log;
    form->add_observer(&log);
    Element& label = form->add_element(ElementKind::Label, "lbl", {900, 150, 450, 255, "", &frame});
    // The frame now stands at (40, 20) and the label at (60, 10) in it, so the pointer goes to
    // (102, 32) in the window. It is sent to the frame's widget in that widget's own coordinates.
    const QPoint on_label = DeviceScale::current().device_box(label).topLeft() + QPoint(2, 2);
    send_mouse(*outer_widget, QEvent::MouseButtonPress, outer_widget->mapFrom(&window, on_label),
               Qt::LeftButton);
    ASSERT_EQ(log.lines.size(), 1u);
    // Finding the text at index 0 tests for a beginning; the position of the pointer is left open.
    EXPECT_EQ(log.lines[0].rfind("lbl MouseDown 1 0 ", 0), 0u) << log.lines[0];
    form->remove_observer(&log);
}

TEST_F(FormWindowTest, OverlappingFramesAreStackedAsTheirElements) {
    auto form = make_form(3000, 3000);
    // Listed first, on top; the later ones beneath it, as pages at one place are.
    std::vector<Element*> pages;
    for (const char* name : {"uno", "dos", "tres"})
        pages.push_back(&form->add_element(ElementKind::Frame, name, {150, 150, 1500, 1500, ""}));
    FormWindow window(form);
    const auto top_at = [&](QPoint p) { return window.childAt(p); };
    EXPECT_EQ(top_at(QPoint(20, 20)), window.element_widget(*pages[0]));
    // The order is now tres, uno, dos. When tres is hidden afterwards, uno is the next one found,
    // not dos.
    pages[2]->zorder(0);
    EXPECT_EQ(top_at(QPoint(20, 20)), window.element_widget(*pages[2]));
    pages[2]->set_visible(false);
    EXPECT_EQ(top_at(QPoint(20, 20)), window.element_widget(*pages[0]));
}

TEST_F(FormWindowTest, AChangeRepaintsOnlyTheElementsOldAndNewArea) {
    auto form = make_form(3000, 3000);
    Element& box = add_box(form->client(), "box", 150, 150, 300, 300, 0xFFFF0000, ScaleMode::Twips);
    RecordingWindow window(form);
    window.show();
    // The first paint arrives through the event loop and covers the whole window, so it has to be
    // over before the record is cleared.
    ASSERT_TRUE(settle([&] { return window.paints > 0; })) << "the window was never painted";
    window.painted = QRegion();
    window.paints = 0;
    box.set_left(1500);
    ASSERT_TRUE(settle([&] { return window.paints > 0; }));
    // The box of 20 x 20 moved from x 10 to x 100: both places are painted and the space between
    // them is not.
    EXPECT_EQ(window.painted, QRegion(10, 10, 20, 20) | QRegion(100, 10, 20, 20));
    // A setting that does not change the element repaints nothing.
    window.painted = QRegion();
    window.paints = 0;
    box.set_left(1500);
    box.set_back_color(box.back_color());
    // Lets the event loop run its rounds, so that a repaint wrongly asked for would arrive and be
    // counted.
    settle([] { return false; });
    EXPECT_EQ(window.paints, 0);
}

// An element inside a frame is painted by the frame's widget and not by the window, so a change
// has to be passed to that widget, in its coordinates. The box is at (20, 20) there, while in the
// window it is at (30, 30).
TEST_F(FormWindowTest, AChangeInsideAFrameRepaintsItOnTheFramesWidget) {
    auto form = make_form(3000, 3000);
    Element& frame = form->add_element(ElementKind::Frame, "fra", {150, 150, 1500, 1500, ""});
    frame.set_border_style(0);
    Element& box =
        form->add_element(ElementKind::PictureBox, "pic", {300, 300, 300, 300, "", &frame});
    FormWindow window(form);
    window.show();
    QWidget& panel = *window.element_widget(frame);
    // The frame's paints, as its widget receives them.
    struct Paints : QObject {
        QRegion region;
        // Only looks on: returning false lets the event go on to the widget, which paints as
        // usual.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } paints;
    panel.installEventFilter(&paints);
    ASSERT_TRUE(settle([&] { return !paints.region.isEmpty(); })) << "the frame was never painted";
    paints.region = QRegion();
    box.set_back_color(host(0xFF00FF00));
    ASSERT_TRUE(settle([&] { return !paints.region.isEmpty(); }));
    // Asks that the box's area is covered and allows more, unlike the exact comparison for the
    // window's own painting.
    EXPECT_TRUE(paints.region.contains(QRect(20, 20, 20, 20))) << paints.region.boundingRect().x();
    QImage shown(panel.size(), QImage::Format_ARGB32);
    panel.render(&shown, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    EXPECT_EQ(shown.pixel(30, 30), 0xFF00FF00u);
    panel.removeEventFilter(&paints);
}

// Form and window end together, whichever side begins: unloading the form hides its window, and
// closing the window unloads its form.
TEST_F(FormWindowTest, UnloadingClosesTheWindowAndClosingItUnloads) {
    auto form = make_form(1500, 1500);
    {
        FormWindow window(form);
        window.show();
        form->unload();
        EXPECT_FALSE(window.isVisible());
    }
    auto other = make_form(1500, 1500);
    FormWindow window(other);
    window.show();
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(other->unloaded());
}

// The control covers (20, 20) to (79, 59) in the window and the picture "pic" starts at (100, 0).
// A control hears its own surface and its children; the form's observer hears the form's elements
// and that the control got the focus.
TEST_F(FormWindowTest, MouseGoesToTheElementOrControlSurfaceUnderThePointer) {
    auto form = make_form(3000, 3000);
    FormObserverLog log;
    form->add_observer(&log);
    auto control = std::make_shared<RecordingControl>();
    control->surface().set_scale_mode(ScaleMode::Pixels);
    add(control->surface(), ElementKind::Image, "knob", 10, 0, 0, 0)
        .set_picture(solid(10, 10, 0xFF000000));
    form->add_control(control, "Test.Recording", "ctl", place(300, 300, 900, 600));
    Element& img = add(form->client(), ElementKind::Image, "pic", 1500, 0, 0, 0);
    img.set_picture(solid(20, 20, 0xFF00FF00));
    FormWindow window(form);

    // The control's own surface: positions in its scale (pixels), from its corner at (20, 20).
    send_mouse(window, QEvent::MouseButtonPress, QPoint(25, 27), Qt::LeftButton, Qt::ShiftModifier);
    send_mouse(window, QEvent::MouseButtonRelease, QPoint(26, 27), Qt::LeftButton);
    // A child of the surface goes to the control as an element event.
    click(window, QPoint(35, 25), Qt::RightButton);
    EXPECT_EQ(control->calls, (std::vector<std::string>{
                                  "GotFocus", "MouseDown 1 1 5 7", "MouseUp 1 0 6 7", "Click",
                                  "knob MouseDown 2 0 5 5", "knob MouseUp 2 0 5 5", "knob Click"}));
    // The form heard that the control got the focus. An element of the form: positions in the
    // form's twips; a release elsewhere is no click.
    send_mouse(window, QEvent::MouseButtonPress, QPoint(101, 2), Qt::LeftButton);
    // The press on "pic" holds the pointer: the release still goes to it, counted from its corner
    // at (100, 0). 50 and 150 pixels are 750 and 2250 twips. No Click follows, because the release
    // lies outside the element.
    send_mouse(window, QEvent::MouseButtonRelease, QPoint(150, 150), Qt::LeftButton);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"ctl GotFocus", "pic MouseDown 1 0 15 30",
                                                   "pic MouseUp 1 0 750 2250"}));
    // The second press of a double click is DblClick, and its release brings no Click.
    control->calls.clear();
    click(window, QPoint(21, 21));
    send_mouse(window, QEvent::MouseButtonDblClick, QPoint(21, 21), Qt::LeftButton);
    send_mouse(window, QEvent::MouseButtonRelease, QPoint(21, 21), Qt::LeftButton);
    EXPECT_EQ(control->calls, (std::vector<std::string>{"MouseDown 1 0 1 1", "MouseUp 1 0 1 1",
                                                        "Click", "DblClick", "MouseUp 1 0 1 1"}));
    form->remove_observer(&log);
}

TEST_F(FormWindowTest, AChildOfABorderedBoxHearsThePointerAndRepaintsWhereItIsDrawn) {
    auto form = make_form(3000, 3000);
    auto control = std::make_shared<RecordingControl>();
    control->surface().set_scale_mode(ScaleMode::Pixels);
    // The track at (24, 22), 30 x 10 px, its client area (25, 23), 28 x 8 px; the cover reaches
    // past its right edge.
    Element& track = add_box(control->surface(), "track", 4, 2, 30, 10, 0xFFFFFFFF);
    track.set_border_style(1);
    Element& cover = add_box(track, "cover", 0, 0, 40, 5, 0xFF0000FF);
    form->add_control(control, "Test.Recording", "ctl", place(300, 300, 900, 600));
    // The box is not cut: it keeps its full 40 pixels although the track shows 28 of them.
    EXPECT_EQ(DeviceScale::current().device_box(cover), QRect(25, 23, 40, 5));
    RecordingWindow window(form);
    // The first click also brings GotFocus, which would otherwise appear in the first case alone.
    click(window, QPoint(21, 21));  // the control takes the focus before the cases

    // The track's border is its own, and lies outside the client area that its positions
    // count from.
    struct Case {
        // (52, 27) is the last pixel of the cover that shows. At (53, 23) the cover would go on,
        // but the track cuts it there, so the border and with it the track is hit, at 28 in its
        // own count. Left and top borders give -1.
        QPoint at;
        std::string who, heard;
    } cases[] = {
        {{25, 23}, "cover", "0 0"},  {{30, 25}, "cover", "5 2"},  {{52, 27}, "cover", "27 4"},
        {{24, 23}, "track", "-1 0"}, {{25, 22}, "track", "0 -1"}, {{53, 23}, "track", "28 0"},
    };
    for (const Case& k : cases) {
        control->calls.clear();
        click(window, k.at);
        EXPECT_EQ(control->calls,
                  (std::vector<std::string>{k.who + " MouseDown 1 0 " + k.heard,
                                            k.who + " MouseUp 1 0 " + k.heard, k.who + " Click"}))
            << k.at.x() << ", " << k.at.y();
    }

    window.show();
    ASSERT_TRUE(settle([&] { return window.paints > 0; })) << "the window was never painted";
    window.painted = QRegion();
    window.paints = 0;
    // Moves the cover from rows 23 to 27 down to rows 24 to 28: six rows in all, cut to the 28
    // columns inside the track's border.
    cover.set_top(1);
    ASSERT_TRUE(settle([&] { return window.paints > 0; }));
    // Where it was and where it is, but only inside the track's client area that clips it.
    EXPECT_EQ(window.painted, QRegion(25, 23, 28, 6));
}

// Containers count pointer positions in their own scale, from inside their border; an image or
// button counts from its own corner, in the scale of the container that holds it. Mixing twips and
// pixels at each level shows which of the two scales was used.
TEST_F(FormWindowTest, PositionsCountFromWhereEachKindOfElementKeepsItsOwnScale) {
    auto form = make_form(6000, 6000);
    FormObserverLog log;
    form->add_observer(&log);
    // On the form (twips): a bordered picture box in pixels at (100, 0), client area from
    // (101, 1), holding an image and a button; a frame in pixels at the origin.
    Element& pixel_box = add_box(form->client(), "pxbox", 1500, 0, 1500, 750, 0xFFFFFFFF);
    pixel_box.set_border_style(1);
    add(pixel_box, ElementKind::Image, "img", 10, 10, 0, 0).set_picture(solid(20, 20, 0xFF00FF00));
    // Covers (141, 11) to (160, 30). The clicks below are sent to the window itself and not to the
    // button's widget, so the window has to find the element on its own.
    add(pixel_box, ElementKind::Button, "btn", 40, 10, 20, 20);
    add(form->client(), ElementKind::Frame, "frm", 0, 0, 1200, 1200)
        .set_scale_mode(ScaleMode::Pixels);
    // A control whose surface is in pixels at (0, 100), holding a bordered picture box in twips
    // at (20, 120), client area from (21, 121).
    auto control = std::make_shared<RecordingControl>();
    control->surface().set_scale_mode(ScaleMode::Pixels);
    add_box(control->surface(), "twbox", 20, 20, 30, 30, 0xFFFFFFFF, ScaleMode::Twips)
        .set_border_style(1);
    form->add_control(control, "Test.Recording", "ctl", place(0, 1500, 900, 900));
    FormWindow window(form);
    // Pixel (55, 55) of the surface, clear of the box, which ends at 49.
    click(window, QPoint(55, 155));  // the control takes the focus before the cases

    struct Case {
        const char* what;
        QPoint at;
        std::string who;  // empty for the control's own surface
        std::string heard;
    } cases[] = {
        {"twips box, its client pixel (3, 2)", {24, 123}, "twbox", "45 30"},
        {"pixel box, its client pixel (3, 2)", {104, 3}, "pxbox", "3 2"},
        {"image in a pixel box, from the image's corner", {113, 14}, "img", "2 3"},
        {"button in a pixel box: the box's pixels", {144, 13}, "btn", "3 2"},
        {"frame in pixels", {3, 2}, "frm", "3 2"},
        {"surface in pixels", {3, 102}, "", "3 2"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        log.lines.clear();
        control->calls.clear();
        click(window, k.at);
        const std::string who = k.who.empty() ? "" : k.who + " ";
        const std::vector<std::string> heard{who + "MouseDown 1 0 " + k.heard,
                                             who + "MouseUp 1 0 " + k.heard, who + "Click"};
        // The control fills the window from y 100 down, so the height tells which of the two logs
        // has to hear the click; the other must stay empty.
        const bool on_surface = k.at.y() >= 100;
        EXPECT_EQ(on_surface ? control->calls : log.lines, heard);
        EXPECT_TRUE((on_surface ? log.lines : control->calls).empty());
    }
    form->remove_observer(&log);
}

// Without a click, the first key gives the focus to the control added first. A click on the other
// control moves it, and the keys that follow go there alone.
TEST_F(FormWindowTest, KeysGoToTheControlThatWasClicked) {
    auto form = make_form(3000, 3000);
    auto first = std::make_shared<RecordingControl>();
    auto second = std::make_shared<RecordingControl>();
    form->add_control(first, "Test.Recording", "first", place(0, 0, 600, 600));
    form->add_control(second, "Test.Recording", "second", place(900, 0, 600, 600));
    FormWindow window(form);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A");
    QCoreApplication::sendEvent(&window, &press);
    // KeyDown carries the key code and the shift state, KeyPress the character; for a capital A
    // both numbers are 65.
    EXPECT_EQ(first->calls, (std::vector<std::string>{"GotFocus", "KeyDown 65 1", "KeyPress 65"}));
    click(window, QPoint(65, 5));
    second->calls.clear();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(&window, &enter);
    QCoreApplication::sendEvent(&window, &release);
    // Qt's own number for Return is not 13, so the key code has to be translated; it must be the
    // same on the way down and up.
    EXPECT_EQ(second->calls,
              (std::vector<std::string>{"KeyDown 13 0", "KeyPress 13", "KeyUp 13 0"}));
    // Still the three calls from before: nothing typed after the click reached the first control.
    EXPECT_EQ(first->calls.size(), 3u);
}

// Qt does not support exceptions that pass through its event delivery, so the window must catch
// what a handler throws and show it as a message box.
TEST_F(FormWindowTest, AnErrorThatAHandlerLetsOutIsShownInsteadOfCrossingQt) {
    auto form = make_form(1500, 1500);
    auto control = std::make_shared<RecordingControl>();
    control->fail_on_click = true;
    form->add_control(control, "Test.Recording", "ctl", place(0, 0, 600, 600));
    FormWindow window(form);
    click(window, QPoint(5, 5));
    ASSERT_EQ(services.fake.message_boxes.size(), 1u);
    EXPECT_EQ(services.fake.message_boxes[0].text, "Invalid property value");
    EXPECT_EQ(services.fake.message_boxes[0].icon, MsgBoxIcon::Critical);
    // The window goes on delivering.
    click(window, QPoint(5, 5));
    // The second click was delivered like the first; each one was written down before its handler
    // threw.
    EXPECT_EQ(std::count(control->calls.begin(), control->calls.end(), "Click"), 2);
}

// --- Real widgets in the form window --------------------------------------------------------

// Writes down each element event with the element's caption and value as the handler sees them;
// `on_change` runs inside the handler of Change, as a program's would.
class ElementEventLog : public FormObserver {
public:
    void element_event(HostForm&, Element& element, std::string_view event,
                       std::span<Variant>) override {
        // One number for each kind: the picked item for a combo box, where -1 means none, and the
        // value for the others, which is 0 for text boxes and buttons.
        const std::int32_t value =
            element.kind() == ElementKind::ComboBox ? element.list_index() : element.value();
        lines.push_back(element.display_name() + " " + std::string(event) + " '" +
                        element.caption() + "' " + std::to_string(value));
        // The line is written first, so it holds the text as the event brought it and not what the
        // handler makes of it.
        if (event == "Change" && on_change) on_change(element);
    }
    std::vector<std::string> lines;
    std::function<void(Element&)> on_change;
};

class WidgetMirrorTest : public FormWindowTest {};

// Changes made by the program go from the element to its widget and must raise no event, although
// Qt signals them much as it does the user's doing. The log has to be empty at the end.
TEST_F(WidgetMirrorTest, EachKindIsARealWidgetAtItsBoxThatTheModelUpdatesSilently) {
    auto form = make_form(6000, 3000);
    ElementEventLog log;
    form->add_observer(&log);
    Element& c = form->client();
    Element& text = add(c, ElementKind::TextBox, "text", 150, 150, 1500, 300);
    Element& button = add(c, ElementKind::Button, "ok", 1800, 150, 1200, 375);
    Element& combo = add(c, ElementKind::ComboBox, "combo", 150, 600, 1500, 315);
    Element& across = add(c, ElementKind::ScrollBar, "across", 150, 1050, 1500, 255);
    Element& down = add(c, ElementKind::ScrollBar, "down", 3150, 150, 255, 1500);
    text.set_caption("hello");
    button.set_caption("OK");
    combo.set_caption("first");
    across.set_value(7);
    text.set_font(Font{"Arial Narrow", 12, true});
    // The values set above must be in the widgets from the start; those set after this line test
    // the updates.
    FormWindow window(form);

    auto* edit = qobject_cast<QLineEdit*>(window.element_widget(text));
    auto* push = qobject_cast<QPushButton*>(window.element_widget(button));
    auto* box = qobject_cast<QComboBox*>(window.element_widget(combo));
    auto* bar = qobject_cast<QScrollBar*>(window.element_widget(across));
    auto* tall = qobject_cast<QScrollBar*>(window.element_widget(down));
    ASSERT_TRUE(edit && push && box && bar && tall);
    EXPECT_EQ(edit->parentWidget(), &window);
    EXPECT_EQ(edit->geometry(), QRect(10, 10, 100, 20));
    EXPECT_EQ(push->geometry(), QRect(120, 10, 80, 25));
    EXPECT_EQ(tall->geometry(), DeviceScale::current().device_box(down));
    EXPECT_EQ(edit->text(), "hello");
    EXPECT_EQ(push->text(), "OK");
    EXPECT_EQ(box->currentText(), "first");
    EXPECT_EQ(bar->value(), 7);
    // The orientation follows from the shape: "across" is wider than high, "down" higher than
    // wide.
    EXPECT_EQ(bar->orientation(), Qt::Horizontal);
    EXPECT_EQ(tall->orientation(), Qt::Vertical);
    EXPECT_EQ(edit->font(), device_font(text.font(), DeviceScale::current().twips_per_pixel_y()));
    // The form's client is the window itself and has no widget of its own.
    EXPECT_TRUE(window.element_widget(c) == nullptr);

    text.set_caption("changed by the program");
    button.set_caption("Cancel");
    combo.set_caption("second");
    across.set_value(40);
    text.move(300, 300, 1500, 300);
    button.set_enabled(false);
    button.set_back_color(rgb(255, 0, 0));
    EXPECT_EQ(edit->text(), "changed by the program");
    EXPECT_EQ(push->text(), "Cancel");
    EXPECT_EQ(box->currentText(), "second");
    EXPECT_EQ(bar->value(), 40);
    EXPECT_EQ(edit->geometry(), QRect(20, 20, 100, 20));
    EXPECT_FALSE(push->isEnabled());
    EXPECT_EQ(push->palette().color(QPalette::Button), QColor(255, 0, 0));
    // A disabled container disables what it holds.
    Element& holder = add_box(c, "holder", 3600, 150, 1500, 750, 0xFFFFFFFF, ScaleMode::Twips);
    Element& inner = add(holder, ElementKind::TextBox, "inner", 0, 0, 750, 300);
    ASSERT_NE(window.element_widget(inner), nullptr);
    EXPECT_TRUE(window.element_widget(inner)->isEnabled());
    holder.set_enabled(false);
    EXPECT_FALSE(window.element_widget(inner)->isEnabled());
    // None of it was the user's doing.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    form->remove_observer(&log);
}

// The other direction: what the user does in a widget is in the element before its event is
// raised, so a handler reads the new state.
TEST_F(WidgetMirrorTest, WhatTheUserDoesInAWidgetReachesTheElementAndRaisesItsEvent) {
    auto form = make_form(6000, 3000);
    ElementEventLog log;
    form->add_observer(&log);
    Element& c = form->client();
    Element& text = add(c, ElementKind::TextBox, "text", 150, 150, 1500, 300);
    Element& button = add(c, ElementKind::Button, "ok", 1800, 150, 1200, 375);
    Element& combo = add(c, ElementKind::ComboBox, "combo", 150, 600, 1500, 315);
    Element& bar = add(c, ElementKind::ScrollBar, "bar", 150, 1050, 1500, 255);
    text.set_caption("ab");
    combo.add_item("first");
    combo.add_item("second");
    combo.set_list_index(0);
    FormWindow window(form);
    window.show();
    auto* edit = qobject_cast<QLineEdit*>(window.element_widget(text));
    ASSERT_NE(edit, nullptr);

    // The caret starts where the model has it, at the start; the user puts it at the end.
    EXPECT_EQ(edit->cursorPosition(), 0);
    log.lines.clear();
    // Moves the caret to the end without selecting; the element follows although the text has not
    // changed.
    edit->end(false);
    EXPECT_EQ(text.sel_start(), 2);
    // Each keystroke is one edit: the element has the new text when Change is heard, and the key
    // released after it is the text box's KeyUp (the key code of C is 67).
    QTest::keyClicks(edit, "cd");
    EXPECT_EQ(text.caption(), "abcd");
    EXPECT_EQ(text.sel_start(), 4);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"text Change 'abc' 0", "text KeyUp 'abc' 0",
                                                   "text Change 'abcd' 0", "text KeyUp 'abcd' 0"}));
    log.lines.clear();
    // A handler that rewrites the text puts it in the widget and raises nothing more; the key
    // after it edits the rewritten text.
    log.lines.clear();
    // Sets the caption from inside the Change event. If that came back as another Change, the
    // handler would call itself again; the log shows a single one.
    log.on_change = [](Element& e) {
        e.set_caption(QString::fromStdString(e.caption()).toUpper().toStdString());
    };
    QTest::keyClicks(edit, "e");
    // Without the handler the next letter keeps its case, which shows that "f" was added to the
    // rewritten text and not to an old copy.
    log.on_change = nullptr;
    QTest::keyClicks(edit, "f");
    EXPECT_EQ(edit->text(), "ABCDEf");
    EXPECT_EQ(text.caption(), "ABCDEf");
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"text Change 'abcde' 0", "text KeyUp 'ABCDE' 0",
                                        "text Change 'ABCDEf' 0", "text KeyUp 'ABCDEf' 0"}));
    // A selection the program sets is the widget's; one the user makes is the model's.
    text.set_sel_start(1);
    text.set_sel_length(2);
    EXPECT_EQ(edit->selectedText(), "BC");
    // Three characters from position 3 on, "DEf" in "ABCDEf".
    edit->setSelection(3, 3);
    EXPECT_EQ(text.sel_start(), 3);
    EXPECT_EQ(text.sel_length(), 3);

    log.lines.clear();
    QTest::mouseClick(window.element_widget(button), Qt::LeftButton);
    auto* bar_widget = qobject_cast<QScrollBar*>(window.element_widget(bar));
    ASSERT_NE(bar_widget, nullptr);
    // A press on the right arrow steps once.
    QTest::mouseClick(bar_widget, Qt::LeftButton, {},
                      QPoint(bar_widget->width() - 3, bar_widget->height() / 2));
    // The list is the model's: picking its second item sets the index and the text, with a
    // Click and no Change.
    auto* box = qobject_cast<QComboBox*>(window.element_widget(combo));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 2);
    EXPECT_TRUE(box->isEditable());
    // The Down key in a closed combo box picks the next item, from index 0 to 1.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(bar.value(), 1);
    EXPECT_EQ(combo.list_index(), 1);
    EXPECT_EQ(combo.caption(), "second");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"ok Click '' 0", "bar Change '' 1",
                                                   "combo Click 'second' 1"}));
    // Typing into the combo's text is a Change, and the item is no longer picked.
    log.lines.clear();
    // Sent to the edit field inside the combo box, which is where Qt puts the typed text.
    QTest::keyClicks(box->lineEdit(), "!");
    EXPECT_EQ(combo.caption(), "second!");
    EXPECT_EQ(combo.list_index(), -1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"combo Change 'second!' -1"}));
    // Items and range set by the program reach the widgets.
    combo.add_item("third");
    // Ten and four differ from what the bar starts with in the log above only by being set here,
    // so they must arrive in the widget without a new window.
    bar.set_scroll_max(10);
    bar.set_large_change(4);
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(bar_widget->maximum(), 10);
    EXPECT_EQ(bar_widget->pageStep(), 4);
    form->remove_observer(&log);
}

TEST_F(WidgetMirrorTest, WidgetsFollowVisibilityClippingAndRemovalIntoControlSurfaces) {
    auto form = make_form(6000, 3000);
    Element& c = form->client();
    // A box of 40 x 20 px at (10, 10); its text box reaches 20 px past its right edge.
    Element& box = add_box(c, "box", 150, 150, 600, 300, 0xFFFFFFFF, ScaleMode::Pixels);
    Element& text = add(box, ElementKind::TextBox, "text", 20, 0, 40, 20);
    Element& gone = add(box, ElementKind::Button, "gone", 0, 0, 10, 10);
    // Hidden before the window is made, so that no widget exists for it until it is shown.
    gone.set_visible(false);
    auto control = std::make_shared<RecordingControl>();
    control->surface().set_scale_mode(ScaleMode::Pixels);
    Element& knob = add(control->surface(), ElementKind::Button, "knob", 5, 5, 30, 20);
    form->add_control(control, "Test.Recording", "ctl", place(1500, 1500, 900, 600));
    FormWindow window(form);

    QWidget* edit = window.element_widget(text);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->geometry(), QRect(30, 10, 40, 20));
    // The mask counts from the widget's own corner: of its 40 columns the first 20 lie inside the
    // box.
    EXPECT_EQ(edit->mask(), QRegion(0, 0, 20, 20));
    // Moved all inside its box: no mask; all outside: hidden.
    text.set_left(0);
    EXPECT_TRUE(edit->mask().isEmpty());
    EXPECT_FALSE(edit->isHidden());
    // At 45 the text box starts 5 pixels past the right edge of the 40 pixel box, so nothing of it
    // is left to show.
    text.set_left(45);
    EXPECT_TRUE(edit->isHidden());
    text.set_left(0);
    // Hiding a container hides its widgets; a widget is made only once there is one to show.
    EXPECT_EQ(window.element_widget(gone), nullptr);
    box.set_visible(false);
    EXPECT_TRUE(edit->isHidden());
    box.set_visible(true);
    EXPECT_FALSE(edit->isHidden());
    gone.set_visible(true);
    ASSERT_NE(window.element_widget(gone), nullptr);
    text.set_visible(false);
    EXPECT_TRUE(edit->isHidden());

    // Inside a control's surface: placed from the extender, and heard by the control.
    QWidget* knob_widget = window.element_widget(knob);
    ASSERT_NE(knob_widget, nullptr);
    // The control's corner at (100, 100) plus the button's place (5, 5) on the surface.
    EXPECT_EQ(knob_widget->geometry(), QRect(105, 105, 30, 20));
    QTest::mouseClick(knob_widget, Qt::LeftButton);
    EXPECT_EQ(control->calls, (std::vector<std::string>{"knob Click"}));

    // Removed from the form, or taken out of a surface (which the window is not told as a
    // removal): the widgets go.
    QPointer<QWidget> edit_alive(edit), knob_alive(knob_widget);
    box.remove_child(text);
    control->surface().remove_child(knob);
    settle([&] { return !edit_alive && !knob_alive; });
    // Widgets given to deleteLater() are not deleted by processEvents() called outside a running
    // event loop, so the pending deletions are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(edit_alive.isNull());
    EXPECT_TRUE(knob_alive.isNull());
}

}  // namespace
}  // namespace lustrin::qt
