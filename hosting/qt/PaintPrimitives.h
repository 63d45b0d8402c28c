#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <cstdint>

#include "hosting/Element.h"

namespace lustrin::qt {

// A colour of the host's format: 0x00BBGGRR, or a system colour (high bit set, the index in the
// low byte) taken from a fixed classic palette. Unknown system colours are black.
QColor host_color(std::int32_t color);

// The font that draws a model font: "MS Sans Serif" with Liberation Sans, "Arial Narrow" with
// Liberation Sans Narrow, other names as they are; the size in points becomes pixels at the
// twips per pixel given (20 twips to the point), so text keeps its size against the twips of
// the layout whatever the screen's own resolution.
QFont device_font(const Font& font, float twips_per_pixel_y);

// The painter of one paint, with the two settings that drawing elements changes only when it
// must: the clip, set only while something would reach past the visible part of a box, and the
// font, known by the address of the QFont that a cache keeps.
class Canvas {
public:
    // Drops a clip already set on `painter` (a widget's system clip still holds) and turns
    // smooth scaling and antialiasing off.
    explicit Canvas(QPainter& painter);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    QPainter& painter() { return m_painter; }

    void clip_to(const QRect& clip) {
        if (m_clipping && m_clip == clip) return;
        m_painter.setClipRect(clip);
        m_clip = clip;
        m_clipping = true;
    }
    void unclip() {
        if (!m_clipping) return;
        m_painter.setClipping(false);
        m_clipping = false;
    }
    // `font` must outlive the canvas: a font of another address is set again.
    void set_font(const QFont& font) {
        if (m_font == &font) return;
        m_painter.setFont(font);
        m_font = &font;
    }

private:
    QPainter& m_painter;
    bool m_clipping = false;
    QRect m_clip;
    const QFont* m_font = nullptr;
};

// What elements are drawn with: the classic palette's colours of the edges, arrows and text, and
// pixel-exact fills and lines, each cut to the visible part `clip`.
namespace paint {

enum SystemIndex {
    ScrollTrack = 0,
    ButtonFace = 15,
    Shadow = 16,
    GreyText = 17,
    ButtonText = 18,
    Highlight = 20,
    DarkShadow = 21,
    Light = 22,
};

QColor system_color(SystemIndex index);

// The single-line border of BorderStyle 1.
inline constexpr QRgb kFlatBorder = 0x485566;

void fill(QPainter& p, const QRect& r, const QColor& c, const QRect& clip);

// One pixel just inside `r`: `top_left` on the top and left edges, `bottom_right` on the others.
void bevel(QPainter& p, const QRect& r, const QColor& top_left, const QColor& bottom_right,
           const QRect& clip);

void outline(QPainter& p, const QRect& r, const QColor& c, const QRect& clip);

// The two-pixel edge of a raised button or a sunken edit box.
void edge_3d(QPainter& p, const QRect& r, bool raised, const QRect& clip);

enum class Arrow { Up, Down, Left, Right };

// A small solid triangle, four pixels deep, centred on `c`.
void arrow(QPainter& p, QPoint c, Arrow direction, const QColor& color, const QRect& clip);

// A raised square button with an arrow, as at the ends of a scroll bar or in a combo box.
void arrow_button(QPainter& p, const QRect& r, Arrow direction, const QRect& clip);

// Where the parts of a scroll bar lie in its box `box`: an arrow button at each end (square, or
// half the bar each where it is shorter than two squares), the track between them and on it the
// thumb, as long as the bar is thick, at the value's place counted from the minimum's end; a
// track shorter than the thumb shows none (`thumb` is empty, and so are the pages). The
// minimum's end is the left or top one, the other one when `upside_down`. The pages are the
// parts of the track on either side of the thumb.
struct ScrollBarParts {
    bool horizontal = true;
    QRect towards_min, towards_max;  // the arrow buttons at the minimum's and maximum's ends
    QRect track, thumb;
    QRect min_page, max_page;
};
// `position` is a value from `lo` to `hi` (one outside counts as the nearer end).
ScrollBarParts scroll_bar_parts(const QRect& box, bool horizontal, int lo, int hi, int position,
                                bool upside_down);

// The part of a scroll bar that a button is held down on, drawn pressed.
enum class ScrollPart { None, TowardsMin, TowardsMax, MinPage, MaxPage, Thumb };

// A scroll bar of the classic look: a dithered track, raised arrow buttons and a raised thumb in
// the button face colour. A pressed arrow lies flat with its arrow moved in by a pixel, a
// pressed page is dark; a disabled bar shows its arrows etched in grey.
void scroll_bar(QPainter& p, const ScrollBarParts& parts, bool enabled, ScrollPart pressed,
                const QRect& clip);

// Draws `image` at its own size with its top-left corner at `at`, cut to `clip`; cutting the
// source instead of clipping the painter keeps the blit unscaled and the painter's state alone.
void draw_natural(QPainter& p, const QImage& image, QPoint at, const QRect& clip);

}  // namespace paint

}  // namespace lustrin::qt
