#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "TypeInfo.h"
#include "Variant.h"

namespace lustrin {

// A handler of an object's events. `args` are the event's arguments by reference: what the
// handler writes into them is what the raiser reads back.
using EventHandler =
    std::function<void(Object& source, const EventInfo& event, std::span<Variant> args)>;

// Anything reachable late-bound: controls, elements, forms, picture strips. Objects are shared
// (ObjectRef); identity is the pointer.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual const TypeInfo& type_info() const = 0;

    // Calls a member by DISPID. Unknown DISPID or a call the member does not take: error 438.
    // Arguments are by reference: by-reference parameters are written back into `args`.
    virtual Variant invoke(DispId id, Call call, std::span<Variant> args) = 0;

    // Late binding by name, matched without regard to case (error 438 when absent).
    Variant invoke(std::string_view name, Call call, std::span<Variant> args) {
        return invoke_named(name, call, args);
    }
    // Objects that answer names beyond their own type information (a constituent control's
    // extender forwards to the control inside) override this.
    virtual Variant invoke_named(std::string_view name, Call call, std::span<Variant> args);
    // True while invoke_named is the type information's own lookup (dispid_of, then the call by
    // DISPID): a caller may then keep the DISPID of a name for every object of that type
    // information. An override of invoke_named overrides this to false.
    virtual bool names_are_type_members() const { return true; }
    Variant get(std::string_view name) { return invoke(name, Call::Get, {}); }
    void let(std::string_view name, Variant value);
    void set(std::string_view name, Variant value);
    Variant call(std::string_view name, std::span<Variant> args = {}) {
        return invoke(name, Call::Method, args);
    }

    // Connectable events. The returned cookie disconnects.
    int connect(EventHandler handler);
    void disconnect(int cookie);
    bool has_event_handlers() const { return m_sinks && !m_sinks->handlers.empty(); }

protected:
    // Raises an event by number to every connected handler, in connection order. Handlers may
    // change `args`. What a handler fails with ends the event and reaches the raiser as a
    // HostError, whatever the host threw: a HostError as it is, anything else as a HandlerError
    // (440) with its message. An event that the type information does not list is a programming
    // error.
    void raise_event(DispId id, std::span<Variant> args);

private:
    struct Sink {
        int cookie;
        EventHandler handler;
    };
    struct Sinks {
        std::vector<Sink> handlers;
        int next_cookie = 1;
    };
    // Made at the first connection: most objects (elements above all) never have a handler.
    std::unique_ptr<Sinks> m_sinks;
};

}  // namespace lustrin
