#include <lua.hpp>

#include <cmath>
#include <functional>
#include <new>

#include "LuaValues.h"
#include "ScriptApi.h"
#include "hosting/Accessible.h"
#include "hosting/HostForm.h"

// lustrin.accessible(form): the form as a screen reader is told of it, as nested Lua tables.
namespace lustrin {

using namespace lua;

namespace {

// The userdata that keeps a piece's press action for the function that runs it.
constexpr const char* PressMeta = "lustrin.press";

using Press = std::function<void()>;

int drop_press(lua_State* L) {
    static_cast<Press*>(luaL_checkudata(L, 1, PressMeta))->~Press();
    return 0;
}

// A function that presses the piece, holding its action as an upvalue.
void push_press(lua_State* L, const Press& press) {
    new (lua_newuserdatauv(L, sizeof(Press), 0)) Press(press);
    if (luaL_newmetatable(L, PressMeta)) {
        lua_pushcfunction(L, &drop_press);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, &ScriptHost::Api::guarded<&ScriptHost::Api::press>, 1);
}

void push_text(lua_State* L, const std::string& text) {
    lua_pushlstring(L, text.data(), text.size());
}

// Whole numbers as Lua integers, so that a script compares a bar's value with 72, not 72.0.
void push_number(lua_State* L, double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15)
        lua_pushinteger(L, lua_Integer(v));
    else
        lua_pushnumber(L, v);
}

// {role =, name =, value =, description =, states = {...}, current =, minimum =, maximum =,
// actions = {"press"}, press = function, children = {...}}; a description, a range and actions
// only where the piece has them. Trees are at most as deep as the nesting limit of the forms'
// elements.
void push_node(lua_State* L, const AccessibleNode& n) {
    need_stack(L, 4);
    lua_createtable(L, 0, 8);
    const std::string_view role = accessible_role_name(n.role);
    lua_pushlstring(L, role.data(), role.size());
    lua_setfield(L, -2, "role");
    push_text(L, n.name);
    lua_setfield(L, -2, "name");
    push_text(L, n.value);
    lua_setfield(L, -2, "value");
    if (!n.description.empty()) {
        push_text(L, n.description);
        lua_setfield(L, -2, "description");
    }
    const auto states = accessible_state_names(n.states);
    lua_createtable(L, int(states.size()), 0);
    for (std::size_t i = 0; i < states.size(); ++i) {
        lua_pushlstring(L, states[i].data(), states[i].size());
        lua_rawseti(L, -2, lua_Integer(i + 1));
    }
    lua_setfield(L, -2, "states");
    if (n.range) {
        push_number(L, n.range->current);
        lua_setfield(L, -2, "current");
        push_number(L, n.range->minimum);
        lua_setfield(L, -2, "minimum");
        push_number(L, n.range->maximum);
        lua_setfield(L, -2, "maximum");
    }
    if (n.press) {
        lua_createtable(L, 1, 0);
        lua_pushliteral(L, "press");
        lua_rawseti(L, -2, 1);
        lua_setfield(L, -2, "actions");
        push_press(L, n.press);
        lua_setfield(L, -2, "press");
    }
    lua_createtable(L, int(n.children.size()), 0);
    for (std::size_t i = 0; i < n.children.size(); ++i) {
        push_node(L, n.children[i]);
        lua_rawseti(L, -2, lua_Integer(i + 1));
    }
    lua_setfield(L, -2, "children");
}

}  // namespace

// Runs on a copy: the action may drop the last reference to the table that holds it.
int ScriptHost::Api::press(lua_State* L, ScriptHost&) {
    const Press press = *static_cast<Press*>(lua_touserdata(L, lua_upvalueindex(1)));
    press();
    return 0;
}

int ScriptHost::Api::accessible(lua_State* L, ScriptHost&) {
    auto* form = dynamic_cast<HostForm*>(&arg_object(L, 1, "accessible"));
    if (!form) bad_argument(L, 1, "accessible", "form");
    push_node(L, describe_form(*form));
    return 1;
}

}  // namespace lustrin
