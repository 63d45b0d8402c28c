#pragma once

#include <string_view>

namespace lustrin::faldren {

// The id under which the library's layout and skins are embedded (see Resources.h).
inline constexpr std::string_view ResourceId = "faldren";
inline constexpr std::string_view ProgresoLayout = "layout/Progreso.json";

// The designer's 16 x 15 toolbox icon is the library's bitmap resource 30000 (numbered so in
// CMakeLists.txt); it is embedded as this file.
inline constexpr int ToolboxResource = 30000;
inline constexpr std::string_view ToolboxBitmap = "skin/toolbox.bmp";

}  // namespace lustrin::faldren
