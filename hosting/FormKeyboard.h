#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "Element.h"
#include "Variant.h"

namespace lustrin {

class HostForm;

// The keys that a form's host takes for itself before the element with the focus hears them,
// as form hosts do, and the keys as that element hears them. Key codes are the runtime's (the
// window system's virtual keys), shift states 1 Shift, 2 Ctrl, 4 Alt.
//
// - Tab and Shift+Tab move the focus to the next and the previous stop (FocusOrder.h).
// - Ctrl+Tab, Ctrl+PageDown and Ctrl+Shift+Tab, Ctrl+PageUp step the pages of the control that
//   holds the focus (UserControl::step_page: a tab container switches its tabs) or, when none
//   does, of the smallest control of the form that lies around the one with the focus (a page's
//   own controls lie on the form over the container).
// - Enter and Space press the button, or the image that is a stop, that has the focus; Enter
//   elsewhere presses the form's default button, Escape its cancel button.
// - Alt with an access key (a caption's "&E") presses the button of that caption, giving it the
//   focus, or gives the focus to the stop after the label or frame of that caption.
namespace keyboard {

inline constexpr std::int16_t ShiftKey = 1, CtrlKey = 2, AltKey = 4;
inline constexpr std::int16_t KeyBackspace = 8, KeyTab = 9, KeyEnter = 13, KeyEscape = 27,
                              KeySpace = 32, KeyPageUp = 33, KeyPageDown = 34;

// The host's own use of a key pressed on `form`; true when it took the key, which the element
// with the focus then never hears (nor its release).
bool host_key(HostForm& form, std::int16_t key_code, std::int16_t shift);

// A click of a button, or of an image that is a stop, as a press of it with the keyboard.
void press(Element& e);

// A host call to the element with the focus ("KeyDown", "KeyPress", "KeyUp" and their by-
// reference arguments): a user control's extender as the host's call to the control, any other
// element as its own event to whoever hears its tree. Nothing having the focus, the first stop
// takes it first; a form without stops hears nothing.
void send_to_focus(HostForm& form, std::string_view call, std::span<Variant> args);

// A key as the keyboard sends it where the host draws the element with the focus itself (a
// headless form, a painted element of a window): the host's keys, or else KeyDown to the focus
// and, for a key that types the character `typed` (UTF-8; empty for none), KeyPress with its
// code (the character when it is below 256, else '?'). A text box with the focus then takes
// the character that KeyPress left (0 takes nothing; Backspace removes the one before the
// selection, or the selection). True when the host took the key.
bool press_key(HostForm& form, std::int16_t key_code, std::int16_t shift, std::string_view typed);
void release_key(HostForm& form, std::int16_t key_code, std::int16_t shift);

}  // namespace keyboard

}  // namespace lustrin
