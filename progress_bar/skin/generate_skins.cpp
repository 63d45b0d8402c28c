// Draws the skin bitmaps of the Progreso control: the two end caps of the bar, the fill strip whose
// middle cell is stretched at run time, and the designer's toolbox icon.
//
// Every pixel is computed here from the palette below (no QPainter, no fonts), so the pixels come
// out the same on every machine and Qt version; only the compressed bytes of a PNG may differ.
//
// Usage: faldren_skingen OUTPUT_DIR

#include <QDir>
#include <QImage>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>

namespace lustrin {
namespace {

constexpr QRgb k_white = qRgb(0xFF, 0xFF, 0xFF);
constexpr QRgb k_track_border = qRgb(0x7F, 0x9D, 0xB9);
// Behind the icon's track: the light grey that toolbox bitmaps conventionally key out as
// see-through (a host takes the bottom-left pixel as the key).
constexpr QRgb k_toolbox_key = qRgb(0xC0, 0xC0, 0xC0);

// The bar's colour by pixel row, top to bottom: dark rim, bright highlight band, a sharp step down
// into deep blue that glows lighter towards the bottom, dark rim. The first and last entries are
// also the rim colours that run round the rounded ends.
constexpr std::array<QRgb, 15> k_bar_rows = {
    qRgb(0x1F, 0x4F, 0x9C),  // 0: rim
    qRgb(0xB4, 0xD6, 0xFB),  // 1: just under the rim, a shade below the highlight
    qRgb(0xDA, 0xEC, 0xFF),  // 2: the brightest row
    qRgb(0xCB, 0xE4, 0xFE),  // 3
    qRgb(0xB5, 0xD7, 0xFB),  // 4
    qRgb(0x9C, 0xC8, 0xF6),  // 5
    qRgb(0x84, 0xB8, 0xF1),  // 6: bottom of the highlight band
    qRgb(0x2C, 0x73, 0xD8),  // 7: the step into the deep half
    qRgb(0x27, 0x6E, 0xD4),  // 8: the deepest row
    qRgb(0x2B, 0x74, 0xD8),  // 9
    qRgb(0x33, 0x7E, 0xDD),  // 10
    qRgb(0x3E, 0x8B, 0xE3),  // 11
    qRgb(0x4B, 0x99, 0xE9),  // 12
    qRgb(0x5B, 0xA8, 0xEE),  // 13: the glow just above the lower rim
    qRgb(0x1A, 0x47, 0x8C),  // 14: rim
};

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

double channel_mix(int a, int b, double t) {
    return a + (b - a) * t;
}

QRgb mix(QRgb a, QRgb b, double t) {
    auto c = [t](int x, int y) { return static_cast<int>(std::lround(channel_mix(x, y, t))); };
    return qRgb(c(qRed(a), qRed(b)), c(qGreen(a), qGreen(b)), c(qBlue(a), qBlue(b)));
}

// Paints the bar's pixel (px, py) over whatever is already there. The edge is smoothed by counting
// an 8 x 8 grid of samples inside the pixel (a fixed grid, so the result never varies); the rim is
// the outermost pixel of the outline and fades into the row's colour over the next one, which
// along the straight part leaves exactly the row colours of the table.
void paint_bar_pixel(QImage& image, const Bar& bar, int px, int py) {
    const int row = py - static_cast<int>(bar.top);
    if (row < 0 || row >= static_cast<int>(bar.rows.size())) return;

    constexpr int k_samples = 8;
    int inside = 0;
    for (int sy = 0; sy < k_samples; ++sy) {
        for (int sx = 0; sx < k_samples; ++sx) {
            const double x = px + (sx + 0.5) / k_samples;
            const double y = py + (sy + 0.5) / k_samples;
            if (bar.depth(x, y) >= 0) ++inside;
        }
    }
    if (inside == 0) return;
    const double coverage = static_cast<double>(inside) / (k_samples * k_samples);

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

QImage blank(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// 9 x 17, of which the control shows the top 16 rows. The bar sits in rows 1..15 so that those
// rows line up with rows 0..14 of the fill, which the control places one pixel lower. The round
// end takes columns 0..7; column 8 is already the straight body that the fill carries on.
QImage left_cap() {
    QImage image = blank(9, 17, k_white);
    paint_bar(image, Bar{.left = 0, .right = 9, .top = 1, .round_left = true, .rows = k_bar_rows});
    return image;
}

QImage right_cap() {
    return left_cap().mirrored(true, false);
}

// 34 x 15: a short bar in three pieces, a left end (x 0..11), a middle (x 13..20) whose columns are
// all alike, so that any slice of it stretches into a seamless bar, and a right end (x 22..33),
// with white columns at x 12 and x 21 between them.
QImage fill_strip() {
    QImage image = blank(34, 15, k_white);
    paint_bar(image, Bar{.left = 0, .right = 12, .round_left = true, .rows = k_bar_rows});
    paint_bar(image, Bar{.left = 13, .right = 21, .rows = k_bar_rows});
    paint_bar(image, Bar{.left = 22, .right = 34, .round_right = true, .rows = k_bar_rows});
    return image;
}

// 16 x 15: a small track box, most of the way full.
QImage toolbox() {
    QImage image = blank(16, 15, k_toolbox_key);
    for (int y = 2; y <= 11; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool border = y == 2 || y == 11 || x == 0 || x == 15;
            image.setPixel(x, y, border ? k_track_border : k_white);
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

bool save(const QImage& image, const QDir& dir, const char* name, const char* format) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    if (image.save(path, format)) return true;
    std::fprintf(stderr, "faldren_skingen: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace
}  // namespace lustrin

int main(int argc, char** argv) {
    using namespace lustrin;
    if (argc != 2) {
        std::fprintf(stderr, "usage: faldren_skingen OUTPUT_DIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists()) {
        std::fprintf(stderr, "faldren_skingen: no such folder: %s\n", argv[1]);
        return 1;
    }
    // Qt's BMP writer stores an opaque RGB32 image as 24 bits per pixel.
    const bool ok = save(left_cap(), dir, "left_cap.png", "PNG") &&
                    save(right_cap(), dir, "right_cap.png", "PNG") &&
                    save(fill_strip(), dir, "fill_strip.png", "PNG") &&
                    save(toolbox(), dir, "toolbox.bmp", "BMP");
    return ok ? 0 : 1;
}
