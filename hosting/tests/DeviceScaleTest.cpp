/*
 * Checks how positions in twips or pixels become device pixels: first the conversion of single
 * values, then the boxes and client areas built from them, then a picture rendered from boxes laid
 * side by side. The first three tests call DeviceScale directly with the number of twips per pixel
 * for each axis. The last one goes through the form renderer and reads pixels back, so it also
 * catches boxes that are computed well but painted wrongly. The rule behind them all is that edges
 * are rounded, not widths, so two boxes that share an edge share its pixel.
 */
#include "hosting/qt/DeviceScale.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hosting/qt/Render.h"
#include "hosting/tests/RenderFixture.h"

namespace lustrin::qt {
namespace {

TEST(DeviceScaleTest, BoxesAreRoundedByTheirEdges) {
    // At 15 twips a pixel, a box at 100 that is 100 wide has edges at 6.67 and 13.33, which round
    // to 7 and 13: width 6. The same width at 200 ends at 20 and gives 7.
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
        // The parent's scale mode is the unit of the child's position, so it is set on the parent
        // and not on the element measured.
        parent.set_scale_mode(k.unit);
        Element& e = parent.add_child(std::make_shared<Element>(ElementKind::Image, "e"));
        e.move(k.left, 0, k.width, 0);
        // The origin is a whole pixel added to the rounded edge, so it shifts the box without
        // changing its width.
        const QRect box = scale.box(e, QPoint(10, 0));
        EXPECT_EQ(box.x(), 10 + k.px_left) << k.left << " + " << k.width;
        EXPECT_EQ(box.width(), k.px_width) << k.left << " + " << k.width;
    }
}

// Values go to the nearest pixel with halves away from zero, as std::lround takes them, from
// tiny to far beyond any screen (kept within 2^24 pixels), and NaN to 0.
TEST(DeviceScaleTest, PixelsAreTheNearestWithHalvesAwayFromZero) {
    // The axes differ so that a mix-up of the two divisors shows: 22.5 twips is 2 pixels at 15 but
    // 1.875 at 12.
    const DeviceScale scale(15, 12);
    std::mt19937 random(5);
    std::vector<float> values = {0.0f,  -0.0f,  0.5f,        -0.5f,        1.5f,
                                 -1.5f, 2.5f,   0.49999997f, -0.49999997f, 7.5f,
                                 22.5f, -22.5f, 1e-30f,      8388607.5f,   16777215.0f,
                                 3e7f,  -3e7f,  1e38f,       -1e38f};
    for (int i = 0; i < 2000; ++i) {
        values.push_back(std::uniform_real_distribution<float>(-1e5f, 1e5f)(random));
        // Halves of whole numbers make exact ties in pixels, which the uniform floats above would
        // hardly ever hit.
        values.push_back(float(std::uniform_int_distribution<int>(-4000, 4000)(random)) / 2);
    }
    const auto expected = [](double px) {
        // The clamp comes before the rounding because a value such as 1e38 has no integer to round
        // to; it becomes 16777216.
        const double limit = double(1 << 24);
        return int(std::lround(std::clamp(px, -limit, limit)));
    };
    for (const float v : values) {
        EXPECT_EQ(scale.px_x(v, ScaleMode::Pixels), expected(double(v))) << v;
        EXPECT_EQ(scale.px_x(v, ScaleMode::Twips), expected(double(v) / 15)) << v;
        EXPECT_EQ(scale.px_y(v, ScaleMode::Twips), expected(double(v) / 12)) << v;
    }
    // Tested apart from the list, since neither the clamp nor lround gives the oracle a dependable
    // answer for NaN.
    EXPECT_EQ(scale.px_x(std::nanf(""), ScaleMode::Pixels), 0);
}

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
        // A border takes one pixel from each side, so 24x16 leaves 22x14; a 1x1 box would come to
        // -1 and is held at 0.
        const QRect client = scale.client(container, k.box);
        EXPECT_EQ(client, k.client) << element_kind_name(k.kind) << " " << k.border << " "
                                    << k.box.width() << "x" << k.box.height();
    }
}

TEST_F(RenderTest, PiecesSideBySideInTwipsMeetWithoutGapOrOverlap) {
    // Widths that are no whole number of pixels: 37, 38 and 44 twips in turn.
    auto form = make_form(3000, 600);
    // Three colours in turn make neighbours differ, so each seam between two pieces shows as one
    // change of colour.
    const QRgb colors[] = {0xFFFF0000, 0xFF00C000, 0xFF0000FF};
    float left = 0;
    const int pieces = 40;
    for (int i = 0; i < pieces; ++i) {
        // The first three edges, 37, 75 and 119 twips, fall on pixels 2, 5 and 8. Rounding each
        // width by itself would drift: after 39 pieces it gives 104 pixels, where the edge at 1547
        // twips is at 103.
        const float width = i % 3 == 0 ? 37.0f : i % 3 == 1 ? 38.0f : 44.0f;
        // Odd pieces start one pixel lower; row 5, which is read below, still crosses them all.
        add_box(form->client(), "p" + std::to_string(i), left, 15 * (i % 2), width, 300,
                colors[i % 3], ScaleMode::Twips);
        left += width;
    }
    const QImage image = render_form(*form);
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

}  // namespace
}  // namespace lustrin::qt
