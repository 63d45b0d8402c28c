#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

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

}  // namespace lustrin
