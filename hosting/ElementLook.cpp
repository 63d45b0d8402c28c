// How elements look: colours, borders, picture, font and alignment, kept in looks that elements
// share until one of them changes its own.
#include "Element.h"

#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "HostError.h"
#include "Picture.h"
#include "Services.h"

namespace lustrin {

namespace {

const Font& default_font() {
    static const Font& font = lasting_font(Font{});
    return font;
}

}  // namespace

const Font& lasting_font(const Font& font) {
    using Key = std::tuple<std::string, float, bool, bool, bool>;
    // Never destroyed, so that elements that outlive the statics of the program still find their
    // fonts.
    static auto& fonts = *new std::map<Key, Font>;
    Key key{font.name, font.size, font.bold, font.italic, font.underline};
    return fonts.try_emplace(std::move(key), font).first->second;
}

Element::Look* Element::default_look(ElementKind kind) {
    // One per kind of default: held by these statics for the process, so never written to.
    static Look* const plain = [] {
        auto* l = new Look;
        l->font = &default_font();
        return l;
    }();
    static Look* const window = [] {
        auto* l = new Look(*plain);
        l->back_color = SysWindowBackground;
        return l;
    }();
    // A frame has its etched border unless told otherwise.
    static Look* const frame = [] {
        auto* l = new Look(*plain);
        l->border_style = 1;
        return l;
    }();
    switch (kind) {
        case ElementKind::TextBox:
        case ElementKind::PictureBox:
        case ElementKind::ComboBox:
            return window;
        case ElementKind::Frame:
            return frame;
        default:
            return plain;
    }
}

Element::Look* Element::acquire(Look* look) {
    look->refs.fetch_add(1, std::memory_order_relaxed);
    return look;
}

void Element::release(Look* look) {
    if (look->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete look;
}

Element::Look& Element::own_look() {
    if (m_look->refs.load(std::memory_order_acquire) != 1) {
        Look* copy = new Look(*m_look);
        release(m_look);
        m_look = copy;
    }
    return *m_look;
}

void Element::share_look() {
    struct ByValue {
        static auto tied(const Look* l) {
            return std::tuple(l->font, l->picture.get(), l->back_color, l->fore_color,
                              l->border_color, l->border_style, l->alignment);
        }
        bool operator()(const Look* a, const Look* b) const { return tied(a) < tied(b); }
    };
    static std::mutex lock;
    // Never destroyed: its looks hold a reference each, for elements that outlive the statics.
    static auto& shared = *new std::set<Look*, ByValue>;
    const std::lock_guard hold(lock);
    auto [it, fresh] = shared.insert(m_look);
    if (fresh) {
        acquire(m_look);
    } else if (*it != m_look) {
        release(m_look);
        m_look = acquire(*it);
    }
}

void Element::set_back_color(std::int32_t c) {
    if (back_color() == c) return;
    own_look().back_color = c;
    changed();
}
void Element::set_fore_color(std::int32_t c) {
    if (fore_color() == c) return;
    own_look().fore_color = c;
    changed();
}
void Element::set_border_color(std::int32_t c) {
    if (border_color() == c) return;
    own_look().border_color = c;
    changed();
}
void Element::set_border_width(std::int16_t w) {
    if (w < 1 || w > 8192)
        throw HostError(err::InvalidPropertyValue,
                        "Invalid property value: BorderWidth is 1 to 8192 pixels");
    if (border_width() == w) return;
    rare().border_width = w;
    changed();
}
void Element::set_border_style(std::int16_t s) {
    if (border_style() == s) return;
    own_look().border_style = s;
    changed();
}

void Element::set_picture(PictureRef p) {
    if (picture() == p) return;
    changed(true);
    const Picture* const shown = p.get();
    own_look().picture = std::move(p);
    if (m_kind == ElementKind::Image && !m_stretch && shown) {
        // An image that does not stretch takes its picture's size, in its container's unit.
        const bool px = m_parent && m_parent->scale_mode() == ScaleMode::Pixels;
        const float sx = px ? 1.0f : services().twips_per_pixel_x();
        const float sy = px ? 1.0f : services().twips_per_pixel_y();
        m_width = float(shown->px_width()) * sx;
        m_height = float(shown->px_height()) * sy;
    }
    changed();
}
void Element::set_stretch(bool s) {
    if (m_stretch == s) return;
    m_stretch = s;
    if (!s && picture()) {
        auto p = picture();
        own_look().picture.reset();
        set_picture(std::move(p));
    }
    changed();
}
void Element::set_alignment(std::int16_t a) {
    if (a < 0 || a > 2)
        throw HostError(err::InvalidPropertyValue,
                        "Invalid property value: alignment is 0, 1 or 2");
    if (alignment() == a) return;
    own_look().alignment = a;
    changed();
}
void Element::set_transparent(bool t) {
    if (m_transparent == t) return;
    m_transparent = t;
    changed();
}
void Element::set_word_wrap(bool w) {
    if (m_word_wrap == w) return;
    m_word_wrap = w;
    changed();
}
void Element::set_font(Font f) {
    if (font() == f) return;
    own_look().font = &lasting_font(f);
    changed();
}

}  // namespace lustrin
