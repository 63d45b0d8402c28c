#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace lustrin {

// Places in the text of a JSON document, for errors that name where a fault stands.

// "name:line:column" of a byte offset; columns count characters, not the bytes of UTF-8.
std::string place_of(std::string_view text, std::size_t offset, std::string_view file);

// Where the value at `pointer` starts in `text`, a document known to be valid JSON; where the
// walk stops if it cannot follow the pointer. Only errors need this, so that a document is not
// walked a second time on the way that succeeds.
std::size_t offset_of(std::string_view text, const nlohmann::json::json_pointer& pointer);

}  // namespace lustrin
