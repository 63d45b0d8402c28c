#include "FormSandbox.h"

#include <lua.hpp>

#include <string_view>

#include "LuaValues.h"

namespace lustrin {

using lua::StackGuard;

namespace {

// What form code may not reach, and what it is told when it tries.
constexpr const char* Forbidden[] = {"os",    "io",     "package", "require",
                                     "debug", "dofile", "loadfile"};

bool is_forbidden(std::string_view name) {
    for (const char* f : Forbidden)
        if (name == f) return true;
    return false;
}

// The globals' __index: a name that the sandbox took away is an error that says so.
int sandbox_index(lua_State* L) {
    if (lua_type(L, 2) == LUA_TSTRING && is_forbidden(lua_tostring(L, 2)))
        return luaL_error(L,
                          "form code may not use '%s': it runs without access to files, "
                          "commands, modules or the debugger",
                          lua_tostring(L, 2));
    lua_pushnil(L);
    return 1;
}

// load, for text chunks only: a binary chunk can break the interpreter's own checks. The
// library's load is the upvalue.
int sandbox_load(lua_State* L) {
    if (!lua_isnoneornil(L, 3)) {
        const char* mode = luaL_checkstring(L, 3);
        if (std::string_view(mode) != "t")
            return luaL_error(L, "form code may not load binary chunks (mode '%s')", mode);
    }
    const int given = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    if (given >= 2)
        lua_pushvalue(L, 2);
    else
        lua_pushnil(L);
    lua_pushliteral(L, "t");
    int nargs = 3;
    // An environment given, even nil, is the chunk's; none given leaves the globals.
    if (given >= 4) {
        lua_pushvalue(L, 4);
        nargs = 4;
    }
    lua_call(L, nargs, LUA_MULTRET);
    return lua_gettop(L) - given;
}

}  // namespace

void enter_form_sandbox(lua_State* L) {
    StackGuard guard(L);
    for (const char* name : Forbidden) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    // The libraries stay reachable through package.loaded unless they are taken out there too.
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    for (const char* name : {"os", "io", "package", "debug"}) {
        lua_pushnil(L);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
    lua_getglobal(L, "load");
    lua_pushcclosure(L, &sandbox_load, 1);
    lua_setglobal(L, "load");
    lua_pushglobaltable(L);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &sandbox_index);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
}

}  // namespace lustrin
