/*
 * Pins down how a Variant converts between numbers, texts, booleans, objects and pictures, and
 * which error number comes out when it cannot. Most tests walk a table of inputs and expected
 * results, with a trace naming the row that failed; error_number_of turns a thrown HostError into
 * a number to compare. The later tests cover equality and the two text forms, to_string for the
 * runtime and variant_literal for logs. The tests share only the constants, PlainObject and the
 * row types, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "hosting/HostError.h"
#include "hosting/Object.h"
#include "hosting/Picture.h"
#include "hosting/Variant.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

using test::error_number_of;

// Every ordered comparison with NaN is false, so a range check that only asks "too small or too
// large?" would let it through. The rounding tables expect Overflow for it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The least an Object can be, used where a test needs a reference with an identity but no
// behaviour.
class PlainObject : public Object {
public:
    const TypeInfo& type_info() const override {
        // Static because the method returns a reference, which has to outlive the call; all
        // instances share it.
        static const TypeInfo info("IPlain", "");
        return info;
    }
    // Throws a number that no test here expects, so a conversion that tried to call into the
    // object would not pass for the TypeMismatch the tests want.
    Variant invoke(DispId, Call, std::span<Variant>) override {
        throw HostError(err::NotSupported);
    }
};

// Rounding to an integer: an expected value, or 0 with the error number expected instead.
struct RoundCase {
    double in;
    // Not looked at when `error` is set; the rows then hold 0 as a filler.
    std::int32_t out;
    // Zero means that the conversion succeeds, so the loops can use this field directly as the
    // condition.
    int error;
};

// A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The range applies to the
// rounded value, not to the input: 32767.49 still fits as 32767, while 32767.5 becomes 32768 and
// overflows, and -32768.5 lands on -32768 and fits.
TEST(VariantRounding, IntegerRoundsTiesToEvenAndOverflowsOutside16Bits) {
    const RoundCase cases[] = {
        {2.5, 2, 0},
        {3.5, 4, 0},
        {-2.5, -2, 0},
        {-3.5, -4, 0},
        {0.5, 0, 0},
        {-0.5, 0, 0},
        {1.5, 2, 0},
        {2.4999999, 2, 0},
        {2.5000001, 3, 0},
        {-2.5000001, -3, 0},
        {0.0, 0, 0},
        {32767.0, 32767, 0},
        {32767.49, 32767, 0},
        {32767.5, 0, err::Overflow},  // rounds to 32768
        {32768.0, 0, err::Overflow},
        {-32768.0, -32768, 0},
        {-32768.5, -32768, 0},  // the tie goes to the even -32768
        {-32768.51, 0, err::Overflow},
        {-32769.0, 0, err::Overflow},
        {kNaN, 0, err::Overflow},
        {kInf, 0, err::Overflow},
        {-kInf, 0, err::Overflow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "in = " << c.in);
        if (c.error) {
            EXPECT_EQ(error_number_of([&] { round_to_integer(c.in); }), c.error);
            // The free function and the Variant method are held to the same table, so the two
            // cannot drift apart unnoticed.
            EXPECT_EQ(error_number_of([&] { Variant(c.in).to_integer(); }), c.error);
        } else {
            EXPECT_EQ(round_to_integer(c.in), c.out);
            EXPECT_EQ(Variant(c.in).to_integer(), c.out);
        }
    }
}

// The same rule at the 32-bit edges: 2147483646.5 ties down to the even 2147483646, and
// 2147483647.5 ties up to 2^31, one past the largest Long. 1e300 matters because casting a double
// that does not fit to an integer is undefined in C++, so the range has to be checked before any
// cast.
TEST(VariantRounding, LongRoundsTiesToEvenAndOverflowsOutside32Bits) {
    const RoundCase cases[] = {
        {2.5, 2, 0},
        {-3.5, -4, 0},
        {2147483646.5, 2147483646, 0},
        {2147483647.0, 2147483647, 0},
        {2147483647.4, 2147483647, 0},
        {2147483647.5, 0, err::Overflow},  // rounds to 2^31
        {2147483648.0, 0, err::Overflow},
        {-2147483648.0, std::numeric_limits<std::int32_t>::min(), 0},
        {-2147483648.5, std::numeric_limits<std::int32_t>::min(), 0},
        {-2147483648.6, 0, err::Overflow},
        {-2147483649.0, 0, err::Overflow},
        {1e300, 0, err::Overflow},
        {kNaN, 0, err::Overflow},
    };
    for (const auto& c : cases) {
        // Without std::fixed the stream would print six significant digits, and the rows around
        // 2147483647 would look alike in a failure message.
        SCOPED_TRACE(testing::Message() << std::fixed << "in = " << c.in);
        if (c.error) {
            EXPECT_EQ(error_number_of([&] { round_to_long(c.in); }), c.error);
            EXPECT_EQ(error_number_of([&] { Variant(c.in).to_long(); }), c.error);
        } else {
            EXPECT_EQ(round_to_long(c.in), c.out);
            EXPECT_EQ(Variant(c.in).to_long(), c.out);
        }
    }
}

// A Single follows the tie rule as well, so -1.5 becomes -2. A Long has nothing to round, and only
// its range counts: 32767 fits and 32768 does not.
TEST(VariantRounding, SingleAndLongNarrowToInteger) {
    EXPECT_EQ(Variant(2.5f).to_integer(), 2);
    EXPECT_EQ(Variant(-1.5f).to_long(), -2);
    EXPECT_EQ(Variant(std::int32_t(-32768)).to_integer(), -32768);
    EXPECT_EQ(Variant(std::int32_t(32767)).to_integer(), 32767);
    EXPECT_EQ(error_number_of([] { Variant(std::int32_t(32768)).to_integer(); }), err::Overflow);
    EXPECT_EQ(error_number_of([] { Variant(std::int32_t(-32769)).to_integer(); }), err::Overflow);
}

// Losing precision is allowed, as 0.1 becoming 0.1f shows, but leaving the range is not. 1e39 lies
// above FLT_MAX, about 3.4e38, and must raise Overflow instead of turning into infinity; an
// infinite input is refused too.
TEST(VariantSingle, OverflowsBeyondFloatRange) {
    EXPECT_EQ(Variant(double(FLT_MAX)).to_single(), FLT_MAX);
    EXPECT_EQ(Variant(-double(FLT_MAX)).to_single(), -FLT_MAX);
    EXPECT_EQ(Variant(0.1).to_single(), 0.1f);
    EXPECT_EQ(error_number_of([] { Variant(1e39).to_single(); }), err::Overflow);
    EXPECT_EQ(error_number_of([] { Variant(-1e39).to_single(); }), err::Overflow);
    EXPECT_EQ(error_number_of([] { Variant("1e39").to_single(); }), err::Overflow);
    EXPECT_EQ(error_number_of([] { Variant(kInf).to_single(); }), err::Overflow);
}

// A text converted to a number: the whole text must be one, blanks around it aside.
struct TextNumberCase {
    const char* text;
    // Holds 0 in rows that expect an error, where it is not compared.
    double value;
    int error;
};

// Stricter than leading_number, which takes 12 from "12abc" and 123 from " 1 2 3": here leftover
// characters or inner blanks are a TypeMismatch. Hexadecimal digits that fit 16 bits are read as a
// signed 16-bit number, so "&HFFFF" is -1, while "&H10000" needs a 17th bit and is 65536. A
// well-formed number that is too large gives Overflow, not TypeMismatch.
TEST(VariantStringConversion, WholeTextMustBeANumber) {
    const TextNumberCase cases[] = {
        {"12", 12, 0},
        {"  12  ", 12, 0},
        {"\t7\t", 7, 0},
        {"-2.5", -2.5, 0},
        {"+3", 3, 0},
        {".5", 0.5, 0},
        {"5.", 5, 0},
        {"1E3", 1000, 0},
        {"1.5e-2", 0.015, 0},
        {"1d2", 100, 0},
        {"2D+1", 20, 0},
        {"&H10", 16, 0},
        {"&hff", 255, 0},
        {"&HFFFF", -1, 0},
        {"&H8000", -32768, 0},
        {"&H10000", 65536, 0},
        {"&HFFFFFFFF", -1, 0},
        {"&O17", 15, 0},
        {"", 0, err::TypeMismatch},
        {"   ", 0, err::TypeMismatch},
        {"abc", 0, err::TypeMismatch},
        {"12abc", 0, err::TypeMismatch},
        {"1 2", 0, err::TypeMismatch},
        {"1.5.6", 0, err::TypeMismatch},
        {"-", 0, err::TypeMismatch},
        {".", 0, err::TypeMismatch},
        {"1e", 0, err::TypeMismatch},
        {"1e+", 0, err::TypeMismatch},
        {"&H", 0, err::TypeMismatch},
        {"&HG", 0, err::TypeMismatch},
        {"&O8", 0, err::TypeMismatch},
        {"- 5", 0, err::TypeMismatch},
        {"1e400", 0, err::Overflow},
        {"&H100000000", 0, err::Overflow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text = \"" << c.text << "\"");
        const Variant v(c.text);
        if (c.error) {
            EXPECT_EQ(error_number_of([&] { v.to_double(); }), c.error);
            // A text that cannot be read must fail with the same number whatever the target type,
            // so the error rows are tried as a Long too.
            EXPECT_EQ(error_number_of([&] { v.to_long(); }), c.error);
        } else {
            EXPECT_DOUBLE_EQ(v.to_double(), c.value);
        }
    }
}

// The text is read as a number first and then meets the same rounding and range rules. "&HFFFF" is
// already -1 and fits an Integer, but "&H10000" reads as 65536 and overflows.
TEST(VariantStringConversion, TextRoundsLikeNumbers) {
    EXPECT_EQ(Variant("2.5").to_integer(), 2);
    EXPECT_EQ(Variant(" 3.5 ").to_integer(), 4);
    EXPECT_EQ(Variant("&HFFFF").to_integer(), -1);
    EXPECT_EQ(Variant("-32768.5").to_integer(), -32768);
    EXPECT_EQ(error_number_of([] { Variant("32767.5").to_integer(); }), err::Overflow);
    EXPECT_EQ(error_number_of([] { Variant("&H10000").to_integer(); }), err::Overflow);
    EXPECT_EQ(error_number_of([] { Variant("2147483647.5").to_long(); }), err::Overflow);
}

TEST(VariantStringConversion, ErrorsCarryTheStandardDescription) {
    try {
        Variant("abc").to_integer();
        // FAIL returns from the test, so the checks after the catch block run only if the
        // conversion threw.
        FAIL() << "no error";
    } catch (const HostError& e) {
        EXPECT_EQ(e.description(), "Type mismatch");
        EXPECT_STREQ(e.what(), "13: Type mismatch");
    }
    EXPECT_EQ(HostError(err::Overflow).description(), "Overflow");
    EXPECT_EQ(HostError(91).description(), "Object variable or With block variable not set");
    // A number without a text of its own gets this general description.
    EXPECT_EQ(HostError(31337).description(), "Application-defined or object-defined error");
    // A description passed in takes the place of the standard one, and what() puts the number
    // before it.
    EXPECT_STREQ(HostError(380, "Bad Max").what(), "380: Bad Max");
}

// True is stored as -1, all bits set, and each numeric conversion keeps that value instead of the
// 1 that a C++ bool would give.
TEST(VariantBoolean, TrueIsMinusOneAsANumber) {
    EXPECT_EQ(Variant(true).to_integer(), -1);
    EXPECT_EQ(Variant(true).to_long(), -1);
    EXPECT_EQ(Variant(true).to_double(), -1.0);
    EXPECT_EQ(Variant(true).to_single(), -1.0f);
    EXPECT_EQ(Variant(false).to_integer(), 0);
    EXPECT_EQ(Variant(true).to_string(), "True");
    EXPECT_EQ(Variant(false).to_string(), "False");
    EXPECT_EQ(Variant(true).to_boolean().raw, -1);
}

TEST(VariantBoolean, FromNumbersAndTexts) {
    struct Case {
        Variant in;
        std::int16_t raw;
    };
    // Anything other than zero is True, and the test is made before any rounding: 0.1 and "0.5"
    // give -1 although both would round to 0. A text may be either word, in any case and with
    // blanks around it, or a number.
    const Case cases[] = {
        {Variant(), 0},
        {Variant(std::int16_t(0)), 0},
        {Variant(std::int16_t(2)), -1},
        {Variant(std::int32_t(-7)), -1},
        {Variant(0.0), 0},
        {Variant(0.1), -1},
        {Variant(0.0f), 0},
        {Variant("True"), -1},
        {Variant("true"), -1},
        {Variant(" TRUE "), -1},
        {Variant("False"), 0},
        {Variant("fAlSe"), 0},
        {Variant("1"), -1},
        {Variant("-1"), -1},
        {Variant("0"), 0},
        {Variant("0.0"), 0},
        {Variant("0.5"), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(variant_literal(c.in));
        EXPECT_EQ(c.in.to_boolean().raw, c.raw);
    }
    // The words must be complete, so "T" fails, and an empty text is an error even though an Empty
    // Variant converts to False.
    for (const char* text : {"yes", "", "Truth", "T"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(error_number_of([&] { Variant(text).to_boolean(); }), err::TypeMismatch);
    }
}

TEST(VariantEmpty, ConvertsToZeroEmptyTextAndFalse) {
    const Variant empty;
    EXPECT_TRUE(empty.is_empty());
    EXPECT_EQ(empty.to_integer(), 0);
    EXPECT_EQ(empty.to_long(), 0);
    EXPECT_EQ(empty.to_single(), 0.0f);
    EXPECT_EQ(empty.to_double(), 0.0);
    EXPECT_EQ(empty.to_string(), "");
    EXPECT_FALSE(bool(empty.to_boolean()));
    // Empty stands for "no picture" and gives a null reference, but it does not stand for "no
    // object", so to_object throws.
    EXPECT_EQ(empty.to_picture(), nullptr);
    EXPECT_EQ(error_number_of([&] { empty.to_object(); }), err::ObjectRequired);
}

TEST(VariantReferences, ObjectsAndPicturesAreNotValues) {
    const Variant object(std::make_shared<PlainObject>());
    const Variant picture(std::make_shared<const Picture>(2, 2, 0xFF000000u));
    // The braces copy both Variants into a list, so each copy holds the same object or picture as
    // the original.
    for (const Variant& v : {object, picture}) {
        SCOPED_TRACE(var_type_name(v.type()));
        EXPECT_FALSE(v.is_numeric());
        EXPECT_EQ(error_number_of([&] { v.to_integer(); }), err::TypeMismatch);
        EXPECT_EQ(error_number_of([&] { v.to_long(); }), err::TypeMismatch);
        EXPECT_EQ(error_number_of([&] { v.to_single(); }), err::TypeMismatch);
        EXPECT_EQ(error_number_of([&] { v.to_double(); }), err::TypeMismatch);
        EXPECT_EQ(error_number_of([&] { v.to_boolean(); }), err::TypeMismatch);
        EXPECT_EQ(error_number_of([&] { v.to_string(); }), err::TypeMismatch);
    }
    EXPECT_EQ(error_number_of([&] { picture.to_object(); }), err::ObjectRequired);
    EXPECT_EQ(error_number_of([&] { Variant("x").to_object(); }), err::ObjectRequired);
    // The two directions fail differently: a wrong value gives TypeMismatch when a picture is
    // wanted and ObjectRequired when an object is.
    EXPECT_EQ(error_number_of([&] { object.to_picture(); }), err::TypeMismatch);
    EXPECT_EQ(error_number_of([&] { Variant(std::int16_t(1)).to_picture(); }), err::TypeMismatch);
    EXPECT_EQ(object.to_object(), std::get<ObjectRef>(object.storage()));
}

// Shortest text for a double up to 15 significant digits, the exponent form from 1E+15 and
// below 1E-4; a Single has 7 digits.
TEST(VariantToString, NumbersInTheRuntimeText) {
    // 123456789012345.6 has 16 digits and is rounded to 15, hence the final 6. 1e14 still fits 15
    // digits and is written out; 1e15 does not. For a Single the limit is 7, so 1234567 stays
    // plain and 1e7 becomes 1E+07. The exponent has at least two digits, and negative zero loses
    // its sign.
    const std::pair<Variant, const char*> cases[] = {
        {Variant(std::int16_t(-5)), "-5"},
        {Variant(std::int16_t(-32768)), "-32768"},
        {Variant(std::int32_t(2147483647)), "2147483647"},
        {Variant(2.5), "2.5"},
        {Variant(0.1), "0.1"},
        {Variant(-0.5), "-0.5"},
        {Variant(50.0), "50"},
        {Variant(-0.0), "0"},
        {Variant(1.0 / 3), "0.333333333333333"},
        {Variant(2.0 / 3), "0.666666666666667"},
        {Variant(123456789012345.6), "123456789012346"},
        {Variant(1e14), "100000000000000"},
        {Variant(1e15), "1E+15"},
        {Variant(1e20), "1E+20"},
        {Variant(-1.5e100), "-1.5E+100"},
        {Variant(0.0001), "0.0001"},
        {Variant(0.00001), "1E-05"},
        {Variant(0.1f), "0.1"},
        {Variant(1.0f / 3), "0.3333333"},
        {Variant(1234567.0f), "1234567"},
        {Variant(1e7f), "1E+07"},
        {Variant("as is "), "as is "},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(out);
        EXPECT_EQ(in.to_string(), out);
    }
}

// Equality also compares the type, so each line checks that the result has the requested type and
// not only the right value.
TEST(VariantConvertedTo, ChangesTheTypeOrFails) {
    const Variant text("12");
    EXPECT_EQ(text.converted_to(VarType::Integer), Variant(std::int16_t(12)));
    EXPECT_EQ(text.converted_to(VarType::Long), Variant(std::int32_t(12)));
    EXPECT_EQ(text.converted_to(VarType::Double), Variant(12.0));
    EXPECT_EQ(text.converted_to(VarType::Single), Variant(12.0f));
    EXPECT_EQ(text.converted_to(VarType::Boolean), Variant(true));
    // Empty as a target asks for no conversion: the text comes back unchanged instead of being
    // cleared.
    EXPECT_EQ(text.converted_to(VarType::Empty), text);
    EXPECT_EQ(Variant(2.5).converted_to(VarType::String), Variant("2.5"));
    EXPECT_EQ(Variant().converted_to(VarType::Picture), Variant(PictureRef()));
    EXPECT_EQ(error_number_of([] { Variant("x").converted_to(VarType::Long); }), err::TypeMismatch);
    EXPECT_EQ(error_number_of([] { Variant(40000.0).converted_to(VarType::Integer); }),
              err::Overflow);
    EXPECT_EQ(error_number_of([] { Variant(1).converted_to(VarType::Object); }),
              err::ObjectRequired);
}

TEST(VariantEquality, SameTypeAndValueReferencesByIdentity) {
    EXPECT_EQ(Variant(), Variant());
    EXPECT_EQ(Variant(std::int16_t(1)), Variant(std::int16_t(1)));
    EXPECT_NE(Variant(std::int16_t(1)), Variant(std::int32_t(1)));
    EXPECT_NE(Variant(1.0), Variant(1.0f));
    EXPECT_NE(Variant(std::int16_t(0)), Variant());
    EXPECT_NE(Variant(""), Variant());
    EXPECT_EQ(Variant("a"), Variant(std::string("a")));
    EXPECT_NE(Variant("a"), Variant("A"));
    EXPECT_EQ(Variant(true), Variant(True));
    // Both hold -1 underneath, yet a Boolean and an Integer differ by type.
    EXPECT_NE(Variant(true), Variant(std::int16_t(-1)));

    const auto picture = std::make_shared<const Picture>(1, 1, 0xFFFFFFFFu);
    const auto same_pixels = std::make_shared<const Picture>(1, 1, 0xFFFFFFFFu);
    EXPECT_EQ(Variant(picture), Variant(picture));
    // Two pictures with equal pixels are still different, because references compare by the object
    // they point to.
    EXPECT_NE(Variant(picture), Variant(same_pixels));

    const auto object = std::make_shared<PlainObject>();
    EXPECT_EQ(Variant(object), Variant(ObjectRef(object)));
    EXPECT_NE(Variant(object), Variant(std::make_shared<PlainObject>()));
    EXPECT_NE(Variant(ObjectRef()), Variant());  // Nothing is an Object, not Empty
}

TEST(VariantLiteral, LuaFormForLogs) {
    // A Double gets as many digits as it needs, so 1/3 shows 16 here against 15 in to_string. A
    // control byte is written with three decimal digits: in \0012 Lua reads byte 1 and then the
    // character 2, which a shorter escape would swallow. Bytes outside ASCII pass unchanged. The
    // C++ literals are split because a \x escape would otherwise take the next hexadecimal digit
    // as its own.
    const std::pair<Variant, const char*> cases[] = {
        {Variant(), "nil"},
        {Variant(true), "true"},
        {Variant(false), "false"},
        {Variant(std::int16_t(-1)), "-1"},
        {Variant(std::int32_t(50)), "50"},
        {Variant(50.0), "50"},
        {Variant(-0.0), "0"},
        {Variant(2.5), "2.5"},
        {Variant(0.1), "0.1"},
        {Variant(1.0 / 3), "0.3333333333333333"},
        {Variant(1e20), "1e+20"},
        {Variant(0.1f), "0.1"},
        {Variant(7.0f), "7"},
        {Variant("plain"), "\"plain\""},
        {Variant("say \"hi\"\\\n"), "\"say \\\"hi\\\"\\\\\\n\""},
        {Variant("a\tb\x01"
                 "2"),
         "\"a\\tb\\0012\""},
        {Variant("Pesta\xc3\xb1"
                 "a"),
         "\"Pesta\xc3\xb1"
         "a\""},
        {Variant(std::make_shared<PlainObject>()), "<object>"},
        {Variant(ObjectRef()), "nil"},
        {Variant(std::make_shared<const Picture>(16, 15, 0u)), "<picture 16x15>"},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(out);
        // The form does not keep every type apart: 50 as a Long and as a Double read the same, and
        // so do Empty and a null object, both "nil".
        EXPECT_EQ(variant_literal(in), out);
    }
}

}  // namespace
}  // namespace lustrin
