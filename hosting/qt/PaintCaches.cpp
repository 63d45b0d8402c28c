#include "PaintCaches.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

#include "hosting/FocusOrder.h"
#include "hosting/Text.h"
#include "hosting/qt/ImageFiles.h"
#include "hosting/qt/PaintPrimitives.h"

namespace lustrin::qt {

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

bool is_opaque(const Picture& picture) {
    return std::all_of(picture.pixels().begin(), picture.pixels().end(),
                       [](std::uint32_t argb) { return (argb >> 24) == 0xFF; });
}

QImage device_image(const Picture& picture) {
    // Opaque pictures are blitted without blending, the others blend premultiplied.
    return to_qimage(picture).convertToFormat(
        is_opaque(picture) ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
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

void PaintCaches::next_update() {
    ++m_update;
    sweep();
}

const QImage& PaintCaches::image(const PictureRef& picture) {
    if (picture->pixels().size() <= kSharedPixels) {
        const std::uint64_t h = hash_pixels(*picture);
        auto [first, last] = m_shared_images.equal_range(h);
        for (auto it = first; it != last; ++it) {
            SharedImage& shared = it->second;
            if (shared.px_width == picture->px_width() && shared.pixels == picture->pixels()) {
                shared.used = m_update;
                return shared.image;
            }
        }
        auto it = m_shared_images.emplace(h, SharedImage{picture->px_width(), picture->pixels(),
                                                         device_image(*picture), m_update});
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

const PaintCaches::CachedFont& PaintCaches::font(const Font& font, float twips_per_pixel_y) {
    for (const auto& f : m_fonts)
        if (f->twips_per_pixel_y == twips_per_pixel_y && f->font == font) return *f;
    QFont qfont = device_font(font, twips_per_pixel_y);
    const int line_height = QFontMetrics(qfont).height();
    m_fonts.push_back(
        std::make_unique<CachedFont>(CachedFont{font, twips_per_pixel_y, qfont, line_height}));
    return *m_fonts.back();
}

const PaintCaches::CachedText& PaintCaches::text(const std::string& caption, const CachedFont& f,
                                                 int wrap_width, std::int16_t alignment,
                                                 bool access_key) {
    const TextView view{caption, &f, wrap_width, alignment, access_key};
    if (auto it = m_texts.find(view); it != m_texts.end()) {
        it->second.used = m_update;
        return it->second;
    }
    const AccessKey marked = access_key ? lustrin::access_key(caption) : AccessKey{};
    const QString shown = caption_text(access_key ? marked.shown : caption);
    QStaticText text(shown);
    text.setTextFormat(Qt::PlainText);
    text.setPerformanceHint(QStaticText::AggressiveCaching);
    // One line is aligned by the caller; without a width the layout has nothing to align in.
    QTextOption option((wrap_width >= 0 ? horizontal_alignment(alignment) : Qt::AlignLeft) |
                       Qt::AlignTop);
    option.setWrapMode(wrap_width >= 0 ? QTextOption::WordWrap : QTextOption::NoWrap);
    text.setTextOption(option);
    text.setTextWidth(wrap_width);
    text.prepare(QTransform(), f.qfont);
    ++m_texts_laid_out;
    QRectF underline;
    if (marked.underline >= 0) {
        // Where the marked character lies, laid out as the static text lays its lines out.
        const std::string_view all = marked.shown;
        const std::size_t at = character_offset(all, std::size_t(marked.underline));
        const auto from = int(caption_text(std::string(all.substr(0, at))).size());
        const auto to =
            int(caption_text(std::string(all.substr(
                                 0, character_offset(all, std::size_t(marked.underline) + 1))))
                    .size());
        QTextLayout layout(shown, f.qfont);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            if (wrap_width >= 0) line.setLineWidth(wrap_width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        const QTextLine line = layout.lineForTextPosition(from);
        if (line.isValid()) {
            const QFontMetricsF metrics(f.qfont);
            const qreal x0 = line.cursorToX(from), x1 = line.cursorToX(to);
            underline = QRectF(std::min(x0, x1), line.y() + line.ascent() + metrics.underlinePos(),
                               std::abs(x1 - x0), std::max<qreal>(1, metrics.lineWidth()));
        }
    }
    const auto [it, inserted] =
        m_texts.emplace(TextKey{caption, &f, wrap_width, alignment, access_key},
                        CachedText{&f, wrap_width, std::move(text), m_update, underline});
    return it->second;
}

void PaintCaches::sweep() {
    // Entries of pictures that are gone, and shared entries that the last updates did not draw,
    // are dropped once a cache has doubled since its last sweep, which keeps the sweeping cost
    // proportional to the growth.
    if (m_images.size() > 2 * m_images_swept_at + 16) {
        std::erase_if(m_images, [](const auto& entry) { return entry.second.picture.expired(); });
        m_images_swept_at = m_images.size();
    }
    const auto stale = [this](const auto& entry) { return entry.second.used + 1 < m_update; };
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
