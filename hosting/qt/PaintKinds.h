#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>

#include "hosting/Element.h"
#include "hosting/qt/DeviceScale.h"
#include "hosting/qt/PaintCaches.h"
#include "hosting/qt/PaintPrimitives.h"

namespace lustrin::qt {

// What an element of each kind draws of its own inside its device box `box`, cut to its
// visible part `clip`: its children are the walk's (ElementPainter). Pictures, fonts and
// captions come from the caches; the scale is the one of the current paint.
class PaintKinds {
public:
    PaintKinds(PaintCaches& caches, const DeviceScale& scale) : m_caches(caches), m_scale(scale) {}
    PaintKinds(const PaintKinds&) = delete;
    PaintKinds& operator=(const PaintKinds&) = delete;

    // A form, a surface or a picture box: its back colour where nothing opaque that is drawn
    // later covers it (`cover`), its picture at the top-left of its client area, its border.
    void container(Canvas& c, const Element& e, const QRect& box, const QRect& clip,
                   const QRect& cover);
    // An image: its picture at its own size, or stretched to the box.
    void picture(Canvas& c, const Element& e, const QRect& box, const QRect& clip);
    void label(Canvas& c, const Element& e, const QRect& box, const QRect& clip);
    void shape(Canvas& c, const Element& e, const QRect& box, const QRect& clip);
    void frame(Canvas& c, const Element& e, const QRect& box, const QRect& clip);
    // A text box, or with `combo` a combo box with its button.
    void edit(Canvas& c, const Element& e, const QRect& box, const QRect& clip, bool combo);
    void button(Canvas& c, const Element& e, const QRect& box, const QRect& clip);
    void scroll_bar(Canvas& c, const Element& e, const QRect& box, const QRect& clip);

private:
    const PaintCaches::CachedFont& font(const Element& e);
    // The caption of `e` laid out in its font; `wrap_width` -1 keeps it on one line. Labels,
    // frames and buttons show their captions' access keys.
    const PaintCaches::CachedText& text(const Element& e, int wrap_width);
    // Draws a caption with its top-left corner at `at`; clips to `clip` where the text would
    // reach past it.
    void caption(Canvas& c, const PaintCaches::CachedText& text, QPoint at, const QColor& color,
                 const QRect& clip);

    PaintCaches& m_caches;
    const DeviceScale& m_scale;
};

}  // namespace lustrin::qt
