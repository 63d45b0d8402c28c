#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lustrin {

// How deep nested data may go wherever the runtime reads it: elements inside elements of a
// layout or a form file, arrays and objects of a JSON document. Deeper data is refused before
// anything walks it, so that no input can exhaust the stack of a recursive reader.
inline constexpr int max_nesting_depth = 64;

// One level of a recursive walk over nested data: each level of the walk holds one, counted in
// the walk's own `depth`. Entering a level past `limit` is refused (refuse_nesting, below).
class NestingLevel {
public:
    NestingLevel(int& depth, int error_number, std::string_view what,
                 int limit = max_nesting_depth);
    ~NestingLevel() { --m_depth; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    int& m_depth;
};

// Where JSON text first nests its arrays and objects deeper than `limit` ("[]" is one level,
// "[[]]" two): the offset of the first bracket too deep, or nothing. Brackets inside strings do
// not count. In text that parses these are its levels; text that does not parse is left to the
// parser to refuse.
std::optional<std::size_t> json_too_deep_at(std::string_view text, int limit = max_nesting_depth);

// The refusal of data nested deeper than `limit`: HostError `error_number`, described as `what`
// followed by " is nested deeper than <limit> levels".
[[noreturn]] void refuse_nesting(int error_number, std::string_view what,
                                 int limit = max_nesting_depth);

}  // namespace lustrin
