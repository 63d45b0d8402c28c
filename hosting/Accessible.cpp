#include "Accessible.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "FocusOrder.h"
#include "HostForm.h"
#include "Nesting.h"
#include "Text.h"
#include "UserControl.h"

namespace lustrin {

namespace {

// The next element outwards: the container, or for a surface the extender that holds it.
const Element* outer(const Element& e) {
    return e.parent() ? e.parent() : e.host();
}

bool takes_input(const Element& e) {
    for (const Element* x = &e; x; x = outer(*x))
        if (!x->enabled()) return false;
    return true;
}

std::weak_ptr<Element> weak_element(Element& e) {
    return std::static_pointer_cast<Element>(e.shared_from_this());
}

// The node of `e` as every element starts: its tool tip, whether it takes input and has the
// focus.
AccessibleNode node_of(Element& e, AccessibleRole role, const AccessibleView& view) {
    AccessibleNode n;
    n.role = role;
    n.element = weak_element(e);
    n.description = e.tooltip();
    if (!takes_input(e)) n.states |= AccessibleUnavailable;
    if (view.focus == &e) n.states |= AccessibleFocused;
    return n;
}

bool has_focused(const std::vector<AccessibleNode>& nodes) {
    for (const AccessibleNode& n : nodes)
        if ((n.states & AccessibleFocused) || has_focused(n.children)) return true;
    return false;
}

std::string value_text(std::int32_t v) {
    return std::to_string(v);
}

class Describer {
public:
    explicit Describer(const AccessibleView& view) : m_view(view) {}

    std::optional<AccessibleNode> element(Element& e, int depth);

    // The children of the container `e` that show something. On a form, those that the order
    // lists come first and in its order, then the rest as they are stacked; a control's surface
    // keeps its stacking.
    std::vector<AccessibleNode> children(Element& e, int depth);

private:
    std::optional<AccessibleNode> control(Element& extender, int depth);
    // Where each control stands in the order, made on the first form container described.
    const std::unordered_map<const Element*, std::size_t>& rank();

    const AccessibleView& m_view;
    std::optional<std::unordered_map<const Element*, std::size_t>> m_rank;
};

const std::unordered_map<const Element*, std::size_t>& Describer::rank() {
    if (!m_rank) {
        m_rank.emplace();
        for (std::size_t i = 0; i < m_view.order.size(); ++i) m_rank->emplace(m_view.order[i], i);
    }
    return *m_rank;
}

std::vector<AccessibleNode> Describer::children(Element& e, int depth) {
    std::vector<Element*> shown;
    for (const auto& child : e.children())
        if (child->visible()) shown.push_back(child.get());
    if (e.root().kind() == ElementKind::Form) {
        const auto& ranks = rank();
        std::stable_sort(shown.begin(), shown.end(), [&](const Element* a, const Element* b) {
            const auto ra = ranks.find(a), rb = ranks.find(b);
            const std::size_t na = ra == ranks.end() ? SIZE_MAX : ra->second;
            const std::size_t nb = rb == ranks.end() ? SIZE_MAX : rb->second;
            return na < nb;
        });
    }
    std::vector<AccessibleNode> nodes;
    for (Element* child : shown)
        if (auto n = element(*child, depth + 1)) nodes.push_back(std::move(*n));
    return nodes;
}

std::optional<AccessibleNode> Describer::element(Element& e, int depth) {
    if (!e.visible()) return std::nullopt;
    // A form's elements nest at most max_levels deep and a control's layout is built within
    // the same limit; a tree deeper than that is no tree this walk was made for.
    if (depth > max_nesting_depth) return std::nullopt;
    switch (e.kind()) {
        case ElementKind::Label: {
            AccessibleNode n = node_of(e, AccessibleRole::StaticText, m_view);
            n.name = caption_text(e.caption());
            return n;
        }
        case ElementKind::Image: {
            AccessibleNode n = node_of(e, AccessibleRole::Graphic, m_view);
            return n;
        }
        case ElementKind::PictureBox: {
            AccessibleNode n = node_of(e, AccessibleRole::Graphic, m_view);
            n.children = children(e, depth);
            return n;
        }
        case ElementKind::Frame: {
            AccessibleNode n = node_of(e, AccessibleRole::Grouping, m_view);
            n.name = caption_text(e.caption());
            n.children = children(e, depth);
            return n;
        }
        case ElementKind::TextBox: {
            AccessibleNode n = node_of(e, AccessibleRole::Text, m_view);
            n.states |= AccessibleFocusable;
            // A password field is read as it shows: its character for each one of the text.
            if (e.password_char().empty()) {
                n.value = e.caption();
            } else {
                for (std::size_t i = character_count(e.caption()); i > 0; --i)
                    n.value += e.password_char();
            }
            return n;
        }
        case ElementKind::ComboBox: {
            AccessibleNode n = node_of(e, AccessibleRole::ComboBox, m_view);
            n.states |= AccessibleFocusable;
            n.value = e.caption();
            return n;
        }
        case ElementKind::ScrollBar: {
            AccessibleNode n = node_of(e, AccessibleRole::ScrollBar, m_view);
            n.states |= AccessibleFocusable;
            n.value = value_text(e.value());
            // A bar whose Min exceeds its Max runs the other way; its range is the same.
            n.range =
                AccessibleRange{double(e.value()), double(std::min(e.scroll_min(), e.scroll_max())),
                                double(std::max(e.scroll_min(), e.scroll_max()))};
            return n;
        }
        case ElementKind::Button: {
            AccessibleNode n = node_of(e, AccessibleRole::PushButton, m_view);
            n.states |= AccessibleFocusable;
            n.name = caption_text(e.caption());
            n.press = click_action(e);
            return n;
        }
        case ElementKind::Control:
            return control(e, depth);
        case ElementKind::Shape:
        case ElementKind::Surface:
        case ElementKind::Form:
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<AccessibleNode> Describer::control(Element& extender, int depth) {
    UserControl* uc = control_of(extender);
    if (!uc) return std::nullopt;  // a picture strip: nothing on the screen
    AccessibleNode n = node_of(extender, AccessibleRole::Pane, m_view);
    n.states |= AccessibleFocusable;
    n.children = children(uc->surface(), depth);
    // What the control's surface holds is its own look: of it only what the user reads or works.
    std::erase_if(n.children, [](const AccessibleNode& c) {
        return c.role == AccessibleRole::Graphic && c.children.empty();
    });
    uc->describe_accessible(n, m_view);
    // The focus on a piece of the surface that is no node of its own (a header's caption) is the
    // control's.
    if (m_view.focus && !(n.states & AccessibleFocused) && !has_focused(n.children))
        for (const Element* x = m_view.focus; x; x = outer(*x))
            if (x == &uc->surface()) n.states |= AccessibleFocused;
    return n;
}

// Where the tree holds the node of each element.
void index_nodes(AccessibleNode& n, std::unordered_map<const Element*, AccessibleNode*>& index) {
    if (auto e = n.element.lock()) index.emplace(e.get(), &n);
    for (AccessibleNode& c : n.children) index_nodes(c, index);
}

// What a label before it names: what has no text of its own to show, not what shows one (a
// frame's caption, a label) or holds what is named on its own (a frame's, a window's).
bool takes_label(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Window:
        case AccessibleRole::Grouping:
        case AccessibleRole::StaticText:
        case AccessibleRole::PageTab:
            return false;
        default:
            return true;
    }
}

// A tool tip that says the name again (a frame's toggle, named by its tip) would be read twice.
void drop_repeated_descriptions(AccessibleNode& n) {
    if (n.description == n.name) n.description.clear();
    for (AccessibleNode& c : n.children) drop_repeated_descriptions(c);
}

const AccessibleNode* window_namer(const AccessibleNode& n) {
    if (n.names_window && !n.name.empty()) return &n;
    for (const AccessibleNode& c : n.children)
        if (const AccessibleNode* found = window_namer(c)) return found;
    return nullptr;
}

}  // namespace

std::string_view accessible_role_name(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Window:
            return "window";
        case AccessibleRole::Pane:
            return "panel";
        case AccessibleRole::Grouping:
            return "grouping";
        case AccessibleRole::StaticText:
            return "label";
        case AccessibleRole::Graphic:
            return "image";
        case AccessibleRole::PushButton:
            return "push button";
        case AccessibleRole::Text:
            return "text";
        case AccessibleRole::ComboBox:
            return "combo box";
        case AccessibleRole::ScrollBar:
            return "scroll bar";
        case AccessibleRole::ProgressBar:
            return "progress bar";
        case AccessibleRole::PageTabList:
            return "page tab list";
        case AccessibleRole::PageTab:
            return "page tab";
    }
    return "unknown";
}

std::vector<std::string_view> accessible_state_names(std::uint16_t states) {
    static constexpr std::array<std::pair<std::uint16_t, std::string_view>, 5> names{{
        {AccessibleFocusable, "focusable"},
        {AccessibleFocused, "focused"},
        {AccessibleSelectable, "selectable"},
        {AccessibleSelected, "selected"},
        {AccessibleUnavailable, "unavailable"},
    }};
    std::vector<std::string_view> out;
    for (const auto& [bit, name] : names)
        if (states & bit) out.push_back(name);
    return out;
}

std::string caption_text(std::string_view caption) {
    std::string out;
    out.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // A '&' marks the character after it, and "&&" stands for one '&'; a last '&' is itself.
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        out += caption[i];
    }
    return out;
}

std::function<void()> click_action(Element& element) {
    return [weak = weak_element(element)] {
        const auto e = weak.lock();
        if (!e || !takes_input(*e)) return;
        if (ElementEventSink* sink = e->event_sink()) sink->element_event(*e, "Click", {});
    };
}

std::optional<AccessibleNode> describe_element(Element& element, const AccessibleView& view) {
    Describer d(view);
    return d.element(element, 0);
}

AccessibleNode describe_form(HostForm& form, const AccessibleView& view) {
    AccessibleView seen = view;
    // The form's controls as the focus visits them: inside a frame or box after it, each
    // container's by their TabIndex.
    std::vector<Element*> order;
    if (seen.order.empty()) {
        for (Element* e : tab_order(form.client()))
            if (&e->root() == &form.client()) order.push_back(e);
        seen.order = order;
    }
    Describer d(seen);
    Element& client = form.client();
    AccessibleNode window = node_of(client, AccessibleRole::Window, seen);
    window.name = form.caption();
    if (client.visible()) window.children = d.children(client, 0);

    // A label names the control after it that has no name of its own: the text box, combo box,
    // bar or tab list that the label stands before in the order.
    std::unordered_map<const Element*, AccessibleNode*> index;
    index_nodes(window, index);
    for (std::size_t i = 1; i < seen.order.size(); ++i) {
        const Element* before = seen.order[i - 1];
        if (before->kind() != ElementKind::Label || !before->visible()) continue;
        const auto it = index.find(seen.order[i]);
        if (it == index.end()) continue;
        AccessibleNode& n = *it->second;
        if (n.name.empty() && takes_label(n.role)) n.name = caption_text(before->caption());
    }
    if (const AccessibleNode* namer = window_namer(window)) window.name = namer->name;
    drop_repeated_descriptions(window);
    return window;
}

}  // namespace lustrin
