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
    // The parser itself keeps its levels on a heap stack of its own; the limit is for whoever
    // walks the result, and stops a deep document before it is built.
    const nlohmann::json::parser_callback_t check =
        [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
            // `depth` counts the containers open around the value, this one included at its start.
            if ((event == nlohmann::json::parse_event_t::object_start ||
                 event == nlohmann::json::parse_event_t::array_start) &&
                depth >= limit)
                too_deep(error_number, what, limit);
            return true;
        };
    return nlohmann::json::parse(text.begin(), text.end(), check);
}

}  // namespace lustrin
