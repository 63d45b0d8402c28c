#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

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

[[noreturn]] void refuse_save(const std::string& path, const std::string& subject,
                              const std::string& why) {
    throw HostError(err::PathFileAccess, HostError::standard_description(err::PathFileAccess) +
                                             ": cannot save " + named(path, subject) + ": " + why);
}

[[noreturn]] void refuse_save(const std::string& path, const std::string& subject,
                              const std::string& what, int error) {
    refuse_save(path, subject, what + ": " + std::generic_category().message(error));
}

// A hidden name beside the file's own, with six letters or digits that differ from call to call
// and from process to process; cut so that it stays within the longest name a folder holds.
std::string temporary_name(const std::string& name) {
    static std::atomic<std::uint64_t> calls{0};
    std::uint64_t x = std::uint64_t(::getpid()) << 32 ^
                      std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      calls.fetch_add(1) * 0x9E3779B97F4A7C15u;
    // The mix of splitmix64, so that close inputs give unlike names.
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    x ^= x >> 31;
    constexpr std::string_view digits = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix = ".";
    for (int i = 0; i < 6; ++i, x /= digits.size()) suffix += digits[x % digits.size()];
    return "." + name.substr(0, NAME_MAX - 1 - suffix.size()) + suffix;
}

// The folder's entries, the rename among them, are on the disk once this returns. A folder that
// cannot be opened for reading, or a file system that cannot sync one, is left to the system.
void sync_folder(const std::string& folder, const std::string& path, const std::string& subject) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (synced != 0 && error != EINVAL)
        refuse_save(path, subject, "the new file is in place, but its folder was not synced",
                    error);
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

RegularFile RegularFile::open_beneath(int folder, std::string_view relative,
                                      const std::string& path, const std::string& subject,
                                      const std::function<void()>& stepped_out) {
    if (path.find('\0') != std::string::npos || relative.find('\0') != std::string_view::npos)
        refuse(err::PathFileAccess, path, subject, "holds a NUL character");
    // The names still to follow, the next one last; a link's names take its place.
    std::vector<std::string> pending;
    const auto push_names = [&pending](std::string_view text) {
        std::vector<std::string> names;
        for (std::size_t at = 0; at <= text.size();) {
            const std::size_t end = std::min(text.find('/', at), text.size());
            const std::string_view name = text.substr(at, end - at);
            if (!name.empty() && name != ".") names.emplace_back(name);
            at = end + 1;
        }
        pending.insert(pending.end(), names.rbegin(), names.rend());
    };
    push_names(relative);
    // The folders entered below `folder`, innermost last; a `..` leaves the innermost.
    struct Folders {
        std::vector<int> fds;
        ~Folders() {
            for (int fd : fds) ::close(fd);
        }
    } entered;
    const auto here = [&] { return entered.fds.empty() ? folder : entered.fds.back(); };
    constexpr int max_links = 40;  // as the system follows at most
    int links = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        if (name == "..") {
            if (entered.fds.empty()) {
                stepped_out();
                refuse(err::PermissionDenied, path, subject, "leads out of its folder");
            }
            ::close(entered.fds.back());
            entered.fds.pop_back();
            continue;
        }
        struct stat st {};
        if (::fstatat(here(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            refuse_errno(errno, path, subject);
        if (S_ISLNK(st.st_mode)) {
            if (++links > max_links) refuse_errno(ELOOP, path, subject);
            std::string target(PATH_MAX, '\0');
            const ssize_t n = ::readlinkat(here(), name.c_str(), target.data(), target.size());
            if (n < 0) refuse_errno(errno, path, subject);
            if (std::size_t(n) == target.size()) refuse_errno(ENAMETOOLONG, path, subject);
            target.resize(std::size_t(n));
            if (target.empty() || target.front() == '/') {
                stepped_out();
                refuse(err::PermissionDenied, path, subject, "leads out of its folder");
            }
            push_names(target);
            continue;
        }
        if (pending.empty()) {
            if (!S_ISREG(st.st_mode))
                refuse(err::PathFileAccess, path, subject, kind_of(st.st_mode));
            // O_NOFOLLOW: a link put in the file's place since the look is not followed.
            const int fd = ::openat(here(), name.c_str(),
                                    O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
            if (fd < 0) refuse_errno(errno, path, subject);
            struct stat opened {};
            if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
                ::close(fd);
                refuse(err::PathFileAccess, path, subject, kind_of(opened.st_mode));
            }
            return RegularFile(fd, identity_from(opened), path, subject);
        }
        if (!S_ISDIR(st.st_mode)) refuse(err::FileNotFound, path, subject);
        const int fd =
            ::openat(here(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) refuse_errno(errno, path, subject);
        entered.fds.push_back(fd);
    }
    // The path ends at a folder: the folder itself, or one that it names.
    refuse(err::PathFileAccess, path, subject, "is a folder, not a file");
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

void replace_file(const std::string& path, std::string_view bytes, const std::string& subject) {
    if (path.find('\0') != std::string::npos)
        refuse_save(path, subject, "the path holds a NUL character");
    if (path.empty()) refuse_save(path, subject, "no file is named");
    // What is there decides: only a regular file is replaced, and it is never opened, so that
    // nothing waits on a FIFO or writes to a device.
    struct stat old {};
    bool exists = false;
    if (::stat(path.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode))
            refuse_save(path, subject, std::string("it ") + kind_of(old.st_mode));
        exists = true;
    } else if (const int error = errno; error != ENOENT && error != ENOTDIR) {
        // A folder of the path that is a file (ENOTDIR) is told when the new file is made.
        refuse_save(path, subject, "the old file cannot be looked at", error);
    }

    const std::filesystem::path target(path);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    // A new file is made as any file is, the process's umask applied; one that replaces another
    // starts private and takes the old one's owner and mode before anything is written into it.
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        tmp = (std::filesystem::path(folder) / temporary_name(target.filename().string())).string();
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    exists ? 0600 : 0666);
        if (const int error = errno; fd < 0 && (error != EEXIST || attempt == 100))
            refuse_save(path, subject, "no new file in '" + folder + "'", error);
    }
    struct NewFile {
        int fd;
        const std::string& path;
        bool renamed = false;
        ~NewFile() {
            if (fd >= 0) ::close(fd);
            if (!renamed) ::unlink(path.c_str());
        }
    } made{fd, tmp};
    if (exists) {
        // The owner first, since giving a file away clears its set-user-ID bits; then the mode.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only root gives a file to another user, and a user only the groups of its own:
            // a file saved by someone else becomes theirs, as it would when written afresh.
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0) {
            // A file system without modes (a FAT stick) keeps its own: the save goes on.
        }
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) refuse_save(path, subject, "writing the new file", errno);
        done += std::size_t(n);
    }
    if (::fsync(fd) != 0) refuse_save(path, subject, "writing the new file", errno);
    made.fd = -1;
    if (::close(fd) != 0) refuse_save(path, subject, "writing the new file", errno);
    if (::rename(tmp.c_str(), path.c_str()) != 0)
        refuse_save(path, subject, "replacing the old file", errno);
    made.renamed = true;
    sync_folder(folder, path, subject);
}

}  // namespace lustrin
