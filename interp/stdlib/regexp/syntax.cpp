// What Go's regexp parser decides that RE2's does not decide alike:
// patterns RE2 accepts and Go rejects (invalid UTF-8, \C, trees nested too
// deeply), the order and fragments of repetition errors, and POSIX negated
// classes, which in Go do not match a newline.
#include "interp/stdlib/regexp/syntax.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib::regexp {

// The end of the character class that opens at expr[i] ('['), just past
// its ']', or npos when it does not close. A ']' right after "[" or "[^"
// is a member; "[:name:]" sits inside as a unit.
std::size_t class_end(std::string_view expr, std::size_t i) {
    std::size_t j = i + 1;
    if (j < expr.size() && expr[j] == '^') ++j;
    if (j < expr.size() && expr[j] == ']') ++j;
    while (j < expr.size()) {
        char c = expr[j];
        if (c == '\\') {
            j += 2;
        } else if (c == '[' && j + 1 < expr.size() && expr[j + 1] == ':') {
            std::size_t close = expr.find(":]", j + 2);
            j = close == std::string_view::npos ? j + 1 : close + 2;
        } else if (c == ']') {
            return j + 1;
        } else {
            ++j;
        }
    }
    return std::string_view::npos;
}

// The pattern RE2 should read for Go's expr, or false with *err set for
// what Go rejects and RE2 accepts. \Z stands in for \C, so that RE2 reports
// it where Go's parser would (an invalid escape, in parse order).
bool translate(std::string_view expr, Syntax syntax, std::string* out, SyntaxError* err) {
    auto* b = reinterpret_cast<const std::uint8_t*>(expr.data());
    for (std::size_t i = 0; i < expr.size();) {
        utf8::Decoded d = utf8::decode(b + i, static_cast<go::Int>(expr.size() - i));
        if (d.rune == utf8::kRuneError && d.size == 1) {
            *err = {"invalid UTF-8", std::string(expr.substr(i))};
            return false;
        }
        i += static_cast<std::size_t>(d.size);
    }
    out->clear();
    out->reserve(expr.size() + 4);
    for (std::size_t i = 0; i < expr.size();) {
        char c = expr[i];
        if (c == '\\' && i + 1 < expr.size()) {
            char e = expr[i + 1];
            if (syntax == Syntax::kPerl && e == 'Q') {
                std::size_t end = expr.find("\\E", i + 2);
                std::size_t stop = end == std::string_view::npos ? expr.size() : end + 2;
                out->append(expr.substr(i, stop - i));
                i = stop;
                continue;
            }
            out->push_back('\\');
            out->push_back(syntax == Syntax::kPerl && e == 'C' ? 'Z' : e);
            i += 2;
            continue;
        }
        if (c == '[') {
            std::size_t end = class_end(expr, i);
            if (end == std::string_view::npos) end = expr.size();
            std::string_view cls = expr.substr(i, end - i);
            if (syntax == Syntax::kPosix && cls.size() > 1 && cls[1] == '^') {
                // Without Perl's flags Go keeps newlines out of negated classes.
                std::size_t at = cls.size() > 2 && cls[2] == ']' ? 3 : 2;
                out->append(cls.substr(0, at));
                out->push_back('\n');
                out->append(cls.substr(at));
            } else {
                out->append(cls);
            }
            i = end;
            continue;
        }
        out->push_back(c);
        ++i;
    }
    return true;
}

// Which of \C and \Z comes first outside classes and \Q...\E: the escape
// RE2 reported as \Z.
std::string first_bad_escape(std::string_view expr) {
    for (std::size_t i = 0; i < expr.size();) {
        if (expr[i] == '\\' && i + 1 < expr.size()) {
            char e = expr[i + 1];
            if (e == 'Q') {
                std::size_t end = expr.find("\\E", i + 2);
                if (end == std::string_view::npos) break;
                i = end + 2;
                continue;
            }
            if (e == 'C' || e == 'Z') return std::string("\\") + e;
            i += 2;
        } else if (expr[i] == '[') {
            std::size_t end = class_end(expr, i);
            if (end == std::string_view::npos) break;
            i = end;
        } else {
            ++i;
        }
    }
    return "\\Z";
}

// The first repetition error in Go's order of parsing: a bad count in
// {n,m} is found when the braces are read, a stacked operator (Perl
// syntax only) when the second operator is; RE2 checks these in another
// order and quotes a count with its non-greedy '?'.
bool repeat_error(std::string_view expr, Syntax syntax, SyntaxError* err) {
    const bool perl = syntax == Syntax::kPerl;
    std::size_t last = std::string_view::npos;  // where the previous operator began
    std::size_t i = 0;
    auto number = [&](std::size_t& j, long* v) {
        std::size_t start = j;
        *v = 0;
        while (j < expr.size() && expr[j] >= '0' && expr[j] <= '9') {
            if (*v < 100000) *v = *v * 10 + (expr[j] - '0');
            ++j;
        }
        return j > start;
    };
    while (i < expr.size()) {
        char c = expr[i];
        std::size_t op = i;
        if (c == '*' || c == '+' || c == '?') {
            ++i;
        } else if (c == '{') {
            std::size_t j = i + 1;
            long lo = 0, hi = 0;
            bool ok = number(j, &lo);
            if (ok && j < expr.size() && expr[j] == ',') {
                ++j;
                if (!number(j, &hi)) hi = -1;
            } else {
                hi = lo;
            }
            if (!ok || j >= expr.size() || expr[j] != '}') {  // a literal '{'
                ++i;
                last = std::string_view::npos;
                continue;
            }
            i = j + 1;
            if (lo > 1000 || hi > 1000 || (hi >= 0 && lo > hi)) {
                *err = {"invalid repeat count", std::string(expr.substr(op, i - op))};
                return true;
            }
        } else {
            if (c == '\\' && i + 1 < expr.size()) {
                char e = expr[i + 1];
                if (perl && e == 'Q') {
                    std::size_t end = expr.find("\\E", i + 2);
                    i = end == std::string_view::npos ? expr.size() : end + 2;
                } else if ((e == 'x' || e == 'p' || e == 'P') && i + 2 < expr.size() && expr[i + 2] == '{') {
                    std::size_t end = expr.find('}', i + 2);
                    i = end == std::string_view::npos ? expr.size() : end + 1;
                } else {
                    i += 2;
                }
            } else if (c == '[') {
                std::size_t end = class_end(expr, i);
                i = end == std::string_view::npos ? expr.size() : end;
            } else if (c == '(' && perl && i + 1 < expr.size() && expr[i + 1] == '?') {
                std::size_t end = expr.find_first_of(":)>", i + 2);
                i = end == std::string_view::npos ? expr.size() : end + 1;
            } else {
                ++i;
            }
            last = std::string_view::npos;
            continue;
        }
        if (perl && i < expr.size() && expr[i] == '?') ++i;
        if (perl && last != std::string_view::npos) {
            *err = {"invalid nested repetition operator", std::string(expr.substr(last, i - last))};
            return true;
        }
        last = op;
    }
    return false;
}

// Whether the expression's parse tree, as Go builds it, is more than 1000
// levels high ("expression nests too deeply"): captures, repetitions,
// concatenations and alternations each add a level; non-capturing groups,
// runs of literal runes and a concatenation (alternation) directly inside
// another do not. An estimate of Go's tree, computed without recursion.
bool nests_too_deeply(std::string_view expr, Syntax syntax) {
    constexpr int kMaxHeight = 1000;
    // Cheap bound first: every level needs a group or an operator.
    std::size_t ops = 0;
    for (char c : expr) ops += (c == '(' ? 2 : (c == '*' || c == '+' || c == '?' || c == '{') ? 1 : 0);
    if (ops + 2 <= static_cast<std::size_t>(kMaxHeight)) return false;

    struct Frame {
        int done_max = 0;      // highest branch finished (alternation)
        int branches = 0;      // branches finished
        int item_max = 0;      // highest item of the current branch
        int items = 0;         // items of the current branch
        int last = 0;          // height of the last item
        bool last_literal = false;
        bool capture = false;
        int branch_height() const { return items == 0 ? 1 : items == 1 ? item_max : item_max + 1; }
        int height() const {
            int h = branch_height();
            if (branches == 0) return h;
            return std::max(done_max, h) + 1;
        }
        void add(int h, bool literal) {
            if (literal && last_literal) return;  // one literal string
            ++items;
            last = h;
            last_literal = literal;
            item_max = std::max(item_max, h);
        }
    };
    std::vector<Frame> stack(1);
    const bool perl = syntax == Syntax::kPerl;
    for (std::size_t i = 0; i < expr.size();) {
        Frame& f = stack.back();
        char c = expr[i];
        if (c == '*' || c == '+' || c == '?' || c == '{') {
            std::size_t j = i + 1;
            if (c == '{') {
                while (j < expr.size() && ((expr[j] >= '0' && expr[j] <= '9') || expr[j] == ',')) ++j;
                if (j >= expr.size() || expr[j] != '}' || j == i + 1) {
                    f.add(1, true);
                    ++i;
                    continue;
                }
                ++j;
            }
            if (perl && j < expr.size() && expr[j] == '?') ++j;
            // The operator takes the last item (one rune of a literal run).
            if (f.last_literal && f.items > 0) ++f.items;
            f.last += 1;
            f.last_literal = false;
            f.item_max = std::max(f.item_max, f.last);
            i = j;
        } else if (c == '(') {
            Frame g;
            g.capture = !(perl && i + 1 < expr.size() && expr[i + 1] == '?') ||
                        (i + 2 < expr.size() && (expr[i + 2] == 'P' || expr[i + 2] == '<'));
            std::size_t j = i + 1;
            if (perl && j < expr.size() && expr[j] == '?') {
                std::size_t end = expr.find_first_of(":)>", j);
                j = end == std::string_view::npos ? expr.size() : end + 1;
                if (end != std::string_view::npos && expr[end] == ')') {  // flags only
                    i = j;
                    continue;
                }
            }
            stack.push_back(g);
            i = j;
        } else if (c == ')' && stack.size() > 1) {
            Frame g = stack.back();
            stack.pop_back();
            ++i;
            bool quantified = i < expr.size() && (expr[i] == '*' || expr[i] == '+' || expr[i] == '?' ||
                                                  (expr[i] == '{' && i + 1 < expr.size() && std::isdigit(static_cast<unsigned char>(expr[i + 1]))));
            // Go hoists a concatenation or alternation inside a plain group
            // into the enclosing one.
            bool hoisted = !g.capture && !quantified && (g.branches > 0 || g.items > 1);
            stack.back().add(hoisted ? g.height() - 1 : g.height() + (g.capture ? 1 : 0), false);
        } else if (c == '|') {
            f.done_max = std::max(f.done_max, f.branch_height());
            ++f.branches;
            f.items = f.item_max = f.last = 0;
            f.last_literal = false;
            ++i;
        } else if (c == '[') {
            std::size_t end = class_end(expr, i);
            i = end == std::string_view::npos ? expr.size() : end;
            f.add(1, false);
        } else if (c == '\\' && i + 1 < expr.size()) {
            char e = expr[i + 1];
            std::size_t j = i + 2;
            if ((e == 'x' || e == 'p' || e == 'P') && j < expr.size() && expr[j] == '{') {
                std::size_t end = expr.find('}', j);
                j = end == std::string_view::npos ? expr.size() : end + 1;
            } else if (perl && e == 'Q') {
                std::size_t end = expr.find("\\E", j);
                j = end == std::string_view::npos ? expr.size() : end + 2;
            }
            bool literal = !std::isalnum(static_cast<unsigned char>(e)) || e == 'x' || e == 'Q' ||
                           (e >= '0' && e <= '7') || e == 'n' || e == 't' || e == 'r' || e == 'f' || e == 'v' || e == 'a';
            f.add(1, literal);
            i = j;
        } else {
            f.add(1, c != '.' && c != '^' && c != '$');
            utf8::Decoded d = utf8::decode(expr.substr(i));
            i += static_cast<std::size_t>(d.size > 0 ? d.size : 1);
        }
    }
    // Groups left open are a syntax error RE2 reports; close them here.
    while (stack.size() > 1) {
        Frame g = stack.back();
        stack.pop_back();
        stack.back().add(g.height() + (g.capture ? 1 : 0), false);
    }
    return stack.back().height() > kMaxHeight;
}

}  // namespace goi::stdlib::regexp
