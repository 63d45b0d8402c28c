// The nesting limit that readers of nested data share.

#include "hosting/Nesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hosting/HostError.h"
#include "hosting/JsonPlace.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

// A depth of 2 gives [[]], so the depth is the number of opening brackets.
std::string arrays(int depth) {
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}
// A depth of 2 gives {"a":{"a":1}}. The number in the middle adds no level.
std::string objects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"a":)";
    text += "1";
    return text + std::string(std::size_t(depth), '}');
}

TEST(Nesting, AJsonDocumentMayNestAsDeepAsTheLimitAndNoDeeper) {
    // Arrays and objects share one count: an object, an array and 63 more arrays make 65 levels,
    // one too many. In the last case the string is an escaped backslash, so its closing quote is
    // real and the 64 arrays after it count, with the outer one, as 65.
    const struct {
        std::string text;
        bool accepted;
    } cases[] = {
        {"1", true},
        {arrays(max_nesting_depth), true},
        {objects(max_nesting_depth), true},
        {arrays(max_nesting_depth + 1), false},
        {objects(max_nesting_depth + 1), false},
        {R"({"a": [1, )" + arrays(max_nesting_depth - 1) + "]}", false},
        {arrays(1'000'000), false},  // refused before it is parsed
        // Brackets inside strings are text, an escaped quote included.
        {R"({"a": ")" + std::string(100, '[') + R"(", "b": "\"{{{{"})", true},
        {R"(["\\", )" + arrays(max_nesting_depth) + "]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        const auto e = test::error_of([&] { parse_json(c.text, 380, "The layout 'x'"); });
        if (c.accepted) {
            EXPECT_FALSE(e) << e->what();
        } else {
            ASSERT_TRUE(e);
            EXPECT_EQ(e->number(), 380);
            EXPECT_EQ(e->description(), "The layout 'x' is nested deeper than 64 levels");
        }
    }
    // Text that is shallow but malformed leaves as the JSON library's own exception, not as a
    // HostError.
    EXPECT_THROW(parse_json("[1,", 380, "x"), nlohmann::json::parse_error);
}

// A recursive walk holds one level per call; the walk past the limit stops before it goes deeper.
int walk(int& depth, int remaining, int& deepest) {
    // The level is counted for as long as this object lives, so returning or throwing takes it off
    // again.
    const NestingLevel level(depth, err::InvalidPropertyValue, "The element 'e'", 3);
    deepest = std::max(deepest, depth);
    return remaining == 0 ? depth : walk(depth, remaining - 1, deepest);
}

TEST(Nesting, ARecursiveWalkIsStoppedPastItsLimitAndCountsBackOnTheWayOut) {
    int depth = 0, deepest = 0;
    // Two further calls below the first make three levels, which is exactly the limit passed in
    // walk.
    EXPECT_EQ(walk(depth, 2, deepest), 3);
    EXPECT_EQ(depth, 0);
    const HostError e = test::thrown_error([&] { walk(depth, 3, deepest); });
    EXPECT_EQ(e.number(), err::InvalidPropertyValue);
    EXPECT_EQ(e.description(), "The element 'e' is nested deeper than 3 levels");
    // The fourth call throws while making its level, before deepest is updated.
    EXPECT_EQ(deepest, 3);
    EXPECT_EQ(depth, 0) << "a refused walk left levels counted";
}

}  // namespace
}  // namespace lustrin
