// Go strings: concatenation, comparison, conversions, UTF-8 decoding and
// encoding with Go's treatment of invalid input.
#include "interp/runtime/strings.h"

#include <cstring>

#include "interp/runtime/heap.h"
#include "interp/runtime/slice.h"

namespace go {

namespace {

// Text holds no pointers, so it can live in atomic memory that the collector does not scan.
std::uint8_t* alloc_bytes(std::int64_t n) {
    return static_cast<std::uint8_t*>(alloc_atomic(static_cast<std::size_t>(n)));
}

}  // namespace

// When one side is empty the other is returned with its storage shared, which is sound because
// strings are immutable.
String concat(String a, String b) {
    if (a.len == 0) return b;
    if (b.len == 0) return a;
    std::uint8_t* p = alloc_bytes(a.len + b.len);
    std::memcpy(p, a.ptr, static_cast<std::size_t>(a.len));
    std::memcpy(p + a.len, b.ptr, static_cast<std::size_t>(b.len));
    return {p, a.len + b.len};
}

// The first pass adds up the lengths and remembers the last non-empty part; the second copies into
// a single buffer of exactly that size.
String concat_n(const String* parts, int n) {
    std::int64_t total = 0;
    int nonempty = 0, last = -1;
    for (int i = 0; i < n; ++i) {
        total += parts[i].len;
        if (parts[i].len) ++nonempty, last = i;
    }
    if (nonempty == 0) return {};
    if (nonempty == 1) return parts[last];  // strings are immutable: share it
    std::uint8_t* p = alloc_bytes(total);
    std::int64_t at = 0;
    for (int i = 0; i < n; ++i) {
        // An empty part may have a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (parts[i].len) std::memcpy(p + at, parts[i].ptr, static_cast<std::size_t>(parts[i].len));
        at += parts[i].len;
    }
    return {p, total};
}

// The common prefix decides first and the length only breaks a tie, so "ab" sorts after "a".
// memcmp compares unsigned bytes, which puts 0xFF above the ASCII letters.
int compare(String a, String b) {
    std::int64_t n = a.len < b.len ? a.len : b.len;
    // Equal pointers mean the shared prefix is the same memory, so only the lengths can differ.
    if (n > 0 && a.ptr != b.ptr) {
        int c = std::memcmp(a.ptr, b.ptr, static_cast<std::size_t>(n));
        if (c) return c < 0 ? -1 : 1;
    }
    return a.len < b.len ? -1 : (a.len > b.len ? 1 : 0);
}

Slice<std::uint8_t> string_to_bytes(String s) {
    Slice<std::uint8_t> b;
    if (s.len == 0) {
        // Go's []byte("") is a non-nil empty slice.
        b.ptr = alloc_bytes(0);
        return b;
    }
    // The whole size class becomes capacity that a program can see: "hello" has length 5 and
    // capacity 8.
    std::int64_t cap = static_cast<std::int64_t>(round_up_size(static_cast<std::size_t>(s.len)));
    b.ptr = alloc_bytes(cap);
    std::memcpy(b.ptr, s.ptr, static_cast<std::size_t>(s.len));
    b.len = s.len;
    b.cap = cap;
    return b;
}

// Copies, so later writes through p cannot change the string. For n of zero or less p is not
// touched.
String bytes_to_string(const std::uint8_t* p, std::int64_t n) {
    if (n <= 0) return {};
    std::uint8_t* d = alloc_bytes(n);
    std::memcpy(d, p, static_cast<std::size_t>(n));
    return {d, n};
}

// Malformed input consumes exactly one byte, whatever the lead byte promised, so decoding resumes
// at the next byte. Size 0 is returned only when no input is left; callers that loop while bytes
// remain therefore always advance.
DecodedRune decode_rune(const std::uint8_t* p, std::int64_t n) {
    if (n <= 0) return {kRuneError, 0};
    std::uint8_t c0 = p[0];
    if (c0 < 0x80) return {c0, 1};
    // Lead byte: width and the accepted range of the second byte.
    int width;
    std::uint8_t lo = 0x80, hi = 0xBF;
    std::int32_t r;
    // 0xC0 and 0xC1 are left out and fall through to the error, since they could only encode
    // values below 0x80 in two bytes.
    if (c0 >= 0xC2 && c0 <= 0xDF) {
        width = 2;
        r = c0 & 0x1F;
    } else if (c0 >= 0xE0 && c0 <= 0xEF) {
        width = 3;
        r = c0 & 0x0F;
        // A smaller second byte would spell a value below 0x800, which has a shorter encoding. The
        // 0x90 limit after 0xF0 does the same for values below 0x10000.
        if (c0 == 0xE0) lo = 0xA0;
        if (c0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (c0 >= 0xF0 && c0 <= 0xF4) {
        width = 4;
        r = c0 & 0x07;
        if (c0 == 0xF0) lo = 0x90;
        if (c0 == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
    } else {
        return {kRuneError, 1};
    }
    // A sequence cut off by the end of input is an error of width 1, so the two bytes E2 82 decode
    // as two errors.
    if (n < width) return {kRuneError, 1};
    if (p[1] < lo || p[1] > hi) return {kRuneError, 1};
    // Each continuation byte adds six bits: C3 A9 starts with r = 3 and gives (3 << 6) | 0x29 =
    // 0xE9.
    r = (r << 6) | (p[1] & 0x3F);
    for (int i = 2; i < width; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF) return {kRuneError, 1};
        r = (r << 6) | (p[i] & 0x3F);
    }
    return {r, width};
}

// Must agree with encode_rune for every value, because runes_to_string allocates from these
// lengths and then writes without bounds checks. Negative, surrogate and too large values count 3,
// the width of U+FFFD.
int rune_len(std::int32_t r) {
    if (r < 0) return 3;
    if (r < 0x80) return 1;
    if (r < 0x800) return 2;
    if (r >= 0xD800 && r <= 0xDFFF) return 3;
    if (r < 0x10000) return 3;
    if (r <= kMaxRune) return 4;
    return 3;
}

// The caller provides the room: rune_len(r) bytes are written, at most 4.
int encode_rune(std::uint8_t* d, std::int32_t r) {
    if (r >= 0 && r < 0x80) {
        d[0] = static_cast<std::uint8_t>(r);
        return 1;
    }
    // The replacement happens before the width is chosen, so an invalid rune leaves through the
    // three-byte branch as EF BF BD.
    if (r < 0 || r > kMaxRune || (r >= 0xD800 && r <= 0xDFFF)) r = kRuneError;
    if (r < 0x800) {
        d[0] = static_cast<std::uint8_t>(0xC0 | (r >> 6));
        d[1] = static_cast<std::uint8_t>(0x80 | (r & 0x3F));
        return 2;
    }
    if (r < 0x10000) {
        d[0] = static_cast<std::uint8_t>(0xE0 | (r >> 12));
        d[1] = static_cast<std::uint8_t>(0x80 | ((r >> 6) & 0x3F));
        d[2] = static_cast<std::uint8_t>(0x80 | (r & 0x3F));
        return 3;
    }
    // 0x1F600 becomes F0 9F 98 80: three bits go in the lead byte and six in each of the others.
    d[0] = static_cast<std::uint8_t>(0xF0 | (r >> 18));
    d[1] = static_cast<std::uint8_t>(0x80 | ((r >> 12) & 0x3F));
    d[2] = static_cast<std::uint8_t>(0x80 | ((r >> 6) & 0x3F));
    d[3] = static_cast<std::uint8_t>(0x80 | (r & 0x3F));
    return 4;
}

std::int64_t rune_count(String s) {
    std::int64_t n = 0;
    for (std::int64_t i = 0; i < s.len; ++n) {
        // ASCII bytes are counted without calling the decoder.
        if (s.ptr[i] < 0x80) {
            ++i;
            continue;
        }
        i += decode_rune(s.ptr + i, s.len - i).size;
    }
    return n;
}

// Counting and filling step through the string with the same decoding rules, so k ends at n and
// the writes stay inside the array.
Slice<std::int32_t> string_to_runes(String s) {
    std::int64_t n = rune_count(s);
    Slice<std::int32_t> out;
    // Capacity follows the size class in bytes: three runes need 12 bytes, which round to 16 and
    // give capacity 4.
    std::int64_t cap = static_cast<std::int64_t>(round_up_size(static_cast<std::size_t>(n) * 4) / 4);
    out.ptr = static_cast<std::int32_t*>(alloc_atomic(static_cast<std::size_t>(cap) * 4));
    out.len = n;
    out.cap = cap;
    std::int64_t k = 0;
    for (std::int64_t i = 0; i < s.len;) {
        DecodedRune d = decode_rune(s.ptr + i, s.len - i);
        out.ptr[k++] = d.rune;
        i += d.size;
    }
    return out;
}

String runes_to_string(const std::int32_t* p, std::int64_t n) {
    std::int64_t total = 0;
    for (std::int64_t i = 0; i < n; ++i) total += rune_len(p[i]);
    if (total == 0) return {};
    std::uint8_t* d = alloc_bytes(total);
    std::int64_t at = 0;
    for (std::int64_t i = 0; i < n; ++i) at += encode_rune(d + at, p[i]);
    return {d, total};
}

String rune_to_string(std::int64_t r) {
    // The range is checked on the 64-bit value before narrowing; 1 << 40 cut to 32 bits would
    // otherwise turn into rune 0. Surrogates pass here and are replaced by encode_rune.
    std::int32_t rr = (r < 0 || r > kMaxRune) ? kRuneError : static_cast<std::int32_t>(r);
    std::uint8_t buf[4];
    int n = encode_rune(buf, rr);
    // buf lives on the stack, so the result has to be a copy.
    return bytes_to_string(buf, n);
}

}  // namespace go
