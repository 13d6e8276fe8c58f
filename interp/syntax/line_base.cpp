// //line directives: the parser turns each valid one into a LineBase as the
// scanner finds it, and reports positions through the bases, as the Go
// compiler does ("x.go:10: ..." when the directive gave no column).
#include <string>

#include "interp/syntax/parser_impl.h"

namespace goi::syntax {

std::string Parser::pos_text(Pos pos) {
    Position r = resolve_pos(pos);
    std::string s(r.filename);
    s += ':' + std::to_string(r.line);
    if (r.col) s += ':' + std::to_string(r.col);
    return s;
}

Position Parser::resolve_pos(Pos p) {
    update_line_bases();
    List<LineBase> bases;
    bases.items = m_line_bases.data();
    bases.count = uint32_t(m_line_bases.size());
    return resolve(m_filename, bases, p);
}

namespace {

// The index just past the last ':' of s and the number after it: {0, ..}
// when there is no ':', ok false when what follows is no number.
struct Trailing {
    size_t i;
    uint64_t n;
    bool ok;
};
Trailing trailing_digits(std::string_view s) {
    size_t c = s.rfind(':');
    if (c == std::string_view::npos) return {0, 0, false};
    std::string_view d = s.substr(c + 1);
    uint64_t n = 0;
    bool ok = !d.empty() && d.size() <= 10;
    for (char ch : d) {
        if (ch < '0' || ch > '9') {
            ok = false;
            break;
        }
        n = n * 10 + uint64_t(ch - '0');
    }
    return {c + 1, n, ok};
}

}  // namespace

// A directive "//line file:line[:col]" (at the start of a line) or
// "/*line file:line[:col]*/" (anywhere) starts a new line base just after
// it; malformed numbers are reported.
void Parser::update_line_bases() {
    constexpr uint64_t kMax = 1u << 30;
    while (m_directives_seen < m_directives.size()) {
        const Directive& d = m_directives[m_directives_seen++];
        bool block = d.text.starts_with("/*");
        if (!block && d.pos.col != 1) continue;
        if (!d.text.starts_with(block ? "/*line " : "//line ")) continue;
        std::string_view text = d.text.substr(7);
        if (block) text.remove_suffix(2);
        Pos at = block ? Pos{d.pos.line, d.pos.col + uint32_t(d.text.size())} : Pos{d.pos.line + 1, 1};
        uint32_t tcol = d.pos.col + 7;
        auto report = [&](size_t i, std::string msg) {
            m_errors++;
            Pos raw{d.pos.line, tcol + uint32_t(i)};
            Position r = resolve_pos(raw);
            m_diags.add(r.filename, Pos{r.line, r.col}, std::move(msg), raw);
        };
        Trailing t = trailing_digits(text);
        if (t.i == 0) continue;  // not a line directive
        if (!t.ok) {
            report(t.i, "invalid line number: " + std::string(text.substr(t.i)));
            continue;
        }
        uint64_t line = t.n, col = 0;
        size_t i = t.i;
        Trailing t2 = trailing_digits(text.substr(0, t.i - 1));
        if (t2.ok) {
            line = t2.n;
            col = t.n;
            if (col == 0 || col > kMax) {
                report(t.i, "invalid column number: " + std::string(text.substr(t.i)));
                continue;
            }
            i = t2.i;
            text = text.substr(0, t.i - 1);  // without ":col"
        }
        if (line == 0 || line > kMax) {
            report(i, "invalid line number: " + std::string(text.substr(i)));
            continue;
        }
        std::string_view filename = text.substr(0, i - 1);
        if (filename.empty() && t2.ok)
            filename = m_line_bases.empty() ? m_filename : m_line_bases.back().filename;
        m_line_bases.push_back(LineBase{at, filename, uint32_t(line), uint32_t(col)});
    }
}

}  // namespace goi::syntax
