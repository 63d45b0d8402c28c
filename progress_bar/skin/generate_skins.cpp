// Draws the skin bitmaps of the Progreso control: the two end caps of the bar, the fill strip whose
// middle cell is stretched at run time, and the designer's toolbox icon.
//
// Usage: faldren_skingen OUTPUT_DIR

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "skin_kit/Glossy.h"

namespace lustrin {
namespace {

using skin::blank;
using skin::mix;

// The same look squeezed to the 6 rows that the toolbox icon has room for.
constexpr std::array<QRgb, 6> k_icon_rows = {
    qRgb(0x1F, 0x4F, 0x9C), qRgb(0xD2, 0xE8, 0xFF), qRgb(0x9C, 0xC8, 0xF6),
    qRgb(0x2C, 0x73, 0xD8), qRgb(0x4B, 0x99, 0xE9), qRgb(0x1A, 0x47, 0x8C),
};

// A horizontal bar in pixel units: x spans [left, right), y spans [top, top + rows.size()). An end
// marked round is a half disc of radius height / 2; an end not marked round is cut square, because
// the bar carries on in the next piece.
struct Bar {
    double left = 0;
    double right = 0;
    double top = 0;
    bool round_left = false;
    bool round_right = false;
    std::span<const QRgb> rows;

    double height() const { return static_cast<double>(rows.size()); }
    double radius() const { return height() / 2; }

    // How far (x, y) lies inside the outline; negative outside. Along the straight part this is
    // the distance to the top or bottom edge, round the ends the distance to the arc.
    double depth(double x, double y) const {
        const double r = radius();
        double dx = 0;
        if (round_left && x < left + r) dx = left + r - x;
        if (round_right && x > right - r) dx = x - (right - r);
        if (!round_left && x < left) return x - left;
        if (!round_right && x > right) return right - x;
        return r - std::hypot(dx, y - (top + r));
    }
};

// Paints the bar's pixel (px, py) over whatever is already there. The edge is smoothed by counting
// an 8 x 8 grid of samples inside the pixel (a fixed grid, so the result never varies); the rim is
// the outermost pixel of the outline and fades into the row's colour over the next one, which
// along the straight part leaves exactly the row colours of the table.
void paint_bar_pixel(QImage& image, const Bar& bar, int px, int py) {
    const int row = py - static_cast<int>(bar.top);
    if (row < 0 || row >= static_cast<int>(bar.rows.size())) return;

    const double coverage =
        skin::coverage(px, py, [&](double x, double y) { return bar.depth(x, y) >= 0; });
    if (coverage == 0) return;

    const double depth = bar.depth(px + 0.5, py + 0.5);
    const double rim_weight = std::clamp(1.5 - depth, 0.0, 1.0);
    const double down = static_cast<double>(row) / static_cast<double>(bar.rows.size() - 1);
    const QRgb rim = mix(bar.rows.front(), bar.rows.back(), down);
    const QRgb colour = mix(bar.rows[row], rim, rim_weight);

    image.setPixel(px, py, mix(image.pixel(px, py), colour, coverage));
}

void paint_bar(QImage& image, const Bar& bar) {
    for (int py = 0; py < image.height(); ++py) {
        for (int px = 0; px < image.width(); ++px) paint_bar_pixel(image, bar, px, py);
    }
}

// 9 x 17, of which the control shows the top 16 rows. The bar sits in rows 1..15 so that those
// rows line up with rows 0..14 of the fill, which the control places one pixel lower. The round
// end takes columns 0..7; column 8 is already the straight body that the fill carries on.
QImage left_cap() {
    QImage image = blank(9, 17, skin::White);
    paint_bar(image,
              Bar{.left = 0, .right = 9, .top = 1, .round_left = true, .rows = skin::BarRows});
    return image;
}

QImage right_cap() {
    return left_cap().mirrored(true, false);
}

// 34 x 15: a short bar in three pieces, a left end (x 0..11), a middle (x 13..20) whose columns are
// all alike, so that any slice of it stretches into a seamless bar, and a right end (x 22..33),
// with white columns at x 12 and x 21 between them.
QImage fill_strip() {
    QImage image = blank(34, 15, skin::White);
    paint_bar(image, Bar{.left = 0, .right = 12, .round_left = true, .rows = skin::BarRows});
    paint_bar(image, Bar{.left = 13, .right = 21, .rows = skin::BarRows});
    paint_bar(image, Bar{.left = 22, .right = 34, .round_right = true, .rows = skin::BarRows});
    return image;
}

// 16 x 15: a small track box, most of the way full.
QImage toolbox() {
    QImage image = blank(16, 15, skin::ToolboxKey);
    for (int y = 2; y <= 11; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool border = y == 2 || y == 11 || x == 0 || x == 15;
            image.setPixel(x, y, border ? skin::TrackLine : skin::White);
        }
    }
    paint_bar(image, Bar{.left = 2,
                         .right = 12,
                         .top = 4,
                         .round_left = true,
                         .round_right = true,
                         .rows = k_icon_rows});
    return image;
}

}  // namespace
}  // namespace lustrin

int main(int argc, char** argv) {
    using namespace lustrin;
    return skin::generator_main(argc, argv, "faldren_skingen", [](const skin::Output& out) {
        return out.save(left_cap(), "left_cap.png") && out.save(right_cap(), "right_cap.png") &&
               out.save(fill_strip(), "fill_strip.png") && out.save(toolbox(), "toolbox.bmp");
    });
}
