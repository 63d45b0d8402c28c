#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lustrin {

class Element;
class HostForm;
class Object;

// What a screen reader is told that a piece of a form is.
enum class AccessibleRole : std::uint8_t {
    Window,      // the form
    Pane,        // a control that says nothing more of itself
    Grouping,    // a frame; a window frame, with its title and buttons
    StaticText,  // a label
    Graphic,     // an image, a picture box
    PushButton,  // a button, a frame's close button or size toggle
    Text,        // a text box
    ComboBox,
    ScrollBar,
    ProgressBar,
    PageTabList,  // a tab container
    PageTab,      // one of its headers
};
// The role as automation and the docs name it: "window", "panel", "grouping", "label", "image",
// "push button", "text", "combo box", "scroll bar", "progress bar", "page tab list", "page tab"
// (a screen reader on AT-SPI says the same but "frame" for a window and "panel" for a grouping).
std::string_view accessible_role_name(AccessibleRole role);

// The states of a piece, as bits of AccessibleNode::states.
enum AccessibleState : std::uint16_t {
    AccessibleFocusable = 1 << 0,
    AccessibleFocused = 1 << 1,
    AccessibleSelectable = 1 << 2,
    AccessibleSelected = 1 << 3,
    AccessibleUnavailable = 1 << 4,  // disabled, itself or through what holds it
};
// The names of the states set in `states`, in the order of their bits: "focusable", "focused",
// "selectable", "selected", "unavailable".
std::vector<std::string_view> accessible_state_names(std::uint16_t states);

// A value within a range: a progress bar's, a scroll bar's.
struct AccessibleRange {
    double current = 0;
    double minimum = 0;
    double maximum = 0;
    friend bool operator==(const AccessibleRange&, const AccessibleRange&) = default;
};

// One piece of a form as a screen reader is told of it, and what it holds.
struct AccessibleNode {
    AccessibleRole role = AccessibleRole::Pane;
    std::string name;
    // The value as text: a progress bar's caption, a text box's text, a scroll bar's value.
    std::string value;
    // The tool tip.
    std::string description;
    std::optional<AccessibleRange> range;
    std::uint16_t states = 0;
    // What the piece stands for on the screen, whose box it covers: an element of the form or of
    // a control's surface, or a control's extender. It is also the piece's identity from one
    // description of a form to the next.
    std::weak_ptr<Element> element;
    // What pressing the piece does (a click, a switch of tabs); empty when it is not pressed.
    // It keeps only weak references: pressing a piece that has gone does nothing.
    std::function<void()> press;
    // A control's name that the window takes for its own (a window frame's title).
    bool names_window = false;
    std::vector<AccessibleNode> children;
};

// Where the focus is and in which order the form's controls take it, for describing a form.
struct AccessibleView {
    // The element that has the focus: a control's extender, an intrinsic control, or a piece of
    // a control's surface. None: nothing in the form has it.
    const Element* focus = nullptr;
    // The form's controls in the order the focus visits them (empty: the form's tab order,
    // FocusOrder.h). A label names the control that follows it here, when that has no name of its
    // own.
    std::span<Element* const> order;
};

// The form as a screen reader is told of it: a window named by its caption (or by a control
// that names it) holding its visible controls in the view's order, frames holding theirs.
AccessibleNode describe_form(HostForm& form, const AccessibleView& view = {});

// One visible element and what it holds, as a form describes it: labels as static text, frames
// as groupings, images and picture boxes as graphics, the intrinsic controls by their kind, and a
// user control as its describe_accessible makes it. Nothing for what shows nothing of its own
// (a shape, a picture strip) or is hidden. A control uses it to describe its parts.
std::optional<AccessibleNode> describe_element(Element& element, const AccessibleView& view = {});

// The press of an element as the pointer makes it: Click to the element's tree, when the element
// takes input.
std::function<void()> click_action(Element& element);

// A caption without its mnemonic marks: "&Nombre" is "Nombre", "&&" a plain "&".
std::string caption_text(std::string_view caption);

}  // namespace lustrin
