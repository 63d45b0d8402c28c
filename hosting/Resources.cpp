#include "Resources.h"

#include <map>

#include "HostError.h"

namespace lustrin {

namespace {

using Files = std::map<std::string, std::span<const std::uint8_t>, std::less<>>;
using Libraries = std::map<std::string, Files, std::less<>>;

// Registrations run from the static constructors of libraries, in an order nobody controls, and
// unregister from their static destructors; built on first use and never destroyed, the table
// is there for both.
Libraries& libraries() {
    static Libraries& table = *new Libraries;
    return table;
}

}  // namespace

ResourceRegistration::ResourceRegistration(const char* id, std::initializer_list<Entry> entries)
    : m_id(id) {
    Files& files = libraries()[m_id];
    for (const auto& [path, bytes] : entries) files[path] = bytes;
}

ResourceRegistration::~ResourceRegistration() {
    libraries().erase(m_id);
}

std::span<const std::uint8_t> resource(std::string_view id, std::string_view path) {
    const Libraries& table = libraries();
    if (const auto lib = table.find(id); lib != table.end()) {
        if (const auto file = lib->second.find(path); file != lib->second.end())
            return file->second;
    }
    throw HostError(err::FileNotFound,
                    "Resource not found: " + std::string(id) + "/" + std::string(path));
}

std::string_view resource_text(std::string_view id, std::string_view path) {
    const auto bytes = resource(id, path);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace lustrin
