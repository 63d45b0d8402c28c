/*
 * Limits nesting in two ways: a guard that counts levels during a recursive walk and throws, and a
 * flat scan of JSON text that only reports an offset.
 */
#include "Nesting.h"

#include "HostError.h"

namespace lustrin {

void refuse_nesting(int error_number, std::string_view what, int limit) {
    throw HostError(error_number, std::string(what) + " is nested deeper than " +
                                      std::to_string(limit) + " levels");
}

NestingLevel::NestingLevel(int& depth, int error_number, std::string_view what, int limit)
    : m_depth(depth) {
    // Checked before counting: a constructor that throws runs no destructor, so a refused level
    // must leave `depth` untouched.
    if (m_depth >= limit) refuse_nesting(error_number, what, limit);
    ++m_depth;
}

std::optional<std::size_t> json_too_deep_at(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;  // the escaped character, a quote perhaps
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // With `limit` 2, "[[[" raises `depth` to 3 at the third bracket and returns 2.
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

}  // namespace lustrin
