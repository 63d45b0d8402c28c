#include "Object.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <new>

#include "HostError.h"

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
    // A handler may connect or disconnect others, itself included: walk a copy, so that none is
    // skipped twice, and pass over a handler that an earlier one disconnected. A handler may also
    // release the raiser's last owner; the raiser lives to the end of the event.
    if (!m_sinks || m_sinks->handlers.empty()) return;
    const auto keep = weak_from_this().lock();
    const auto sinks = m_sinks->handlers;
    for (const auto& s : sinks) {
        const auto& now = m_sinks->handlers;
        if (std::none_of(now.begin(), now.end(),
                         [&](const Sink& n) { return n.cookie == s.cookie; }))
            continue;
        try {
            s.handler(*this, *info, args);
        } catch (const HostError&) {
            throw;
        } catch (const std::bad_alloc&) {
            throw HostError(7);
        } catch (const std::exception& e) {
            throw HandlerError(e.what());
        } catch (...) {
            throw HandlerError("the handler failed with something that is not an error");
        }
    }
}

}  // namespace lustrin
