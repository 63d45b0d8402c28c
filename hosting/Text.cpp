#include "Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "HostError.h"
#include "Variant.h"

namespace lustrin {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

int digit_value(char c, int radix) {
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    return d < radix ? d : -1;
}

// Hexadecimal or octal digits up to the first other character. A value that fits in 16 bits is
// an Integer and one that fits in 32 bits a Long; each wraps to negative from its top bit
// ("&HFFFF" is -1, "&HFFFFFFFF" is -1, "&H10000" is 65536). A closing "&" marks a Long, so
// "&HFFFF&" is 65535. Beyond 32 bits: error 6.
double radix_number(std::string_view digits, int radix) {
    std::uint64_t value = 0;
    std::size_t used = 0;
    for (const char c : digits) {
        const int d = digit_value(c, radix);
        if (d < 0) break;
        value = value * radix + d;
        ++used;
        if (value > 0xFFFFFFFFu) throw HostError(err::Overflow);
    }
    const bool long_suffix = used < digits.size() && digits[used] == '&';
    if (value <= 0xFFFFu && !long_suffix)
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// The decimal exponent of the leading digit of digits "int.frac" times 10^exponent, for telling
// an overflow from an underflow when the value does not fit a double.
std::int64_t magnitude(std::string_view int_digits, std::string_view frac_digits,
                       std::int64_t exponent) {
    const auto first = int_digits.find_first_not_of('0');
    if (first != std::string_view::npos)
        return std::int64_t(int_digits.size() - first) - 1 + exponent;
    const auto first_frac = frac_digits.find_first_not_of('0');
    return -std::int64_t(first_frac) - 1 + exponent;
}

// [sign] digits [. digits] [E|D [sign] digits] at the start of `s` (blanks already removed).
// An exponent letter without digits after it ends the number before the letter.
double decimal_prefix(std::string_view s) {
    const std::size_t n = s.size();
    std::size_t i = 0;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';

    std::size_t start = i;
    while (i < n && is_digit(s[i])) ++i;
    const std::string_view int_digits = s.substr(start, i - start);
    std::string_view frac_digits;
    if (i < n && s[i] == '.') {
        start = ++i;
        while (i < n && is_digit(s[i])) ++i;
        frac_digits = s.substr(start, i - start);
    }
    if (int_digits.empty() && frac_digits.empty()) return 0;

    bool exponent_negative = false;
    std::string_view exponent_digits;
    if (i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::size_t j = i + 1;
        bool minus = false;
        if (j < n && (s[j] == '+' || s[j] == '-')) minus = s[j++] == '-';
        start = j;
        while (j < n && is_digit(s[j])) ++j;
        if (j > start) {
            exponent_negative = minus;
            exponent_digits = s.substr(start, j - start);
        }
    }

    // from_chars, unlike strtod, reads the same whatever the process's locale is; it takes no
    // '+' and no 'D', so the number is rebuilt in the form it reads.
    std::string text(int_digits);
    if (!frac_digits.empty()) text.append(".").append(frac_digits);
    if (!exponent_digits.empty())
        text.append(exponent_negative ? "e-" : "e").append(exponent_digits);
    double value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
        std::int64_t exponent = 0;
        for (const char c : exponent_digits) {
            exponent = exponent * 10 + (c - '0');
            if (exponent > 1'000'000'000) break;  // far past any double either way
        }
        if (exponent_negative) exponent = -exponent;
        if (magnitude(int_digits, frac_digits, exponent) > 0) throw HostError(err::Overflow);
        return 0;  // too small for a double
    }
    if (value == 0) return 0;  // no "-0"
    return negative ? -value : value;
}

// The length of the well-formed UTF-8 sequence that starts at text[i], 0 when none does. The
// second byte's range is narrower after some lead bytes: E0 and F0 would otherwise start overlong
// forms, ED a surrogate half and F4 a code point beyond U+10FFFF.
std::size_t sequence_length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;  // a continuation byte, or one that never appears in UTF-8
    }
    if (text.size() - i < length || byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

std::string number_text(double value) {
    if (value == 0) return " 0";
    std::string digits = Variant(std::fabs(value)).to_string();
    if (digits.starts_with("0.")) digits.erase(0, 1);  // " .5", "-.5"
    return (value < 0 ? "-" : " ") + digits;
}

std::string number_text(std::int32_t value) {
    return (value < 0 ? "" : " ") + std::to_string(value);
}

double leading_number(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\n') s += c;
    if (!s.empty() && s[0] == '&') {
        if (s.size() >= 2 && (s[1] == 'h' || s[1] == 'H')) return radix_number(s.substr(2), 16);
        if (s.size() >= 2 && (s[1] == 'o' || s[1] == 'O')) return radix_number(s.substr(2), 8);
        return 0;
    }
    return decimal_prefix(s);
}

std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count)
        i += std::max<std::size_t>(1, sequence_length(text, i));
    return count;
}

std::size_t character_offset(std::string_view text, std::size_t characters) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < characters && i < text.size(); ++n)
        i += std::max<std::size_t>(1, sequence_length(text, i));
    return i;
}

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::int32_t rgb(int red, int green, int blue) {
    for (const int part : {red, green, blue})
        if (part < 0 || part > 255) throw HostError(err::InvalidCall);
    return red | green << 8 | blue << 16;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace lustrin
