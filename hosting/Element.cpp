// The element tree and its stacking order, an element's place and the state it keeps beside its
// look, and the notices that tell the tree's observer of changes.
#include "Element.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <set>

#include "HostError.h"
#include "Text.h"
#include "UserControl.h"

namespace lustrin {

namespace {

// The position in this table is the numeric value of the kind, and both lookups below cast on that
// basis. The order must therefore follow ElementKind exactly: value 0 is Surface and value 11 is
// Control.
constexpr std::array<std::string_view, 12> kKindNames = {
    "Surface", "Form",    "Image",    "Label",     "Shape",  "PictureBox",
    "Frame",   "TextBox", "ComboBox", "ScrollBar", "Button", "Control",
};

}  // namespace

// The value is used as an index without a check, so it must be one of the twelve named kinds.
std::string_view element_kind_name(ElementKind kind) {
    return kKindNames[std::size_t(kind)];
}

// Case is ignored. The names do not quite round-trip: "CommandButton" is accepted as an alias, but
// the kind it gives is named "Button".
ElementKind element_kind_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i)
        if (equals_ignore_case(kKindNames[i], name)) return ElementKind(i);
    if (equals_ignore_case(name, "CommandButton")) return ElementKind::Button;
    throw HostError(err::InvalidCall, "Unknown element kind '" + std::string(name) + "'");
}

namespace {

// Getters that return a reference need a string that outlives the call when an element has no text
// of its own.
const std::string& empty_text() {
    static const std::string empty;
    return empty;
}

// Texts kept for the process: the few progids that elements use. Never destroyed, so that
// elements that outlive the statics of the program still find them.
const std::string& lasting_text(std::string_view text) {
    // The transparent comparator lets the lookup take a string_view without building a string. Set
    // nodes do not move, so a reference handed out earlier stays valid as more texts are added.
    static auto& texts = *new std::set<std::string, std::less<>>;
    auto it = texts.find(text);
    if (it == texts.end()) it = texts.emplace(text).first;
    return *it;
}

}  // namespace

Element::Element(ElementKind kind, std::string name, int index)
    : m_name(new std::string(std::move(name))),
      m_look(acquire(default_look(kind))),
      m_index(std::int16_t(index)),
      m_kind(kind),
      m_tab_stop(tab_stop_by_default(kind)) {
    assert(index >= -1 && index <= 32767);
}

// The element keeps a pointer to the caller's string instead of a copy, so that string must
// outlive the element and its clones.
Element::Element(ElementKind kind, LastingName name, int index)
    : Element(kind, std::string(), index) {
    // The delegated constructor has allocated an empty name. It is freed before the pointer is
    // replaced, and the flag set below keeps the destructor from deleting the lasting one.
    delete m_name;
    m_name = &name.text;
    m_lasting_name = true;
}

Element::~Element() {
    // Children may be held by others and live on. They are cut loose here so that they keep no
    // pointer to this parent, nor to siblings that may be freed with the list.
    if (m_children)
        for (auto& c : m_children->list) {
            c->m_parent = nullptr;
            c->m_above = c->m_below = nullptr;
        }
    if (!m_lasting_name) delete m_name;
    release(m_look);
}

// An element "Label1" with index 3 shows as "Label1(3)", and one with index -1 as plain "Label1".
// find_path reads this form back.
std::string Element::display_name() const {
    if (m_index < 0) return *m_name;
    return *m_name + "(" + std::to_string(m_index) + ")";
}

// Gives the element itself when it has no parent. The climb stays within this tree and does not
// cross into the tree of a host, as observer_of_tree does.
Element& Element::root() {
    Element* e = this;
    while (e->m_parent) e = e->m_parent;
    return *e;
}

// The linked lists, one per layer, hold the true order; the vector is a copy of it that is renewed
// only when it is read. The result runs through layer 0 from top to bottom and then layer 1, so
// windowed children come before windowless ones.
const std::vector<std::shared_ptr<Element>>& Element::ordered_children() const {
    static const std::vector<std::shared_ptr<Element>> none;
    if (!m_children) return none;
    Children& kids = *m_children;
    if (!m_children_ordered) {
        std::vector<std::shared_ptr<Element>> list;
        list.reserve(kids.list.size());
        // The temporary list takes a second reference to each child, so that overwriting the slots
        // of the old vector one by one frees none of them.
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

// Needs m_parent set and the element in no list. The conditional assignments pick which pointer to
// fix: the neighbour's if there is one, otherwise the far end of the layer. In an empty layer both
// top and bottom end up as this element.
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

// The neighbours are joined over the gap: with A, B, C in a layer, taking out B makes C the one
// below A, and taking out A makes B the new top. m_parent must still be set and the layer must be
// the same as when the element was linked.
void Element::unlink() {
    Children& kids = *m_parent->m_children;
    const int l = layer();
    (m_above ? m_above->m_below : kids.top[l]) = m_below;
    (m_below ? m_below->m_above : kids.bottom[l]) = m_above;
    m_above = m_below = nullptr;
}

// The count is for children still to come, on top of those already in the list.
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
    child->m_tab_index = std::int16_t(std::min<std::size_t>(kids.list.size(), INT16_MAX));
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
    // The places after it close up.
    for (auto& c : list)
        if (c->m_tab_index > child.m_tab_index) --c->m_tab_index;
}

void Element::set_tab_index(std::int16_t index) {
    if (index < 0)
        throw HostError(err::InvalidPropertyValue,
                        "Invalid property value: TabIndex is never negative");
    if (!m_parent) {
        m_tab_index = 0;
        return;
    }
    // The siblings in their tab order without this one, then this one put at its new place and
    // every place counted again from 0.
    std::vector<Element*> order;
    order.reserve(m_parent->m_children->list.size());
    for (const auto& c : m_parent->m_children->list)
        if (c.get() != this) order.push_back(c.get());
    std::stable_sort(order.begin(), order.end(), [](const Element* a, const Element* b) {
        return a->m_tab_index < b->m_tab_index;
    });
    order.insert(order.begin() + std::min<std::ptrdiff_t>(index, std::ptrdiff_t(order.size())),
                 this);
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i]->m_tab_index = std::int16_t(std::min<std::size_t>(i, INT16_MAX));
}

// Depth first, starting with this element, and the first match wins. The index has to match
// exactly, so a search with -1 passes over the members of a control array with that name. Case is
// ignored in names.
Element* Element::find(std::string_view name, int index) {
    if (m_index == index && equals_ignore_case(*m_name, name)) return this;
    for (auto& c : children())
        if (Element* e = c->find(name, index)) return e;
    return nullptr;
}

// "Label1(2)" is split at position 6: one character stays between the parentheses and the search
// is for "Label1" with index 2.
Element* Element::find_path(std::string_view display_name) {
    // The index is the last "(digits)": a name may hold parentheses of its own ("I((0)").
    const auto open = display_name.rfind('(');
    // The npos test comes first and so covers an empty name, for which back() would be undefined.
    if (open == std::string_view::npos || display_name.back() != ')') return find(display_name);
    // Only "name(digits)": an index of -1 would find the plain element of that name. Anything
    // else in the parentheses is part of a plain name ("f(x)").
    const std::string_view inner = display_name.substr(open + 1, display_name.size() - open - 2);
    int index = -1;
    const auto [end, ec] = std::from_chars(inner.data(), inner.data() + inner.size(), index);
    // The number must fill the parentheses. "A()", "A(1x)", "A(-1)" and a number too large for an
    // int are therefore all searched as plain names, parentheses included.
    if (ec != std::errc() || end != inner.data() + inner.size() || index < 0)
        return find(display_name);
    return find(display_name.substr(0, open), index);
}

// Each element comes before its own descendants, and this element is not in the list. The pointers
// own nothing, so they last only as long as the elements stay alive.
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

// 0 means the top and any other value the bottom, in both cases within the element's own layer: a
// windowless element does not rise above a windowed one.
void Element::zorder(std::int16_t position) {
    if (!m_parent) return;
    Children& kids = *m_parent->m_children;
    const bool to_top = position == 0;
    // Already at that end, so nothing is relinked and no observer is told.
    if ((to_top ? kids.top : kids.bottom)[layer()] == this) return;
    unlink();
    link(to_top);
    // Only marks the vector as stale; the next call of ordered_children sorts it.
    m_parent->m_children_ordered = false;
    changed();
}

// The four place setters pass the other three values through unchanged, so the checks and notices
// of move() apply to them too.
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
    // NaN is unequal to everything, so it does not slip out through this shortcut but reaches the
    // checks below. Those checks come before the first write: a refused move leaves all four
    // values as they were.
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
    // Told before the values change, so that an observer can still read the place the element is
    // about to leave.
    changed(true);
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    changed();
    // Comes last, so that the client reads the new size from the element. Moving without resizing
    // does not call it, and an element without an object, or with one that is no ExtenderClient,
    // is passed over.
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

// The sink is that of the tree's root. Without one the event is dropped.
void Element::tell_event(std::string_view event) {
    if (ElementEventSink* sink = event_sink()) sink->element_event(*this, event, {});
}

const ObjectRef& Element::object() const {
    static const ObjectRef none;
    return m_hosted ? m_hosted->object : none;
}
const std::string& Element::progid() const {
    return m_hosted ? *m_hosted->progid : empty_text();
}
// The progid is stored as a pointer into the lasting texts. Here and in clone_settings it is set
// whenever Hosted is made, so progid() can follow it without a null check.
void Element::set_object(ObjectRef o, std::string progid) {
    if (!m_hosted) m_hosted = std::make_unique<Hosted>();
    m_hosted->object = std::move(o);
    m_hosted->progid = &lasting_text(progid);
    changed();
}
// For callers that need to write. Code that only asks tests m_links itself, so that elements
// without links do not get one allocated.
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
    e->m_tab_stop = m_tab_stop;
    e->m_can_get_focus = m_can_get_focus;
    if (m_rare) e->m_rare = std::make_unique<Rare>(*m_rare);
    // The class without its object: the array makes a new one.
    if (m_hosted) e->m_hosted = std::make_unique<Hosted>(Hosted{nullptr, m_hosted->progid});
    return e;
}

// Looks only at the root of this tree and does not go on to a host, unlike the search for an
// observer.
ElementEventSink* Element::event_sink() {
    const Element& r = root();
    return r.m_links ? r.m_links->event_sink : nullptr;
}

// Climbs to the root and takes its observer if it has one. Otherwise it goes on from the host
// element, which sits in another tree, and climbs again. The nearest observer wins; a root with
// neither observer nor host ends the search with null.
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

// While the root is held, notices from the elements below it, before and after alike, shrink to
// one flag. The root's own changes skip this test and go straight out, which is how the end of a
// hold gets its notice through.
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

// The shared pointer keeps the root alive until the hold ends, so the root must itself be owned by
// a shared_ptr. Holds nest by counting.
Element::HeldChanges::HeldChanges(Element& root)
    : m_root(std::static_pointer_cast<Element>(root.shared_from_this())) {
    assert(!root.parent() && "changes are held on a root");
    ++m_root->links().held;
}

Element::HeldChanges::~HeldChanges() {
    Links& links = m_root->links();
    // Only the outermost hold reports. Two nested holds with seven changes between them end in a
    // single notice on the root, and no notice if nothing changed. The flag is cleared first, so
    // the next hold starts afresh.
    if (--links.held == 0 && links.held_changed) {
        links.held_changed = false;
        m_root->changed();
    }
}

}  // namespace lustrin
