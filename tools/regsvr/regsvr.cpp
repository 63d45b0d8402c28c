// lustrin-regsvr LIBRARY: loads a control library and runs its DllRegisterServer, which records
// the library's classes in the registry of classes ($LUSTRIN_REGISTRY, see hosting/Registry.h).
// Exits with 0 when the library registered, 1 when it could not be loaded or registered, 2 on
// wrong usage.

#include <dlfcn.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lustrin-regsvr LIBRARY\n");
        return 2;
    }
    const char* path = argv[1];
    void* library = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "lustrin-regsvr: cannot load %s: %s\n", path, ::dlerror());
        return 1;
    }
    using Entry = int (*)();
    const auto register_server = reinterpret_cast<Entry>(::dlsym(library, "DllRegisterServer"));
    if (!register_server) {
        std::fprintf(stderr, "lustrin-regsvr: %s has no DllRegisterServer\n", path);
        return 1;
    }
    // Result codes as an in-process server gives them: failures are negative.
    if (const int result = register_server(); result < 0) {
        std::fprintf(stderr, "lustrin-regsvr: DllRegisterServer of %s failed with 0x%08X\n", path,
                     unsigned(result));
        return 1;
    }
    return 0;
}
