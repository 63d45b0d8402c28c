/*
 * Handles keys for a form ahead of the element that has the focus. press_key offers a key to
 * host_key first; a key it refuses goes out through send_to_focus as KeyDown and, if it types
 * something, as KeyPress, whose code the handler may change before a text box takes it. Moving
 * between pages tries the controls around the focus outward, then those that surround it by
 * position. Handlers can move the focus or take elements off the form, so the focus is read again
 * after each round of events.
 */
#include "FormKeyboard.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "FocusOrder.h"
#include "HostForm.h"
#include "Services.h"
#include "Text.h"
#include "UserControl.h"

namespace lustrin::keyboard {

namespace {

// A button or an image that the keyboard presses.
bool pressable(const Element& e) {
    // An image counts only when it is a tab stop; a button counts either way.
    return e.kind() == ElementKind::Button || (e.kind() == ElementKind::Image && e.tab_stop());
}

// The form's shown and enabled button that is its default (or its cancel) button.
Element* button_of(HostForm& form, bool (Element::*is)() const) {
    // The first match in the order of descendants() wins when several buttons carry the flag.
    for (Element* e : form.client().descendants())
        if (e->kind() == ElementKind::Button && (e->*is)() && shown_and_enabled(*e)) return e;
    return nullptr;
}

// An element's box in the twips of the form's client area.
struct Box {
    double left = 0, top = 0, width = 0, height = 0;
    bool holds(const Box& o) const {
        // Tests the centre of `o`, so a box that sticks out a little still counts as inside. The
        // right and bottom edges are excluded: with left 0 and width 100, a centre at 0 is held
        // and one at 100 is not.
        const double x = o.left + o.width / 2, y = o.top + o.height / 2;
        return x >= left && x < left + width && y >= top && y < top + height;
    }
};
Box box_on_form(const Element& e) {
    // Twips to a unit of a container's scale, across and down.
    const auto unit = [](const Element& c, bool across) -> double {
        // Any scale mode other than twips is measured as pixels.
        if (c.scale_mode() == ScaleMode::Twips) return 1;
        return across ? services().twips_per_pixel_x() : services().twips_per_pixel_y();
    };
    // In the units of the container that `b` is placed in, going out one container at a time.
    Box b{e.left(), e.top(), e.width(), e.height()};
    const Element* c = e.parent();
    if (!c) return b;
    for (; c->parent(); c = c->parent()) {
        const Element& p = *c->parent();
        const double x = unit(*c, true) / unit(p, true), y = unit(*c, false) / unit(p, false);
        // Going out one level turns the units of `c` into those of `p`. With 15 twips a pixel, a
        // child at left 10, width 20 in a pixel-scaled frame at left 300 of a twips form gets x =
        // 15, so left 300 + 150 = 450 and width 300.
        b = {c->left() + b.left * x, c->top() + b.top * y, b.width * x, b.height * y};
    }
    const double x = unit(*c, true), y = unit(*c, false);
    return {b.left * x, b.top * y, b.width * x, b.height * y};
}

// A control that refuses the step (already at its last page, say, or without pages) passes it on
// to the next candidate; false means that none took it.
bool step_page(HostForm& form, int delta) {
    Element* focus = form.focus();
    if (!focus) return false;
    for (Element* x = focus; x; x = outer_element(*x))
        if (UserControl* control = control_of(*x); control && control->step_page(delta))
            return true;
    // From here on position decides, not nesting: a page's controls are not children of the
    // container that they lie over.
    Element* active = form.active_control();
    if (!active) return false;
    const Box inside = box_on_form(*active);
    std::vector<std::pair<double, Element*>> around;
    for (Element* c : form.controls()) {
        if (c == active || !control_of(*c) || !shown_and_enabled(*c)) continue;
        const Box b = box_on_form(*c);
        if (b.holds(inside)) around.emplace_back(b.width * b.height, c);
    }
    // Smallest area first, so the innermost container is asked before those around it. The stable
    // sort keeps the order of controls() for equal areas.
    std::stable_sort(around.begin(), around.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [area, c] : around)
        if (control_of(*c)->step_page(delta)) return true;
    return false;
}

bool access_key_pressed(HostForm& form, std::int16_t key_code) {
    // Code 0 must not reach the comparison with the captions' keys below.
    if (key_code == 0) return false;
    const std::vector<Element*> order = tab_order(form.client());
    for (std::size_t i = 0; i < order.size(); ++i) {
        Element& e = *order[i];
        const ElementKind kind = e.kind();
        if (kind != ElementKind::Button && kind != ElementKind::Label && kind != ElementKind::Frame)
            continue;
        if (!shown_and_enabled(e) || access_key(e.caption()).key != key_code) continue;
        if (kind == ElementKind::Button) {
            form.set_focus(e);
            press(e);
            return true;
        }
        // Labels and frames take no focus here themselves; the search starts behind them in tab
        // order and does not wrap round to the start.
        for (std::size_t j = i + 1; j < order.size(); ++j)
            if (takes_focus(*order[j])) {
                form.set_focus(*order[j]);
                return true;
            }
        // The key counts as taken even with no stop behind the label, and later captions with the
        // same key are not tried.
        return true;
    }
    return false;
}

// The code point that a UTF-8 text starts with; 0 for an empty text.
std::uint32_t first_code_point(std::string_view s) {
    if (s.empty()) return 0;
    const auto b = static_cast<unsigned char>(s[0]);
    const std::size_t n = character_offset(s, 1);
    if (n == 1 || b < 0xC0) return b;
    // The mask strips the length bits of the lead byte. For "é" (C3 A9) n is 2, so C3 & 1F = 3,
    // and the loop gives 3 << 6 | 29 = E9, which is 233.
    std::uint32_t cp = b & (0xFF >> (n + 1));
    for (std::size_t i = 1; i < n; ++i) cp = cp << 6 | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}

// Writes one or two bytes, so `cp` must be below 0x800; press_key passes 32 to 255. 233 becomes C3
// A9.
std::string utf8(std::uint32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += char(cp);
    } else {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    }
    return out;
}

// What typing `text` (or, for a Backspace, removing) does to a text box's text at its selection.
void type_into(Element& box, std::int16_t ascii, const std::string& text) {
    std::string now = box.caption();
    // The selection counts characters while the string is edited in bytes, hence the offsets.
    // Backspace at start 2 in "né" (three bytes) erases bytes 1 to 3 and leaves the caret at 1.
    const auto start = std::size_t(box.sel_start());
    const auto length = std::size_t(box.sel_length());
    std::size_t from = character_offset(now, start);
    const std::size_t to = character_offset(now, start + length);
    std::size_t at = start;
    if (ascii == KeyBackspace) {
        if (length == 0) {
            if (start == 0) return;
            from = character_offset(now, start - 1);
            at = start - 1;
        }
        now.erase(from, to - from);
    } else {
        now.replace(from, to - from, text);
        at = start + character_count(text);
    }
    // The caret is set after the text because `at` is a position in the new text.
    box.set_text(std::move(now));
    box.set_sel_start(std::int32_t(at));
}

}  // namespace

void press(Element& e) {
    e.tell_event("Click");
}

bool host_key(HostForm& form, std::int16_t key_code, std::int16_t shift) {
    if (!form.user_mode()) return false;
    const bool ctrl = shift & CtrlKey, alt = shift & AltKey, back = shift & ShiftKey;
    // Ctrl+Tab is taken even when no page moves, whereas Ctrl+PageDown below goes on to the
    // element in that case.
    if (key_code == KeyTab && !alt) {
        if (ctrl)
            step_page(form, back ? -1 : 1);
        else
            form.move_focus(!back);
        form.keep_focus();
        return true;
    }
    if (ctrl && !alt && (key_code == KeyPageDown || key_code == KeyPageUp)) {
        const bool stepped = step_page(form, key_code == KeyPageDown ? 1 : -1);
        if (stepped) form.keep_focus();
        return stepped;
    }
    if (alt && !ctrl) {
        const bool taken = access_key_pressed(form, key_code);
        if (taken) form.keep_focus();
        return taken;
    }
    // Ctrl with Alt ends here too, so such a combination reaches the element. Shift alone changes
    // nothing below: Shift+Enter acts as Enter.
    if (ctrl || alt) return false;
    Element* focus = form.focus();
    if ((key_code == KeyEnter || key_code == KeySpace) && focus && pressable(*focus)) {
        press(*focus);
        form.keep_focus();
        return true;
    }
    // Reached by Enter only when the focus is not on something pressable, so a focused button goes
    // before the default one.
    Element* button = key_code == KeyEnter    ? button_of(form, &Element::is_default)
                      : key_code == KeyEscape ? button_of(form, &Element::is_cancel)
                                              : nullptr;
    if (!button) return false;
    press(*button);
    form.keep_focus();
    return true;
}

void send_to_focus(HostForm& form, std::string_view call, std::span<Variant> args) {
    if (!form.user_mode()) return;
    form.keep_focus();
    Element* focus = form.focus();
    if (!focus) return;
    // A handler may take the element off the form.
    const ObjectRef keep = focus->shared_from_this();
    if (UserControl* control = control_of(*focus))
        control->deliver(call, args);
    else if (ElementEventSink* sink = focus->event_sink())
        sink->element_event(*focus, call, args);
}

bool press_key(HostForm& form, std::int16_t key_code, std::int16_t shift, std::string_view typed) {
    if (host_key(form, key_code, shift)) return true;
    // The handler's changes to these arguments are not read back; only those to KeyPress count.
    std::array<Variant, 2> down{Variant(key_code), Variant(shift)};
    send_to_focus(form, "KeyDown", down);
    if (typed.empty()) return false;
    const std::uint32_t cp = first_code_point(typed);
    // "é" is sent as 233, "€" (U+20AC) as 63, the code of '?'.
    const auto ascii = std::int16_t(cp < 256 ? cp : '?');
    std::array<Variant, 1> press{Variant(ascii)};
    send_to_focus(form, "KeyPress", press);
    Element* focus = form.focus();
    const std::int16_t left = press[0].to_integer();
    if (!focus || focus->kind() != ElementKind::TextBox || left == 0) return false;
    // An unchanged code types the original character, so "€" sent as 63 still arrives as "€". A
    // handler that sets 65 gets "A". Other control codes, negative codes and those above 255 type
    // nothing.
    if (left == KeyBackspace)
        type_into(*focus, left, {});
    else if (left == ascii && ascii >= 32)
        type_into(*focus, left, std::string(typed.substr(0, character_offset(typed, 1))));
    else if (left >= 32 && left < 256)
        type_into(*focus, left, utf8(std::uint32_t(left)));
    return false;
}

// Does not ask host_key, so the caller has to leave this out for a key that press_key reported as
// taken.
void release_key(HostForm& form, std::int16_t key_code, std::int16_t shift) {
    std::array<Variant, 2> up{Variant(key_code), Variant(shift)};
    send_to_focus(form, "KeyUp", up);
}

}  // namespace lustrin::keyboard
