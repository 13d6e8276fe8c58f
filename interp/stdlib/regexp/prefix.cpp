// LiteralPrefix: the literal text that every match must begin with, read
// from the expression's structure as Go's compiled program shows it: runes
// matched exactly (no case folding) from the start, through groups, with
// x+ and x{n,m} contributing x's prefix, x* and x? nothing, and the common
// prefix of an alternation's branches. complete: the whole expression is
// that literal. The expression is valid (RE2 accepted it).
#include <cctype>
#include <string>
#include <vector>

#include "interp/stdlib/regexp/program.h"
#include "interp/stdlib/unicode/unicode.h"
#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib::regexp {

namespace {

struct Lit {
    std::string prefix;
    bool complete = true;  // the subexpression is exactly prefix
};

Lit other() { return {"", false}; }

class PrefixReader {
public:
    PrefixReader(std::string_view s, Syntax syntax) : m_s(s), m_perl(syntax == Syntax::kPerl) {}

    Lit read() { return alternation(false); }

private:
    bool at_end() const { return m_i >= m_s.size(); }
    char peek() const { return m_s[m_i]; }

    // alternation := concat { '|' concat }
    Lit alternation(bool fold) {
        Lit first = concat(fold);
        bool several = false;
        while (!at_end() && peek() == '|') {
            ++m_i;
            Lit next = concat(fold);
            several = true;
            std::size_t n = 0;
            while (n < first.prefix.size() && n < next.prefix.size() && first.prefix[n] == next.prefix[n]) ++n;
            // Cut at a rune boundary.
            while (n > 0 && n < first.prefix.size() && (static_cast<unsigned char>(first.prefix[n]) & 0xC0) == 0x80) --n;
            first.prefix.resize(n);
        }
        if (several) first.complete = false;
        return first;
    }

    // concat := { atom [quantifier] }, up to '|' or ')'.
    Lit concat(bool fold) {
        Lit out;
        while (!at_end() && peek() != '|' && peek() != ')') {
            std::vector<Lit> items = atom(fold);
            for (std::size_t k = 0; k < items.size(); ++k) {
                Lit item = items[k];
                if (k + 1 == items.size()) item = quantified(item);
                if (!out.complete) continue;
                out.prefix += item.prefix;
                out.complete = item.complete;
            }
        }
        return out;
    }

    // A quantifier after item, if any.
    Lit quantified(Lit item) {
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
        return out;
    }

    Lit rune_lit(utf8::Rune r, bool fold) {
        if (fold && unicode::simple_fold(r) != r) return other();
        Lit l;
        utf8::append(l.prefix, r);
        return l;
    }

    // One atom; \Q...\E gives one item per rune, so that a quantifier
    // after \E takes the last.
    std::vector<Lit> atom(bool& fold) {
        char c = peek();
        if (c == '(') return {group(fold)};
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

    Lit group(bool& fold) {
        ++m_i;  // '('
        bool inner = fold;
        if (m_perl && m_i < m_s.size() && peek() == '?') {
            ++m_i;
            if (m_i < m_s.size() && (peek() == 'P' || peek() == '<')) {
                m_i = m_s.find('>', m_i) + 1;  // a named group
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
                    return {};
                }
                ++m_i;  // ':'
                inner = set_fold;
            }
        }
        Lit l = alternation(inner);
        if (!at_end()) ++m_i;  // ')'
        return l;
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
            if (items.empty()) items.push_back(Lit{});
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

    std::string_view m_s;
    std::size_t m_i = 0;
    bool m_perl;
};

}  // namespace

void literal_prefix(std::string_view expr, Syntax syntax, std::string* prefix, bool* complete) {
    PrefixReader r(expr, syntax);
    Lit l = r.read();
    *prefix = l.prefix;
    *complete = l.complete;
}

}  // namespace goi::stdlib::regexp
