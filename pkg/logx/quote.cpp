// Quoting of key=value values: bare words stay bare, anything else becomes a
// double-quoted Go string literal with Go's escapes.
#include <cstdint>
#include <cstdio>

#include "interp/stdlib/unicode/unicode.h"
#include "pkg/logx/logger.h"

namespace corvane::logx {

namespace {

// Bytes from 0x80 up are not bare, so any non-ASCII text ends up quoted, as does a space, a quote
// or an equals sign.
bool bare_char(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_' || c == '/' || c == '@' || c == '^' || c == '+';
}

// Decodes one UTF-8 sequence at s[i]; returns the rune and its length, or
// rune -1 with length 1 for an invalid byte.
std::pair<std::int32_t, std::size_t> decode(std::string_view s, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return {c, 1};
    // The lead byte gives the length. Continuation bytes (0x80 to 0xBF) cannot start a sequence,
    // and 0xC0 and 0xC1 could only start overlong ones, so both yield 0.
    int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    // A sequence cut off by the end of the text is invalid too; this check keeps the loop below
    // within s.
    if (n == 0 || c > 0xF4 || i + n > s.size()) return {-1, 1};
    // Keeps the lead byte's payload bits. For "é" (C3 A9) the mask is 0x1F, leaving 3, and (3 <<
    // 6) | 0x29 is 0xE9.
    std::int32_t r = c & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return {-1, 1};
        r = (r << 6) | (cc & 0x3F);
    }
    // Rejects overlong forms, surrogates and values above 0x10FFFF, which have the right bit
    // pattern but are not valid UTF-8.
    if ((n == 3 && r < 0x800) || (n == 4 && (r < 0x10000 || r > 0x10FFFF)) ||
        (r >= 0xD800 && r <= 0xDFFF))
        return {-1, 1};
    return {r, static_cast<std::size_t>(n)};
}

// Whether Go's strconv.Quote keeps the rune as it is: unicode.IsPrint.
bool printable(std::int32_t r) { return goi::stdlib::unicode::is_print(r); }

}  // namespace

std::string quote_value(std::string_view value) {
    bool bare = true;
    for (unsigned char c : value)
        if (!bare_char(c)) {
            bare = false;
            break;
        }
    // An empty value has no offending byte and is returned as it is, without quotes.
    if (bare) return std::string(value);
    std::string out = "\"";
    // The longest escape, \U with eight digits, needs 11 bytes with its terminator.
    char buf[16];
    for (std::size_t i = 0; i < value.size();) {
        auto [r, n] = decode(value, i);
        if (r < 0) {
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(value[i]));
            out += buf;
        } else if (r == '"' || r == '\\') {
            out += '\\';
            out += static_cast<char>(r);
        } else if (printable(r)) {
            // Copies the original bytes, so nothing has to be encoded again.
            out.append(value.substr(i, n));
        } else {
            switch (r) {
                case '\a': out += "\\a"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\v': out += "\\v"; break;
                default:
                    if (r < 0x20 || r == 0x7F)
                        std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(r));
                    else if (r < 0x10000)
                        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(r));
                    else
                        std::snprintf(buf, sizeof buf, "\\U%08x", static_cast<unsigned>(r));
                    out += buf;
            }
        }
        // An invalid byte has length 1, so decoding resumes at the very next byte and the loop
        // always advances.
        i += n;
    }
    out += '"';
    return out;
}

}  // namespace corvane::logx
