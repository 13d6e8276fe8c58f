// What Go's regexp parser decides that RE2's does not decide alike:
// patterns RE2 accepts and Go rejects (invalid UTF-8, \C, trees nested too
// deeply), the order and fragments of repetition errors, and POSIX negated
// classes, which in Go do not match a newline.
#include "interp/stdlib/regexp/syntax.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "interp/stdlib/unicode/tables.h"
#include "interp/stdlib/unicode/unicode.h"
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

namespace {

using Intervals = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// The runes of Go's table for \p{name} (Go's Unicode tables, not RE2's),
// as sorted intervals; false for a name Go does not know.
bool go_class(std::string_view name, Intervals* out) {
    out->clear();
    if (name == "Any") {
        out->push_back({0, 0x10FFFF});
        return true;
    }
    const unicode::RangeTable* t = unicode::category(name);
    if (!t) t = unicode::script(name);
    if (!t) return false;
    auto add = [&](std::uint32_t lo, std::uint32_t hi, std::uint32_t stride) {
        if (stride == 1) {
            if (!out->empty() && out->back().second + 1 >= lo) out->back().second = std::max(out->back().second, hi);
            else out->push_back({lo, hi});
            return;
        }
        for (std::uint32_t r = lo; r <= hi; r += stride) {
            if (!out->empty() && out->back().second + 1 == r) out->back().second = r;
            else out->push_back({r, r});
        }
    };
    for (const unicode::Range16& r : t->r16) add(r.lo, r.hi, r.stride);
    for (const unicode::Range32& r : t->r32) add(r.lo, r.hi, r.stride);
    return true;
}

Intervals complement(const Intervals& in) {
    Intervals out;
    std::uint32_t next = 0;
    for (auto [lo, hi] : in) {
        if (lo > next) out.push_back({next, lo - 1});
        next = hi + 1;
    }
    if (next <= 0x10FFFF) out.push_back({next, 0x10FFFF});
    return out;
}

void append_intervals(std::string* out, const Intervals& v) {
    char buf[32];
    for (auto [lo, hi] : v) {
        if (lo == hi) std::snprintf(buf, sizeof buf, "\\x{%X}", lo);
        else std::snprintf(buf, sizeof buf, "\\x{%X}-\\x{%X}", lo, hi);
        out->append(buf);
    }
}

// The Unicode class escape at expr[i] ("\pL", "\P{Greek}", "\p{^Han}"):
// its length, or 0 when it is not well formed (RE2 reports that).
std::size_t unicode_escape(std::string_view expr, std::size_t i, std::string_view* name, bool* negate) {
    std::size_t j = i + 2;
    if (j >= expr.size()) return 0;
    *negate = expr[i + 1] == 'P';
    std::size_t stop;
    if (expr[j] == '{') {
        std::size_t end = expr.find('}', j);
        if (end == std::string_view::npos) return 0;
        *name = expr.substr(j + 1, end - j - 1);
        stop = end + 1;
    } else {
        utf8::Decoded d = utf8::decode(expr.substr(j));
        *name = expr.substr(j, static_cast<std::size_t>(d.size));
        stop = j + static_cast<std::size_t>(d.size);
    }
    if (!name->empty() && (*name)[0] == '^') {
        *negate = !*negate;
        name->remove_prefix(1);
    }
    return stop - i;
}

// Writes the class escape at expr[i] for RE2: Go's runes spelled out (as a
// class outside one, as ranges inside), or, for a name Go does not know,
// a name no table has, so that RE2 rejects it where Go does. Returns the
// escape's length, 0 to leave it to RE2.
std::size_t rewrite_unicode_class(std::string_view expr, std::size_t i, bool in_class, std::string* out,
                                  std::string* unknown) {
    std::string_view name;
    bool negate = false;
    std::size_t len = unicode_escape(expr, i, &name, &negate);
    if (len == 0) return 0;
    Intervals runes;
    if (!go_class(name, &runes)) {
        if (unknown->empty()) *unknown = std::string(expr.substr(i, len));
        out->append("\\p{Unknown-");
        out->append(name);
        out->push_back('}');
        return len;
    }
    if (in_class) {
        append_intervals(out, negate ? complement(runes) : runes);
    } else {
        out->append(negate ? "[^" : "[");
        append_intervals(out, runes);
        out->push_back(']');
    }
    return len;
}

}  // namespace

// The pattern RE2 should read for Go's expr, or false with *err set for
// what Go rejects first (invalid UTF-8). \Z stands in for \C, so that RE2
// reports it where Go's parser would (an invalid escape, in parse order).
// Unless for_errors, \p classes are spelled out from Go's tables, and POSIX
// negated classes exclude newline.
bool translate(std::string_view expr, Syntax syntax, std::string* out, SyntaxError* err, TranslateMode mode,
               std::string* unknown_class) {
    auto* b = reinterpret_cast<const std::uint8_t*>(expr.data());
    for (std::size_t i = 0; i < expr.size();) {
        utf8::Decoded d = utf8::decode(b + i, static_cast<go::Int>(expr.size() - i));
        if (d.rune == utf8::kRuneError && d.size == 1) {
            *err = {"invalid UTF-8", std::string(expr.substr(i))};
            return false;
        }
        i += static_cast<std::size_t>(d.size);
    }
    const bool perl = syntax == Syntax::kPerl;
    const bool full = mode == TranslateMode::kFull;
    std::string unknown;
    // Whether some flag group may turn on case folding.
    bool fold_possible = false;
    if (perl && full) {
        for (std::size_t at = expr.find("(?"); at != std::string_view::npos; at = expr.find("(?", at + 2)) {
            std::size_t end = expr.find_first_of(":)", at + 2);
            if (end != std::string_view::npos && expr.substr(at + 2, end - at - 2).find('i') != std::string_view::npos)
                fold_possible = true;
        }
    }
    out->clear();
    out->reserve(expr.size() + 4);
    for (std::size_t i = 0; i < expr.size();) {
        char c = expr[i];
        if (c == '\\' && i + 1 < expr.size()) {
            char e = expr[i + 1];
            if (perl && e == 'Q') {
                std::size_t end = expr.find("\\E", i + 2);
                std::size_t stop = end == std::string_view::npos ? expr.size() : end + 2;
                out->append(expr.substr(i, stop - i));
                i = stop;
                continue;
            }
            if (perl && full && (e == 'p' || e == 'P')) {
                if (std::size_t n = rewrite_unicode_class(expr, i, false, out, &unknown)) {
                    i += n;
                    continue;
                }
            }
            out->push_back('\\');
            out->push_back(perl && e == 'C' ? 'Z' : e);
            i += 2;
            continue;
        }
        if (c == '[') {
            std::size_t end = class_end(expr, i);
            if (end == std::string_view::npos) end = expr.size();
            std::string_view cls = expr.substr(i, end - i);
            std::size_t at = 1;
            if (cls.size() > 1 && cls[1] == '^') {
                at = cls.size() > 2 && cls[2] == ']' ? 3 : 2;
                out->append(cls.substr(0, at));
                // Without Perl's flags Go keeps newlines out of negated classes.
                if (!perl && full) out->push_back('\n');
            } else {
                at = cls.size() > 1 && cls[1] == ']' ? 2 : 1;
                out->append(cls.substr(0, at));
            }
            for (std::size_t k = at; k < cls.size();) {
                if (cls[k] == '\\' && k + 1 < cls.size()) {
                    if (perl && full && (cls[k + 1] == 'p' || cls[k + 1] == 'P')) {
                        if (std::size_t n = rewrite_unicode_class(expr, i + k, true, out, &unknown)) {
                            k += n;
                            continue;
                        }
                    }
                    out->append(cls.substr(k, 2));
                    k += 2;
                } else {
                    out->push_back(cls[k++]);
                }
            }
            i = end;
            continue;
        }
        if (fold_possible && static_cast<unsigned char>(c) >= 0x80) {
            // Go folds a rune only within its simple-folding orbit; RE2's
            // case tables are of a later Unicode and fold runes Go's do not.
            utf8::Decoded d = utf8::decode(expr.substr(i));
            if (unicode::simple_fold(d.rune) == d.rune) {
                out->append("(?-i:");
                out->append(expr.substr(i, static_cast<std::size_t>(d.size)));
                out->push_back(')');
            } else {
                out->append(expr.substr(i, static_cast<std::size_t>(d.size)));
            }
            i += static_cast<std::size_t>(d.size);
            continue;
        }
        out->push_back(c);
        ++i;
    }
    if (unknown_class) *unknown_class = unknown;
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
