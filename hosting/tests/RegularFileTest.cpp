// Replacing a file whole: what each kind of target gives, the mode the new file keeps, and the
// old content kept with no new file left behind when the replacement fails.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "hosting/HostError.h"
#include "hosting/RegularFile.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOld = "old content\n";
constexpr std::string_view kNew = "new content, longer than the old\n";

std::string read_all(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
        out.insert(entry.path().filename().string());
    return out;
}

mode_t process_umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The HostError that replace_file throws for `path`, or nothing. With `unprivileged`, and the
// test run as root (who writes into any folder), the call is made by a child process that has
// given up root, and its error comes back through a pipe; nothing at all when root here cannot
// give up its rights.
struct Outcome {
    bool ran = true;
    std::optional<int> number = {};
    std::string description = {};
};

Outcome replace(const std::string& path, bool unprivileged, std::size_t size_limit) {
    const auto call = [&] {
        return test::error_of([&] {
            if (size_limit)
                test::with_file_size_limit(size_limit, [&] { replace_file(path, kNew); });
            else
                replace_file(path, kNew);
        });
    };
    if (!unprivileged || ::geteuid() != 0) {
        Outcome out;
        if (const auto e = call()) out = {true, e->number(), e->description()};
        return out;
    }
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return {false};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        const auto e = call();
        const std::string told = e ? std::to_string(e->number()) + " " + e->description() : "";
        ssize_t written = ::write(pipe_ends[1], told.data(), told.size());
        ::_exit(written == ssize_t(told.size()) ? 0 : 2);
    }
    ::close(pipe_ends[1]);
    std::string told;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) != 0;)
        if (n > 0) told.append(buffer, std::size_t(n));
    ::close(pipe_ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 3)
        return {false};
    EXPECT_EQ(WEXITSTATUS(status), 0);
    Outcome out;
    if (!told.empty()) {
        const auto blank = told.find(' ');
        out = {true, std::stoi(told.substr(0, blank)), told.substr(blank + 1)};
    }
    return out;
}

class ReplaceFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("lustrin-replace-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_directory())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
    }

    fs::path folder;
};

// What a target is before the replacement, and what must be true of it after.
enum class Kind { Nothing, Regular, Fifo, Device, Folder, LinkToFile, LinkToFifo };

struct Case {
    const char* name;
    Kind kind;
    mode_t mode;               // of the file there before; of a new file: 0
    const char* in;            // the folder it is in, under the test's folder ("" for its own)
    bool locked_folder;        // that folder made read-only, the call made without root
    std::size_t size_limit;    // the most bytes the process may write into a file (0: no limit)
    std::optional<int> error;  // nothing: replaced
    const char* why;           // what the error says after the target's name
};

// Makes the target; false with a message to skip when this system refuses to.
bool make(const Case& c, const fs::path& path, std::string& skip) {
    switch (c.kind) {
        case Kind::Nothing:
            return true;
        case Kind::Regular:
            std::ofstream(path) << kOld;
            return ::chmod(path.c_str(), c.mode) == 0;
        case Kind::Fifo:
            return ::mkfifo(path.c_str(), 0600) == 0;
        case Kind::Device:
            // The null device's numbers, in a folder of the test's own.
            if (::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) return true;
            skip = std::string("no device node may be made here: ") + std::strerror(errno);
            return false;
        case Kind::Folder:
            return fs::create_directory(path);
        case Kind::LinkToFile:
            std::ofstream(path.string() + ".real") << kOld;
            ::chmod((path.string() + ".real").c_str(), c.mode);
            fs::create_symlink(path.filename().string() + ".real", path);
            return true;
        case Kind::LinkToFifo:
            fs::create_symlink(path.filename().string() + ".fifo", path);
            return ::mkfifo((path.string() + ".fifo").c_str(), 0600) == 0;
    }
    return false;
}

mode_t type_of(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

TEST_F(ReplaceFile, EachKindOfTargetIsReplacedOrRefusedWithItsNumberAndName) {
    const mode_t made = 0666 & ~process_umask();
    const Case cases[] = {
        {"a new file", Kind::Nothing, 0, "", false, 0, {}, ""},
        {"a private file", Kind::Regular, 0600, "", false, 0, {}, ""},
        {"a shared script", Kind::Regular, 0751, "", false, 0, {}, ""},
        {"a read-only file", Kind::Regular, 0444, "", false, 0, {}, ""},
        // The link gives way to the file; the file it named is left as it was.
        {"a link to a file", Kind::LinkToFile, 0640, "", false, 0, {}, ""},
        {"a FIFO", Kind::Fifo, 0, "", false, 0, err::PathFileAccess, "it is a FIFO, not a file"},
        {"a link to a FIFO", Kind::LinkToFifo, 0, "", false, 0, err::PathFileAccess,
         "it is a FIFO, not a file"},
        {"a device", Kind::Device, 0, "", false, 0, err::PathFileAccess,
         "it is a device, not a file"},
        {"a folder", Kind::Folder, 0, "", false, 0, err::PathFileAccess,
         "it is a folder, not a file"},
        {"in a folder that is a file", Kind::Nothing, 0, "plain/", false, 0, err::PathFileAccess,
         "Not a directory"},
        {"in a missing folder", Kind::Nothing, 0, "missing/", false, 0, err::PathFileAccess,
         "No such file or directory"},
        {"in a read-only folder", Kind::Regular, 0644, "locked/", true, 0, err::PathFileAccess,
         "Permission denied"},
        {"a write cut short", Kind::Regular, 0600, "", false, 16, err::PathFileAccess,
         "writing the new file: File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path home = folder / c.name;
        fs::create_directories(home);
        if (std::string_view(c.in) == "plain/") std::ofstream(home / "plain") << kOld;
        if (std::string_view(c.in) == "locked/") fs::create_directories(home / "locked");
        const fs::path path = home / (std::string(c.in) + "target.json");
        std::string skip;
        if (!make(c, path, skip)) {
            ASSERT_FALSE(skip.empty()) << "the target could not be made";
            std::cout << "[ SKIPPED  ] " << c.name << ": " << skip << "\n";
            continue;
        }
        if (c.locked_folder)
            fs::permissions(
                path.parent_path(),
                fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                fs::perm_options::remove);
        const mode_t type = type_of(path);
        const bool in_folder = fs::is_directory(path.parent_path());
        const std::set<std::string> before =
            in_folder ? names_in(path.parent_path()) : std::set<std::string>{};

        const Outcome out = replace(path.string(), c.locked_folder, c.size_limit);
        if (!out.ran) {
            std::cout << "[ SKIPPED  ] " << c.name << ": root here cannot give up its rights\n";
            continue;
        }
        std::set<std::string> after = before;
        if (!c.error) {
            EXPECT_EQ(out.number, std::nullopt) << out.description;
            EXPECT_EQ(read_all(path), kNew);
            struct stat st {};
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_mode & 07777, c.kind == Kind::Nothing ? made : c.mode);
            after.insert(path.filename().string());
            if (c.kind == Kind::LinkToFile) {
                EXPECT_EQ(read_all(path.string() + ".real"), kOld);
            }
        } else {
            EXPECT_EQ(out.number, c.error);
            // The target is named, not the new file that was to take its place.
            EXPECT_TRUE(out.description.starts_with("Path/File access error: cannot save '" +
                                                    path.string() + "': "))
                << out.description;
            EXPECT_NE(out.description.find(c.why), std::string::npos) << out.description;
            EXPECT_EQ(out.description.find("/.target.json."), std::string::npos) << out.description;
            EXPECT_EQ(type_of(path), type);
            if (c.kind == Kind::Regular) {
                EXPECT_EQ(read_all(path), kOld);
            }
        }
        if (in_folder) {
            EXPECT_EQ(names_in(path.parent_path()), after) << "no new file is left behind";
        }
    }
}

TEST_F(ReplaceFile, ErrorsNameTheSubject) {
    const std::string path = (folder / "registry.json").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const HostError e =
        test::thrown_error([&] { replace_file(path, kNew, "the registry of classes"); });
    EXPECT_EQ(e.description(), "Path/File access error: cannot save the registry of classes '" +
                                   path + "': it is a FIFO, not a file");
}

// Any bytes are written as they are, a NUL among them; a path with a NUL in it would name
// another file to the system.
TEST_F(ReplaceFile, WritesAnyBytesAndRefusesAPathWithANul) {
    const std::string path = (folder / "image.png").string();
    const std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    replace_file(path, bytes);
    EXPECT_EQ(read_all(path), bytes);
    replace_file(path, "");
    EXPECT_EQ(read_all(path), "");

    const std::string with_nul = path + std::string(1, '\0') + "x";
    const HostError e = test::thrown_error([&] { replace_file(with_nul, bytes); });
    EXPECT_EQ(e.number(), err::PathFileAccess);
    EXPECT_NE(e.description().find("holds a NUL character"), std::string::npos) << e.description();
    EXPECT_EQ(names_in(folder), std::set<std::string>{"image.png"});
}

// A name as long as a folder holds still leaves room for the new file's name beside it.
TEST_F(ReplaceFile, ALongestNameIsReplaced) {
    const fs::path path = folder / std::string(255, 'n');
    std::ofstream(path) << kOld;
    replace_file(path.string(), kNew);
    EXPECT_EQ(read_all(path), kNew);
    EXPECT_EQ(names_in(folder).size(), 1u);
}

}  // namespace
}  // namespace lustrin
