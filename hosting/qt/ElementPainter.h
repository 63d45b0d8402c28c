#pragma once

#include <QFont>
#include <QPainter>
#include <QRect>

#include <cstdint>
#include <vector>

#include "hosting/Element.h"
#include "hosting/HostForm.h"
#include "hosting/qt/DeviceScale.h"
#include "hosting/qt/PaintCaches.h"
#include "hosting/qt/PaintKinds.h"
#include "hosting/qt/PaintPrimitives.h"

namespace lustrin::qt {

// Draws element trees: a container first (back colour, its picture at the top-left of its client
// area, a border), then its windowless children, then its windowed children, each layer bottom
// to top, placed from the container's client area (DeviceScale::client) and each clipped to it
// and to its own box. A constituent control draws the surface of the control inside. Painting
// reads the model and changes nothing.
//
// This is the walk of the tree; each kind's own look is PaintKinds', and what a repaint need not
// convert again (pictures, fonts, laid-out captions) is kept in PaintCaches between paints. One
// painter serves one thread.
class ElementPainter {
public:
    ElementPainter();
    ~ElementPainter();
    ElementPainter(const ElementPainter&) = delete;
    ElementPainter& operator=(const ElementPainter&) = delete;

    // The form's client area with its top-left corner at the device origin. Only `area` (device
    // pixels) is painted; the rest of the device is left as it is. A clip already set on the
    // painter is dropped (a widget's system clip still holds).
    void paint_form(QPainter& painter, HostForm& form, const QRect& area);
    // `element` and everything inside it with its top-left corner at `at`.
    void paint_element(QPainter& painter, Element& element, QPoint at, const QRect& area);

    // A window whose text boxes, combo boxes, scroll bars and buttons, and the frames of the form
    // itself, are real widgets skips them (a frame with everything inside it, unless it is the
    // element painted: its own widget paints it so); screenshots draw them (the default).
    void set_skip_widgets(bool skip) { m_skip_widgets = skip; }

    // The cached device font of a model font, at the current services' scale.
    const QFont& font(const Font& font);

    // How many captions have been laid out since the painter was made: a caption that stays on
    // screen is laid out once, however its window's updates are cut into paints.
    std::uint64_t texts_laid_out() const { return m_caches.texts_laid_out(); }

private:
    // `cover`: a rectangle that something drawn later fills with opaque pixels (an element above
    // this one, or above one of its containers); what lies wholly under it is not drawn.
    void draw(Canvas& c, Element& e, const QRect& box, const QRect& clip, const QRect& cover);
    // A container's background and picture where its children leave them, then the children.
    void draw_container(Canvas& c, Element& container, const QRect& box, const QRect& clip,
                        const QRect& cover);
    // Lists the visible children of `container` on m_items in the order they are drawn, each with
    // the cover of what is drawn after it, and returns the cover of them all (for the container's
    // own background). draw_listed draws the items from `first` and takes them off the list.
    QRect list_children(Element& container, QPoint origin, const QRect& clip, const QRect& cover);
    void draw_listed(Canvas& c, std::size_t first);
    // Whether an element fills every pixel of its visible part with an opaque colour.
    bool opaque(Element& e) const;
    // Whether the paint starting with this piece starts the next update of the window.
    bool starts_update(const Element& element, const QRect& piece) const;
    // The mark of the element with the keyboard's focus when it lies in `painted` (drawn at
    // `at`) and shows no focus of its own: a dotted rectangle, every other pixel of its outline
    // inverted, just inside the element's visible box (a button's inside its edge). Widgets show
    // their own focus, and text boxes, combo boxes and scroll bars none drawn here.
    void draw_focus(QPainter& p, Element& painted, QPoint at, const QRect& area);

    struct Item {
        Element* element;
        QRect box, clip, cover;
    };
    std::vector<Item> m_items;  // a stack of the containers being drawn, each one's children
    DeviceScale m_scale;        // the services' scale, read at the start of every paint
    PaintCaches m_caches;
    PaintKinds m_kinds{m_caches, m_scale};
    // One update of the window is several paints: the window paints its area in pieces, and each
    // frame of it is a widget of its own that paints with this painter. The caches' ages count
    // updates, so that what any paint of an update drew stays cached for the next one.
    struct Piece {
        const Element* element;
        QRect area;  // in the element's own pixels
    };
    std::vector<Piece> m_update;  // what the current update has painted so far
    bool m_skip_widgets = false;
    const Element* m_painted = nullptr;  // the element that paint_element was asked for
};

}  // namespace lustrin::qt
