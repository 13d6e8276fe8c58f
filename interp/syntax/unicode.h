// Unicode classes the scanner needs, and UTF-8 decoding with Go's rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace goi::syntax {

// Unicode category L (letters), as Go's unicode.IsLetter.
bool is_unicode_letter(char32_t r);
// Unicode category Nd (decimal digits), as Go's unicode.IsDigit.
bool is_unicode_digit(char32_t r);

constexpr char32_t kRuneError = 0xFFFD;

// Decodes the UTF-8 sequence at p (n > 0 bytes available) as Go does: an
// invalid or overlong sequence, a surrogate or a value past U+10FFFF yields
// kRuneError with width 1.
inline char32_t decode_utf8(const unsigned char* p, size_t n, int* width) {
    unsigned c = p[0];
    if (c < 0x80) { *width = 1; return c; }
    *width = 1;
    if (c < 0xC2 || c > 0xF4) return kRuneError;
    if (c < 0xE0) {
        if (n < 2 || (p[1] & 0xC0) != 0x80) return kRuneError;
        *width = 2;
        return ((c & 0x1F) << 6) | (p[1] & 0x3F);
    }
    if (c < 0xF0) {
        if (n < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return kRuneError;
        char32_t r = ((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        if (r < 0x800 || (r >= 0xD800 && r <= 0xDFFF)) return kRuneError;
        *width = 3;
        return r;
    }
    if (n < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80)
        return kRuneError;
    char32_t r = ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    if (r < 0x10000 || r > 0x10FFFF) return kRuneError;
    *width = 4;
    return r;
}

// Appends the UTF-8 encoding of r (kRuneError for an invalid code point).
void append_utf8(std::string& out, char32_t r);

}  // namespace goi::syntax
