#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace lustrin {

// Files embedded in a library at build time (layouts, skins), grouped by the library's id.
// The registration runs when the library is loaded.
class ResourceRegistration {
public:
    using Entry = std::pair<const char*, std::span<const std::uint8_t>>;
    ResourceRegistration(const char* id, std::initializer_list<Entry> entries);
    ~ResourceRegistration();

private:
    std::string m_id;
};

// The bytes of an embedded file; throws HostError 53 when `id` holds no such `path`.
std::span<const std::uint8_t> resource(std::string_view id, std::string_view path);
std::string_view resource_text(std::string_view id, std::string_view path);

}  // namespace lustrin
