// Every control library of the build, asked for its numbered resources by its file, as a form
// designer asks for the picture of its toolbox: bitmap resource 30000, 16 x 15 pixels. The
// libraries' files are the program's arguments.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "hosting/HostError.h"
#include "hosting/Picture.h"
#include "hosting/Resources.h"
#include "hosting/qt/ImageFiles.h"

namespace lustrin {
namespace {

std::vector<std::string> g_libraries;

class LibraryResources : public ::testing::TestWithParam<std::string> {};

TEST_P(LibraryResources, ToolboxBitmapIsResource30000Of16By15) {
    const PictureRef picture =
        qt::decode_picture_bytes(library_resource(GetParam(), ResourceKind::Bitmap, 30000));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->px_width(), 16);
    EXPECT_EQ(picture->px_height(), 15);
}

TEST_P(LibraryResources, AnyOtherNumberIsError53NamingIt) {
    try {
        library_resource(GetParam(), ResourceKind::Bitmap, 30001);
        ADD_FAILURE() << "bitmap 30001 was found";
    } catch (const HostError& e) {
        EXPECT_EQ(e.number(), err::FileNotFound);
        EXPECT_NE(e.description().find("bitmap resource 30001"), std::string::npos)
            << e.description();
    }
}

INSTANTIATE_TEST_SUITE_P(EachLibrary, LibraryResources, ::testing::ValuesIn(g_libraries),
                         [](const auto& info) {
                             std::string name = info.param.substr(info.param.rfind('/') + 1);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(LibraryResourcesOf, AFileThatIsNoLibraryIsError48) {
    try {
        library_resource("no-such-library.so", ResourceKind::Bitmap, 30000);
        ADD_FAILURE() << "a missing library answered";
    } catch (const HostError& e) {
        EXPECT_EQ(e.number(), 48) << e.what();
    }
}

}  // namespace
}  // namespace lustrin

// The parameters are read when the tests are registered, inside InitGoogleTest: the libraries are
// taken from the arguments before it, leaving GoogleTest's own flags to it.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).substr(0, 2) != "--")
            lustrin::g_libraries.emplace_back(argv[i]);
    ::testing::InitGoogleTest(&argc, argv);
    if (lustrin::g_libraries.empty()) {
        std::fprintf(stderr, "usage: %s LIBRARY...\n", argv[0]);
        return 2;
    }
    return RUN_ALL_TESTS();
}
