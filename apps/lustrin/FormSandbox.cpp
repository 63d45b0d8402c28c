#include "FormSandbox.h"

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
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

// setmetatable, refusing a finalizer: Lua runs finalizers with hooks off, so a finalizer that
// never returns would hold the program past any time limit. Lua marks an object for finalization
// only when its metatable has __gc as it is set, so a field added later does nothing. The
// library's setmetatable is the upvalue.
int sandbox_setmetatable(lua_State* L) {
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        if (lua_rawget(L, 2) != LUA_TNIL)
            return luaL_error(L,
                              "form code may not give a table a finalizer (__gc): finalizers run "
                              "where no time limit can end them");
        lua_pop(L, 1);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// How many instructions the code runs between two looks at the clock: a loop is seen within a
// fraction of a millisecond, and the clock is read rarely enough not to be felt.
constexpr int InstructionsPerLook = 10000;

// The registry's key of the overtime message, made when the limit is set so that raising it
// allocates nothing.
const char OvertimeKey = 0;

CallLimits& limits_of(lua_State* L) {
    void* limits = nullptr;
    lua_getallocf(L, &limits);
    return *static_cast<CallLimits*>(limits);
}

int raise_overtime(lua_State* L) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &OvertimeKey);
    return lua_error(L);
}

void overtime_hook(lua_State* L, lua_Debug*) {
    if (limits_of(L).overdue()) raise_overtime(L);
}

int after_catching(lua_State* L, int, lua_KContext) {
    if (limits_of(L).overdue()) return raise_overtime(L);
    return lua_gettop(L);
}

// pcall, xpcall, coroutine.resume and coroutine.close, which would hand the code the overtime
// error as a value to go on with: past the deadline they raise it again. The library's function
// is the upvalue; called with a continuation, it stays as yieldable as it was.
int catching(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_callk(L, lua_gettop(L) - 1, LUA_MULTRET, 0, &after_catching);
    return after_catching(L, LUA_OK, 0);
}

// Replaces table[name], a function, with `wrapper` holding it as its upvalue; the table is on
// top of the stack.
void wrap_field(lua_State* L, const char* name, lua_CFunction wrapper) {
    lua_pushstring(L, name);
    if (lua_rawget(L, -2) != LUA_TFUNCTION) {
        lua_pop(L, 1);
        return;
    }
    lua_pushcclosure(L, wrapper, 1);
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, -3);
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
    wrap_field(L, "setmetatable", &sandbox_setmetatable);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &sandbox_index);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
}

void CallLimits::attach(lua_State* L) {
    m_lua = L;
    m_in_use =
        std::size_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + std::size_t(lua_gc(L, LUA_GCCOUNTB, 0));
    // luaL_newstate's allocator is realloc and free, which this one goes on with for the blocks
    // it made.
    lua_setallocf(L, &CallLimits::allocate, this);
}

void* CallLimits::allocate(void* self, void* block, std::size_t old_size, std::size_t new_size) {
    auto& limits = *static_cast<CallLimits*>(self);
    // Without a block, old_size tells the kind of object, not a size.
    const std::size_t held = block ? old_size : 0;
    if (new_size == 0) {
        std::free(block);
        limits.m_in_use -= held;
        return nullptr;
    }
    // Only growth is refused (Lua counts on shrinking to succeed), and only while the code of a
    // call runs.
    const bool code_runs = !limits.m_deadlines.empty() && limits.m_host_frames == 0;
    if (new_size > held && code_runs && limits.m_memory_limit != 0 &&
        limits.m_in_use - held + new_size > limits.m_memory_limit) {
        limits.m_refused = true;
        return nullptr;
    }
    void* moved = std::realloc(block, new_size);
    if (!moved) return nullptr;
    limits.m_in_use = limits.m_in_use - held + new_size;
    return moved;
}

void CallLimits::set_time_limit(double seconds) {
    m_seconds = seconds;
    m_limit = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const std::string message = overtime_message();
    lua_pushlstring(m_lua, message.data(), message.size());
    lua_rawsetp(m_lua, LUA_REGISTRYINDEX, &OvertimeKey);
    if (seconds > 0) {
        install_hook();
    } else if (m_hooked) {
        lua_sethook(m_lua, nullptr, 0, 0);
        m_hooked = false;
    }
}

void CallLimits::install_hook() {
    if (!m_hooked) lua_sethook(m_lua, &overtime_hook, LUA_MASKCOUNT, InstructionsPerLook);
    m_hooked = true;
    if (m_catchers_wrapped) return;
    m_catchers_wrapped = true;
    lua_State* L = m_lua;
    lua_pushglobaltable(L);
    wrap_field(L, "pcall", &catching);
    wrap_field(L, "xpcall", &catching);
    lua_pop(L, 1);
    // The coroutine library's table is the global's and the loaded module's.
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    if (lua_getfield(L, -1, LUA_COLIBNAME) == LUA_TTABLE) {
        wrap_field(L, "resume", &catching);
        wrap_field(L, "close", &catching);
    }
    lua_pop(L, 2);
}

std::string CallLimits::overtime_message() const {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.10g", m_seconds);
    return std::string("ran longer than ") + seconds + " s";
}

void CallLimits::set_memory_limit(std::size_t bytes) {
    m_memory_limit = bytes;
}

bool CallLimits::take_overtime() {
    const bool overtime = m_overtime;
    m_overtime = false;
    return overtime;
}

bool CallLimits::take_memory_refused() {
    const bool refused = m_refused;
    m_refused = false;
    return refused;
}

bool CallLimits::overdue() {
    // A call under a wait is not running: its clock stands still.
    if (m_deadlines.size() <= m_floor) return false;
    const Clock::time_point deadline = m_deadlines.back();
    if (deadline == Clock::time_point::max() || Clock::now() <= deadline) return false;
    m_overtime = true;
    return true;
}

CallLimits::Call::Call(CallLimits& limits) : m_limits(limits), m_host_frames(limits.m_host_frames) {
    Clock::time_point deadline = Clock::time_point::max();
    if (limits.m_limit > Clock::duration::zero()) {
        // Inside a running call, its deadline; else, or under a wait, a whole limit.
        deadline = limits.m_deadlines.size() > limits.m_floor ? limits.m_deadlines.back()
                                                              : Clock::now() + limits.m_limit;
    }
    if (limits.m_deadlines.empty()) {
        limits.m_overtime = false;
        limits.m_refused = false;
    }
    limits.m_deadlines.push_back(deadline);
    limits.m_host_frames = 0;
}

CallLimits::Call::~Call() {
    m_limits.m_deadlines.pop_back();
    m_limits.m_host_frames = m_host_frames;
}

CallLimits::Wait::Wait(CallLimits& limits)
    : m_limits(limits),
      m_calls(limits.m_deadlines.size()),
      m_floor(limits.m_floor),
      m_start(Clock::now()) {
    limits.m_floor = m_calls;
}

CallLimits::Wait::~Wait() {
    const Clock::duration waited = Clock::now() - m_start;
    for (std::size_t i = 0; i < m_calls && i < m_limits.m_deadlines.size(); ++i)
        if (m_limits.m_deadlines[i] != Clock::time_point::max()) m_limits.m_deadlines[i] += waited;
    m_limits.m_floor = m_floor;
}

}  // namespace lustrin
