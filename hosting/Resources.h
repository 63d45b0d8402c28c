#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace lustrin {

// The kinds of numbered resources a library carries.
enum class ResourceKind { Bitmap };

// A control library's 16 x 15 toolbox picture, as a designer asks for it: its bitmap resource
// ToolboxResource, embedded as the file ToolboxBitmap of its folder (the TOOLBOX of
// lustrin_control_library, which numbers it so).
inline constexpr int ToolboxResource = 30000;
inline constexpr std::string_view ToolboxBitmap = "skin/toolbox.bmp";

// Files embedded in a library at build time (layouts, skins), grouped by the library's id. Some
// of them are also the library's numbered resources, found by kind and number. The registration
// runs when the library is loaded and remembers the library's file.
class ResourceRegistration {
public:
    using Entry = std::pair<const char*, std::span<const std::uint8_t>>;
    struct Numbered {
        ResourceKind kind;
        int number;
        const char* path;  // one of the entries
    };
    ResourceRegistration(const char* id, std::initializer_list<Entry> entries,
                         std::initializer_list<Numbered> numbered = {});
    ~ResourceRegistration();

private:
    std::string m_id;
};

// The bytes of an embedded file; throws HostError 53 when `id` holds no such `path`.
std::span<const std::uint8_t> resource(std::string_view id, std::string_view path);
std::string_view resource_text(std::string_view id, std::string_view path);

// A numbered resource, as "bitmap resource 30000": of the library registered under `id`, or of
// the library file at `library` (loaded when it is not yet). Error 53 naming the resource when
// the library has none of that number; error 48 when the file cannot be loaded.
std::span<const std::uint8_t> resource(std::string_view id, ResourceKind kind, int number);
std::span<const std::uint8_t> library_resource(const std::string& library, ResourceKind kind,
                                               int number);

}  // namespace lustrin
