#include "TypeInfo.h"

#include <algorithm>
#include <cassert>

#include "HostError.h"
#include "Text.h"

namespace lustrin {

namespace {

// Compares a lower-cased key with a name of any case without allocating.
int compare_lower(std::string_view lower, std::string_view name) {
    const std::size_t n = std::min(lower.size(), name.size());
    for (std::size_t i = 0; i < n; ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (lower[i] != c) return (unsigned char)lower[i] < (unsigned char)c ? -1 : 1;
    }
    if (lower.size() == name.size()) return 0;
    return lower.size() < name.size() ? -1 : 1;
}

std::size_t find_index(const std::vector<std::pair<std::string, std::size_t>>& index,
                       std::string_view name) {
    auto it = std::lower_bound(
        index.begin(), index.end(), name,
        [](const auto& e, std::string_view n) { return compare_lower(e.first, n) < 0; });
    if (it != index.end() && compare_lower(it->first, name) == 0) return it->second;
    return std::size_t(-1);
}

void insert_index(std::vector<std::pair<std::string, std::size_t>>& index, std::string_view name,
                  std::size_t at) {
    std::string key = ascii_lower(name);
    auto it = std::lower_bound(index.begin(), index.end(), key,
                               [](const auto& e, const std::string& k) { return e.first < k; });
    assert((it == index.end() || it->first != key) && "duplicate member name");
    index.insert(it, {std::move(key), at});
}

}  // namespace

TypeInfo::TypeInfo(std::string interface_name, std::string event_interface_name)
    : m_name(std::move(interface_name)), m_event_interface(std::move(event_interface_name)) {}

const MemberInfo* TypeInfo::find(std::string_view name) const {
    const std::size_t i = find_index(m_by_name, name);
    return i == std::size_t(-1) ? nullptr : &m_members[i];
}

const MemberInfo* TypeInfo::find(DispId id) const {
    for (const auto& m : m_members)
        if (m.dispid == id) return &m;
    return nullptr;
}

const EventInfo* TypeInfo::find_event(std::string_view name) const {
    const std::size_t i = find_index(m_events_by_name, name);
    return i == std::size_t(-1) ? nullptr : &m_events[i];
}

const EventInfo* TypeInfo::find_event(DispId id) const {
    for (const auto& e : m_events)
        if (e.dispid == id) return &e;
    return nullptr;
}

DispId TypeInfo::dispid_of(std::string_view name) const {
    if (const MemberInfo* m = find(name)) return m->dispid;
    throw HostError(err::NotSupported, HostError::standard_description(err::NotSupported) + ": '" +
                                           std::string(name) + "'");
}

void TypeInfo::add_member(MemberInfo m) {
    insert_index(m_by_name, m.name, m_members.size());
    m_members.push_back(std::move(m));
}

void TypeInfo::add_event(EventInfo e) {
    insert_index(m_events_by_name, e.name, m_events.size());
    m_events.push_back(std::move(e));
}

}  // namespace lustrin
