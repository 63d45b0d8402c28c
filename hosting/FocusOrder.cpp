#include "FocusOrder.h"

#include <algorithm>

#include "HostForm.h"
#include "UserControl.h"

namespace lustrin {

namespace {

// The surface of the user control that a constituent element holds, or nullptr (a picture strip,
// an element of another kind).
Element* surface_of(const Element& e) {
    if (e.kind() != ElementKind::Control) return nullptr;
    auto* client = dynamic_cast<ExtenderClient*>(e.object().get());
    return client ? &client->surface() : nullptr;
}

void walk(Element& container, std::vector<Element*>& out) {
    const auto& children = container.children();
    if (children.empty()) return;
    std::vector<Element*> order;
    order.reserve(children.size());
    for (const auto& c : children) order.push_back(c.get());
    std::stable_sort(order.begin(), order.end(), [](const Element* a, const Element* b) {
        return a->tab_index() < b->tab_index();
    });
    for (Element* c : order) {
        out.push_back(c);
        if (Element* surface = surface_of(*c))
            walk(*surface, out);
        else
            walk(*c, out);
    }
}

bool any_focus_inside(Element& surface) {
    for (Element* e : tab_order(surface))
        if (can_take_focus(*e)) return true;
    return false;
}

}  // namespace

Element* outer_element(const Element& e) {
    return e.parent() ? e.parent() : e.host();
}

bool shown_and_enabled(const Element& e) {
    for (const Element* x = &e; x; x = outer_element(*x))
        if (!x->visible() || !x->enabled()) return false;
    return true;
}

bool can_take_focus(const Element& e) {
    switch (e.kind()) {
        case ElementKind::TextBox:
        case ElementKind::ComboBox:
        case ElementKind::ScrollBar:
        case ElementKind::Button:
            break;
        case ElementKind::PictureBox:
        case ElementKind::Image:
            if (!e.tab_stop()) return false;
            break;
        case ElementKind::Control: {
            Element* surface = surface_of(e);
            if (!surface || !surface->can_get_focus() || any_focus_inside(*surface)) return false;
            break;
        }
        default:
            return false;
    }
    return shown_and_enabled(e);
}

bool takes_focus(const Element& e) {
    if (!e.tab_stop() || !can_take_focus(e)) return false;
    // Inside a control that is no stop for Tab, nothing is.
    for (const Element* x = outer_element(e); x; x = outer_element(*x))
        if (x->kind() == ElementKind::Control && !x->tab_stop()) return false;
    return true;
}

std::vector<Element*> tab_order(Element& root) {
    std::vector<Element*> out;
    walk(root, out);
    return out;
}

std::vector<Element*> focus_stops(Element& root) {
    std::vector<Element*> stops;
    for (Element* e : tab_order(root))
        if (takes_focus(*e)) stops.push_back(e);
    return stops;
}

Element* focus_holding(Element& e) {
    for (Element* x = &e; x; x = outer_element(*x))
        if (can_take_focus(*x)) return x;
    return nullptr;
}

AccessKey access_key(std::string_view caption) {
    AccessKey k;
    k.shown.reserve(caption.size());
    int characters = 0;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        const char c = caption[i];
        if (c == '&' && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != '&' && k.underline < 0) {
                k.underline = characters;
                const char m = caption[i];
                if (m >= 'a' && m <= 'z') k.key = std::int16_t(m - 'a' + 'A');
                if ((m >= 'A' && m <= 'Z') || (m >= '0' && m <= '9')) k.key = std::int16_t(m);
            }
        }
        k.shown += caption[i];
        // A character is counted where it starts: at any byte that does not continue a UTF-8
        // sequence.
        if ((static_cast<unsigned char>(caption[i]) & 0xC0) != 0x80) ++characters;
    }
    return k;
}

HostForm* form_of(Element& e) {
    for (Element* x = &e; x;) {
        Element& root = x->root();
        if (root.kind() == ElementKind::Form) return dynamic_cast<HostForm*>(root.event_sink());
        x = root.host();
    }
    return nullptr;
}

std::string focus_path(const Element& e) {
    std::string path = e.display_name();
    for (const Element* x = &e; x;) {
        Element& root = const_cast<Element*>(x)->root();
        x = root.host();
        if (x) path = x->display_name() + "." + path;
    }
    return path;
}

}  // namespace lustrin
