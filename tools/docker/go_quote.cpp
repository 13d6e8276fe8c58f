// strconv.Quote for the Docker toolbox's error texts.
#include "tools/docker/go_quote.h"

#include <cstdint>
#include <cstdio>

namespace corvane::tools::docker {

namespace {

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 if invalid.
std::size_t utf8_len(std::string_view s, std::size_t i, std::uint32_t& cp) {
    // The caller must pass i < s.size(). On a return of 0, cp may hold a partial value and must be
    // ignored.
    auto b = static_cast<unsigned char>(s[i]);
    // The leading bits give the length: 110 means two bytes, 1110 three and 11110 four. A stray
    // continuation byte matches none of them and gives 0.
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    cp = n == 1 ? b : n == 2 ? (b & 0x1f) : n == 3 ? (b & 0x0f) : (b & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c >> 6) != 2) return 0;
        cp = (cp << 6) | (c & 0x3f);
    }
    // Indexed by length, this holds the smallest code point that needs that many bytes. It rejects
    // overlong forms: C0 80 decodes to 0, which is below 0x80. Surrogates and values above
    // 0x10ffff fail too.
    static const std::uint32_t min[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < min[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return n;
}

}  // namespace

std::string go_quote(std::string_view s) {
    std::string out = "\"";
    char buf[16];
    for (std::size_t i = 0; i < s.size();) {
        std::uint32_t cp = 0;
        std::size_t n = utf8_len(s, i, cp);
        // Escapes just one byte and tries again at the next, so a valid character right after a
        // broken sequence is still kept.
        if (n == 0) {
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(s[i]));
            out += buf;
            ++i;
            continue;
        }
        if (cp == '"' || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp == '\a')
            out += "\\a";
        else if (cp == '\b')
            out += "\\b";
        else if (cp == '\f')
            out += "\\f";
        else if (cp == '\n')
            out += "\\n";
        else if (cp == '\r')
            out += "\\r";
        else if (cp == '\t')
            out += "\\t";
        else if (cp == '\v')
            out += "\\v";
        else if (cp < 0x20 || cp == 0x7f) {
            std::snprintf(buf, sizeof buf, "\\x%02x", cp);
            out += buf;
        } else if (cp >= 0x80 && cp < 0xa0) {
            std::snprintf(buf, sizeof buf, "\\u%04x", cp);
            out += buf;
        } else {
            // Copies the original bytes, so multi-byte text passes through without being encoded
            // again.
            out.append(s.substr(i, n));
        }
        i += n;
    }
    return out + "\"";
}

}  // namespace corvane::tools::docker
