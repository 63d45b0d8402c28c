#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Variant.h"

namespace lustrin {

using DispId = std::int32_t;
// The member that stands for the object itself (its default property).
inline constexpr DispId DispIdValue = 0;
inline constexpr DispId DispIdUnknown = -1;

// How a member is reached: read, assign a value, assign an object reference, or call.
enum class Call : std::uint8_t { Get, Let, Set, Method };

enum class MemberKind : std::uint8_t { Property, Field, Method };

struct ParamInfo {
    std::string name;
    VarType type = VarType::Empty;  // Empty: any value
    bool by_ref = false;
};

struct MemberInfo {
    std::string name;
    DispId dispid = DispIdUnknown;
    MemberKind kind = MemberKind::Property;
    VarType type = VarType::Empty;  // the property's type, or the method's result
    bool can_get = false;
    bool can_let = false;
    bool can_set = false;
    std::vector<ParamInfo> params;  // methods only
};

struct EventInfo {
    std::string name;
    DispId dispid = DispIdUnknown;
    std::vector<ParamInfo> params;
};

// The type information of one dispatch interface: its members in slot order and the events of
// its event interface. Names are matched without regard to case.
class TypeInfo {
public:
    TypeInfo() = default;
    TypeInfo(std::string interface_name, std::string event_interface_name);

    const std::string& name() const { return m_name; }
    const std::string& event_interface() const { return m_event_interface; }
    const std::vector<MemberInfo>& members() const { return m_members; }
    const std::vector<EventInfo>& events() const { return m_events; }

    // nullptr when absent.
    const MemberInfo* find(std::string_view name) const;
    const MemberInfo* find(DispId id) const;
    const EventInfo* find_event(std::string_view name) const;
    const EventInfo* find_event(DispId id) const;
    // The DISPID of a member; error 438 when there is none by that name.
    DispId dispid_of(std::string_view name) const;

    void add_member(MemberInfo m);
    void add_event(EventInfo e);

private:
    std::string m_name;
    std::string m_event_interface;
    std::vector<MemberInfo> m_members;
    std::vector<EventInfo> m_events;
    // Names to their index, without case: a script host looks a member up by name at every
    // call, so this is one pass to hash the name, one probe or two, and one comparison.
    class NameIndex {
    public:
        // Index of the name added with that name in any case; std::size_t(-1) if none.
        std::size_t find(std::string_view name) const;
        void add(std::string_view name, std::size_t index);

    private:
        struct Slot {
            std::uint32_t hash = 0;
            std::uint32_t index = 0;  // + 1; 0 marks an empty slot
        };
        void insert(std::uint32_t hash, std::uint32_t index);
        std::vector<Slot> m_slots;        // open addressing, a power of two, at most half full
        std::vector<std::string> m_keys;  // lower-cased, by index
    };
    NameIndex m_by_name;
    NameIndex m_events_by_name;
};

}  // namespace lustrin
