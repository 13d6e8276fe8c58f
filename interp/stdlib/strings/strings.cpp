// Go's strings package: thin wrappers of the shared text algorithms that
// turn positions into substrings of the argument and new text into Go
// strings.
#include "interp/stdlib/strings/strings.h"

#include <cstring>

#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib::strings {

namespace {

// Turns a position and length into a String that shares the bytes of s. For an empty span the null
// test avoids adding an offset to a null pointer.
String piece(String s, text::Span sp) {
    if (sp.len == 0) return {s.ptr ? s.ptr + sp.pos : nullptr, 0};
    return {s.ptr + sp.pos, static_cast<Int>(sp.len)};
}

// The rest of s from pos, sharing its bytes. pos must not exceed s.len, or the length turns
// negative.
String sub(String s, std::size_t pos) { return {s.ptr + pos, s.len - static_cast<Int>(pos)}; }

// The pieces as a []string; nil only when nil_when_empty and there are none.
StringSlice pieces(String s, const std::vector<text::Span>& spans, bool nil_when_empty) {
    if (spans.empty() && nil_when_empty) return {};
    auto n = static_cast<Int>(spans.size());
    auto* p = static_cast<String*>(go::alloc(spans.size() * sizeof(String)));
    // Each element points into s, so splitting copies no text.
    for (std::size_t i = 0; i < spans.size(); ++i) p[i] = piece(s, spans[i]);
    return {p, n, n};
}

// The result of a transformation: s itself when nothing changed.
String result(String s, const std::string& out, bool changed) {
    // When nothing changed, out is ignored and the caller gets its own bytes back without a new
    // string.
    return changed ? make_string(out) : s;
}

}  // namespace

String clone(String s) { return s.len == 0 ? String{} : make_string(s.view()); }
Int compare(String a, String b) { return text::compare(a.view(), b.view()); }
bool contains(String s, String substr) { return text::index(s.view(), substr.view()) >= 0; }
bool contains_any(String s, String chars) { return text::index_any(s.view(), chars.view()) >= 0; }
bool contains_rune(String s, Rune r) { return text::index_rune(s.view(), r) >= 0; }
Int count(String s, String substr) { return text::count(s.view(), substr.view()); }

// Splits around the first sep only: "k=v=w" with "=" gives "k" and "v=w". An empty sep is found at
// 0, giving an empty first part and all of s as the second. Both parts share the bytes of s.
std::tuple<String, String, bool> cut(String s, String sep) {
    Int i = text::index(s.view(), sep.view());
    if (i < 0) return {s, String{}, false};
    return {String{s.ptr, i}, sub(s, static_cast<std::size_t>(i + sep.len)), true};
}

bool equal_fold(String s, String t) { return text::equal_fold(s.view(), t.view()); }
StringSlice fields(String s) { return pieces(s, text::fields(s.view()), false); }
StringSlice fields_func(String s, text::RunePredicate f) {
    return pieces(s, text::fields_func(s.view(), f), false);
}
bool has_prefix(String s, String prefix) { return s.view().starts_with(prefix.view()); }
bool has_suffix(String s, String suffix) { return s.view().ends_with(suffix.view()); }
Int index(String s, String substr) { return text::index(s.view(), substr.view()); }
Int index_any(String s, String chars) { return text::index_any(s.view(), chars.view()); }
Int index_byte(String s, std::uint8_t c) { return text::index_byte(s.view(), c); }
Int index_func(String s, text::RunePredicate f) { return text::index_func(s.view(), f); }
Int index_rune(String s, Rune r) { return text::index_rune(s.view(), r); }

// Adds up the exact size first, then fills a single allocation. A lone element is returned as it
// is, without copying.
String join(StringSlice elems, String sep) {
    if (elems.len == 0) return {};
    if (elems.len == 1) return elems[0];
    // There is one separator fewer than elements. {"ab", "", "c"} joined by ", " needs 2 * 2 + 3 =
    // 7 bytes. The zero-length case has returned already, so the subtraction stays at 1 or more.
    std::size_t n = static_cast<std::size_t>(sep.len) * static_cast<std::size_t>(elems.len - 1);
    for (const String& e : elems) n += static_cast<std::size_t>(e.len);
    auto* p = static_cast<std::uint8_t*>(go::alloc_atomic(n));
    std::size_t at = 0;
    for (Int i = 0; i < elems.len; ++i) {
        // The separator goes before every element but the first, empty elements included. Copies
        // of length zero are skipped, since an empty String may hold a null pointer, which memcpy
        // does not allow.
        if (i > 0 && sep.len > 0) {
            std::memcpy(p + at, sep.ptr, static_cast<std::size_t>(sep.len));
            at += static_cast<std::size_t>(sep.len);
        }
        if (elems[i].len > 0)
            std::memcpy(p + at, elems[i].ptr, static_cast<std::size_t>(elems[i].len));
        at += static_cast<std::size_t>(elems[i].len);
    }
    return {p, static_cast<Int>(n)};
}

Int last_index(String s, String substr) { return text::last_index(s.view(), substr.view()); }
Int last_index_any(String s, String chars) { return text::last_index_any(s.view(), chars.view()); }
Int last_index_byte(String s, std::uint8_t c) { return text::last_index_byte(s.view(), c); }
Int last_index_func(String s, text::RunePredicate f) { return text::last_index_func(s.view(), f); }

// The text layer builds the new text and reports through changed whether it differs; result() then
// picks between it and s. The case functions below follow the same pattern.
String map(text::RuneMapping mapping, String s) {
    bool changed = false;
    std::string out = text::map_runes(mapping, s.view(), &changed);
    return result(s, out, changed);
}

String repeat(String s, Int count) { return make_string(text::repeat(s.view(), count, "strings")); }

String replace(String s, String old_s, String new_s, Int n) {
    // These tests let a call that would change nothing return s itself. An empty old_s gets past
    // the count test, because its count is at least 1.
    if (old_s == new_s || n == 0 || text::count(s.view(), old_s.view()) == 0) return s;
    return make_string(text::replace(s.view(), old_s.view(), new_s.view(), n));
}
String replace_all(String s, String old_s, String new_s) { return replace(s, old_s, new_s, -1); }

// Pieces of a split; with an empty separator each piece but the last is one
// UTF-8 sequence, and an invalid byte becomes "\uFFFD" as in Go.
StringSlice split_pieces(String s, String sep, Int n, bool after) {
    // Only n == 0 asks for a nil slice. An empty s with an empty sep has no pieces either, but
    // does not ask for nil.
    StringSlice out = pieces(s, text::split(s.view(), sep.view(), n, after), n == 0);
    if (sep.len == 0) {
        // Static because the returned slice keeps pointing at these bytes after the call ends.
        static const std::uint8_t kReplacement[] = {0xEF, 0xBF, 0xBD};
        for (Int i = 0; i + 1 < out.len; ++i)
            if (utf8::decode(out[i].view()).rune == utf8::kRuneError)
                out[i] = String{kReplacement, 3};
    }
    return out;
}

// A count of -1 asks for all pieces.
StringSlice split(String s, String sep) { return split_pieces(s, sep, -1, false); }
StringSlice split_after(String s, String sep) { return split_pieces(s, sep, -1, true); }
StringSlice split_after_n(String s, String sep, Int n) { return split_pieces(s, sep, n, true); }
StringSlice split_n(String s, String sep, Int n) { return split_pieces(s, sep, n, false); }

String title(String s) {
    bool changed = false;
    std::string out = text::title(s.view(), &changed);
    return result(s, out, changed);
}
String to_lower(String s) {
    bool changed = false;
    std::string out = text::to_lower(s.view(), &changed);
    return result(s, out, changed);
}
String to_title(String s) {
    bool changed = false;
    std::string out = text::to_title(s.view(), &changed);
    return result(s, out, changed);
}
String to_upper(String s) {
    bool changed = false;
    std::string out = text::to_upper(s.view(), &changed);
    return result(s, out, changed);
}
String to_valid_utf8(String s, String replacement) {
    return make_string(text::to_valid_utf8(s.view(), replacement.view()));
}

// The lambda is a temporary that lasts until map() returns, and map() has finished with it by
// then. The same goes for the two functions below.
String to_upper_special(unicode::SpecialCase c, String s) {
    return map([c](Rune r) { return unicode::special_to_upper(c, r); }, s);
}
String to_lower_special(unicode::SpecialCase c, String s) {
    return map([c](Rune r) { return unicode::special_to_lower(c, r); }, s);
}
String to_title_special(unicode::SpecialCase c, String s) {
    return map([c](Rune r) { return unicode::special_to_title(c, r); }, s);
}

// With nothing to trim or nothing to trim by, s is returned before any scan. Otherwise the result
// is a part of s that shares its bytes.
String trim(String s, String cutset) {
    if (s.len == 0 || cutset.len == 0) return s;
    return piece(s, text::trim(s.view(), cutset.view()));
}
String trim_func(String s, text::RunePredicate f) { return piece(s, text::trim_func(s.view(), f)); }
String trim_left(String s, String cutset) {
    if (s.len == 0 || cutset.len == 0) return s;
    return piece(s, text::trim_left(s.view(), cutset.view()));
}
String trim_left_func(String s, text::RunePredicate f) {
    return piece(s, text::trim_left_func(s.view(), f));
}
// Removes prefix at most once, and returns s unchanged when it does not start with it.
String trim_prefix(String s, String prefix) {
    return has_prefix(s, prefix) ? sub(s, static_cast<std::size_t>(prefix.len)) : s;
}
String trim_right(String s, String cutset) {
    if (s.len == 0 || cutset.len == 0) return s;
    return piece(s, text::trim_right(s.view(), cutset.view()));
}
String trim_right_func(String s, text::RunePredicate f) {
    return piece(s, text::trim_right_func(s.view(), f));
}
String trim_space(String s) { return piece(s, text::trim_space(s.view())); }
String trim_suffix(String s, String suffix) {
    // Only the length shrinks, as the start of the string stays where it was.
    return has_suffix(s, suffix) ? String{s.ptr, s.len - suffix.len} : s;
}

// ---------------------------------------------------------------------------
// Builder

void Builder::copy_check() {
    // The first write records the address of this Builder. A copy made later carries the address
    // of the original, so its next write sees a mismatch and panics instead of writing into a
    // shared buffer. Copying before the first write passes, since addr is still null.
    if (addr == nullptr) {
        addr = this;
    } else if (addr != this) {
        panic_value("strings: illegal use of non-zero Builder copied by value");
    }
}

// Hands out the bytes of the buffer without copying them.
String Builder::string() const { return {buf.ptr, buf.len}; }
Int Builder::len() const { return buf.len; }
Int Builder::cap() const { return buf.cap; }

// Drops the buffer rather than setting its length to 0, because strings returned earlier still
// point into it and would be overwritten by new writes. Clearing addr lets a copied Builder be
// used again after a reset.
void Builder::reset() {
    addr = nullptr;
    buf = {};
}

// Makes room for n more bytes without changing the length. The copy check comes first, so a copied
// Builder panics with that message even when n is negative as well.
void Builder::grow(Int n) {
    copy_check();
    if (n < 0) panic_value("strings.Builder.Grow: negative count");
    // For a length of 6, a capacity of 8 and n = 5, the free 2 bytes are too few and the new
    // capacity is 2 * 8 + 5 = 21. As the length never exceeds the old capacity, that leaves at
    // least n bytes free.
    if (buf.cap - buf.len < n) {
        // Go grows to 2*cap + n, copying what is there.
        Int cap = 2 * buf.cap + n;
        auto* p = static_cast<std::uint8_t*>(go::alloc_atomic(static_cast<std::size_t>(cap)));
        if (buf.len > 0) std::memcpy(p, buf.ptr, static_cast<std::size_t>(buf.len));
        buf = {p, buf.len, cap};
    }
}

// Appending has no failure result here, so the count is the full length and the flag is true. The
// other write functions report success the same way.
std::tuple<Int, bool> Builder::write(go::Slice<std::uint8_t> p) {
    copy_check();
    buf = append_bytes(buf, view(p));
    return {p.len, true};
}

bool Builder::write_byte(std::uint8_t c) {
    copy_check();
    buf = append_bytes(buf, {reinterpret_cast<const char*>(&c), 1});
    return true;
}

std::tuple<Int, bool> Builder::write_rune(Rune r) {
    copy_check();
    // Four bytes hold the longest UTF-8 sequence. The count returned is in bytes, not runes.
    std::uint8_t tmp[4];
    int n = utf8::encode(tmp, r);
    buf = append_bytes(buf, {reinterpret_cast<const char*>(tmp), static_cast<std::size_t>(n)});
    return {n, true};
}

std::tuple<Int, bool> Builder::write_string(String s) {
    copy_check();
    buf = append_bytes(buf, s.view());
    return {s.len, true};
}

// ---------------------------------------------------------------------------
// Replacer

Replacer::Replacer(StringSlice oldnew) : m_pairs(oldnew) {
    // Strings at even indexes are old texts, each followed by its replacement, so an odd count
    // would leave the last one without a partner.
    if (oldnew.len % 2 == 1) panic_value("strings.NewReplacer: odd argument count");
}

// Walks s once and, at each position, takes the first matching pair in argument order, not the
// longest: with "a" to "1" listed before "aa" to "2", "aa" becomes "11". Replaced text goes
// straight to out and is not searched again.
std::string Replacer::replace_text(std::string_view s) const {
    std::string out;
    out.reserve(s.size());
    Int pairs = m_pairs.len / 2;
    bool prev_empty = false;  // the last match, at this position, was of an empty old string
    // The bound includes s.size() so that an empty old string can also match after the last byte.
    // With "" to "-", "ab" becomes "-a-b-".
    for (std::size_t i = 0; i <= s.size();) {
        // The earliest pair whose old string matches at i; an empty one may
        // not match twice in a row at the same place.
        Int k = 0;
        for (; k < pairs; ++k) {
            const String& o = m_pairs[2 * k];
            if (o.len == 0 ? !prev_empty : s.substr(i).starts_with(o.view())) break;
        }
        if (k < pairs) {
            const String& o = m_pairs[2 * k];
            out.append(m_pairs[2 * k + 1].view());
            i += static_cast<std::size_t>(o.len);
            // An empty match does not move i, so without this flag the same pair would match here
            // forever. The next round passes over empty old strings but still tries the others at
            // this position.
            prev_empty = o.len == 0;
            continue;
        }
        prev_empty = false;
        // At the end position there is no byte left to copy, and the step below ends the loop.
        if (i < s.size()) out += s[i];  // bytewise, as Go steps
        ++i;
    }
    return out;
}

String Replacer::replace(String s) const {
    std::string out = replace_text(s.view());
    // Compares the texts, so s is also returned when the replacements happened to reproduce it.
    if (out == s.view()) return s;
    return make_string(out);
}

}  // namespace goi::stdlib::strings
