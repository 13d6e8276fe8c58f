// Searching and comparing byte strings with the rules Go's strings and bytes
// packages share: an invalid UTF-8 byte reads as RuneError of width 1, and a
// RuneError in a set of runes matches both such bytes and a real U+FFFD.
// Positions are byte offsets; -1 means not found.
#pragma once

#include <cstdint>
#include <string_view>

#include "interp/runtime/value.h"
#include "interp/stdlib/strings/host.h"

namespace goi::stdlib::text {

using Rune = std::int32_t;
using RunePredicate = FunctionRef<bool(Rune)>;
using RuneMapping = FunctionRef<Rune(Rune)>;

go::Int index(std::string_view s, std::string_view sub);
go::Int last_index(std::string_view s, std::string_view sub);
go::Int index_byte(std::string_view s, std::uint8_t c);
go::Int last_index_byte(std::string_view s, std::uint8_t c);
go::Int index_rune(std::string_view s, Rune r);
go::Int index_any(std::string_view s, std::string_view chars);
go::Int last_index_any(std::string_view s, std::string_view chars);
// The first (last) rune for which f(r) == truth.
go::Int index_func(std::string_view s, RunePredicate f, bool truth = true);
go::Int last_index_func(std::string_view s, RunePredicate f, bool truth = true);
// Non-overlapping occurrences; an empty sub counts runes plus one.
go::Int count(std::string_view s, std::string_view sub);
bool contains_rune(std::string_view s, Rune r);
// Equality under Unicode simple case folding.
bool equal_fold(std::string_view a, std::string_view b);
go::Int compare(std::string_view a, std::string_view b);

}  // namespace goi::stdlib::text
