#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Nesting.h"

namespace lustrin {

// JSON documents as the runtime reads them: parsed within the nesting limit, and places in their
// text for errors that name where a fault stands.

// A JSON document parsed with its arrays and objects nested at most `limit` deep ("[]" is one
// level, "[[]]" two). A deeper one is refused before it is parsed, as HostError `error_number`
// described as refuse_nesting does. Text that is no JSON throws nlohmann::json::parse_error, for
// the caller to describe.
nlohmann::json parse_json(std::string_view text, int error_number, std::string_view what,
                          int limit = max_nesting_depth);

// "name:line:column" of a byte offset; columns count characters, not the bytes of UTF-8.
std::string place_of(std::string_view text, std::size_t offset, std::string_view file);

// Where the value at `pointer` starts in `text`, a document known to be valid JSON; where the
// walk stops if it cannot follow the pointer. Of repeated keys the last one counts, as the
// parser keeps it.
std::size_t offset_of(std::string_view text, const nlohmann::json::json_pointer& pointer);

// The places of many values of one document, as a reader that names the place of every value it
// keeps asks for them. Each object and list on the way is walked once, whatever is asked, and
// lines are counted on from the last place asked for, or from the nearest point counted before
// it: asking for the place of every control of a large form file costs about one walk of its
// text, not one walk for each.
class JsonPlaces {
public:
    // `text` must outlive this object.
    JsonPlaces(std::string_view text, std::string_view file) : m_text(text), m_file(file) {}

    std::size_t offset(const nlohmann::json::json_pointer& pointer);
    // "file:line:column" of the value at `pointer`.
    std::string place(const nlohmann::json::json_pointer& pointer);

private:
    // What one walk of a container found: an object's keys with the offsets of their values;
    // a list's elements found so far, and where the walk of it stopped.
    struct Container {
        std::unordered_map<std::string, std::size_t> keys;
        std::vector<std::size_t> elements;
        std::size_t resume = 0;
        bool walked = false;  // an object's keys, or a list to its end
    };
    std::size_t step(Container& c, std::size_t at, const std::string& token, bool& found);

    std::string_view m_text;
    std::string_view m_file;
    std::unordered_map<std::string, Container> m_containers;  // by the pointer to them
    // A point of the text with its line and column.
    struct Counted {
        std::size_t offset = 0, line = 1, column = 1;
    };
    Counted m_counted;                   // the last place asked for
    std::vector<Counted> m_checkpoints;  // every kCheckpointBytes of the text counted so far
};

}  // namespace lustrin
