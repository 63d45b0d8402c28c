#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Variant.h"

namespace lustrin {

// The keyed values that a host keeps for a control between sessions. Keys are matched without
// regard to case. A value written equal to its default is not stored (and removes an old one), so
// reading it back gives the default again.
class PropertyBag {
public:
    // The longest key or text value that a bag takes, in bytes; a longer one is refused with
    // error 380 before anything changes, so that no stored control can make its host hold or
    // write texts without bound.
    static constexpr std::size_t max_text_bytes = std::size_t(1) << 20;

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
    // The stored key of each entry by its lower case, so that finding a key costs the same in a
    // bag of thousands of keys (a tab container's names) as in a small one.
    std::unordered_map<std::string, std::string> m_keys;
};

}  // namespace lustrin
