// Draws the skin bitmaps of the Pestana control: for each of its two looks a left piece, a centre
// piece that is stretched sideways and a right piece, the default icons of both looks, and the
// designer's toolbox icon.
//
// Usage: pestana_skingen OUTPUT_DIR

#include <algorithm>
#include <array>
#include <cmath>

#include "skin_kit/Glossy.h"

namespace lustrin {
namespace {

using skin::mix;

constexpr int PieceHeight = 18;
constexpr double CornerRadius = 4;

// A look of the tab: its colour by pixel row and the rim that runs along its top and down its
// outer sides.
struct Look {
    std::array<QRgb, PieceHeight> rows;
    QRgb rim;
};

// The active tab in the glossy blue of the bar palette: the highlight band over the top half,
// then the lighter end of the deep half, glowing towards the bottom, where the tab opens into the
// panel beneath it. The deepest blues are left out so that the dark caption stays readable.
constexpr Look Active = {
    {
        skin::BarRows[0],        // rim
        skin::BarRows[1],        //
        skin::BarRows[2],        // the brightest row
        skin::BarRows[3],        //
        skin::BarRows[4],        //
        skin::BarRows[5],        //
        qRgb(0x90, 0xC0, 0xF3),  //
        skin::BarRows[6],        // bottom of the highlight band
        skin::BarRows[11],       // the step into the deep half
        skin::BarRows[11],       //
        qRgb(0x44, 0x92, 0xE6),  //
        skin::BarRows[12],       //
        qRgb(0x53, 0xA0, 0xEC),  //
        skin::BarRows[13],       //
        qRgb(0x66, 0xB0, 0xF0),  //
        qRgb(0x72, 0xB8, 0xF2),  //
        qRgb(0x80, 0xC0, 0xF4),  //
        qRgb(0x8E, 0xC8, 0xF6),  // the glow where the tab meets the panel
    },
    skin::BarRows[0],
};

// The inactive tab: white fading to a light grey, over a light-blue strip in the bar's highlight
// colours along its bottom, with a grey rim.
constexpr Look Inactive = {
    {
        qRgb(0xA4, 0xA9, 0xB0),  // rim
        skin::White,             //
        skin::White,             //
        qRgb(0xFB, 0xFB, 0xFB),  //
        qRgb(0xF7, 0xF7, 0xF7),  //
        qRgb(0xF3, 0xF3, 0xF3),  //
        qRgb(0xEF, 0xEF, 0xEF),  //
        qRgb(0xEB, 0xEB, 0xEC),  //
        qRgb(0xE7, 0xE7, 0xE8),  //
        qRgb(0xE3, 0xE3, 0xE5),  //
        qRgb(0xDF, 0xE0, 0xE2),  //
        qRgb(0xDB, 0xDC, 0xDF),  //
        qRgb(0xD7, 0xD8, 0xDC),  // the lightest grey, just above the strip
        skin::BarRows[2],        // the light-blue strip
        skin::BarRows[3],        //
        skin::BarRows[4],        //
        skin::BarRows[5],        //
        skin::BarRows[6],        //
    },
    qRgb(0xA4, 0xA9, 0xB0),
};

// One piece of a tab, in pixel units: x spans [0, width), y [0, height). The tab's outline runs
// along the top of every piece and down the outer side of the end pieces, rounded at the top
// corners; the bottom is open, since the tab stands on the panel beneath it, and an inner side is
// open because the tab carries on in the next piece.
struct Piece {
    int width;
    bool left_end;
    bool right_end;
    int height = PieceHeight;
    double radius = CornerRadius;

    // How far (x, y) lies inside the outline; negative outside.
    double depth(double x, double y) const {
        const double r = radius;
        if (left_end && x < r && y < r) return r - std::hypot(r - x, r - y);
        if (right_end && x > width - r && y < r) return r - std::hypot(x - (width - r), r - y);
        double d = y;
        if (left_end) d = std::min(d, x);
        if (right_end) d = std::min(d, width - x);
        return d;
    }
};

// The piece drawn in a look. The rim is the outermost pixel of the outline and fades into the
// row's colour over the next one; outside the rounded corners the piece is see-through, so the
// frame that holds it shows there. A piece lower than the look takes its rows evenly from it.
QImage piece(const Piece& shape, const Look& look) {
    QImage image = skin::clear(shape.width, shape.height);
    for (int py = 0; py < shape.height; ++py) {
        const auto row = std::size_t(
            shape.height > 1 ? std::lround(double(py) * (PieceHeight - 1) / (shape.height - 1))
                             : 0);
        for (int px = 0; px < shape.width; ++px) {
            const double covered =
                skin::coverage(px, py, [&](double x, double y) { return shape.depth(x, y) >= 0; });
            if (covered == 0) continue;
            const double rim_weight = std::clamp(1.5 - shape.depth(px + 0.5, py + 0.5), 0.0, 1.0);
            const QRgb colour = mix(look.rows[row], look.rim, rim_weight);
            image.setPixel(px, py,
                           qRgba(qRed(colour), qGreen(colour), qBlue(colour),
                                 int(std::lround(255 * covered))));
        }
    }
    return image;
}

struct Stroke {
    double ax, ay, bx, by;
};

// An icon of strokes with round ends: a core of `core` with an edge of `edge` around it, over a
// see-through ground. `half_width` is half the core's thickness, `edge_width` the edge's.
template <std::size_t N>
QImage strokes(int width, int height, const std::array<Stroke, N>& lines, double half_width,
               double edge_width, QRgb core, QRgb edge) {
    QImage image = skin::clear(width, height);
    auto distance = [&](double x, double y) {
        double d = 1e9;
        for (const Stroke& s : lines)
            d = std::min(d, skin::to_segment(x, y, s.ax, s.ay, s.bx, s.by));
        return d;
    };
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            const double inside_edge = skin::coverage(px, py, [&](double x, double y) {
                return distance(x, y) <= half_width + edge_width;
            });
            if (inside_edge == 0) continue;
            const double inside_core = skin::coverage(
                px, py, [&](double x, double y) { return distance(x, y) <= half_width; });
            const QRgb colour = mix(edge, core, inside_core / inside_edge);
            image.setPixel(px, py,
                           qRgba(qRed(colour), qGreen(colour), qBlue(colour),
                                 int(std::lround(255 * inside_edge))));
        }
    }
    return image;
}

// 13 x 18: a white tick edged in the bar's deep blue, so that it stands out on the active tab,
// set on the tab's middle rows.
QImage tick() {
    const std::array<Stroke, 2> lines = {Stroke{2.6, 9.6, 5.2, 12.4}, Stroke{5.2, 12.4, 10.6, 5.4}};
    return strokes(13, 18, lines, 0.95, 0.9, skin::White, skin::BarRows[8]);
}

// 13 x 15: a cross in a muted red edged darker, quiet on the white of the inactive tab. It sits
// one pixel higher than the tick, as the inactive look sits one pixel lower.
QImage cross() {
    const std::array<Stroke, 2> lines = {Stroke{3.5, 4.5, 9.5, 10.5}, Stroke{9.5, 4.5, 3.5, 10.5}};
    return strokes(13, 15, lines, 0.9, 0.7, qRgb(0xD0, 0x4A, 0x44), qRgb(0x8E, 0x2A, 0x26));
}

// 16 x 15: an active tab and an inactive one beside it, standing on a panel that the active one
// opens into.
QImage toolbox() {
    QImage image = skin::blank(16, 15, skin::ToolboxKey);
    auto paint = [&](const QImage& part, int left, int top) {
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x) {
                const QRgb p = part.pixel(x, y);
                QRgb& under = reinterpret_cast<QRgb*>(image.scanLine(top + y))[left + x];
                under = mix(under, p, qAlpha(p) / 255.0);
            }
    };
    // The panel: white in a grey border.
    for (int y = 9; y <= 14; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool border = y == 9 || y == 14 || x == 0 || x == 15;
            image.setPixel(x, y, border ? Inactive.rim : skin::White);
        }
    paint(piece(Piece{7, true, true, 5, 2}, Inactive), 8, 4);
    paint(piece(Piece{8, true, true, 8, 2}, Active), 1, 2);
    // The active tab opens into the panel: no border between them.
    for (int x = 2; x <= 7; ++x) image.setPixel(x, 9, mix(Active.rows[17], skin::White, 0.5));
    return image;
}

}  // namespace
}  // namespace lustrin

int main(int argc, char** argv) {
    using namespace lustrin;
    return skin::generator_main(argc, argv, "pestana_skingen", [](const skin::Output& out) {
        const Piece left{10, true, false}, centre{37, false, false}, right{8, false, true};
        return out.save(piece(left, Active), "active_left.png") &&
               out.save(piece(centre, Active), "active_centre.png") &&
               out.save(piece(right, Active), "active_right.png") &&
               out.save(piece(left, Inactive), "inactive_left.png") &&
               out.save(piece(centre, Inactive), "inactive_centre.png") &&
               out.save(piece(right, Inactive), "inactive_right.png") &&
               out.save(tick(), "icon_on.png") && out.save(cross(), "icon_off.png") &&
               out.save(toolbox(), "toolbox.bmp");
    });
}
