#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lustrin {

// A number as the runtime writes it for display: a leading blank when zero or positive, a minus
// sign when negative ("Str" in the runtime's own terms): 50 -> " 50", -34 -> "-34",
// 2.5 -> " 2.5".
std::string number_text(double value);
std::string number_text(std::int32_t value);

// The leading-number value of a text ("Val"): blanks (spaces, tabs, line feeds) anywhere are
// ignored; reads an optional sign, digits with at most one decimal point and an optional exponent
// (E or D, with an optional sign), or a hexadecimal number after "&H", or an octal one after
// "&O"; reading stops at the first other character; a text without a leading number gives 0.
// Hexadecimal and octal numbers are 16-bit when they fit in four (six) digits and 32-bit
// otherwise, and wrap to negative as the runtime's do ("&HFFFF" is -1); a closing "&" makes a
// Long ("&HFFFF&" is 65535).
double leading_number(std::string_view text);

// The number of characters of a UTF-8 text, not of its bytes ("Len"): "Año" has 3 characters in
// 4 bytes. A byte that is not part of a well-formed sequence counts as a character of its own,
// as it is shown: a decoder puts one replacement character (U+FFFD) in its place. Overlong
// forms, surrogate halves and code points beyond U+10FFFF are not well formed. Every count of
// characters (a tab's width, a text box's selection) is this one.
std::size_t character_count(std::string_view text);
// Where the character numbered `characters` (from 0) begins, in bytes, counted as
// character_count counts; the text's size when it has no more characters.
std::size_t character_offset(std::string_view text, std::size_t characters);

// Removes leading and trailing blanks (spaces only, as the runtime's Trim does).
std::string trim(std::string_view text);

// A colour in the host's 0x00BBGGRR format from its red, green and blue parts (each 0-255,
// otherwise error 5).
std::int32_t rgb(int red, int green, int blue);

// Text to and from the lower case used by case-blind name lookups (ASCII only).
std::string ascii_lower(std::string_view text);
bool equals_ignore_case(std::string_view a, std::string_view b);

}  // namespace lustrin
