#pragma once

#include <string_view>

namespace lustrin::faldren {

// The id under which the library's layout and skins are embedded (see Resources.h).
inline constexpr std::string_view ResourceId = "faldren";
inline constexpr std::string_view ProgresoLayout = "layout/Progreso.json";

}  // namespace lustrin::faldren
