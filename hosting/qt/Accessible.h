#pragma once

namespace lustrin::qt {

class FormWindow;

// The accessibility of form windows over Qt's bridge (AT-SPI on Linux). A form window's
// interface lists the form as describe_form tells it (hosting/Accessible.h): the pieces that the
// window paints (progress bars, tabs, labels, a frame's buttons) are interfaces of their own,
// with their role, name, value, states and press action; the text boxes, combo boxes, scroll
// bars and buttons that are real widgets keep Qt's own interfaces, named as the form names them;
// frames list what they hold, painted or not. Installs, once per process, the factory that gives
// form windows and their frames these interfaces.
void install_accessibility();

// Something in the window changed (an element, the focus). While a screen reader listens, the
// form is described again once the events of the moment are handled, and what changed is told:
// new and removed pieces, names, values, states and a focus that moved. Nothing otherwise.
void accessibility_changed(FormWindow& window);

}  // namespace lustrin::qt
