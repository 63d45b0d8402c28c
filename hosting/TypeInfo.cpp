/*
 * Finds members and events by name, ignoring ASCII case, or by id. Members and events each have an
 * open-addressed hash index that maps a lower-cased name to a position in their list, while
 * lookups by id scan the list in order. Adding goes through the index first and the list second,
 * which keeps the two in step.
 */
#include "TypeInfo.h"

#include <algorithm>
#include <cassert>

#include "HostError.h"
#include "Text.h"

namespace lustrin {

namespace {

char fold(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// FNV-1a of the name's lower-case form.
std::uint32_t folded_hash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (const char c : name) h = (h ^ std::uint8_t(fold(c))) * 16777619u;
    return h;
}

// A lower-cased key against a name of any case, without allocating.
bool same_lower(std::string_view lower, std::string_view name) {
    if (lower.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (lower[i] != fold(name[i])) return false;
    return true;
}

}  // namespace

std::size_t TypeInfo::NameIndex::find(std::string_view name) const {
    if (m_slots.empty()) return std::size_t(-1);
    const std::uint32_t h = folded_hash(name);
    const std::size_t mask = m_slots.size() - 1;
    // Linear probing: the mask stands in for a modulo because the table size is a power of two,
    // and the walk ends because at least half the slots stay empty.
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const Slot& s = m_slots[i];
        if (s.index == 0) return std::size_t(-1);
        if (s.hash == h && same_lower(m_keys[s.index - 1], name)) return s.index - 1;
    }
}

void TypeInfo::NameIndex::insert(std::uint32_t hash, std::uint32_t index) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hash & mask;
    while (m_slots[i].index != 0) i = (i + 1) & mask;
    // Stored one higher so that 0 can mark an empty slot: position 0 is kept as 1.
    m_slots[i] = {hash, index + 1};
}

void TypeInfo::NameIndex::add(std::string_view name, std::size_t index) {
    assert(find(name) == std::size_t(-1) && "duplicate member name");
    if (m_keys.size() <= index) m_keys.resize(index + 1);
    m_keys[index] = ascii_lower(name);
    std::size_t used = 0;
    for (const Slot& s : m_slots) used += s.index != 0;
    // Counts the name about to be added: with 16 slots the ninth gives 2 * 9 = 18 > 16, so the
    // table doubles to 32 and every entry is placed anew under the wider mask.
    if (2 * (used + 1) > m_slots.size()) {
        // Grown to keep it at most half full: probes stay short.
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(std::max<std::size_t>(16, old.size() * 2), Slot{});
        for (const Slot& s : old)
            if (s.index != 0) insert(s.hash, s.index - 1);
    }
    insert(folded_hash(name), std::uint32_t(index));
}

TypeInfo::TypeInfo(std::string interface_name, std::string event_interface_name)
    : m_name(std::move(interface_name)), m_event_interface(std::move(event_interface_name)) {}

const MemberInfo* TypeInfo::find(std::string_view name) const {
    const std::size_t i = m_by_name.find(name);
    return i == std::size_t(-1) ? nullptr : &m_members[i];
}

// A repeated id is not rejected on adding; the first member added with it is returned.
const MemberInfo* TypeInfo::find(DispId id) const {
    for (const auto& m : m_members)
        if (m.dispid == id) return &m;
    return nullptr;
}

const EventInfo* TypeInfo::find_event(std::string_view name) const {
    const std::size_t i = m_events_by_name.find(name);
    return i == std::size_t(-1) ? nullptr : &m_events[i];
}

const EventInfo* TypeInfo::find_event(DispId id) const {
    for (const auto& e : m_events)
        if (e.dispid == id) return &e;
    return nullptr;
}

// Unlike find, throws for an unknown name instead of returning null.
DispId TypeInfo::dispid_of(std::string_view name) const {
    if (const MemberInfo* m = find(name)) return m->dispid;
    throw HostError(err::NotSupported, HostError::standard_description(err::NotSupported) + ": '" +
                                           std::string(name) + "'");
}

void TypeInfo::add_member(MemberInfo m) {
    // The size before the push is the new member's position, and the name must be read before the
    // move.
    m_by_name.add(m.name, m_members.size());
    m_members.push_back(std::move(m));
}

void TypeInfo::add_event(EventInfo e) {
    m_events_by_name.add(e.name, m_events.size());
    m_events.push_back(std::move(e));
}

}  // namespace lustrin
