#include "PaintPrimitives.h"

#include <QBrush>
#include <QStyle>

#include <algorithm>
#include <array>
#include <cmath>

#include "hosting/Text.h"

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

Canvas::Canvas(QPainter& painter) : m_painter(painter) {
    m_painter.setClipping(false);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
}

namespace paint {

QColor system_color(SystemIndex index) {
    return host_color(lustrin::system_color(index));
}

void fill(QPainter& p, const QRect& r, const QColor& c, const QRect& clip) {
    const QRect visible = r & clip;
    if (!visible.isEmpty()) p.fillRect(visible, c);
}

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

void edge_3d(QPainter& p, const QRect& r, bool raised, const QRect& clip) {
    if (raised) {
        bevel(p, r, system_color(Highlight), system_color(DarkShadow), clip);
        bevel(p, r.adjusted(1, 1, -1, -1), system_color(Light), system_color(Shadow), clip);
    } else {
        bevel(p, r, system_color(Shadow), system_color(Highlight), clip);
        bevel(p, r.adjusted(1, 1, -1, -1), system_color(DarkShadow), system_color(Light), clip);
    }
}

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

void arrow_button(QPainter& p, const QRect& r, Arrow direction, const QRect& clip) {
    fill(p, r, system_color(ButtonFace), clip);
    edge_3d(p, r, true, clip);
    arrow(p, r.center(), direction, system_color(ButtonText), clip);
}

ScrollBarParts scroll_bar_parts(const QRect& box, bool horizontal, int lo, int hi, int position,
                                bool upside_down) {
    ScrollBarParts parts;
    parts.horizontal = horizontal;
    const int length = horizontal ? box.width() : box.height();
    const int thickness = horizontal ? box.height() : box.width();
    if (length <= 0 || thickness <= 0) return parts;
    // A piece of the bar from `from` pixels along it, `size` long, across its whole thickness.
    const auto along = [&](int from, int size) {
        return horizontal ? QRect(box.x() + from, box.y(), size, box.height())
                          : QRect(box.x(), box.y() + from, box.width(), size);
    };
    const int side = std::min(thickness, length / 2);
    const int track = length - 2 * side;
    const QRect first = along(0, side), last = along(length - side, side);
    parts.towards_min = upside_down ? last : first;
    parts.towards_max = upside_down ? first : last;
    parts.track = along(side, track);
    const int thumb = std::min(thickness, track);
    // Fewer pixels than its two edges on each side take: no thumb.
    if (thumb < 4) return parts;
    if (hi < lo) std::swap(lo, hi);
    // The same rounding as the toolkit's own, so that a widget drawn here takes the pointer
    // where it shows its thumb.
    const int offset = QStyle::sliderPositionFromValue(lo, hi, std::clamp(position, lo, hi),
                                                       track - thumb, upside_down);
    parts.thumb = along(side + offset, thumb);
    const QRect before = along(side, offset);
    const QRect after = along(side + offset + thumb, track - offset - thumb);
    parts.min_page = upside_down ? after : before;
    parts.max_page = upside_down ? before : after;
    return parts;
}

namespace {

// The track's dither: a checkerboard of the track colour and the button face, one pixel a
// square, with the track colour where x + y + `phase` is even. Phased by the track's corner, the
// pattern starts the same way wherever the bar lies.
const QBrush& dither(int phase) {
    static const std::array<QBrush, 2> brushes = [] {
        std::array<QBrush, 2> b;
        for (int k = 0; k < 2; ++k) {
            QImage tile(2, 2, QImage::Format_RGB32);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    tile.setPixel(
                        x, y,
                        ((x + y + k) % 2 ? system_color(ButtonFace) : system_color(ScrollTrack))
                            .rgb());
            b[std::size_t(k)] = QBrush(tile);
        }
        return b;
    }();
    return brushes[std::size_t(phase & 1)];
}

void scroll_arrow(QPainter& p, const ScrollBarParts& parts, const QRect& r, bool enabled,
                  bool pressed, const QRect& clip) {
    if (r.isEmpty()) return;
    const bool first = parts.horizontal ? r.x() == parts.track.x() - r.width()
                                        : r.y() == parts.track.y() - r.height();
    const Arrow direction =
        parts.horizontal ? (first ? Arrow::Left : Arrow::Right) : (first ? Arrow::Up : Arrow::Down);
    fill(p, r, system_color(ButtonFace), clip);
    QPoint centre = r.center();
    if (pressed) {
        outline(p, r, system_color(Shadow), clip);
        centre += QPoint(1, 1);
    } else {
        edge_3d(p, r, true, clip);
    }
    const QRect inside = clip & r.adjusted(1, 1, -1, -1);
    if (enabled) {
        arrow(p, centre, direction, system_color(ButtonText), inside);
    } else {
        arrow(p, centre + QPoint(1, 1), direction, system_color(Highlight), inside);
        arrow(p, centre, direction, system_color(Shadow), inside);
    }
}

}  // namespace

void scroll_bar(QPainter& p, const ScrollBarParts& parts, bool enabled, ScrollPart pressed,
                const QRect& clip) {
    const QRect track = parts.track & clip;
    if (!track.isEmpty()) p.fillRect(track, dither((parts.track.x() + parts.track.y()) & 1));
    if (pressed == ScrollPart::MinPage) fill(p, parts.min_page, system_color(DarkShadow), clip);
    if (pressed == ScrollPart::MaxPage) fill(p, parts.max_page, system_color(DarkShadow), clip);
    scroll_arrow(p, parts, parts.towards_min, enabled, pressed == ScrollPart::TowardsMin, clip);
    scroll_arrow(p, parts, parts.towards_max, enabled, pressed == ScrollPart::TowardsMax, clip);
    if (!parts.thumb.isEmpty()) {
        fill(p, parts.thumb, system_color(ButtonFace), clip);
        edge_3d(p, parts.thumb, true, clip);
    }
}

void draw_natural(QPainter& p, const QImage& image, QPoint at, const QRect& clip) {
    const QRect target = QRect(at, image.size()) & clip;
    if (target.isEmpty()) return;
    p.drawImage(target, image, target.translated(-at));
}

}  // namespace paint

}  // namespace lustrin::qt
