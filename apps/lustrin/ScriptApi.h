#pragma once

#include <lua.hpp>

#include <exception>
#include <new>

#include "ScriptHost.h"
#include "hosting/HostError.h"

// The functions that Lua calls, as one index for the files that hold them. Only the script host's
// own files include it.
namespace lustrin {

inline ScriptHost* host_pointer(lua_State* L) {
    return *static_cast<ScriptHost**>(lua_getextraspace(L));
}

// Each function runs inside `guarded`, which turns whatever the host throws into a Lua error once
// the function's C++ objects are gone.
struct ScriptHost::Api {
    using Function = int (*)(lua_State*, ScriptHost&);

    template <Function F>
    static int guarded(lua_State* L) {
        ScriptHost& host = *host_pointer(L);
        int results = -1;
        {
            // Whatever a form's C++ code did in the call is over when it returns.
            const Entered entered(host, true);
            // Handlers that the call causes run on the thread that made it.
            struct CurrentThread {
                ScriptHost& host;
                lua_State* const previous;
                ~CurrentThread() { host.m_current = previous; }
            } current{host, host.m_current};
            host.m_current = L;
            const CallLimits::HostCode in_host(host.m_limits);
            try {
                results = F(L, host);
            } catch (const std::bad_alloc&) {
                lua_pushstring(L, HostError(7).what());
            } catch (const std::exception& e) {
                lua_pushstring(L, e.what());
            } catch (...) {
                lua_pushstring(L, "unknown error in the host");
            }
        }
        if (results >= 0) return results;
        return lua_error(L);
    }

    // ScriptObjects.cpp: the metamethods of an object's box, which bind its members late.
    static int object_index(lua_State* L, ScriptHost& host);
    static int object_newindex(lua_State* L, ScriptHost& host);
    static int method_call(lua_State* L, ScriptHost& host);
    static int object_call(lua_State* L, ScriptHost& host);
    static int object_tostring(lua_State* L, ScriptHost& host);

    // ScriptLibrary.cpp: the `lustrin` table, and form:add.
    static int form(lua_State* L, ScriptHost& host);
    static int form_add(lua_State* L, ScriptHost& host);
    static int create(lua_State* L, ScriptHost& host);
    static int load_picture(lua_State* L, ScriptHost& host);
    static int picture_size(lua_State* L, ScriptHost& host);
    static int pixel(lua_State* L, ScriptHost& host);
    static int child(lua_State* L, ScriptHost& host);
    static int stack(lua_State* L, ScriptHost& host);
    static int notify(lua_State* L, ScriptHost& host);
    static int on(lua_State* L, ScriptHost& host);
    static int timer(lua_State* L, ScriptHost& host);
    static int stop_timer(lua_State* L, ScriptHost& host);
    static int classes(lua_State* L, ScriptHost& host);
    static int choose_file(lua_State* L, ScriptHost& host);
    static int choose_save_file(lua_State* L, ScriptHost& host);
    // What both choosers share: the answer, and the choice told to the path policy.
    static int choose(lua_State* L, ScriptHost& host, bool save);
    static int log(lua_State* L, ScriptHost& host);
    static int save(lua_State* L, ScriptHost& host);
    static int load(lua_State* L, ScriptHost& host);
    static int save_form(lua_State* L, ScriptHost& host);
    static int page(lua_State* L, ScriptHost& host);
    static int apply(lua_State* L, ScriptHost& host);
    static int png(lua_State* L, ScriptHost& host);
    static int screen(lua_State* L, ScriptHost& host);
    static int region(lua_State* L, ScriptHost& host);
    static int show(lua_State* L, ScriptHost& host);
    // ScriptAccessible.cpp: lustrin.accessible, the form as a screen reader is told of it, and
    // the press functions of its pieces.
    static int accessible(lua_State* L, ScriptHost& host);
    static int press(lua_State* L, ScriptHost& host);
    // ScriptKeys.cpp: keys sent to a form, and where its focus is.
    static int key(lua_State* L, ScriptHost& host);
    static int focused(lua_State* L, ScriptHost& host);
    // Registers the boxes' metatables and the `lustrin` table (also what require "lustrin" gives).
    static void open(lua_State* L);
};

}  // namespace lustrin
