// Decoding of string and rune literal values (see literal.h).
#include "interp/syntax/literal.h"

#include "interp/syntax/unicode.h"

namespace goi::syntax {

namespace {

// Gives 0 to 15 for a hex digit of either case and 16 for anything else, so callers test for d >=
// 16 to find the end of the digits.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 16;
}

// Decodes one character or escape of s at i, appending its bytes to out;
// returns the code point, or -1 for a byte escape (\x, octal).
long decode_one(std::string_view s, size_t& i, std::string& out) {
    if (s[i] != '\\') {
        int w;
        char32_t r = decode_utf8(reinterpret_cast<const unsigned char*>(s.data() + i),
                                 s.size() - i, &w);
        out.append(s.data() + i, size_t(w));
        i += size_t(w);
        return long(r);
    }
    i++;
    // A backslash at the very end appends nothing. i has already moved past it, so the loop in
    // unquote ends.
    if (i >= s.size()) return 0;
    char c = s[i++];
    auto simple = [&](char v) {
        out += v;
        return long((unsigned char)v);
    };
    switch (c) {
    case 'a': return simple('\a');
    case 'b': return simple('\b');
    case 'f': return simple('\f');
    case 'n': return simple('\n');
    case 'r': return simple('\r');
    case 't': return simple('\t');
    case 'v': return simple('\v');
    case '\\': return simple('\\');
    case '\'': return simple('\'');
    case '"': return simple('"');
    case 'x':
    case 'u':
    case 'U': {
        int n = c == 'x' ? 2 : c == 'u' ? 4 : 8;
        unsigned long v = 0;
        for (int k = 0; k < n && i < s.size(); k++) {
            int d = digit_value(s[i]);
            if (d >= 16) break;
            v = v * 16 + unsigned(d);
            i++;
        }
        if (c == 'x') {
            out += char(v & 0xFF);
            return -1;
        }
        append_utf8(out, char32_t(v));
        return long(v);
    }
    default: {
        if (c < '0' || c > '7') return simple(c);
        unsigned v = unsigned(c - '0');
        // The first octal digit is already in v, so at most two more follow: \377 gives 3, 31,
        // 255.
        for (int k = 1; k < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; k++)
            v = v * 8 + unsigned(s[i++] - '0');
        out += char(v & 0xFF);
        return -1;
    }
    }
}

}  // namespace

std::string unquote(std::string_view lit) {
    std::string out;
    // Without both quotes the subtraction below would wrap around.
    if (lit.size() < 2) return out;
    std::string_view body = lit.substr(1, lit.size() - 2);
    if (lit[0] == '`') {
        out.reserve(body.size());
        for (char c : body)
            if (c != '\r') out += c;
        return out;
    }
    out.reserve(body.size());
    size_t i = 0;
    while (i < body.size()) decode_one(body, i, out);
    return out;
}

char32_t rune_value(std::string_view lit) {
    // Two quotes and at least one byte between them: decode_one reads s[i] without a check.
    if (lit.size() < 3) return 0;
    std::string_view body = lit.substr(1, lit.size() - 2);
    std::string bytes;
    size_t i = 0;
    long r = decode_one(body, i, bytes);
    // A plain char may be signed, so '\xff' needs the cast to give 255.
    if (r < 0) return char32_t((unsigned char)bytes[0]);  // \x and octal: the byte value
    return char32_t(r);
}

}  // namespace goi::syntax
