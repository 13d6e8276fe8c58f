// Go's syntax rules that RE2 does not share, checked around RE2's parser
// (syntax.cpp); used by compile (program.cpp) and nothing else.
#pragma once

#include <string>
#include <string_view>

#include "interp/stdlib/regexp/program.h"

namespace goi::stdlib::regexp {

// The end of the character class that opens at expr[i] ('['), just past
// its ']', or npos when it does not close.
std::size_t class_end(std::string_view expr, std::size_t i);

// The pattern RE2 should read for Go's expr, or false with *err set for
// what Go rejects first (invalid UTF-8). \C becomes \Z in place, so that
// RE2 reports it where Go's parser would. kFull also spells out \p classes
// from Go's Unicode tables (a name Go does not know is stored in
// *unknown_class) and keeps newline out of POSIX negated classes;
// kForErrors changes nothing else, so that RE2's error fragments are the
// expression's own.
enum class TranslateMode : std::uint8_t { kFull, kForErrors };
bool translate(std::string_view expr, Syntax syntax, std::string* out, SyntaxError* err, TranslateMode mode,
               std::string* unknown_class = nullptr);

// Which of \C and \Z comes first outside classes and \Q...\E: the escape
// RE2 reported as \Z.
std::string first_bad_escape(std::string_view expr);

// The first repetition error in Go's order of parsing, if any.
bool repeat_error(std::string_view expr, Syntax syntax, SyntaxError* err);

// Whether Go's parse tree of expr is more than 1000 levels high.
bool nests_too_deeply(std::string_view expr, Syntax syntax);

}  // namespace goi::stdlib::regexp
