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

// The property pages that the designer shows for Solapa, by class name.
inline constexpr std::array<std::string_view, 1> SolapaPropertyPages = {"Propiedades"};

}  // namespace lustrin::tirrabel
