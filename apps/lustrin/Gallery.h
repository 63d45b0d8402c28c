#pragma once

#include <string>

namespace lustrin {

// The main job until the showcase of the four controls exists: a form of the runtime's own
// elements, shown in a window when `show_window` is set, else written to `png_path`. Needs a
// QApplication. Returns the program's exit status.
int run_gallery(bool show_window, const std::string& png_path);

}  // namespace lustrin
