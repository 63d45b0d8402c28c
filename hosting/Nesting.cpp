#include "Nesting.h"

#include "HostError.h"

namespace lustrin {

namespace {

[[noreturn]] void too_deep(int error_number, std::string_view what, int limit) {
    throw HostError(error_number, std::string(what) + " is nested deeper than " +
                                      std::to_string(limit) + " levels");
}

}  // namespace

NestingLevel::NestingLevel(int& depth, int error_number, std::string_view what, int limit)
    : m_depth(depth) {
    if (m_depth >= limit) too_deep(error_number, what, limit);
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
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

nlohmann::json parse_json(std::string_view text, int error_number, std::string_view what,
                          int limit) {
    // The levels are counted before the parser sees the text. (nlohmann's parser keeps its own
    // levels on a heap stack, but its per-value callback, the other way to stop it, makes
    // parsing many times slower.)
    if (json_too_deep_at(text, limit)) too_deep(error_number, what, limit);
    return nlohmann::json::parse(text.begin(), text.end());
}

}  // namespace lustrin
