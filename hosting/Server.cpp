#include "Server.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <list>

#include "HostError.h"
#include "Registry.h"
#include "Text.h"

namespace lustrin::server {

namespace {

std::string library_of(const void* anchor) {
    Dl_info info{};
    if (!::dladdr(anchor, &info) || !info.dli_fname)
        throw HostError(err::InvalidCall, "cannot find the library's own file");
    std::error_code ec;
    auto p = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::string(info.dli_fname) : p.string();
}

}  // namespace

int register_server(const char* type_library, const std::vector<ServerClass>& classes,
                    const void* anchor) {
    try {
        const std::string library = library_of(anchor);
        std::vector<ClassRecord> records;
        for (const auto& c : classes)
            records.push_back(ClassRecord{c.progid, c.clsid, library, type_library, c.class_name});
        Registry(Registry::default_path()).add(records);
        return S_OK_;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "DllRegisterServer: %s\n", e.what());
        return SELFREG_E_CLASS_;
    }
}

int unregister_server(const void* anchor) {
    try {
        Registry(Registry::default_path()).remove_library(library_of(anchor));
        return S_OK_;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "DllUnregisterServer: %s\n", e.what());
        return SELFREG_E_CLASS_;
    }
}

int get_class_object(const std::vector<ServerClass>& classes, const char* clsid_or_progid,
                     const ClassObject** out) {
    if (!out) return CLASS_E_CLASSNOTAVAILABLE_;
    *out = nullptr;
    // One class object per class, alive for the library's lifetime.
    static std::list<ClassObject> objects;  // stable addresses
    for (const auto& c : classes) {
        if (equals_ignore_case(c.clsid, clsid_or_progid) ||
            equals_ignore_case(c.progid, clsid_or_progid)) {
            for (auto& o : objects)
                if (o.cls == &c) return *out = &o, S_OK_;
            objects.push_back(ClassObject{&c});
            *out = &objects.back();
            return S_OK_;
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE_;
}

// Objects hold code of the library in their vtables for as long as anyone keeps them, and the
// host keeps no count across libraries, so a library never asks to be unloaded.
int can_unload_now() {
    return S_FALSE_;
}

}  // namespace lustrin::server
