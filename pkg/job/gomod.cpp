// Strict go.mod parsing: a line lexer (words, Go-quoted strings, the
// punctuation ( ) [ ] { } and // comments), statements and blocks, then one
// check per directive in the wording the go command uses for the same fault.
#include "pkg/job/gomod.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "pkg/job/staging.h"

namespace corvane::job {
namespace {

// Turns the text of a go.mod file into a GoMod, or into errors that carry file, line and column.
// parse_stmts cuts the text into lines, has lex_line split each into tokens, and groups them into
// single statements and blocks. parse_go_mod then feeds every directive line to one
// DirectiveReader, which checks it and records it. A lexical or block-syntax error ends the parse
// at once, while directive errors are collected and reported together. read_module_path runs the
// whole path from file to checked module name.
struct Token {
    std::string text;  // as written, quotes included
    int line = 0;
    int col = 0;  // in runes, from 1
};

// One directive line: its tokens (the verb first unless it is in a block).
struct Line {
    // Not empty once stored: parse_stmts skips lines without tokens, and parse_go_mod reads
    // tokens[0] without a check.
    std::vector<Token> tokens;
};

struct Stmt {
    bool block = false;
    std::vector<Token> head;  // a block's tokens before "("
    std::vector<Line> lines;  // a block's lines, or the one line
};

// The column is left out when it is 1, so an error at a line's start reads "go.mod:3: " and one
// further in "go.mod:3:9: ".
std::string position(std::string_view file, int line, int col) {
    std::string p(file);
    p += ':' + std::to_string(line);
    if (col > 1) p += ':' + std::to_string(col);
    return p + ": ";
}

// True for every byte except UTF-8 continuation bytes (10xxxxxx); counting these bytes counts
// runes, which is how columns are kept.
bool is_lead_byte(unsigned char c) { return (c & 0xC0) != 0x80; }

// The rune starting at s[i] (U+FFFD for a bad byte) and its width.
char32_t rune_at(std::string_view s, size_t i, size_t* w) {
    // The width is preset to 1 and raised only on success, so after a bad byte the caller moves on
    // by a single byte and tries again.
    unsigned char c = s[i];
    *w = 1;
    if (c < 0x80) return c;
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return 0xFFFD;
    // Keeps the payload bits of the first byte: the mask is 0x1F, 0x0F or 0x07 for 2, 3 or 4
    // bytes. For c3 a9 this gives 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    char32_t r = c & (0x3F >> (n - 1));
    for (size_t k = 1; k < n; k++) {
        unsigned char cc = s[i + k];
        if ((cc & 0xC0) != 0x80) return 0xFFFD;
        r = (r << 6) | (cc & 0x3F);
    }
    // The smallest rune that needs n bytes. A lower value is an overlong encoding, such as c0 80
    // for 0, and is refused, as are surrogates and values past U+10FFFF.
    static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (r < kMin[n] || r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) return 0xFFFD;
    *w = n;
    return r;
}

// Covers white space beyond ASCII only; is_ident rejects the ASCII blanks and control characters
// itself.
bool is_unicode_space(char32_t r) {
    return r == 0x85 || r == 0xA0 || r == 0x1680 || (r >= 0x2000 && r <= 0x200A) || r == 0x2028 ||
           r == 0x2029 || r == 0x202F || r == 0x205F || r == 0x3000;
}

// Word characters: printable, not white space, not ( ) [ ] { } ,.
bool is_ident(char32_t r) {
    // Quote marks are not listed, so they may occur inside a bare word; parse_string refuses such
    // a word later with its own message.
    switch (r) {
        case ' ':
        case '(':
        case ')':
        case '[':
        case ']':
        case '{':
        case '}':
        case ',':
            return false;
        default:
            break;
    }
    if (r < 0x20 || r == 0x7F || (r >= 0x80 && r < 0xA0)) return false;
    return !is_unicode_space(r);
}

// A rune in Go's single-quoted literal form ('\x01', '\u00a0', 'x').
std::string quote_rune(char32_t r) {
    char buf[16];
    if (r >= 0x80) {
        std::snprintf(buf, sizeof buf, "'\\u%04x'", static_cast<unsigned>(r));
        return buf;
    }
    // Borrows go_quote's escapes, strips its double quotes, then swaps the rule for the two quote
    // marks: inside single quotes it is ' that needs the backslash and " that does not.
    std::string body = go_quote(std::string(1, static_cast<char>(r)));
    body = body.substr(1, body.size() - 2);
    if (body == "\\\"") body = "\"";
    if (body == "'") body = "\\'";
    return "'" + body + "'";
}

// Splits one physical line into tokens, dropping a // comment.
goi::Status lex_line(std::string_view file, std::string_view text, int lineno, bool at_eof,
                     std::vector<Token>* out) {
    size_t i = 0;
    int col = 1;
    // Moves i by bytes but col by runes. All movement within the line goes through here, so the
    // two stay in step.
    auto advance = [&](size_t n) {
        for (size_t k = 0; k < n; k++)
            if (is_lead_byte(text[i + k])) col++;
        i += n;
    };
    while (i < text.size()) {
        char c = text[i];
        // Treating '\r' as a blank lets files with CRLF line ends parse like the others.
        if (c == ' ' || c == '\t' || c == '\r') {
            advance(1);
            continue;
        }
        if (text.substr(i).starts_with("//")) break;
        Token t;
        t.line = lineno;
        t.col = col;
        size_t start = i;
        if (std::strchr("()[]{},", c) != nullptr) {
            advance(1);
        } else if (c == '"' || c == '`') {
            // A string ends on its line: at the line's end it is cut by a
            // newline (reported there) or by the end of the file (reported
            // at the string's start).
            auto unterminated = [&] {
                return at_eof
                           ? goi::Error(position(file, lineno, t.col) + "unexpected EOF in string")
                           : goi::Error(position(file, lineno, col) +
                                        "unexpected newline in string");
            };
            advance(1);
            for (;;) {
                if (i >= text.size()) return unterminated();
                char d = text[i];
                advance(1);
                if (d == c) break;
                // The rune after a backslash is consumed whole, so an escaped quote does not end
                // the string. In a back-quoted string a backslash is an ordinary character.
                if (d == '\\' && c == '"') {
                    if (i >= text.size()) return unterminated();
                    size_t w;
                    rune_at(text, i, &w);
                    advance(w);
                }
            }
        } else {
            size_t w;
            char32_t r = rune_at(text, i, &w);
            if (!is_ident(r))
                return goi::Error(position(file, lineno, col) + "unexpected input character " +
                                  quote_rune(r));
            while (i < text.size()) {
                r = rune_at(text, i, &w);
                if (!is_ident(r)) break;
                std::string_view rest = text.substr(i);
                if (rest.starts_with("//")) break;
                if (rest.starts_with("/*"))
                    return goi::Error(position(file, lineno, col) +
                                      "mod files must use // comments, not /* */ comments");
                advance(w);
            }
        }
        // Quotes and escapes stay in the text. That keeps a quoted "(" distinct from the
        // punctuation mark, and parse_string decodes it later.
        t.text = std::string(text.substr(start, i - start));
        out->push_back(std::move(t));
    }
    return {};
}

// Groups lines into statements: a line, or a block "verb (" ... ")".
goi::Result<std::vector<Stmt>> parse_stmts(std::string_view file, std::string_view data) {
    std::vector<Stmt> stmts;
    bool in_block = false;
    int lineno = 0;
    size_t pos = 0;
    // The bound is inclusive so that the text after the last newline is also a line, even when
    // empty. "module a\n" thus counts two lines, and empty input one; pos then becomes size + 1,
    // which ends the loop.
    while (pos <= data.size()) {
        size_t nl = data.find('\n', pos);
        std::string_view text = data.substr(pos, nl == std::string_view::npos ? nl : nl - pos);
        lineno++;
        pos = nl == std::string_view::npos ? data.size() + 1 : nl + 1;
        std::vector<Token> toks;
        // Returns on the first lexical error, so nothing after it is examined.
        GOI_TRY(lex_line(file, text, lineno, nl == std::string_view::npos, &toks));
        if (toks.empty()) continue;
        if (in_block) {
            // Only a ")" that starts a line closes the block; elsewhere in a block line it is
            // passed on as an ordinary token for the directive check to refuse.
            if (toks[0].text == ")") {
                if (toks.size() > 1)
                    return goi::Error(position(file, toks[1].line, toks[1].col) +
                                      "syntax error (expected newline after closing paren)");
                in_block = false;
                continue;
            }
            stmts.back().lines.push_back(Line{std::move(toks)});
            continue;
        }
        size_t paren = 0;
        while (paren < toks.size() && toks[paren].text != "(") paren++;
        // A line that begins with "(" becomes a plain statement whose verb is "(", which
        // DirectiveReader::add reports as an unknown directive. It also means that a block's head
        // has at least one token, which the code below and parse_go_mod rely on.
        if (paren == toks.size() || paren == 0) {  // a lone "(" is no block
            Stmt s;
            s.lines.push_back(Line{std::move(toks)});
            stmts.push_back(std::move(s));
            continue;
        }
        if (paren + 1 < toks.size())
            return goi::Error(position(file, toks[paren + 1].line, toks[paren + 1].col) +
                              "syntax error (expected newline after opening paren)");
        Stmt s;
        s.block = true;
        s.head.assign(toks.begin(), toks.begin() + paren);
        stmts.push_back(std::move(s));
        in_block = true;
    }
    // The error stands at the last line read and names where the block began, for example
    // "go.mod:5: syntax error (unterminated block started at go.mod:3:1)".
    if (in_block) {
        const Token& h = stmts.back().head[0];
        return goi::Error(position(file, lineno, 1) +
                          "syntax error (unterminated block started at " + std::string(file) + ":" +
                          std::to_string(h.line) + ":" + std::to_string(h.col) + ")");
    }
    return stmts;
}

// Does not check r itself: unquote passes either rune_at's result or an escape value it has
// already tested for range and surrogates. For 0xE9 it appends c3 a9.
void append_utf8(std::string* out, char32_t r) {
    if (r < 0x80) {
        *out += static_cast<char>(r);
    } else if (r < 0x800) {
        *out += static_cast<char>(0xC0 | (r >> 6));
        *out += static_cast<char>(0x80 | (r & 0x3F));
    } else if (r < 0x10000) {
        *out += static_cast<char>(0xE0 | (r >> 12));
        *out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (r & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (r >> 18));
        *out += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (r & 0x3F));
    }
}

// Returns -1 for a character that is no hex digit, which unquote takes as a malformed escape.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Go's strconv.Unquote for "..." and `...` literals.
bool unquote(std::string_view q, std::string* out) {
    // The length test comes first because front() and back() need a character, and because a lone
    // quote mark would otherwise match itself.
    if (q.size() < 2 || q.back() != q.front()) return false;
    std::string_view in = q.substr(1, q.size() - 2);
    out->clear();
    if (q[0] == '`') {
        if (in.find('`') != std::string_view::npos) return false;
        // Go drops carriage returns from raw strings; everything else between the back quotes is
        // taken literally.
        for (char c : in)
            if (c != '\r') *out += c;
        return true;
    }
    for (size_t i = 0; i < in.size();) {
        char c = in[i];
        if (c == '"' || c == '\n') return false;
        if (c != '\\') {
            size_t w;
            // A byte that is not valid UTF-8 is decoded as U+FFFD, so it is written out as ef bf
            // bd and not copied.
            append_utf8(out, rune_at(in, i, &w));
            i += w;
            continue;
        }
        if (++i >= in.size()) return false;
        char e = in[i++];
        // One-letter escapes and what they stand for.
        static const char kSimple[] = "a\ab\bf\fn\nr\rt\tv\v\\\\\"\"";
        // The table holds pairs, so a match counts only at an even offset: 'n' is at offset 6 and
        // the newline it stands for at 7. A real newline after the backslash would be found at 7
        // and is refused. The '\0' test is needed because strchr also finds the table's
        // terminator.
        if (const char* p = std::strchr(kSimple, e);
            p != nullptr && e != '\0' && (p - kSimple) % 2 == 0) {
            *out += p[1];
            continue;
        }
        switch (e) {
            case 'x':
            case 'u':
            case 'U': {
                // The digit count is fixed by the letter. Eight hex digits fill 32 bits exactly,
                // so v cannot overflow before the range test.
                size_t n = e == 'x' ? 2 : e == 'u' ? 4 : 8;
                if (i + n > in.size()) return false;
                uint32_t v = 0;
                for (size_t k = 0; k < n; k++) {
                    int h = hex_value(in[i + k]);
                    if (h < 0) return false;
                    v = v * 16 + h;
                }
                i += n;
                if (e == 'x') {
                    *out += static_cast<char>(v);
                } else {
                    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
                    append_utf8(out, v);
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
                // The first digit is already in e, and exactly two more must follow: \101 goes 1,
                // 8, 65, which is 'A'.
                if (i + 2 > in.size()) return false;
                uint32_t v = e - '0';
                for (size_t k = 0; k < 2; k++) {
                    char d = in[i + k];
                    if (d < '0' || d > '7') return false;
                    v = v * 8 + (d - '0');
                }
                // Three octal digits reach 511 but the result is one byte, so \400 (256) and above
                // are refused.
                if (v > 255) return false;
                i += 2;
                *out += static_cast<char>(v);
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

// A path or version token: Go-quoted, or a bare word without quote marks.
bool parse_string(const std::string& tok, std::string* out, std::string* err) {
    // The first character alone decides between the two forms. When unquote fails, *out may hold
    // the part decoded so far, so callers must not use it after a false return.
    if (!tok.empty() && (tok[0] == '"' || tok[0] == '`')) {
        if (!unquote(tok, out)) {
            *err = "invalid syntax";
            return false;
        }
        return true;
    }
    // Catches quote marks further in, such as a"b", and single quotes anywhere, since neither form
    // of Go string uses them as delimiters.
    if (tok.find_first_of("\"'`") != std::string::npos) {
        *err = "unquoted string cannot contain quote";
        return false;
    }
    *out = tok;
    return true;
}

// --- semantic versions (vMAJOR[.MINOR[.PATCH[-pre][+build]]]) ---

struct Semver {
    // The numbers stay as digit strings, so their length is unlimited and nothing can overflow. A
    // prerelease or build part keeps its leading '-' or '+'.
    std::string major, minor, patch, prerelease, build;
};

// Takes a run of digits off the front of v. "0" is accepted but "01" is not, and on failure both v
// and *out are left as they were.
bool take_num(std::string_view& v, std::string* out) {
    size_t i = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') i++;
    if (i == 0 || (i > 1 && v[0] == '0')) return false;
    *out = std::string(v.substr(0, i));
    v.remove_prefix(i);
    return true;
}

// The caller must have seen the '-' or '+' at v[0], which is skipped unchecked. From "-rc.1+x" it
// takes "-rc.1" and leaves "+x".
bool take_idents(std::string_view& v, std::string* out, bool numeric_no_leading_zero) {
    size_t i = 1;  // past the '-' or '+'
    size_t start = i;
    for (;; i++) {
        bool end = i == v.size() || v[i] == '.' ||
                   !(std::isalnum(static_cast<unsigned char>(v[i])) || v[i] == '-');
        if (!end) continue;
        // Refuses an empty identifier, as in "-", "-rc." or "-rc..1".
        if (i == start) return false;
        std::string_view id = v.substr(start, i - start);
        // A purely numeric identifier may not have a leading zero, so "-01" fails while "-0" and
        // "-0a" pass. Build metadata is exempt from this rule.
        if (numeric_no_leading_zero && id.size() > 1 && id[0] == '0' &&
            id.find_first_not_of("0123456789") == std::string_view::npos)
            return false;
        if (i < v.size() && v[i] == '.') {
            start = i + 1;
            continue;
        }
        break;
    }
    *out = std::string(v.substr(0, i));
    v.remove_prefix(i);
    return true;
}

bool parse_semver(std::string_view v, Semver* p) {
    if (v.empty() || v[0] != 'v') return false;
    v.remove_prefix(1);
    if (!take_num(v, &p->major)) return false;
    // A version may stop after the major or minor number, with the missing ones set to "0". Such a
    // short form cannot carry a suffix: "v1-rc1" fails because a '.' is required next.
    if (v.empty()) {
        p->minor = p->patch = "0";
        return true;
    }
    if (v[0] != '.') return false;
    v.remove_prefix(1);
    if (!take_num(v, &p->minor)) return false;
    if (v.empty()) {
        p->patch = "0";
        return true;
    }
    if (v[0] != '.') return false;
    v.remove_prefix(1);
    if (!take_num(v, &p->patch)) return false;
    // The pre-release is taken before the build part because a '-' after the '+' belongs to the
    // build text.
    if (!v.empty() && v[0] == '-' && !take_idents(v, &p->prerelease, true)) return false;
    if (!v.empty() && v[0] == '+' && !take_idents(v, &p->build, false)) return false;
    return v.empty();
}

// The canonical form of a version (v1.2 is v1.2.0), keeping +incompatible;
// "" when v is no semantic version.
std::string canonical_version(std::string_view v) {
    Semver p;
    if (!parse_semver(v, &p)) return "";
    // The pre-release brings its own '-'. Other build metadata is dropped, so v1.2.3+meta becomes
    // v1.2.3.
    std::string c = "v" + p.major + "." + p.minor + "." + p.patch + p.prerelease;
    if (p.build == "+incompatible") c += p.build;
    return c;
}

// The major-version suffix of a module path ("/v2", ".v3" for gopkg.in, or
// ""); false when the path's suffix is malformed (such as /v1 or /v02).
bool path_major(const std::string& path, std::string* major) {
    major->clear();
    // Here the suffix is required and follows a dot: gopkg.in/yaml.v3 gives ".v3", and a path
    // without it is refused. An "-unstable" ending is skipped while looking for the digits but
    // stays part of *major.
    if (path.starts_with("gopkg.in/")) {
        size_t i = path.size();
        if (path.ends_with("-unstable")) i -= 9;
        while (i > 0 && path[i - 1] >= '0' && path[i - 1] <= '9') i--;
        if (i <= 1 || path[i - 1] != 'v' || path[i - 2] != '.') return false;
        *major = path.substr(i - 2);
        return !(major->size() <= 2 || ((*major)[2] == '0' && *major != ".v0"));
    }
    size_t i = path.size();
    bool dot = false;
    // Dots are gathered along with the digits so that an ending like "/v2.1" is recognised as a
    // malformed suffix and not taken for a plain name.
    while (i > 0 && ((path[i - 1] >= '0' && path[i - 1] <= '9') || path[i - 1] == '.')) {
        if (path[i - 1] == '.') dot = true;
        i--;
    }
    // No "/v" directly before the trailing digits means the path has no suffix, which is fine:
    // "example.com/m2" is valid and leaves *major empty.
    if (i <= 1 || i == path.size() || path[i - 1] != 'v' || path[i - 2] != '/') return true;
    std::string m = path.substr(i - 2);
    if (dot || m.size() <= 2 || m[2] == '0' || m == "/v1") return false;
    *major = m;
    return true;
}

// "" when version v suits a module path with the given major suffix, else
// why not.
std::string check_path_major(const std::string& v, std::string major) {
    if (major.starts_with(".v") && major.ends_with("-unstable")) major.resize(major.size() - 9);
    // Versions starting with v0.0.0- are let through for a .v1 path, although their major number
    // is 0.
    if (v.starts_with("v0.0.0-") && major == ".v1") return "";
    Semver p;
    // The result is not checked: v must already be a valid version, and both callers pass what
    // canonical_version returned.
    parse_semver(v, &p);
    std::string m = "v" + p.major;
    // A path without a suffix stands for major 0 or 1. A higher major passes only when marked
    // +incompatible, so v2.0.0 is refused and v2.0.0+incompatible accepted.
    if (major.empty()) {
        if (m == "v0" || m == "v1" || p.build == "+incompatible") return "";
        major = "v0 or v1";
    } else {
        // Compares without the leading '/' or '.', so "/v2" and ".v2" both demand "v2".
        if (m == major.substr(1)) return "";
        major = major.substr(1);
    }
    return "version " + go_quote(v) + " invalid: should be " + major + ", not " + m;
}

// A replacement that names a directory: rooted or starting with . or ..,
// in Unix or Windows spelling (a go.mod file may come from either).
bool is_directory_path(const std::string& ns) {
    // A letter and a colon, as in "C:", count as a Windows drive.
    bool drive = ns.size() >= 2 && std::isalpha(static_cast<unsigned char>(ns[0])) && ns[1] == ':';
    return ns == "." || ns == ".." || ns.starts_with("./") || ns.starts_with(".\\") ||
           ns.starts_with("../") || ns.starts_with("..\\") || ns.starts_with("/") ||
           ns.starts_with("\\") || drive;
}

// Checks the directives of one statement line and records them in *mod.
class DirectiveReader {
  public:
    // Keeps references to *mod and *errs and a view of the file name, so all three must outlive
    // the reader.
    DirectiveReader(std::string_view file, GoMod* mod, std::vector<std::string>* errs)
        : m_file(file), m_mod(*mod), m_errs(*errs) {}

    // Handles one directive line. m_pos and m_line are set before the handler runs because fail
    // and module read them. For a block line, start is the line's first argument, so errors point
    // at that line and not at the block's head.
    void add(const std::string& verb, const Token& start, const std::vector<std::string>& args) {
        m_pos = position(m_file, start.line, start.col);
        m_line = start.line;
        if (verb == "module") return module(args);
        if (verb == "go") return go(args);
        if (verb == "toolchain") return toolchain(args);
        if (verb == "godebug") return godebug(args);
        if (verb == "require" || verb == "exclude") return require(verb, args);
        if (verb == "replace") return replace(args);
        if (verb == "retract") return retract(args);
        if (verb == "tool" || verb == "ignore") return path_list(verb, args);
        fail("unknown directive: " + verb);
    }

  private:
    // Records the error and returns normally, so reading goes on with the next directive. Being
    // void, it lets a handler stop with "return fail(...)".
    void fail(const std::string& msg) { m_errs.push_back(m_pos + msg); }

    bool str(const std::string& tok, std::string* out) {
        std::string err;
        if (parse_string(tok, out, &err)) return true;
        fail("invalid quoted string: " + err);
        return false;
    }

    // A version token, canonicalised; on failure records why and returns false.
    bool version(const std::string& verb, const std::string& path, const std::string& tok,
                 std::string* out) {
        // retract has no module path to name and passes an empty one, which shortens the prefix to
        // "retract: ".
        std::string who = path.empty() ? verb + ": " : verb + " " + path + ": ";
        std::string v, err;
        if (!parse_string(tok, &v, &err)) {
            fail(who + "version " + go_quote(tok) + " invalid: " + err);
            return false;
        }
        *out = canonical_version(v);
        if (out->empty()) {
            fail(who + "version " + go_quote(v) + " invalid: must be of the form v1.2.3");
            return false;
        }
        return true;
    }

    void module(const std::vector<std::string>& args) {
        if (m_mod.has_module) return fail("repeated module statement");
        // Set before the argument check, so a second module line counts as repeated even when the
        // first was malformed.
        m_mod.has_module = true;
        m_mod.module_line = m_line;
        if (args.size() != 1) return fail("usage: module module/path");
        str(args[0], &m_mod.module);
    }

    void go(const std::vector<std::string>& args) {
        // Repetition is judged by the stored value, so a go line that was refused does not make
        // the next one a repeat.
        if (!m_mod.go.empty()) return fail("repeated go statement");
        if (args.size() != 1) return fail("go directive expects exactly one argument");
        if (!go_version_ok(args[0]))
            return fail("invalid go version '" + args[0] + "': must match format 1.23.0");
        m_mod.go = args[0];
    }

    // 1.N, 1.N.M, with an optional pre-release suffix such as rc1.
    static bool go_version_ok(std::string_view v) {
        auto num = [&](bool first) {
            size_t i = 0;
            while (i < v.size() && v[i] >= '0' && v[i] <= '9') i++;
            // The first number may not start with 0 at all; later ones may be 0 but not have a
            // leading zero.
            if (i == 0 || (v[0] == '0' && (first || i > 1))) return false;
            v.remove_prefix(i);
            return true;
        };
        if (!num(true) || v.empty() || v[0] != '.') return false;
        v.remove_prefix(1);
        if (!num(false)) return false;
        if (!v.empty() && v[0] == '.') {
            v.remove_prefix(1);
            if (!num(false)) return false;
        }
        if (v.empty()) return true;
        size_t i = 0;
        while (i < v.size() && v[i] >= 'a' && v[i] <= 'z') i++;
        if (i == 0) return false;
        size_t j = i;
        while (j < v.size() && v[j] >= '0' && v[j] <= '9') j++;
        // The suffix needs digits after its letters, and they must reach the end of the text.
        return j > i && j == v.size();
    }

    void toolchain(const std::vector<std::string>& args) {
        if (!m_mod.toolchain.empty()) return fail("repeated toolchain statement");
        if (args.size() != 1) return fail("toolchain directive expects exactly one argument");
        const std::string& t = args[0];
        // Past "go1." the text is not examined; "go1" itself must stand alone or be followed by
        // the dot, so "go12" is refused.
        if (!(t == "default" || t == "go1" || t.starts_with("go1.")))
            return fail("invalid toolchain version '" + t +
                        "': must match format go1.23.0 or default");
        m_mod.toolchain = t;
    }

    void godebug(const std::vector<std::string>& args) {
        // The split is at the first '=', so "a=b=c" gives key "a" and value "b=c". The search runs
        // only when there is exactly one argument, which keeps args[0] in bounds.
        size_t eq = args.size() == 1 ? args[0].find('=') : std::string::npos;
        if (args.size() != 1 || args[0].find_first_of("\"`',") != std::string::npos ||
            eq == std::string::npos)
            return fail("usage: godebug key=value");
        m_mod.godebug.push_back({args[0].substr(0, eq), args[0].substr(eq + 1)});
    }

    void require(const std::string& verb, const std::vector<std::string>& args) {
        if (args.size() != 2) return fail("usage: " + verb + " module/path v1.2.3");
        std::string path, v, major;
        if (!str(args[0], &path)) return;
        if (!version(verb, path, args[1], &v)) return;
        // The path's suffix is found first and then compared with the version, so "m/v2 v3.0.0" is
        // refused although each half is well formed.
        if (!path_major(path, &major)) return fail(verb + " " + path + ": invalid module path");
        std::string why = check_path_major(v, major);
        if (!why.empty()) return fail(verb + " " + path + ": " + why);
        (verb == "require" ? m_mod.require : m_mod.exclude).push_back({path, v});
    }

    void replace(const std::vector<std::string>& args) {
        // The arrow is at index 1 when the old module has no version, otherwise it must be at 2.
        // "a => ../b" gives arrow 1 and three arguments; "a v1.0.0 => b v1.2.0" gives arrow 2 and
        // five.
        size_t arrow = args.size() >= 2 && args[1] == "=>" ? 1 : 2;
        // The size tests must come before args[arrow] is read. They allow one or two arguments
        // after the arrow.
        if (args.size() < arrow + 2 || args.size() > arrow + 3 || args[arrow] != "=>")
            return fail(
                "usage: replace module/path [v1.2.3] => other/module v1.4\n"
                "\t or replace module/path [v1.2.3] => ../local/directory");
        GoMod::Replace r;
        std::string major;
        if (!str(args[0], &r.old_module.path)) return;
        if (!path_major(r.old_module.path, &major))
            return fail("replace " + r.old_module.path + ": invalid module path");
        if (arrow == 2) {
            if (!version("replace", r.old_module.path, args[1], &r.old_module.version)) return;
            std::string why = check_path_major(r.old_module.version, major);
            if (!why.empty()) return fail("replace " + r.old_module.path + ": " + why);
        }
        if (!str(args[arrow + 1], &r.new_module.path)) return;
        const std::string& ns = r.new_module.path;
        // One argument after the arrow means a local directory, two mean another module with its
        // version.
        if (args.size() == arrow + 2) {
            if (!is_directory_path(ns)) {
                if (ns.find('@') != std::string::npos)
                    return fail(
                        "replacement module must match format 'path version', not "
                        "'path@version'");
                return fail(
                    "replacement module without version must be directory path (rooted or "
                    "starting with . or ..)");
            }
            // is_directory_path also accepts Windows spelling, so that a backslash is reported
            // here for what it is and not as a missing version.
            if (ns.find('\\') != std::string::npos)
                return fail(
                    "replacement directory appears to be Windows path (on a non-windows "
                    "system)");
        } else {
            if (!version("replace", ns, args[arrow + 2], &r.new_module.version)) return;
            if (is_directory_path(ns))
                return fail("replacement module directory path " + go_quote(ns) +
                            " cannot have version");
        }
        m_mod.replace.push_back(std::move(r));
    }

    // Accepts a single version, stored as an interval whose ends are equal, or "[low, high]",
    // which the lexer delivers as five tokens. i ends up as the number of tokens used.
    void retract(const std::vector<std::string>& args) {
        size_t i = 0;
        GoMod::Interval iv;
        if (args.empty() || args[0] == "(") return fail("expected '[' or version");
        if (args[0] != "[") {
            if (!version("retract", "", args[0], &iv.low)) return;
            iv.high = iv.low;
            i = 1;
        } else {
            if (args.size() < 2) return fail("expected version after '['");
            if (!version("retract", "", args[1], &iv.low)) return;
            // Each step tests the size before it reads the next token, so a line cut short names
            // the first missing piece.
            if (args.size() < 3 || args[2] != ",") return fail("expected ',' after version");
            if (args.size() < 4) return fail("expected version after ','");
            if (!version("retract", "", args[3], &iv.high)) return;
            if (args.size() < 5 || args[4] != "]") return fail("expected ']' after version");
            i = 5;
        }
        if (i < args.size()) return fail("unexpected token after version: " + go_quote(args[i]));
        m_mod.retract.push_back(iv);
    }

    void path_list(const std::string& verb, const std::vector<std::string>& args) {
        if (args.size() != 1) return fail(verb + " directive expects exactly one argument");
        std::string path;
        if (!str(args[0], &path)) return;
        (verb == "tool" ? m_mod.tool : m_mod.ignore).push_back(path);
    }

    std::string_view m_file;
    GoMod& m_mod;
    std::vector<std::string>& m_errs;
    std::string m_pos;  // "go.mod:LINE[:COL]: " of the line being read
    int m_line = 0;
};

// Copies the token texts from index from on: 1 skips the verb of a single statement, 0 keeps a
// whole block line, whose verb stands in the block's head.
std::vector<std::string> texts(const std::vector<Token>& toks, size_t from) {
    std::vector<std::string> out;
    for (size_t i = from; i < toks.size(); i++) out.push_back(toks[i].text);
    return out;
}

}  // namespace

// Returns a GoMod only when no directive failed. A missing module line is not an error here;
// read_module_path checks for it.
goi::Result<GoMod> parse_go_mod(std::string_view file_name, std::string_view data) {
    std::vector<Stmt> stmts = GOI_TRY(parse_stmts(file_name, data));
    GoMod mod;
    std::vector<std::string> errs;
    DirectiveReader reader(file_name, &mod, &errs);
    for (const Stmt& s : stmts) {
        if (!s.block) {
            const std::vector<Token>& t = s.lines[0].tokens;
            reader.add(t[0].text, t[0], texts(t, 1));
            continue;
        }
        // go and toolchain are absent, so writing either as a block is reported as an unknown
        // block type.
        static const char* const kBlockVerbs[] = {"module",  "godebug", "require", "exclude",
                                                  "replace", "retract", "tool",    "ignore"};
        bool known = false;
        for (const char* v : kBlockVerbs) known = known || s.head[0].text == v;
        // A block's head must be the verb alone: "require x (" is refused. Its lines are then
        // skipped, which leaves one error for the whole block.
        if (s.head.size() > 1 || !known) {
            std::string all;
            for (const Token& t : s.head) all += (all.empty() ? "" : " ") + t.text;
            errs.push_back(position(file_name, s.head[0].line, s.head[0].col) +
                           "unknown block type: " + all);
            continue;
        }
        for (const Line& l : s.lines) reader.add(s.head[0].text, l.tokens[0], texts(l.tokens, 0));
    }
    if (!errs.empty()) {
        std::string msg;
        // Joins the errors in file order, one per line, with no newline at the end.
        for (const std::string& e : errs) msg += (msg.empty() ? "" : "\n") + e;
        return goi::Error(msg);
    }
    return mod;
}

goi::Status check_module_path(std::string_view path) {
    auto refuse = [&](const char* why) {
        return goi::Error("invalid module path " + go_quote(path) + ": " + why);
    };
    if (path.find('\0') != std::string_view::npos) return refuse("it holds a NUL character");
    if (path.find('\\') != std::string_view::npos) return refuse("it holds a backslash");
    if (path.starts_with("/")) return refuse("it is absolute");
    // Looks at each element between slashes; only an element equal to ".." is refused, so "a/../b"
    // fails and "a..b" passes. The test must see the path as written, before clean_path is applied
    // to it.
    for (size_t i = 0; i <= path.size();) {
        size_t slash = path.find('/', i);
        if (slash == std::string_view::npos) slash = path.size();
        if (path.substr(i, slash - i) == "..") return refuse("it has a \"..\" element");
        i = slash + 1;
    }
    std::string cleaned = clean_path(path);
    if (cleaned == ".") return refuse("it names no directory");
    return {};
}

goi::Result<std::string> read_module_path(const std::string& source_dir) {
    std::string file = join_path(source_dir, "go.mod");
    std::string data = GOI_TRY(read_file(file));
    // The file is read from source_dir but reported as plain "go.mod", so parse errors do not
    // depend on where the job lies.
    GoMod mod = GOI_TRY(parse_go_mod("go.mod", data));
    if (!mod.has_module) return goi::Error("go.mod: missing module directive");
    goi::Status safe = check_module_path(mod.module);
    // check_module_path knows nothing of positions, so the line of the module directive, kept in
    // module_line, is added here.
    if (!safe.ok())
        return goi::Error("go.mod:" + std::to_string(mod.module_line) + ": " +
                          safe.error().message());
    return mod.module;
}

std::string go_quote(std::string_view s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        size_t w;
        char32_t r = rune_at(s, i, &w);
        // Tells an undecodable byte from a real U+FFFD in the text, which is three bytes wide. The
        // bad byte is shown as \x and its two hex digits, so it is not lost.
        if (r == 0xFFFD && w == 1 && c >= 0x80) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
            i++;
            continue;
        }
        // i already points past the rune from here on, which lets each case go straight to the
        // next round.
        i += w;
        switch (r) {
            case '\a':
                out += "\\a";
                continue;
            case '\b':
                out += "\\b";
                continue;
            case '\f':
                out += "\\f";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\v':
                out += "\\v";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '"':
                out += "\\\"";
                continue;
            default:
                break;
        }
        if (r < 0x20 || r == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(r));
            out += buf;
        } else if (r >= 0x80 && r < 0xA0) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(r));
            out += buf;
        } else {
            // Copies the rune's own bytes; since i has moved on, they start at i - w.
            out.append(s.substr(i - w, w));
        }
    }
    return out + "\"";
}

}  // namespace corvane::job
