#pragma once

#include <map>
#include <string>
#include <string_view>

#include "Variant.h"

namespace lustrin {

// The keyed values that a host keeps for a control between sessions. Keys are matched without
// regard to case. A value written equal to its default is not stored (and removes an old one), so
// reading it back gives the default again.
class PropertyBag {
public:
    Variant read(std::string_view key, const Variant& default_value) const;
    void write(std::string_view key, const Variant& value, const Variant& default_value);
    void write(std::string_view key, const Variant& value) { write(key, value, Variant()); }

    bool contains(std::string_view key) const;
    // Stored keys in the case they were written, with their values.
    const std::map<std::string, Variant>& entries() const { return m_entries; }
    bool empty() const { return m_entries.empty(); }

private:
    std::map<std::string, Variant>::const_iterator find(std::string_view key) const;
    std::map<std::string, Variant> m_entries;
};

}  // namespace lustrin
