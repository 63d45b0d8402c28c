/*
 * Draws small forms offscreen and compares single pixels, or whole areas, with values worked out
 * by hand. A test builds a tree of elements, draws it with render_form or render_element and reads
 * the resulting QImage; a change to the tree shows only in an image drawn after it. Forms are
 * sized in twips at 15 to a pixel, so 1500 is 100 pixels, while several containers count in
 * pixels. One test checks random scenes against a small reference painter, and the last drives an
 * ElementPainter directly, because it needs one painter kept over many updates to read its count
 * of laid out texts.
 */
#include "hosting/qt/ElementPainter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hosting/PictureClip.h"
#include "hosting/qt/Render.h"
#include "hosting/tests/RenderFixture.h"

namespace lustrin::qt {
namespace {

// --- Pictures ---------------------------------------------------------------------------------

TEST_F(RenderTest, StretchedPicturesAreScaledNearestNeighbour) {
    // The cases enlarge both ways by one factor (2 x 1 to 8 x 4), by two different factors (3 x 2
    // to 9 x 8), in height alone (2 x 2 to 2 x 6), and halve both sides (4 x 2 to 2 x 1). In the
    // last one device column 1 reads source column 1 * 4 / 2 = 2, so source columns 1 and 3 do not
    // show.
    struct Case {
        int src_width, src_height, px_width, px_height;
    } cases[] = {{2, 1, 8, 4}, {3, 2, 9, 8}, {2, 2, 2, 6}, {4, 2, 2, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.src_width) + "x" + std::to_string(k.src_height) + " to " +
                     std::to_string(k.px_width) + "x" + std::to_string(k.px_height));
        std::vector<std::uint32_t> argb;
        // Neighbouring source pixels differ in every channel, pixel 0 being (0, 40, 200) and pixel
        // 1 (97, 93, 229), so a smoothing scaler, which mixes neighbours, would miss the expected
        // values.
        for (int i = 0; i < k.src_width * k.src_height; ++i)
            argb.push_back(qRgb((i * 97) % 256, (i * 53 + 40) % 256, (i * 29 + 200) % 256));
        auto picture = std::make_shared<const Picture>(k.src_width, k.src_height, argb);
        auto form = make_form(600, 600);
        Element& img = add(form->client(), ElementKind::Image, "img", 30, 45,
                           float(k.px_width) * 15, float(k.px_height) * 15);
        // Stretch has to be on before the picture is set: an image that does not stretch takes its
        // picture's size at that moment and would lose the box given above.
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
    cut.set_picture(solid(10, 10, 0xFF0000FF));
    // 45 twips are 3 pixels, so the box covers columns 10 to 12 and, with the picture's height
    // kept, rows 10 to 19. Pixel (12, 19) is its last one and (13, 12) lies just past its right
    // edge.
    cut.set_width(45);
    const QImage image = render_form(*form);
    const QRgb blended = image.pixel(1, 1);
    // Alpha 0x80 is 128 of 255, about one half, so red ends near the mean of picture and form;
    // green is 0 in the picture and falls to half the form's. The tolerance of 2 takes up
    // rounding.
    EXPECT_NEAR(qRed(blended), (255 + qRed(kFormBack)) / 2, 2);
    EXPECT_NEAR(qGreen(blended), qGreen(kFormBack) / 2, 2);
    EXPECT_EQ(image.pixel(12, 19), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(13, 12), kFormBack);
    EXPECT_EQ(pixels_outside_not(image, QRect(0, 0, 4, 4) | QRect(10, 10, 3, 10), kFormBack), 0);
}

// --- Clipping, stacking, visibility ----------------------------------------------------------

TEST_F(RenderTest, ChildrenDrawNothingOutsideTheirContainer) {
    auto form = make_form(1500, 1500);                                              // 100 x 100 px
    Element& box = add_box(form->client(), "box", 300, 300, 600, 450, 0xFFFFFFFF);  // 20,20 40x30
    add_box(box, "inner", 30, 20, 40, 40, 0xFFFF0000);
    // Positions inside the box count in pixels: from -5 with a 50 x 50 picture the image spans 15
    // to 64 on the form both ways, over all four edges of the box.
    add(box, ElementKind::Image, "img", -5, -5, 0, 0).set_picture(solid(50, 50, 0xFF00FF00));
    // The image was added first and so lies above the label, covering the whole box; text of this
    // long caption would show in the result only where it ran past the box.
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

TEST_F(RenderTest, ABorderedBoxPlacesAndClipsItsChildrenInsideItsBorder) {
    auto form = make_form(1500, 1500);
    // At (10, 10), 24 x 16 px: the client area is (11, 11), 22 x 14 px.
    Element& box = add_box(form->client(), "box", 150, 150, 360, 240, 0xFFFFFFFF);
    box.set_border_style(1);
    const PictureRef picture = pattern(30, 30);
    box.set_picture(picture);
    // Both children reach past the right edge, the image past the bottom one too.
    add_box(box, "bar", 0, 0, 40, 4, 0xFFFF0000);
    // Row 10 of the client area is row 21 of the form, and the 40 x 40 picture is cut to rows 21
    // to 24 and columns 11 to 32, whose first and last pixels are checked below.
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

TEST_F(RenderTest, AControlDrawsItsSurfaceInsideItsExtender) {
    auto form = make_form(1500, 1500);
    auto control = std::make_shared<RecordingControl>();
    Element& surface = control->surface();
    surface.set_back_color(host(0xFF00FFFF));
    surface.set_scale_mode(ScaleMode::Pixels);
    add(surface, ElementKind::Image, "dot", 2, 3, 0, 0).set_picture(solid(2, 2, 0xFF000000));
    // Reaches from (10, 10) to (89, 89) in a surface that the extender holds to 30 x 20 pixels, so
    // only its corner shows, up to form pixel (39, 39).
    add(surface, ElementKind::Image, "wide", 10, 10, 0, 0).set_picture(solid(80, 80, 0xFFFF00FF));
    form->add_control(control, "Test.Recording", "ctl", place(150, 300, 450, 300));
    // A picture strip (a control without a surface) takes its place and shows nothing.
    form->add_control(std::make_shared<PictureClip>(), PictureClip::ProgId, "strip",
                      place(0, 0, 1500, 150));
    const QImage image = render_form(*form);
    EXPECT_EQ(image.pixel(10, 20), 0xFF00FFFFu);
    EXPECT_EQ(image.pixel(12, 23), 0xFF000000u);
    EXPECT_EQ(image.pixel(39, 39), 0xFFFF00FFu);
    EXPECT_EQ(pixels_outside_not(image, QRect(10, 20, 30, 20), kFormBack), 0);

    const QImage alone = render_element(*form->control("ctl"));
    ASSERT_EQ(alone.size(), QSize(30, 20));
    EXPECT_EQ(alone.pixel(0, 0), 0xFF00FFFFu);
    EXPECT_EQ(alone.pixel(2, 3), 0xFF000000u);
}

TEST_F(RenderTest, WindowedElementsStackByZOrderAndWindowlessOnesStayBeneath) {
    auto form = make_form(1500, 1500);
    Element& c = form->client();
    // The first one placed is on top of its layer; the image comes last but is windowless.
    Element& red = add_box(c, "red", 0, 0, 600, 600, 0xFFFF0000);
    Element& blue = add_box(c, "blue", 300, 300, 600, 600, 0xFF0000FF);
    Element& img = add(c, ElementKind::Image, "img", 150, 150, 0, 0);
    img.set_picture(solid(40, 40, 0xFF00FF00));
    // Red covers 0 to 39, blue 20 to 59 and the image 10 to 49 both ways, so (30, 30) is in all
    // three, while (45, 15) is right of red and above blue.
    const QPoint all_three(30, 30), image_only(45, 15);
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
    // The fixed seed repeats the same scenes, which lets a failing run be found again by its
    // number. That holds for one toolchain: the standard leaves open how the distribution works
    // and in which order arguments are evaluated, as in colour(), so another may build other
    // scenes.
    std::mt19937 random(11);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    auto colour = [&] { return qRgb(pick(256), pick(256), pick(256)); };
    const QRgb kinds_of_colour[] = {0xFF0000FF, 0xFFFF0000, 0xFF00FF00};
    for (int run = 0; run < 60; ++run) {
        auto form = make_form(60 * 15, 40 * 15);
        form->client().set_scale_mode(ScaleMode::Pixels);
        // Lets elements hang over every edge: x runs from -5 to w - 6, and x plus the width is w +
        // 5 at most. With w = 60 and x = 54 the width is 1 to 11, so the element ends at 65 or
        // before.
        auto place_random = [&](Element& parent, ElementKind kind, int w, int h) -> Element& {
            const int x = pick(w) - 5, y = pick(h) - 5;
            Element& e = add(parent, kind, "e", float(x), float(y), float(1 + pick(w - x + 5)),
                             float(1 + pick(h - y + 5)));
            if (pick(8) == 0) e.set_visible(false);
            return e;
        };
        // Fills a container and, through the std::function that lets the lambda call itself, the
        // boxes in it. Boxes at depth 0 and 1 get children, those at depth 2 stay empty, which
        // ends the recursion. n is drawn once, 2 to 9 elements on the form and 2 to 4 inside a
        // box.
        std::function<void(Element&, int, int, int)> fill = [&](Element& parent, int w, int h,
                                                                int depth) {
            for (int i = 0, n = 2 + pick(depth == 0 ? 8 : 3); i < n; ++i) {
                // Controls are the fifth choice and offered at depth 0 alone, since add_control
                // places them on the form and not in parent.
                switch (pick(depth == 0 ? 5 : 4)) {
                    case 0: {
                        Element& box = place_random(parent, ElementKind::PictureBox, w, h);
                        box.set_back_color(host(colour()));
                        box.set_scale_mode(ScaleMode::Pixels);
                        if (depth < 2)
                            fill(box, std::max(2, int(box.width())), std::max(2, int(box.height())),
                                 depth + 1);
                        break;
                    }
                    case 1: {
                        Element& label = place_random(parent, ElementKind::Label, w, h);
                        label.set_back_color(host(colour()));
                        label.set_transparent(pick(2) == 0);
                        break;
                    }
                    case 2: {
                        Element& img = place_random(parent, ElementKind::Image, w, h);
                        img.set_stretch(true);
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
                        if (pick(6) == 0) control->surface().set_visible(false);
                        if (pick(8) == 0) ext.set_visible(false);
                    }
                }
                // Each iteration has added an element by now, so there is at least one to pick.
                // Moving a random one to the top or bottom keeps the stacking from simply
                // following the order of adding.
                if (pick(4) == 0)
                    parent.children()[std::size_t(pick(int(parent.children().size())))]->zorder(
                        std::int16_t(pick(2)));
            }
        };
        fill(form->client(), 60, 40, 0);

        // RGB32 has no alpha to compare, and render_form's image is converted to it below. A new
        // QImage holds undefined pixels until the first draw call fills the whole 60 x 40 area.
        QImage expected(60, 40, QImage::Format_RGB32);
        QPainter p(&expected);
        // The reference painter. Here e gives the place, and look the kind, background and
        // children; the two differ only for a control, whose extender has the place and whose
        // surface has the look.
        std::function<void(const Element&, const Element&, QPoint, const QRect&)> draw =
            [&](const Element& e, const Element& look, QPoint origin, const QRect& clip) {
                const QRect box(origin + QPoint(int(e.left()), int(e.top())),
                                QSize(int(e.width()), int(e.height())));
                // Passing inside on as the clip cuts an element by all its ancestors, not just its
                // container. The root has no parent and covers the whole form whatever its own
                // place says.
                const QRect inside = (e.parent() ? box : QRect(0, 0, 60, 40)) & clip;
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
                        for (const QRect& r : ring) p.fillRect(r & inside, c);
                        return;
                    }
                    // Draws once more with the same e but the surface as look; origin and clip
                    // stay as they are, because the box is worked out from e again.
                    case ElementKind::Control: {
                        auto* client = dynamic_cast<ExtenderClient*>(e.object().get());
                        if (client->surface().visible()) draw(e, client->surface(), origin, clip);
                        return;
                    }
                    default:
                        break;
                }
                p.fillRect(inside, host_color(look.back_color()));
                // The children run from the topmost down, so going through them backwards,
                // windowless ones first, paints the topmost windowed one last. They are placed
                // from the box's own corner even where the clip has cut that corner off.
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
        EXPECT_EQ(wrong, 0) << "run " << run;
    }
}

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
    // The border and the caption both add pixels of other colours at this point; with border style
    // 0 neither may leave a single one.
    EXPECT_GT(pixels_outside_not(render_element(frame), QRect(), 0xFFFF0000), 0);
    frame.set_border_style(0);
    EXPECT_EQ(pixels_outside_not(render_element(frame), QRect(), 0xFFFF0000), 0);
}

// A text box places its caption as its Alignment says, within the box inside its edge, as the
// widget on screen does: left, right or centred.
TEST_F(RenderTest, TextBoxesAlignTheirCaption) {
    auto form = make_form(1500, 1500);
    Element& text = add(form->client(), ElementKind::TextBox, "text", 0, 0, 1500, 300);
    text.set_caption("0");
    // The columns with ink of the caption in a 100 px wide box.
    const auto ink = [&] {
        const QImage image = render_element(text);
        int first = -1, last = -1;
        for (int x = 2; x < image.width() - 2; ++x)
            for (int y = 2; y < image.height() - 2; ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    // Columns come in rising order, so the first hit is the leftmost and last
                    // keeps moving right. Without any ink first stays -1, which falls below even
                    // the smallest bound, 2, and fails the test.
                    if (first < 0) first = x;
                    last = x;
                }
        return std::pair{first, last};
    };
    // Ranges for the first inked column of 100: alignment 0 is left, 1 right and 2 centred. They
    // leave a few pixels of play because the width of the digit depends on the font.
    const struct {
        std::int16_t alignment;
        int min_first, max_first;
    } cases[] = {{0, 2, 5}, {1, 90, 96}, {2, 45, 50}};
    for (const auto& c : cases) {
        text.set_alignment(c.alignment);
        const auto [first, last] = ink();
        EXPECT_GE(first, c.min_first) << c.alignment;
        EXPECT_LE(first, c.max_first) << c.alignment;
        EXPECT_LT(last, 98) << c.alignment;
    }
}

// A window's update is painted in several pieces (parts of its area, and each frame on a widget of
// its own); what one piece laid out stays cached for the pieces and updates after it.
TEST_F(RenderTest, CaptionsPaintedInPiecesAreLaidOutOnce) {
    auto form = make_form(4800, 2400);  // 320 x 160 px: 8 rows of 8 labels of 40 x 20 px
    // Top 2400 is just below the form's 160 pixel height, so the frame's labels come from the
    // separate paint_element call, into rows 160 to 199 of the image.
    Element& frame = add(form->client(), ElementKind::Frame, "frame", 0, 2400, 4800, 600);
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            const std::string name = "l" + std::to_string(row) + "_" + std::to_string(column);
            add(form->client(), ElementKind::Label, name, 600.0f * column, 300.0f * row, 600, 300)
                .set_caption(name);
        }
    for (int column = 0; column < 8; ++column)
        add(frame, ElementKind::Label, "f" + std::to_string(column), 600.0f * column, 150, 600, 300)
            .set_caption("f" + std::to_string(column));
    ElementPainter painter;
    painter.set_skip_widgets(true);
    QImage image(320, 200, QImage::Format_ARGB32_Premultiplied);
    const auto update = [&] {
        QPainter p(&image);
        for (int row = 0; row < 8; ++row) painter.paint_form(p, *form, QRect(0, 20 * row, 320, 20));
        painter.paint_element(p, frame, QPoint(0, 160), QRect(0, 160, 320, 40));
    };
    update();
    const std::uint64_t first = painter.texts_laid_out();
    EXPECT_GE(first, 72u);
    for (int i = 0; i < 3; ++i) update();
    EXPECT_EQ(painter.texts_laid_out(), first);
    // Changed captions are laid out once each, the next updates included.
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            form->client()
                .find("l" + std::to_string(row) + "_" + std::to_string(column))
                ->set_caption("new " + std::to_string(row * 8 + column));
    for (int i = 0; i < 3; ++i) update();
    // The three updates lay out the 64 new captions once, not 192 times, and the frame's 8 labels,
    // unchanged, add nothing.
    EXPECT_EQ(painter.texts_laid_out(), first + 64);
}

}  // namespace
}  // namespace lustrin::qt
