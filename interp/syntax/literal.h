// Values of string and rune literals, for the checker's constants.
//
//   unquote("\"a\\tb\"")  == "a\tb"        interpreted string: escapes decoded
//   unquote("`a\r\nb`")   == "a\nb"        raw string: carriage returns dropped
//   rune_value("'\\u00e9'") == 0xE9
//
// The input is a literal the scanner accepted (BasicLit with bad == false);
// for anything else the result is unspecified but memory-safe. \x and octal
// escapes yield single bytes, \u and \U the UTF-8 encoding of the code point.
#pragma once

#include <string>
#include <string_view>

namespace goi::syntax {

// The value of a string literal (interpreted or raw) as bytes.
std::string unquote(std::string_view lit);

// The value of a rune literal ('a', '\n', '\377', '\u12e4').
char32_t rune_value(std::string_view lit);

}  // namespace goi::syntax
