// A compiled regular expression in Go's syntax, matched by RE2. Go's
// regexp syntax and RE2's are nearly one language; what differs is mended
// before RE2 sees the pattern (translate in program.cpp): invalid UTF-8 and
// \C are rejected as Go rejects them, and in POSIX mode a negated class
// does not match a newline. RE2's error codes map one to one onto Go's
// ErrorCode texts, with RE2's fragment as the error's Expr.
//
// A Program is immutable once compiled and safe for concurrent matching;
// the leftmost-longest variant that Longest asks for is compiled on first
// use under a lock. Programs live on the collector's heap and free their
// RE2 objects when collected.
//
//   regexp::SyntaxError err;
//   regexp::Program* p = regexp::compile("a(b*)", regexp::Syntax::kPerl, &err);
//   go::Int m[4];
//   if (p && p->exec("xabb", 0, regexp::Mode::kFirst, 2, m)) ...  // m = {1, 4, 2, 4}
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "interp/runtime/value.h"

namespace re2 {
class RE2;
}

namespace goi::stdlib::regexp {

enum class Syntax : std::uint8_t { kPerl, kPosix };
enum class Mode : std::uint8_t { kFirst, kLongest };

// Go's *syntax.Error: Code is the ErrorCode text ("missing closing )").
struct SyntaxError {
    std::string code;
    std::string expr;
    // "error parsing regexp: " + code + ": `" + expr + "`"
    std::string text() const;
};

// The text matches run on. Go reads each byte of invalid UTF-8 as U+FFFD,
// which RE2 would match with nothing, so such bytes are replaced (three
// bytes each) in a private copy, and positions are mapped between the two.
// Made once per operation: valid text costs one validity scan.
class Subject {
public:
    explicit Subject(std::string_view text);
    std::string_view original() const { return m_text; }
    std::string_view inner() const { return m_bad.empty() ? m_text : std::string_view(m_fixed); }
    std::size_t to_inner(std::size_t pos) const;
    go::Int to_outer(go::Int pos) const;

private:
    std::string_view m_text;
    std::string m_fixed;
    std::vector<std::size_t> m_bad;  // offsets of the invalid bytes in m_text
};

class Program {
public:
    // Go's semantics of one match from pos in the subject (text before pos
    // is context for ^ and \b). ncap pairs of positions are stored in out
    // (-1 for groups that did not take part); ncap 0 only reports whether
    // there is a match.
    bool exec(const Subject& text, std::size_t pos, Mode mode, int ncap, go::Int* out) const;
    bool exec(std::string_view text, std::size_t pos, Mode mode, int ncap, go::Int* out) const {
        return exec(Subject(text), pos, mode, ncap, out);
    }

    int num_subexp() const { return m_num_subexp; }
    // The group names, index 0 the whole match (""), unnamed groups "".
    const std::vector<std::string>& names() const { return m_names; }
    Syntax syntax() const { return m_syntax; }
    // LiteralPrefix: the literal text every match begins with, and whether
    // it is the whole expression.
    const std::string& prefix() const { return m_prefix; }
    bool prefix_complete() const { return m_prefix_complete; }

    ~Program();

private:
    friend Program* compile(std::string_view expr, Syntax syntax, SyntaxError* err);
    // Compiles without the cache of compile.
    static Program* build(std::string_view expr, Syntax syntax, SyntaxError* err);
    Program() = default;
    const re2::RE2* longest() const;

    std::unique_ptr<re2::RE2> m_first;           // the requested semantics
    mutable std::atomic<re2::RE2*> m_longest{};  // leftmost-longest, made on demand
    mutable std::mutex m_mu;                     // guards making m_longest
    std::string m_pattern;                       // the pattern as RE2 reads it
    std::vector<std::string> m_names;
    std::string m_prefix;
    int m_num_subexp = 0;
    bool m_prefix_complete = false;
    Syntax m_syntax = Syntax::kPerl;
};

// Compiles expr (or finds it among the recently compiled); null with *err
// filled on a syntax error.
Program* compile(std::string_view expr, Syntax syntax, SyntaxError* err);

// Go's LiteralPrefix of a valid expression (prefix.cpp).
void literal_prefix(std::string_view expr, Syntax syntax, std::string* prefix, bool* complete);

// QuoteMeta: every one of \.+*?()|[]{}^$ escaped with a backslash.
std::string quote_meta(std::string_view s);

// Calls f(match) for each successive non-overlapping match of p in text
// (at most n when n >= 0), with Go's rule: an empty match right after the
// previous match is skipped, and the search moves on by one UTF-8 rune
// after an empty match. match holds 2*ncap positions.
template <typename F>
void each_match(const Program& p, Mode mode, std::string_view text, go::Int n, int ncap, F f);

// Expand: template with $1, $name, ${1}, ${name} and $$ replaced from the
// match's groups of src, appended to out (expand.cpp).
void expand(std::string& out, std::string_view templ, std::string_view src, const go::Int* match,
            go::Int match_len, const std::vector<std::string>& names);

// The width of the UTF-8 rune at text[pos] (1 for an invalid byte), 0 at the end.
std::size_t rune_width(std::string_view text, std::size_t pos);

template <typename F>
void each_match(const Program& p, Mode mode, std::string_view text, go::Int n, int ncap, F f) {
    if (n < 0) n = static_cast<go::Int>(text.size()) + 1;
    std::vector<go::Int> m(static_cast<std::size_t>(2 * (ncap < 1 ? 1 : ncap)));
    const Subject subject(text);
    go::Int found = 0;
    go::Int prev_end = -1;
    std::size_t pos = 0;
    while (found < n && pos <= text.size()) {
        if (!p.exec(subject, pos, mode, ncap < 1 ? 1 : ncap, m.data())) break;
        bool accept = true;
        if (static_cast<std::size_t>(m[1]) == pos) {
            // An empty match where the previous one ended would repeat it.
            if (m[0] == prev_end) accept = false;
            std::size_t w = rune_width(text, pos);
            pos += w > 0 ? w : 1;
        } else {
            pos = static_cast<std::size_t>(m[1]);
        }
        prev_end = m[1];
        if (accept) {
            f(static_cast<const go::Int*>(m.data()));
            ++found;
        }
    }
}

}  // namespace goi::stdlib::regexp
