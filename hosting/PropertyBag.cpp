/*
 * Stores values under the spelling last written and finds them in any case, through two maps:
 * lower-case key to stored key, then stored key to value. Writing removes the old entry first and
 * stores the new one only if it differs from its default; both maps must change together.
 */
#include "PropertyBag.h"

#include "HostError.h"
#include "Text.h"

namespace lustrin {

std::map<std::string, Variant>::const_iterator PropertyBag::find(std::string_view key) const {
    const auto stored = m_keys.find(ascii_lower(key));
    return stored == m_keys.end() ? m_entries.end() : m_entries.find(stored->second);
}

Variant PropertyBag::read(std::string_view key, const Variant& default_value) const {
    auto it = find(key);
    // A missing key gives the default back unconverted.
    if (it == m_entries.end()) return default_value;
    // Stored values come back in the type of the default, as the host's bags do.
    if (default_value.is_empty()) return it->second;
    return it->second.converted_to(default_value.type());
}

void PropertyBag::write(std::string_view key, const Variant& value, const Variant& default_value) {
    // The type is tested first because std::get throws when the storage holds another type.
    const bool long_value = value.type() == VarType::String &&
                            std::get<std::string>(value.storage()).size() > max_text_bytes;
    // Exactly 1048576 bytes still pass. If key and value are both too long, the message names the
    // value.
    if (key.size() > max_text_bytes || long_value)
        throw HostError(
            err::InvalidPropertyValue,
            "Invalid property value: a property bag takes keys and texts of at most "
            "1 MiB; the " +
                std::string(long_value ? "value" : "key") + " of '" +
                std::string(key.substr(0, 40)) + "' has " +
                std::to_string(long_value ? std::get<std::string>(value.storage()).size()
                                          : key.size()) +
                " bytes");
    // Removing before comparing is what lets a default value clear an old entry. It also leaves
    // one entry, under the new spelling, when "Width" is followed by "WIDTH".
    auto it = find(key);
    if (it != m_entries.end()) {
        m_keys.erase(ascii_lower(key));
        m_entries.erase(it);
    }
    // An empty default matches nothing, so the write without a default always stores.
    bool same = !default_value.is_empty() && value == default_value;
    // Numbers of different types compare by value: an integer 5 written with a default of 5.0 is
    // not stored.
    if (!same && !default_value.is_empty() && value.is_numeric() && default_value.is_numeric())
        same = value.to_double() == default_value.to_double();
    if (!same && !default_value.is_empty() && value.type() == VarType::String &&
        default_value.type() == VarType::String)
        same = value.to_string() == default_value.to_string();
    if (same) return;
    m_entries.emplace(std::string(key), value);
    m_keys.emplace(ascii_lower(key), std::string(key));
}

bool PropertyBag::contains(std::string_view key) const {
    return find(key) != m_entries.end();
}

}  // namespace lustrin
