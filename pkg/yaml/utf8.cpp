// UTF-8 decoding and Base64 for the YAML package.
#include "pkg/yaml/utf8.h"

#include <cstdint>

namespace corvane::yaml {

// Decodes UTF-8 strictly and converts between bytes and Base64. decode_runes and valid_utf8 both
// step through their input by the width decode_rune reports, which is at least 1, so they always
// advance past bad bytes. decode_rune needs i to be inside s. The Base64 functions share no state
// with it and treat their input as plain bytes.
char32_t decode_rune(std::string_view s, size_t i, size_t* width) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    *width = 1;
    if (c < 0x80) return c;
    size_t n;
    char32_t r, min;
    // C0 and C1 could only start overlong forms, and leads above F4 would exceed U+10FFFF, so both
    // are refused.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, r = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, r = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, r = c & 0x07, min = 0x10000;
    } else {
        return 0xFFFD;
    }
    // A sequence cut off by the end of s costs one byte, like other errors.
    if (i + n > s.size()) return 0xFFFD;
    for (size_t k = 1; k < n; k++) {
        unsigned char cc = byte(i + k);
        if ((cc & 0xC0) != 0x80) return 0xFFFD;
        r = (r << 6) | (cc & 0x3F);
    }
    // Needs the assembled value: E0 80 80 gives 0, below its minimum of 0x800, and ED A0 80 gives
    // the surrogate D800.
    if (r < min || r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) return 0xFFFD;
    *width = n;
    return r;
}

std::u32string decode_runes(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t w;
        out.push_back(decode_rune(s, i, &w));
        i += w;
    }
    return out;
}

bool valid_utf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            i++;
            continue;
        }
        size_t w;
        char32_t r = decode_rune(s, i, &w);
        // A correctly encoded U+FFFD takes three bytes; one byte means an error.
        if (r == 0xFFFD && w == 1) return false;
        i += w;
    }
    return true;
}

std::string base64_encode(std::string_view bytes) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One byte left over gives two symbols: "M" is 0x4D, whose bits split into 19 and 16, hence
    // "TQ==".
    if (i + 1 == bytes.size()) {
        uint32_t v = at(i) << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        uint32_t v = (at(i) << 16) | (at(i + 1) << 8);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// On failure, out may already hold the bytes decoded before the error.
bool base64_decode(std::string_view text, std::string* out) {
    out->clear();
    uint32_t acc = 0;
    int bits = 0;
    size_t symbols = 0, padding = 0;
    for (char c : text) {
        if (c == '\n' || c == '\r') continue;
        int v;
        if (c >= 'A' && c <= 'Z') {
            v = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            v = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            v = c - '0' + 52;
        } else if (c == '+') {
            v = 62;
        } else if (c == '/') {
            v = 63;
        } else if (c == '=') {
            padding++;
            symbols++;
            continue;
        } else {
            return false;
        }
        if (padding > 0) return false;  // data after padding
        symbols++;
        // Old bits may shift out of the top, since only the lowest bits are still needed.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    // Padding counts as symbols, so "TQ==" passes, while "TQ" has too few and "A===" too much
    // padding.
    if (symbols % 4 != 0 || padding > 2) return false;
    // The bits left over must be zero padding of the last quantum.
    return (acc & ((1u << bits) - 1)) == 0;
}

}  // namespace corvane::yaml
