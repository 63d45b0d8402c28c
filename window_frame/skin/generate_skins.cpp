// Draws the skin bitmaps of the formulario window frame: the frame strip in its active and
// inactive looks, the close-button strip, the record-button strip and its washed-out twin, the
// size toggle's five pictures and its designer picture, and the toolbox icon.
//
// Shapes are signed distances in pixel units (negative inside), drawn in layers with the kit's
// over(); a pixel's share of a shape is counted on a fixed 6 x 6 grid of samples. The blues are
// those of the kit's bar palette.
//
// Usage: glaucia_skingen OUTPUT_DIR

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "skin_kit/Glossy.h"

namespace lustrin {
namespace {

using skin::mix;
using skin::over;

// The frame's own background, round its rounded corners and inside the inner rectangle.
constexpr QRgb k_frame_grey = qRgb(0xE0, 0xE0, 0xE0);

using Shape = std::function<double(double x, double y)>;

// The frame's pieces were drawn on a grid of 6 x 6 samples, not the kit's 8 x 8.
double coverage(const Shape& shape, int px, int py) {
    return skin::coverage<6>(px, py, [&](double x, double y) { return shape(x, y) <= 0; });
}

// Paints `shape` over the image in the colour that `colour_at` gives for each pixel.
void fill(QImage& image, const Shape& shape, const std::function<QRgb(int, int)>& colour_at) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const double c = coverage(shape, x, y); c > 0)
                image.setPixel(x, y, over(image.pixel(x, y), colour_at(x, y), c));
}
void fill(QImage& image, const Shape& shape, QRgb colour) {
    fill(image, shape, [colour](int, int) { return colour; });
}

Shape rect(double x0, double y0, double x1, double y1) {
    return [=](double x, double y) { return std::max({x0 - x, x - x1, y0 - y, y - y1}); };
}
// A rectangle with corners rounded by `r`.
Shape round_rect(double x0, double y0, double x1, double y1, double r) {
    return [=](double x, double y) {
        const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        const double d = std::hypot(x - cx, y - cy);
        return (x >= x0 + r && x <= x1 - r) || (y >= y0 + r && y <= y1 - r)
                   ? std::max({x0 - x, x - x1, y0 - y, y - y1})
                   : d - r;
    };
}
// A stroke of half-width `hw` from (ax, ay) to (bx, by), with round ends.
Shape stroke(double ax, double ay, double bx, double by, double hw) {
    return [=](double x, double y) { return skin::to_segment(x, y, ax, ay, bx, by) - hw; };
}
// The triangle (a, b, c), corners in either winding.
Shape triangle(double ax, double ay, double bx, double by, double cx, double cy) {
    const double turn = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) > 0 ? 1 : -1;
    return [=](double x, double y) {
        // How far the point lies on the outer side of the edge (x0, y0) -> (x1, y1).
        auto outside = [&](double x0, double y0, double x1, double y1) {
            const double cross = (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
            return -turn * cross / std::hypot(x1 - x0, y1 - y0);
        };
        return std::max(
            {outside(ax, ay, bx, by), outside(bx, by, cx, cy), outside(cx, cy, ax, ay)});
    };
}
Shape unite(Shape a, Shape b) {
    return [=](double x, double y) { return std::min(a(x, y), b(x, y)); };
}

// ---------------------------------------------------------------------------------------------
// The frame strip, 30 x 50: a window in miniature. A one-pixel outer frame, a glossy title band
// in rows 0 to 19, a body round an inner rectangle (x 9 to 20, y 20 to 40) whose outline the
// eight cells cut around, so that each stretched piece carries its share of the outline.

struct FrameLook {
    QRgb outer;                   // the one-pixel outer frame
    std::array<QRgb, 19> title;   // rows 1 to 19 of the title band
    QRgb body_outer, body_inner;  // the body, from the outer frame to the inner outline
    QRgb inner_line;              // the inner rectangle's outline
};

// Bright at the top, a darker band in rows 10 to 13, lighter again towards the body.
const FrameLook k_active{
    skin::BarRows[7],  // the step into the deep half
    {qRgb(0xDA, 0xEC, 0xFF), qRgb(0xD2, 0xE8, 0xFF), qRgb(0xCB, 0xE4, 0xFE), qRgb(0xC2, 0xDF, 0xFD),
     qRgb(0xB9, 0xDA, 0xFC), qRgb(0xB0, 0xD4, 0xFA), qRgb(0xA6, 0xCE, 0xF8), qRgb(0x9C, 0xC8, 0xF6),
     qRgb(0x90, 0xC0, 0xF3), qRgb(0x5B, 0xA8, 0xEE), qRgb(0x4B, 0x99, 0xE9), qRgb(0x4F, 0x9D, 0xEA),
     qRgb(0x5B, 0xA8, 0xEE), qRgb(0x6E, 0xB3, 0xF1), qRgb(0x81, 0xBD, 0xF3), qRgb(0x93, 0xC7, 0xF5),
     qRgb(0xA4, 0xD0, 0xF7), qRgb(0xB4, 0xD8, 0xF9), qRgb(0xC3, 0xE0, 0xFB)},
    qRgb(0xE6, 0xE6, 0xFA),
    qRgb(0xC9, 0xCC, 0xF0),
    qRgb(0x3E, 0x8B, 0xE3)};

// The same geometry in steel blue and light cyan.
const FrameLook k_inactive{
    qRgb(0x46, 0x82, 0xB4),
    {qRgb(0xF0, 0xFF, 0xFF), qRgb(0xEA, 0xFC, 0xFE), qRgb(0xE3, 0xF9, 0xFC), qRgb(0xDC, 0xF6, 0xFA),
     qRgb(0xD5, 0xF2, 0xF8), qRgb(0xCE, 0xEE, 0xF6), qRgb(0xC7, 0xEA, 0xF3), qRgb(0xC0, 0xE6, 0xF1),
     qRgb(0xB8, 0xE1, 0xEE), qRgb(0x8F, 0xBD, 0xD6), qRgb(0x80, 0xB0, 0xCE), qRgb(0x84, 0xB4, 0xD0),
     qRgb(0x8F, 0xBD, 0xD6), qRgb(0x9F, 0xC9, 0xDE), qRgb(0xAE, 0xD4, 0xE5), qRgb(0xBC, 0xDE, 0xEB),
     qRgb(0xC9, 0xE7, 0xF0), qRgb(0xD4, 0xEE, 0xF4), qRgb(0xDE, 0xF4, 0xF8)},
    qRgb(0xE4, 0xF4, 0xF8),
    qRgb(0xC4, 0xDE, 0xE8),
    qRgb(0x6A, 0x9E, 0xC4)};

QImage frame_strip(const FrameLook& look) {
    QImage image = skin::clear(30, 50, k_frame_grey);
    // Body: lighter next to the outer frame, deeper next to the inner outline, in every
    // direction, so that the stretched edges keep the shading across their width.
    for (int y = 20; y < 50; ++y)
        for (int x = 0; x < 30; ++x) {
            const int to_inner_x = x < 9 ? 9 - x : x > 20 ? x - 20 : 0;
            const int to_inner_y = y > 40 ? y - 40 : 0;
            const int d = std::max(to_inner_x, to_inner_y);
            image.setPixel(x, y, mix(look.body_inner, look.body_outer, std::min(1.0, d / 8.0)));
        }
    for (int y = 1; y < 20; ++y)
        for (int x = 0; x < 30; ++x) image.setPixel(x, y, look.title[std::size_t(y - 1)]);
    // The inner rectangle: outlined, light grey inside, its top line closing the title band.
    fill(image, rect(9, 20, 21, 41), look.inner_line);
    fill(image, rect(10, 21, 20, 40), k_frame_grey);
    // The outer frame, with the two top corners rounded; outside them the frame's background.
    QImage outline = skin::clear(30, 50);
    const Shape outer = round_rect(0, 0, 30, 50 + 6, 5);
    const Shape inside = round_rect(1, 1, 29, 49 + 6, 4);
    fill(
        outline, [&](double x, double y) { return std::max(outer(x, y), -inside(x, y)); },
        look.outer);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 30; ++x) {
            if (coverage(outer, x, y) < 1)
                image.setPixel(
                    x, y, skin::mix_rgba(k_frame_grey, image.pixel(x, y), coverage(outer, x, y)));
            image.setPixel(x, y, over(image.pixel(x, y), outline.pixel(x, y), 1));
        }
    for (int x = 0; x < 30; ++x) image.setPixel(x, 49, look.outer);
    return image;
}

// ---------------------------------------------------------------------------------------------
// The close button, 57 x 23: three cells of 19 x 23, each a glossy grey-blue square with a
// cross, on a transparent ground so that the title bar shows round it.

struct CloseLook {
    QRgb top, bottom;  // the square's gloss, top half and bottom half
    QRgb cross;
};

QImage close_strip() {
    QImage image = skin::clear(57, 23);
    const std::array<CloseLook, 3> looks = {
        CloseLook{qRgb(0xD8, 0xE2, 0xEE), qRgb(0x9F, 0xB4, 0xCE), qRgb(0x1F, 0x3F, 0x8C)},
        CloseLook{qRgb(0xC4, 0xD0, 0xDF), qRgb(0x8A, 0x9F, 0xBB), qRgb(0x18, 0x33, 0x74)},
        CloseLook{qRgb(0x8A, 0x9F, 0xBB), qRgb(0x5E, 0x77, 0x9A), qRgb(0xC8, 0xF4, 0xFF)},
    };
    for (int s = 0; s < 3; ++s) {
        const double x0 = 19 * s + 1, y0 = 3, x1 = x0 + 17, y1 = y0 + 17;
        const CloseLook& look = looks[std::size_t(s)];
        fill(image, round_rect(x0, y0, x1, y1, 3), skin::BarRows[14]);
        fill(image, round_rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 2.2), [&](int, int y) {
            // A sharp step halfway down, as on the progress bar's fill.
            const double t = (y - y0) / (y1 - y0);
            return t < 0.5 ? mix(skin::White, look.top, 0.35 + t)
                           : mix(look.bottom, look.top, 1.6 - 1.6 * t);
        });
        const double m = 5;
        fill(image,
             unite(stroke(x0 + m, y0 + m, x1 - m, y1 - m, 1.25),
                   stroke(x1 - m, y0 + m, x0 + m, y1 - m, 1.25)),
             look.cross);
    }
    return image;
}

// ---------------------------------------------------------------------------------------------
// The record buttons, 92 x 43: four cells of 23 x 22 side by side in the top row (add, save,
// modify, delete), each framed by a thin grey-blue line on white. The lower rows hold the same
// four on a pale ground, a pressed look that no member cuts.

struct Ink {
    QRgb main, dark, light;
};

void draw_icons(QImage& image, int top, bool washed) {
    auto ink = [washed](QRgb c) { return washed ? mix(c, skin::BarRows[1], 0.7) : c; };
    const Ink green{ink(qRgb(0x2E, 0xA8, 0x3A)), ink(qRgb(0x1B, 0x6E, 0x24)),
                    ink(qRgb(0x9B, 0xE6, 0x8F))};
    const Ink blue{ink(skin::BarRows[7]), ink(skin::BarRows[0]), ink(skin::BarRows[1])};
    const Ink red{ink(qRgb(0xD8, 0x30, 0x2C)), ink(qRgb(0x8C, 0x1A, 0x1A)),
                  ink(qRgb(0xF8, 0xA0, 0x98))};
    const double t = top;
    // Add: a green plus with a dark rim and a light top edge.
    {
        const double cx = 11.5, cy = t + 11;
        const Shape plus =
            unite(rect(cx - 6, cy - 2, cx + 6, cy + 2), rect(cx - 2, cy - 6, cx + 2, cy + 6));
        const Shape rim =
            unite(rect(cx - 7, cy - 3, cx + 7, cy + 3), rect(cx - 3, cy - 7, cx + 3, cy + 7));
        fill(image, rim, green.dark);
        fill(image, plus, [&](int, int y) {
            return mix(green.light, green.main, std::clamp((y - (cy - 6)) / 6.0, 0.0, 1.0));
        });
    }
    // Save: a blue floppy disk with its label and shutter.
    {
        const double x0 = 23 + 5, y0 = t + 4;
        fill(image, round_rect(x0, y0, x0 + 14, y0 + 14, 1.5), blue.dark);
        fill(image, rect(x0 + 1, y0 + 1, x0 + 13, y0 + 13), [&](int, int y) {
            return mix(blue.light, blue.main, std::clamp((y - y0) / 10.0, 0.0, 1.0));
        });
        fill(image, rect(x0 + 3, y0 + 1, x0 + 11, y0 + 6), skin::White);
        fill(image, rect(x0 + 8, y0 + 2, x0 + 10, y0 + 5), blue.dark);
        fill(image, rect(x0 + 3, y0 + 9, x0 + 11, y0 + 13), mix(blue.dark, skin::White, 0.25));
    }
    // Modify: a blue pencil, point down to the left.
    {
        const double ax = 46 + 5, ay = t + 17, bx = 46 + 17, by = t + 5;
        fill(image, stroke(ax + 2.5, ay - 2.5, bx, by, 3.0), blue.dark);
        fill(image, stroke(ax + 2.8, ay - 2.8, bx - 0.6, by + 0.6, 1.9),
             [&](int x, int y) { return (x - 46) - (y - t) > 2 ? blue.light : blue.main; });
        fill(image, triangle(ax, ay, ax + 1.5, ay - 5, ax + 5, ay - 1.5), qRgb(0xF2, 0xD2, 0xA0));
        fill(image, triangle(ax - 0.3, ay + 0.3, ax + 0.8, ay - 2.2, ax + 2.2, ay - 0.8),
             blue.dark);
    }
    // Delete: a red minus.
    {
        const double cx = 69 + 11.5, cy = t + 11;
        fill(image, rect(cx - 7, cy - 3, cx + 7, cy + 3), red.dark);
        fill(image, rect(cx - 6, cy - 2, cx + 6, cy + 2), [&](int, int y) {
            return mix(red.light, red.main, std::clamp((y - (cy - 2)) / 3.0, 0.0, 1.0));
        });
    }
}

QImage record_strip(bool washed) {
    QImage image = skin::clear(92, 43, skin::White);
    const QRgb line = washed ? mix(skin::TrackLine, skin::White, 0.45) : skin::TrackLine;
    for (int row = 0; row < 2; ++row) {
        const int top = row * 22, height = row == 0 ? 22 : 21;
        for (int i = 0; i < 4; ++i) {
            const int x0 = 23 * i;
            fill(image, rect(x0, top, x0 + 23, top + height), line);
            fill(image, rect(x0 + 1, top + 1, x0 + 22, top + height - 1),
                 row == 0 ? skin::White : mix(skin::White, skin::BarRows[1], washed ? 0.25 : 0.5));
        }
        draw_icons(image, top, washed);
    }
    return image;
}

// ---------------------------------------------------------------------------------------------
// The size toggle's pictures, 13 x 10: a triangle on a light-blue ground with a blue band at the
// bottom.

QImage toggle(QRgb colour, bool up) {
    QImage image = skin::clear(13, 10);
    // The highlight band from its brightest row, then the glow and the step into the deep half.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 13; ++x)
            image.setPixel(x, y,
                           y >= 8 ? skin::BarRows[y == 8 ? 13 : 7]
                                  : mix(skin::BarRows[2], skin::BarRows[4], y / 7.0));
    const Shape tri = up ? triangle(2, 7, 11, 7, 6.5, 1) : triangle(2, 1, 11, 1, 6.5, 7);
    fill(image, tri, colour);
    return image;
}

// ---------------------------------------------------------------------------------------------
// The toolbox icon, 16 x 15: a window in miniature with its title bar and close cross.

QImage toolbox() {
    QImage image = skin::blank(16, 15, skin::ToolboxKey);
    fill(image, rect(1, 1, 15, 14), k_active.outer);
    fill(image, rect(2, 2, 14, 5), [](int, int y) { return k_active.title[std::size_t(y * 4)]; });
    fill(image, rect(2, 5, 14, 13), k_active.body_outer);
    fill(image, rect(4, 6, 12, 12), k_frame_grey);
    fill(image, unite(stroke(11, 2.8, 13, 4.2, 0.5), stroke(13, 2.8, 11, 4.2, 0.5)),
         skin::BarRows[14]);
    return image;
}

}  // namespace
}  // namespace lustrin

int main(int argc, char** argv) {
    using namespace lustrin;
    return skin::generator_main(argc, argv, "glaucia_skingen", [](const skin::Output& out) {
        const QRgb red = qRgb(0xC0, 0x28, 0x28), bright = qRgb(0xFF, 0x30, 0x30),
                   navy = qRgb(0x14, 0x22, 0x55), grey = qRgb(0x80, 0x8C, 0x99);
        return out.save(frame_strip(k_active), "frame_active.png") &&
               out.save(frame_strip(k_inactive), "frame_inactive.png") &&
               out.save(close_strip(), "close_button.png") &&
               out.save(record_strip(false), "record_buttons.png") &&
               out.save(record_strip(true), "record_buttons_washed.png") &&
               out.save(toggle(red, false), "toggle_grande.png") &&
               out.save(toggle(red, true), "toggle_pequeno.png") &&
               out.save(toggle(bright, false), "toggle_grande_on.png") &&
               out.save(toggle(bright, true), "toggle_pequeno_on.png") &&
               out.save(toggle(navy, true), "toggle_fantasma.png") &&
               out.save(toggle(grey, false), "toggle_designer.png") &&
               out.save(toolbox(), "toolbox.bmp");
    });
}
