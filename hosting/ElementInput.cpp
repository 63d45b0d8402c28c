// What the user edits in text boxes, combo boxes and scroll bars: the text, the selection, the
// list and the item picked from it, the range and the value; and what the keyboard reaches: the
// tab order's places, default and cancel buttons, password characters, the focus asked for.
#include "Element.h"

#include <algorithm>
#include <string>

#include "HostError.h"
#include "Text.h"
#include "UserControl.h"

namespace lustrin {

namespace {

// Setters call this before they store anything, so a rejected value leaves the element as it was.
[[noreturn]] void invalid_value(const std::string& what) {
    throw HostError(err::InvalidPropertyValue, "Invalid property value: " + what);
}

}  // namespace

// An equal value returns before rare(), so writing 0 to an element that has no Rare allocates
// nothing.
void Element::set_value(std::int32_t v) {
    if (value() == v) return;
    rare().value = v;
    changed();
}

// Creates Rare and Input on first use. Getters go through input() instead, so that reading never
// allocates, and setters compare with the getter's value first. The defaults in Input must
// therefore match what the getters return without one (0, 32767, 1, 1, style 0), or the first
// unrelated setter would change the others.
Element::Input& Element::input_data() {
    Rare& r = rare();
    if (!r.input) r.input = std::make_unique<Input>();
    return *r.input;
}

// An equal text returns at once and keeps the selection and the picked item. Change is told last,
// so its listener already reads the new text.
void Element::set_text(std::string text, bool tell) {
    if (caption() == text) return;
    const bool edited = m_kind == ElementKind::TextBox || m_kind == ElementKind::ComboBox;
    if (edited && input()) {
        Input& in = input_data();
        in.sel_start = in.sel_length = 0;
        // Compared here because the text is moved away below. With "b" picked from "a", "b",
        // setting "a" leaves -1: the list is not searched for a match.
        if (in.list_index >= 0 && in.list[std::size_t(in.list_index)] != text) in.list_index = -1;
    }
    set_caption(std::move(text));
    if (edited && tell) tell_event("Change");
}

// Clamped on reading as well, since set_caption can shorten the text without touching the
// selection. A stored start of 8 over a text of 5 characters reads as 5, and the length then reads
// as 0.
std::int32_t Element::sel_start() const {
    if (!input()) return 0;
    return std::min(input()->sel_start, std::int32_t(character_count(caption())));
}
std::int32_t Element::sel_length() const {
    if (!input()) return 0;
    return std::min(input()->sel_length, std::int32_t(character_count(caption())) - sel_start());
}
// Empties the selection, so a caller that wants a range sets the start first and the length
// second.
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
    // Stores the clamped start that the length was measured from. A stale larger start would
    // otherwise come back, paired with this length, once the text grew.
    in.sel_start = sel_start();
    in.sel_length = n;
    changed();
}

const std::vector<std::string>& Element::list() const {
    // Shared by the elements without an Input. A reference taken now stays on this empty list even
    // after add_item gives the element its own.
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
    // Keeps the pick on the same item. With item 2 picked, inserting at 0 or 2 makes it 3, and
    // inserting at 3 leaves it 2. No pick (-1) is below every position and stays.
    if (in.list_index >= at) ++in.list_index;
    changed();
}
void Element::remove_item(std::int32_t index) {
    Input& in = input_data();
    if (index < 0 || index >= std::int32_t(in.list.size()))
        throw HostError(err::InvalidCall,
                        "Invalid procedure call or argument: RemoveItem " + std::to_string(index));
    in.list.erase(in.list.begin() + index);
    // Removing the picked item leaves none picked but does not touch the text. Removing item 1
    // while 3 is picked makes the pick 2.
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
// The index is stored before the text, which goes through set_caption and not set_text, so no
// Change is raised.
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
// Compares the index before and after, so picking the current item again raises no Click.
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
// The new end applies at once, against the old other end. Going from 0..10 to 100..200 with value
// 5, Min 100 gives the range 10..100 and moves the value to 10, then Max 200 moves it to 100: two
// Changes.
void Element::set_scroll_min(std::int32_t v) {
    check_scroll_number(v, "Min");
    if (v == scroll_min()) return;
    input_data().min = v;
    changed();
    // The braced form of minmax returns copies. The two-argument form would return references to
    // the getters' temporaries, dangling after this line.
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
// The ends are sorted first, so Min 100 with Max 0 accepts 0 to 100. The range is checked before
// the equality, and Change follows the stored value.
void Element::set_scroll_value(std::int32_t v) {
    const auto [lo, hi] = std::minmax({scroll_min(), scroll_max()});
    if (v < lo || v > hi)
        invalid_value("Value " + std::to_string(v) + " is outside " + std::to_string(scroll_min()) +
                      " to " + std::to_string(scroll_max()));
    if (v == value()) return;
    set_value(v);
    tell_event("Change");
}

namespace {

// Clears `flag` on every other button of the tree that `e` is in.
void only_button_of_tree(Element& e, bool (Element::*is)() const, void (Element::*set)(bool)) {
    // The setter is called with false, which skips the branch that leads here, so the calls do not
    // recurse.
    for (Element* other : e.root().descendants())
        if (other != &e && other->kind() == ElementKind::Button && (other->*is)())
            (other->*set)(false);
}

}  // namespace

void Element::set_default(bool b) {
    if (b == m_default) return;
    // The other buttons are cleared before this one is set, so two are never marked during the
    // switch.
    if (b) only_button_of_tree(*this, &Element::is_default, &Element::set_default);
    m_default = b;
    changed();
}

void Element::set_cancel(bool b) {
    if (b == m_cancel) return;
    if (b) only_button_of_tree(*this, &Element::is_cancel, &Element::set_cancel);
    m_cancel = b;
}

const std::string& Element::password_char() const {
    static const std::string none;
    return input() ? input()->password_char : none;
}

void Element::set_password_char(std::string c) {
    // The first character, however many bytes it takes in UTF-8.
    c.resize(character_offset(c, 1));
    // Compared after the cut, so setting "**" over "*" changes nothing.
    if (c == password_char()) return;
    input_data().password_char = std::move(c);
    changed();
}

// A tree without a sink and a sink that refuses the request end in the same error.
void Element::set_focus() {
    ElementEventSink* sink = event_sink();
    if (!sink || !sink->request_focus(*this))
        throw HostError(err::InvalidCall, HostError::standard_description(err::InvalidCall) +
                                              ": '" + display_name() + "' cannot take the focus");
}

}  // namespace lustrin
