#include "PaintKinds.h"

#include <algorithm>
#include <cmath>

#include "hosting/Text.h"

namespace lustrin::qt {

using namespace paint;

namespace {

// The caption's colour: grey while the element is disabled.
QColor text_color(const Element& e) {
    return e.enabled() ? host_color(e.fore_color()) : system_color(GreyText);
}

}  // namespace

void PaintKinds::container(Canvas& c, const Element& e, const QRect& box, const QRect& clip,
                           const QRect& cover) {
    QPainter& p = c.painter();
    // The background where nothing opaque comes over it: the bands of `clip` around `cover`.
    const QColor back = host_color(e.back_color());
    const QRect hidden = cover & clip;
    if (hidden.isEmpty()) {
        p.fillRect(clip, back);
    } else if (hidden != clip) {
        const QRect bands[] = {
            QRect(QPoint(clip.left(), clip.top()), QPoint(clip.right(), hidden.top() - 1)),
            QRect(QPoint(clip.left(), hidden.bottom() + 1), QPoint(clip.right(), clip.bottom())),
            QRect(QPoint(clip.left(), hidden.top()), QPoint(hidden.left() - 1, hidden.bottom())),
            QRect(QPoint(hidden.right() + 1, hidden.top()), QPoint(clip.right(), hidden.bottom())),
        };
        for (const QRect& band : bands)
            if (!band.isEmpty()) p.fillRect(band, back);
    }
    if (e.picture()) {
        const QRect client = m_scale.client(e, box);
        draw_natural(p, m_caches.image(e.picture()), client.topLeft(), clip & client);
    }
    if (e.border_style() == 1) outline(p, box, kFlatBorder, clip);
}

void PaintKinds::picture(Canvas& c, const Element& e, const QRect& box, const QRect& clip) {
    QPainter& p = c.painter();
    if (e.picture()) {
        const QImage& img = m_caches.image(e.picture());
        if (!e.stretch())
            draw_natural(p, img, box.topLeft(), clip);
        else if (!box.isEmpty())
            p.drawImage(box, img);  // nearest neighbour: smooth transforms are off
    }
    if (e.border_style() == 1) outline(p, box, kFlatBorder, clip);
}

void PaintKinds::label(Canvas& c, const Element& e, const QRect& box, const QRect& clip) {
    if (!e.transparent()) c.painter().fillRect(clip, host_color(e.back_color()));
    if (!e.caption().empty()) {
        const PaintCaches::CachedText& t = text(e, e.word_wrap() ? box.width() : -1);
        int x = box.x();
        // A wrapped caption is aligned inside its width by the layout itself.
        if (t.wrap_width < 0) {
            const int spare = box.width() - int(std::ceil(t.text.size().width()));
            if (e.alignment() == 1) x += spare;
            if (e.alignment() == 2) x += spare / 2;
        }
        caption(c, t, QPoint(x, box.y()), text_color(e), clip);
    }
    if (e.border_style() == 1) outline(c.painter(), box, kFlatBorder, clip);
}

void PaintKinds::shape(Canvas& c, const Element& e, const QRect& box, const QRect& clip) {
    // A thicker outline grows inwards from the shape's box.
    for (int i = 0, n = e.border_width(); i < n && 2 * i < std::min(box.width(), box.height()); ++i)
        outline(c.painter(), box.adjusted(i, i, -i, -i), host_color(e.border_color()), clip);
}

void PaintKinds::frame(Canvas& c, const Element& e, const QRect& box, const QRect& clip) {
    QPainter& p = c.painter();
    const QColor back = host_color(e.back_color());
    p.fillRect(clip, back);
    // Without its border a frame is a plain box of its colour, and shows no caption.
    if (e.border_style() == 0) return;
    const PaintCaches::CachedFont& f = font(e);
    // The etched line runs through the middle of the caption's line.
    const int line_top = box.y() + f.line_height / 2;
    const QRect lines(box.x(), line_top, box.width() - 1, box.bottom() - line_top);
    outline(p, lines, system_color(Shadow), clip);
    outline(p, lines.translated(1, 1), system_color(Highlight), clip);
    if (e.caption().empty()) return;
    const PaintCaches::CachedText& t = text(e, -1);
    const int text_width = int(std::ceil(t.text.size().width()));
    fill(p, QRect(box.x() + 6, box.y(), text_width + 4, f.line_height), back, clip);
    caption(c, t, QPoint(box.x() + 8, box.y()), text_color(e), clip);
}

void PaintKinds::edit(Canvas& c, const Element& e, const QRect& box, const QRect& clip,
                      bool combo) {
    QPainter& p = c.painter();
    p.fillRect(clip, host_color(e.back_color()));
    edge_3d(p, box, false, clip);
    QRect inner = box.adjusted(2, 2, -2, -2);
    if (combo && inner.width() > 0) {
        const int side = std::min(inner.height(), 17);
        const QRect button(inner.right() - side + 1, inner.top(), side, inner.height());
        arrow_button(p, button, Arrow::Down, clip);
        inner.setRight(button.left() - 1);
    }
    if (e.caption().empty()) return;
    const PaintCaches::CachedText& t = text(e, -1);
    // One line: a text box's caption sits at the top, a combo box's in the middle. A text box
    // aligns it as a label does; one too wide for the box shows its start.
    const int y = combo ? inner.y() + (inner.height() - font(e).line_height) / 2 : inner.y() + 1;
    int x = inner.x() + 1;
    if (!combo && e.alignment() != 0) {
        const int spare = std::max(0, inner.width() - 2 - int(std::ceil(t.text.size().width())));
        x += e.alignment() == 1 ? spare : spare / 2;
    }
    caption(c, t, QPoint(x, y), text_color(e), clip & inner);
}

void PaintKinds::button(Canvas& c, const Element& e, const QRect& box, const QRect& clip) {
    QPainter& p = c.painter();
    p.fillRect(clip, host_color(e.back_color()));
    // The form's default button has a dark line round its edge.
    if (e.is_default()) {
        outline(p, box, QColor(Qt::black), clip);
        edge_3d(p, box.adjusted(1, 1, -1, -1), true, clip);
    } else {
        edge_3d(p, box, true, clip);
    }
    if (e.caption().empty()) return;
    const PaintCaches::CachedText& t = text(e, -1);
    const QSizeF size = t.text.size();
    const QPoint at(box.x() + (box.width() - int(std::ceil(size.width()))) / 2,
                    box.y() + (box.height() - int(std::ceil(size.height()))) / 2);
    caption(c, t, at, text_color(e), clip.adjusted(2, 2, -2, -2) & box.adjusted(2, 2, -2, -2));
}

void PaintKinds::scroll_bar(Canvas& c, const Element& e, const QRect& box, const QRect& clip) {
    // A Min above Max runs the bar the other way, as on screen.
    const auto [lo, hi] = std::minmax({e.scroll_min(), e.scroll_max()});
    const ScrollBarParts parts = scroll_bar_parts(box, box.width() >= box.height(), lo, hi,
                                                  e.value(), e.scroll_min() > e.scroll_max());
    paint::scroll_bar(c.painter(), parts, e.enabled(), ScrollPart::None, clip);
}

const PaintCaches::CachedFont& PaintKinds::font(const Element& e) {
    return m_caches.font(e.font(), m_scale.twips_per_pixel_y());
}

const PaintCaches::CachedText& PaintKinds::text(const Element& e, int wrap_width) {
    const ElementKind k = e.kind();
    if (k == ElementKind::TextBox && !e.password_char().empty()) {
        // The mask, a character for each one of the text.
        std::string shown;
        for (std::size_t n = character_count(e.caption()); n > 0; --n) shown += e.password_char();
        return m_caches.text(shown, font(e), wrap_width, e.alignment());
    }
    const bool marks =
        k == ElementKind::Label || k == ElementKind::Frame || k == ElementKind::Button;
    return m_caches.text(e.caption(), font(e), wrap_width, e.alignment(), marks);
}

void PaintKinds::caption(Canvas& c, const PaintCaches::CachedText& t, QPoint at,
                         const QColor& color, const QRect& clip) {
    if (clip.isEmpty()) return;
    const QRect extent(at, t.text.size().toSize() + QSize(1, 1));
    if (!clip.contains(extent)) c.clip_to(clip);
    c.set_font(t.font->qfont);
    c.painter().setPen(color);
    c.painter().drawStaticText(at, t.text);
    if (!t.underline.isEmpty()) c.painter().fillRect(t.underline.translated(at), color);
}

}  // namespace lustrin::qt
