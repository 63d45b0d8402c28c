#include "Registry.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "HostError.h"
#include "JsonPlace.h"
#include "Nesting.h"
#include "RegularFile.h"
#include "Server.h"
#include "Text.h"

namespace lustrin {

namespace fs = std::filesystem;
using nlohmann::json;

Registry::Registry(std::string path, std::chrono::milliseconds lock_wait)
    : m_path(std::move(path)), m_lock_wait(lock_wait) {}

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

namespace {

constexpr const char* kSubject = "the registry of classes";

// One reading of a registry file: its records, and where each ProgID is among them.
struct Parsed {
    std::vector<ClassRecord> records;
    std::unordered_map<std::string, std::size_t> by_progid;  // lower case
};

std::shared_ptr<const Parsed> parse(const std::string& path, const std::string& text) {
    auto parsed = std::make_shared<Parsed>();
    // The value being read, for naming the line of a record that is not as it should be.
    json::json_pointer at;
    try {
        const json doc =
            parse_json(text, err::InvalidCall, "The registry of classes '" + path + "'");
        const fs::path folder = fs::path(path).parent_path();
        std::size_t index = 0;
        for (const json& c : doc.at("classes")) {
            at = json::json_pointer("/classes") / index++;
            // Never left relative: the loader would look for it along its own search path.
            fs::path library = c.at("library").get<std::string>();
            if (!library.empty() && library.is_relative())
                library = (folder / library).lexically_normal();
            parsed->records.push_back(
                ClassRecord{c.at("progid").get<std::string>(), c.at("clsid").get<std::string>(),
                            library.string(), c.value("type_library", std::string()),
                            c.value("class", std::string())});
        }
    } catch (const json::parse_error& e) {
        // `byte` counts the characters read, the faulty one included.
        const std::size_t offset = e.byte > 0 ? std::size_t(e.byte - 1) : 0;
        throw HostError(err::InvalidCall, "The registry of classes '" + path + "' is unreadable: " +
                                              place_of(text, offset, path) + ": " + e.what());
    } catch (const json::exception& e) {
        throw HostError(err::InvalidCall, "The registry of classes '" + path + "' is unreadable: " +
                                              place_of(text, offset_of(text, at), path) + ": " +
                                              e.what());
    }
    // The first record of a ProgID is the one found, as a scan from the top would find it.
    for (std::size_t i = 0; i < parsed->records.size(); ++i)
        parsed->by_progid.emplace(ascii_lower(parsed->records[i].progid), i);
    return parsed;
}

// The last reading of each registry file, kept while the file stays as it was.
//
// The system stamps files with a clock that moves in steps of some milliseconds, so a file
// rewritten in place with text of the same length in the step of its last change would look as
// it did. A reading is therefore trusted only once the file's last change is well before it; a
// file read just after a change is read again next time.
struct CachedReading {
    FileIdentity identity;
    bool settled = false;
    std::shared_ptr<const Parsed> parsed;
};
constexpr std::int64_t kTimestampStepNs = 100'000'000;  // far above any file system's step

std::int64_t wall_clock_ns() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}
std::mutex cache_mutex;
std::map<std::string, CachedReading>& cache() {
    static std::map<std::string, CachedReading> readings;
    return readings;
}

std::shared_ptr<const Parsed> read_registry(const std::string& path) {
    static const auto nothing = std::make_shared<const Parsed>();
    const std::lock_guard guard(cache_mutex);
    const std::int64_t read_at = wall_clock_ns();
    const std::optional<FileIdentity> now = RegularFile::identity_of(path, kSubject);
    if (now) {
        if (auto it = cache().find(path);
            it != cache().end() && it->second.settled && it->second.identity == *now)
            return it->second.parsed;
    }
    std::optional<RegularFile> file =
        now ? RegularFile::open_if_present(path, kSubject) : std::nullopt;
    if (!file) {
        cache().erase(path);
        return nothing;
    }
    auto parsed = parse(path, file->read_all());
    const FileIdentity& read = file->identity();
    // Writing the text moves the time of modification; the time of change alone (a new mode, a
    // time set back) says nothing of the text.
    const bool settled = read.modified_ns < read_at - kTimestampStepNs;
    cache()[path] = CachedReading{read, settled, parsed};
    return parsed;
}

// A library path that is empty would make the loader hand back the program itself, and a
// relative one would be looked for along the loader's search path and wherever the program
// happens to run. (A file's relative paths are made absolute from its folder when it is read;
// only a registry named by a relative path of its own leaves them relative.)
bool is_absolute_library(const std::string& library) {
    return !library.empty() && fs::path(library).is_absolute();
}

std::string not_absolute(const ClassRecord& r) {
    if (r.library.empty()) return "the entry of class '" + r.progid + "' names no library";
    return "the library of class '" + r.progid + "' is not an absolute path ('" + r.library + "')";
}

}  // namespace

std::shared_ptr<const std::vector<ClassRecord>> Registry::snapshot() const {
    std::shared_ptr<const Parsed> parsed = read_registry(m_path);
    return std::shared_ptr<const std::vector<ClassRecord>>(parsed, &parsed->records);
}

std::optional<ClassRecord> Registry::find(std::string_view progid) const {
    const std::shared_ptr<const Parsed> parsed = read_registry(m_path);
    if (auto it = parsed->by_progid.find(ascii_lower(progid)); it != parsed->by_progid.end())
        return parsed->records[it->second];
    return std::nullopt;
}

namespace {

// Holds an exclusive lock for a read-modify-write of the registry, so that libraries registering
// at the same time (a parallel build) do not lose each other's records. The lock is taken on the
// registry's folder, which leaves no lock file behind. An update that cannot have the lock is
// refused rather than made without it.
class RegistryLock {
public:
    RegistryLock(const std::string& path, std::chrono::milliseconds wait) {
        fs::path folder = fs::path(path).parent_path();
        if (folder.empty()) folder = ".";
        std::error_code ec;
        fs::create_directories(folder, ec);
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) refuse(err::PathFileAccess, path, "its folder cannot be opened", errno);
        using clock = std::chrono::steady_clock;
        const auto deadline = clock::now() + wait;
        // Updates take milliseconds: short pauses at first, never long ones.
        auto pause = std::chrono::milliseconds(1);
        for (;;) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) return;
            const int error = errno;
            if (error == EINTR) continue;
            if (error != EWOULDBLOCK) refuse(err::PathFileAccess, path, "cannot be locked", error);
            const auto now = clock::now();
            if (now >= deadline)
                refuse(err::PermissionDenied, path,
                       "is being updated by another process, and stayed locked for " +
                           std::to_string(wait.count()) + " ms; nothing was written",
                       0);
            std::this_thread::sleep_for(std::min<clock::duration>(pause, deadline - now));
            pause = std::min(pause * 2, std::chrono::milliseconds(2));
        }
    }
    ~RegistryLock() {
        if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
    }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

private:
    [[noreturn]] void refuse(int number, const std::string& path, const std::string& why,
                             int error) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        std::string text =
            HostError::standard_description(number) + ": " + kSubject + " '" + path + "' " + why;
        if (error) text += " (" + std::generic_category().message(error) + ")";
        throw HostError(number, text);
    }
    int m_fd = -1;
};

}  // namespace

void Registry::add(const std::vector<ClassRecord>& records) {
    for (const auto& r : records)
        if (!is_absolute_library(r.library))
            throw HostError(err::InvalidCall, HostError::standard_description(err::InvalidCall) +
                                                  ": " + not_absolute(r));
    const RegistryLock lock(m_path, m_lock_wait);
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
    const RegistryLock lock(m_path, m_lock_wait);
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
    std::error_code ec;
    if (const fs::path folder = fs::path(m_path).parent_path(); !folder.empty())
        fs::create_directories(folder, ec);
    replace_file(m_path, doc.dump(2) + "\n", kSubject);
}

namespace {

// By the ProgID in lower case: the ProgID as registered, and the factory.
struct Builtin {
    std::string progid;
    Factory factory;
};
std::map<std::string, Builtin>& builtins() {
    static std::map<std::string, Builtin> m;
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
    // The loader would wait on a FIFO for ever; what is not a library file is refused first.
    try {
        RegularFile::identity_of(library, "its library");
    } catch (const HostError& e) {
        throw cant_create(progid, e.description());
    }
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw cant_create(progid, "cannot load its library '" + library + "': " + ::dlerror());
    auto fn = reinterpret_cast<GetClassObject>(::dlsym(handle, "DllGetClassObject"));
    if (!fn) throw cant_create(progid, "its library '" + library + "' is not a class server");
    loaded.emplace(library, fn);
    return fn;
}

}  // namespace

void register_builtin_class(std::string progid, Factory factory) {
    std::string key = ascii_lower(progid);
    builtins()[std::move(key)] = Builtin{std::move(progid), std::move(factory)};
}

void ensure_builtin_classes();

ObjectRef create_object(std::string_view progid) {
    std::string registered;
    return create_object(progid, registered);
}

ObjectRef create_object(std::string_view progid, std::string& registered_progid) {
    ensure_builtin_classes();
    if (auto it = builtins().find(ascii_lower(progid)); it != builtins().end()) {
        registered_progid = it->second.progid;
        return it->second.factory();
    }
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
    if (!is_absolute_library(record->library))
        throw cant_create(progid, "in '" + registry.path() + "', " + not_absolute(*record));
    const ClassObject* cls = nullptr;
    const int hr = entry_of(record->library, progid)(record->clsid.c_str(), &cls);
    if (hr != S_OK_ || !cls)
        throw cant_create(progid, "its library '" + record->library + "' does not serve class " +
                                      record->clsid);
    registered_progid = record->progid;
    return cls->cls->create();
}

}  // namespace lustrin
