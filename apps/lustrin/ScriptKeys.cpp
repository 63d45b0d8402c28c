// lustrin.key and lustrin.focused: keys sent to a form as the keyboard sends them, and where the
// keyboard's focus is.
#include <lua.hpp>

#include <array>
#include <string>
#include <string_view>

#include "LuaValues.h"
#include "ScriptApi.h"
#include "hosting/FocusOrder.h"
#include "hosting/FormKeyboard.h"
#include "hosting/HostError.h"
#include "hosting/Text.h"

namespace lustrin {

using namespace lua;

namespace {

struct NamedKey {
    std::string_view name;
    std::int16_t code;
    std::string_view typed;  // the character that the key types; empty for none
};

constexpr std::array<NamedKey, 16> kNamedKeys{{
    {"Tab", keyboard::KeyTab, "\t"},
    {"Enter", keyboard::KeyEnter, "\r"},
    {"Return", keyboard::KeyEnter, "\r"},
    {"Escape", keyboard::KeyEscape, "\x1b"},
    {"Esc", keyboard::KeyEscape, "\x1b"},
    {"Space", keyboard::KeySpace, " "},
    {"Backspace", keyboard::KeyBackspace, "\b"},
    {"PageUp", keyboard::KeyPageUp, ""},
    {"PageDown", keyboard::KeyPageDown, ""},
    {"End", 35, ""},
    {"Home", 36, ""},
    {"Left", 37, ""},
    {"Up", 38, ""},
    {"Right", 39, ""},
    {"Down", 40, ""},
    {"Delete", 46, ""},
}};

struct Stroke {
    std::int16_t code = 0;
    std::int16_t shift = 0;
    std::string typed;
};

[[noreturn]] void unknown_key(std::string_view name) {
    throw HostError(err::InvalidCall, HostError::standard_description(err::InvalidCall) +
                                          ": unknown key '" + std::string(name) + "'");
}

// "Ctrl+Shift+Tab", "Alt+E", "F4", "a", "Ñ": modifiers, then a key's name or one character.
Stroke parse_stroke(std::string_view text) {
    Stroke s;
    std::string_view rest = text;
    for (;;) {
        const auto plus = rest.find('+');
        if (plus == std::string_view::npos || plus == 0 || plus + 1 == rest.size()) break;
        const std::string_view mod = rest.substr(0, plus);
        if (equals_ignore_case(mod, "Shift"))
            s.shift |= keyboard::ShiftKey;
        else if (equals_ignore_case(mod, "Ctrl") || equals_ignore_case(mod, "Control"))
            s.shift |= keyboard::CtrlKey;
        else if (equals_ignore_case(mod, "Alt"))
            s.shift |= keyboard::AltKey;
        else
            unknown_key(text);
        rest = rest.substr(plus + 1);
    }
    const bool plain = !(s.shift & (keyboard::CtrlKey | keyboard::AltKey));
    for (const NamedKey& k : kNamedKeys)
        if (equals_ignore_case(k.name, rest)) {
            s.code = k.code;
            if (plain) s.typed = k.typed;
            return s;
        }
    if (rest.size() >= 2 && (rest[0] == 'F' || rest[0] == 'f')) {
        const std::string digits(rest.substr(1));
        if (digits.find_first_not_of("0123456789") == std::string::npos && digits.size() <= 2) {
            const int n = std::stoi(digits);
            if (n >= 1 && n <= 24) {
                s.code = std::int16_t(111 + n);
                return s;
            }
        }
    }
    if (rest.empty() || character_offset(rest, 1) != rest.size()) unknown_key(text);
    // One character: a letter or digit has its own key; the key of any other is not known.
    char c = rest[0];
    if (c >= 'a' && c <= 'z') {
        s.code = std::int16_t(c - 'a' + 'A');
        if (s.shift & keyboard::ShiftKey) c = char(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
        s.code = std::int16_t(c);
        if (plain) s.shift |= keyboard::ShiftKey;
    } else if (c >= '0' && c <= '9') {
        s.code = std::int16_t(c);
    }
    if (plain) s.typed = rest.size() == 1 ? std::string(1, c) : std::string(rest);
    return s;
}

HostForm& arg_form(lua_State* L, int i, const char* function) {
    auto* form = dynamic_cast<HostForm*>(&arg_object(L, i, function));
    if (!form) bad_argument(L, i, function, "form");
    return *form;
}

}  // namespace

// lustrin.key(form, "Ctrl+Tab"): the key pressed and released on the form.
int ScriptHost::Api::key(lua_State* L, ScriptHost&) {
    HostForm& form = arg_form(L, 1, "key");
    const Stroke stroke = parse_stroke(arg_string(L, 2, "key"));
    if (!keyboard::press_key(form, stroke.code, stroke.shift, stroke.typed))
        keyboard::release_key(form, stroke.code, stroke.shift);
    return 0;
}

// lustrin.focused(form): "solapas.Pestana(2)", the path of the element with the focus; nil when
// nothing has it.
int ScriptHost::Api::focused(lua_State* L, ScriptHost&) {
    const Element* focus = arg_form(L, 1, "focused").focus();
    if (!focus) return lua_pushnil(L), 1;
    lua_pushstring(L, focus_path(*focus).c_str());
    return 1;
}

}  // namespace lustrin
