#include <lua.hpp>

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "LuaValues.h"
#include "ScriptHost.h"
#include "hosting/HostError.h"
#include "hosting/Services.h"
#include "hosting/Text.h"

// Events and their handlers: the sources that the host listens to, the Lua functions that
// lustrin.on, form code and timers run when an event arrives, and the log of what the host saw.
namespace lustrin {

using namespace lua;

namespace {

bool is_value_type(VarType t) {
    return t != VarType::Empty && t != VarType::Object && t != VarType::Picture;
}

}  // namespace

ScriptHost::Handlers& ScriptHost::listen(const ObjectRef& source, std::string log_name) {
    if (Handlers* known = handlers_of(*source)) return *known;
    Handlers h;
    h.source = source;
    h.log_name = std::move(log_name);
    h.cookie =
        source->connect([this](Object& raiser, const EventInfo& event, std::span<Variant> args) {
            object_event(raiser, event, args);
        });
    // A stale entry belongs to an object that is gone and left its address to this one.
    return m_handlers.insert_or_assign(source.get(), std::move(h)).first->second;
}

void ScriptHost::forget(Object* source) {
    m_handlers.erase(source);
}

ScriptHost::Handlers& ScriptHost::element_handlers(Element& element) {
    if (Handlers* known = handlers_of(element)) return *known;
    Handlers h;
    h.source = element.shared_from_this();
    h.log_name = element.display_name();
    return m_handlers.insert_or_assign(&element, std::move(h)).first->second;
}

ScriptHost::Handlers* ScriptHost::handlers_of(Object& source) {
    auto it = m_handlers.find(&source);
    if (it == m_handlers.end() || it->second.source.lock().get() != &source) return nullptr;
    return &it->second;
}

void ScriptHost::object_event(Object& source, const EventInfo& event, std::span<Variant> args) {
    if (m_closing) return;
    Handlers* handlers = handlers_of(source);
    if (!handlers) return;
    const Entered entered(*this, false);
    // Entries of an unordered_map keep their address while others are added by the handlers.
    const std::string name = handlers->log_name;
    run_handlers(handlers, event.name, &event, args);
    record_event(name, event.name, args);
}

void ScriptHost::element_event(HostForm&, Element& element, std::string_view event,
                               std::span<Variant> args) {
    if (m_closing) return;
    const Entered entered(*this, false);
    const std::string name = element.display_name();
    run_handlers(handlers_of(element), event, nullptr, args);
    record_event(name, event, args);
}

void ScriptHost::form_unloaded(HostForm& form) {
    if (m_closing) return;
    m_log.add("unload " + form.name());
    m_release_pending = true;
    // Unloaded by no call of the host (a window closed): let go once the event loop is back.
    if (m_entered == 0) m_release_later.request();
}

void ScriptHost::form_region_changed(HostForm& form) {
    if (!m_closing) m_log.add("region " + form.name());
}

void ScriptHost::form_caption_pressed(HostForm& form) {
    if (!m_closing) m_log.add("move " + form.name());
}

void ScriptHost::control_property_changed(HostForm&, Element& control, std::string_view key) {
    if (!m_closing) m_log.add("changed " + control.display_name() + "." + std::string(key));
}

void ScriptHost::run_handlers(Handlers* handlers, std::string_view event, const EventInfo* info,
                              std::span<Variant> args) {
    if (!handlers || !handler_thread()) return;
    auto it = handlers->by_event.find(ascii_lower(event));
    if (it == handlers->by_event.end()) return;
    // A handler may add handlers; those hear the next event, not this one.
    const std::vector<int> refs = it->second;
    for (const int ref : refs) call_handler(ref, event, info, args);
}

void ScriptHost::call_handler(int ref, std::string_view event, const EventInfo* info,
                              std::span<Variant> args) {
    lua_State* L = handler_thread();
    StackGuard guard(L);
    need_stack(L, args.size() + 3);
    lua_pushcfunction(L, &with_position);
    const int handler = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    for (const Variant& a : args) push_variant(L, a);
    if (call_within_limits(L, int(args.size()), LUA_MULTRET, handler) != LUA_OK) {
        std::string message = error_text(L, -1);
        const auto named = m_handler_names.find(ref);
        std::string name =
            named != m_handler_names.end() ? named->second : std::string(event) + " handler";
        // An element's event that the event loop delivered has nobody to take the error: it is
        // shown, and the event goes on as if the handler had returned nothing. A control's event
        // gives the error to the control, whose trap handles it or passes it on: to the script's
        // call that caused the event, or to the event loop, which shows it alike.
        if (!info && !m_current && m_event_loop) {
            report_handler_error(name, message);
            return;
        }
        throw HandlerError(std::move(message), std::move(name));
    }

    // Values returned go to the by-reference arguments in order. An event that declares its
    // parameters says which those are; an element's event passes every argument by reference.
    const bool declared = info && info->params.size() == args.size();
    std::vector<std::size_t> targets;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!declared || info->params[i].by_ref) targets.push_back(i);
    const int returned = lua_gettop(L) - handler;
    for (int r = 0; r < returned; ++r) {
        const int slot = handler + 1 + r;
        // nil leaves the argument as it is, so that a handler can set a later one alone.
        if (lua_isnil(L, slot)) continue;
        if (std::size_t(r) >= targets.size())
            throw HostError(err::InvalidCall, HostError::standard_description(err::InvalidCall) +
                                                  ": the handler of " + std::string(event) +
                                                  " returned " + std::to_string(returned) +
                                                  " values for " + std::to_string(targets.size()) +
                                                  " by-reference arguments");
        const std::size_t i = targets[std::size_t(r)];
        const VarType declared_type = declared ? info->params[i].type : VarType::Empty;
        // An argument keeps its type, as an assignment to a typed by-reference parameter does.
        const VarType type = declared_type != VarType::Empty ? declared_type
                             : is_value_type(args[i].type()) ? args[i].type()
                                                             : VarType::Empty;
        args[i] = to_variant(L, slot).converted_to(type);
    }
}

void ScriptHost::record_event(const std::string& name, std::string_view event,
                              std::span<const Variant> args) {
    std::string line = "event " + name + "." + std::string(event) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) line += ", ";
        line += variant_literal(args[i]);
    }
    m_log.add(line + ")");
}

lua_State* ScriptHost::handler_thread() const {
    if (m_current) return m_current;
    return m_event_loop ? m_lua : nullptr;
}

void ScriptHost::report_handler_error(const std::string& handler, const std::string& message) {
    services().message_box("Error in " + handler + ": " + message, MsgBoxIcon::Critical, "Lustrin");
}

void ScriptHost::drop_handlers(Handlers& handlers, Object* source) {
    if (source && handlers.cookie) source->disconnect(handlers.cookie);
    handlers.cookie = 0;
    for (const auto& [event, refs] : handlers.by_event)
        for (const int ref : refs) {
            luaL_unref(m_lua, LUA_REGISTRYINDEX, ref);
            m_handler_names.erase(ref);
        }
    handlers.by_event.clear();
}

bool ScriptHost::add_handler(Object& target, std::string_view event, int ref) {
    if (const HostForm* form = form_holding(target); form && form->unloaded()) return false;
    Handlers* handlers = nullptr;
    std::string key;
    auto* element = dynamic_cast<Element*>(&target);
    if (auto* f = dynamic_cast<HostForm*>(&target)) element = &f->client();
    if (element && !(element->kind() == ElementKind::Control && element->object())) {
        // Intrinsic elements have no event interface: any name their raisers use is heard.
        handlers = &element_handlers(*element);
        key = ascii_lower(event);
    } else {
        const ObjectRef source = element ? element->object() : target.shared_from_this();
        const EventInfo* info = source->type_info().find_event(event);
        if (!info && element && is_extender_event(event)) {
            // An event that the extender raises for every control, whatever its class.
            handlers = &element_handlers(*element);
            key = ascii_lower(event);
        } else {
            if (!info)
                throw HostError(err::NotSupported,
                                HostError::standard_description(err::NotSupported) +
                                    ": no event '" + std::string(event) + "'");
            handlers =
                &listen(source, element ? element->display_name() : source->type_info().name());
            key = ascii_lower(info->name);
        }
    }
    handlers->by_event[key].push_back(ref);
    return true;
}

std::shared_ptr<HostForm> ScriptHost::build_listening(
    const std::function<std::shared_ptr<HostForm>(const form_file::BeforePlace&)>& make) {
    std::vector<Object*> listened;
    try {
        // Listening before each control is placed hears what it raises while it starts.
        return make([&](const ObjectRef& control, const std::string& name) {
            listen(control, name);
            listened.push_back(control.get());
        });
    } catch (...) {
        for (Object* o : listened) forget(o);
        throw;
    }
}

int ScriptHost::bind_named_handlers(HostForm& form) {
    lua_State* L = m_lua;
    StackGuard guard(L);
    std::vector<std::string> names;
    lua_pushglobaltable(L);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TFUNCTION)
            names.emplace_back(lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    int bound = 0;
    for (const std::string& name : names) {
        const std::size_t cut = name.rfind('_');
        if (cut == std::string::npos || cut == 0 || cut + 1 == name.size()) continue;
        const std::string owner = name.substr(0, cut);
        const std::string event = name.substr(cut + 1);
        Object* target = nullptr;
        if (ascii_lower(owner) == "form")
            target = &form;
        else if (Element* control = form.control(owner))
            target = control;
        if (!target) continue;
        lua_getfield(L, -1, name.c_str());
        const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
        try {
            if (!add_handler(*target, event, ref)) {
                luaL_unref(L, LUA_REGISTRYINDEX, ref);
                continue;
            }
        } catch (const HostError&) {
            // A function that only looks like a handler (a helper named after its control).
            luaL_unref(L, LUA_REGISTRYINDEX, ref);
            continue;
        }
        m_handler_names[ref] = name;
        ++bound;
    }
    return bound;
}

void ScriptHost::timer_tick(int id, int ref) {
    if (m_closing) return;
    lua_State* L = handler_thread();
    if (!L) return;
    const Entered entered(*this, true);
    StackGuard guard(L);
    lua_pushcfunction(L, &with_position);
    const int handler = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    if (call_within_limits(L, 0, 0, handler) != LUA_OK) {
        const std::string message = error_text(L, -1);
        report_handler_error("timer " + std::to_string(id), message);
    }
}

}  // namespace lustrin
