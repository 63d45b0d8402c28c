// The build's own registration step: loads a control library and calls one of its server
// entries (DllRegisterServer by default), which records its classes in $LUSTRIN_REGISTRY.
// It needs nothing beyond the library itself, so a build that makes no `lustrin` command (a
// subproject) registers its libraries all the same.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: lustrin-registrar LIBRARY [ENTRY]\n");
        return 2;
    }
    const char* entry = argc == 3 ? argv[2] : "DllRegisterServer";
    void* handle = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "lustrin-registrar: cannot load '%s': %s\n", argv[1], ::dlerror());
        return 1;
    }
    auto* fn = reinterpret_cast<int (*)()>(::dlsym(handle, entry));
    if (!fn) {
        std::fprintf(stderr, "lustrin-registrar: '%s' has no %s\n", argv[1], entry);
        return 1;
    }
    if (const int result = fn(); result != 0) {
        std::fprintf(stderr, "lustrin-registrar: %s of '%s' failed (0x%08X)\n", entry, argv[1],
                     unsigned(result));
        return 1;
    }
    return 0;
}
