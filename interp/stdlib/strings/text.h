// The algorithms behind Go's strings and bytes packages, once, over byte
// views. Splitting and trimming return positions into the input, so the
// strings wrappers share the input's bytes and the bytes wrappers return
// subslices, as Go does; transformations build new text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interp/stdlib/strings/search.h"

namespace goi::stdlib::text {

// A piece of the input: bytes [pos, pos+len).
struct Span {
    std::size_t pos = 0;
    std::size_t len = 0;
};

// Split, SplitN, SplitAfter, SplitAfterN: n < 0 means all; n == 0 gives no
// pieces (a nil slice in Go); after keeps the separator on each piece. An
// empty sep splits into UTF-8 sequences.
std::vector<Span> split(std::string_view s, std::string_view sep, go::Int n, bool after);
// Fields and FieldsFunc: maximal runs of runes that are not space (for which
// f is false).
std::vector<Span> fields(std::string_view s);
std::vector<Span> fields_func(std::string_view s, RunePredicate f);

// Trim family: what remains of s. Cutset membership follows contains_rune.
Span trim_left(std::string_view s, std::string_view cutset);
Span trim_right(std::string_view s, std::string_view cutset);
Span trim(std::string_view s, std::string_view cutset);
Span trim_space(std::string_view s);
Span trim_left_func(std::string_view s, RunePredicate f);
Span trim_right_func(std::string_view s, RunePredicate f);
Span trim_func(std::string_view s, RunePredicate f);

// Replace: the first n (all for n < 0) non-overlapping old replaced by new;
// an empty old matches before every rune and at the end.
std::string replace(std::string_view s, std::string_view old_s, std::string_view new_s, go::Int n);
// Repeat: count copies; raises Go's panics, prefixed by pkg ("strings", "bytes").
std::string repeat(std::string_view s, go::Int count, const char* pkg);
// Map: each rune through mapping, dropping negative results; invalid bytes
// read as RuneError. Sets *changed when the result differs from s.
std::string map_runes(RuneMapping mapping, std::string_view s, bool* changed = nullptr);
// ToUpper, ToLower, ToTitle, Title; *changed as for map_runes (the wrappers
// return the input itself when nothing changed, as Go does).
std::string to_upper(std::string_view s, bool* changed);
std::string to_lower(std::string_view s, bool* changed);
std::string to_title(std::string_view s, bool* changed);
std::string title(std::string_view s, bool* changed);
// ToValidUTF8: each run of invalid bytes replaced by replacement.
std::string to_valid_utf8(std::string_view s, std::string_view replacement);

}  // namespace goi::stdlib::text
