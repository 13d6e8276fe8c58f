// Go's strings package over go::String, for the host bindings. Results that
// are pieces of an argument share its bytes, as in Go; new text is
// allocated on the Go heap. Function-typed parameters are FunctionRefs.
#pragma once

#include <tuple>

#include "interp/stdlib/strings/text.h"
#include "interp/stdlib/unicode/unicode.h"

namespace goi::stdlib::strings {

using go::Int;
using go::String;
using Rune = text::Rune;
using StringSlice = go::Slice<String>;

String clone(String s);
Int compare(String a, String b);
bool contains(String s, String substr);
bool contains_any(String s, String chars);
bool contains_rune(String s, Rune r);
Int count(String s, String substr);
std::tuple<String, String, bool> cut(String s, String sep);
bool equal_fold(String s, String t);
StringSlice fields(String s);
StringSlice fields_func(String s, text::RunePredicate f);
bool has_prefix(String s, String prefix);
bool has_suffix(String s, String suffix);
Int index(String s, String substr);
Int index_any(String s, String chars);
Int index_byte(String s, std::uint8_t c);
Int index_func(String s, text::RunePredicate f);
Int index_rune(String s, Rune r);
String join(StringSlice elems, String sep);
Int last_index(String s, String substr);
Int last_index_any(String s, String chars);
Int last_index_byte(String s, std::uint8_t c);
Int last_index_func(String s, text::RunePredicate f);
String map(text::RuneMapping mapping, String s);
String repeat(String s, Int count);  // panics as Go's Repeat
String replace(String s, String old_s, String new_s, Int n);
String replace_all(String s, String old_s, String new_s);
StringSlice split(String s, String sep);
StringSlice split_after(String s, String sep);
StringSlice split_after_n(String s, String sep, Int n);
StringSlice split_n(String s, String sep, Int n);
String title(String s);
String to_lower(String s);
String to_title(String s);
String to_upper(String s);
String to_valid_utf8(String s, String replacement);
String to_upper_special(unicode::SpecialCase c, String s);
String to_lower_special(unicode::SpecialCase c, String s);
String to_title_special(unicode::SpecialCase c, String s);
String trim(String s, String cutset);
String trim_func(String s, text::RunePredicate f);
String trim_left(String s, String cutset);
String trim_left_func(String s, text::RunePredicate f);
String trim_prefix(String s, String prefix);
String trim_right(String s, String cutset);
String trim_right_func(String s, text::RunePredicate f);
String trim_space(String s);
String trim_suffix(String s, String suffix);

// strings.Builder in Go's layout: addr detects copies by value (Go panics
// "strings: illegal use of non-zero Builder copied by value" on writing to
// a copy), buf holds the bytes. String() shares buf's bytes, which are never
// written again, only appended past.
struct Builder {
    Builder* addr = nullptr;
    go::Slice<std::uint8_t> buf;

    String string() const;  // String()
    Int len() const;        // Len()
    Int cap() const;        // Cap()
    void reset();           // Reset()
    void grow(Int n);       // Grow(); panics "strings.Builder.Grow: negative count"
    std::tuple<Int, bool> write(go::Slice<std::uint8_t> p);  // Write: (n, nil error)
    bool write_byte(std::uint8_t c);                         // WriteByte: nil error
    std::tuple<Int, bool> write_rune(Rune r);
    std::tuple<Int, bool> write_string(String s);

  private:
    void copy_check();
};
static_assert(sizeof(Builder) == 32);

// strings.Replacer: NewReplacer(oldnew...) and its Replace. Matching walks
// the input once; at each position the earliest pair (in argument order)
// whose old string matches wins, and an empty old string matches between
// runes. NewReplacer panics "strings.NewReplacer: odd argument count".
class Replacer {
  public:
    explicit Replacer(StringSlice oldnew);
    String replace(String s) const;
    std::string replace_text(std::string_view s) const;

  private:
    StringSlice m_pairs;  // old0, new0, old1, new1, ... as given
};

}  // namespace goi::stdlib::strings
