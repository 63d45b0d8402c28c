#include "Element.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "Dispatch.h"
#include "HostError.h"
#include "Picture.h"
#include "Services.h"
#include "Text.h"
#include "UserControl.h"

namespace lustrin {

namespace {

constexpr std::array<std::string_view, 12> kKindNames = {
    "Surface", "Form",    "Image",    "Label",     "Shape",  "PictureBox",
    "Frame",   "TextBox", "ComboBox", "ScrollBar", "Button", "Control",
};

// Extender members of a constituent control are answered by the element; the rest go to the
// object inside.
bool is_extender_member(DispId id);

}  // namespace

std::string_view element_kind_name(ElementKind kind) {
    return kKindNames[std::size_t(kind)];
}

ElementKind element_kind_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i)
        if (equals_ignore_case(kKindNames[i], name)) return ElementKind(i);
    if (equals_ignore_case(name, "CommandButton")) return ElementKind::Button;
    throw HostError(err::InvalidCall, "Unknown element kind '" + std::string(name) + "'");
}

namespace {

const std::string& empty_text() {
    static const std::string empty;
    return empty;
}

const Font& default_font() {
    static const Font& font = lasting_font(Font{});
    return font;
}

// Texts and fonts kept for the process: the few progids and fonts that elements use. Never
// destroyed, so that elements that outlive the statics of the program still find them.
const std::string& lasting_text(std::string_view text) {
    static auto& texts = *new std::set<std::string, std::less<>>;
    auto it = texts.find(text);
    if (it == texts.end()) it = texts.emplace(text).first;
    return *it;
}

}  // namespace

const Font& lasting_font(const Font& font) {
    using Key = std::tuple<std::string, float, bool, bool, bool>;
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

Element::Element(ElementKind kind, std::string name, int index)
    : m_name(new std::string(std::move(name))),
      m_look(acquire(default_look(kind))),
      m_index(std::int16_t(index)),
      m_kind(kind) {
    assert(index >= -1 && index <= 32767);
}

Element::Element(ElementKind kind, LastingName name, int index)
    : Element(kind, std::string(), index) {
    delete m_name;
    m_name = &name.text;
    m_lasting_name = true;
}

Element::~Element() {
    if (m_children)
        for (auto& c : m_children->list) {
            c->m_parent = nullptr;
            c->m_above = c->m_below = nullptr;
        }
    if (!m_lasting_name) delete m_name;
    release(m_look);
}

std::string Element::display_name() const {
    if (m_index < 0) return *m_name;
    return *m_name + "(" + std::to_string(m_index) + ")";
}

Element& Element::root() {
    Element* e = this;
    while (e->m_parent) e = e->m_parent;
    return *e;
}

const std::vector<std::shared_ptr<Element>>& Element::ordered_children() const {
    static const std::vector<std::shared_ptr<Element>> none;
    if (!m_children) return none;
    Children& kids = *m_children;
    if (!m_children_ordered) {
        std::vector<std::shared_ptr<Element>> list;
        list.reserve(kids.list.size());
        for (Element* top : kids.top)
            for (Element* e = top; e; e = e->m_below)
                list.push_back(std::static_pointer_cast<Element>(e->shared_from_this()));
        assert(list.size() == kids.list.size());
        // Into the same buffer: a loop still walking the children sees them reordered, as it
        // would after a move, rather than freed.
        std::move(list.begin(), list.end(), kids.list.begin());
        m_children_ordered = true;
    }
    return kids.list;
}

void Element::link(bool at_top) {
    Children& kids = *m_parent->m_children;
    const int l = layer();
    if (at_top) {
        m_above = nullptr;
        m_below = kids.top[l];
        (m_below ? m_below->m_above : kids.bottom[l]) = this;
        kids.top[l] = this;
    } else {
        m_below = nullptr;
        m_above = kids.bottom[l];
        (m_above ? m_above->m_below : kids.top[l]) = this;
        kids.bottom[l] = this;
    }
}

void Element::unlink() {
    Children& kids = *m_parent->m_children;
    const int l = layer();
    (m_above ? m_above->m_below : kids.top[l]) = m_below;
    (m_below ? m_below->m_above : kids.bottom[l]) = m_above;
    m_above = m_below = nullptr;
}

void Element::reserve_children(std::size_t count) {
    if (!m_children) m_children = std::make_unique<Children>();
    m_children->list.reserve(m_children->list.size() + count);
}

Element& Element::add_child(std::shared_ptr<Element> child) {
    assert(child && !child->m_parent);
    child->m_parent = this;
    if (!m_children) m_children = std::make_unique<Children>();
    Children& kids = *m_children;
    // A new child goes to the bottom of its layer. Appended to the vector, it is in its place
    // there too unless it is windowed and windowless siblings follow: then the next reader puts
    // the vector in order.
    child->link(false);
    if (child->windowed() && kids.top[1]) m_children_ordered = false;
    Element& ref = *child;
    kids.list.push_back(std::move(child));
    ++root().links().structure_changes;
    ref.changed();
    return ref;
}

void Element::remove_child(Element& child) {
    if (child.m_parent != this || !m_children) return;
    auto& list = m_children->list;
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &child; });
    assert(it != list.end());
    ++root().links().structure_changes;
    child.changed(true);
    if (ElementObserver* o = observer_of_tree()) o->element_removed(child);
    auto keep = *it;  // the child may be released here; its own children keep their pointers
    list.erase(it);   // the rest keeps its order, linked or not
    child.unlink();
    keep->m_parent = nullptr;
}

Element* Element::find(std::string_view name, int index) {
    if (m_index == index && equals_ignore_case(*m_name, name)) return this;
    for (auto& c : children())
        if (Element* e = c->find(name, index)) return e;
    return nullptr;
}

Element* Element::find_path(std::string_view display_name) {
    // The index is the last "(digits)": a name may hold parentheses of its own ("I((0)").
    const auto open = display_name.rfind('(');
    if (open == std::string_view::npos || display_name.back() != ')') return find(display_name);
    // Only "name(digits)": an index of -1 would find the plain element of that name. Anything
    // else in the parentheses is part of a plain name ("f(x)").
    const std::string_view inner = display_name.substr(open + 1, display_name.size() - open - 2);
    int index = -1;
    const auto [end, ec] = std::from_chars(inner.data(), inner.data() + inner.size(), index);
    if (ec != std::errc() || end != inner.data() + inner.size() || index < 0)
        return find(display_name);
    return find(display_name.substr(0, open), index);
}

std::vector<Element*> Element::descendants() {
    std::vector<Element*> out;
    for (auto& c : children()) {
        out.push_back(c.get());
        auto sub = c->descendants();
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

std::vector<std::string> Element::stack() const {
    std::vector<std::string> out;
    for (const auto& c : children()) out.push_back(c->display_name());
    return out;
}

void Element::zorder(std::int16_t position) {
    if (!m_parent) return;
    Children& kids = *m_parent->m_children;
    const bool to_top = position == 0;
    if ((to_top ? kids.top : kids.bottom)[layer()] == this) return;
    unlink();
    link(to_top);
    m_parent->m_children_ordered = false;
    changed();
}

void Element::set_left(float v) {
    move(v, m_top, m_width, m_height);
}
void Element::set_top(float v) {
    move(m_left, v, m_width, m_height);
}
void Element::set_width(float v) {
    move(m_left, m_top, v, m_height);
}
void Element::set_height(float v) {
    move(m_left, m_top, m_width, v);
}
// One change however many of the four values differ: one repaint, and one Resize for the
// control inside an extender, which never sees a size that is half old and half new.
void Element::move(float left, float top, float width, float height) {
    const bool resized = width != m_width || height != m_height;
    if (!resized && left == m_left && top == m_top) return;
    // Written so that NaN fails too.
    if (!(width >= 0) || std::isinf(width))
        throw HostError(err::InvalidPropertyValue,
                        "Invalid property value: a width is a number, never negative");
    if (!(height >= 0) || std::isinf(height))
        throw HostError(err::InvalidPropertyValue,
                        "Invalid property value: a height is a number, never negative");
    if (!std::isfinite(left) || !std::isfinite(top))
        throw HostError(err::InvalidPropertyValue, "Invalid property value: a place is a number");
    changed(true);
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    changed();
    if (resized && m_kind == ElementKind::Control)
        if (auto* client = dynamic_cast<ExtenderClient*>(object().get()))
            client->extender_resized(*this);
}

void Element::set_visible(bool v) {
    if (m_visible == v) return;
    changed(true);
    m_visible = v;
    changed();
}
void Element::set_enabled(bool v) {
    if (m_enabled == v) return;
    m_enabled = v;
    changed();
}
void Element::set_scale_mode(ScaleMode m) {
    if (m_scale_mode == m) return;
    m_scale_mode = m;
    changed();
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
const std::string& Element::caption() const {
    return m_caption ? *m_caption : empty_text();
}
void Element::set_caption(std::string text) {
    if (caption() == text) return;
    if (text.empty())
        m_caption.reset();
    else if (m_caption)
        *m_caption = std::move(text);
    else
        m_caption = std::make_unique<std::string>(std::move(text));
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
const std::string& Element::tooltip() const {
    return m_rare ? m_rare->tooltip : empty_text();
}
void Element::set_tooltip(std::string t) {
    if (m_rare || !t.empty()) rare().tooltip = std::move(t);
}
const std::string& Element::tag() const {
    return m_rare ? m_rare->tag : empty_text();
}
void Element::set_tag(std::string t) {
    if (m_rare || !t.empty()) rare().tag = std::move(t);
}
void Element::set_value(std::int32_t v) {
    if (value() == v) return;
    rare().value = v;
    changed();
}

namespace {

[[noreturn]] void invalid_value(const std::string& what) {
    throw HostError(err::InvalidPropertyValue, "Invalid property value: " + what);
}

}  // namespace

Element::Input& Element::input_data() {
    Rare& r = rare();
    if (!r.input) r.input = std::make_unique<Input>();
    return *r.input;
}

void Element::tell_event(std::string_view event) {
    if (ElementEventSink* sink = event_sink()) sink->element_event(*this, event, {});
}

void Element::set_text(std::string text, bool tell) {
    if (caption() == text) return;
    const bool edited = m_kind == ElementKind::TextBox || m_kind == ElementKind::ComboBox;
    if (edited && input()) {
        Input& in = input_data();
        in.sel_start = in.sel_length = 0;
        if (in.list_index >= 0 && in.list[std::size_t(in.list_index)] != text) in.list_index = -1;
    }
    set_caption(std::move(text));
    if (edited && tell) tell_event("Change");
}

std::int32_t Element::sel_start() const {
    if (!input()) return 0;
    return std::min(input()->sel_start, std::int32_t(character_count(caption())));
}
std::int32_t Element::sel_length() const {
    if (!input()) return 0;
    return std::min(input()->sel_length, std::int32_t(character_count(caption())) - sel_start());
}
void Element::set_sel_start(std::int32_t start) {
    if (start < 0) invalid_value("SelStart is never negative");
    const std::int32_t at = std::min(start, std::int32_t(character_count(caption())));
    if (!input() && at == 0) return;
    Input& in = input_data();
    in.sel_start = at;
    in.sel_length = 0;
    changed();
}
void Element::set_sel_length(std::int32_t length) {
    if (length < 0) invalid_value("SelLength is never negative");
    const std::int32_t n = std::min(length, std::int32_t(character_count(caption())) - sel_start());
    if (!input() && n == 0) return;
    Input& in = input_data();
    in.sel_start = sel_start();
    in.sel_length = n;
    changed();
}

const std::vector<std::string>& Element::list() const {
    static const std::vector<std::string> none;
    return input() ? input()->list : none;
}
void Element::add_item(std::string item, std::int32_t index) {
    Input& in = input_data();
    const auto count = std::int32_t(in.list.size());
    if (index < -1 || index > count)
        throw HostError(err::InvalidCall, "Invalid procedure call or argument: AddItem at " +
                                              std::to_string(index) + " of a list of " +
                                              std::to_string(count));
    const std::int32_t at = index < 0 ? count : index;
    in.list.insert(in.list.begin() + at, std::move(item));
    if (in.list_index >= at) ++in.list_index;
    changed();
}
void Element::remove_item(std::int32_t index) {
    Input& in = input_data();
    if (index < 0 || index >= std::int32_t(in.list.size()))
        throw HostError(err::InvalidCall,
                        "Invalid procedure call or argument: RemoveItem " + std::to_string(index));
    in.list.erase(in.list.begin() + index);
    if (in.list_index == index)
        in.list_index = -1;
    else if (in.list_index > index)
        --in.list_index;
    changed();
}
void Element::clear_list() {
    if (!input()) return;
    Input& in = input_data();
    in.list.clear();
    in.list_index = -1;
    changed();
}
std::int32_t Element::list_index() const {
    return input() ? input()->list_index : -1;
}
void Element::pick_list_item(std::int32_t index) {
    if (index < -1 || index >= std::int32_t(list().size()))
        invalid_value("ListIndex " + std::to_string(index) + " of a list of " +
                      std::to_string(list().size()));
    if (index == list_index()) return;
    input_data().list_index = index;
    // The text follows the item picked; no item picked leaves no text.
    set_caption(index < 0 ? std::string() : list()[std::size_t(index)]);
    changed();
}
void Element::set_list_index(std::int32_t index) {
    const std::int32_t was = list_index();
    pick_list_item(index);
    if (list_index() != was) tell_event("Click");
}
std::int16_t Element::combo_style() const {
    return input() ? input()->combo_style : 0;
}
void Element::set_combo_style(std::int16_t style) {
    if (style != 0 && style != 2) invalid_value("Style is 0 (editable text) or 2 (list only)");
    if (style == combo_style()) return;
    input_data().combo_style = style;
    changed();
}

std::int32_t Element::scroll_min() const {
    return input() ? input()->min : 0;
}
std::int32_t Element::scroll_max() const {
    return input() ? input()->max : 32767;
}
std::int32_t Element::small_change() const {
    return input() ? input()->small_change : 1;
}
std::int32_t Element::large_change() const {
    return input() ? input()->large_change : 1;
}
namespace {
constexpr std::int32_t kScrollLimit = 32767;
void check_scroll_number(std::int32_t v, const char* what) {
    if (v < -kScrollLimit - 1 || v > kScrollLimit)
        invalid_value(std::string(what) + " is from -32768 to 32767");
}
}  // namespace
void Element::set_scroll_min(std::int32_t v) {
    check_scroll_number(v, "Min");
    if (v == scroll_min()) return;
    input_data().min = v;
    changed();
    const auto [lo, hi] = std::minmax({scroll_min(), scroll_max()});
    if (value() < lo || value() > hi) set_scroll_value(std::clamp(value(), lo, hi));
}
void Element::set_scroll_max(std::int32_t v) {
    check_scroll_number(v, "Max");
    if (v == scroll_max()) return;
    input_data().max = v;
    changed();
    const auto [lo, hi] = std::minmax({scroll_min(), scroll_max()});
    if (value() < lo || value() > hi) set_scroll_value(std::clamp(value(), lo, hi));
}
void Element::set_small_change(std::int32_t v) {
    if (v < 0 || v > kScrollLimit) invalid_value("SmallChange is from 0 to 32767");
    if (v == small_change()) return;
    input_data().small_change = v;
    changed();
}
void Element::set_large_change(std::int32_t v) {
    if (v < 0 || v > kScrollLimit) invalid_value("LargeChange is from 0 to 32767");
    if (v == large_change()) return;
    input_data().large_change = v;
    changed();
}
void Element::set_scroll_value(std::int32_t v) {
    const auto [lo, hi] = std::minmax({scroll_min(), scroll_max()});
    if (v < lo || v > hi)
        invalid_value("Value " + std::to_string(v) + " is outside " + std::to_string(scroll_min()) +
                      " to " + std::to_string(scroll_max()));
    if (v == value()) return;
    set_value(v);
    tell_event("Change");
}

const ObjectRef& Element::object() const {
    static const ObjectRef none;
    return m_hosted ? m_hosted->object : none;
}
const std::string& Element::progid() const {
    return m_hosted ? *m_hosted->progid : empty_text();
}
void Element::set_object(ObjectRef o, std::string progid) {
    if (!m_hosted) m_hosted = std::make_unique<Hosted>();
    m_hosted->object = std::move(o);
    m_hosted->progid = &lasting_text(progid);
    changed();
}
Element::Links& Element::links() {
    if (!m_links) m_links = std::make_unique<Links>();
    return *m_links;
}
Element::Rare& Element::rare() {
    if (!m_rare) m_rare = std::make_unique<Rare>();
    return *m_rare;
}

std::shared_ptr<Element> Element::clone_settings(int new_index) const {
    auto e = m_lasting_name ? std::make_shared<Element>(m_kind, LastingName{*m_name}, new_index)
                            : std::make_shared<Element>(m_kind, *m_name, new_index);
    e->m_left = m_left;
    e->m_top = m_top;
    e->m_width = m_width;
    e->m_height = m_height;
    e->m_visible = m_visible;
    e->m_enabled = m_enabled;
    e->m_scale_mode = m_scale_mode;
    release(e->m_look);
    e->m_look = acquire(m_look);
    e->m_stretch = m_stretch;
    if (m_caption) e->m_caption = std::make_unique<std::string>(*m_caption);
    e->m_transparent = m_transparent;
    e->m_word_wrap = m_word_wrap;
    if (m_rare) e->m_rare = std::make_unique<Rare>(*m_rare);
    // The class without its object: the array makes a new one.
    if (m_hosted) e->m_hosted = std::make_unique<Hosted>(Hosted{nullptr, m_hosted->progid});
    return e;
}

ElementEventSink* Element::event_sink() {
    const Element& r = root();
    return r.m_links ? r.m_links->event_sink : nullptr;
}

ElementObserver* Element::observer_of_tree() {
    Element* e = this;
    for (;;) {
        while (e->m_parent) e = e->m_parent;
        if (!e->m_links) return nullptr;
        if (e->m_links->observer) return e->m_links->observer;
        if (!e->m_links->host) return nullptr;
        e = e->m_links->host;
    }
}

void Element::changed(bool before) {
    if (m_parent) {
        Element* root = m_parent;
        while (root->m_parent) root = root->m_parent;
        if (root->m_links && root->m_links->held) {
            root->m_links->held_changed = true;
            return;
        }
    }
    if (ElementObserver* o = observer_of_tree()) o->element_changed(*this, before);
}

Element::HeldChanges::HeldChanges(Element& root)
    : m_root(std::static_pointer_cast<Element>(root.shared_from_this())) {
    assert(!root.parent() && "changes are held on a root");
    ++m_root->links().held;
}

Element::HeldChanges::~HeldChanges() {
    Links& links = m_root->links();
    if (--links.held == 0 && links.held_changed) {
        links.held_changed = false;
        m_root->changed();
    }
}

// Late binding. Members of every kind share one table; the names are those that hosts use.
namespace {

enum : DispId {
    kName = 1,
    kIndex,
    kLeft,
    kTop,
    kWidth,
    kHeight,
    kVisible,
    kEnabled,
    kZOrder,
    kTag,
    kToolTipText,
    kMove,
    kExtenderLast = kMove,
    kBackColor = 100,
    kForeColor,
    kBorderColor,
    kBorderStyle,
    kScaleMode,
    kPicture,
    kStretch,
    kCaption,
    kAlignment,
    kBackStyle,
    kWordWrap,
    kFontName,
    kFontSize,
    kFontBold,
    kFontItalic,
    kFontUnderline,
    kValue,
    kText,
    kSelStart,
    kSelLength,
    kListCount,
    kListIndex,
    kList,
    kAddItem,
    kRemoveItem,
    kClear,
    kStyle,
    kMin,
    kMax,
    kSmallChange,
    kLargeChange,
    kBorderWidth = 160,
};

constexpr std::string_view kEnabled_name = "Enabled";

bool is_extender_member(DispId id) {
    return id >= kName && id <= kExtenderLast;
}

using E = Element;

template <class V>
using Get = std::function<V(E&)>;
template <class V>
using Let = std::function<void(E&, V)>;

Font with_font(const E& e, auto change) {
    Font f = e.font();
    change(f);
    return f;
}

Dispatch<Element> make_element_table() {
    return Dispatch<Element>("Element", "ElementEvents")
        .property_fn<std::string>("Name", kName, [](E& e) { return e.name(); })
        .property_fn<std::int16_t>("Index", kIndex, [](E& e) { return std::int16_t(e.index()); })
        .property_fn<float>(
            "Left", kLeft, [](E& e) { return e.left(); }, [](E& e, float v) { e.set_left(v); })
        .property_fn<float>(
            "Top", kTop, [](E& e) { return e.top(); }, [](E& e, float v) { e.set_top(v); })
        .property_fn<float>(
            "Width", kWidth, [](E& e) { return e.width(); }, [](E& e, float v) { e.set_width(v); })
        .property_fn<float>(
            "Height", kHeight, [](E& e) { return e.height(); },
            [](E& e, float v) { e.set_height(v); })
        .property_fn<VBool>(
            "Visible", kVisible, [](E& e) { return VBool(e.visible()); },
            [](E& e, VBool v) { e.set_visible(bool(v)); })
        .property_fn<VBool>(
            "Enabled", kEnabled, [](E& e) { return VBool(e.enabled()); },
            [](E& e, VBool v) { e.set_enabled(bool(v)); })
        .method_fn("ZOrder", kZOrder,
                   [](E& e, std::span<Variant> a) {
                       if (a.size() > 1) throw detail::wrong_argument_count("ZOrder");
                       const std::int16_t position =
                           a.empty() || a[0].is_empty() ? std::int16_t(0) : a[0].to_integer();
                       if (position != 0 && position != 1)
                           throw HostError(
                               err::InvalidCall,
                               "Invalid procedure call or argument: ZOrder takes 0 or 1");
                       e.zorder(position);
                       return Variant();
                   },
                   {ParamInfo{"Position", VarType::Integer, false}})
        .property_fn<std::string>(
            "Tag", kTag, [](E& e) { return e.tag(); },
            [](E& e, std::string v) { e.set_tag(std::move(v)); })
        .property_fn<std::string>(
            "ToolTipText", kToolTipText, [](E& e) { return e.tooltip(); },
            [](E& e, std::string v) { e.set_tooltip(std::move(v)); })
        .method_fn("Move", kMove,
                   [](E& e, std::span<Variant> a) {
                       if (a.empty() || a.size() > 4) throw detail::wrong_argument_count("Move");
                       e.move(a[0].to_single(), a.size() > 1 ? a[1].to_single() : e.top(),
                              a.size() > 2 ? a[2].to_single() : e.width(),
                              a.size() > 3 ? a[3].to_single() : e.height());
                       return Variant();
                   })
        .property_fn<std::int32_t>(
            "BackColor", kBackColor, [](E& e) { return e.back_color(); },
            [](E& e, std::int32_t v) { e.set_back_color(v); })
        .property_fn<std::int32_t>(
            "ForeColor", kForeColor, [](E& e) { return e.fore_color(); },
            [](E& e, std::int32_t v) { e.set_fore_color(v); })
        .property_fn<std::int32_t>(
            "BorderColor", kBorderColor, [](E& e) { return e.border_color(); },
            [](E& e, std::int32_t v) { e.set_border_color(v); })
        .property_fn<std::int16_t>(
            "BorderStyle", kBorderStyle, [](E& e) { return e.border_style(); },
            [](E& e, std::int16_t v) { e.set_border_style(v); })
        .property_fn<std::int16_t>(
            "BorderWidth", kBorderWidth, [](E& e) { return e.border_width(); },
            [](E& e, std::int16_t v) { e.set_border_width(v); })
        .property_fn<std::int16_t>(
            "ScaleMode", kScaleMode,
            [](E& e) { return std::int16_t(e.scale_mode() == ScaleMode::Pixels ? 3 : 1); },
            [](E& e, std::int16_t m) {
                if (m != 1 && m != 3)
                    throw HostError(err::InvalidPropertyValue,
                                    "Invalid property value: ScaleMode is 1 (twips) or 3 (pixels)");
                e.set_scale_mode(m == 3 ? ScaleMode::Pixels : ScaleMode::Twips);
            })
        .property_fn<PictureRef>(
            "Picture", kPicture, [](E& e) { return e.picture(); },
            [](E& e, PictureRef p) { e.set_picture(std::move(p)); })
        .property_fn<VBool>(
            "Stretch", kStretch, [](E& e) { return VBool(e.stretch()); },
            [](E& e, VBool v) { e.set_stretch(bool(v)); })
        .property_fn<std::string>(
            "Caption", kCaption, [](E& e) { return e.caption(); },
            [](E& e, std::string v) { e.set_caption(std::move(v)); })
        .property_fn<std::int16_t>(
            "Alignment", kAlignment, [](E& e) { return e.alignment(); },
            [](E& e, std::int16_t v) { e.set_alignment(v); })
        .property_fn<std::int16_t>(
            "BackStyle", kBackStyle, [](E& e) { return std::int16_t(e.transparent() ? 0 : 1); },
            [](E& e, std::int16_t v) { e.set_transparent(v == 0); })
        .property_fn<VBool>(
            "WordWrap", kWordWrap, [](E& e) { return VBool(e.word_wrap()); },
            [](E& e, VBool v) { e.set_word_wrap(bool(v)); })
        .property_fn<std::string>(
            "FontName", kFontName, [](E& e) { return e.font().name; },
            [](E& e, std::string v) { e.set_font(with_font(e, [&](Font& f) { f.name = v; })); })
        .property_fn<float>(
            "FontSize", kFontSize, [](E& e) { return e.font().size; },
            [](E& e, float v) { e.set_font(with_font(e, [&](Font& f) { f.size = v; })); })
        .property_fn<VBool>(
            "FontBold", kFontBold, [](E& e) { return VBool(e.font().bold); },
            [](E& e, VBool v) { e.set_font(with_font(e, [&](Font& f) { f.bold = bool(v); })); })
        .property_fn<VBool>(
            "FontItalic", kFontItalic, [](E& e) { return VBool(e.font().italic); },
            [](E& e, VBool v) { e.set_font(with_font(e, [&](Font& f) { f.italic = bool(v); })); })
        .property_fn<VBool>(
            "FontUnderline", kFontUnderline, [](E& e) { return VBool(e.font().underline); },
            [](E& e, VBool v) {
                e.set_font(with_font(e, [&](Font& f) { f.underline = bool(v); }));
            })
        .property_fn<std::int32_t>(
            "Value", kValue, [](E& e) { return e.value(); },
            [](E& e, std::int32_t v) {
                if (e.kind() == ElementKind::ScrollBar)
                    e.set_scroll_value(v);
                else
                    e.set_value(v);
            })
        .property_fn<std::string>(
            "Text", kText, [](E& e) { return e.caption(); },
            [](E& e, std::string v) { e.set_text(std::move(v)); })
        .property_fn<std::int32_t>(
            "SelStart", kSelStart, [](E& e) { return e.sel_start(); },
            [](E& e, std::int32_t v) { e.set_sel_start(v); })
        .property_fn<std::int32_t>(
            "SelLength", kSelLength, [](E& e) { return e.sel_length(); },
            [](E& e, std::int32_t v) { e.set_sel_length(v); })
        .property_fn<std::int32_t>("ListCount", kListCount,
                                   [](E& e) { return std::int32_t(e.list().size()); })
        .property_fn<std::int32_t>(
            "ListIndex", kListIndex, [](E& e) { return e.list_index(); },
            [](E& e, std::int32_t v) { e.set_list_index(v); })
        .method_fn("List", kList,
                   [](E& e, std::span<Variant> a) {
                       if (a.size() != 1) throw detail::wrong_argument_count("List");
                       const std::int32_t i = a[0].to_long();
                       if (i < -1)
                           throw HostError(381, "Invalid property array index: List(" +
                                                    std::to_string(i) + ")");
                       // Past the end, or -1, reads as an empty text.
                       if (i < 0 || std::size_t(i) >= e.list().size()) return Variant("");
                       return Variant(e.list()[std::size_t(i)]);
                   },
                   {ParamInfo{"Index", VarType::Long, false}})
        .method_fn(
            "AddItem", kAddItem,
            [](E& e, std::span<Variant> a) {
                if (a.empty() || a.size() > 2) throw detail::wrong_argument_count("AddItem");
                e.add_item(a[0].to_string(),
                           a.size() > 1 && !a[1].is_empty() ? a[1].to_long() : -1);
                return Variant();
            },
            {ParamInfo{"Item", VarType::String, false}, ParamInfo{"Index", VarType::Long, false}})
        .method_fn("RemoveItem", kRemoveItem,
                   [](E& e, std::span<Variant> a) {
                       if (a.size() != 1) throw detail::wrong_argument_count("RemoveItem");
                       e.remove_item(a[0].to_long());
                       return Variant();
                   },
                   {ParamInfo{"Index", VarType::Long, false}})
        .method_fn("Clear", kClear,
                   [](E& e, std::span<Variant> a) {
                       if (!a.empty()) throw detail::wrong_argument_count("Clear");
                       e.clear_list();
                       return Variant();
                   })
        .property_fn<std::int16_t>(
            "Style", kStyle, [](E& e) { return e.combo_style(); },
            [](E& e, std::int16_t v) { e.set_combo_style(v); })
        .property_fn<std::int32_t>(
            "Min", kMin, [](E& e) { return e.scroll_min(); },
            [](E& e, std::int32_t v) { e.set_scroll_min(v); })
        .property_fn<std::int32_t>(
            "Max", kMax, [](E& e) { return e.scroll_max(); },
            [](E& e, std::int32_t v) { e.set_scroll_max(v); })
        .property_fn<std::int32_t>(
            "SmallChange", kSmallChange, [](E& e) { return e.small_change(); },
            [](E& e, std::int32_t v) { e.set_small_change(v); })
        .property_fn<std::int32_t>(
            "LargeChange", kLargeChange, [](E& e) { return e.large_change(); },
            [](E& e, std::int32_t v) { e.set_large_change(v); });
}

// Built apart from the guard, so that what every call runs stays small enough to be inlined.
const Dispatch<Element>& element_table() {
    static const Dispatch<Element> table = make_element_table();
    return table;
}

}  // namespace

const TypeInfo& Element::type_info() const {
    return element_table().type_info();
}

Variant Element::invoke(DispId id, Call call, std::span<Variant> args) {
    // As by name: a constituent control's extender answers its own members and hands every other
    // DISPID (the default member among them) to the object inside.
    if (m_kind == ElementKind::Control && m_hosted && m_hosted->object && !is_extender_member(id))
        return m_hosted->object->invoke(id, call, args);
    return element_table().invoke(*this, id, call, args);
}

Variant Element::invoke_named(std::string_view name, Call call, std::span<Variant> args) {
    const MemberInfo* m = type_info().find(name);
    // A constituent control answers its extender's members itself and hands every other name
    // to the object inside. Enabled is the one extender member that a control may take over by
    // declaring its own: then the extender's Enabled is the control's.
    if (m_kind == ElementKind::Control && m_hosted && m_hosted->object &&
        (!m || !is_extender_member(m->dispid) ||
         (m->dispid == kEnabled && m_hosted->object->type_info().find(kEnabled_name))))
        return m_hosted->object->invoke(name, call, args);
    if (!m) return Object::invoke_named(name, call, args);
    return invoke(m->dispid, call, args);
}

}  // namespace lustrin
