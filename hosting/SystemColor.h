#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lustrin {

// A system colour is a colour of the host's format with the high bit set and the system's index
// of the colour in the low bits: 0x80000005 is the window background. As a Long it is negative
// (0x80000005 is -2147483643).
constexpr std::int32_t system_color(int index) {
    return std::int32_t(0x80000000u | unsigned(index));
}

// The standard system colours 0 to 24, by index, named as scripts and hosts write them.
inline constexpr std::array<std::string_view, 25> SystemColorNames = {
    "ScrollBars",
    "Desktop",
    "ActiveTitleBar",
    "InactiveTitleBar",
    "MenuBar",
    "WindowBackground",
    "WindowFrame",
    "MenuText",
    "WindowText",
    "TitleBarText",
    "ActiveBorder",
    "InactiveBorder",
    "ApplicationWorkspace",
    "Highlight",
    "HighlightText",
    "ButtonFace",
    "ButtonShadow",
    "GrayText",
    "ButtonText",
    "InactiveCaptionText",
    "ButtonHighlight",
    "ThreeDDarkShadow",
    "ThreeDLight",
    "InfoText",
    "InfoBackground",
};

}  // namespace lustrin
