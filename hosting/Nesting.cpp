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

nlohmann::json parse_json(std::string_view text, int error_number, std::string_view what,
                          int limit) {
    // The brackets outside strings are counted before the parser sees the text: in a document
    // that parses they are its levels, and one that does not parse fails in the parser anyway.
    // (nlohmann's own parser keeps its levels on a heap stack, but its per-value callback, the
    // other way to stop it, makes parsing many times slower.)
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
            if (++depth > limit) too_deep(error_number, what, limit);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return nlohmann::json::parse(text.begin(), text.end());
}

}  // namespace lustrin
