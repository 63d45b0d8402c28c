#pragma once

// What the skin generators of every control library draw with: the shared glossy palette, colour
// mixing, edge smoothing on a fixed grid of samples, and the little a generator's main needs.
//
// Every pixel is computed from numbers (no QPainter, no fonts), so a skin comes out the same on
// every machine and Qt version; only the compressed bytes of a PNG may differ.

#include <QDir>
#include <QImage>
#include <QString>

#include <array>
#include <cmath>
#include <cstdio>

namespace lustrin::skin {

constexpr QRgb White = qRgb(0xFF, 0xFF, 0xFF);
// Behind a toolbox icon: the light grey that toolbox bitmaps conventionally key out as
// see-through (a host takes the bottom-left pixel as the key).
constexpr QRgb ToolboxKey = qRgb(0xC0, 0xC0, 0xC0);
constexpr QRgb Transparent = qRgba(0, 0, 0, 0);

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

// a + (b - a) * t for each of red, green and blue, rounded; alpha is not mixed (opaque).
inline QRgb mix(QRgb a, QRgb b, double t) {
    auto c = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return qRgb(c(qRed(a), qRed(b)), c(qGreen(a), qGreen(b)), c(qBlue(a), qBlue(b)));
}

// The share of the pixel (px, py) that `inside(x, y)` covers, counted on a fixed 8 x 8 grid of
// samples, so that the result never varies.
template <class Inside>
double coverage(int px, int py, Inside inside) {
    constexpr int samples = 8;
    int in = 0;
    for (int sy = 0; sy < samples; ++sy)
        for (int sx = 0; sx < samples; ++sx)
            if (inside(px + (sx + 0.5) / samples, py + (sy + 0.5) / samples)) ++in;
    return static_cast<double>(in) / (samples * samples);
}

inline QImage blank(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// See-through, for pieces whose corners or icons let what is beneath them show.
inline QImage clear(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Transparent);
    return image;
}

inline bool save(const QImage& image, const QDir& dir, const char* name, const char* format,
                 const char* tool) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    if (image.save(path, format)) return true;
    std::fprintf(stderr, "%s: cannot write %s\n", tool, qPrintable(path));
    return false;
}

// The main of a generator: `tool OUTPUT_DIR`, then `draw(dir)` writes the skins into it.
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
    return draw(dir) ? 0 : 1;
}

}  // namespace lustrin::skin
