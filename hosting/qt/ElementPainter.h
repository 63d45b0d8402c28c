#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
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
#include "hosting/HostForm.h"
#include "hosting/Picture.h"
#include "hosting/qt/DeviceScale.h"

namespace lustrin::qt {

// A colour of the host's format: 0x00BBGGRR, or a system colour (high bit set, the index in the
// low byte) taken from a fixed classic palette. Unknown system colours are black.
QColor host_color(std::int32_t color);

// The font that draws a model font: "MS Sans Serif" with Liberation Sans, "Arial Narrow" with
// Liberation Sans Narrow, other names as they are; the size in points becomes pixels at the
// twips per pixel given (20 twips to the point), so text keeps its size against the twips of
// the layout whatever the screen's own resolution.
QFont device_font(const Font& font, float twips_per_pixel_y);

// Draws element trees: a container first (back colour, its picture at the top-left of its client
// area, a border), then its windowless children, then its windowed children, each layer bottom
// to top, placed from the container's client area (DeviceScale::client) and each clipped to it
// and to its own box. A constituent control draws the surface of the control inside. Painting
// reads the model and changes nothing.
//
// The painter keeps, between paints, the QImage of each picture, the fonts and the laid-out
// captions, so that a repaint converts and lays out nothing that has not changed. What is equal
// is kept once: small pictures by their pixels and captions by their text, font and width, so
// that a thousand bars that show the same skins and the same caption cost one entry each, not
// one per element. Large pictures are kept by identity (without keeping them alive). One painter
// serves one thread.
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
        std::uint64_t used;  // the paint that last drew it
    };
    struct CachedFont {
        Font font;
        float twips_per_pixel_y;
        QFont qfont;
        int line_height;
    };
    struct TextKey {
        std::string caption;
        const CachedFont* font;
        int wrap_width;  // -1: one line
        std::int16_t alignment;
    };
    struct TextView {
        std::string_view caption;
        const CachedFont* font;
        int wrap_width;
        std::int16_t alignment;
    };
    struct TextOrder {
        using is_transparent = void;
        static auto tied(const TextKey& k) {
            return std::tuple(std::string_view(k.caption), k.font, k.wrap_width, k.alignment);
        }
        static auto tied(const TextView& k) {
            return std::tuple(k.caption, k.font, k.wrap_width, k.alignment);
        }
        bool operator()(const auto& a, const auto& b) const { return tied(a) < tied(b); }
    };
    struct CachedText {
        const CachedFont* font;
        int wrap_width;  // -1: one line
        QStaticText text;
        std::uint64_t used;  // the paint that last drew it
    };

    // `cover`: a rectangle that something drawn later fills with opaque pixels (an element above
    // this one, or above one of its containers); what lies wholly under it is not drawn.
    void draw(QPainter& p, Element& e, const QRect& box, const QRect& clip, const QRect& cover);
    // Lists the visible children of `container` on m_items in the order they are drawn, each with
    // the cover of what is drawn after it, and returns the cover of them all (for the container's
    // own background). draw_listed draws the items from `first` and takes them off the list.
    QRect list_children(Element& container, QPoint origin, const QRect& clip, const QRect& cover);
    void draw_listed(QPainter& p, std::size_t first);
    // Whether an element fills every pixel of its visible part with an opaque colour.
    bool opaque(Element& e) const;
    void draw_container(QPainter& p, const Element& e, const QRect& box, const QRect& clip,
                        const QRect& cover);
    void draw_picture(QPainter& p, const Element& e, const QRect& box, const QRect& clip);
    void draw_label(QPainter& p, Element& e, const QRect& box, const QRect& clip);
    void draw_frame(QPainter& p, Element& e, const QRect& box, const QRect& clip);
    void draw_edit(QPainter& p, Element& e, const QRect& box, const QRect& clip, bool combo);
    void draw_button(QPainter& p, Element& e, const QRect& box, const QRect& clip);
    void draw_scroll_bar(QPainter& p, const Element& e, const QRect& box, const QRect& clip);
    // Draws the element's caption with its top-left corner at `at`; clips to `clip` where the
    // text would reach past it.
    void draw_caption(QPainter& p, const CachedText& text, QPoint at, const QColor& color,
                      const QRect& clip);

    // The painter's clip, set only while something would reach past the visible part of a box.
    void clip_to(QPainter& p, const QRect& clip);
    void unclip(QPainter& p);
    void sweep();

    const QImage& image(const PictureRef& picture);
    const CachedFont& cached_font(const Font& font);
    // The caption of `e` laid out in its font; `wrap_width` -1 keeps it on one line.
    const CachedText& text(Element& e, int wrap_width);

    struct Item {
        Element* element;
        QRect box, clip, cover;
    };
    std::vector<Item> m_items;  // a stack of the containers being drawn, each one's children
    DeviceScale m_scale;        // the services' scale, read at the start of every paint
    // The number of the current update of the window. One update is several paints: the window
    // paints its area in pieces, and each frame of it is a widget of its own that paints with
    // this painter. The caches' ages count updates, so that what any paint of an update drew
    // stays cached for the next one.
    std::uint64_t m_paint = 0;
    struct Piece {
        const Element* element;
        QRect area;  // in the element's own pixels
    };
    std::vector<Piece> m_update;  // what the current update has painted so far
    std::uint64_t m_texts_laid_out = 0;
    std::unordered_map<const Picture*, CachedImage> m_images;
    std::unordered_multimap<std::uint64_t, SharedImage> m_shared_images;  // by a hash of pixels
    std::vector<std::unique_ptr<CachedFont>> m_fonts;
    std::map<TextKey, CachedText, TextOrder> m_texts;
    const QFont* m_painter_font = nullptr;
    bool m_clipping = false;
    bool m_skip_widgets = false;
    const Element* m_painted = nullptr;  // the element that paint_element was asked for
    QRect m_clip;
    std::size_t m_images_swept_at = 0;
    std::size_t m_shared_images_swept_at = 0;
    std::size_t m_texts_swept_at = 0;
};

}  // namespace lustrin::qt
