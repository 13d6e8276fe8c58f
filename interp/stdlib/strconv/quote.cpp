// Quoting and unquoting Go literals. Quote escapes what strconv.IsPrint
// rejects (or what is not ASCII, or not graphic, by mode) and writes each
// invalid UTF-8 byte as \xHH; Unquote accepts exactly Go's literal syntax.
#include "interp/stdlib/strconv/strconv.h"
#include "interp/stdlib/unicode/unicode.h"
#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib::strconv {

namespace {

// Writes strings and runes as Go literals and reads such literals back. For quoting, put_quoted
// splits the input into runes and bad bytes, and put_escaped_rune decides how each rune is
// spelled; the public functions only choose a mode and whether to return a new string or append to
// dst. For unquoting, unquote_prefix finds the end of a literal and calls unquote_one for one
// character at a time when a simple copy will not do. unquote demands that the literal fill the
// input, while quoted_prefix accepts text after it.
constexpr char kHex[] = "0123456789abcdef";

// Writes exactly the given number of digits, highest first, padding with zeros: 0x1f with 4 digits
// gives 001f. Higher bits are dropped, so the caller has to pick a sufficient width.
void put_hex(std::string& out, std::uint32_t v, int digits) {
    for (int s = (digits - 1) * 4; s >= 0; s -= 4) out += kHex[(v >> s) & 0xF];
}

void put_escaped_rune(std::string& out, Rune r, char quote, QuoteMode mode) {
    if (r == quote || r == '\\') {
        out += '\\';
        out += static_cast<char>(r);
        return;
    }
    bool keep = mode == QuoteMode::kAscii     ? (r < utf8::kRuneSelf && is_print(r))
                : mode == QuoteMode::kGraphic ? is_graphic(r)
                                              : is_print(r);
    if (keep) {
        utf8::append(out, r);
        return;
    }
    switch (r) {
        case '\a':
            out += "\\a";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\v':
            out += "\\v";
            return;
        default:
            break;
    }
    if (r < ' ' || r == 0x7F) {
        out += "\\x";
        put_hex(out, static_cast<std::uint32_t>(r), 2);
        return;
    }
    if (!utf8::valid_rune(r)) r = 0xFFFD;
    if (r < 0x10000) {
        out += "\\u";
        put_hex(out, static_cast<std::uint32_t>(r), 4);
    } else {
        out += "\\U";
        put_hex(out, static_cast<std::uint32_t>(r), 8);
    }
}

// Returns -1 for anything that is not a hex digit, which callers use as the error signal.
int unhex(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The tail from the given offset, sharing the bytes of s. from must not exceed the length.
go::String sub(go::String s, std::size_t from) {
    return {s.ptr + from, s.len - static_cast<go::Int>(from)};
}

// One character of a quoted literal at the front of s.
struct Char {
    // A rune, or for \x and octal escapes a byte value from 0 to 255.
    Rune value = 0;
    bool multibyte = false;
    std::size_t used = 0;  // bytes of s consumed
    // Starts false, so returning an untouched Char reports failure.
    bool ok = false;
};

// Decodes one plain character or one escape. quote is the delimiter of the surrounding literal and
// decides which quote characters are allowed.
Char unquote_one(std::string_view s, char quote) {
    Char c;
    if (s.empty()) return c;
    auto c0 = static_cast<std::uint8_t>(s[0]);
    // A bare delimiter cannot be a character of its own literal. With any other quote value, such
    // as 0, both quote characters are read as plain ones.
    if (c0 == static_cast<std::uint8_t>(quote) && (quote == '\'' || quote == '"')) return c;
    if (c0 >= utf8::kRuneSelf) {
        auto d = utf8::decode(s);
        return {d.rune, true, static_cast<std::size_t>(d.size), true};
    }
    if (c0 != '\\') return {c0, false, 1, true};
    if (s.size() <= 1) return c;
    char e = s[1];
    // Counts the backslash and the letter or first octal digit after it.
    std::size_t used = 2;
    Rune v = 0;
    bool multibyte = false;
    switch (e) {
        case 'a':
            v = '\a';
            break;
        case 'b':
            v = '\b';
            break;
        case 'f':
            v = '\f';
            break;
        case 'n':
            v = '\n';
            break;
        case 'r':
            v = '\r';
            break;
        case 't':
            v = '\t';
            break;
        case 'v':
            v = '\v';
            break;
        case 'x':
        case 'u':
        case 'U': {
            std::size_t n = e == 'x' ? 2 : e == 'u' ? 4 : 8;
            if (s.size() < used + n) return c;
            for (std::size_t j = 0; j < n; ++j) {
                int x = unhex(static_cast<std::uint8_t>(s[used + j]));
                if (x < 0) return c;
                // Shifts as unsigned because eight digits after \U can reach the sign bit.
                // valid_rune then rejects such values.
                v = static_cast<Rune>(static_cast<std::uint32_t>(v) << 4 |
                                      static_cast<std::uint32_t>(x));
            }
            used += n;
            // \x names a raw byte, so 80 to ff are allowed there even though they are not UTF-8 by
            // themselves.
            if (e != 'x') {
                if (!utf8::valid_rune(v)) return c;
                multibyte = true;
            }
            break;
        }
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7': {
            // Exactly three octal digits are required: \101 goes 1, 8, 65, which is 'A'. \400 is
            // 256 and fails the limit below.
            v = e - '0';
            if (s.size() < used + 2) return c;
            for (std::size_t j = 0; j < 2; ++j) {
                int x = static_cast<std::uint8_t>(s[used + j]) - '0';
                if (x < 0 || x > 7) return c;
                v = v << 3 | x;
            }
            used += 2;
            if (v > 255) return c;
            break;
        }
        case '\\':
            v = '\\';
            break;
        case '\'':
        case '"':
            // Only the literal's own delimiter may be escaped: \' is an error inside double
            // quotes, and \" inside single quotes.
            if (e != quote) return c;
            v = e;
            break;
        default:
            return c;
    }
    return {v, multibyte, used, true};
}

// Reads the quoted literal at the front of in: its value (when unescape) or
// its text, and the bytes used.
std::tuple<std::string, std::size_t, bool> unquote_prefix(std::string_view in, bool unescape) {
    if (in.size() < 2) return {"", 0, false};
    char quote = in[0];
    // This may stop at an escaped quote. Only raw literals and bodies without a backslash rely on
    // it; otherwise the loop below finds the true end.
    std::size_t end = in.find(quote, 1);
    if (end == std::string_view::npos) return {"", 0, false};
    end += 1;  // past the closing quote, if no escape hides it
    if (quote == '`') {
        if (!unescape) return {std::string(in.substr(0, end)), end, true};
        std::string out;
        for (std::size_t i = 1; i + 1 < end; ++i)
            if (in[i] != '\r') out += in[i];  // raw strings drop carriage returns
        return {out, end, true};
    }
    if (quote != '"' && quote != '\'') return {"", 0, false};
    std::string_view body = in.substr(1, end - 2);
    // Without escapes or newlines the body can be copied as it is, provided its UTF-8 is valid.
    // Anything else goes to the loop, which rejects newlines and turns invalid bytes into U+FFFD.
    if (body.find('\\') == std::string_view::npos && body.find('\n') == std::string_view::npos) {
        bool valid;
        if (quote == '"') {
            valid = utf8::valid(reinterpret_cast<const std::uint8_t*>(body.data()),
                                static_cast<go::Int>(body.size()));
        } else {
            auto d = utf8::decode(body);
            // The first rune has to cover the whole body, so 'ab' is not accepted here and fails
            // after the loop.
            valid = static_cast<std::size_t>(d.size) == body.size() &&
                    (d.rune != utf8::kRuneError || d.size != 1);
        }
        if (valid) return {std::string(unescape ? body : in.substr(0, end)), end, true};
    }
    std::string buf;
    std::size_t i = 1;
    // Each step skips a whole escape, so the \" in "a\"b" does not end the literal.
    while (i < in.size() && in[i] != quote) {
        if (in[i] == '\n') return {"", 0, false};
        Char c = unquote_one(in.substr(i), quote);
        if (!c.ok) return {"", 0, false};
        i += c.used;
        if (unescape) {
            // Byte escapes are added as a single byte; encoding \xff as a rune would produce two.
            if (c.value < utf8::kRuneSelf || !c.multibyte) {
                buf += static_cast<char>(c.value);
            } else {
                utf8::append(buf, c.value);
            }
        }
        if (quote == '\'') break;  // one character only
    }
    // Fails if the input ran out before a closing quote, or if a single-quoted literal holds a
    // second character.
    if (i >= in.size() || in[i] != quote) return {"", 0, false};
    ++i;
    if (unescape) return {buf, i, true};
    return {std::string(in.substr(0, i)), i, true};
}

}  // namespace

bool is_print(Rune r) { return unicode::is_print(r); }
bool is_graphic(Rune r) { return unicode::is_graphic(r); }

void put_quoted(std::string& out, std::string_view s, char quote, QuoteMode mode) {
    out += quote;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<std::uint8_t>(s[i]);
        Rune r = c;
        std::size_t width = 1;
        if (c >= utf8::kRuneSelf) {
            auto d = utf8::decode(s.substr(i));
            r = d.rune;
            width = static_cast<std::size_t>(d.size);
        }
        // An error rune of width 1 marks an invalid byte, which is written as \xHH to preserve it.
        // A genuine U+FFFD takes three bytes and is treated like any other rune.
        if (width == 1 && r == utf8::kRuneError) {
            out += "\\x";
            put_hex(out, c, 2);
        } else {
            put_escaped_rune(out, r, quote, mode);
        }
        i += width;
    }
    out += quote;
}

// Invalid runes, such as the surrogate 0xD800, are replaced by U+FFFD before quoting.
void put_quoted_rune(std::string& out, Rune r, QuoteMode mode) {
    if (!utf8::valid_rune(r)) r = utf8::kRuneError;
    out += '\'';
    put_escaped_rune(out, r, '\'', mode);
    out += '\'';
}

namespace {

go::String quoted(go::String s, QuoteMode mode) {
    std::string out;
    // Room for the text and two quotes; escapes can still make it grow.
    out.reserve(static_cast<std::size_t>(s.len) + 2);
    put_quoted(out, s.view(), '"', mode);
    return make_string(out);
}

go::String quoted_rune(Rune r, QuoteMode mode) {
    std::string out;
    put_quoted_rune(out, r, mode);
    return make_string(out);
}

Bytes append_quoted(Bytes dst, go::String s, QuoteMode mode) {
    std::string out;
    put_quoted(out, s.view(), '"', mode);
    return append_bytes(dst, out);
}

Bytes append_quoted_rune(Bytes dst, Rune r, QuoteMode mode) {
    std::string out;
    put_quoted_rune(out, r, mode);
    return append_bytes(dst, out);
}

}  // namespace

go::String quote(go::String s) { return quoted(s, QuoteMode::kPrintable); }
go::String quote_to_ascii(go::String s) { return quoted(s, QuoteMode::kAscii); }
go::String quote_to_graphic(go::String s) { return quoted(s, QuoteMode::kGraphic); }
go::String quote_rune(Rune r) { return quoted_rune(r, QuoteMode::kPrintable); }
go::String quote_rune_to_ascii(Rune r) { return quoted_rune(r, QuoteMode::kAscii); }
go::String quote_rune_to_graphic(Rune r) { return quoted_rune(r, QuoteMode::kGraphic); }
Bytes append_quote(Bytes dst, go::String s) { return append_quoted(dst, s, QuoteMode::kPrintable); }
Bytes append_quote_to_ascii(Bytes dst, go::String s) {
    return append_quoted(dst, s, QuoteMode::kAscii);
}
Bytes append_quote_to_graphic(Bytes dst, go::String s) {
    return append_quoted(dst, s, QuoteMode::kGraphic);
}
Bytes append_quote_rune(Bytes dst, Rune r) {
    return append_quoted_rune(dst, r, QuoteMode::kPrintable);
}
Bytes append_quote_rune_to_ascii(Bytes dst, Rune r) {
    return append_quoted_rune(dst, r, QuoteMode::kAscii);
}
Bytes append_quote_rune_to_graphic(Bytes dst, Rune r) {
    return append_quoted_rune(dst, r, QuoteMode::kGraphic);
}

// True if str can stand unchanged between backquotes. That excludes the backquote, control
// characters other than tab, DEL and invalid UTF-8; an empty string passes.
bool can_backquote(go::String str) {
    std::string_view s = str.view();
    while (!s.empty()) {
        auto d = utf8::decode(s);
        s.remove_prefix(static_cast<std::size_t>(d.size));
        // Runes of several bytes skip the tests below, so a genuine U+FFFD is accepted and only a
        // broken byte is refused.
        if (d.size > 1) {
            if (d.rune == 0xFEFF) return false;  // a BOM would be dropped by the compiler
            continue;
        }
        if (d.rune == utf8::kRuneError) return false;
        if ((d.rune < ' ' && d.rune != '\t') || d.rune == '`' || d.rune == 0x7F) return false;
    }
    return true;
}

std::tuple<go::String, Err> unquote(go::String s) {
    auto [out, used, ok] = unquote_prefix(s.view(), true);
    // The literal must end where s ends: "a" followed by b is a syntax error.
    if (!ok || used != static_cast<std::size_t>(s.len)) return {go::String{}, Err::kSyntax};
    return {make_string(out), Err::kNil};
}

std::tuple<go::String, Err> quoted_prefix(go::String s) {
    auto [out, used, ok] = unquote_prefix(s.view(), false);
    if (!ok) return {go::String{}, Err::kSyntax};
    // The result is a view of the first used bytes of s, quotes and escapes intact.
    return {go::String{s.ptr, static_cast<go::Int>(used)}, Err::kNil};
}

// Reads one character and returns the rest as a view into s: \x41bc gives 65, false and the tail
// bc.
std::tuple<Rune, bool, go::String, Err> unquote_char(go::String s, std::uint8_t quote) {
    Char c = unquote_one(s.view(), static_cast<char>(quote));
    if (!c.ok) return {0, false, go::String{}, Err::kSyntax};
    return {c.value, c.multibyte, sub(s, c.used), Err::kNil};
}

}  // namespace goi::stdlib::strconv
