// Go's bytes package: the shared text algorithms with Go's slice results,
// including which results are nil and how far each piece's capacity reaches.
#include "interp/stdlib/strings/bytes.h"

#include <cstring>

#include "interp/stdlib/unicode/unicode.h"
#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib::bytes {

namespace {

// s[pos:pos+len], keeping the capacity that reaches to the end of s's array.
Bytes slice(Bytes s, std::size_t pos, std::size_t len) {
    // A nil slice stays nil, which also avoids offsetting a null pointer.
    if (s.ptr == nullptr) return {};
    return {s.ptr + pos, static_cast<Int>(len), s.cap - static_cast<Int>(pos)};
}

// s[pos:pos+len:pos+len].
Bytes slice3(Bytes s, std::size_t pos, std::size_t len) {
    Bytes b = slice(s, pos, len);
    // With no spare capacity, an append to the piece must move to a new array instead of
    // overwriting the bytes that follow it in s.
    b.cap = b.len;
    return b;
}

Bytes sub(Bytes s, text::Span sp) { return slice(s, sp.pos, sp.len); }

BytesSlice make_pieces(std::size_t n) {
    // go::alloc is used where the block holds pointers, as these slices do; byte and rune arrays
    // use alloc_atomic.
    auto* p = static_cast<Bytes*>(go::alloc(n * sizeof(Bytes)));
    return {p, static_cast<Int>(n), static_cast<Int>(n)};
}

// A new slice holding out; nil_when_empty gives Go's append([]byte(nil), ...).
Bytes fresh(const std::string& out, bool nil_when_empty = false) {
    if (out.empty() && nil_when_empty) return {};
    return make_bytes(out);
}

// Go's genSplit / explode for slices, with their capacities.
BytesSlice gen_split(Bytes s, Bytes sep, Int n, bool after) {
    // A limit of zero gives nil, while a negative one means no limit.
    if (n == 0) return {};
    std::string_view v = view(s), sv = view(sep);
    if (sv.empty()) {
        // Each piece takes at least one byte, so s.len pieces are always enough.
        if (n <= 0) n = s.len;
        std::vector<Bytes> parts;
        std::size_t i = 0;
        while (i < v.size()) {
            // The last permitted piece takes everything left: "abc" with n = 2 gives "a" and "bc".
            // Without a limit, an ASCII string also ends here, so its last piece keeps the
            // capacity of s, while a final multi-byte rune goes through slice3.
            if (static_cast<Int>(parts.size()) + 1 >= n) {
                parts.push_back(slice(s, i, v.size() - i));
                i = v.size();
                break;
            }
            // Stepping by the decoded width keeps a multi-byte rune in one piece.
            auto size = static_cast<std::size_t>(utf8::decode(v.substr(i)).size);
            parts.push_back(slice3(s, i, size));
            i += size;
        }
        BytesSlice out = make_pieces(parts.size());
        for (std::size_t k = 0; k < parts.size(); ++k) out.ptr[k] = parts[k];
        return out;
    }
    auto spans = text::split(v, sv, n, after);
    BytesSlice out = make_pieces(spans.size());
    for (std::size_t k = 0; k < spans.size(); ++k) {
        // Only the last piece keeps the capacity reaching to the end of the array; nothing of s
        // lies between it and that spare room.
        bool rest = k + 1 == spans.size();
        out.ptr[k] =
            rest ? slice(s, spans[k].pos, spans[k].len) : slice3(s, spans[k].pos, spans[k].len);
    }
    return out;
}

// Unlike gen_split, this limits the capacity of the last piece as well.
BytesSlice field_pieces(Bytes s, const std::vector<text::Span>& spans) {
    BytesSlice out = make_pieces(spans.size());
    for (std::size_t k = 0; k < spans.size(); ++k)
        out.ptr[k] = slice3(s, spans[k].pos, spans[k].len);
    return out;
}

}  // namespace

Int compare(Bytes a, Bytes b) { return text::compare(view(a), view(b)); }
bool contains(Bytes b, Bytes sub) { return text::index(view(b), view(sub)) >= 0; }
bool contains_any(Bytes b, String chars) { return text::index_any(view(b), chars.view()) >= 0; }
bool contains_rune(Bytes b, Rune r) { return text::index_rune(view(b), r) >= 0; }
Int count(Bytes s, Bytes sep) { return text::count(view(s), view(sep)); }

std::tuple<Bytes, Bytes, bool> cut(Bytes s, Bytes sep) {
    Int i = text::index(view(s), view(sep));
    // Without a match the first result is s itself, not a copy, and the second is nil.
    if (i < 0) return {s, Bytes{}, false};
    auto at = static_cast<std::size_t>(i);
    auto rest = at + static_cast<std::size_t>(sep.len);
    // For "k=v" cut at "=", at is 1 and rest is 2. Both halves alias s, and the first keeps the
    // full capacity, so appending to it overwrites the separator and then the second half.
    return {slice(s, 0, at), slice(s, rest, static_cast<std::size_t>(s.len) - rest), true};
}

// Compares contents only, so a nil slice equals an empty one.
bool equal(Bytes a, Bytes b) { return view(a) == view(b); }
bool equal_fold(Bytes s, Bytes t) { return text::equal_fold(view(s), view(t)); }
BytesSlice fields(Bytes s) { return field_pieces(s, text::fields(view(s))); }
BytesSlice fields_func(Bytes s, text::RunePredicate f) {
    return field_pieces(s, text::fields_func(view(s), f));
}
bool has_prefix(Bytes s, Bytes prefix) { return view(s).starts_with(view(prefix)); }
bool has_suffix(Bytes s, Bytes suffix) { return view(s).ends_with(view(suffix)); }
Int index(Bytes s, Bytes sep) { return text::index(view(s), view(sep)); }
Int index_any(Bytes s, String chars) { return text::index_any(view(s), chars.view()); }
Int index_byte(Bytes b, std::uint8_t c) { return text::index_byte(view(b), c); }
Int index_func(Bytes s, text::RunePredicate f) { return text::index_func(view(s), f); }
Int index_rune(Bytes s, Rune r) { return text::index_rune(view(s), r); }

Bytes join(BytesSlice s, Bytes sep) {
    // No elements give an allocated empty slice, whereas a single empty element gives nil through
    // append_bytes below.
    if (s.len == 0) return make_bytes(0);
    // A single element is still copied, so the result never shares its array.
    if (s.len == 1) return append_bytes(Bytes{}, view(s[0]));
    std::string out;
    for (Int i = 0; i < s.len; ++i) {
        if (i > 0) out.append(view(sep));
        out.append(view(s[i]));
    }
    return make_bytes(out);
}

Int last_index(Bytes s, Bytes sep) { return text::last_index(view(s), view(sep)); }
Int last_index_any(Bytes s, String chars) { return text::last_index_any(view(s), chars.view()); }
Int last_index_byte(Bytes s, std::uint8_t c) { return text::last_index_byte(view(s), c); }
Int last_index_func(Bytes s, text::RunePredicate f) { return text::last_index_func(view(s), f); }

// Go's Map writes into a buffer of len(s) bytes and, when a rune does not
// fit, moves to one of twice the size plus UTFMax; the result is the buffer
// cut to length, so its capacity is that buffer's size.
Bytes map(text::RuneMapping mapping, Bytes s) {
    Int max = s.len, n = 0;
    auto* buf = static_cast<std::uint8_t*>(go::alloc_atomic(static_cast<std::size_t>(max)));
    for (Int i = 0; i < s.len;) {
        auto d = utf8::decode(s.ptr + i, s.len - i);
        Rune r = mapping(d.rune);
        // A negative result from the mapping drops the rune.
        if (r >= 0) {
            // Encoding goes to a scratch array first, because the width must be known before
            // checking for room.
            std::uint8_t enc[utf8::kUtfMax];
            int w = utf8::encode(enc, r);
            if (n + w > max) {
                // One growth is always enough: n is at most the old max, and the new size adds
                // kUtfMax to twice that. A 1-byte input mapped to a 3-byte rune moves from 1 to 1
                // * 2 + 4 = 6.
                max = max * 2 + utf8::kUtfMax;
                auto* nb =
                    static_cast<std::uint8_t*>(go::alloc_atomic(static_cast<std::size_t>(max)));
                if (n > 0) std::memcpy(nb, buf, static_cast<std::size_t>(n));
                buf = nb;
            }
            std::memcpy(buf + n, enc, static_cast<std::size_t>(w));
            n += w;
        }
        // Advances by the width read, which can differ from the width written.
        i += d.size;
    }
    return {buf, n, max};
}

Bytes repeat(Bytes b, Int count) { return fresh(text::repeat(view(b), count, "bytes")); }

Bytes replace(Bytes s, Bytes old_s, Bytes new_s, Int n) {
    Int m = 0;
    // Counting is skipped when nothing could change. m only tells whether there is a match; the
    // limit n is applied by text::replace.
    if (!equal(old_s, new_s) && n != 0) m = text::count(view(s), view(old_s));
    if (m == 0) return append_bytes(Bytes{}, view(s));  // append([]byte(nil), s...)
    // Once something matched, the result is non-nil even if every byte was removed, unlike the
    // copy above, which is nil for an empty s.
    return fresh(text::replace(view(s), view(old_s), view(new_s), n));
}
Bytes replace_all(Bytes s, Bytes old_s, Bytes new_s) { return replace(s, old_s, new_s, -1); }

go::Slice<Rune> runes(Bytes s) {
    // Sizes the array exactly, so utf8::count must agree with the decode loop on how many runes
    // there are, invalid bytes included; the loop does no bounds check on p.
    Int n = utf8::count(s.ptr, s.len);
    auto* p = static_cast<Rune*>(go::alloc_atomic(static_cast<std::size_t>(n) * sizeof(Rune)));
    Int k = 0;
    for (Int i = 0; i < s.len;) {
        auto d = utf8::decode(s.ptr + i, s.len - i);
        p[k++] = d.rune;
        i += d.size;
    }
    return {p, n, n};
}

// The four split forms differ only in the limit and in whether each piece keeps its separator.
BytesSlice split(Bytes s, Bytes sep) { return gen_split(s, sep, -1, false); }
BytesSlice split_after(Bytes s, Bytes sep) { return gen_split(s, sep, -1, true); }
BytesSlice split_after_n(Bytes s, Bytes sep, Int n) { return gen_split(s, sep, n, true); }
BytesSlice split_n(Bytes s, Bytes sep, Int n) { return gen_split(s, sep, n, false); }

namespace {

bool is_ascii(Bytes s) {
    for (std::uint8_t c : s)
        if (c >= 0x80) return false;
    return true;
}

// ToUpper/ToLower of ASCII input: a copy (append([]byte(""), s...)) when no
// letter changes, else a slice of exactly len(s).
Bytes ascii_case(Bytes s, std::uint8_t lo, std::uint8_t hi, int delta) {
    bool change = false;
    for (std::uint8_t c : s) change = change || (c >= lo && c <= hi);
    if (!change) {
        // The base is an allocated empty slice rather than Bytes{}, since append_bytes hands back
        // its base for an empty s.
        Bytes empty{static_cast<std::uint8_t*>(go::alloc_atomic(0)), 0, 0};
        return append_bytes(empty, view(s));
    }
    Bytes out = make_bytes(s.len);
    for (Int i = 0; i < s.len; ++i) {
        std::uint8_t c = s[i];
        // delta is 32 for lowering and -32 for raising: 'G' (71) becomes 'g' (103).
        out.ptr[i] = (c >= lo && c <= hi) ? static_cast<std::uint8_t>(c + delta) : c;
    }
    return out;
}

}  // namespace

Bytes title(Bytes s) {
    // Title's word-start test, through Map.
    auto is_separator = [](Rune r) {
        // Any ASCII character but a letter, digit or underscore starts a new word, so "don't"
        // becomes "Don'T".
        if (r <= 0x7F)
            return !((r >= '0' && r <= '9') || (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z') ||
                     r == '_');
        if (unicode::is_letter(r) || unicode::is_digit(r)) return false;
        // Beyond ASCII only spaces separate words; other punctuation there does not.
        return unicode::is_space(r);
    };
    // Starting from a space makes the first rune a word start. This state relies on map calling
    // the function once per rune, in order.
    Rune prev = ' ';
    return map(
        [&](Rune r) {
            bool start = is_separator(prev);
            // Stores the rune as read, not its title form.
            prev = r;
            return start ? unicode::to_title(r) : r;
        },
        s);
}
Bytes to_lower(Bytes s) {
    // ASCII case changes keep the length, so the result can be sized up front. Other text goes
    // through map, where a rune's width may change.
    if (is_ascii(s)) return ascii_case(s, 'A', 'Z', 'a' - 'A');
    return map([](Rune r) { return unicode::to_lower(r); }, s);
}
Bytes to_title(Bytes s) {
    return map([](Rune r) { return unicode::to_title(r); }, s);
}
Bytes to_upper(Bytes s) {
    if (is_ascii(s)) return ascii_case(s, 'a', 'z', 'A' - 'a');
    return map([](Rune r) { return unicode::to_upper(r); }, s);
}
Bytes to_valid_utf8(Bytes s, Bytes replacement) {
    // Leaves room for one replacement; further ones grow through append_bytes.
    Int cap = s.len + replacement.len;
    Bytes out{static_cast<std::uint8_t*>(go::alloc_atomic(static_cast<std::size_t>(cap))), 0, cap};
    bool invalid = false;  // the previous byte was invalid
    for (Int i = 0; i < s.len;) {
        auto d = utf8::decode(s.ptr + i, s.len - i);
        // A width of 1 on a non-ASCII byte marks bad encoding. Testing the rune alone would not
        // do, as a properly encoded U+FFFD is 3 bytes long and must be kept.
        if (s[i] >= 0x80 && d.size == 1) {
            // A run of bad bytes yields one replacement: 'a', 0xFF, 0xFE, 'b' with "?" gives
            // "a?b".
            if (!invalid) out = append_bytes(out, view(replacement));
            invalid = true;
        } else {
            out = append_bytes(
                out, view(s).substr(static_cast<std::size_t>(i), static_cast<std::size_t>(d.size)));
            invalid = false;
        }
        i += d.size;
    }
    return out;
}

Bytes to_upper_special(unicode::SpecialCase c, Bytes s) {
    return map([c](Rune r) { return unicode::special_to_upper(c, r); }, s);
}
Bytes to_lower_special(unicode::SpecialCase c, Bytes s) {
    return map([c](Rune r) { return unicode::special_to_lower(c, r); }, s);
}
Bytes to_title_special(unicode::SpecialCase c, Bytes s) {
    return map([c](Rune r) { return unicode::special_to_title(c, r); }, s);
}

// Trimming from the left returns nil once nothing is left, as Go does.
Bytes trim(Bytes s, String cutset) {
    if (s.len == 0) return {};
    // Nothing to trim, so s itself is returned with its capacity.
    if (cutset.len == 0) return s;
    text::Span l = text::trim_left(view(s), cutset.view());
    if (l.len == 0) return {};
    text::Span r = text::trim_right(view(s).substr(l.pos), cutset.view());
    // r was measured in the text after l.pos, so only its length is used. Trimming "x" from
    // "xxabx" gives l.pos 2 and r.len 2, hence "ab".
    return slice(s, l.pos, r.len);
}
Bytes trim_left(Bytes s, String cutset) {
    if (s.len == 0) return {};
    if (cutset.len == 0) return s;
    text::Span l = text::trim_left(view(s), cutset.view());
    if (l.len == 0) return {};
    return sub(s, l);
}
Bytes trim_right(Bytes s, String cutset) {
    // An empty s comes back as it is, and a slice trimmed down to nothing stays non-nil, unlike in
    // trim_left.
    if (s.len == 0 || cutset.len == 0) return s;
    return sub(s, text::trim_right(view(s), cutset.view()));
}
Bytes trim_left_func(Bytes s, text::RunePredicate f) {
    text::Span l = text::trim_left_func(view(s), f);
    if (l.len == 0) return {};
    return sub(s, l);
}
Bytes trim_right_func(Bytes s, text::RunePredicate f) {
    return sub(s, text::trim_right_func(view(s), f));
}
// When the left pass removes everything it returns nil, and the right pass keeps it nil through
// slice.
Bytes trim_func(Bytes s, text::RunePredicate f) { return trim_right_func(trim_left_func(s, f), f); }
Bytes trim_space(Bytes s) {
    text::Span sp = text::trim_space(view(s));
    if (sp.len == 0) return {};
    return sub(s, sp);
}
Bytes trim_prefix(Bytes s, Bytes prefix) {
    if (!has_prefix(s, prefix)) return s;
    // Removing all of s leaves an empty slice that is not nil.
    return slice(s, static_cast<std::size_t>(prefix.len),
                 static_cast<std::size_t>(s.len - prefix.len));
}
Bytes trim_suffix(Bytes s, Bytes suffix) {
    if (!has_suffix(s, suffix)) return s;
    // The capacity still covers the suffix, so an append to the result overwrites it in the
    // caller's array.
    return slice(s, 0, static_cast<std::size_t>(s.len - suffix.len));
}

}  // namespace goi::stdlib::bytes
