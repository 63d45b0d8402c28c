#pragma once

struct lua_State;

// The sandbox of form code, the code that `lustrin run` runs beside a form file: what of Lua's
// libraries it may reach, and what it is told when it reaches for the rest.
namespace lustrin {

// Closes the state to files, commands, modules and the debugger: os, io, package, require, debug,
// dofile and loadfile are gone, from the globals and from the loaded modules, and naming one of
// them is an error that says so; load reads text chunks only. Call before any code runs in it.
void enter_form_sandbox(lua_State* L);

}  // namespace lustrin
