#include "Object.h"

#include <cassert>

namespace lustrin {

Variant Object::invoke_named(std::string_view name, Call call, std::span<Variant> args) {
    return invoke(type_info().dispid_of(name), call, args);
}

void Object::let(std::string_view name, Variant value) {
    invoke(name, Call::Let, std::span<Variant>(&value, 1));
}

void Object::set(std::string_view name, Variant value) {
    invoke(name, Call::Set, std::span<Variant>(&value, 1));
}

int Object::connect(EventHandler handler) {
    if (!m_sinks) m_sinks = std::make_unique<Sinks>();
    const int cookie = m_sinks->next_cookie++;
    m_sinks->handlers.push_back({cookie, std::move(handler)});
    return cookie;
}

void Object::disconnect(int cookie) {
    if (m_sinks)
        std::erase_if(m_sinks->handlers, [cookie](const Sink& s) { return s.cookie == cookie; });
}

void Object::raise_event(DispId id, std::span<Variant> args) {
    const EventInfo* info = type_info().find_event(id);
    assert(info && "raising an event that the type information does not list");
    if (!info) return;
    // A handler may connect or disconnect others; walk a copy so that none is skipped twice.
    if (!m_sinks || m_sinks->handlers.empty()) return;
    const auto sinks = m_sinks->handlers;
    for (const auto& s : sinks) s.handler(*this, *info, args);
}

}  // namespace lustrin
