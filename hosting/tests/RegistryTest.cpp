// The registry of classes in a file of its own, creation by ProgID, and the server helpers that
// the control libraries' exports call.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosting/HostError.h"
#include "hosting/PictureClip.h"
#include "hosting/Registry.h"
#include "hosting/Server.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

namespace fs = std::filesystem;

using test::ScopedEnv;

std::string read_all(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What tells a rewrite apart: the text, the time of the last write, and the file itself (a
// rewrite renames a new file over the old one).
struct FileState {
    std::string text;
    fs::file_time_type written;
    ino_t inode;
    friend bool operator==(const FileState&, const FileState&) = default;
};

FileState state_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return {read_all(p), fs::last_write_time(p), st.st_ino};
}

// Backdates the file so that a rewrite within the same clock tick still shows.
void backdate(const fs::path& p) {
    fs::last_write_time(p, fs::last_write_time(p) - std::chrono::hours(24));
}

std::optional<int> create_object_error_of(const char* progid) {
    return test::error_number_of([&] { create_object(progid); });
}

ClassRecord record(const char* progid, const char* library) {
    return {progid, std::string("{") + progid + "}", library, "TestLib", "Test"};
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lustrin-registry-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = dir / "registry.json";
        env.emplace("LUSTRIN_REGISTRY", path.c_str());
    }
    void TearDown() override {
        env.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir, path;
    std::optional<ScopedEnv> env;
};

TEST_F(RegistryTest, AddingWhatIsAlreadyThereLeavesTheFileAlone) {
    Registry r(path.string());
    r.add({record("Test.A", "/lib/a.so"), record("Test.B", "/lib/a.so")});
    backdate(path);
    const FileState before = state_of(path);

    r.add({record("Test.A", "/lib/a.so"), record("Test.B", "/lib/a.so")});
    r.add({record("Test.B", "/lib/a.so")});
    ClassRecord lower = record("Test.A", "/lib/a.so");
    lower.progid = "test.a";  // the same ProgID in another case
    r.add({lower});
    r.add({});
    EXPECT_TRUE(state_of(path) == before) << "the registry was rewritten";

    ClassRecord moved = record("Test.A", "/lib/other.so");
    r.add({moved});
    EXPECT_FALSE(state_of(path) == before);
    ASSERT_EQ(r.classes().size(), 2u);
    EXPECT_EQ(r.find("TEST.A")->library, "/lib/other.so");
    EXPECT_EQ(r.find("Test.B")->library, "/lib/a.so");
    EXPECT_EQ(r.find("Test.B")->clsid, "{Test.B}");
    EXPECT_EQ(r.find("Test.B")->type_library, "TestLib");
    EXPECT_FALSE(r.find("Test.C"));
}

// Libraries of a parallel build register at the same moment, each in a process of its own.
TEST_F(RegistryTest, LibrariesRegisteringAtOnceKeepEveryRecord) {
    constexpr int writers = 8;
    std::vector<pid_t> children;
    for (int i = 0; i < writers; ++i) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const std::string progid = "Test.Parallel" + std::to_string(i);
            const std::string library = "/lib/parallel" + std::to_string(i) + ".so";
            for (int round = 0; round < 20; ++round) {
                Registry(path.string()).add({record(progid.c_str(), library.c_str())});
                Registry(path.string()).remove_library(library);
            }
            Registry(path.string()).add({record(progid.c_str(), library.c_str())});
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const Registry r(path.string());
    EXPECT_EQ(r.classes().size(), std::size_t(writers));
    for (int i = 0; i < writers; ++i)
        EXPECT_TRUE(r.find("Test.Parallel" + std::to_string(i)).has_value()) << i;
}

TEST_F(RegistryTest, RemoveLibraryRemovesOnlyItsClasses) {
    Registry r(path.string());
    r.add({record("Test.A", "/lib/a.so"), record("Test.C", "/lib/c.so"),
           record("Test.B", "/lib/a.so")});
    r.remove_library("/lib/a.so");
    ASSERT_EQ(r.classes().size(), 1u);
    EXPECT_EQ(r.classes()[0].progid, "Test.C");
    backdate(path);
    const FileState before = state_of(path);
    r.remove_library("/lib/nothing.so");
    EXPECT_TRUE(state_of(path) == before) << "removing nothing rewrote the registry";
}

TEST_F(RegistryTest, AMissingFileHasNoClassesAndTheFirstWriteMakesItsFolder) {
    Registry r((dir / "deep" / "er" / "registry.json").string());
    EXPECT_TRUE(r.classes().empty());
    r.add({record("Test.A", "/lib/a.so")});
    EXPECT_EQ(Registry(r.path()).classes().size(), 1u);
    for (const auto& entry : fs::directory_iterator(dir / "deep" / "er"))
        EXPECT_EQ(entry.path().filename(), "registry.json") << "a temporary file was left behind";
}

TEST_F(RegistryTest, ABrokenFileIsAClearErrorAndIsNotOverwritten) {
    const char* broken[] = {
        "",
        "{not json",
        "[]",
        R"({"classes": 5})",
        R"({"klasses": []})",
        R"({"classes": [{"progid": "Test.A"}]})",
        R"({"classes": [{"progid": 1, "clsid": "{x}", "library": "/lib/a.so"}]})",
    };
    for (const char* text : broken) {
        std::ofstream(path) << text;
        Registry r(path.string());
        for (const auto& action :
             {std::function<void()>([&] { r.classes(); }),
              std::function<void()>([&] { r.add({record("Test.Z", "/z.so")}); })}) {
            try {
                action();
                ADD_FAILURE() << "read '" << text << "'";
            } catch (const HostError& e) {
                EXPECT_EQ(e.number(), err::InvalidCall) << text;
                EXPECT_NE(e.description().find(path.string()), std::string::npos)
                    << e.description();
            }
        }
        EXPECT_EQ(read_all(path), text);
        // Creating a class through a broken registry says it cannot create the object, and why.
        try {
            create_object("Test.Z");
            ADD_FAILURE() << "created through '" << text << "'";
        } catch (const HostError& e) {
            EXPECT_EQ(e.number(), err::CantCreateObject) << text;
            EXPECT_NE(e.description().find("Test.Z"), std::string::npos) << e.description();
            EXPECT_NE(e.description().find(path.string()), std::string::npos) << e.description();
        }
    }
}

// A registry path that is no regular file is refused at once with the host's error and the
// path: a FIFO without a writer would block a reader for ever, a folder is no registry.
TEST_F(RegistryTest, APathThatIsNoRegularFileIsRefusedWithoutWaiting) {
    const fs::path fifo = dir / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = dir / "folder.json";
    fs::create_directory(folder);
    const fs::path loop = dir / "loop.json";
    fs::create_symlink(loop, loop);
    for (const fs::path& p : {fifo, folder, loop}) {
        SCOPED_TRACE(p.string());
        Registry r(p.string());
        const ScopedEnv registry("LUSTRIN_REGISTRY", p.c_str());
        const std::function<void()> actions[] = {
            [&] { r.classes(); },
            [&] { r.find("Test.A"); },
            [&] { r.add({record("Test.A", "/lib/a.so")}); },
            [&] { r.remove_library("/lib/a.so"); },
        };
        for (const auto& action : actions) {
            const HostError e = test::thrown_error(action);
            EXPECT_EQ(e.number(), err::PathFileAccess);
            EXPECT_NE(e.description().find("the registry of classes '" + p.string() + "'"),
                      std::string::npos)
                << e.description();
        }
        const HostError e = test::thrown_error([] { create_object("Test.A"); });
        EXPECT_EQ(e.number(), err::CantCreateObject);
        EXPECT_NE(e.description().find("Path/File access error"), std::string::npos)
            << e.description();
        EXPECT_NE(e.description().find(p.string()), std::string::npos) << e.description();
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_empty(folder)) << "something was written into the folder";
}

// Each creation asks the registry; the file is parsed again only when it changed.
TEST_F(RegistryTest, AnUnchangedFileIsParsedOnceAndAChangedOneAgain) {
    Registry(path.string()).add({record("Test.A", "/lib/a.so")});
    // A file written a moment ago is read again until its time of writing lies well behind.
    backdate(path);
    const auto first = Registry(path.string()).snapshot();
    EXPECT_EQ(Registry(path.string()).snapshot(), first) << "an unchanged file was read again";
    EXPECT_EQ(create_object_error_of("Test.A"), err::CantCreateObject);  // /lib/a.so is no library
    EXPECT_EQ(Registry(path.string()).snapshot(), first);

    // A writer of its own renames a new file over the registry.
    const fs::path other = dir / "other.json";
    std::ofstream(other)
        << R"({"classes": [{"progid": "Test.B", "clsid": "{B}", "library": "/b.so"}]})";
    fs::rename(other, path);
    const auto renamed = Registry(path.string()).snapshot();
    ASSERT_EQ(renamed->size(), 1u);
    EXPECT_EQ((*renamed)[0].progid, "Test.B");
    EXPECT_EQ(first->at(0).progid, "Test.A") << "a snapshot that was handed out changed";

    // The same file rewritten in place with text of the same length is seen too.
    std::string text = read_all(path);
    text.replace(text.find("Test.B"), 6, "Test.C");
    std::ofstream(path, std::ios::trunc) << text;
    EXPECT_TRUE(Registry(path.string()).find("Test.C"));
    EXPECT_FALSE(Registry(path.string()).find("Test.B"));

    fs::remove(path);
    EXPECT_TRUE(Registry(path.string()).classes().empty());
}

// The lock is taken on the registry's folder; a lock held elsewhere is waited for, within a bound,
// and an update that cannot have it writes nothing.
TEST_F(RegistryTest, AnUpdateWaitsForTheLockAndWritesNothingWithoutIt) {
    Registry(path.string()).add({record("Test.A", "/lib/a.so")});
    backdate(path);
    const FileState before = state_of(path);
    const int held = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    Registry impatient(path.string(), std::chrono::milliseconds(20));
    for (const auto& update :
         {std::function<void()>([&] { impatient.add({record("Test.B", "/lib/b.so")}); }),
          std::function<void()>([&] { impatient.remove_library("/lib/a.so"); })}) {
        const HostError e = test::thrown_error(update);
        EXPECT_EQ(e.number(), err::PermissionDenied);
        EXPECT_NE(e.description().find(path.string()), std::string::npos) << e.description();
        EXPECT_NE(e.description().find("locked"), std::string::npos) << e.description();
    }
    EXPECT_TRUE(state_of(path) == before) << "an update went on without the lock";

    // The default wait outlasts an update of another process.
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::close(held);
    });
    Registry(path.string()).add({record("Test.B", "/lib/b.so")});
    other.join();
    EXPECT_TRUE(Registry(path.string()).find("Test.B"));

    // A registry whose folder cannot be opened cannot be locked either.
    const HostError e = test::thrown_error(
        [&] { Registry((path / "registry.json").string()).add({record("Test.C", "/c.so")}); });
    EXPECT_EQ(e.number(), err::PathFileAccess);
    EXPECT_NE(e.description().find("folder"), std::string::npos) << e.description();
}

// An empty library path would load the program itself, a relative one whatever the loader finds
// along its search path: an empty one read from a file is refused when its class is created (a
// relative one counts from the registry's folder), and neither is ever written.
TEST_F(RegistryTest, AnEmptyLibraryPathIsRefusedAndNoneButAbsoluteOnesAreWritten) {
    std::ofstream(path) << R"({"classes": [
        {"progid": "Test.Empty", "clsid": "{E}", "library": ""},
        {"progid": "Test.Bare", "clsid": "{B}", "library": "libFaldren.so"}]})";
    const FileState before = state_of(path);
    const HostError empty = test::thrown_error([] { create_object("Test.Empty"); });
    EXPECT_EQ(empty.number(), err::CantCreateObject);
    EXPECT_NE(empty.description().find("the entry of class 'Test.Empty' names no library"),
              std::string::npos)
        << empty.description();
    // The bare name is the file beside the registry, which is not there: never the build's own
    // libFaldren.so found along the loader's path.
    const HostError bare = test::thrown_error([] { create_object("Test.Bare"); });
    EXPECT_NE(bare.description().find((dir / "libFaldren.so").string()), std::string::npos)
        << bare.description();

    Registry r(path.string());
    EXPECT_EQ(r.classes().size(), 2u) << "the other entries of the file are still read";
    for (const char* library : {"", "libFaldren.so", "lib/libFaldren.so"}) {
        const HostError e = test::thrown_error([&] { r.add({record("Test.New", library)}); });
        EXPECT_EQ(e.number(), err::InvalidCall) << library;
    }
    EXPECT_TRUE(state_of(path) == before);

    // A registry named by a relative path of its own has no folder to count from.
    const ScopedEnv relative("LUSTRIN_REGISTRY", "registry-in-the-working-folder.json");
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    std::ofstream("registry-in-the-working-folder.json")
        << R"({"classes": [{"progid": "Test.Bare", "clsid": "{B}", "library": "libFaldren.so"}]})";
    const HostError relative_bare = test::thrown_error([] { create_object("Test.Bare"); });
    fs::current_path(cwd);
    EXPECT_NE(relative_bare.description().find("is not an absolute path ('libFaldren.so')"),
              std::string::npos)
        << relative_bare.description();
}

// A library path that names a FIFO would keep the loader waiting for a writer.
TEST_F(RegistryTest, ALibraryThatIsNoRegularFileIsNotLoaded) {
    const fs::path fifo = dir / "libFifo.so";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Registry(path.string()).add({record("Test.Fifo", fifo.c_str())});
    const HostError e = test::thrown_error([] { create_object("Test.Fifo"); });
    EXPECT_EQ(e.number(), err::CantCreateObject);
    EXPECT_NE(e.description().find("its library '" + fifo.string() + "' is a FIFO"),
              std::string::npos)
        << e.description();
}

TEST_F(RegistryTest, ADocumentNestedTooDeepIsRefusedAsUnreadable) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    std::ofstream(path) << R"({"classes": )" << deep << "}";
    const HostError e = test::thrown_error([&] { Registry(path.string()).classes(); });
    EXPECT_EQ(e.number(), err::InvalidCall);
    EXPECT_NE(e.description().find("nested deeper than 64 levels"), std::string::npos)
        << e.description();
}

TEST_F(RegistryTest, CreatingAnUnregisteredClassIsError429NamingIt) {
    Registry(path.string()).add({record("Test.Gone", "/nonexistent/libGone.so")});
    struct Case {
        const char* progid;
        const char* also_says;
    };
    const Case cases[] = {
        {"Nope.Nothing", "not registered"},
        {"Test.Gone", "libGone.so"},  // registered, but its library cannot be loaded
    };
    for (const auto& c : cases) {
        try {
            create_object(c.progid);
            ADD_FAILURE() << "created " << c.progid;
        } catch (const HostError& e) {
            EXPECT_EQ(e.number(), err::CantCreateObject);
            EXPECT_NE(e.description().find(c.progid), std::string::npos) << e.description();
            EXPECT_NE(e.description().find(c.also_says), std::string::npos) << e.description();
        }
    }
}

TEST_F(RegistryTest, ThePictureStripIsBuiltInAndMatchedWithoutCase) {
    std::ofstream(path) << "{broken";  // built-in classes never read the registry
    for (const char* progid :
         {"PicClip.PictureClip", "picclip.pictureclip", "PICCLIP.PICTURECLIP"}) {
        const ObjectRef a = create_object(progid);
        const ObjectRef b = create_object(progid);
        EXPECT_NE(dynamic_cast<PictureClip*>(a.get()), nullptr) << progid;
        EXPECT_NE(a, b) << "each creation is a new object";
    }
}

TEST_F(RegistryTest, TheDefaultPathFollowsTheEnvironment) {
    EXPECT_EQ(Registry::default_path(), path.string());
    ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv empty("LUSTRIN_REGISTRY", "");
        EXPECT_EQ(Registry::default_path(), "/xdg/lustrin/registry.json");
        ScopedEnv no_xdg("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(Registry::default_path(), "/home/someone/.config/lustrin/registry.json");
    }
    EXPECT_EQ(Registry::default_path(), path.string());
}

TEST_F(RegistryTest, ARelativeLibraryCountsFromTheRegistrysFolder) {
    // An installed registry names its libraries relative to itself, so the tree can move.
    std::ofstream(path) << R"({"classes": [
        {"progid": "Test.Near", "clsid": "{1}", "library": "../lib/lustrin/libNear.so"},
        {"progid": "Test.Far", "clsid": "{2}", "library": "/opt/x/libFar.so"}]})";
    const auto found = Registry(path.string()).classes();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].library,
              (path.parent_path().parent_path() / "lib/lustrin/libNear.so").string());
    EXPECT_EQ(found[1].library, "/opt/x/libFar.so");
}

TEST_F(RegistryTest, TheInstallationsRegistryLiesBesideTheRuntimesPrefix) {
    // Found from the runtime library's own folder: <libdir>/../.../share/lustrin/registry.json.
    const fs::path installed = Registry::installation_path();
    ASSERT_FALSE(installed.empty());
    EXPECT_TRUE(installed.is_absolute()) << installed;
    EXPECT_EQ(installed.filename(), "registry.json");
    EXPECT_EQ(installed.parent_path().filename(), "lustrin");
    EXPECT_EQ(installed.parent_path().parent_path().filename(), "share");
}

// The exports' helpers, run from this program as if it were a class library.
const std::vector<ServerClass>& test_classes() {
    static const std::vector<ServerClass> classes = {
        ServerClass::of<PictureClip>("Test.Strip", "{11111111-2222-3333-4444-555555555555}",
                                     "Strip"),
        ServerClass::of<PictureClip>("Test.Other", "{66666666-2222-3333-4444-555555555555}",
                                     "Other"),
    };
    return classes;
}

TEST_F(RegistryTest, RegisteringAServerTwiceChangesNothingAndUnregisteringRemovesIt) {
    const void* anchor = reinterpret_cast<const void*>(&test_classes);
    Registry r(path.string());
    r.add({record("Test.Kept", "/lib/kept.so")});
    ASSERT_EQ(server::register_server("TestLib", test_classes(), anchor), S_OK_);
    const auto strip = r.find("test.strip");
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->library, fs::canonical("/proc/self/exe").string());
    EXPECT_EQ(strip->clsid, "{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(strip->type_library, "TestLib");
    EXPECT_EQ(strip->class_name, "Strip");
    backdate(path);
    const FileState before = state_of(path);
    ASSERT_EQ(server::register_server("TestLib", test_classes(), anchor), S_OK_);
    EXPECT_TRUE(state_of(path) == before) << "registering again rewrote the registry";

    ASSERT_EQ(server::unregister_server(anchor), S_OK_);
    ASSERT_EQ(r.classes().size(), 1u);
    EXPECT_EQ(r.classes()[0].progid, "Test.Kept");

    std::ofstream(path) << "{broken";
    EXPECT_EQ(server::register_server("TestLib", test_classes(), anchor), SELFREG_E_CLASS_);
}

TEST(Server, GetClassObjectFindsAClassByClsidOrProgIdAndCreatesIt) {
    const ClassObject* by_clsid = nullptr;
    const ClassObject* by_progid = nullptr;
    ASSERT_EQ(server::get_class_object(test_classes(), "{66666666-2222-3333-4444-555555555555}",
                                       &by_clsid),
              S_OK_);
    ASSERT_EQ(server::get_class_object(test_classes(), "TEST.OTHER", &by_progid), S_OK_);
    ASSERT_NE(by_clsid, nullptr);
    EXPECT_EQ(by_clsid, by_progid);
    EXPECT_EQ(by_clsid->cls, &test_classes()[1]);
    const ObjectRef made = by_clsid->cls->create();
    EXPECT_NE(dynamic_cast<PictureClip*>(made.get()), nullptr);
    EXPECT_EQ(&by_clsid->cls->type_info(), &PictureClip::static_type_info());

    const ClassObject* none = by_clsid;
    EXPECT_EQ(
        server::get_class_object(test_classes(), "{00000000-0000-0000-0000-000000000000}", &none),
        CLASS_E_CLASSNOTAVAILABLE_);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(server::get_class_object(test_classes(), "Test.Strip", nullptr),
              CLASS_E_CLASSNOTAVAILABLE_);
}

// A registry that a hand or a broken tool has damaged is reported with its path and the line and
// column of what is wrong: a syntax error where the parser stopped, a record that is not as it
// should be where that record starts.
TEST_F(RegistryTest, ACorruptFileIsReportedWithItsPathAndLine) {
    const struct {
        const char* text;
        const char* place;
        const char* why;
    } cases[] = {
        {"{\"classes\": [\n"
         "  {\"progid\": \"Test.A\", \"clsid\": \"{a}\", \"library\": \"/lib/a.so\"},\n"
         "  {\"progid\": \"Test.B\" \"clsid\": \"{b}\"}\n"
         "]}\n",
         ":3:", "syntax error"},
        {"{\"classes\": [\n"
         "  {\"progid\": \"Test.A\", \"clsid\": \"{a}\", \"library\": \"/lib/a.so\"},\n"
         "  {\"progid\": \"Test.B\", \"library\": \"/lib/b.so\"}\n"
         "]}\n",
         ":3:3: ", "clsid"},
        {"{\"classes\": [\n  {\"progid\": 7, \"clsid\": \"{a}\", \"library\": \"/lib/a.so\"}\n]}\n",
         ":2:3: ", "type must be string"},
        {"{\"klasses\": []}", ":1:1: ", "classes"},
    };
    for (const auto& c : cases) {
        std::ofstream(path, std::ios::trunc) << c.text;
        const HostError e = test::thrown_error([&] { Registry(path.string()).classes(); });
        EXPECT_EQ(e.number(), err::InvalidCall);
        EXPECT_NE(e.description().find(path.string() + c.place), std::string::npos)
            << e.description();
        EXPECT_NE(e.description().find(c.why), std::string::npos) << e.description();
        EXPECT_EQ(read_all(path), c.text) << "a corrupt registry is left for its owner to mend";
    }
}

// Registration writes a new file and renames it over the old one: a write that fails half-way
// (here the file size limit, which holds for root too) leaves the old registry whole and no new
// file behind, and a reader in another process never sees a registry half written.
TEST_F(RegistryTest, ARewriteIsWholeOrNotAtAll) {
    Registry r(path.string());
    r.add({record("Test.A", "/lib/a.so")});
    const std::string before = read_all(path);

    std::vector<ClassRecord> many;
    for (int i = 0; i < 200; ++i) {
        const std::string progid = "Test.Many" + std::to_string(i);
        many.push_back(record(progid.c_str(), "/lib/many.so"));
    }
    const auto failed =
        test::with_file_size_limit(1024, [&] { return test::error_of([&] { r.add(many); }); });
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->number(), err::PathFileAccess);
    EXPECT_NE(failed->description().find("cannot save the registry of classes '" + path.string() +
                                         "': writing the new file"),
              std::string::npos)
        << failed->description();
    EXPECT_EQ(read_all(path), before);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"registry.json"});

    // A reader races a writer that rewrites the registry over and over.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        for (int round = 0; round < 100; ++round) {
            Registry(path.string()).add(many);
            Registry(path.string()).remove_library("/lib/many.so");
        }
        ::_exit(0);
    }
    int torn = 0, reads = 0;
    for (int status = 0; ::waitpid(writer, &status, WNOHANG) == 0; ++reads) {
        const auto e = test::error_of([&] {
            const auto n = Registry(path.string()).classes().size();
            if (n != 1 && n != 201) ++torn;
        });
        if (e) ++torn;
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(Registry(path.string()).classes().size(), 1u);
}

// A registry that its owner keeps private stays private after a registration rewrites it.
TEST_F(RegistryTest, ARewriteKeepsTheFilesMode) {
    Registry r(path.string());
    r.add({record("Test.A", "/lib/a.so")});
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    const ino_t old_inode = state_of(path).inode;
    r.add({record("Test.B", "/lib/b.so")});
    EXPECT_NE(state_of(path).inode, old_inode) << "replaced by a new file, not written in place";
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(r.classes().size(), 2u);
}

}  // namespace
}  // namespace lustrin
