#pragma once

#include <functional>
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
// libraries' DllRegisterServer and read to create objects by ProgID. Writes go to a new file that
// is renamed over the old one, so a failed write never leaves a broken registry.
class Registry {
public:
    explicit Registry(std::string path);
    // The user's registry, which `lustrin register` writes.
    static std::string default_path();
    // The registry of the installation that this runtime belongs to (share/lustrin/registry.json
    // of its prefix, written when the package is installed); empty when the runtime was built
    // without one. Read after the user's, so a user's registration wins.
    static std::string installation_path();

    const std::string& path() const { return m_path; }
    // The classes recorded; a missing file has none. An unreadable one: error 5 naming the file.
    // A relative library path counts from the registry's own folder, so that an installed tree
    // can be moved as a whole.
    std::vector<ClassRecord> classes() const;
    std::optional<ClassRecord> find(std::string_view progid) const;
    // Adds or replaces the records of the same ProgIDs; a record that is already there as it is
    // changes nothing (the file is not rewritten).
    void add(const std::vector<ClassRecord>& records);
    // Removes every record served by `library`.
    void remove_library(const std::string& library);

private:
    void write(const std::vector<ClassRecord>& records) const;
    std::string m_path;
};

using Factory = std::function<ObjectRef()>;

// Classes that the hosting runtime itself serves (the picture strip "PicClip.PictureClip"); they
// need no registry entry.
void register_builtin_class(std::string progid, Factory factory);

// A new object of the class registered under `progid` (matched without regard to case):
// built-in classes first, then the user's registry, then the installation's; the library is
// loaded on first use.
// Unknown ProgID, or a library that cannot serve it: error 429 naming the ProgID.
ObjectRef create_object(std::string_view progid);

}  // namespace lustrin
