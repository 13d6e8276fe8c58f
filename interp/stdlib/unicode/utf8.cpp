// UTF-8 decoding and encoding with Go's treatment of bad input: the accepted
// second-byte range depends on the first byte, which rules out overlong
// forms, surrogates (ED A0..BF) and runes above U+10FFFF (F4 90..).
#include "interp/stdlib/unicode/utf8.h"

#include <string>

#include "interp/runtime/errors.h"
#include "interp/stdlib/strings/host.h"

namespace goi::stdlib::utf8 {

namespace {

// The sequence length announced by a first byte (0: not a valid first byte),
// and the inclusive range its second byte must fall in.
struct Lead {
    // A length of 1 means ASCII, for which lo and hi are unused.
    std::uint8_t len;
    std::uint8_t lo;
    std::uint8_t hi;
};

// The order of the tests matters: E0, ED and F0 need narrower second-byte ranges, so each is
// picked out before the wider comparison that would also accept it.
constexpr Lead lead_of(std::uint8_t b) {
    if (b < 0x80) return {1, 0, 0};
    // Covers continuation bytes, and C0 and C1, which could only begin overlong forms of ASCII.
    if (b < 0xC2) return {0, 0, 0};
    if (b < 0xE0) return {2, 0x80, 0xBF};
    // E0 9F BF would come to 0x7FF, which fits in two bytes, so the second byte has to start at
    // A0.
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b < 0xF0) return {3, 0x80, 0xBF};
    // F0 90 80 80 is 0x10000, the first rune that needs four bytes; a smaller second byte would be
    // overlong.
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b < 0xF4) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

bool is_cont(std::uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

// Bad input has size 1 however many bytes looked plausible, so callers resume at the very next
// byte. Size 0 is returned only for empty input, and loops that advance by size depend on that.
Decoded decode(const std::uint8_t* p, go::Int n) {
    if (n < 1) return {kRuneError, 0};
    std::uint8_t b0 = p[0];
    if (b0 < 0x80) return {b0, 1};
    Lead l = lead_of(b0);
    // n is tested before p[1] so that a lone lead byte never causes a read past the end.
    if (l.len == 0 || n < 2 || p[1] < l.lo || p[1] > l.hi) return {kRuneError, 1};
    // For C3 A9 this is 3 << 6 | 0x29, which is 0xE9.
    if (l.len == 2) return {static_cast<Rune>((b0 & 0x1F) << 6 | (p[1] & 0x3F)), 2};
    if (n < 3 || !is_cont(p[2])) return {kRuneError, 1};
    if (l.len == 3)
        return {static_cast<Rune>((b0 & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F)), 3};
    if (n < 4 || !is_cont(p[3])) return {kRuneError, 1};
    return {static_cast<Rune>((b0 & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 |
                              (p[3] & 0x3F)),
            4};
}

Decoded decode_last(const std::uint8_t* p, go::Int n) {
    if (n < 1) return {kRuneError, 0};
    if (p[n - 1] < 0x80) return {p[n - 1], 1};
    // Walk back to the nearest possible start byte, at most UTFMax bytes.
    go::Int lim = n > kUtfMax ? n - kUtfMax : 0;
    go::Int start = n - 1;
    while (start > lim && !rune_start(p[start])) --start;
    Decoded d = decode(p + start, n - start);
    // The sequence found must end exactly at n. For E2 82 the walk stops at E2, decode returns
    // size 1, and 0 + 1 is not 2, so only the final byte is reported as an error.
    if (start + d.size != n) return {kRuneError, 1};
    return d;
}

// True means that decode will not change its answer when more bytes arrive, not that the rune is
// valid: E2 41 is full, E2 82 is not.
bool full(const std::uint8_t* p, go::Int n) {
    if (n == 0) return false;
    Lead l = lead_of(p[0]);
    if (l.len <= 1) return true;  // ASCII or invalid: decodes at once
    if (n >= l.len) return true;
    // A short prefix is still complete when its bytes are already invalid.
    if (n > 1 && (p[1] < l.lo || p[1] > l.hi)) return true;
    // Three bytes can still be short only for a four-byte form, so this is the last byte left to
    // check.
    if (n > 2 && !is_cont(p[2])) return true;
    return false;
}

go::Int count(const std::uint8_t* p, go::Int n) {
    go::Int runes = 0;
    for (go::Int i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
        } else {
            // i is below n here, so decode sees at least one byte and returns a size of at least
            // 1, which keeps the loop moving.
            i += decode(p + i, n - i).size;
        }
        ++runes;
    }
    return runes;
}

bool valid(const std::uint8_t* p, go::Int n) {
    for (go::Int i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        Decoded d = decode(p + i, n - i);
        // The size tells an error from a genuine U+FFFD in the text, which decodes from EF BF BD
        // with size 3.
        if (d.rune == kRuneError && d.size == 1) return false;
        i += d.size;
    }
    return true;
}

// out needs room for up to kUtfMax bytes. The cast makes negative runes huge, so they take the
// same replacement path as runes above kMaxRune.
int encode(std::uint8_t* out, Rune r) {
    auto u = static_cast<std::uint32_t>(r);
    if (u < 0x80) {
        out[0] = static_cast<std::uint8_t>(u);
        return 1;
    }
    if (u < 0x800) {
        out[0] = static_cast<std::uint8_t>(0xC0 | u >> 6);
        out[1] = static_cast<std::uint8_t>(0x80 | (u & 0x3F));
        return 2;
    }
    // This has to come before the three-byte branch, which then writes the replacement as EF BF
    // BD.
    if (u > static_cast<std::uint32_t>(kMaxRune) || (u >= 0xD800 && u <= 0xDFFF)) u = kRuneError;
    if (u < 0x10000) {
        out[0] = static_cast<std::uint8_t>(0xE0 | u >> 12);
        out[1] = static_cast<std::uint8_t>(0x80 | (u >> 6 & 0x3F));
        out[2] = static_cast<std::uint8_t>(0x80 | (u & 0x3F));
        return 3;
    }
    out[0] = static_cast<std::uint8_t>(0xF0 | u >> 18);
    out[1] = static_cast<std::uint8_t>(0x80 | (u >> 12 & 0x3F));
    out[2] = static_cast<std::uint8_t>(0x80 | (u >> 6 & 0x3F));
    out[3] = static_cast<std::uint8_t>(0x80 | (u & 0x3F));
    return 4;
}

void append(std::string& s, Rune r) {
    std::uint8_t buf[kUtfMax];
    int n = encode(buf, r);
    s.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

// Gives -1 for surrogates and out-of-range runes, although encode writes three bytes for them, so
// it cannot be used to size a buffer for unchecked runes.
go::Int rune_len(Rune r) {
    if (r < 0) return -1;
    if (r < 0x80) return 1;
    if (r < 0x800) return 2;
    if (r >= 0xD800 && r <= 0xDFFF) return -1;
    if (r < 0x10000) return 3;
    if (r <= kMaxRune) return 4;
    return -1;
}

bool valid_rune(Rune r) { return (r >= 0 && r < 0xD800) || (r > 0xDFFF && r <= kMaxRune); }
// Rules out continuation bytes only; FF passes although no sequence can begin with it.
bool rune_start(std::uint8_t b) { return (b & 0xC0) != 0x80; }
bool full_rune(Bytes p) { return full(p.ptr, p.len); }
bool full_rune_in_string(go::String s) { return full(s.ptr, s.len); }

std::tuple<Rune, go::Int> decode_rune(Bytes p) {
    Decoded d = decode(p.ptr, p.len);
    return {d.rune, d.size};
}
std::tuple<Rune, go::Int> decode_rune_in_string(go::String s) {
    Decoded d = decode(s.ptr, s.len);
    return {d.rune, d.size};
}
std::tuple<Rune, go::Int> decode_last_rune(Bytes p) {
    Decoded d = decode_last(p.ptr, p.len);
    return {d.rune, d.size};
}
std::tuple<Rune, go::Int> decode_last_rune_in_string(go::String s) {
    Decoded d = decode_last(s.ptr, s.len);
    return {d.rune, d.size};
}

go::Int encode_rune(Bytes p, Rune r) {
    // Encoding into a local buffer first gives the length needed before p is touched.
    std::uint8_t buf[kUtfMax];
    int n = encode(buf, r);
    if (p.len < n) {
        // Go checks the encoding's last index before writing anything, so
        // that is the index the panic names and p stays unchanged.
        go::raise(go::ErrorCode::IndexOutOfRange, {n - 1, p.len});
    }
    for (int i = 0; i < n; ++i) p.ptr[i] = buf[i];
    return n;
}

// The caller must keep the returned slice, as the length of its own p does not change.
Bytes append_rune(Bytes p, Rune r) {
    std::uint8_t buf[kUtfMax];
    int n = encode(buf, r);
    return append_bytes(p, {reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n)});
}

go::Int rune_count(Bytes p) { return count(p.ptr, p.len); }
go::Int rune_count_in_string(go::String s) { return count(s.ptr, s.len); }
bool valid_bytes(Bytes p) { return valid(p.ptr, p.len); }
bool valid_string(go::String s) { return valid(s.ptr, s.len); }

}  // namespace goi::stdlib::utf8
