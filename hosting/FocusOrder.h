#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Element.h"

namespace lustrin {

class HostForm;

// The order in which the keyboard visits a form, as form hosts keep it. A container's children
// come by their TabIndex; a frame or picture box is followed by what it holds, a constituent
// control by the elements of its surface, each of those in their own TabIndex order.
//
// What takes the focus (a click, SetFocus) is shown and enabled (it and every element that holds
// it, up through the extenders of the controls it lies in) and is a text box, combo box, scroll
// bar or button, a picture box or image whose TabStop is true (a picture box of a control's
// drawing set to false never does; an image set to true is a button that its control paints),
// or a user control's extender when the control takes the focus itself (its surface's
// CanGetFocus) and none of its elements can. A stop is what Tab gives the focus to: what takes
// the focus, with its TabStop true, inside no control whose TabStop is false.

// The next element outwards: the container, or for a control's surface the extender that holds
// it.
Element* outer_element(const Element& e);

// `e` and every element that holds it are visible and enabled.
bool shown_and_enabled(const Element& e);

// Whether `e` takes the focus now, and whether it is a stop now.
bool can_take_focus(const Element& e);
bool takes_focus(const Element& e);

// Every element under `root` (not `root` itself) in tab order.
std::vector<Element*> tab_order(Element& root);

// The stops under `root` in tab order.
std::vector<Element*> focus_stops(Element& root);

// What a click on `e` focuses: `e`, or the innermost element that holds it and takes the focus;
// nullptr when none does (a label on the form, the panel of a control whose elements take it).
Element* focus_holding(Element& e);

// A caption's access key, as form hosts mark it: a lone '&' underlines the character after it,
// which with Alt presses a button or takes the focus to the control after a label; "&&" shows
// one '&'. `shown` is the caption as drawn, `underline` the place (in characters) of the marked
// one (-1: none), `key` its key code (the upper-case letter or digit; 0 for any other character).
struct AccessKey {
    std::string shown;
    int underline = -1;
    std::int16_t key = 0;
};
AccessKey access_key(std::string_view caption);

// The host form whose tree `e` lies in, through the extenders of the controls that hold it;
// nullptr when it is on none.
HostForm* form_of(Element& e);

// The display names from the form's control down to `e`, joined by dots: "solapas.Pestana(2)".
std::string focus_path(const Element& e);

}  // namespace lustrin
