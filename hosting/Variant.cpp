/*
 * Turns a loosely typed value into the type a caller asks for, and into text. A conversion
 * switches on the held type, takes the stored alternative, and raises a HostError when the value
 * has no meaning in the target type. Text becomes a number in two steps, a strict check of its
 * shape and then the read, and whole-number targets round ties to even before their range is
 * tested. Two text forms exist side by side: the one a running script sees, with limited digits,
 * and a Lua-style literal that never raises a conversion error.
 */
#include "Variant.h"

#include <cfloat>
#include <charconv>
#include <cmath>

#include "HostError.h"
#include "Picture.h"
#include "Text.h"

namespace lustrin {

namespace {

// Being noreturn lets the conversions below end in a call to it after their switch, with no dummy
// value to return.
[[noreturn]] void fail(int number) {
    throw HostError(number);
}

// A plain range comparison takes negative char values, such as UTF-8 bytes, and does not depend on
// the locale.
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_hex_digit(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_octal_digit(char c) {
    return c >= '0' && c <= '7';
}

// Spaces and tabs around a number are allowed when text converts; anything else must be the
// number itself.
std::string_view strip_blanks(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    // Blank text must leave here: substr with npos as its start would throw std::out_of_range. The
    // result is a view into the caller's text, so that text has to outlive it.
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// True when all of `s` is one number: [sign] digits [. digits] [E|D [sign] digits] with at least
// one mantissa digit, or &H followed by hexadecimal digits, or &O followed by octal ones.
bool is_number_text(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    if (n >= 2 && s[0] == '&') {
        const char kind = s[1];
        // Stays null for a letter other than H or O, which rejects the text, as does a bare "&H"
        // with no digits. No sign may precede the prefix: "-&H10" takes the decimal path below and
        // fails there for want of a mantissa digit.
        bool (*digit)(char) = nullptr;
        if (kind == 'h' || kind == 'H') digit = is_hex_digit;
        if (kind == 'o' || kind == 'O') digit = is_octal_digit;
        if (!digit || n == 2) return false;
        for (i = 2; i < n; ++i)
            if (!digit(s[i])) return false;
        return true;
    }
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t mantissa_digits = 0;
    for (; i < n && is_digit(s[i]); ++i) ++mantissa_digits;
    // Digits on either side of the point count together, so "5." and ".5" both pass while "."
    // alone does not.
    if (i < n && s[i] == '.')
        for (++i; i < n && is_digit(s[i]); ++i) ++mantissa_digits;
    if (mantissa_digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        for (; i < n && is_digit(s[i]); ++i) ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    // Anything left over makes the text no number: "12abc" and "1 2" both stop early and are
    // refused.
    return i == n;
}

// A String's value as a number: the whole text (blanks aside) must be a number, else 13.
// The value itself is read the way leading_number reads it, so both agree on every number.
double text_to_number(const std::string& s) {
    const std::string_view t = strip_blanks(s);
    // Empty or blank text has no mantissa digit and so is a type mismatch, unlike an Empty value,
    // which converts to 0.
    if (!is_number_text(t)) fail(err::TypeMismatch);
    return leading_number(t);
}

double round_half_even(double v) {
    const double below = std::floor(v);
    const double fraction = v - below;  // exact: these are the low bits of v itself
    if (fraction < 0.5) return below;
    if (fraction > 0.5) return below + 1;
    // Only exact ties get here, and the even neighbour wins: 2.5 gives 2 and 3.5 gives 4. For -2.5
    // the floor is -3, fmod yields -1, which is not 0, and the result is -2.
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}


// `precision` significant digits, no trailing zeros, and the exponent form ("1E+20", "1E-05")
// once the decimal exponent reaches `precision` or falls below -4.
template <class F>
std::string runtime_number_text(F v, int precision) {
    if (v == 0) return "0";  // no "-0"
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // to_chars ignores the locale, so the decimal point is a dot everywhere. It writes no
    // terminating zero, hence the string is built up to r.ptr.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
    std::string out(buf, r.ptr);
    for (char& c : out)
        if (c == 'e') c = 'E';
    return out;
}

// Integral values as integers print in Lua (no ".0", no exponent below 1e15), others in the
// shortest form that reads back to the same value.
template <class F>
std::string literal_number(F v) {
    // The finite and magnitude tests come before the cast because converting a value outside long
    // long's range is undefined. Negative zero passes them and prints as "0".
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < F(1e15))
        return std::to_string(static_cast<long long>(v));
    char buf[64];
    // F stays the value's own type here: a float 0.1 prints "0.1", where the same value widened to
    // double would need many more digits to read back.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string quoted_literal(const std::string& s) {
    std::string out = "\"";
    for (const char ch : s) {
        // With a signed char, UTF-8 bytes would be negative, compare below 0x20 and be escaped as
        // control characters.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    // Three digits always, so that a digit after it cannot join the escape.
                    char buf[8];
                    buf[0] = '\\';
                    // The digits are decimal, as Lua reads them, not octal: byte 7 becomes \007
                    // and byte 127 becomes \127.
                    buf[1] = char('0' + c / 100);
                    buf[2] = char('0' + c / 10 % 10);
                    buf[3] = char('0' + c % 10);
                    out.append(buf, 4);
                } else {
                    out += ch;  // UTF-8 bytes pass as they are
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace

std::string_view var_type_name(VarType type) {
    switch (type) {
        case VarType::Empty:
            return "Empty";
        case VarType::Boolean:
            return "Boolean";
        case VarType::Integer:
            return "Integer";
        case VarType::Long:
            return "Long";
        case VarType::Single:
            return "Single";
        case VarType::Double:
            return "Double";
        case VarType::String:
            return "String";
        case VarType::Object:
            return "Object";
        case VarType::Picture:
            return "Picture";
    }
    return "Unknown";
}

std::int16_t round_to_integer(double value) {
    if (std::isnan(value)) fail(err::Overflow);
    const double r = round_half_even(value);
    // The range applies to the rounded value: 32767.4 becomes 32767 and fits, while 32767.5 ties
    // to 32768 and overflows. At the other end -32768.5 ties to -32768 and fits.
    if (!(r >= -32768.0 && r <= 32767.0)) fail(err::Overflow);
    return static_cast<std::int16_t>(r);
}

std::int32_t round_to_long(double value) {
    if (std::isnan(value)) fail(err::Overflow);
    const double r = round_half_even(value);
    // Both bounds are exact in a double, and the test has to precede the cast, which is undefined
    // for a value that does not fit.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) fail(err::Overflow);
    return static_cast<std::int32_t>(r);
}

float double_to_single(double value) {
    // The test is on the double itself, before narrowing. Values too small for a float raise
    // nothing and become zero.
    if (std::fabs(value) > FLT_MAX) fail(err::Overflow);  // infinities included; NaN passes
    return static_cast<float>(value);
}

bool Variant::is_numeric() const {
    switch (type()) {
        case VarType::Boolean:
        case VarType::Integer:
        case VarType::Long:
        case VarType::Single:
        case VarType::Double:
            return true;
        default:
            return false;
    }
}

VBool Variant::to_boolean() const {
    switch (type()) {
        case VarType::Empty:
            return False;
        case VarType::Boolean:
            return std::get<VBool>(m_value);
        case VarType::Integer:
            return VBool(std::get<std::int16_t>(m_value) != 0);
        case VarType::Long:
            return VBool(std::get<std::int32_t>(m_value) != 0);
        case VarType::Single:
            return VBool(std::get<float>(m_value) != 0);
        case VarType::Double:
            return VBool(std::get<double>(m_value) != 0);
        case VarType::String: {
            const auto& s = std::get<std::string>(m_value);
            const std::string_view t = strip_blanks(s);
            // The two words are tried before the number check, which would refuse them. Otherwise
            // "0" is False, "2" is True, and text that is neither word nor number is a type
            // mismatch.
            if (equals_ignore_case(t, "True")) return True;
            if (equals_ignore_case(t, "False")) return False;
            return VBool(text_to_number(s) != 0);
        }
        case VarType::Object:
        case VarType::Picture:
            break;
    }
    fail(err::TypeMismatch);
}

// Rounding to the nearest with ties to even gives the same whole number at any width, so an
// Integer is the Long that fits 16 bits; anything wider is error 6 either way.
std::int16_t Variant::integer_from_other_type() const {
    // A Double of 40000 passes as a Long and is then refused by the 16-bit test below.
    const std::int32_t l = long_from_other_type();
    if (l < -32768 || l > 32767) fail(err::Overflow);
    return static_cast<std::int16_t>(l);
}

std::int32_t Variant::long_from_other_type() const {
    switch (type()) {
        case VarType::Empty:
            return 0;
        case VarType::Boolean:
            return std::get<VBool>(m_value).raw;
        case VarType::Integer:
            return std::get<std::int16_t>(m_value);
        case VarType::Long:
            return std::get<std::int32_t>(m_value);
        case VarType::Single:
            // Widening a float to double is exact, so ties survive it: 2.5 still rounds to 2.
            return round_to_long(std::get<float>(m_value));
        case VarType::Double:
            return round_to_long(std::get<double>(m_value));
        case VarType::String:
            return round_to_long(text_to_number(std::get<std::string>(m_value)));
        case VarType::Object:
        case VarType::Picture:
            break;
    }
    fail(err::TypeMismatch);
}

float Variant::to_single() const {
    switch (type()) {
        case VarType::Single:
            return std::get<float>(m_value);
        case VarType::Double:
            return double_to_single(std::get<double>(m_value));
        case VarType::String:
            return double_to_single(text_to_number(std::get<std::string>(m_value)));
        default:
            // Takes Empty, Boolean, Integer and Long, and lets to_double raise the mismatch for
            // objects and pictures. A float has 24 bits of precision, so a large Long may be
            // rounded: 16777217 becomes 16777216.
            return static_cast<float>(to_double());
    }
}

double Variant::to_double() const {
    switch (type()) {
        case VarType::Empty:
            return 0;
        case VarType::Boolean:
            return std::get<VBool>(m_value).raw;
        case VarType::Integer:
            return std::get<std::int16_t>(m_value);
        case VarType::Long:
            return std::get<std::int32_t>(m_value);
        case VarType::Single:
            return std::get<float>(m_value);
        case VarType::Double:
            return std::get<double>(m_value);
        case VarType::String:
            return text_to_number(std::get<std::string>(m_value));
        case VarType::Object:
        case VarType::Picture:
            break;
    }
    fail(err::TypeMismatch);
}

std::string Variant::to_string() const {
    switch (type()) {
        case VarType::Empty:
            return {};
        case VarType::Boolean:
            return std::get<VBool>(m_value) ? "True" : "False";
        case VarType::Integer:
            return std::to_string(std::get<std::int16_t>(m_value));
        case VarType::Long:
            return std::to_string(std::get<std::int32_t>(m_value));
        case VarType::Single:
            // Seven digits suit a float: 0.1 shows as "0.1", whereas the 15 used for Double would
            // show 0.100000001490116.
            return runtime_number_text(std::get<float>(m_value), 7);
        case VarType::Double:
            return runtime_number_text(std::get<double>(m_value), 15);
        case VarType::String:
            return std::get<std::string>(m_value);
        case VarType::Object:
        case VarType::Picture:
            break;
    }
    fail(err::TypeMismatch);
}

ObjectRef Variant::to_object() const {
    // Empty is refused too, but a held null reference is still of type Object and is returned as
    // null.
    if (type() != VarType::Object) fail(err::ObjectRequired);
    return std::get<ObjectRef>(m_value);
}

// Unlike to_object, this accepts Empty and gives a null picture for it.
PictureRef Variant::to_picture() const {
    switch (type()) {
        case VarType::Empty:
            return nullptr;
        case VarType::Picture:
            return std::get<PictureRef>(m_value);
        default:
            fail(err::TypeMismatch);
    }
}

Variant Variant::converted_to(VarType type) const {
    switch (type) {
        case VarType::Empty:
            // Empty as the target means any type will do, as in ParamInfo, so the value is
            // returned unchanged rather than cleared.
            return *this;
        case VarType::Boolean:
            return to_boolean();
        case VarType::Integer:
            return to_integer();
        case VarType::Long:
            return to_long();
        case VarType::Single:
            return to_single();
        case VarType::Double:
            return to_double();
        case VarType::String:
            return to_string();
        case VarType::Object:
            return to_object();
        case VarType::Picture:
            return to_picture();
    }
    return *this;
}

// No conversion takes place: an Integer 1 and a Long 1 are unequal, and a NaN is unequal even to
// itself.
bool operator==(const Variant& a, const Variant& b) {
    // std::variant compares the alternative first; shared_ptr compares the pointer.
    return a.m_value == b.m_value;
}

// Unlike to_string, this has a text for objects and pictures instead of raising an error, quotes
// strings, and keeps every digit needed: a Double of 1/3 gives 0.3333333333333333 here but
// 0.333333333333333 there. The numeric type is not kept, since an Integer, Long or Double of 5 all
// print as 5.
std::string variant_literal(const Variant& v) {
    const auto& s = v.storage();
    switch (v.type()) {
        case VarType::Empty:
            return "nil";
        case VarType::Boolean:
            return std::get<VBool>(s) ? "true" : "false";
        case VarType::Integer:
            return std::to_string(std::get<std::int16_t>(s));
        case VarType::Long:
            return std::to_string(std::get<std::int32_t>(s));
        case VarType::Single:
            return literal_number(std::get<float>(s));
        case VarType::Double:
            return literal_number(std::get<double>(s));
        case VarType::String:
            return quoted_literal(std::get<std::string>(s));
        case VarType::Object:
            return std::get<ObjectRef>(s) ? "<object>" : "nil";  // Nothing
        case VarType::Picture: {
            const auto& p = std::get<PictureRef>(s);
            // A Picture value may hold a null reference, so this check must come before the size
            // is read.
            if (!p) return "nil";
            return "<picture " + std::to_string(p->px_width()) + "x" +
                   std::to_string(p->px_height()) + ">";
        }
    }
    return "nil";
}

}  // namespace lustrin
