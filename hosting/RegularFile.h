#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lustrin {

// What tells one state of a file from another without reading it: the file itself (device and
// inode, which a rename over it changes), its size and its times of change in nanoseconds.
struct FileIdentity {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, modified_ns = 0, changed_ns = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// A file opened for reading, only when it is a regular file: a folder, a FIFO, a device or a
// socket is refused before it is opened, so that nothing blocks on a FIFO without a writer or
// reads a device without end; the file is opened without waiting as well, in case the path
// changed between the look and the open. Failures are HostErrors that name `subject` (what the
// file is to the caller, "" for a plain path) and the path:
//   53 "File not found" when nothing is there (no such file, or a folder of the path missing);
//   70 "Permission denied" when it is there but may not be read;
//   75 "Path/File access error" for what is not a regular file, and for a path that cannot be
//      followed (a loop of symbolic links, a name too long).
class RegularFile {
public:
    static RegularFile open(const std::string& path, const std::string& subject = {});
    // Nothing there gives nothing rather than error 53; every other failure is as above.
    static std::optional<RegularFile> open_if_present(const std::string& path,
                                                      const std::string& subject = {});
    // The identity of the file at `path` without opening it; nothing when nothing is there.
    // Failures as above.
    static std::optional<FileIdentity> identity_of(const std::string& path,
                                                   const std::string& subject = {});
    // The file that `relative` names from the folder open at descriptor `folder`, opened as open()
    // opens one, without ever leaving that folder: the path is followed one name at a time from
    // the descriptor, each folder on the way opened before the next name is looked up in it, so
    // that nothing renamed or linked meanwhile leads elsewhere. A `..` above the folder, or a
    // symbolic link that is absolute or climbs above it, is a step out: `stepped_out` is called
    // and throws (70 if it returns) before anything beyond it is looked at. Relative links that
    // stay inside are followed (at most 40). `path` is what errors name; they are those of open().
    static RegularFile open_beneath(int folder, std::string_view relative, const std::string& path,
                                    const std::string& subject,
                                    const std::function<void()>& stepped_out);

    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&&) = delete;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // The descriptor, still owned by this object.
    int descriptor() const { return m_fd; }
    // Hands the descriptor to the caller, who closes it.
    int release();
    const FileIdentity& identity() const { return m_identity; }
    // The whole content from the current position. A failed read: error 75.
    std::string read_all();

private:
    RegularFile(int fd, const FileIdentity& identity, std::string path, std::string subject);

    int m_fd = -1;
    FileIdentity m_identity;
    std::string m_path, m_subject;
};

// Replaces the file at `path` whole with `bytes`, so that a reader sees the old content or the
// new, never a part: they go to a new file in the same folder, which is synced and renamed over
// the old one, then the folder is synced so that the rename outlasts a crash. The new file keeps
// the old one's mode (and its owner and group where the process may give them), or takes that
// of a file made as usual. A symbolic link at `path` gives way to the file; the file it named
// stays as it was.
// Failures are HostErrors 75 "Path/File access error: cannot save `subject` 'path': ..." with the
// reason; until the rename the old file is as it was, and no new file is left behind:
//   - anything there that is not a regular file (a folder, a FIFO, a device, a socket) is refused
//     before anything is written, and never opened;
//   - no new file can be made in the folder (missing, not a folder, not writable);
//   - a write, sync or rename fails (a full disk, the file size limit).
void replace_file(const std::string& path, std::string_view bytes, const std::string& subject = {});

}  // namespace lustrin
