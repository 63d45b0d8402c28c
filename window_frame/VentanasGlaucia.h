#pragma once

#include <string_view>

namespace lustrin::glaucia {

// The id under which the library's layout and skins are embedded (see Resources.h).
inline constexpr std::string_view ResourceId = "ventanasglaucia";
inline constexpr std::string_view FormularioLayout = "layout/formulario.json";

}  // namespace lustrin::glaucia
