#include "Registry.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "HostError.h"
#include "Server.h"
#include "Text.h"

namespace lustrin {

namespace fs = std::filesystem;
using nlohmann::json;

Registry::Registry(std::string path) : m_path(std::move(path)) {}

std::string Registry::default_path() {
    if (const char* r = std::getenv("LUSTRIN_REGISTRY"); r && *r) return r;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return (fs::path(x) / "lustrin" / "registry.json").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : ".") / ".config" / "lustrin" / "registry.json")
        .string();
}

std::string Registry::installation_path() {
#ifdef LUSTRIN_INSTALLATION_REGISTRY
    // The runtime's own file, wherever the installation was put: the registry's place is known
    // relative to the library folder only.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&Registry::installation_path), &info) == 0 ||
        !info.dli_fname)
        return {};
    return (fs::path(info.dli_fname).parent_path() / LUSTRIN_INSTALLATION_REGISTRY)
        .lexically_normal()
        .string();
#else
    return {};
#endif
}

std::vector<ClassRecord> Registry::classes() const {
    std::ifstream in(m_path);
    if (!in) return {};
    std::vector<ClassRecord> out;
    try {
        const json doc = json::parse(in);
        const fs::path folder = fs::path(m_path).parent_path();
        for (const json& c : doc.at("classes")) {
            fs::path library = c.at("library").get<std::string>();
            if (library.is_relative()) library = (folder / library).lexically_normal();
            out.push_back(ClassRecord{c.at("progid").get<std::string>(),
                                      c.at("clsid").get<std::string>(), library.string(),
                                      c.value("type_library", std::string()),
                                      c.value("class", std::string())});
        }
    } catch (const json::exception& e) {
        throw HostError(err::InvalidCall,
                        "The registry of classes '" + m_path + "' is unreadable: " + e.what());
    }
    return out;
}

std::optional<ClassRecord> Registry::find(std::string_view progid) const {
    for (auto& c : classes())
        if (equals_ignore_case(c.progid, progid)) return c;
    return std::nullopt;
}

namespace {

// Holds an exclusive lock for a read-modify-write of the registry, so that libraries registering
// at the same time (a parallel build) do not lose each other's records. The lock is taken on the
// registry's folder, which leaves no lock file behind.
class RegistryLock {
public:
    explicit RegistryLock(const std::string& path) {
        fs::path folder = fs::path(path).parent_path();
        if (folder.empty()) folder = ".";
        std::error_code ec;
        fs::create_directories(folder, ec);
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
    }
    ~RegistryLock() {
        if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
    }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

private:
    int m_fd = -1;
};

}  // namespace

void Registry::add(const std::vector<ClassRecord>& records) {
    const RegistryLock lock(m_path);
    auto all = classes();
    bool changed = false;
    for (const auto& r : records) {
        auto it = std::find_if(all.begin(), all.end(), [&](const ClassRecord& c) {
            return equals_ignore_case(c.progid, r.progid);
        });
        if (it == all.end()) {
            all.push_back(r);
            changed = true;
        } else if (it->clsid != r.clsid || it->library != r.library ||
                   it->type_library != r.type_library || it->class_name != r.class_name) {
            *it = r;
            changed = true;
        }
    }
    if (changed) write(all);
}

void Registry::remove_library(const std::string& library) {
    const RegistryLock lock(m_path);
    auto all = classes();
    const auto before = all.size();
    std::erase_if(all, [&](const ClassRecord& c) { return c.library == library; });
    if (all.size() != before) write(all);
}

void Registry::write(const std::vector<ClassRecord>& records) const {
    json doc;
    doc["classes"] = json::array();
    for (const auto& r : records)
        doc["classes"].push_back({{"progid", r.progid},
                                  {"clsid", r.clsid},
                                  {"library", r.library},
                                  {"type_library", r.type_library},
                                  {"class", r.class_name}});
    const fs::path target(m_path);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const fs::path tmp = target.string() + ".tmp." + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << doc.dump(2) << '\n';
        out.flush();
        if (!out) {
            fs::remove(tmp, ec);
            throw HostError(75, "Path/File access error: cannot write '" + tmp.string() + "'");
        }
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        fs::remove(tmp, ec);
        throw HostError(75, "Path/File access error: cannot replace '" + m_path + "'");
    }
}

namespace {

std::map<std::string, Factory>& builtins() {
    static std::map<std::string, Factory> m;
    return m;
}

HostError cant_create(std::string_view progid, const std::string& why) {
    return HostError(err::CantCreateObject,
                     "Can't create object '" + std::string(progid) + "': " + why);
}

using GetClassObject = int (*)(const char*, const ClassObject**);

// Libraries stay loaded for the life of the process: objects they made may outlive any count.
GetClassObject entry_of(const std::string& library, std::string_view progid) {
    static std::map<std::string, GetClassObject> loaded;
    if (auto it = loaded.find(library); it != loaded.end()) return it->second;
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw cant_create(progid, std::string("cannot load its library: ") + ::dlerror());
    auto fn = reinterpret_cast<GetClassObject>(::dlsym(handle, "DllGetClassObject"));
    if (!fn) throw cant_create(progid, "its library '" + library + "' is not a class server");
    loaded.emplace(library, fn);
    return fn;
}

}  // namespace

void register_builtin_class(std::string progid, Factory factory) {
    builtins()[ascii_lower(progid)] = std::move(factory);
}

void ensure_builtin_classes();

ObjectRef create_object(std::string_view progid) {
    ensure_builtin_classes();
    if (auto it = builtins().find(ascii_lower(progid)); it != builtins().end()) return it->second();
    const Registry registry(Registry::default_path());
    std::optional<ClassRecord> record;
    try {
        record = registry.find(progid);
        if (!record) {
            const std::string installed = Registry::installation_path();
            if (!installed.empty()) record = Registry(installed).find(progid);
        }
    } catch (const HostError& e) {
        throw cant_create(progid, e.description());
    }
    if (!record)
        throw cant_create(progid, "the ProgID is not registered in '" + registry.path() + "'");
    const ClassObject* cls = nullptr;
    const int hr = entry_of(record->library, progid)(record->clsid.c_str(), &cls);
    if (hr != S_OK_ || !cls)
        throw cant_create(progid, "its library does not serve class " + record->clsid);
    return cls->cls->create();
}

}  // namespace lustrin
