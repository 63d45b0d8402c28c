#pragma once

#include <string>

namespace lustrin {

// `lustrin design FORM`: the form file opened in design mode in a window, its controls running
// as they do (their start-up and layout too) under a layer that takes the pointer: a click
// selects a control and outlines it, a double click or Control > Properties... opens its property
// page in a dialog with OK, Cancel and Apply. File > Save (Ctrl+S) writes the form file through a
// new file renamed over the old one; closing with changes asks first.
//
// With `png` set, nothing is shown: the designer with `select` selected is written to `png`, and
// with `page` set the selected control's property page dialog to `page`. A form file that cannot
// be loaded is refused with its message (the file's line and column) and left as it is.
struct DesignOptions {
    std::string form;
    std::string png;
    std::string select;
    std::string page;
    // Writes what the designer does on standard output ("selected NAME", "saved PATH"), for
    // whoever drives it.
    bool trace = false;
};

// Runs the designer inside the application that the caller made; returns the exit status.
int run_designer(const DesignOptions& options);

}  // namespace lustrin
