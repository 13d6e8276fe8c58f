// LiteralPrefix: the literal text that every match must begin with, read
// from the expression's structure as Go's compiled program shows it: runes
// matched exactly (no case folding) from the start, through groups, with
// x+ and x{n,m} contributing x's prefix, x* and x? nothing, and the common
// prefix of an alternation's branches. complete: the whole expression is
// that literal. The expression is valid (RE2 accepted it).
#include <cctype>
#include <string>
#include <optional>
#include <vector>

#include "interp/stdlib/regexp/program.h"
#include "interp/stdlib/unicode/unicode.h"
#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib::regexp {

namespace {

struct Lit {
    std::string prefix;
    bool complete = true;  // the subexpression is exactly prefix
    bool capture = false;  // a capturing group (repeating it is not empty)
    bool plain = false;    // one literal rune, unquantified
    std::string lead;      // a concatenation's leading plain runes
};

Lit other() { return {"", false}; }

class PrefixReader {
public:
    PrefixReader(std::string_view s, Syntax syntax) : m_s(s), m_perl(syntax == Syntax::kPerl) {}

    Lit read() { return alternation(false); }
    bool top_alternation() const { return m_top_alternation; }

private:
    bool at_end() const { return m_i >= m_s.size(); }
    char peek() const { return m_s[m_i]; }

    // alternation := concat { '|' concat }. Branches share the literal
    // text they all begin with (Go factors it out of them).
    Lit alternation(bool fold) {
        std::vector<Lit> branches{concat(fold)};
        while (!at_end() && peek() == '|') {
            if (m_depth == 0) m_top_alternation = true;
            ++m_i;
            branches.push_back(concat(fold));
        }
        if (branches.size() == 1) {
            branches[0].capture = false;
            branches[0].plain = false;
            return branches[0];
        }
        bool all_same = true;
        std::string common = branches[0].lead;
        for (const Lit& b : branches) {
            all_same = all_same && b.complete && b.prefix == branches[0].prefix;
            std::size_t n = 0;
            while (n < common.size() && n < b.lead.size() && common[n] == b.lead[n]) ++n;
            // Cut at a rune boundary.
            while (n > 0 && n < common.size() && (static_cast<unsigned char>(common[n]) & 0xC0) == 0x80) --n;
            common.resize(n);
        }
        if (all_same) return {branches[0].prefix, true};
        return {common, false};
    }

    // concat := { atom [quantifier] }, up to '|' or ')'. Its lead is the
    // literal text of its leading plain runes.
    Lit concat(bool fold) {
        std::vector<Lit> items;
        while (!at_end() && peek() != '|' && peek() != ')') {
            std::vector<Lit> got = atom(fold);
            if (got.empty()) {
                // (?flags) and \Q\E match nothing: a quantifier after them
                // applies to the item before.
                if (!items.empty()) items.back() = quantified(items.back());
                continue;
            }
            for (std::size_t k = 0; k < got.size(); ++k) {
                Lit item = got[k];
                if (k + 1 == got.size()) item = quantified(item);
                items.push_back(item);
            }
        }
        Lit out;
        bool leading = true;
        for (const Lit& item : items) {
            if (leading && item.plain) out.lead += item.prefix;
            else leading = false;
            if (!out.complete) continue;
            out.prefix += item.prefix;
            out.complete = item.complete;
        }
        return out;
    }

    // The quantifiers after item, if any (POSIX syntax may stack them).
    Lit quantified(Lit item) {
        for (;;) {
            std::size_t at = m_i;
            item = quantified_once(item);
            if (m_i == at || m_perl) return item;
        }
    }
    Lit quantified_once(Lit item) {
        if (at_end()) return item;
        char c = peek();
        Lit out;
        if (c == '*' || c == '?') {
            ++m_i;
            out = {"", false};
        } else if (c == '+') {
            ++m_i;
            out = {item.prefix, false};
        } else if (c == '{') {
            std::size_t j = m_i + 1;
            long lo = 0, hi = -1;
            bool digits = false;
            while (j < m_s.size() && std::isdigit(static_cast<unsigned char>(m_s[j]))) lo = lo * 10 + (m_s[j++] - '0'), digits = true;
            if (!digits) return item;  // a literal '{'
            if (j < m_s.size() && m_s[j] == ',') {
                ++j;
                if (j < m_s.size() && std::isdigit(static_cast<unsigned char>(m_s[j]))) {
                    hi = 0;
                    while (j < m_s.size() && std::isdigit(static_cast<unsigned char>(m_s[j]))) hi = hi * 10 + (m_s[j++] - '0');
                }
            } else {
                hi = lo;
            }
            if (j >= m_s.size() || m_s[j] != '}') return item;
            m_i = j + 1;
            if (lo == 0) {
                out = {"", false};
            } else if (!item.complete) {
                out = {item.prefix, false};
            } else {
                for (long k = 0; k < lo; ++k) out.prefix += item.prefix;
                out.complete = hi == lo;
            }
        } else {
            return item;
        }
        if (!at_end() && m_perl && peek() == '?') ++m_i;  // non-greedy
        // Repeating an empty non-capturing group leaves it empty.
        if (item.complete && item.prefix.empty() && !item.capture) return Lit{};
        return out;
    }

    Lit rune_lit(utf8::Rune r, bool fold) {
        // Folded runes, and U+FFFD (which also stands for invalid bytes), are no literal text.
        if ((fold && unicode::simple_fold(r) != r) || r == utf8::kRuneError) return other();
        Lit l;
        utf8::append(l.prefix, r);
        l.plain = true;
        return l;
    }

    // One atom; \Q...\E gives one item per rune, so that a quantifier
    // after \E takes the last.
    std::vector<Lit> atom(bool& fold) {
        char c = peek();
        if (c == '(') {
            std::optional<Lit> g = group(fold);
            if (!g) return {};
            return {*g};
        }
        if (c == '[') return {char_class(fold)};
        if (c == '.' || c == '^' || c == '$') {
            ++m_i;
            return {other()};
        }
        if (c == '\\') return escape(fold);
        utf8::Decoded d = utf8::decode(m_s.substr(m_i));
        m_i += static_cast<std::size_t>(d.size);
        return {rune_lit(d.rune, fold)};
    }

    std::optional<Lit> group(bool& fold) {
        if (m_depth >= kMaxDepth) {
            skip_group();
            return other();
        }
        ++m_i;  // '('
        bool inner = fold;
        bool capture = true;
        if (m_perl && m_i < m_s.size() && peek() == '?') {
            ++m_i;
            capture = false;
            if (m_i < m_s.size() && (peek() == 'P' || peek() == '<')) {
                m_i = m_s.find('>', m_i) + 1;  // a named group
                capture = true;
            } else {
                // Flags: (?flags) changes the enclosing group, (?flags:re) its own.
                bool on = true, set_fold = fold;
                while (m_i < m_s.size() && peek() != ')' && peek() != ':') {
                    if (peek() == '-') on = false;
                    if (peek() == 'i') set_fold = on;
                    ++m_i;
                }
                if (m_i < m_s.size() && peek() == ')') {
                    ++m_i;
                    fold = set_fold;
                    return std::nullopt;
                }
                ++m_i;  // ':'
                inner = set_fold;
            }
        }
        ++m_depth;
        Lit l = alternation(inner);
        --m_depth;
        if (!at_end()) ++m_i;  // ')'
        l.capture = capture;
        return l;
    }

    // Past the group that opens at m_i, without reading it (groups nested
    // deeper than kMaxDepth give no prefix; this keeps the reader's
    // recursion bounded).
    void skip_group() {
        int depth = 0;
        while (m_i < m_s.size()) {
            char c = m_s[m_i];
            if (c == '\\') {
                if (m_perl && m_i + 1 < m_s.size() && m_s[m_i + 1] == 'Q') {
                    std::size_t end = m_s.find("\\E", m_i + 2);
                    m_i = end == std::string_view::npos ? m_s.size() : end + 2;
                } else {
                    m_i += 2;
                }
                continue;
            }
            if (c == '[') {
                std::size_t at = m_i;
                char_class(false);
                if (m_i <= at) m_i = at + 1;
                continue;
            }
            ++m_i;
            if (c == '(') ++depth;
            if (c == ')' && --depth == 0) return;
        }
    }

    Lit char_class(bool fold) {
        std::size_t start = m_i;
        std::size_t j = m_i + 1;
        if (j < m_s.size() && m_s[j] == '^') ++j;
        if (j < m_s.size() && m_s[j] == ']') ++j;
        while (j < m_s.size() && m_s[j] != ']') {
            if (m_s[j] == '\\') ++j;
            else if (m_s[j] == '[' && j + 1 < m_s.size() && m_s[j + 1] == ':') j = m_s.find(":]", j + 2) + 1;
            ++j;
        }
        m_i = j + 1;
        std::string_view body = m_s.substr(start + 1, j - start - 1);
        // Only a class of one plain rune is a literal.
        if (body.empty() || body[0] == '^' || body[0] == '\\' || body[0] == '[') return other();
        utf8::Decoded d = utf8::decode(body);
        if (static_cast<std::size_t>(d.size) != body.size()) return other();
        return rune_lit(d.rune, fold);
    }

    std::vector<Lit> escape(bool fold) {
        m_i += 1;
        if (at_end()) return {other()};
        char e = peek();
        ++m_i;
        if (m_perl && e == 'Q') {
            std::size_t end = m_s.find("\\E", m_i);
            std::string_view body = m_s.substr(m_i, end == std::string_view::npos ? std::string_view::npos : end - m_i);
            m_i = end == std::string_view::npos ? m_s.size() : end + 2;
            std::vector<Lit> items;
            for (std::size_t k = 0; k < body.size();) {
                utf8::Decoded d = utf8::decode(body.substr(k));
                items.push_back(rune_lit(d.rune, fold));
                k += static_cast<std::size_t>(d.size);
            }
            return items;
        }
        switch (e) {
            case 'a': return {rune_lit(7, fold)};
            case 'f': return {rune_lit('\f', fold)};
            case 'n': return {rune_lit('\n', fold)};
            case 'r': return {rune_lit('\r', fold)};
            case 't': return {rune_lit('\t', fold)};
            case 'v': return {rune_lit('\v', fold)};
            case 'x': {
                utf8::Rune r = 0;
                if (!at_end() && peek() == '{') {
                    ++m_i;
                    while (!at_end() && peek() != '}') r = r * 16 + hex(m_s[m_i++]);
                    ++m_i;
                } else {
                    for (int k = 0; k < 2 && !at_end(); ++k) r = r * 16 + hex(m_s[m_i++]);
                }
                return {rune_lit(r, fold)};
            }
            default: break;
        }
        if (e >= '0' && e <= '7') {
            utf8::Rune r = e - '0';
            for (int k = 0; k < 2 && !at_end() && peek() >= '0' && peek() <= '7'; ++k) r = r * 8 + (m_s[m_i++] - '0');
            return {rune_lit(r, fold)};
        }
        if (static_cast<unsigned char>(e) < 0x80 && !std::isalnum(static_cast<unsigned char>(e)))
            return {rune_lit(static_cast<unsigned char>(e), fold)};
        if ((e == 'p' || e == 'P') && !at_end() && peek() == '{') m_i = m_s.find('}', m_i) + 1;
        else if (e == 'p' || e == 'P') ++m_i;
        return {other()};
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return 0;
    }

    static constexpr int kMaxDepth = 100;

    std::string_view m_s;
    std::size_t m_i = 0;
    bool m_perl;
    int m_depth = 0;                  // groups open
    bool m_top_alternation = false;  // a '|' outside every group
};

// Whether expr ends with $ or \z that no backslash escapes.
bool ends_anchored(std::string_view expr, std::size_t* anchor_len) {
    std::size_t n = expr.size();
    std::size_t len = 0;
    if (n >= 1 && expr[n - 1] == '$') len = 1;
    else if (n >= 2 && expr[n - 1] == 'z' && expr[n - 2] == '\\') len = 2;
    if (len == 0) return false;
    std::size_t slashes = 0;
    for (std::size_t i = n - len; i > 0 && expr[i - 1] == '\\'; --i) ++slashes;
    *anchor_len = len;
    return slashes % 2 == 0;
}

}  // namespace

void literal_prefix(std::string_view expr, Syntax syntax, std::string* prefix, bool* complete) {
    // An expression anchored at both ends of the text runs on Go's one-pass
    // matcher, whose prefix is the literal after the start anchor,
    // complete when the end anchor follows it.
    std::size_t head = expr.starts_with("^") ? 1 : expr.starts_with("\\A") ? 2 : 0;
    std::size_t tail = 0;
    if (syntax == Syntax::kPerl && head > 0 && expr.size() >= head && ends_anchored(expr.substr(head), &tail)) {
        PrefixReader middle(expr.substr(head, expr.size() - head - tail), syntax);
        Lit l = middle.read();
        if (!middle.top_alternation()) {
            *prefix = l.prefix;
            *complete = l.complete && !l.prefix.empty();
            return;
        }
    }
    PrefixReader r(expr, syntax);
    Lit l = r.read();
    *prefix = l.prefix;
    *complete = l.complete;
}

}  // namespace goi::stdlib::regexp
