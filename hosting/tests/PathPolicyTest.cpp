// The path policy's own edges, below what form code reaches through the script host: links that
// lead on from link to link, paths that end at a folder, a folder that moves while the policy
// holds it, and who may write.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "hosting/HostError.h"
#include "hosting/PathPolicy.h"
#include "hosting/RegularFile.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

namespace fs = std::filesystem;

class PathPolicies : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("lustrin-policy-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "doc" / "sub" / "deep");
        fs::create_directories(root / "other");
        root = fs::canonical(root);
        std::ofstream(root / "doc" / "texto") << "dentro";
        std::ofstream(root / "doc" / "sub" / "deep" / "hondo") << "hondo";
        std::ofstream(root / "other" / "texto") << "fuera";
    }
    void TearDown() override { fs::remove_all(root); }

    // What reading `path` gives under `policy`: the text, or the error's number.
    static std::string read(const PathPolicy& policy, const std::string& path) {
        try {
            return policy.open_for_reading(path).read_all();
        } catch (const HostError& e) {
            return std::to_string(e.number());
        }
    }

    fs::path root;
};

TEST_F(PathPolicies, LinksAreFollowedInsideOnlyAndAPathMustEndAtAFile) {
    const fs::path doc = root / "doc";
    fs::create_symlink("b", doc / "a");
    fs::create_symlink("sub/deep/hondo", doc / "b");
    fs::create_symlink("bucle2", doc / "bucle1");
    fs::create_symlink("bucle1", doc / "bucle2");
    fs::create_symlink("../..", doc / "sub" / "deep" / "arriba");    // back up to the folder
    fs::create_symlink("../../..", doc / "sub" / "deep" / "fuera");  // one above it
    fs::create_symlink("deep", doc / "sub" / "d");
    PathPolicy policy(doc.string());
    struct Case {
        const char* path;
        const char* gives;
    };
    const Case cases[] = {
        {"a", "hondo"},                        // a link to a link to a file
        {"sub/d/hondo", "hondo"},              // a link to a folder on the way
        {"sub/d/../../texto", "dentro"},       // '..' leaves the folder a link led into
        {"sub/deep/arriba/texto", "dentro"},   // a link that climbs, but not out
        {"sub/deep/fuera/other/texto", "70"},  // one that climbs out
        {"sub/deep/fuera/nada", "70"},         // out, to nothing
        {"bucle1", "75"},                      // a loop of links ends
        {"", "75"},                            // the folder itself
        {".", "75"},
        {"sub/..", "75"},
        {"sub/", "75"},
        {"texto/nada", "53"},  // a file used as a folder: nothing is there
        {"./sub/./deep//hondo", "hondo"},
        {"../doc/texto", "70"},  // read as written, it leaves the folder first
    };
    for (const Case& c : cases) EXPECT_EQ(read(policy, c.path), c.gives) << c.path;
}

TEST_F(PathPolicies, TheFolderIsHeldByItsDescriptorAndAbsolutePathsByItsRealPath) {
    PathPolicy policy((root / "doc").string());
    EXPECT_EQ(policy.folder(), (root / "doc").string());
    EXPECT_EQ(read(policy, (root / "doc" / "texto").string()), "dentro");
    EXPECT_EQ(read(policy, (root / "doc" / ".." / "doc" / "texto").string()), "70");
    EXPECT_EQ(read(policy, (root / "other" / "texto").string()), "70");
    // Moved away, and another folder put in its place: what is read is still the folder that
    // the policy opened.
    fs::rename(root / "doc", root / "movido");
    fs::create_directories(root / "doc");
    std::ofstream(root / "doc" / "texto") << "impostor";
    EXPECT_EQ(read(policy, "texto"), "dentro");
}

TEST_F(PathPolicies, OnlyWhatThePersonChoseToSaveToIsWrittenAndWhatWasChosenIsRead) {
    PathPolicy policy((root / "doc").string());
    const std::string chosen = (root / "other" / "texto").string();
    const std::string saved = (root / "other" / "nuevo").string();
    EXPECT_EQ(
        test::error_number_of([&] { policy.check_writing((root / "doc" / "texto").string()); }),
        err::PermissionDenied);
    policy.chose_to_read(chosen);
    EXPECT_EQ(read(policy, chosen), "fuera");
    EXPECT_EQ(test::error_number_of([&] { policy.check_writing(chosen); }), err::PermissionDenied);
    EXPECT_EQ(test::error_number_of([&] { policy.check_writing(saved); }), err::PermissionDenied);
    policy.chose_to_write(saved);
    EXPECT_EQ(test::error_number_of([&] { policy.check_writing(saved); }), std::nullopt);
    // Chosen is the path as the chooser gave it, not another spelling of it.
    EXPECT_EQ(read(policy, (root / "other" / "." / "texto").string()), "70");

    // Installed, the policy decides for the host's readers; uninstalled, paths open as given.
    {
        ScopedPathPolicy installed(policy);
        EXPECT_EQ(path_policy(), &policy);
        EXPECT_EQ(test::error_number_of([] { open_document("/dev/null"); }), err::PermissionDenied);
        EXPECT_EQ(test::error_number_of([&] { check_document_writing(saved); }), std::nullopt);
    }
    EXPECT_EQ(path_policy(), nullptr);
    EXPECT_EQ(test::error_number_of([] { open_document("/dev/null"); }), err::PathFileAccess);
    EXPECT_EQ(test::error_number_of([] { check_document_writing("/dev/null"); }), std::nullopt);
}

}  // namespace
}  // namespace lustrin
