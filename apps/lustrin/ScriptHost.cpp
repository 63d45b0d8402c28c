#include "ScriptHost.h"

#include <lua.hpp>

#include <cctype>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FormSandbox.h"
#include "LuaValues.h"
#include "ScriptApi.h"
#include "hosting/FormFile.h"
#include "hosting/Nesting.h"
#include "hosting/UserControl.h"

namespace lustrin {

using namespace lua;

namespace {

// About what a form with a window frame takes, in KiB.
constexpr int kReleasedFormKiB = 256;

// Decides which control names open_form turns into globals: Box_1 passes, while 1Box, My Box and
// an empty name do not. The casts are needed because the character functions are undefined for
// negative values, which a plain char can have.
bool is_identifier(std::string_view name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

}  // namespace

ScriptHost::ScriptHost(Log& log, RecordingServices& services)
    : m_log(log),
      m_services(services),
      m_timers([this](int id, int ref) { timer_tick(id, ref); }),
      m_release_later([this] {
          // A loop that runs inside a call of the host (lustrin.show, a message box) leaves the
          // forms to that call.
          if (!m_closing && m_entered == 0 && m_release_pending) release_unloaded();
      }) {
    m_lua = luaL_newstate();
    if (!m_lua) throw std::bad_alloc();
    m_limits.attach(m_lua);
    *static_cast<ScriptHost**>(lua_getextraspace(m_lua)) = this;
    luaL_openlibs(m_lua);
    Api::open(m_lua);
}

ScriptHost::~ScriptHost() {
    // Nothing may call into Lua from here on: controls that raise events while they go find no
    // handler, and the forms no longer tell the log.
    m_closing = true;
    m_timers.clear();
    for (auto& [source, handlers] : m_handlers)
        if (handlers.cookie)
            if (const auto alive = handlers.source.lock()) alive->disconnect(handlers.cookie);
    m_handlers.clear();
    for (const auto& f : m_forms) f->remove_observer(this);
    // Closing the state releases every object and picture that the script still held.
    lua_close(m_lua);
    m_lua = nullptr;
    for (const auto& f : m_forms) f->unload();
    m_forms.clear();
}

bool ScriptHost::run_file(const std::string& path, const std::vector<std::string>& args,
                          std::string& error) {
    lua_State* L = m_lua;
    StackGuard guard(L);
    need_stack(L, args.size() + 4);
    lua_createtable(L, int(args.size()), 1);
    lua_pushlstring(L, path.data(), path.size());
    lua_rawseti(L, -2, 0);
    for (std::size_t i = 0; i < args.size(); ++i) {
        lua_pushlstring(L, args[i].data(), args[i].size());
        lua_rawseti(L, -2, lua_Integer(i + 1));
    }
    lua_setglobal(L, "arg");

    lua_pushcfunction(L, &with_position_and_traceback);
    const int handler = lua_gettop(L);
    if (luaL_loadfilex(L, path.c_str(), "t") != LUA_OK) {
        error = error_text(L, -1);
        return false;
    }
    for (const auto& a : args) lua_pushlstring(L, a.data(), a.size());
    m_current = L;
    const int status = call_within_limits(L, int(args.size()), 0, handler);
    m_current = nullptr;
    if (status != LUA_OK) {
        error = error_text(L, -1);
        return false;
    }
    return true;
}

// The host shares ownership, so a form lives on in m_forms after the script has dropped it and
// even after it has unloaded. Observing starts here, which means that nothing the form tells its
// observers before this call reaches the log.
ObjectRef ScriptHost::keep_form(std::shared_ptr<HostForm> form) {
    form->add_observer(this);
    m_forms.push_back(form);
    ++m_forms_made;
    return form;
}

HostForm* ScriptHost::form_holding(Object& o) {
    if (auto* form = dynamic_cast<HostForm*>(&o)) return form;
    Element* e = dynamic_cast<Element*>(&o);
    if (!e)
        if (auto* uc = dynamic_cast<UserControl*>(&o))
            e = uc->site() && uc->site()->extender() ? uc->site()->extender() : &uc->surface();
    // A control's surface lies in its extender, which lies on a form or in another surface.
    for (int level = 0; e && level <= max_nesting_depth; ++level) {
        Element& root = e->root();
        if (auto* form = dynamic_cast<HostForm*>(root.event_sink())) return form;
        e = root.host();
    }
    return nullptr;
}

ScriptHost::Entered::Entered(ScriptHost& host, bool release_at_end)
    : m_host(host), m_release_at_end(release_at_end) {
    ++m_host.m_entered;
}

ScriptHost::Entered::~Entered() {
    if (--m_host.m_entered != 0 || !m_host.m_release_pending || m_host.m_closing) return;
    if (!m_release_at_end) {
        m_host.m_release_later.request();
        return;
    }
    try {
        m_host.release_unloaded();
    } catch (...) {
        // Out of memory while letting go: the forms stay until the next release.
        m_host.m_release_pending = true;
    }
}

void ScriptHost::release_unloaded() {
    m_release_pending = false;
    std::vector<std::shared_ptr<HostForm>> released, kept;
    // Reserved first, so that nothing fails once the forms are moved.
    kept.reserve(m_forms.size());
    released.reserve(m_forms.size());
    for (std::shared_ptr<HostForm>& f : m_forms) {
        if (f->unloaded()) f->remove_observer(this);
        (f->unloaded() ? released : kept).push_back(std::move(f));
    }
    m_forms = std::move(kept);
    // The handlers of what lies on an unloaded form, and those of objects that are gone.
    for (auto it = m_handlers.begin(); it != m_handlers.end();) {
        const ObjectRef source = it->second.source.lock();
        const HostForm* form = source ? form_holding(*source) : nullptr;
        if (source && !(form && form->unloaded())) {
            ++it;
            continue;
        }
        drop_handlers(it->second, source.get());
        it = m_handlers.erase(it);
    }
    const int count = int(released.size());
    released.clear();
    // What Lua still holds of them goes when its collector next runs, which Lua times by its own
    // allocations: a box of a few bytes that holds a form looks like nothing to it, and a loop
    // that loads forms would keep hundreds of dead ones. The collector is told what they weigh.
    if (count) lua_gc(m_lua, LUA_GCSTEP, kReleasedFormKiB * count);
}

void ScriptHost::enter_form_mode() {
    m_form_mode = true;
    m_event_loop = true;
    enter_form_sandbox(m_lua);
    set_limits(FormTimeLimit, FormMemoryLimitMiB << 20);
}

void ScriptHost::set_limits(double seconds, std::size_t bytes) {
    m_limits.set_time_limit(seconds);
    m_limits.set_memory_limit(bytes);
}

int ScriptHost::call_within_limits(lua_State* L, int nargs, int nresults, int handler) {
    int status = LUA_OK;
    {
        const CallLimits::Call call(m_limits);
        status = lua_pcall(L, nargs, nresults, handler);
    }
    if (status == LUA_ERRMEM && m_limits.take_memory_refused()) {
        // The call's garbage is no longer reachable; the next call starts with its room.
        lua_gc(L, LUA_GCCOLLECT);
        char limit[32];
        std::snprintf(limit, sizeof limit, "%zu", m_limits.memory_limit() >> 20);
        lua_pushfstring(L, "not enough memory (the code may take at most %s MiB)", limit);
        lua_replace(L, -2);
    }
    return status;
}

std::shared_ptr<HostForm> ScriptHost::open_form(const FormFileDocument& doc, std::string_view code,
                                                const std::string& code_name) {
    const Entered entered(*this, true);
    std::shared_ptr<HostForm> form = build_listening(
        [&](const form_file::BeforePlace& before) { return form_file::build(doc, before); });
    keep_form(form);
    lua_State* L = m_lua;
    StackGuard guard(L);
    // The form and its controls by name, set raw so that the sandbox's guard is not asked.
    lua_pushglobaltable(L);
    push_object(L, form);
    lua_setfield(L, -2, "form");
    for (Element* control : form->controls()) {
        const std::string name = control->display_name();
        if (!is_identifier(name)) continue;
        lua_getfield(L, -1, name.c_str());
        const bool taken = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (taken) continue;
        push_object(L, control->shared_from_this());
        lua_setfield(L, -2, name.c_str());
    }
    lua_pop(L, 1);
    auto run_protected = [&](const std::string& what, int nargs) {
        // The function and its arguments are on the stack.
        lua_pushcfunction(L, &with_position);
        lua_insert(L, -(nargs + 2));
        const int handler = lua_gettop(L) - nargs - 1;
        m_current = L;
        const int status = call_within_limits(L, nargs, 0, handler);
        m_current = nullptr;
        if (status != LUA_OK) {
            std::string message = error_text(L, -1);
            lua_settop(L, handler - 1);
            if (!m_form_mode) throw ScriptError(std::move(message));
            report_handler_error(what, message);
        } else {
            lua_settop(L, handler - 1);
        }
    };
    if (!code.empty()) {
        if (luaL_loadbufferx(L, code.data(), code.size(), ("@" + code_name).c_str(), "t") !=
            LUA_OK) {
            std::string message = error_text(L, -1);
            form->unload();
            throw ScriptError(std::move(message));
        }
        run_protected("the form's code", 0);
    }
    bind_named_handlers(*form);
    lua_getglobal(L, "Form_Load");
    if (lua_type(L, -1) == LUA_TFUNCTION)
        run_protected("Form_Load", 0);
    else
        lua_pop(L, 1);
    return form;
}

std::vector<std::shared_ptr<HostForm>> ScriptHost::loaded_forms() const {
    // m_forms also holds forms that have unloaded, so they are filtered out here.
    std::vector<std::shared_ptr<HostForm>> loaded;
    for (const auto& f : m_forms)
        if (!f->unloaded()) loaded.push_back(f);
    return loaded;
}

int ScriptHost::start_timer(int ms, int ref) {
    return m_timers.start(ms, ref);
}

void ScriptHost::stop_timer(int id) {
    if (const std::optional<int> ref = m_timers.stop(id))
        luaL_unref(m_lua, LUA_REGISTRYINDEX, *ref);
}

}  // namespace lustrin
