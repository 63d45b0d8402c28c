#pragma once

#include <lua.hpp>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hosting/Variant.h"

// The marshalling between Lua and the host's values: objects and pictures boxed as userdata,
// Variants as Lua values and back, the readers of arguments and options, and the text and place
// of Lua errors. Nothing here knows the `lustrin` table or the host that runs the script.
//
// Lua raises errors with longjmp, so the readers and converters throw instead: ScriptError for a
// mistake of the script's, HostError for a value that the host cannot take. The caller turns
// either into a Lua error once its own C++ objects are gone.
namespace lustrin::lua {

// An error of the script's own making (a bad argument, a bad option), carried through the host's
// C++ frames back to the Lua function that was called. A handler's error travels as a
// HandlerError instead, which the control that raised the event can trap.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Restores the Lua stack on every way out of a C++ scope.
class StackGuard {
public:
    explicit StackGuard(lua_State* L) : m_lua(L), m_top(lua_gettop(L)) {}
    ~StackGuard() { lua_settop(m_lua, m_top); }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;

private:
    lua_State* m_lua;
    int m_top;
};

void need_stack(lua_State* L, std::size_t count);

// The userdata of a host object. Its reference is empty once Lua has collected it.
struct ObjectBox {
    ObjectRef ref;
};

// Registers the metatables of objects and pictures and their identity caches. An object's members
// are late binding, which the caller gives: `index`, `newindex`, `call` and `tostring` become its
// metamethods; equality and release are the box's own.
void open_boxes(lua_State* L, lua_CFunction index, lua_CFunction newindex, lua_CFunction call,
                lua_CFunction tostring);

// Nothing (an empty reference) is pushed as nil.
void push_object(lua_State* L, const ObjectRef& ref);
void push_picture(lua_State* L, const PictureRef& ref);
// nullptr unless the value at `i` is an object that Lua still holds.
ObjectBox* object_box(lua_State* L, int i);

void push_variant(lua_State* L, const Variant& v);
// A list of texts as a Lua array, 1-based.
void push_strings(lua_State* L, const std::vector<std::string>& texts);
// Error 13 for a Lua value that the host has no Variant for: a table, a function, a thread, any
// userdata but a live object or picture.
Variant to_variant(lua_State* L, int i);

// The argument readers of the `lustrin` functions: anything else at `i` is Lua's usual
// "bad argument #i to 'function' (... expected, got ...)".
[[noreturn]] void bad_argument(lua_State* L, int i, const char* function, const char* expected);
Object& arg_object(lua_State* L, int i, const char* function);
PictureRef arg_picture(lua_State* L, int i, const char* function);
std::string arg_string(lua_State* L, int i, const char* function);
lua_Integer arg_integer(lua_State* L, int i, const char* function);

// Options tables: { width = 4800, caption = "..." }. Absent or nil fields give nothing.
bool has_options(lua_State* L, int i, const char* function);
// Pushes table[key] without running metamethods: a script's __index could raise a Lua error,
// which would jump over the C++ frames that are reading the options.
void push_raw_field(lua_State* L, int table, const char* key);
std::optional<Variant> option(lua_State* L, int table, const char* key);
std::optional<double> number_option(lua_State* L, int table, const char* key, const char* function);
// A number option held as a Single (a size, a scale): beyond the largest Single, error 6.
std::optional<float> single_option(lua_State* L, int table, const char* key, const char* function);
// Error 5 for a key of the options table that `function` does not know, naming it and the known
// ones: "unknown option 'widht' of form:add; known: left, top, width, height, tag, bag". With
// several unknown keys, the first in byte order is named, so the message does not depend on how
// Lua happens to order the table.
void check_options(lua_State* L, int table, const char* function,
                   std::initializer_list<std::string_view> known);

// The message of a Lua error object.
std::string error_text(lua_State* L, int i);

// Message handler: puts "chunk:line:" of the innermost Lua code in front of a message that has no
// place yet (host errors are raised from C, where Lua knows no line).
int with_position(lua_State* L);
// with_position, then a traceback from where the error was raised.
int with_position_and_traceback(lua_State* L);

}  // namespace lustrin::lua
