#include "ElementPainter.h"

#include <algorithm>

#include "hosting/FocusOrder.h"

namespace lustrin::qt {

namespace {

std::int64_t area(const QRect& r) {
    return r.isEmpty() ? 0 : std::int64_t(r.width()) * r.height();
}

// The surface that a constituent control shows, or nullptr for a picture strip or any other
// object without one.
Element* control_surface(const Element& control) {
    auto* client = dynamic_cast<ExtenderClient*>(control.object().get());
    return client ? &client->surface() : nullptr;
}

}  // namespace

ElementPainter::ElementPainter() : m_scale(15.0f, 15.0f) {}
ElementPainter::~ElementPainter() = default;

void ElementPainter::paint_form(QPainter& painter, HostForm& form, const QRect& area) {
    paint_element(painter, form.client(), QPoint(0, 0), area);
}

void ElementPainter::paint_element(QPainter& p, Element& element, QPoint at, const QRect& area) {
    m_scale = DeviceScale::current();
    Canvas canvas(p);
    const QRect piece = area.translated(-at);
    if (starts_update(element, piece)) {
        m_caches.next_update();
        m_update.clear();
    }
    m_update.push_back({&element, piece});
    if (!element.visible()) return;
    m_painted = &element;
    const QRect box(at, m_scale.box(element, QPoint(0, 0)).size());
    const QRect clip = box & area;
    if (!clip.isEmpty()) draw(canvas, element, box, clip, QRect());
    canvas.unclip();
    draw_focus(p, element, at, area);
}

void ElementPainter::draw_focus(QPainter& p, Element& painted, QPoint at, const QRect& area) {
    const HostForm* form = form_of(painted);
    Element* focus = form ? form->focus() : nullptr;
    if (!focus || !shown_and_enabled(*focus)) return;
    int inset = 1;
    switch (focus->kind()) {
        case ElementKind::Button:
            if (m_skip_widgets) return;
            inset = 4;
            break;
        case ElementKind::Image:
        case ElementKind::PictureBox:
        case ElementKind::Control:
            break;
        default:
            return;
    }
    const Element* x = focus;
    while (x && x != &painted) x = outer_element(*x);
    if (!x) return;
    const QPoint shift = at - m_scale.device_box(painted).topLeft();
    const QRect r = (m_scale.device_box(*focus).adjusted(inset, inset, -inset, -inset) &
                     m_scale.visible_box(*focus))
                        .translated(shift);
    if (r.width() < 2 || r.height() < 2) return;
    p.save();
    p.setClipRect(area);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const auto dot = [&](int px, int py) {
        // Every other pixel, counted from the box's own corner, so the pattern stays put.
        if ((px - r.left() + py - r.top()) % 2 == 0) p.fillRect(px, py, 1, 1, Qt::white);
    };
    for (int px = r.left(); px <= r.right(); ++px) {
        dot(px, r.top());
        dot(px, r.bottom());
    }
    for (int py = r.top() + 1; py < r.bottom(); ++py) {
        dot(r.left(), py);
        dot(r.right(), py);
    }
    p.restore();
}

bool ElementPainter::starts_update(const Element& element, const QRect& piece) const {
    // A paint over a part of an element that the current update has already painted starts the
    // next update; so does one past a handful of pieces, which bounds an update's length when the
    // paints never meet (a window whose changes are all in different places). The first paint
    // starts the first.
    constexpr std::size_t kMaxPieces = 16;
    return m_update.empty() || m_update.size() >= kMaxPieces ||
           std::any_of(m_update.begin(), m_update.end(), [&](const Piece& done) {
               return done.element == &element && done.area.intersects(piece);
           });
}

const QFont& ElementPainter::font(const Font& font) {
    m_scale = DeviceScale::current();
    return m_caches.font(font, m_scale.twips_per_pixel_y()).qfont;
}

void ElementPainter::draw(Canvas& c, Element& e, const QRect& box, const QRect& clip,
                          const QRect& cover) {
    // What an element draws of its own stays in its box; where the box is partly hidden the
    // painter clips. Children set their own clip afterwards.
    if (clip != box) c.clip_to(clip);
    switch (e.kind()) {
        case ElementKind::Form:
        case ElementKind::Surface:
        case ElementKind::PictureBox:
            draw_container(c, e, box, clip, cover);
            return;
        case ElementKind::Image:
            m_kinds.picture(c, e, box, clip);
            break;
        case ElementKind::Label:
            m_kinds.label(c, e, box, clip);
            break;
        case ElementKind::Shape:
            m_kinds.shape(c, e, box, clip);
            break;
        case ElementKind::Frame:
            // A frame's widget paints the frame and what it holds.
            if (m_skip_widgets && &e != m_painted && e.root().kind() == ElementKind::Form) {
                c.unclip();
                return;
            }
            m_kinds.frame(c, e, box, clip);
            break;
        case ElementKind::TextBox:
            if (!m_skip_widgets) m_kinds.edit(c, e, box, clip, false);
            break;
        case ElementKind::ComboBox:
            if (!m_skip_widgets) m_kinds.edit(c, e, box, clip, true);
            break;
        case ElementKind::ScrollBar:
            if (!m_skip_widgets) m_kinds.scroll_bar(c, e, box, clip);
            break;
        case ElementKind::Button:
            if (!m_skip_widgets) m_kinds.button(c, e, box, clip);
            break;
        case ElementKind::Control: {
            Element* surface = control_surface(e);
            if (!surface || !surface->visible()) break;
            draw_container(c, *surface, box, clip, cover);
            return;
        }
    }
    c.unclip();
    if (e.children().empty()) return;
    const std::size_t first = m_items.size();
    const QRect client = m_scale.client(e, box);
    list_children(e, client.topLeft(), clip & client, cover);
    draw_listed(c, first);
}

void ElementPainter::draw_container(Canvas& c, Element& container, const QRect& box,
                                    const QRect& clip, const QRect& cover) {
    // The children are listed first, so that the background is filled only where none of them
    // covers it.
    const std::size_t first = m_items.size();
    const QRect client = m_scale.client(container, box);
    const QRect covered = list_children(container, client.topLeft(), clip & client, cover);
    m_kinds.container(c, container, box, clip, covered);
    c.unclip();
    draw_listed(c, first);
}

bool ElementPainter::opaque(Element& e) const {
    switch (e.kind()) {
        case ElementKind::PictureBox:
            return true;
        case ElementKind::Label:
            return !e.transparent();
        case ElementKind::Frame:
            return !m_skip_widgets;  // else its widget paints it, after the form
        case ElementKind::Control: {
            const Element* surface = control_surface(e);
            return surface && surface->visible();
        }
        default:
            return false;
    }
}

QRect ElementPainter::list_children(Element& container, QPoint origin, const QRect& clip,
                                    const QRect& cover) {
    QRect best = cover & clip;
    if (clip.isEmpty()) return best;
    const std::size_t first = m_items.size();
    const auto& children = container.children();
    // Listed topmost first: walk backwards, the windowless layer under the windowed one.
    for (const bool windowed : {false, true}) {
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            Element& child = **it;
            if (child.windowed() != windowed || !child.visible()) continue;
            const QRect box = m_scale.box(child, origin);
            const QRect child_clip = box & clip;
            if (!child_clip.isEmpty()) m_items.push_back({&child, box, child_clip, QRect()});
        }
    }
    // From the last drawn back: each item's cover is the largest opaque part drawn after it.
    for (std::size_t i = m_items.size(); i-- > first;) {
        Item& item = m_items[i];
        item.cover = best;
        if (area(item.clip) > area(best) && opaque(*item.element)) best = item.clip;
    }
    return best;
}

void ElementPainter::draw_listed(Canvas& c, std::size_t first) {
    // Drawing an item lists its own children after the end: read each one by its index.
    for (std::size_t i = first; i < m_items.size(); ++i) {
        const Item item = m_items[i];
        if (!item.cover.contains(item.clip))
            draw(c, *item.element, item.box, item.clip, item.cover);
    }
    m_items.resize(first);
}

}  // namespace lustrin::qt
