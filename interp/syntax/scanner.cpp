// The Go scanner (see scanner.h). It walks a NUL-terminated buffer with a
// raw pointer; ASCII takes the fast paths, and every byte at or above 0x80 is
// decoded as UTF-8 so bad encodings and stray BOMs are reported wherever they
// occur, also inside comments and literals.
#include "interp/syntax/scanner.h"

#include <cstdio>

#include "interp/syntax/unicode.h"

namespace goi::syntax {

namespace {

// Splits Go source into tokens, one per call of next(), which leaves its result in pos, tok, lit,
// lit_kind and bad. next() skips white space and comments, then picks a helper by the first
// character; each helper moves m_p past what it consumed. m_nlsemi carries over from one token to
// the next and says whether a following newline or end of input becomes a semicolon. Every
// consumed '\n' must go through newline_at(), since positions are computed from m_line and
// m_line_start. Errors go to the handler and scanning carries on, so one pass can report several.
inline bool is_letter(unsigned char c) { return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_'; }
inline bool is_decimal(char c) { return c >= '0' && c <= '9'; }
inline bool is_hex(char c) { return is_decimal(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
// Setting bit 0x20 maps 'X' (0x58) to 'x' (0x78). It is a true lower-casing only for letters, so
// the result should be compared with letters alone.
inline char lower(char c) { return char(c | 0x20); }

const char* base_name(int base) {
    switch (base) {
    case 2: return "binary";
    case 8: return "octal";
    case 10: return "decimal";
    }
    return "hexadecimal";
}

// Go's %#U: "U+0040 '@'" for a printable rune, "U+0000" otherwise.
std::string rune_u(char32_t r) {
    // The longest text is "U+" and eight hex digits plus the terminator, 11 bytes. %04X pads to
    // four digits but lets larger values grow, as in U+1F600.
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", unsigned(r));
    std::string s = buf;
    // Control characters, DEL, the BOM, surrogates and values above U+10FFFF are shown by number
    // only, since they have no visible or encodable form.
    bool printable = r >= 0x20 && r != 0x7F && !(r >= 0x80 && r < 0xA0) && r != 0xFEFF &&
                     r <= 0x10FFFF && !(r >= 0xD800 && r < 0xE000);
    if (printable) {
        s += " '";
        append_utf8(s, r);
        s += "'";
    }
    return s;
}

// Go's %q of a rune (enough for the ASCII characters the messages show).
std::string rune_q(char32_t r) {
    std::string s = "'";
    if (r == '\'' || r == '\\') {
        s += '\\';
        s += char(r);
    } else if (r >= 0x20 && r < 0x7F) {
        s += char(r);
    } else if (r == '\n') {
        s += "\\n";
    } else if (r == '\t') {
        s += "\\t";
    } else if (r < 0x80) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", unsigned(r));
        s += buf;
    } else {
        append_utf8(s, r);
    }
    s += "'";
    return s;
}

// The index of the first '_' in a number literal that does not separate two
// digits (or the prefix and a digit), or -1.
int invalid_separator(std::string_view x) {
    char x1 = ' ';  // prefix letter, ' ' for none
    char d = '.';   // class of the previous character: '0' digit, '_', '.' other
    size_t i = 0;
    if (x.size() >= 2 && x[0] == '0') {
        x1 = lower(x[1]);
        // A prefix counts as a digit, which makes "0x_1" valid: the '_' at index 2 finds '0' as
        // the class before it.
        if (x1 == 'x' || x1 == 'o' || x1 == 'b') {
            d = '0';
            i = 2;
        }
    }
    for (; i < x.size(); i++) {
        char p = d;
        d = x[i];
        if (d == '_') {
            // In "1__2" the second '_' at index 2 follows another '_', so 2 is returned.
            if (p != '0') return int(i);
        } else if (is_decimal(d) || (x1 == 'x' && is_hex(d))) {
            d = '0';
        } else {
            // A '_' must also have a digit after it. In "1_.5" the '.' at index 2 reveals the
            // fault one place back, so 1 is returned.
            if (p == '_') return int(i) - 1;
            d = '.';
        }
    }
    // A trailing '_' has no later character to expose it, so "12_" is caught here and gives 2.
    if (d == '_') return int(x.size()) - 1;
    return -1;
}

}  // namespace

// src[size] must be readable and hold 0: the scanning loops stop on that NUL and then compare m_p
// with m_end to tell the real end from a NUL within the source. After a leading BOM m_line_start
// stays at src, so the first character has column 4.
Scanner::Scanner(const char* src, size_t size, ErrorHandler& errors,
                 std::vector<Directive>* directives)
    : m_p(src), m_end(src + size), m_line_start(src), m_errors(errors),
      m_directives(directives) {
    if (size >= 3 && (unsigned char)src[0] == 0xEF && (unsigned char)src[1] == 0xBB &&
        (unsigned char)src[2] == 0xBF) {
        m_p += 3;  // skipped, but its bytes still count in columns, as in Go
    }
}

// The line is taken from m_line, so at must lie on the current line. Literals and comments that
// may span lines report through m_errors with a position saved at their start.
void Scanner::error_at(const char* at, std::string message) {
    // Columns count bytes from the line start; `at` is never before it.
    m_errors.error(Pos{m_line, uint32_t(at - m_line_start) + 1}, std::move(message));
}

char32_t Scanner::peek_rune(int* width) const {
    return decode_utf8(reinterpret_cast<const unsigned char*>(m_p), size_t(m_end - m_p), width);
}

// Called at a byte >= 0x80 or a NUL inside a comment or literal: reports a
// bad encoding, a BOM or a NUL and moves past the character.
void Scanner::skip_invalid_bytes() {
    if (*m_p == 0) {
        error_here("invalid NUL character");
        m_p++;
        return;
    }
    int w;
    // A width of 1 separates a malformed byte from a correctly encoded U+FFFD, which decodes to
    // the same rune but is three bytes long. Valid characters are stepped over with no report.
    char32_t r = peek_rune(&w);
    if (r == kRuneError && w == 1) {
        error_here("invalid UTF-8 encoding");
    } else if (r == 0xFEFF) {
        error_here("invalid BOM in the middle of the file");
    }
    m_p += w;
}

// lit is set only for names, keywords, literals and semicolons, and lit_kind only for literals;
// for other tokens both keep older values. bad marks a malformed literal, which is still delivered
// as a token.
void Scanner::next() {
    // The local copy survives each jump to redo, so a comment or an invalid character between a
    // statement's last token and the newline does not lose the pending semicolon. The member is
    // cleared at once, and only tokens that can end a statement set it again.
    bool nlsemi = m_nlsemi;
    m_nlsemi = false;
    bad = false;

redo:
    // Skip white space; a newline ends the statement when nlsemi is set.
    for (;;) {
        char c = *m_p;
        if (c == ' ' || c == '\t' || c == '\r') {
            // A '\n' with nlsemi set is not skipped here: it leaves the loop and becomes a Semi
            // token in the switch below.
            m_p++;
        } else if (c == '\n' && !nlsemi) {
            newline_at(m_p);
            m_p++;
        } else if (c == '\xEF' && m_p[1] == '\xBB' && m_p[2] == '\xBF') {
            error_here("invalid BOM in the middle of the file");
            m_p += 3;  // and skipped like white space
        } else {
            break;
        }
    }

    const char* start = m_p;
    // Computed after the white space and again after each jump to redo, so it marks the token
    // itself. The comment helpers also use it as the comment's start.
    pos = Pos{m_line, uint32_t(start - m_line_start) + 1};
    unsigned char c = *m_p;

    if (is_letter(c)) {
        identifier();
        return;
    }
    if (c >= 0x80) {
        unicode_identifier(start);
        return;
    }
    // From here on *m_p is the character after the first one. Looking ahead needs no bounds check,
    // because the terminating NUL matches none of the tested characters.
    m_p++;
    switch (c) {
    case 0:
        if (start < m_end) {
            error_at(start, "invalid NUL character");
            goto redo;
        }
        // Stepping back onto the terminator lets next() be called again at the end. If a semicolon
        // is due it comes first, with lit "EOF"; m_nlsemi is already cleared, so the following
        // call returns Eof.
        m_p = m_end;
        if (nlsemi) {
            tok = Token::Semi;
            lit = "EOF";
            return;
        }
        tok = Token::Eof;
        return;
    case '\n':
        newline_at(start);
        tok = Token::Semi;
        lit = "newline";
        return;
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
        number(start, false);
        return;
    case '"': string_literal(start); return;
    case '`': raw_string(start); return;
    case '\'': rune_literal(start); return;
    case '(': tok = Token::Lparen; return;
    case '[': tok = Token::Lbrack; return;
    case '{': tok = Token::Lbrace; return;
    case ',': tok = Token::Comma; return;
    case ';':
        tok = Token::Semi;
        lit = "semicolon";
        return;
    // A closing bracket can end a statement, so "f()" followed by a newline gets a semicolon. The
    // opening brackets leave m_nlsemi false, which lets a list continue on the next line.
    case ')': m_nlsemi = true; tok = Token::Rparen; return;
    case ']': m_nlsemi = true; tok = Token::Rbrack; return;
    case '}': m_nlsemi = true; tok = Token::Rbrace; return;
    case ':':
        if (*m_p == '=') { m_p++; tok = Token::Define; return; }
        tok = Token::Colon;
        return;
    case '.':
        if (is_decimal(*m_p)) {
            number(start, true);
            return;
        }
        // Both dots are checked before either is consumed, so ".." comes out as two Dot tokens.
        if (m_p[0] == '.' && m_p[1] == '.') {
            m_p += 2;
            tok = Token::DotDotDot;
            return;
        }
        tok = Token::Dot;
        return;
    case '+':
        if (*m_p == '+') { m_p++; m_nlsemi = true; tok = Token::Inc; return; }
        if (*m_p == '=') { m_p++; tok = Token::AddAssign; return; }
        tok = Token::Add;
        return;
    case '-':
        if (*m_p == '-') { m_p++; m_nlsemi = true; tok = Token::Dec; return; }
        if (*m_p == '=') { m_p++; tok = Token::SubAssign; return; }
        tok = Token::Sub;
        return;
    case '*':
        if (*m_p == '=') { m_p++; tok = Token::MulAssign; return; }
        tok = Token::Mul;
        return;
    case '/':
        if (*m_p == '/') {
            // The comment stops before its '\n', so after the jump that newline can still end the
            // statement.
            line_comment(start);
            goto redo;
        }
        if (*m_p == '*') {
            if (full_comment(start) && nlsemi) {
                // A comment spanning lines ends the statement like a newline.
                tok = Token::Semi;
                lit = "newline";
                return;
            }
            goto redo;
        }
        if (*m_p == '=') { m_p++; tok = Token::QuoAssign; return; }
        tok = Token::Quo;
        return;
    case '%':
        if (*m_p == '=') { m_p++; tok = Token::RemAssign; return; }
        tok = Token::Rem;
        return;
    case '&':
        if (*m_p == '&') { m_p++; tok = Token::AndAnd; return; }
        // Operators take the longest match: "&^=" is one token, and "&^" is used only if no '='
        // follows.
        if (*m_p == '^') {
            m_p++;
            if (*m_p == '=') { m_p++; tok = Token::AndNotAssign; return; }
            tok = Token::AndNot;
            return;
        }
        if (*m_p == '=') { m_p++; tok = Token::AndAssign; return; }
        tok = Token::And;
        return;
    case '|':
        if (*m_p == '|') { m_p++; tok = Token::OrOr; return; }
        if (*m_p == '=') { m_p++; tok = Token::OrAssign; return; }
        tok = Token::Or;
        return;
    case '^':
        if (*m_p == '=') { m_p++; tok = Token::XorAssign; return; }
        tok = Token::Xor;
        return;
    case '<':
        // "<-" wins over a '<' followed by a minus, so "a<-1" scans as a, Arrow, 1.
        if (*m_p == '-') { m_p++; tok = Token::Arrow; return; }
        if (*m_p == '<') {
            m_p++;
            if (*m_p == '=') { m_p++; tok = Token::ShlAssign; return; }
            tok = Token::Shl;
            return;
        }
        if (*m_p == '=') { m_p++; tok = Token::Leq; return; }
        tok = Token::Lss;
        return;
    case '>':
        if (*m_p == '>') {
            m_p++;
            if (*m_p == '=') { m_p++; tok = Token::ShrAssign; return; }
            tok = Token::Shr;
            return;
        }
        if (*m_p == '=') { m_p++; tok = Token::Geq; return; }
        tok = Token::Gtr;
        return;
    case '=':
        if (*m_p == '=') { m_p++; tok = Token::Eql; return; }
        tok = Token::Assign;
        return;
    case '!':
        if (*m_p == '=') { m_p++; tok = Token::Neq; return; }
        tok = Token::Not;
        return;
    case '~': tok = Token::Tilde; return;
    default:
        // Bytes from 0x80 up were handled before the switch, so c is ASCII and is the whole
        // character.
        error_at(start, "invalid character " + rune_u(c));
        goto redo;
    }
}

// identifier = letter { letter | unicode_digit } .
void Scanner::identifier() {
    const char* start = m_p;
    m_p++;
    while (is_letter(*m_p) || is_decimal(*m_p)) m_p++;
    // The ASCII part already read is kept by passing start, and m_p stays on the first non-ASCII
    // byte.
    if ((unsigned char)*m_p >= 0x80) {
        unicode_identifier(start);
        return;
    }
    lit = std::string_view(start, m_p - start);
    // One-letter identifiers skip the keyword lookup, as no Go keyword is that short.
    tok = lit.size() >= 2 ? keyword_token(lit) : Token::Name;
    // Of the keywords only these four can end a statement. After "if" or "func" a newline is plain
    // white space.
    if (tok == Token::Name || tok == Token::Break || tok == Token::Continue ||
        tok == Token::Fallthrough || tok == Token::Return)
        m_nlsemi = true;
}

// The slow path of identifier(): the identifier from start holds (or starts
// with) a character outside ASCII. Any such character continues it; one
// that is not a letter or digit is reported.
void Scanner::unicode_identifier(const char* start) {
    // True when next() calls directly. When identifier() hands over, m_p is already past an ASCII
    // start, so the stricter rule for a first character, which excludes digits, does not apply.
    bool first = m_p == start;
    if (first) {
        int w;
        char32_t r = peek_rune(&w);
        if (r == kRuneError && w == 1) {
            error_here("invalid UTF-8 encoding");
        }
        if (r == kRuneError && w == 1) {
            error_here("invalid character " + rune_u(r) + " in identifier");
        } else if (!is_unicode_letter(r)) {
            if (is_unicode_digit(r)) {
                error_here("identifier cannot begin with digit " + rune_u(r));
            } else {
                error_here("invalid character " + rune_u(r) + " in identifier");
            }
        }
        m_p += w;
    }
    for (;;) {
        unsigned char c = *m_p;
        if (is_letter(c) || is_decimal(c)) {
            m_p++;
            continue;
        }
        if (c < 0x80) break;
        int w;
        char32_t r = peek_rune(&w);
        if (r == kRuneError && w == 1) {
            error_here("invalid UTF-8 encoding");
            error_here("invalid character " + rune_u(r) + " in identifier");
        } else if (r == 0xFEFF) {
            error_here("invalid BOM in the middle of the file");
        } else if (!is_unicode_letter(r) && !is_unicode_digit(r)) {
            error_here("invalid character " + rune_u(r) + " in identifier");
        }
        m_p += w;
    }
    lit = std::string_view(start, m_p - start);
    tok = keyword_token(lit);
    // Set without looking at tok, because Go keywords are pure ASCII and a name with other
    // characters cannot be one.
    m_nlsemi = true;
}

// Reads the digits of a number in the given base, with '_' separators.
// Returns a bit set: 1 when a digit was seen, 2 when a '_' was seen. The
// offset of the first digit too large for base goes to *invalid.
static int scan_digits(const char*& p, const char* start, int base, int* invalid) {
    int ds = 0;
    if (base <= 10) {
        // Digits too large for the base are still consumed, so "0b102" stays one token instead of
        // splitting into two. There max is '2' and *invalid becomes 4, the offset of the last
        // digit. For base 10 max is ':', which no digit reaches.
        char max = char('0' + base);
        for (; is_decimal(*p) || *p == '_'; p++) {
            int d = 1;
            if (*p == '_') {
                d = 2;
            } else if (*p >= max && *invalid < 0) {
                *invalid = int(p - start);
            }
            ds |= d;
        }
    } else {
        for (; is_hex(*p) || *p == '_'; p++) ds |= *p == '_' ? 2 : 1;
    }
    return ds;
}

// int_lit, float_lit, imaginary_lit. start is the first character; the scan
// position is just past it (past the '.' when seen_dot).
void Scanner::number(const char* start, bool seen_dot) {
    // Going back to start lets the '.' of ".5" be read by the same fraction code as the one in
    // "1.5".
    m_p = start;
    m_nlsemi = true;
    int base = 10;
    char prefix = 0;  // 0, '0' (old octal), 'x', 'o', 'b'
    int digsep = 0;
    int invalid = -1;
    LitKind kind = LitKind::Int;
    // Every check below tests ok first, so a literal yields at most one error from this function,
    // while the scan still runs to the literal's end.
    bool ok = true;

    if (!seen_dot) {
        if (*m_p == '0') {
            m_p++;
            switch (lower(*m_p)) {
            case 'x': m_p++, base = 16, prefix = 'x'; break;
            case 'o': m_p++, base = 8, prefix = 'o'; break;
            case 'b': m_p++, base = 2, prefix = 'b'; break;
            // The leading 0 counts as a digit, so a plain "0" is complete, while "0x" alone ends
            // up with no digits.
            default: base = 8, prefix = '0', digsep = 1;  // the leading 0
            }
        }
        digsep |= scan_digits(m_p, start, base, &invalid);
        if (*m_p == '.') {
            if (prefix == 'o' || prefix == 'b') {
                error_here(std::string("invalid radix point in ") + base_name(base) + " literal");
                ok = false;
            }
        }
    }
    if (*m_p == '.') {
        kind = LitKind::Float;
        m_p++;
        digsep |= scan_digits(m_p, start, base, &invalid);
    }
    if ((digsep & 1) == 0 && ok) {
        error_here(std::string(base_name(base)) + " literal has no digits");
        ok = false;
    }

    // In a hexadecimal literal 'e' was already taken as a digit, so "0x1e" is an integer and only
    // 'p' can begin its exponent.
    char e = lower(*m_p);
    if (e == 'e' || e == 'p') {
        if (ok) {
            if (e == 'e' && prefix != 0 && prefix != '0') {
                error_here(rune_q(char32_t(*m_p)) + " exponent requires decimal mantissa");
                ok = false;
            } else if (e == 'p' && prefix != 'x') {
                error_here(rune_q(char32_t(*m_p)) + " exponent requires hexadecimal mantissa");
                ok = false;
            }
        }
        m_p++;
        kind = LitKind::Float;
        if (*m_p == '+' || *m_p == '-') m_p++;
        // Exponents are decimal whatever the mantissa's base, so no digit can be invalid and the
        // offset goes unused.
        int dummy = -1;
        int ds = scan_digits(m_p, start, 10, &dummy);
        digsep |= ds;
        if ((ds & 1) == 0 && ok) {
            error_here("exponent has no digits");
            ok = false;
        }
    } else if (prefix == 'x' && kind == LitKind::Float && ok) {
        error_here("hexadecimal mantissa requires a 'p' exponent");
        ok = false;
    }

    if (*m_p == 'i') {
        kind = LitKind::Imag;
        m_p++;
    }

    lit = std::string_view(start, m_p - start);
    tok = Token::Literal;
    lit_kind = kind;

    // Checked only now because the kind decides: "089" is a faulty octal integer, reported at
    // offset 1, but "089.5" and "089i" are legal decimal forms.
    if (kind == LitKind::Int && invalid >= 0 && ok) {
        error_at(start + invalid, "invalid digit " + rune_q(char32_t(start[invalid])) + " in " +
                                      base_name(base) + " literal");
        ok = false;
    }
    if ((digsep & 2) && ok) {
        int i = invalid_separator(lit);
        if (i >= 0) {
            error_at(start + i, "'_' must separate successive digits");
            ok = false;
        }
    }
    bad = !ok;
}

// Reads one escape after a backslash (the scan position is past it). quote
// is the enclosing quote character. Returns false after reporting an error.
bool Scanner::escape(char quote) {
    int n;
    uint32_t base, max;
    char c = *m_p;
    switch (c) {
    case 'a': case 'b': case 'f': case 'n': case 'r': case 't': case 'v': case '\\':
        m_p++;
        return true;
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7':
        n = 3, base = 8, max = 255;
        break;
    case 'x': m_p++, n = 2, base = 16, max = 255; break;
    case 'u': m_p++, n = 4, base = 16, max = 0x10FFFF; break;
    case 'U': m_p++, n = 8, base = 16, max = 0x10FFFF; break;
    default:
        // Only the enclosing quote may be escaped, so \" is an error in a rune literal and \' in a
        // string.
        if (c == quote) {
            m_p++;
            return true;
        }
        if (c == 0 && m_p >= m_end) return true;  // the caller reports the missing quote
        // m_p stays on the offending character, and the caller's loop then treats it as ordinary
        // content. A newline there is thus still seen and ends the literal.
        error_here("unknown escape");
        return false;
    }

    uint32_t x = 0;
    for (int i = n; i > 0; i--) {
        char d = *m_p;
        // Starting at base marks a character that is no digit at all, so one comparison rejects
        // both 'g' in hexadecimal and '8' in octal.
        uint32_t v = base;
        if (is_decimal(d)) {
            v = uint32_t(d - '0');
        } else if (lower(d) >= 'a' && lower(d) <= 'f') {
            v = uint32_t(lower(d) - 'a' + 10);
        }
        if (v >= base) {
            if (d == 0 && m_p >= m_end) return true;  // caller reports
            int w = 1;
            // A non-ASCII byte is decoded so that the message shows the whole character.
            char32_t r = (unsigned char)d >= 0x80 ? peek_rune(&w) : char32_t(d);
            error_here("invalid character " + rune_q(r) + " in " + base_name(int(base)) +
                       " escape");
            return false;
        }
        // Eight hexadecimal digits fill 32 bits exactly, so x cannot overflow before the range
        // checks.
        x = x * base + v;
        m_p++;
    }
    // Three octal digits can exceed a byte: \400 is 4 * 64 = 256, while \377 is 255 and passes.
    if (x > max && base == 8) {
        error_here("octal escape value " + std::to_string(x) + " > 255");
        return false;
    }
    if (x > max || (x >= 0xD800 && x < 0xE000)) {
        error_here("escape is invalid Unicode code point " + rune_u(x));
        return false;
    }
    return true;
}

// rune_lit = "'" ( unicode_value | byte_value ) "'" .
void Scanner::rune_literal(const char* start) {
    m_nlsemi = true;
    bool ok = true;
    int n = 0;
    // n counts characters, and continue still runs n++, so an escape or a multi-byte character
    // counts as one.
    for (;; n++) {
        char c = *m_p;
        if (c == '\'') {
            if (ok) {
                if (n == 0) {
                    error_here("empty rune literal or unescaped '");
                    ok = false;
                } else if (n != 1) {
                    error_at(start, "more than one character in rune literal");
                    ok = false;
                }
            }
            m_p++;
            break;
        }
        if (c == '\\') {
            m_p++;
            if (!escape('\'')) ok = false;
            continue;
        }
        if (c == '\n') {
            if (ok) {
                error_here("newline in rune literal");
                ok = false;
            }
            // The newline is left unread. As m_nlsemi is set, the next call turns it into a
            // semicolon, which confines the damage to this line.
            break;
        }
        if (c == 0 && m_p >= m_end) {
            if (ok) {
                error_at(start, "rune literal not terminated");
                ok = false;
            }
            break;
        }
        if ((unsigned char)c >= 0x80 || c == 0) {
            skip_invalid_bytes();
            continue;
        }
        m_p++;
    }
    // lit is the source text with its quotes and with escapes still undecoded; the scan only
    // checks them.
    lit = std::string_view(start, m_p - start);
    tok = Token::Literal;
    lit_kind = LitKind::Rune;
    bad = !ok;
}

// interpreted_string_lit = `"` { unicode_value | byte_value } `"` .
void Scanner::string_literal(const char* start) {
    m_nlsemi = true;
    bool ok = true;
    for (;;) {
        char c = *m_p;
        if (c == '"') {
            m_p++;
            break;
        }
        if (c == '\\') {
            m_p++;
            if (!escape('"')) ok = false;
            continue;
        }
        if (c == '\n') {
            error_here("newline in string");
            ok = false;
            // As in rune literals, the newline stays in place for the next call.
            break;
        }
        if (c == 0 && m_p >= m_end) {
            error_at(start, "string not terminated");
            ok = false;
            break;
        }
        if ((unsigned char)c >= 0x80 || c == 0) {
            skip_invalid_bytes();
            continue;
        }
        m_p++;
    }
    lit = std::string_view(start, m_p - start);
    tok = Token::Literal;
    lit_kind = LitKind::String;
    bad = !ok;
}

// raw_string_lit = "`" { unicode_char | newline } "`" .
void Scanner::raw_string(const char* start) {
    m_nlsemi = true;
    bool ok = true;
    // Errors are reported at the literal's start, which may lie on an
    // earlier line than the scan position.
    uint32_t line = m_line;
    const char* line_start = m_line_start;
    for (;;) {
        char c = *m_p;
        if (c == '`') {
            m_p++;
            break;
        }
        if (c == '\n') {
            // A raw string may span lines, so the line count must be advanced here. Backslashes
            // get no special treatment and quotes other than '`' are content.
            newline_at(m_p);
            m_p++;
            continue;
        }
        if (c == 0 && m_p >= m_end) {
            m_errors.error(Pos{line, uint32_t(start - line_start) + 1}, "string not terminated");
            ok = false;
            break;
        }
        if ((unsigned char)c >= 0x80 || c == 0) {
            skip_invalid_bytes();
            continue;
        }
        m_p++;
    }
    lit = std::string_view(start, m_p - start);
    tok = Token::Literal;
    lit_kind = LitKind::String;
    bad = !ok;
}

// A // comment from start (at the first slash) up to the end of the line.
void Scanner::line_comment(const char* start) {
    m_p = start + 2;
    for (;;) {
        char c = *m_p;
        if (c == '\n' || (c == 0 && m_p >= m_end)) break;
        if ((unsigned char)c >= 0x80 || c == 0) {
            skip_invalid_bytes();
            continue;
        }
        m_p++;
    }
    // The shortest directive prefix, "//go:", is five characters long. Testing the length and one
    // letter first avoids the string comparisons for ordinary comments.
    if (m_directives && m_p - start >= 5 && (start[2] == 'g' || start[2] == 'l')) {
        std::string_view text(start, m_p - start);
        // With CRLF line ends the '\r' precedes the '\n' and would otherwise become part of the
        // directive.
        if (text.back() == '\r') text.remove_suffix(1);
        if (text.starts_with("//go:") || text.starts_with("//line "))
            m_directives->push_back(Directive{pos, text});
    }
}

// A /* comment */ from start; returns whether it spanned a line end.
bool Scanner::full_comment(const char* start) {
    m_p = start + 2;
    // Saved before any newline moves the current line, so errors and directives refer to where the
    // comment opens.
    Pos at = pos;
    bool multiline = false;
    for (;;) {
        char c = *m_p;
        if (c == '*' && m_p[1] == '/') {
            m_p += 2;
            break;
        }
        if (c == '\n') {
            newline_at(m_p);
            m_p++;
            multiline = true;
            continue;
        }
        if (c == 0 && m_p >= m_end) {
            m_errors.error(at, "comment not terminated");
            // m_p rests at the end of the buffer, so the caller next produces the final semicolon
            // or Eof.
            return multiline;
        }
        if ((unsigned char)c >= 0x80 || c == 0) {
            skip_invalid_bytes();
            continue;
        }
        m_p++;
    }
    if (m_directives && std::string_view(start, m_p - start).starts_with("/*line "))
        m_directives->push_back(Directive{at, std::string_view(start, m_p - start)});
    return multiline;
}

}  // namespace goi::syntax
