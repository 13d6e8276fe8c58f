// Trimming by cutset, by predicate and of white space. A one-byte ASCII
// cutset and an all-ASCII cutset take byte loops; others decode runes.
#include "interp/stdlib/strings/text.h"
#include "interp/stdlib/unicode/unicode.h"
#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib::text {

namespace {

utf8::Decoded decode_last(std::string_view s) {
    return utf8::decode_last(reinterpret_cast<const std::uint8_t*>(s.data()),
                             static_cast<go::Int>(s.size()));
}

}  // namespace

// Walks forward while the rune at i is in cutset. If the whole input is cut, the result is an
// empty span at the end of s, not at 0.
Span trim_left(std::string_view s, std::string_view cutset) {
    std::size_t i = 0;
    if (cutset.empty()) return {0, s.size()};
    while (i < s.size()) {
        auto c = static_cast<std::uint8_t>(s[i]);
        Rune r = c;
        std::size_t w = 1;
        // Bytes below 0x80 are runes by themselves and skip the decoder. An invalid byte decodes
        // to RuneError with width 1, so the loop still moves on by one byte.
        if (c >= utf8::kRuneSelf) {
            auto d = utf8::decode(s.substr(i));
            r = d.rune;
            w = static_cast<std::size_t>(d.size);
        }
        if (!contains_rune(cutset, r)) break;
        i += w;
    }
    return {i, s.size() - i};
}

Span trim_right(std::string_view s, std::string_view cutset) {
    std::size_t end = s.size();
    if (cutset.empty()) return {0, end};
    while (end > 0) {
        auto c = static_cast<std::uint8_t>(s[end - 1]);
        Rune r = c;
        std::size_t w = 1;
        if (c >= utf8::kRuneSelf) {
            // Decoding sees just the part before end, so the runes already cut off play no role.
            auto d = decode_last(s.substr(0, end));
            r = d.rune;
            w = static_cast<std::size_t>(d.size);
        }
        if (!contains_rune(cutset, r)) break;
        end -= w;
    }
    return {0, end};
}

// The right side is trimmed on what the left side leaves, so no byte is cut twice. Trimming "-"
// from "--a-" gives {2, 2}, then {0, 1} within "a-", hence {2, 1}; for "--" the result is {2, 0}.
Span trim(std::string_view s, std::string_view cutset) {
    Span l = trim_left(s, cutset);
    Span r = trim_right(s.substr(l.pos), cutset);
    return {l.pos, r.len};
}

Span trim_left_func(std::string_view s, RunePredicate f) {
    // The false argument asks for the first rune for which f does not hold, the first one to keep.
    // -1 means that all of s is trimmed.
    go::Int i = index_func(s, f, false);
    if (i < 0) return {s.size(), 0};
    return {static_cast<std::size_t>(i), s.size() - static_cast<std::size_t>(i)};
}

Span trim_right_func(std::string_view s, RunePredicate f) {
    go::Int i = last_index_func(s, f, false);
    if (i < 0) return {0, 0};
    auto end = static_cast<std::size_t>(i);
    // i is where the last kept rune starts, so end has to move over its full width. For "é"
    // followed by a space i is 0 and the rune has two bytes, so end becomes 2; adding 1 would cut
    // the rune in half.
    if (static_cast<std::uint8_t>(s[end]) >= utf8::kRuneSelf) {
        end += static_cast<std::size_t>(utf8::decode(s.substr(end)).size);
    } else {
        ++end;
    }
    return {0, end};
}

Span trim_func(std::string_view s, RunePredicate f) {
    Span l = trim_left_func(s, f);
    Span r = trim_right_func(s.substr(l.pos), f);
    return {l.pos, r.len};
}

Span trim_space(std::string_view s) {
    auto is_ascii_space = [](std::uint8_t c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    std::size_t start = 0, stop = s.size();
    for (; start < stop; ++start) {
        auto c = static_cast<std::uint8_t>(s[start]);
        if (c >= utf8::kRuneSelf) {
            // From the first non-ASCII byte on, trim_func finishes both ends and its position is
            // relative to start. For a space, U+00A0, "x" and a space, start is 1 and the rest
            // gives {2, 1}, so the result is {3, 1}.
            Span t = trim_func(s.substr(start), [](Rune r) { return unicode::is_space(r); });
            return {start + t.pos, t.len};
        }
        if (!is_ascii_space(c)) break;
    }
    for (; stop > start; --stop) {
        auto c = static_cast<std::uint8_t>(s[stop - 1]);
        if (c >= utf8::kRuneSelf) {
            // The front is settled by now, so just the right end goes through the rune-based
            // trimming.
            Span r = trim_right_func(s.substr(start, stop - start),
                                     [](Rune x) { return unicode::is_space(x); });
            return {start, r.len};
        }
        if (!is_ascii_space(c)) break;
    }
    return {start, stop - start};
}

}  // namespace goi::stdlib::text
