#pragma once

#include <string>

namespace lustrin {

// The showcase: the window frame, the tab container and the progress bars on one form, with the
// code that drives them. In a window when `show_window` is set, else written to `png_path`.
// Needs a QApplication. Returns the program's exit status.
int run_gallery(bool show_window, const std::string& png_path);

}  // namespace lustrin
