#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Object.h"

namespace lustrin {

// One creatable class as the registry file records it.
struct ClassRecord {
    std::string progid;
    std::string clsid;
    std::string library;  // absolute path of the shared library that serves it
    std::string type_library;
    std::string class_name;
};

// The registry of classes: a JSON file ($LUSTRIN_REGISTRY, else
// $XDG_CONFIG_HOME/lustrin/registry.json, else ~/.config/lustrin/registry.json) written by the
// libraries' DllRegisterServer and read to create objects by ProgID. Writes replace the file whole
// (replace_file, RegularFile.h), so a failed write never leaves a broken registry.
//
// What a file holds is parsed once per process and kept: a later read looks at the file's
// identity (inode, size, times) and parses it again only when that changed.
class Registry {
public:
    // How long an update waits for another process's update to finish.
    static constexpr std::chrono::milliseconds default_lock_wait{30000};

    explicit Registry(std::string path, std::chrono::milliseconds lock_wait = default_lock_wait);
    // The user's registry, which `lustrin register` writes.
    static std::string default_path();
    // The registry of the installation that this runtime belongs to (share/lustrin/registry.json
    // of its prefix, written when the package is installed); empty when the runtime was built
    // without one. Read after the user's, so a user's registration wins.
    static std::string installation_path();

    const std::string& path() const { return m_path; }
    // The classes recorded, as one snapshot that later changes to the file leave as it is; a
    // missing file has none. The same snapshot while the file is unchanged.
    // A path that is not a regular file (a folder, a FIFO): error 75 naming it, or 70 when it may
    // not be read; a file that is no registry: error 5 naming it.
    // A relative library path counts from the registry's own folder, so that an installed tree
    // can be moved as a whole; an empty one is kept as it is, and refused when its class is
    // created.
    std::shared_ptr<const std::vector<ClassRecord>> snapshot() const;
    std::vector<ClassRecord> classes() const { return *snapshot(); }
    std::optional<ClassRecord> find(std::string_view progid) const;
    // Adds or replaces the records of the same ProgIDs; a record that is already there as it is
    // changes nothing (the file is not rewritten). A record whose library path is not absolute:
    // error 5 (`lustrin register` always writes absolute ones). Updates of other processes are waited for, at most `lock_wait`: then error 70,
    // and nothing is written.
    void add(const std::vector<ClassRecord>& records);
    // Removes every record served by `library`.
    void remove_library(const std::string& library);

private:
    void write(const std::vector<ClassRecord>& records) const;
    std::string m_path;
    std::chrono::milliseconds m_lock_wait;
};

using Factory = std::function<ObjectRef()>;

// Classes that the hosting runtime itself serves (the picture strip "PicClip.PictureClip"); they
// need no registry entry.
void register_builtin_class(std::string progid, Factory factory);

// A new object of the class registered under `progid` (matched without regard to case):
// built-in classes first, then the user's registry, then the installation's; the library is
// loaded on first use.
// Unknown ProgID, a registry that cannot be read, an entry with an empty library path, or a
// library that cannot serve it: error 429 naming the ProgID and the reason.
ObjectRef create_object(std::string_view progid);
// The same, and the ProgID as its class registered it: "PicClip.PictureClip" for
// "picclip.pictureclip".
ObjectRef create_object(std::string_view progid, std::string& registered_progid);

}  // namespace lustrin
