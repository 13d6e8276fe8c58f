// Substring and rune search. Index uses glibc's memmem (a two-way search,
// linear in the worst case) behind a memchr for one-byte needles.
#include "interp/stdlib/strings/search.h"

#include <cstring>

#include "interp/stdlib/unicode/unicode.h"
#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib::text {

namespace {

// Decodes the rune that starts at byte i. Callers keep i below s.size(), as substr throws when i
// is past the end.
utf8::Decoded decode_at(std::string_view s, std::size_t i) { return utf8::decode(s.substr(i)); }

// Decodes the rune that ends s. Backward scans pass the prefix s.substr(0, i) and subtract the
// returned size from i, which puts i on the first byte of that rune.
utf8::Decoded decode_last(std::string_view s) {
    return utf8::decode_last(reinterpret_cast<const std::uint8_t*>(s.data()),
                             static_cast<go::Int>(s.size()));
}

// A bitmap of ASCII bytes, when every byte of chars is ASCII.
struct AsciiSet {
    // One bit for each byte value, 32 to a word: 'a' is 97, so it sits in word 97 >> 5 = 3 at bit
    // 97 & 31 = 1. Words 4 to 7 stay zero because make_ascii_set refuses bytes from 0x80 up, yet
    // they must exist since contains() is asked about such bytes.
    std::uint32_t bits[8] = {};
    bool contains(std::uint8_t c) const { return (bits[c >> 5] >> (c & 31)) & 1; }
};

// On false the set may be half filled, so a caller must drop it and compare runes instead.
bool make_ascii_set(std::string_view chars, AsciiSet& set) {
    for (char ch : chars) {
        auto c = static_cast<std::uint8_t>(ch);
        if (c >= 0x80) return false;
        set.bits[c >> 5] |= 1u << (c & 31);
    }
    return true;
}

}  // namespace

go::Int index_byte(std::string_view s, std::uint8_t c) {
    if (s.empty()) return -1;  // an empty view may have no data pointer at all
    const void* p = std::memchr(s.data(), c, s.size());
    // The pointer difference is the byte offset; a null result means the byte does not occur.
    return p ? static_cast<const char*>(p) - s.data() : -1;
}

go::Int last_index_byte(std::string_view s, std::uint8_t c) {
    const void* p = s.empty() ? nullptr : memrchr(s.data(), c, s.size());
    return p ? static_cast<const char*>(p) - s.data() : -1;
}

// Offset of the first occurrence of sub, or 0 for an empty sub. Lengths 0 and 1 are handled first
// because the loop below compares the first two bytes of sub before it calls memcmp.
go::Int index(std::string_view s, std::string_view sub) {
    const std::size_t n = sub.size();
    if (n == 0) return 0;
    if (n == 1) return index_byte(s, static_cast<std::uint8_t>(sub[0]));
    if (n > s.size()) return -1;
    // Skip to candidates with memchr on the first byte, which is fast when
    // that byte is rare; once candidates keep failing, the two-way search
    // of memmem bounds the work.
    const char* p = s.data();
    // This cannot wrap below zero, as n > s.size() has already returned.
    const std::size_t last = s.size() - n;  // the last possible start
    const char c0 = sub[0], c1 = sub[1];
    std::size_t i = 0, fails = 0;
    while (i <= last) {
        if (p[i] != c0) {
            // The range covers the starts i + 1 to last, which is last - i bytes. A hit therefore
            // leaves room for all of sub, and p[i + 1] stays inside s.
            const void* q = std::memchr(p + i + 1, c0, last - i);
            if (!q) return -1;
            i = static_cast<std::size_t>(static_cast<const char*>(q) - p);
        }
        if (p[i + 1] == c1 && std::memcmp(p + i, sub.data(), n) == 0)
            return static_cast<go::Int>(i);
        ++i;
        // The allowance for failed candidates grows by one for every 16 bytes passed. Searching
        // "aaaaaaaa" for "ab" fails at starts 0 to 4; the fifth failure exceeds 4 + (5 >> 4) = 4,
        // and memmem takes over from offset 5.
        if (++fails > 4 + (i >> 4) && i <= last) {
            const void* q = memmem(p + i, s.size() - i, sub.data(), n);
            // q is measured from p, not from p + i, so the offset is already relative to the whole
            // of s.
            return q ? static_cast<const char*>(q) - p : -1;
        }
    }
    return -1;
}

// An empty sub matches at the very end, so the result is s.size(), where index() gives 0.
go::Int last_index(std::string_view s, std::string_view sub) {
    if (sub.empty()) return static_cast<go::Int>(s.size());
    if (sub.size() == 1) return last_index_byte(s, static_cast<std::uint8_t>(sub[0]));
    auto i = s.rfind(sub);
    return i == std::string_view::npos ? -1 : static_cast<go::Int>(i);
}

go::Int index_rune(std::string_view s, Rune r) {
    if (r >= 0 && r < utf8::kRuneSelf) return index_byte(s, static_cast<std::uint8_t>(r));
    // RuneError cannot be found by searching for its encoding EF BF BD alone, because invalid
    // bytes decode to it too. The text is decoded rune by rune so that both forms match.
    if (r == utf8::kRuneError) {
        for (std::size_t i = 0; i < s.size();) {
            auto d = decode_at(s, i);
            if (d.rune == utf8::kRuneError) return static_cast<go::Int>(i);
            i += static_cast<std::size_t>(d.size);
        }
        return -1;
    }
    // A value that is not a valid rune has no encoding to look for, so it is reported as not
    // found.
    if (!utf8::valid_rune(r)) return -1;
    std::uint8_t buf[4];
    int n = utf8::encode(buf, r);
    return index(s, {reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n)});
}

bool contains_rune(std::string_view s, Rune r) { return index_rune(s, r) >= 0; }

// With an all-ASCII chars the scan goes byte by byte. That gives the same answer as decoding,
// since every byte of a multi-byte UTF-8 sequence is 0x80 or higher and is not in the set.
go::Int index_any(std::string_view s, std::string_view chars) {
    if (chars.empty()) return -1;
    AsciiSet set;
    if (make_ascii_set(chars, set)) {
        for (std::size_t i = 0; i < s.size(); ++i)
            if (set.contains(static_cast<std::uint8_t>(s[i]))) return static_cast<go::Int>(i);
        return -1;
    }
    for (std::size_t i = 0; i < s.size();) {
        auto d = decode_at(s, i);
        // When d.rune is RuneError, contains_rune also matches an invalid byte within chars.
        if (contains_rune(chars, d.rune)) return static_cast<go::Int>(i);
        i += static_cast<std::size_t>(d.size);
    }
    return -1;
}

go::Int last_index_any(std::string_view s, std::string_view chars) {
    if (chars.empty()) return -1;
    AsciiSet set;
    if (make_ascii_set(chars, set)) {
        // i is one past the byte under test, which lets the unsigned counter stop at 0 without
        // wrapping.
        for (std::size_t i = s.size(); i > 0; --i)
            if (set.contains(static_cast<std::uint8_t>(s[i - 1])))
                return static_cast<go::Int>(i - 1);
        return -1;
    }
    for (std::size_t i = s.size(); i > 0;) {
        auto d = decode_last(s.substr(0, i));
        // Step back before testing, so that i is the start of the rune when it is returned.
        i -= static_cast<std::size_t>(d.size);
        if (contains_rune(chars, d.rune)) return static_cast<go::Int>(i);
    }
    return -1;
}

// With truth false this finds the first rune that f rejects. f sees the runes from left to right
// and is not called again after the answer is known.
go::Int index_func(std::string_view s, RunePredicate f, bool truth) {
    for (std::size_t i = 0; i < s.size();) {
        auto d = decode_at(s, i);
        if (f(d.rune) == truth) return static_cast<go::Int>(i);
        i += static_cast<std::size_t>(d.size);
    }
    return -1;
}

go::Int last_index_func(std::string_view s, RunePredicate f, bool truth) {
    for (std::size_t i = s.size(); i > 0;) {
        auto d = decode_last(s.substr(0, i));
        i -= static_cast<std::size_t>(d.size);
        if (f(d.rune) == truth) return static_cast<go::Int>(i);
    }
    return -1;
}

// An empty sub matches before each rune and at the end, so "h\xc3\xa9" counts 2 + 1 = 3.
go::Int count(std::string_view s, std::string_view sub) {
    if (sub.empty())
        return utf8::count(reinterpret_cast<const std::uint8_t*>(s.data()),
                           static_cast<go::Int>(s.size())) +
               1;
    if (sub.size() == 1) {
        go::Int n = 0;
        for (char c : s) n += c == sub[0];
        return n;
    }
    go::Int n = 0;
    for (;;) {
        go::Int i = index(s, sub);
        if (i < 0) return n;
        ++n;
        // Skipping the whole match keeps occurrences from overlapping: "aa" is counted twice in
        // "aaaa", not three times. It also shortens s on each round, which ends the loop.
        s.remove_prefix(static_cast<std::size_t>(i) + sub.size());
    }
}

// Takes one rune from each side per round. The byte lengths may differ between equal strings, so
// sizes cannot be compared up front.
bool equal_fold(std::string_view s, std::string_view t) {
    while (!s.empty() && !t.empty()) {
        Rune sr, tr;
        if (static_cast<std::uint8_t>(s[0]) < utf8::kRuneSelf) {
            sr = static_cast<std::uint8_t>(s[0]);
            s.remove_prefix(1);
        } else {
            auto d = utf8::decode(s);
            sr = d.rune;
            s.remove_prefix(static_cast<std::size_t>(d.size));
        }
        if (static_cast<std::uint8_t>(t[0]) < utf8::kRuneSelf) {
            tr = static_cast<std::uint8_t>(t[0]);
            t.remove_prefix(1);
        } else {
            auto d = utf8::decode(t);
            tr = d.rune;
            t.remove_prefix(static_cast<std::size_t>(d.size));
        }
        if (tr == sr) continue;
        // From here sr is the smaller rune, which both the ASCII test and the orbit walk rely on.
        // For 'k' and 'K', sr becomes 75 and tr 107 = 75 + 97 - 65, a match.
        if (tr < sr) std::swap(tr, sr);
        if (tr < utf8::kRuneSelf) {
            // ASCII: only letters fold, and only onto each other.
            if (sr >= 'A' && sr <= 'Z' && tr == sr + 'a' - 'A') continue;
            return false;
        }
        // Walk sr's fold orbit looking for tr.
        Rune r = unicode::simple_fold(sr);
        while (r != sr && r < tr) r = unicode::simple_fold(r);
        // The walk stops on reaching or passing tr, or on coming back to sr. Only landing exactly
        // on tr counts as equal.
        if (r == tr) continue;
        return false;
    }
    // At least one side is empty here, so the sizes agree only when both ran out together.
    return s.size() == t.size();
}

// Orders by unsigned byte value, a proper prefix first, and reduces the result to -1, 0 or 1.
go::Int compare(std::string_view a, std::string_view b) {
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace goi::stdlib::text
