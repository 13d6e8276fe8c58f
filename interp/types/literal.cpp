// The values of string and rune literals (Go spec: Rune literals, String
// literals): escapes, octal/hex bytes, \u and \U code points, raw strings
// without carriage returns. The scanner has already reported malformed
// literals; these return false for them.
#include "interp/syntax/unicode.h"
#include "interp/types/checker_impl.h"

namespace goi::types {

namespace {

// Turns the source text of string and rune literals, delimiters included, into their values. Both
// unquote functions strip the delimiters and hand each backslash sequence to escape, which moves
// the shared index past it and says whether the result is a raw byte or a code point. Strings need
// that distinction to choose between one byte and UTF-8, while runes take the number either way.
// On false, the outputs may hold partial results and must not be used.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes one escape after the backslash at s[*i]; appends bytes (for \x and
// octal) or a code point. quote is the literal's delimiter.
bool escape(std::string_view s, std::size_t* i, char quote, std::string* out, std::int64_t* rune, bool* is_byte) {
    if (*i >= s.size()) return false;
    char c = s[(*i)++];
    *is_byte = false;
    switch (c) {
        case 'a': *rune = 7; return true;
        case 'b': *rune = 8; return true;
        case 'f': *rune = 12; return true;
        case 'n': *rune = 10; return true;
        case 'r': *rune = 13; return true;
        case 't': *rune = 9; return true;
        case 'v': *rune = 11; return true;
        case '\\': *rune = '\\'; return true;
        case '\'':
        case '"':
            // Only the literal's own delimiter may be escaped: \' is an error in a string, and \"
            // in a rune.
            if (c != quote) return false;
            *rune = c;
            return true;
        case 'x': {
            if (*i + 2 > s.size()) return false;
            int h = hex_digit(s[*i]), l = hex_digit(s[*i + 1]);
            if (h < 0 || l < 0) return false;
            *i += 2;
            *rune = h * 16 + l;
            *is_byte = true;
            return true;
        }
        case 'u':
        case 'U': {
            // Exactly 4 or 8 digits are required. Eight digits reach at most 0xFFFFFFFF, so v
            // cannot overflow.
            std::size_t n = c == 'u' ? 4 : 8;
            if (*i + n > s.size()) return false;
            std::int64_t v = 0;
            for (std::size_t k = 0; k < n; k++) {
                int d = hex_digit(s[*i + k]);
                if (d < 0) return false;
                v = v * 16 + d;
            }
            *i += n;
            // Surrogate halves and values beyond the Unicode range are no valid code points.
            if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
            *rune = v;
            return true;
        }
        default:
            // Octal escapes have exactly three digits, the first already in c: \101 gives 1, then
            // 8, then 65.
            if (c >= '0' && c <= '7') {
                if (*i + 2 > s.size()) return false;
                std::int64_t v = c - '0';
                for (int k = 0; k < 2; k++) {
                    char d = s[*i + k];
                    if (d < '0' || d > '7') return false;
                    v = v * 8 + (d - '0');
                }
                *i += 2;
                // Three digits can exceed a byte: \377 is 255 and passes, \400 is 256 and fails.
                if (v > 255) return false;
                *rune = v;
                *is_byte = true;
                return true;
            }
            (void)out;
            return false;
    }
}

}  // namespace

bool unquote_string(std::string_view lit, std::string* out) {
    out->clear();
    if (lit.size() < 2) return false;
    char q = lit[0];
    if (lit.back() != q) return false;
    std::string_view body = lit.substr(1, lit.size() - 2);
    if (q == '`') {
        // Raw strings have no escapes, so a backslash is copied like any other character.
        for (char c : body)
            if (c != '\r') *out += c;
        return true;
    }
    if (q != '"') return false;
    for (std::size_t i = 0; i < body.size();) {
        char c = body[i];
        if (c != '\\') {
            *out += c;
            i++;
            continue;
        }
        i++;
        std::int64_t r = 0;
        bool is_byte = false;
        if (!escape(body, &i, '"', out, &r, &is_byte)) return false;
        if (is_byte) *out += static_cast<char>(r);
        else syntax::append_utf8(*out, static_cast<char32_t>(r));
    }
    return true;
}

bool unquote_rune(std::string_view lit, std::int64_t* out) {
    // The minimum of three bytes rejects '' and makes body[0] valid below.
    if (lit.size() < 3 || lit[0] != '\'' || lit.back() != '\'') return false;
    std::string_view body = lit.substr(1, lit.size() - 2);
    if (body[0] == '\\') {
        std::size_t i = 1;
        bool is_byte = false;
        std::string dummy;
        if (!escape(body, &i, '\'', &dummy, out, &is_byte)) return false;
        // Anything left after the escape means more than one character, as in '\nx'.
        return i == body.size();
    }
    int width = 0;
    char32_t r = syntax::decode_utf8(reinterpret_cast<const unsigned char*>(body.data()), body.size(), &width);
    // The one decoded character must fill the whole body: 'ab' decodes with width 1 but has 2
    // bytes.
    if (static_cast<std::size_t>(width) != body.size()) return false;
    *out = r;
    return true;
}

}  // namespace goi::types
