#pragma once

#include <string_view>

namespace lustrin::pestanas {

// The id under which the library's layout and skins are embedded (see Resources.h).
inline constexpr std::string_view ResourceId = "pestanas";
inline constexpr std::string_view PestanaLayout = "layout/Pestana.json";

}  // namespace lustrin::pestanas
