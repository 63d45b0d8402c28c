#include "Resources.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>

#include "HostError.h"

namespace lustrin {

namespace {

using Files = std::map<std::string, std::span<const std::uint8_t>, std::less<>>;

struct Library {
    Files files;
    std::map<std::pair<ResourceKind, int>, std::string> numbered;  // the path of each
    std::string file;  // the shared object (or program) that registered, canonical
};
using Libraries = std::map<std::string, Library, std::less<>>;

// Registrations run from the static constructors of libraries, in an order nobody controls, and
// unregister from their static destructors; built on first use and never destroyed, the table
// is there for both.
Libraries& libraries() {
    static Libraries& table = *new Libraries;
    return table;
}

std::string canonical_or_same(const std::string& path) {
    std::error_code ec;
    const auto p = std::filesystem::canonical(path, ec);
    return ec ? path : p.string();
}

// The file that holds the code or data at `address`.
std::string file_of(const void* address) {
    Dl_info info{};
    if (!::dladdr(address, &info) || !info.dli_fname) return {};
    return canonical_or_same(info.dli_fname);
}

const char* kind_name(ResourceKind kind) {
    switch (kind) {
        case ResourceKind::Bitmap:
            return "bitmap";
    }
    return "resource";
}

HostError no_resource(ResourceKind kind, int number, const std::string& of) {
    return HostError(err::FileNotFound, "Resource not found: " + std::string(kind_name(kind)) +
                                            " resource " + std::to_string(number) + " of " + of);
}

std::span<const std::uint8_t> numbered_in(const Library& lib, ResourceKind kind, int number,
                                          const std::string& of) {
    const auto it = lib.numbered.find({kind, number});
    if (it == lib.numbered.end()) throw no_resource(kind, number, of);
    return lib.files.at(it->second);
}

}  // namespace

ResourceRegistration::ResourceRegistration(const char* id, std::initializer_list<Entry> entries,
                                           std::initializer_list<Numbered> numbered)
    : m_id(id) {
    Library& lib = libraries()[m_id];
    for (const auto& [path, bytes] : entries) lib.files[path] = bytes;
    for (const Numbered& n : numbered) lib.numbered[{n.kind, n.number}] = n.path;
    lib.file = file_of(this);
}

ResourceRegistration::~ResourceRegistration() {
    libraries().erase(m_id);
}

std::span<const std::uint8_t> resource(std::string_view id, std::string_view path) {
    const Libraries& table = libraries();
    if (const auto lib = table.find(id); lib != table.end()) {
        if (const auto file = lib->second.files.find(path); file != lib->second.files.end())
            return file->second;
    }
    throw HostError(err::FileNotFound,
                    "Resource not found: " + std::string(id) + "/" + std::string(path));
}

std::string_view resource_text(std::string_view id, std::string_view path) {
    const auto bytes = resource(id, path);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::span<const std::uint8_t> resource(std::string_view id, ResourceKind kind, int number) {
    const Libraries& table = libraries();
    const auto lib = table.find(id);
    if (lib == table.end()) throw no_resource(kind, number, "'" + std::string(id) + "'");
    return numbered_in(lib->second, kind, number, "'" + std::string(id) + "'");
}

std::span<const std::uint8_t> library_resource(const std::string& library, ResourceKind kind,
                                               int number) {
    const std::string file = canonical_or_same(library);
    const auto find = [&]() -> const Library* {
        for (const auto& [id, lib] : libraries())
            if (lib.file == file) return &lib;
        return nullptr;
    };
    const Library* lib = find();
    if (!lib) {
        // Loaded for good, as the registry loads the libraries it creates objects from: what it
        // registered stays valid as long as anyone may hold the bytes.
        if (!::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))
            throw HostError(48, "Error in loading DLL: " + std::string(::dlerror()));
        lib = find();
    }
    if (!lib) throw no_resource(kind, number, "'" + library + "'");
    return numbered_in(*lib, kind, number, "'" + library + "'");
}

}  // namespace lustrin
