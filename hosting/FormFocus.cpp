// A host form's keyboard focus: which element has it, moving it in tab order, and what the
// elements and controls that it leaves and enters hear.
#include <algorithm>

#include "FocusOrder.h"
#include "HostForm.h"
#include "UserControl.h"

namespace lustrin {

namespace {

// What hears the focus come and go when `e` has it: `e` itself, then the extender of every
// control that holds it, innermost first.
std::vector<std::shared_ptr<Element>> holders(Element* e) {
    std::vector<std::shared_ptr<Element>> out;
    for (Element* x = e; x; x = outer_element(*x))
        if (x == e || x->kind() == ElementKind::Control)
            out.push_back(std::static_pointer_cast<Element>(x->shared_from_this()));
    return out;
}

void tell(Element& holder, std::string_view event) {
    if (UserControl* control = control_of(holder))
        control->deliver(event, {});
    else
        holder.tell_event(event);
}

}  // namespace

Element* HostForm::focus() const {
    return static_cast<Element*>(m_focus.lock().get());
}

bool HostForm::set_focus(Element& element) {
    if (!m_user_mode || m_unloaded || form_of(element) != this || !can_take_focus(element))
        return false;
    Element* was = focus();
    if (was == &element) return true;
    const auto entered = holders(&element);
    const auto in = [](const auto& list, const Object* o) {
        return std::any_of(list.begin(), list.end(), [&](const auto& x) {
            if constexpr (requires { x.lock(); })
                return x.lock().get() == o;
            else
                return x.get() == o;
        });
    };
    // What heard the focus come and does not hold it now, innermost first: what left the form
    // meanwhile hears nothing more.
    std::vector<std::shared_ptr<Element>> left;
    for (const auto& weak : m_heard)
        if (auto h = std::static_pointer_cast<Element>(weak.lock()))
            if (!in(entered, h.get()) && form_of(*h) == this) left.push_back(std::move(h));
    std::erase_if(m_heard, [&](const auto& weak) {
        const auto h = weak.lock();
        return !h || !in(entered, h.get());
    });
    m_focus = element.weak_from_this();
    notify([&](FormObserver& o) { o.focus_changed(*this, was, &element); });
    // A handler that moves the focus again tells the rest of this move's notices itself, as
    // its own.
    const auto moved_on = [&] { return focus() != &element; };
    for (const auto& h : left) {
        if (moved_on()) return true;
        tell(*h, ExtenderLostFocus);
    }
    std::size_t told = 0;
    for (const auto& h : entered) {
        if (in(m_heard, h.get())) continue;
        if (moved_on()) return true;
        // Kept innermost first: what enters lies inside what still holds the focus.
        m_heard.insert(m_heard.begin() + std::ptrdiff_t(told++), h);
        tell(*h, ExtenderGotFocus);
    }
    return true;
}

bool HostForm::move_focus(bool forward) {
    if (!m_user_mode) return false;
    const std::vector<Element*> order = tab_order(*m_client);
    Element* now = focus();
    const auto at = std::find(order.begin(), order.end(), now);
    const std::ptrdiff_t place = at == order.end() ? -1 : at - order.begin();
    // The nearest stop after the place (before it), else the first (last) of all.
    Element* target = nullptr;
    Element* round = nullptr;
    for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(order.size()); ++i) {
        Element* e = order[std::size_t(i)];
        if (!takes_focus(*e)) continue;
        if (forward) {
            if (!round) round = e;
            if (place >= 0 && i > place) {
                target = e;
                break;
            }
        } else {
            round = e;
            if (place >= 0 && i < place) target = e;
        }
    }
    if (!target) target = round;
    if (!target) return false;
    return set_focus(*target);
}

void HostForm::keep_focus() {
    Element* now = focus();
    if (now && form_of(*now) == this && can_take_focus(*now)) return;
    // What left the form hears nothing more of it; what is still on it, hidden or disabled,
    // hears that the focus leaves.
    if (now && form_of(*now) != this) m_focus.reset();
    move_focus(true);
}

Element* HostForm::active_control() const {
    for (Element* x = focus(); x;) {
        Element& root = x->root();
        if (&root == m_client.get()) return x;
        x = root.host();
    }
    return nullptr;
}

}  // namespace lustrin
