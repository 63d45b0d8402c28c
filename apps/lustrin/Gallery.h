#pragma once

#include <string>

#include "FormRunner.h"

namespace lustrin {

// The gallery's form file and its code, as the command holds them.
FormSource gallery_source();

// The showcase: the window frame, the tab container and the progress bars on one form, with the
// code that drives them. In a window when `show_window` is set, else written to `png_path`.
// Needs a QApplication. Returns the program's exit status.
int run_gallery(bool show_window, const std::string& png_path);

}  // namespace lustrin
