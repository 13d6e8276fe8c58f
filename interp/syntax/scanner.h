// The Go scanner: turns source bytes into tokens, one next() at a time.
//
// It inserts the automatic semicolons of the Go grammar (the lit of such a
// Semi is "newline" or "EOF"; of a written one "semicolon"), validates every
// literal form and reports malformed ones (the literal is still returned, with
// `bad` set), skips comments but keeps the //go: and //line directives, and
// reports invalid characters, NUL bytes, bad UTF-8 and misplaced BOMs.
// Errors go to an ErrorHandler with the Go compiler's texts ("newline in
// string", "invalid digit '8' in octal literal"); scanning always goes on.
//
// Invariant: the source buffer ends with a NUL byte just past its last byte
// (src[size] == 0), which stops every inner loop without a bounds check.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interp/syntax/ast.h"
#include "interp/syntax/pos.h"
#include "interp/syntax/token.h"

namespace goi::syntax {

// Receives scanner (and parser) errors.
class ErrorHandler {
public:
    virtual void error(Pos pos, std::string message) = 0;
    // How messages quote a position ("a.go:3:7"); line:col by default.
    virtual std::string pos_text(Pos pos) {
        return std::to_string(pos.line) + ":" + std::to_string(pos.col);
    }

protected:
    ~ErrorHandler() = default;
};

class Scanner {
public:
    // src[size] must be 0. Directives are appended to `directives` when it is
    // not null. A byte order mark at the very start is skipped.
    Scanner(const char* src, size_t size, ErrorHandler& errors,
            std::vector<Directive>* directives);

    // Reads the next token into tok, pos, lit, lit_kind and bad.
    void next();

    Token tok = Token::Eof;
    Pos pos;                      // of the token's first byte
    std::string_view lit;         // names, literals; "semicolon"/"newline"/"EOF" for Semi
    LitKind lit_kind = LitKind::Int;
    bool bad = false;             // the literal is malformed (and was reported)

    // Position just past the last byte read so far.
    Pos here() const { return Pos{m_line, uint32_t(m_p - m_line_start) + 1}; }

private:
    void error_at(const char* at, std::string message);
    void error_here(std::string message) { error_at(m_p, std::move(message)); }
    void newline_at(const char* nl) { m_line++, m_line_start = nl + 1; }

    char32_t peek_rune(int* width) const;
    void skip_invalid_bytes();
    void identifier();
    void unicode_identifier(const char* start);
    void number(const char* start, bool seen_dot);
    void rune_literal(const char* start);
    void string_literal(const char* start);
    void raw_string(const char* start);
    bool escape(char quote);
    void line_comment(const char* start);
    bool full_comment(const char* start);  // true when it spanned a newline

    const char* m_p;
    const char* m_end;
    const char* m_line_start;
    uint32_t m_line = 1;
    bool m_nlsemi = false;  // a newline here ends a statement
    ErrorHandler& m_errors;
    std::vector<Directive>* m_directives;
};

}  // namespace goi::syntax
