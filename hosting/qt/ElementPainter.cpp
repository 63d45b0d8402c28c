#include "ElementPainter.h"

#include <QFontMetrics>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <cmath>

#include "hosting/Text.h"
#include "hosting/qt/ImageFiles.h"

namespace lustrin::qt {

namespace {

// The classic palette, by system colour index (the low byte of 0x800000nn).
constexpr std::array<QRgb, 31> kSystemColors = {
    0xC8C8C8,  // 0 scroll bar track
    0x000000,  // 1 desktop
    0x99B4D1,  // 2 active caption
    0xBFCDDB,  // 3 inactive caption
    0xF0F0F0,  // 4 menu
    0xFFFFFF,  // 5 window background
    0x646464,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0x000000,  // 9 caption text
    0xB4B4B4,  // 10 active border
    0xF4F7FC,  // 11 inactive border
    0xABABAB,  // 12 application workspace
    0x3399FF,  // 13 highlight
    0xFFFFFF,  // 14 highlighted text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey (disabled) text
    0x000000,  // 18 button text
    0x434E54,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 3D dark shadow
    0xE3E3E3,  // 22 3D light
    0x000000,  // 23 tooltip text
    0xFFFFE1,  // 24 tooltip background
    0x000000,  // 25 unused
    0x0066CC,  // 26 hot-tracked item
    0xB9D1EA,  // 27 active caption gradient
    0xD7E4F2,  // 28 inactive caption gradient
    0x3399FF,  // 29 menu highlight
    0xF0F0F0,  // 30 menu bar
};

QColor system_color(int index) {
    return host_color(lustrin::system_color(index));
}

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

// The single-line border of BorderStyle 1.
const QColor kFlatBorder(0x48, 0x55, 0x66);

void fill(QPainter& p, const QRect& r, const QColor& c, const QRect& clip) {
    const QRect visible = r & clip;
    if (!visible.isEmpty()) p.fillRect(visible, c);
}

// One pixel just inside `r`: `top_left` on the top and left edges, `bottom_right` on the others.
void bevel(QPainter& p, const QRect& r, const QColor& top_left, const QColor& bottom_right,
           const QRect& clip) {
    if (r.width() <= 0 || r.height() <= 0) return;
    fill(p, QRect(r.left(), r.top(), r.width() - 1, 1), top_left, clip);
    fill(p, QRect(r.left(), r.top() + 1, 1, r.height() - 2), top_left, clip);
    fill(p, QRect(r.left(), r.bottom(), r.width(), 1), bottom_right, clip);
    fill(p, QRect(r.right(), r.top(), 1, r.height() - 1), bottom_right, clip);
}

void outline(QPainter& p, const QRect& r, const QColor& c, const QRect& clip) {
    bevel(p, r, c, c, clip);
}

// The two-pixel edge of a raised button or a sunken edit box.
void edge_3d(QPainter& p, const QRect& r, bool raised, const QRect& clip) {
    if (raised) {
        bevel(p, r, system_color(Highlight), system_color(DarkShadow), clip);
        bevel(p, r.adjusted(1, 1, -1, -1), system_color(Light), system_color(Shadow), clip);
    } else {
        bevel(p, r, system_color(Shadow), system_color(Highlight), clip);
        bevel(p, r.adjusted(1, 1, -1, -1), system_color(DarkShadow), system_color(Light), clip);
    }
}

enum class Arrow { Up, Down, Left, Right };

// A small solid triangle, four pixels deep, centred on `c`.
void arrow(QPainter& p, QPoint c, Arrow direction, const QColor& color, const QRect& clip) {
    for (int i = 0; i < 4; ++i) {
        const int span = 7 - 2 * i;
        switch (direction) {
            case Arrow::Down:
                fill(p, QRect(c.x() - 3 + i, c.y() - 2 + i, span, 1), color, clip);
                break;
            case Arrow::Up:
                fill(p, QRect(c.x() - 3 + i, c.y() + 1 - i, span, 1), color, clip);
                break;
            case Arrow::Right:
                fill(p, QRect(c.x() - 2 + i, c.y() - 3 + i, 1, span), color, clip);
                break;
            case Arrow::Left:
                fill(p, QRect(c.x() + 1 - i, c.y() - 3 + i, 1, span), color, clip);
                break;
        }
    }
}

// A raised square button with an arrow, as at the ends of a scroll bar or in a combo box.
void arrow_button(QPainter& p, const QRect& r, Arrow direction, const QRect& clip) {
    fill(p, r, system_color(ButtonFace), clip);
    edge_3d(p, r, true, clip);
    arrow(p, r.center(), direction, system_color(ButtonText), clip);
}

// Draws `image` at its own size with its top-left corner at `at`, cut to `clip`; cutting the
// source instead of clipping the painter keeps the blit unscaled and the painter's state alone.
void draw_natural(QPainter& p, const QImage& image, QPoint at, const QRect& clip) {
    const QRect target = QRect(at, image.size()) & clip;
    if (target.isEmpty()) return;
    p.drawImage(target, image, target.translated(-at));
}

bool is_opaque(const Picture& picture) {
    return std::all_of(picture.pixels().begin(), picture.pixels().end(),
                       [](std::uint32_t argb) { return (argb >> 24) == 0xFF; });
}

// Captions keep the runtime's line breaks (CR LF, or either alone); QTextLayout breaks lines at
// the Unicode line separator only.
QString caption_text(const std::string& caption) {
    QString s = QString::fromUtf8(caption.data(), qsizetype(caption.size()));
    s.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    s.replace(QLatin1Char('\r'), QChar::LineSeparator);
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return s;
}

Qt::Alignment horizontal_alignment(std::int16_t alignment) {
    switch (alignment) {
        case 1:
            return Qt::AlignRight;
        case 2:
            return Qt::AlignHCenter;
        default:
            return Qt::AlignLeft;
    }
}

}  // namespace

QColor host_color(std::int32_t color) {
    const auto value = std::uint32_t(color);
    if (value & 0x80000000u) {
        const std::uint32_t index = value & 0x00FFFFFFu;
        return index < kSystemColors.size() ? QColor(kSystemColors[index]) : QColor(Qt::black);
    }
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QFont device_font(const Font& font, float twips_per_pixel_y) {
    QString family = QString::fromStdString(font.name);
    if (equals_ignore_case(font.name, "MS Sans Serif"))
        family = QStringLiteral("Liberation Sans");
    else if (equals_ignore_case(font.name, "Arial Narrow"))
        family = QStringLiteral("Liberation Sans Narrow");
    QFont f(family);
    f.setStyleHint(QFont::SansSerif);
    // Points are 20 twips. Any size is stored, NaN and 1E+38 included: the pixel size is held to
    // what a glyph can be before it is made an int.
    const double px = double(font.size) * 20.0 / double(twips_per_pixel_y);
    f.setPixelSize(px >= 1 ? int(std::lround(std::min(px, 2048.0))) : 1);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    // The Liberation faces match the advances of the faces that layouts were designed with;
    // kerning would make captions narrower than their designers saw them.
    f.setKerning(false);
    return f;
}

ElementPainter::ElementPainter() : m_scale(15.0f, 15.0f) {}
ElementPainter::~ElementPainter() = default;

void ElementPainter::paint_form(QPainter& painter, HostForm& form, const QRect& area) {
    paint_element(painter, form.client(), QPoint(0, 0), area);
}

void ElementPainter::paint_element(QPainter& p, Element& element, QPoint at, const QRect& area) {
    m_scale = DeviceScale::current();
    m_painter_font = nullptr;
    m_clipping = false;
    p.setClipping(false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A paint over a part of an element that the current update has already painted starts the
    // next update; so does one past a handful of pieces, which bounds an update's length when the
    // paints never meet (a window whose changes are all in different places).
    const QRect piece = area.translated(-at);
    constexpr std::size_t kMaxPieces = 16;
    const bool repeated =
        m_update.size() >= kMaxPieces ||
        std::any_of(m_update.begin(), m_update.end(), [&](const Piece& done) {
            return done.element == &element && done.area.intersects(piece);
        });
    if (repeated || m_paint == 0) {
        ++m_paint;
        m_update.clear();
        sweep();
    }
    m_update.push_back({&element, piece});
    if (!element.visible()) return;
    m_painted = &element;
    const QRect box(at, m_scale.box(element, QPoint(0, 0)).size());
    const QRect clip = box & area;
    if (!clip.isEmpty()) draw(p, element, box, clip, QRect());
    unclip(p);
}

const QFont& ElementPainter::font(const Font& font) {
    m_scale = DeviceScale::current();
    return cached_font(font).qfont;
}

void ElementPainter::clip_to(QPainter& p, const QRect& clip) {
    if (m_clipping && m_clip == clip) return;
    p.setClipRect(clip);
    m_clip = clip;
    m_clipping = true;
}

void ElementPainter::unclip(QPainter& p) {
    if (!m_clipping) return;
    p.setClipping(false);
    m_clipping = false;
}

void ElementPainter::draw(QPainter& p, Element& e, const QRect& box, const QRect& clip,
                          const QRect& cover) {
    // What an element draws of its own stays in its box; where the box is partly hidden the
    // painter clips. Children set their own clip afterwards.
    const bool partly_hidden = clip != box;
    if (partly_hidden) clip_to(p, clip);
    switch (e.kind()) {
        case ElementKind::Form:
        case ElementKind::Surface:
        case ElementKind::PictureBox: {
            // The children are listed first, so that the background is filled only where none
            // of them covers it.
            const std::size_t first = m_items.size();
            const QRect client = m_scale.client(e, box);
            const QRect inner = list_children(e, client.topLeft(), clip & client, cover);
            draw_container(p, e, box, clip, inner);
            unclip(p);
            draw_listed(p, first);
            return;
        }
        case ElementKind::Image:
            draw_picture(p, e, box, clip);
            break;
        case ElementKind::Label:
            draw_label(p, e, box, clip);
            break;
        case ElementKind::Shape:
            // A thicker outline grows inwards from the shape's box.
            for (int i = 0, n = e.border_width();
                 i < n && 2 * i < std::min(box.width(), box.height()); ++i)
                outline(p, box.adjusted(i, i, -i, -i), host_color(e.border_color()), clip);
            break;
        case ElementKind::Frame:
            // A frame's widget paints the frame and what it holds.
            if (m_skip_widgets && &e != m_painted && e.root().kind() == ElementKind::Form) {
                unclip(p);
                return;
            }
            draw_frame(p, e, box, clip);
            break;
        case ElementKind::TextBox:
            if (!m_skip_widgets) draw_edit(p, e, box, clip, false);
            break;
        case ElementKind::ComboBox:
            if (!m_skip_widgets) draw_edit(p, e, box, clip, true);
            break;
        case ElementKind::ScrollBar:
            if (!m_skip_widgets) draw_scroll_bar(p, e, box, clip);
            break;
        case ElementKind::Button:
            if (!m_skip_widgets) draw_button(p, e, box, clip);
            break;
        case ElementKind::Control: {
            // A picture strip or any other object without a surface shows nothing.
            auto* client = dynamic_cast<ExtenderClient*>(e.object().get());
            if (!client) break;
            Element& surface = client->surface();
            if (!surface.visible()) break;
            const std::size_t first = m_items.size();
            const QRect inner = m_scale.client(surface, box);
            const QRect covered = list_children(surface, inner.topLeft(), clip & inner, cover);
            draw_container(p, surface, box, clip, covered);
            unclip(p);
            draw_listed(p, first);
            return;
        }
    }
    unclip(p);
    if (e.children().empty()) return;
    const std::size_t first = m_items.size();
    const QRect client = m_scale.client(e, box);
    list_children(e, client.topLeft(), clip & client, cover);
    draw_listed(p, first);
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
            auto* client = dynamic_cast<ExtenderClient*>(e.object().get());
            return client && client->surface().visible();
        }
        default:
            return false;
    }
}

namespace {

std::int64_t area(const QRect& r) {
    return r.isEmpty() ? 0 : std::int64_t(r.width()) * r.height();
}

}  // namespace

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

void ElementPainter::draw_listed(QPainter& p, std::size_t first) {
    // Drawing an item lists its own children after the end: read each one by its index.
    for (std::size_t i = first; i < m_items.size(); ++i) {
        const Item item = m_items[i];
        if (!item.cover.contains(item.clip))
            draw(p, *item.element, item.box, item.clip, item.cover);
    }
    m_items.resize(first);
}

void ElementPainter::draw_container(QPainter& p, const Element& e, const QRect& box,
                                    const QRect& clip, const QRect& cover) {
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
        draw_natural(p, image(e.picture()), client.topLeft(), clip & client);
    }
    if (e.border_style() == 1) outline(p, box, kFlatBorder, clip);
}

void ElementPainter::draw_picture(QPainter& p, const Element& e, const QRect& box,
                                  const QRect& clip) {
    if (e.picture()) {
        const QImage& img = image(e.picture());
        if (!e.stretch())
            draw_natural(p, img, box.topLeft(), clip);
        else if (!box.isEmpty())
            p.drawImage(box, img);  // nearest neighbour: smooth transforms are off
    }
    if (e.border_style() == 1) outline(p, box, kFlatBorder, clip);
}

void ElementPainter::draw_label(QPainter& p, Element& e, const QRect& box, const QRect& clip) {
    if (!e.transparent()) p.fillRect(clip, host_color(e.back_color()));
    if (!e.caption().empty()) {
        const CachedText& t = text(e, e.word_wrap() ? box.width() : -1);
        int x = box.x();
        // A wrapped caption is aligned inside its width by the layout itself.
        if (t.wrap_width < 0) {
            const int spare = box.width() - int(std::ceil(t.text.size().width()));
            if (e.alignment() == 1) x += spare;
            if (e.alignment() == 2) x += spare / 2;
        }
        const QColor color = e.enabled() ? host_color(e.fore_color()) : system_color(GreyText);
        draw_caption(p, t, QPoint(x, box.y()), color, clip);
    }
    if (e.border_style() == 1) outline(p, box, kFlatBorder, clip);
}

void ElementPainter::draw_frame(QPainter& p, Element& e, const QRect& box, const QRect& clip) {
    const QColor back = host_color(e.back_color());
    p.fillRect(clip, back);
    // Without its border a frame is a plain box of its colour, and shows no caption.
    if (e.border_style() == 0) return;
    const CachedFont& f = cached_font(e.font());
    // The etched line runs through the middle of the caption's line.
    const int line_top = box.y() + f.line_height / 2;
    const QRect lines(box.x(), line_top, box.width() - 1, box.bottom() - line_top);
    outline(p, lines, system_color(Shadow), clip);
    outline(p, lines.translated(1, 1), system_color(Highlight), clip);
    if (e.caption().empty()) return;
    const CachedText& t = text(e, -1);
    const int text_width = int(std::ceil(t.text.size().width()));
    fill(p, QRect(box.x() + 6, box.y(), text_width + 4, f.line_height), back, clip);
    const QColor color = e.enabled() ? host_color(e.fore_color()) : system_color(GreyText);
    draw_caption(p, t, QPoint(box.x() + 8, box.y()), color, clip);
}

void ElementPainter::draw_edit(QPainter& p, Element& e, const QRect& box, const QRect& clip,
                               bool combo) {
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
    const CachedText& t = text(e, -1);
    // One line: a text box's caption sits at the top, a combo box's in the middle.
    const int y = combo ? inner.y() + (inner.height() - cached_font(e.font()).line_height) / 2
                        : inner.y() + 1;
    const QColor color = e.enabled() ? host_color(e.fore_color()) : system_color(GreyText);
    draw_caption(p, t, QPoint(inner.x() + 1, y), color, clip & inner);
}

void ElementPainter::draw_button(QPainter& p, Element& e, const QRect& box, const QRect& clip) {
    p.fillRect(clip, host_color(e.back_color()));
    edge_3d(p, box, true, clip);
    if (e.caption().empty()) return;
    const CachedText& t = text(e, -1);
    const QSizeF size = t.text.size();
    const QPoint at(box.x() + (box.width() - int(std::ceil(size.width()))) / 2,
                    box.y() + (box.height() - int(std::ceil(size.height()))) / 2);
    const QColor color = e.enabled() ? host_color(e.fore_color()) : system_color(GreyText);
    draw_caption(p, t, at, color, clip.adjusted(2, 2, -2, -2) & box.adjusted(2, 2, -2, -2));
}

void ElementPainter::draw_scroll_bar(QPainter& p, const Element& e, const QRect& box,
                                     const QRect& clip) {
    p.fillRect(clip, system_color(ScrollTrack));
    if (box.width() >= box.height()) {
        const int side = std::min(box.height(), box.width() / 2);
        arrow_button(p, QRect(box.x(), box.y(), side, box.height()), Arrow::Left, clip);
        arrow_button(p, QRect(box.right() - side + 1, box.y(), side, box.height()), Arrow::Right,
                     clip);
    } else {
        const int side = std::min(box.width(), box.height() / 2);
        arrow_button(p, QRect(box.x(), box.y(), box.width(), side), Arrow::Up, clip);
        arrow_button(p, QRect(box.x(), box.bottom() - side + 1, box.width(), side), Arrow::Down,
                     clip);
    }
}

void ElementPainter::draw_caption(QPainter& p, const CachedText& t, QPoint at, const QColor& color,
                                  const QRect& clip) {
    if (clip.isEmpty()) return;
    const QRect extent(at, t.text.size().toSize() + QSize(1, 1));
    if (!clip.contains(extent)) clip_to(p, clip);
    if (m_painter_font != &t.font->qfont) {
        p.setFont(t.font->qfont);
        m_painter_font = &t.font->qfont;
    }
    p.setPen(color);
    p.drawStaticText(at, t.text);
}

namespace {

// Pictures of up to this many pixels are kept by their pixels: hashing them at each draw costs
// less than an image per element would.
constexpr std::size_t kSharedPixels = 64 * 64;

std::uint64_t hash_pixels(const Picture& picture) {
    // FNV-1a over the width and the pixels; equal hashes are compared pixel by pixel.
    std::uint64_t h = 0xcbf29ce484222325u ^ std::uint64_t(picture.px_width());
    for (const std::uint32_t argb : picture.pixels()) h = (h ^ argb) * 0x100000001b3u;
    return h;
}

QImage device_image(const Picture& picture) {
    // Opaque pictures are blitted without blending, the others blend premultiplied.
    return to_qimage(picture).convertToFormat(
        is_opaque(picture) ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

const QImage& ElementPainter::image(const PictureRef& picture) {
    if (picture->pixels().size() <= kSharedPixels) {
        const std::uint64_t h = hash_pixels(*picture);
        auto [first, last] = m_shared_images.equal_range(h);
        for (auto it = first; it != last; ++it) {
            SharedImage& shared = it->second;
            if (shared.px_width == picture->px_width() && shared.pixels == picture->pixels()) {
                shared.used = m_paint;
                return shared.image;
            }
        }
        auto it = m_shared_images.emplace(h, SharedImage{picture->px_width(), picture->pixels(),
                                                         device_image(*picture), m_paint});
        return it->second.image;
    }
    auto [it, inserted] = m_images.try_emplace(picture.get());
    CachedImage& cached = it->second;
    // While the picture that was cached lives, no other can have its address.
    if (!inserted && !cached.picture.expired()) return cached.image;
    cached.picture = picture;
    cached.image = device_image(*picture);
    return cached.image;
}

const ElementPainter::CachedFont& ElementPainter::cached_font(const Font& font) {
    const float tpp = m_scale.twips_per_pixel_y();
    for (const auto& f : m_fonts)
        if (f->twips_per_pixel_y == tpp && f->font == font) return *f;
    QFont qfont = device_font(font, tpp);
    const int line_height = QFontMetrics(qfont).height();
    m_fonts.push_back(std::make_unique<CachedFont>(CachedFont{font, tpp, qfont, line_height}));
    return *m_fonts.back();
}

const ElementPainter::CachedText& ElementPainter::text(Element& e, int wrap_width) {
    const CachedFont& f = cached_font(e.font());
    const TextView view{e.caption(), &f, wrap_width, e.alignment()};
    if (auto it = m_texts.find(view); it != m_texts.end()) {
        it->second.used = m_paint;
        return it->second;
    }
    QStaticText text(caption_text(e.caption()));
    text.setTextFormat(Qt::PlainText);
    text.setPerformanceHint(QStaticText::AggressiveCaching);
    // One line is aligned by the caller; without a width the layout has nothing to align in.
    QTextOption option((wrap_width >= 0 ? horizontal_alignment(e.alignment()) : Qt::AlignLeft) |
                       Qt::AlignTop);
    option.setWrapMode(wrap_width >= 0 ? QTextOption::WordWrap : QTextOption::NoWrap);
    text.setTextOption(option);
    text.setTextWidth(wrap_width);
    text.prepare(QTransform(), f.qfont);
    ++m_texts_laid_out;
    const auto [it, inserted] =
        m_texts.emplace(TextKey{e.caption(), &f, wrap_width, e.alignment()},
                        CachedText{&f, wrap_width, std::move(text), m_paint});
    return it->second;
}

void ElementPainter::sweep() {
    // Entries of pictures that are gone, and shared entries that the last updates did not draw,
    // are dropped once a cache has doubled since its last sweep, which keeps the sweeping cost
    // proportional to the growth.
    if (m_images.size() > 2 * m_images_swept_at + 16) {
        std::erase_if(m_images, [](const auto& entry) { return entry.second.picture.expired(); });
        m_images_swept_at = m_images.size();
    }
    const auto stale = [this](const auto& entry) { return entry.second.used + 1 < m_paint; };
    if (m_shared_images.size() > 2 * m_shared_images_swept_at + 16) {
        std::erase_if(m_shared_images, stale);
        m_shared_images_swept_at = m_shared_images.size();
    }
    if (m_texts.size() > 2 * m_texts_swept_at + 16) {
        std::erase_if(m_texts, stale);
        m_texts_swept_at = m_texts.size();
    }
}

}  // namespace lustrin::qt
