// The leading-number value of a text, against a reference that reads the rule a second way: it
// walks the text once, stepping over blanks wherever they stand, and converts the decimal
// number it finds with strtod in the "C" locale. The two must agree on every text: the same
// double (bit for bit, with no negative zero), or both error 6.

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "hosting/HostError.h"
#include "hosting/Text.h"

using namespace lustrin;

namespace {

// The text with the blanks (space, tab, line feed) stepped over wherever they stand.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}
    // The next character that is not a blank, or 0 at the end (a NUL in the text also ends the
    // number, as any other character does).
    char peek() {
        while (m_at < m_text.size() &&
               (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n'))
            ++m_at;
        return m_at < m_text.size() ? m_text[m_at] : '\0';
    }
    void take() { ++m_at; }
    std::size_t position() {
        peek();
        return m_at;
    }
    void rewind(std::size_t at) { m_at = at; }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// nullopt stands for error 6.
std::optional<double> radix_reference(Reader& in, int radix) {
    std::uint64_t value = 0;
    for (;;) {
        const char c = in.peek();
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (radix == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (radix == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        if (d >= radix) break;
        value = value * std::uint64_t(radix) + std::uint64_t(d);
        if (value > 0xFFFFFFFFull) return std::nullopt;
        in.take();
    }
    const bool long_mark = in.peek() == '&';
    if (value <= 0xFFFF && !long_mark) return double(std::int16_t(std::uint16_t(value)));
    return double(std::int32_t(std::uint32_t(value)));
}

std::optional<double> reference(std::string_view text) {
    Reader in(text);
    if (in.peek() == '&') {
        in.take();
        const char kind = in.peek();
        if (kind == 'h' || kind == 'H') {
            in.take();
            return radix_reference(in, 16);
        }
        if (kind == 'o' || kind == 'O') {
            in.take();
            return radix_reference(in, 8);
        }
        return 0.0;
    }
    std::string number;
    if (in.peek() == '+' || in.peek() == '-') {
        number += in.peek();
        in.take();
    }
    bool any_digit = false, point = false;
    for (;;) {
        const char c = in.peek();
        if (digit(c)) {
            any_digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        number += c;
        in.take();
    }
    if (!any_digit) return 0.0;
    const char e = in.peek();
    if (e == 'e' || e == 'E' || e == 'd' || e == 'D') {
        const std::size_t before = in.position();
        in.take();
        std::string exponent = "e";
        if (in.peek() == '+' || in.peek() == '-') {
            exponent += in.peek();
            in.take();
        }
        bool exponent_digits = false;
        while (digit(in.peek())) {
            exponent += in.peek();
            exponent_digits = true;
            in.take();
        }
        if (exponent_digits)
            number += exponent;
        else
            in.rewind(before);
    }
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size()) fuzz::finding("reference could not read " + number);
    if (errno == ERANGE && std::isinf(value)) return std::nullopt;
    return value == 0 ? 0.0 : value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::setlocale(LC_ALL, "C");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<double> expected = reference(text);
    std::optional<double> got;
    try {
        got = leading_number(text);
    } catch (const HostError& e) {
        if (e.number() != err::Overflow)
            fuzz::finding("error " + std::to_string(e.number()) + " for a leading number");
    }
    if (expected.has_value() != got.has_value())
        fuzz::finding(expected ? "error 6 where the reference reads a number"
                               : "a number where the reference overflows");
    if (expected && std::memcmp(&*expected, &*got, sizeof(double)) != 0) {
        char message[128];
        std::snprintf(message, sizeof message, "%.17g where the reference reads %.17g", *got,
                      *expected);
        fuzz::finding(message);
    }
    return 0;
}
