// Draws the skin bitmaps of the Solapa control: the glossy bar under the tab row (its left and
// right end caps and its middle, which is stretched sideways) and the designer's toolbox icon.
//
// Usage: solapa_skingen OUTPUT_DIR

#include <array>

#include "skin_kit/Glossy.h"

namespace lustrin {
namespace {

using skin::mix;

// The grey line along the bar's top and bottom edges, and the darker blue that closes its ends.
constexpr QRgb Line = qRgb(0x9A, 0xA0, 0xA8);
constexpr QRgb EndColumn = qRgb(0x5B, 0x8F, 0xD0);

// The bar's colour by row, 10 rows: a grey line, the light highlight band of the palette fading
// into a light glossy blue, a grey line. Only the rows differ, so it stretches sideways.
constexpr std::array<QRgb, 10> MiddleRows = {
    Line,                    //
    skin::BarRows[2],        // the brightest row
    skin::BarRows[3],        //
    skin::BarRows[4],        //
    skin::BarRows[5],        //
    skin::BarRows[6],        // bottom of the highlight band
    qRgb(0x8E, 0xC0, 0xF3),  // the step into the lighter blue
    qRgb(0x9C, 0xC8, 0xF6),  //
    qRgb(0xAE, 0xD2, 0xF8),  // glowing towards the bottom
    Line,                    //
};

// 55 x 10: the middle of the bar.
QImage middle() {
    QImage image = skin::blank(55, 10, skin::White);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 55; ++x) image.setPixel(x, y, MiddleRows[std::size_t(y)]);
    return image;
}

// 3 x 11: the left end cap, one row taller than the middle (its rows spread over 11): the darker
// blue column closes the bar, the grey lines run to its corner, which is softened.
QImage left_cap() {
    QImage image = skin::blank(3, 11, skin::White);
    for (int y = 0; y < 11; ++y) {
        const QRgb row = MiddleRows[std::size_t(y * 9 / 10)];
        const bool edge = y == 0 || y == 10;
        image.setPixel(0, y, edge ? mix(Line, skin::White, 0.5) : mix(EndColumn, Line, 0.25));
        image.setPixel(1, y, edge ? Line : mix(row, EndColumn, 0.35));
        image.setPixel(2, y, row);
    }
    return image;
}

QImage right_cap() {
    return left_cap().mirrored(true, false);
}

// 16 x 15: a row of three tabs, the first active, over a panel.
QImage toolbox() {
    QImage image = skin::blank(16, 15, skin::ToolboxKey);
    // The panel, white in a grey border, under a strip of the bar.
    for (int y = 6; y <= 14; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool border = y == 14 || x == 0 || x == 15;
            image.setPixel(x, y,
                           border   ? Line
                           : y <= 7 ? MiddleRows[std::size_t(y - 4)]
                                    : skin::White);
        }
    // The tabs: each 5 wide, rounded at the top by a missing corner pixel.
    auto tab = [&](int left, int top, QRgb rim, QRgb body) {
        for (int y = top; y < 6; ++y)
            for (int x = left; x < left + 5; ++x) {
                const bool corner = y == top && (x == left || x == left + 4);
                if (corner) continue;
                const bool outline = y == top || x == left || x == left + 4;
                image.setPixel(x, y, outline ? rim : body);
            }
    };
    tab(10, 3, Line, skin::White);
    tab(6, 3, Line, skin::White);
    tab(1, 2, skin::BarRows[0], skin::BarRows[5]);
    return image;
}

}  // namespace
}  // namespace lustrin

int main(int argc, char** argv) {
    using namespace lustrin;
    return skin::generator_main(argc, argv, "solapa_skingen", [](const skin::Output& out) {
        return out.save(left_cap(), "bar_left.png") && out.save(right_cap(), "bar_right.png") &&
               out.save(middle(), "bar_middle.png") && out.save(toolbox(), "toolbox.bmp");
    });
}
