/*
 * Opens files for reading and tells one file state from another, letting through nothing but
 * regular files. A path is first looked at with stat, then opened, then checked again through the
 * descriptor, since the path may have come to name something else in between. A path where nothing
 * is there gives an empty optional, which open() turns into an error; other failures are thrown as
 * HostError with the path and the caller's subject in the text. The object owns its descriptor
 * until it is moved from, released or destroyed.
 */
#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "HostError.h"

namespace lustrin {

namespace {

// With subject "its library" and path "/a/b.so" this gives: its library '/a/b.so'. An empty
// subject leaves just the quoted path, without a leading space.
std::string named(const std::string& path, const std::string& subject) {
    return (subject.empty() ? std::string() : subject + " ") + "'" + path + "'";
}

[[noreturn]] void refuse(int number, const std::string& path, const std::string& subject,
                         const std::string& why = {}) {
    std::string text = HostError::standard_description(number) + ": " + named(path, subject);
    if (!why.empty()) text += " " + why;
    throw HostError(number, text);
}

// A failed stat or open: whether nothing is there, or what else went wrong.
[[noreturn]] void refuse_errno(int error, const std::string& path, const std::string& subject) {
    // No case needs a break, because refuse() always throws.
    switch (error) {
        case ENOENT:
        case ENOTDIR:  // a folder of the path is a file, so nothing is there
            refuse(err::FileNotFound, path, subject);
        case EACCES:
        case EPERM:
            refuse(err::PermissionDenied, path, subject, "may not be read");
        case ELOOP:
            refuse(err::PathFileAccess, path, subject, "is a loop of symbolic links");
        default:
            refuse(err::PathFileAccess, path, subject,
                   "cannot be opened (" + std::generic_category().message(error) + ")");
    }
}

// The mode comes from stat or fstat, which follow symbolic links, so a link is judged by what it
// points to.
const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a FIFO, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is not a regular file";
}

FileIdentity identity_from(const struct stat& st) {
    FileIdentity id;
    id.device = std::uint64_t(st.st_dev);
    id.inode = std::uint64_t(st.st_ino);
    id.size = std::int64_t(st.st_size);
    // Seconds are widened to 64 bits before the multiplication; 2 s and 5 ns become 2000000005.
    id.modified_ns = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changed_ns = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

// The path's status, or nothing when nothing is there; anything that is there but no regular
// file is refused.
std::optional<struct stat> regular_status(const std::string& path, const std::string& subject) {
    // The system would see a path with a NUL in it cut short, and so name another file.
    if (path.find('\0') != std::string::npos)
        refuse(err::PathFileAccess, path, subject, "holds a NUL character");
    if (path.empty()) return std::nullopt;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Kept at once, since later calls may overwrite errno.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return std::nullopt;
        refuse_errno(error, path, subject);
    }
    if (!S_ISREG(st.st_mode)) refuse(err::PathFileAccess, path, subject, kind_of(st.st_mode));
    return st;
}

}  // namespace

RegularFile::RegularFile(int fd, const FileIdentity& identity, std::string path,
                         std::string subject)
    : m_fd(fd), m_identity(identity), m_path(std::move(path)), m_subject(std::move(subject)) {}

std::optional<RegularFile> RegularFile::open_if_present(const std::string& path,
                                                        const std::string& subject) {
    // Looking before opening keeps a FIFO or device found at the path from being opened at all.
    if (!regular_status(path, subject)) return std::nullopt;
    // O_NONBLOCK: should a FIFO have taken the file's place since the look, the open does not
    // wait for a writer; on a regular file it changes nothing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return std::nullopt;
        refuse_errno(error, path, subject);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        refuse(err::PathFileAccess, path, subject, kind_of(st.st_mode));
    }
    // The identity is taken from the descriptor, so it describes the file that read_all() will
    // read even if another has since been renamed over the path.
    return RegularFile(fd, identity_from(st), path, subject);
}

RegularFile RegularFile::open(const std::string& path, const std::string& subject) {
    std::optional<RegularFile> file = open_if_present(path, subject);
    if (!file) refuse(err::FileNotFound, path, subject);
    return std::move(*file);
}

// Opens nothing, so a caller holding an earlier identity can cheaply check whether the file has
// changed.
std::optional<FileIdentity> RegularFile::identity_of(const std::string& path,
                                                     const std::string& subject) {
    const std::optional<struct stat> st = regular_status(path, subject);
    if (!st) return std::nullopt;
    return identity_from(*st);
}

RegularFile::~RegularFile() {
    if (m_fd >= 0) ::close(m_fd);
}

// The source is left with -1, so its destructor closes nothing and the descriptor has one owner.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_identity(other.m_identity),
      m_path(std::move(other.m_path)),
      m_subject(std::move(other.m_subject)) {}

// The caller must close the returned descriptor; the destructor no longer does.
int RegularFile::release() {
    return std::exchange(m_fd, -1);
}

std::string RegularFile::read_all() {
    std::string out;
    // The size is just a hint for the allocation: the loop reads until read() returns 0, so a file
    // that has grown or shrunk since it was opened is still read to its end.
    if (m_identity.size > 0) out.reserve(std::size_t(m_identity.size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got == 0) return out;
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            refuse(err::PathFileAccess, m_path, m_subject,
                   "could not be read (" + std::generic_category().message(error) + ")");
        }
        out.append(buffer, std::size_t(got));
    }
}

}  // namespace lustrin
