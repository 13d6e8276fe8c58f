// The text of JSON literals: string unquoting (escapes, surrogate pairs,
// invalid UTF-8 as U+FFFD) and the Base64 that []byte values travel in.
#include "interp/stdlib/json/literal.h"

#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib::json {

namespace {

// Turns JSON literal text into bytes for the decoders, in two independent entry points that share
// no state. Each scans its input once from left to right and appends to out as it goes, so a
// failure found midway leaves a partial result there. The string path resolves escapes through
// get_u4 and this digit lookup, and checks raw UTF-8 as it copies. The Base64 path gathers six-bit
// values in an accumulator and treats the padded tail separately.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The four hex digits after "\u" at s[i], or -1.
std::int32_t get_u4(std::string_view s, std::size_t i) {
    // The escape takes six bytes, backslash and u included. unquote also calls this with i just
    // past a high surrogate, possibly at the end of s, so the length test has to come before s[i]
    // is read.
    if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return -1;
    std::int32_t r = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        int h = hex_value(s[k]);
        if (h < 0) return -1;
        r = r * 16 + h;
    }
    return r;
}

}  // namespace

bool unquote(std::string_view item, std::string& out) {
    if (item.size() < 2 || item.front() != '"' || item.back() != '"') return false;
    std::string_view s = item.substr(1, item.size() - 2);
    out.clear();
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<std::uint8_t>(s[i]);
        if (c == '\\') {
            if (i + 1 >= s.size()) return false;
            char e = s[i + 1];
            switch (e) {
                case '"': case '\\': case '/': case '\'': out += e; i += 2; continue;
                case 'b': out += '\b'; i += 2; continue;
                case 'f': out += '\f'; i += 2; continue;
                case 'n': out += '\n'; i += 2; continue;
                case 'r': out += '\r'; i += 2; continue;
                case 't': out += '\t'; i += 2; continue;
                case 'u': {
                    std::int32_t r = get_u4(s, i);
                    if (r < 0) return false;
                    i += 6;
                    if (r >= 0xD800 && r < 0xE000) {
                        std::int32_t r2 = get_u4(s, i);
                        if (r < 0xDC00 && r2 >= 0xDC00 && r2 < 0xE000) {
                            r = 0x10000 + ((r - 0xD800) << 10) + (r2 - 0xDC00);
                            i += 6;
                        } else {
                            r = utf8::kRuneError;  // a lone surrogate
                        }
                    }
                    utf8::append(out, r);
                    continue;
                }
                default: return false;
            }
        }
        if (c == '"' || c < 0x20) return false;
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        auto d = utf8::decode(s.substr(i));
        // The size tells a bad byte from a genuine U+FFFD in the input, which is three bytes long
        // and is copied as it stands.
        if (d.rune == utf8::kRuneError && d.size == 1) {
            utf8::append(out, utf8::kRuneError);
        } else {
            out.append(s.substr(i, static_cast<std::size_t>(d.size)));
        }
        i += static_cast<std::size_t>(d.size);
    }
    return true;
}

// Standard Base64 with padding, as base64.StdEncoding.Decode reads it
// (line breaks are skipped); on failure the offset of the bad byte.
bool base64_decode(std::string_view s, std::string& out, std::int64_t& bad) {
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    out.clear();
    std::uint32_t acc = 0;
    int n = 0;
    std::size_t i = 0, quantum_start = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\n' || c == '\r') continue;
        if (c == '=') break;
        if (n == 0) quantum_start = i;
        int v = val(c);
        if (v < 0) {
            bad = static_cast<std::int64_t>(i);
            return false;
        }
        // Four symbols fill 24 bits, cut into three bytes by the casts: TWFu has the values 19,
        // 22, 5, 46, giving 0x4D616E, "Man".
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        if (++n == 4) {
            out += static_cast<char>(acc >> 16);
            out += static_cast<char>(acc >> 8);
            out += static_cast<char>(acc);
            acc = 0;
            n = 0;
        }
    }
    if (i == s.size()) {
        // Unpadded input must end on a whole quantum.
        if (n != 0) {
            // The offset is that of the first symbol of the incomplete group: TWFuTQ reports 4.
            bad = static_cast<std::int64_t>(quantum_start);
            return false;
        }
        return true;
    }
    // Padding: "xx==" or "xxx=", then nothing but line breaks.
    std::size_t pad_at = i;
    if (n < 2) {
        bad = static_cast<std::int64_t>(pad_at);
        return false;
    }
    // Two symbols need two padding signs and three need one; n cannot be 4 here, because a full
    // group resets it to 0.
    int want = n == 2 ? 2 : 1;
    int seen = 0;
    for (; i < s.size(); ++i) {
        if (s[i] == '\n' || s[i] == '\r') continue;
        if (s[i] != '=' || seen == want) {
            bad = static_cast<std::int64_t>(i);
            return false;
        }
        ++seen;
    }
    if (seen != want) {
        bad = static_cast<std::int64_t>(s.size());
        return false;
    }
    // Two symbols hold 12 bits, of which the top 8 are data: TQ== gives 1232 >> 4 = 77, "M". Three
    // hold 18 bits, of which 16 are data: TWE= gives "Ma".
    if (n == 2) {
        out += static_cast<char>(acc >> 4);
    } else {
        out += static_cast<char>(acc >> 10);
        out += static_cast<char>(acc >> 2);
    }
    return true;
}

}  // namespace goi::stdlib::json
