#include "PathPolicy.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "HostError.h"

namespace lustrin {

namespace {

PathPolicy* g_policy = nullptr;

// The names of a path, without the empty ones between slashes and without ".", which name the
// folder they stand in and so change nothing.
std::vector<std::string_view> names_of(std::string_view path) {
    std::vector<std::string_view> names;
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view name = path.substr(at, end - at);
        if (!name.empty() && name != ".") names.push_back(name);
        at = end + 1;
    }
    return names;
}

std::string named(const std::string& path, const std::string& subject) {
    return (subject.empty() ? std::string() : subject + " ") + "'" + path + "'";
}

}  // namespace

PathPolicy::PathPolicy(const std::string& folder) {
    if (folder.empty()) return;
    m_folder_fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder_fd < 0) {
        const int error = errno;
        throw HostError(err::PathFileAccess, HostError::standard_description(err::PathFileAccess) +
                                                 ": the folder '" + folder +
                                                 "' cannot be opened (" +
                                                 std::generic_category().message(error) + ")");
    }
    // Only for telling an absolute path inside the folder, and for messages: what is read is
    // always found from the descriptor.
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(folder, ec);
    if (!ec) m_folder = real.string();
}

PathPolicy::~PathPolicy() {
    if (m_folder_fd >= 0) ::close(m_folder_fd);
}

void PathPolicy::chose_to_read(const std::string& path) {
    m_readable.insert(path);
}

void PathPolicy::chose_to_write(const std::string& path) {
    m_writable.insert(path);
}

RegularFile PathPolicy::open_for_reading(const std::string& path,
                                         const std::string& subject) const {
    if (m_readable.count(path) || m_writable.count(path)) return RegularFile::open(path, subject);
    if (m_folder_fd < 0) refuse_reading(path, subject);
    std::vector<std::string_view> names = names_of(path);
    if (!path.empty() && path.front() == '/') {
        // An absolute path inside the folder is read from the folder, from the names below its
        // real path; any other absolute path lies elsewhere.
        const std::vector<std::string_view> folder = names_of(m_folder);
        if (m_folder.empty() || names.size() < folder.size() ||
            !std::equal(folder.begin(), folder.end(), names.begin()))
            refuse_reading(path, subject);
        names.erase(names.begin(), names.begin() + std::ptrdiff_t(folder.size()));
    }
    // Read as it is written, the path must not climb above the folder at any point, so that a
    // missing name before a `..` cannot make a step out look like a missing file.
    int depth = 0;
    for (const std::string_view name : names)
        if ((name == ".." ? --depth : ++depth) < 0) refuse_reading(path, subject);
    std::string relative;
    for (const std::string_view name : names) {
        if (!relative.empty()) relative += '/';
        relative += name;
    }
    return RegularFile::open_beneath(m_folder_fd, relative, path, subject,
                                     [&] { refuse_reading(path, subject); });
}

void PathPolicy::check_writing(const std::string& path, const std::string& subject) const {
    if (m_writable.count(path)) return;
    throw HostError(err::PermissionDenied,
                    HostError::standard_description(err::PermissionDenied) + ": " +
                        named(path, subject) +
                        ": form code writes only to files that the person chose to save to "
                        "(lustrin.choose_save_file)");
}

void PathPolicy::refuse_reading(const std::string& path, const std::string& subject) const {
    std::string text = HostError::standard_description(err::PermissionDenied) + ": " +
                       named(path, subject) + ": form code reads only its own folder";
    if (!m_folder.empty()) text += " ('" + m_folder + "')";
    text += " and the files that the person chose";
    if (m_folder_fd < 0) text += "; this code's form has no folder";
    throw HostError(err::PermissionDenied, text);
}

PathPolicy* path_policy() {
    return g_policy;
}

PathPolicy* install_path_policy(PathPolicy* policy) {
    PathPolicy* previous = g_policy;
    g_policy = policy;
    return previous;
}

RegularFile open_document(const std::string& path, const std::string& subject) {
    if (const PathPolicy* policy = g_policy) return policy->open_for_reading(path, subject);
    return RegularFile::open(path, subject);
}

void check_document_writing(const std::string& path, const std::string& subject) {
    if (const PathPolicy* policy = g_policy) policy->check_writing(path, subject);
}

}  // namespace lustrin
