#pragma once

#include <array>
#include <string_view>

namespace lustrin::tirrabel {

// The id under which the library's layout and skins are embedded (see Resources.h).
inline constexpr std::string_view ResourceId = "tirrabel";
inline constexpr std::string_view SolapaLayout = "layout/Solapa.json";
inline constexpr std::string_view PropiedadesLayout = "layout/Propiedades.json";
// The property page's class as the registry knows it.
inline constexpr std::string_view PropiedadesProgId = "SolapasLustrin.Propiedades";

// The designer's 16 x 15 toolbox icon is the library's bitmap resource 30000 (numbered so in
// CMakeLists.txt); it is embedded as this file.
inline constexpr int ToolboxResource = 30000;
inline constexpr std::string_view ToolboxBitmap = "skin/toolbox.bmp";

// The property pages that the designer shows for Solapa, by class name.
inline constexpr std::array<std::string_view, 1> SolapaPropertyPages = {"Propiedades"};

}  // namespace lustrin::tirrabel
