// Parsing and printing of //go:build expressions (see constraint.h).
// Recursive descent over a tiny grammar; nesting is bounded so a hostile
// line cannot exhaust the stack.
#include "interp/syntax/constraint.h"

namespace goi::syntax {

// Turns the text after a //go:build prefix into a flat vector of nodes that refer to their
// operands by index, and prints such a tree back. BuildConstraint::parse loads the first token
// with start(), then calls or_expr(), which descends through and_expr() and not_expr() to atom().
// Each of them expects its first token in m_tok and, on success, leaves there the first token it
// did not use. The first error stays in m_err, and the calls still running then unwind with -1.
class ConstraintParser {
public:
    ConstraintParser(std::string_view s, BuildConstraint& c) : m_s(s), m_c(c) {}

    // orExpr = andExpr { "||" andExpr } .
    int32_t or_expr() {
        int32_t x = and_expr();
        while (ok() && tok() == "||") {
            advance();
            int32_t y = and_expr();
            // Folding into x makes chains left-associative: a || b || c becomes Or(Or(a, b), c).
            // After an error x or y may be -1, but node() then stores nothing.
            x = node(BuildConstraint::Op::Or, x, y);
        }
        return x;
    }

    // andExpr = not { "&&" not } .
    int32_t and_expr() {
        int32_t x = not_expr();
        while (ok() && tok() == "&&") {
            advance();
            int32_t y = not_expr();
            x = node(BuildConstraint::Op::And, x, y);
        }
        return x;
    }

    // not = "!" atom | atom .
    int32_t not_expr() {
        if (ok() && tok() == "!") {
            advance();
            if (ok() && tok() == "!") return fail("double negation not allowed");
            // The operand is parsed before node() runs, so it is stored ahead of its Not. Calling
            // atom() makes ! bind tighter than &&: !a && b is And(Not(a), b).
            return node(BuildConstraint::Op::Not, atom(), -1);
        }
        return atom();
    }

    // atom = "(" orExpr ")" | tag .
    int32_t atom() {
        if (!ok()) return -1;
        if (tok() == "(") {
            // Parentheses are the only way back into or_expr(), so counting them bounds the
            // parser's recursion; the 101st nested one fails.
            if (++m_depth > 100) return fail("expression too complex");
            advance();
            int32_t x = or_expr();
            m_depth--;
            if (!ok()) {
                // In "(a &&" the inner atom() reports the end of input, but the open parenthesis
                // explains it better. Other errors keep their text.
                if (m_err == "unexpected end of expression") m_err = "missing close paren";
                return -1;
            }
            if (tok() != ")") return fail("missing close paren");
            advance();
            return x;
        }
        if (tok().empty()) return fail("unexpected end of expression");
        // A token is either one operator or all tag characters, so is_tag() need only look at the
        // first. A ")" or "&&" in operand position ends up here.
        if (!is_tag(tok())) return fail("unexpected token " + std::string(tok()));
        BuildConstraint::Node n{BuildConstraint::Op::Tag};
        n.tag = std::string(tok());
        advance();
        m_c.m_nodes.push_back(std::move(n));
        return int32_t(m_c.m_nodes.size() - 1);
    }

    void start() { advance(); }
    bool ok() const { return m_err.empty(); }
    bool at_end() const { return m_tok.empty(); }
    std::string_view tok() const { return m_tok; }
    const std::string& err() const { return m_err; }
    int32_t fail(std::string msg) {
        if (m_err.empty()) m_err = std::move(msg);
        return -1;
    }

private:
    static bool tag_char(char c) {
        // The cast matters where char is signed. Accepting bytes from 0x80 up keeps multi-byte
        // UTF-8 letters whole without decoding them.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '.' || (unsigned char)c >= 0x80;
    }
    static bool is_tag(std::string_view t) { return !t.empty() && tag_char(t[0]); }

    // Reads the next token into m_tok ("" at the end).
    void advance() {
        while (m_i < m_s.size() && (m_s[m_i] == ' ' || m_s[m_i] == '\t')) m_i++;
        if (m_i >= m_s.size()) {
            m_tok = {};
            return;
        }
        size_t start = m_i;
        char c = m_s[m_i];
        // Only a doubled & or | is an operator; a single one falls through to the syntax error
        // below.
        if ((c == '&' || c == '|') && m_i + 1 < m_s.size() && m_s[m_i + 1] == c) {
            m_i += 2;
        } else if (c == '!' || c == '(' || c == ')') {
            m_i++;
        } else if (tag_char(c)) {
            while (m_i < m_s.size() && tag_char(m_s[m_i])) m_i++;
        } else {
            fail(std::string("invalid syntax at ") + c);
            // An empty token also means end of input, so callers must check ok() before trusting
            // at_end().
            m_tok = {};
            return;
        }
        m_tok = m_s.substr(start, m_i - start);
    }

    int32_t node(BuildConstraint::Op op, int32_t x, int32_t y) {
        if (!ok()) return -1;
        m_c.m_nodes.push_back(BuildConstraint::Node{op, x, y, {}});
        return int32_t(m_c.m_nodes.size() - 1);
    }

    std::string_view m_s;
    size_t m_i = 0;
    std::string_view m_tok;
    std::string m_err;
    int m_depth = 0;
    BuildConstraint& m_c;
};

Result<BuildConstraint> BuildConstraint::parse(std::string_view line) {
    // The newline goes first, so that a "\r\n" ending loses both characters.
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.starts_with("//go:build") || line.find('\n') != std::string_view::npos)
        return Error("not a build constraint");
    std::string_view expr = line.substr(10);
    if (!expr.empty() && expr[0] != ' ' && expr[0] != '\t') return Error("not a build constraint");
    BuildConstraint c;
    ConstraintParser p(expr, c);
    p.start();
    int32_t root = p.or_expr();
    // or_expr() stops quietly at a token it cannot use, such as the b in "a b", so leftovers are
    // caught here.
    if (p.ok() && !p.at_end()) p.fail("unexpected token " + std::string(p.tok()));
    if (!p.ok()) return Error(p.err());
    c.m_root = root;
    return c;
}

// prec is the binding strength of the surrounding operator: 0 at the root, 1 for ||, 2 for &&, 3
// for !. Weaker operators get parentheses, so And(Or(a, b), c) prints as (a || b) && c.
void BuildConstraint::text_of(int32_t i, std::string& out, int prec) const {
    const Node& n = m_nodes[size_t(i)];
    switch (n.op) {
    case Op::Tag: out += n.tag; return;
    case Op::Not:
        out += '!';
        text_of(n.x, out, 3);
        return;
    case Op::And:
    case Op::Or: {
        int p = n.op == Op::And ? 2 : 1;
        if (p < prec) out += '(';
        text_of(n.x, out, p);
        out += n.op == Op::And ? " && " : " || ";
        text_of(n.y, out, p);
        if (p < prec) out += ')';
        return;
    }
    }
}

std::string BuildConstraint::text() const {
    std::string out;
    if (m_root >= 0) text_of(m_root, out, 0);
    return out;
}

bool default_build_tag(std::string_view tag) {
    if (tag == "linux" || tag == "amd64" || tag == "unix" || tag == "gc") return true;
    if (tag.starts_with("go1.")) {
        std::string_view minor = tag.substr(4);
        // At most two digits keeps v at 99 or below; go1.30 gives 30 and fails the range check.
        if (minor.empty() || minor.size() > 2) return false;
        int v = 0;
        for (char c : minor) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        return v >= 1 && v <= 23;
    }
    return false;
}

}  // namespace goi::syntax
