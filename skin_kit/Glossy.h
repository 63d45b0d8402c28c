#pragma once

// What the skin generators of every control library draw with: the shared glossy palette, colour
// mixing and compositing, edge smoothing on a fixed grid of samples, and the little a generator's
// main needs.
//
// Every pixel is computed from numbers (no QPainter, no fonts), so a skin comes out the same on
// every machine and Qt version; only the compressed bytes of a PNG may differ.

#include <QDir>
#include <QImage>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace lustrin::skin {

constexpr QRgb White = qRgb(0xFF, 0xFF, 0xFF);
// Behind a toolbox icon: the light grey that toolbox bitmaps conventionally key out as
// see-through (a host takes the bottom-left pixel as the key).
constexpr QRgb ToolboxKey = qRgb(0xC0, 0xC0, 0xC0);
constexpr QRgb Transparent = qRgba(0, 0, 0, 0);
// The thin grey-blue line round a progress track and round the window frame's record buttons.
constexpr QRgb TrackLine = qRgb(0x7F, 0x9D, 0xB9);

// The glossy blue by pixel row, top to bottom, for a bar 15 pixels high: dark rim, bright
// highlight band, a sharp step down into deep blue that glows lighter towards the bottom, dark
// rim. Other heights pick their rows from this table.
constexpr std::array<QRgb, 15> BarRows = {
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

namespace detail {
inline int mix_channel(int x, int y, double t) {
    return static_cast<int>(std::lround(x + (y - x) * t));
}
}  // namespace detail

// a + (b - a) * t for each of red, green and blue, rounded; alpha is not mixed (opaque).
inline QRgb mix(QRgb a, QRgb b, double t) {
    using detail::mix_channel;
    return qRgb(mix_channel(qRed(a), qRed(b), t), mix_channel(qGreen(a), qGreen(b), t),
                mix_channel(qBlue(a), qBlue(b), t));
}

// The same for all four channels, alpha too, for pixels that may be see-through.
inline QRgb mix_rgba(QRgb a, QRgb b, double t) {
    using detail::mix_channel;
    return qRgba(mix_channel(qRed(a), qRed(b), t), mix_channel(qGreen(a), qGreen(b), t),
                 mix_channel(qBlue(a), qBlue(b), t), mix_channel(qAlpha(a), qAlpha(b), t));
}

// Straight (not premultiplied) alpha over: `top`, its opacity scaled by `cover` (0 to 1), over
// `under`. Where both are see-through the result is Transparent.
inline QRgb over(QRgb under, QRgb top, double cover) {
    const double ta = qAlpha(top) / 255.0 * cover, ua = qAlpha(under) / 255.0;
    const double a = ta + ua * (1 - ta);
    if (a <= 0) return Transparent;
    auto channel = [&](int t, int u) {
        return static_cast<int>(std::lround((t * ta + u * ua * (1 - ta)) / a));
    };
    return qRgba(channel(qRed(top), qRed(under)), channel(qGreen(top), qGreen(under)),
                 channel(qBlue(top), qBlue(under)), static_cast<int>(std::lround(a * 255)));
}

// The share of the pixel (px, py) that `inside(x, y)` covers, counted on a fixed grid of
// Samples x Samples, so that the result never varies. A skin keeps the grid it was drawn with:
// another one moves its edge pixels by a shade.
template <int Samples = 8, class Inside>
double coverage(int px, int py, Inside inside) {
    int in = 0;
    for (int sy = 0; sy < Samples; ++sy)
        for (int sx = 0; sx < Samples; ++sx)
            if (inside(px + (sx + 0.5) / Samples, py + (sy + 0.5) / Samples)) ++in;
    return static_cast<double>(in) / (Samples * Samples);
}

// The distance from (x, y) to the segment from (ax, ay) to (bx, by), for strokes with round ends.
inline double to_segment(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

inline QImage blank(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// With an alpha channel, for pieces whose corners or icons let what is beneath them show, or that
// are drawn in layers with over(): `ground` fills it, see-through unless given.
inline QImage clear(int width, int height, QRgb ground = Transparent) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(ground);
    return image;
}

// Where a generator writes its skins, and the tool's name for its messages.
class Output {
public:
    Output(const QDir& dir, const char* tool) : m_dir(dir), m_tool(tool) {}

    // Writes `image` into the folder as `name`, in the format that its suffix names (.png,
    // .bmp); false, after a message, when it cannot. Qt's BMP writer stores an opaque RGB32
    // image as 24 bits per pixel, as a toolbox picture must be.
    bool save(const QImage& image, const char* name) const {
        const QString path = m_dir.filePath(QString::fromUtf8(name));
        if (image.save(path)) return true;
        std::fprintf(stderr, "%s: cannot write %s\n", m_tool, qPrintable(path));
        return false;
    }

private:
    QDir m_dir;
    const char* m_tool;
};

// The main of a generator: `tool OUTPUT_DIR`, then `draw(output)` writes the skins into it.
template <class Draw>
int generator_main(int argc, char** argv, const char* tool, Draw draw) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", tool);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists()) {
        std::fprintf(stderr, "%s: no such folder: %s\n", tool, argv[1]);
        return 1;
    }
    return draw(Output(dir, tool)) ? 0 : 1;
}

}  // namespace lustrin::skin
