#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QStaticText>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "hosting/Element.h"
#include "hosting/Picture.h"

namespace lustrin::qt {

// What painting converts once and keeps between paints: the QImage of each picture, the device
// fonts and the laid-out captions, so that a repaint converts and lays out nothing that has not
// changed. What is equal is kept once: small pictures by their pixels and captions by their
// text, font and width, so that a thousand bars that show the same skins and the same caption
// cost one entry each, not one per element. Large pictures are kept by identity (without keeping
// them alive). Fonts are kept for the life of the caches, at a stable address.
//
// Entries age by updates of a window (next_update): what any paint of an update drew stays for
// the next one, and what two updates in a row did not draw may be dropped.
class PaintCaches {
public:
    struct CachedFont {
        Font font;
        float twips_per_pixel_y;
        QFont qfont;
        int line_height;
    };
    struct CachedText {
        const CachedFont* font;
        int wrap_width;  // -1: one line
        QStaticText text;
        std::uint64_t used;  // the update that last drew it
        // Under the character that an access key marks, from the text's top-left corner;
        // empty when none is.
        QRectF underline;
    };

    PaintCaches() = default;
    PaintCaches(const PaintCaches&) = delete;
    PaintCaches& operator=(const PaintCaches&) = delete;

    // Starts the next update, and drops what has gone stale once a cache has grown enough.
    void next_update();

    const QImage& image(const PictureRef& picture);
    const CachedFont& font(const Font& font, float twips_per_pixel_y);
    // `caption` laid out in `font`, aligned inside `wrap_width` when it wraps; -1 keeps it on
    // one line. With `access_key`, the caption's '&' marks are taken out and the character that
    // one marks is underlined (access_key in FocusOrder.h).
    const CachedText& text(const std::string& caption, const CachedFont& font, int wrap_width,
                           std::int16_t alignment, bool access_key = false);

    // How many captions have been laid out since the caches were made.
    std::uint64_t texts_laid_out() const { return m_texts_laid_out; }

private:
    struct CachedImage {
        std::weak_ptr<const Picture> picture;
        QImage image;
    };
    // A small picture's image, found by its pixels, which it keeps a copy of to compare with.
    struct SharedImage {
        int px_width;
        std::vector<std::uint32_t> pixels;
        QImage image;
        std::uint64_t used;  // the update that last drew it
    };
    struct TextKey {
        std::string caption;
        const CachedFont* font;
        int wrap_width;  // -1: one line
        std::int16_t alignment;
        bool access_key;
    };
    struct TextView {
        std::string_view caption;
        const CachedFont* font;
        int wrap_width;
        std::int16_t alignment;
        bool access_key;
    };
    // Found by a view, so that a lookup copies no caption.
    struct TextOrder {
        using is_transparent = void;
        static auto tied(const TextKey& k) {
            return std::tuple(std::string_view(k.caption), k.font, k.wrap_width, k.alignment,
                              k.access_key);
        }
        static auto tied(const TextView& k) {
            return std::tuple(k.caption, k.font, k.wrap_width, k.alignment, k.access_key);
        }
        bool operator()(const auto& a, const auto& b) const { return tied(a) < tied(b); }
    };

    void sweep();

    std::uint64_t m_update = 0;
    std::uint64_t m_texts_laid_out = 0;
    std::unordered_map<const Picture*, CachedImage> m_images;
    std::unordered_multimap<std::uint64_t, SharedImage> m_shared_images;  // by a hash of pixels
    std::vector<std::unique_ptr<CachedFont>> m_fonts;
    std::map<TextKey, CachedText, TextOrder> m_texts;
    std::size_t m_images_swept_at = 0;
    std::size_t m_shared_images_swept_at = 0;
    std::size_t m_texts_swept_at = 0;
};

}  // namespace lustrin::qt
