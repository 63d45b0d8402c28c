// The registry file as the runtime reads it: any bytes in the file either give the classes it
// records or fail with a numbered error; when it reads, registering a class into it rewrites it
// into a file that reads back with the class in it and every other record kept.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "hosting/HostError.h"
#include "hosting/Registry.h"
#include "hosting/Text.h"

using namespace lustrin;
namespace fs = std::filesystem;

namespace {

fs::path folder;

void remove_folder() {
    std::error_code ec;
    fs::remove_all(folder, ec);
}

bool same(const ClassRecord& a, const ClassRecord& b) {
    return a.progid == b.progid && a.clsid == b.clsid && a.library == b.library &&
           a.type_library == b.type_library && a.class_name == b.class_name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fs::temp_directory_path() / ("lustrin-fuzz-registry-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::atexit(remove_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path file = folder / "registry.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    Registry registry(file.string());
    std::vector<ClassRecord> before;
    try {
        before = registry.classes();
    } catch (const HostError& e) {
        if (e.description().find(file.string()) == std::string::npos)
            fuzz::finding("a registry error that does not name the file: " + e.description());
        return 0;
    }
    const ClassRecord added{"Fuzz.Added", "{00000000-0000-0000-0000-0000000000F2}",
                            "/opt/lustrin-fuzz/libAdded.so", "", "Added"};
    try {
        registry.add({added});
    } catch (const HostError& e) {
        fuzz::finding("registering into a readable registry failed: " + e.description());
    }
    std::vector<ClassRecord> after;
    try {
        after = registry.classes();
    } catch (const HostError& e) {
        fuzz::finding("a registry that we wrote does not read back: " + e.description());
    }
    bool found = false;
    for (const ClassRecord& r : after) found = found || same(r, added);
    if (!found) fuzz::finding("the registered class is not in the rewritten registry");
    for (const ClassRecord& b : before) {
        bool there = equals_ignore_case(b.progid, added.progid);  // replaced by the new one
        for (const ClassRecord& r : after) there = there || same(r, b);
        if (!there) fuzz::finding("registering lost the record of " + b.progid);
    }
    return 0;
}
