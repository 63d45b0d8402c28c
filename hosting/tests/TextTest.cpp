#include <gtest/gtest.h>

#include <limits>

#include "hosting/HostError.h"
#include "hosting/Text.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

using test::error_number_of;

// Reading stops at the first character that cannot continue the number, and a text with no number
// gives 0, not an error. Blanks are dropped even inside the number, so "1e 2" is 100, while "1ex"
// falls back to 1.
TEST(LeadingNumber, ReadsTheNumberAtTheStart) {
    // In hexadecimal and octal the value picks the width, not the count of digits: what fits 16
    // bits is read as signed 16-bit, so &HFFFF and &H0000FFFF are both -1, while &HFFFFF is
    // 1048575. Wider values are signed 32-bit, so &HFFFFFFFF is -1 again.
    const std::pair<const char*, double> cases[] = {
        // blanks anywhere
        {" 1 2 3", 123},
        {"1 .5", 1.5},
        {"\t4\n2", 42},
        {"  -  7", -7},
        // signs
        {"-", 0},
        {"+5", 5},
        {"-2.5", -2.5},
        {"--5", 0},
        {"+-5", 0},
        // decimal point
        {".5", 0.5},
        {"-.25", -0.25},
        {"5.", 5},
        {".", 0},
        {"1.5.6", 1.5},
        // exponents, E or D, and letters that only look like one
        {"1e3", 1000},
        {"1E-2", 0.01},
        {"1D2", 100},
        {"2.5d+1", 25},
        {"1e", 1},
        {"1e+", 1},
        {"1ex", 1},
        {"1e 2", 100},
        // hexadecimal and octal
        {"&H10", 16},
        {"&h1f", 31},
        {"&HFFFF", -1},
        {"&HFFFF&", 65535},  // a closing & reads the digits as a Long
        {"&H8000&H", 32768},
        {"&H8000", -32768},
        {"&H7FFF", 32767},
        {"&HFFFFF", 1048575},
        {"&H0000FFFF", -1},
        {"&HFFFFFFFF", -1},
        {"&H80000000", -2147483648.0},
        {"&H10G", 16},
        {"&O17", 15},
        {"&o177777", -1},
        {"&O200000", 65536},
        {"&O19", 1},
        {"&H", 0},
        {"&O", 0},
        {"&", 0},
        {"&X10", 0},
        // no number
        {"", 0},
        {"abc", 0},
        {"12abc", 12},
        {"$5", 0},
        {"1,5", 1},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(testing::Message() << "text = \"" << text << "\"");
        EXPECT_DOUBLE_EQ(leading_number(text), value);
    }
}

TEST(LeadingNumber, TooLargeIsOverflowTooSmallIsZero) {
    EXPECT_EQ(error_number_of([] { leading_number("1e400"); }), err::Overflow);
    EXPECT_EQ(error_number_of([] { leading_number("-1D309"); }), err::Overflow);
    // Both texts are 2^32 (octal 4 followed by ten zeros is 4 * 8^10), the first value that 32
    // bits cannot hold.
    EXPECT_EQ(error_number_of([] { leading_number("&H100000000"); }), err::Overflow);
    EXPECT_EQ(error_number_of([] { leading_number("&O40000000000"); }), err::Overflow);
    // Underflow is not an error, unlike overflow: a value too small for a double becomes 0.
    EXPECT_EQ(leading_number("1e-400"), 0.0);
    EXPECT_EQ(leading_number("0.000001e-400"), 0.0);
    EXPECT_EQ(leading_number("1e308"), 1e308);
}

// A number that is not negative gets a blank where the minus would stand, negative zero included,
// and no 0 goes before the decimal point: 0.5 gives " .5", where Variant's to_string gives "0.5".
TEST(NumberText, BlankOrMinusBeforeTheDigits) {
    const std::pair<double, const char*> doubles[] = {
        {50, " 50"},
        {-34, "-34"},
        {0, " 0"},
        {-0.0, " 0"},
        {2.5, " 2.5"},
        {-2.5, "-2.5"},
        {0.5, " .5"},
        {-0.5, "-.5"},
        {0.05, " .05"},
        {100, " 100"},
        {1.0 / 3, " .333333333333333"},
        {-2.0 / 3, "-.666666666666667"},
        {12345.678, " 12345.678"},
        {1e20, " 1E+20"},
        {-1e-5, "-1E-05"},
    };
    for (const auto& [value, text] : doubles) {
        SCOPED_TRACE(text);
        EXPECT_EQ(number_text(value), text);
    }
    // The smallest Long is here because its magnitude, 2147483648, does not fit an int32, so code
    // that negates before writing the digits would overflow.
    const std::pair<std::int32_t, const char*> longs[] = {
        {0, " 0"},
        {7, " 7"},
        {-1, "-1"},
        {std::numeric_limits<std::int32_t>::max(), " 2147483647"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
    };
    for (const auto& [value, text] : longs) {
        SCOPED_TRACE(text);
        EXPECT_EQ(number_text(value), text);
    }
}

// A tab is not trimmed and also shields what lies behind it: " \tx " loses its outer spaces and
// keeps the tab.
TEST(Trim, RemovesSpacesOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"  a b  ", "a b"}, {"a", "a"},         {"", ""},
        {"    ", ""},       {"\tx\t", "\tx\t"}, {" \tx ", "\tx"},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(trim(in), out);
    }
}

TEST(CharacterCount, CountsCharactersNotBytes) {
    const std::pair<std::string_view, std::size_t> cases[] = {
        {"", 0},
        {"Hola", 4},
        {"A\xC3\xB1o", 3},                // "Año": 4 bytes
        {"\xE6\x97\xA5\xE6\x9C\xAC", 2},  // two CJK characters of 3 bytes each
        {"\xF0\x9F\x98\x80!", 2},         // a character beyond 16 bits, then "!"
        // The edges of the narrower second-byte ranges are characters.
        {"\xE0\xA0\x80", 1},      // U+0800, the first of three bytes
        {"\xED\x9F\xBF", 1},      // U+D7FF, the last before the surrogates
        {"\xEE\x80\x80", 1},      // U+E000, the first after them
        {"\xF0\x90\x80\x80", 1},  // U+10000, the first of four bytes
        {"\xF4\x8F\xBF\xBF", 1},  // U+10FFFF, the last
    };
    for (const auto& [text, count] : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        EXPECT_EQ(character_count(text), count);
    }
}

// Each byte that neither starts nor continues a well-formed sequence is one character, as a
// decoder shows it: one replacement character for each.
TEST(CharacterCount, EachByteOutsideAWellFormedSequenceCountsOne) {
    // clang-format off
    const std::pair<std::string_view, std::size_t> cases[] = {
        {"\x80" "a", 2},                // a lone continuation byte
        {"\x80" "abc", 4},
        {"\xBF\xBF", 2},
        {"\xC3", 1},                    // a sequence cut short by the end
        {"\xE6\x97" "x", 3},            // or by a byte that does not continue it
        {"\xF0\x9F\x98", 3},
        {"\xC3\xC3\xB1", 2},            // a lead byte, then a whole character
        {"\xFF\xC0\x80", 3},            // bytes that never start a sequence
        {"\xF5\x80\x80\x80", 4},
        {"\xC0\xAF", 2},                // overlong forms of '/'
        {"\xE0\x80\xAF", 3},
        {"\xF0\x80\x80\xAF", 4},
        {"\xED\xA0\x80", 3},            // a surrogate half
        {"\xF4\x90\x80\x80", 4},        // beyond U+10FFFF
        {"a\xE6\x97\xA5\x97" "b", 4},   // a character, then a continuation byte too many
    };
    // clang-format on
    for (const auto& [text, count] : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        EXPECT_EQ(character_count(text), count);
    }
}

// The packed value is red + green * 256 + blue * 65536: parts 1, 2, 3 give 0x030201, the reverse
// of the order in which they are passed.
TEST(Rgb, PacksRedLowBlueHigh) {
    EXPECT_EQ(rgb(0, 0, 0), 0);
    EXPECT_EQ(rgb(255, 0, 0), 0x0000FF);
    EXPECT_EQ(rgb(0, 255, 0), 0x00FF00);
    EXPECT_EQ(rgb(0, 0, 255), 0xFF0000);
    EXPECT_EQ(rgb(1, 2, 3), 0x030201);
    EXPECT_EQ(rgb(255, 255, 255), 0xFFFFFF);
}

TEST(Rgb, PartOutsideByteIsInvalidCall) {
    // Each row puts a single part just outside 0 to 255, so a check left out for one part or one
    // end shows up.
    const int parts[][3] = {
        {-1, 0, 0}, {256, 0, 0}, {0, -1, 0}, {0, 256, 0}, {0, 0, -1}, {0, 0, 256},
    };
    for (const auto& p : parts) {
        SCOPED_TRACE(testing::Message() << p[0] << "," << p[1] << "," << p[2]);
        EXPECT_EQ(error_number_of([&] { rgb(p[0], p[1], p[2]); }), err::InvalidCall);
    }
}

TEST(CaseBlindNames, AsciiLettersOnly) {
    EXPECT_EQ(ascii_lower("Value_MAX9"), "value_max9");
    EXPECT_TRUE(equals_ignore_case("Value", "vALUE"));
    EXPECT_TRUE(equals_ignore_case("", ""));
    EXPECT_FALSE(equals_ignore_case("Value", "Valu"));
    EXPECT_FALSE(equals_ignore_case("Value", "Valuf"));
    // '@' and '`' sit next to the letters: a sloppy bit trick would fold them into them.
    EXPECT_FALSE(equals_ignore_case("@", "`"));
    // Non-ASCII bytes are compared as they are: U+00D1 and U+00F1 stay different.
    EXPECT_FALSE(
        equals_ignore_case("PESTA\xc3\x91"
                           "A",
                           "pesta\xc3\xb1"
                           "a"));
    // Lowering byte by byte as Latin-1 would turn 0xC3 into 0xE3 and break the UTF-8 sequence.
    EXPECT_EQ(ascii_lower("\xc3\x91"), "\xc3\x91");
}

}  // namespace
}  // namespace lustrin
