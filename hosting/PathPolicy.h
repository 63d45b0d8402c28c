#pragma once

#include <set>
#include <string>

#include "RegularFile.h"

namespace lustrin {

// What the code that comes with a document (a form's code, which anyone may have written) may
// open through the host: the files of the document's own folder, and the files that the person
// chose for it in a file chooser. While a policy is installed, the host asks it for every
// document that it opens for reading (a picture, a form file), whoever names the path: the code
// itself, or a control whose property takes a file. With none installed, paths are opened as
// given, with the whole access of the user.
//
// Reading: a path that the person chose is opened as given. Any other is taken from the folder
// (a relative path) or must lie in it (an absolute one that begins with the folder's real path),
// and is followed from the folder one name at a time (RegularFile::open_beneath): an absolute
// path elsewhere, a `..` that climbs above the folder, or a symbolic link that is absolute or
// climbs above it is refused with 70 before anything outside is looked at, whether it names a
// file or nothing, so that refusals tell nothing of what lies outside. Inside the folder the
// errors are RegularFile's (53 nothing there, 75 a folder, FIFO or device, ...).
//
// Writing: only to a path that the person chose to save to; 70 for any other, in the folder or
// not. The file itself is written by whoever asked (replace_file refuses what is no regular
// file).
class PathPolicy {
public:
    // `folder` is the folder whose files may be read, opened now and held while the policy
    // lives; empty for none (only the chosen files are read). A folder that cannot be opened:
    // its HostError.
    explicit PathPolicy(const std::string& folder);
    ~PathPolicy();
    PathPolicy(const PathPolicy&) = delete;
    PathPolicy& operator=(const PathPolicy&) = delete;

    // The person chose the file at `path` to open: it may be read.
    void chose_to_read(const std::string& path);
    // The person chose `path` to save to: it may be written, and read.
    void chose_to_write(const std::string& path);

    // The file at `path` opened for reading, or 70 when the policy refuses it; otherwise the
    // errors of RegularFile::open. `subject` as there.
    RegularFile open_for_reading(const std::string& path, const std::string& subject = {}) const;
    // Returns when `path` may be written; 70 otherwise.
    void check_writing(const std::string& path, const std::string& subject = {}) const;

    // The folder's real path (links resolved) when it was opened; empty for none.
    const std::string& folder() const { return m_folder; }

private:
    [[noreturn]] void refuse_reading(const std::string& path, const std::string& subject) const;

    int m_folder_fd = -1;
    std::string m_folder;
    std::set<std::string> m_readable, m_writable;
};

// The installed policy; nullptr when none is, and paths are opened as given.
PathPolicy* path_policy();
// Installs `policy` (not owned) and returns the previous one; nullptr uninstalls.
PathPolicy* install_path_policy(PathPolicy* policy);

// Installs a policy for the lifetime of a scope and restores the previous one after.
class ScopedPathPolicy {
public:
    explicit ScopedPathPolicy(PathPolicy& policy) : m_previous(install_path_policy(&policy)) {}
    ~ScopedPathPolicy() { install_path_policy(m_previous); }
    ScopedPathPolicy(const ScopedPathPolicy&) = delete;
    ScopedPathPolicy& operator=(const ScopedPathPolicy&) = delete;

private:
    PathPolicy* m_previous;
};

// A document (a picture, a form file) opened for reading as the installed policy allows, or as
// RegularFile::open opens it when none is installed.
RegularFile open_document(const std::string& path, const std::string& subject = {});
// Returns when the installed policy lets `path` be written (always, when none is); 70 otherwise.
void check_document_writing(const std::string& path, const std::string& subject = {});

}  // namespace lustrin
