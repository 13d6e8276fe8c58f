// Compiling Go-syntax regular expressions for RE2 and running one match.
#include "interp/stdlib/regexp/program.h"

#include <gc/gc.h>
#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <new>

#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib::regexp {

namespace {

// Go's ErrorCode text for each RE2 error code.
const char* code_text(RE2::ErrorCode c) {
    switch (c) {
        case RE2::ErrorBadEscape: return "invalid escape sequence";
        case RE2::ErrorBadCharClass: return "invalid character class";
        case RE2::ErrorBadCharRange: return "invalid character class range";
        case RE2::ErrorMissingBracket: return "missing closing ]";
        case RE2::ErrorMissingParen: return "missing closing )";
        case RE2::ErrorUnexpectedParen: return "unexpected )";
        case RE2::ErrorTrailingBackslash: return "trailing backslash at end of expression";
        case RE2::ErrorRepeatArgument: return "missing argument to repetition operator";
        case RE2::ErrorRepeatSize: return "invalid repeat count";
        case RE2::ErrorRepeatOp: return "invalid nested repetition operator";
        case RE2::ErrorBadPerlOp: return "invalid or unsupported Perl syntax";
        case RE2::ErrorBadUTF8: return "invalid UTF-8";
        case RE2::ErrorBadNamedCapture: return "invalid named capture";
        case RE2::ErrorPatternTooLarge: return "regexp/syntax: internal error";  // Go's text for a too large expression
        default: return "regexp/syntax: internal error";
    }
}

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

RE2::Options options(Syntax syntax, Mode mode) {
    RE2::Options o;
    o.set_log_errors(false);
    o.set_max_mem(64 << 20);
    if (syntax == Syntax::kPosix) o.set_posix_syntax(true);
    o.set_longest_match(syntax == Syntax::kPosix || mode == Mode::kLongest);
    return o;
}

void destroy(void* obj, void*) { static_cast<Program*>(obj)->~Program(); }

}  // namespace

std::string SyntaxError::text() const { return "error parsing regexp: " + code + ": `" + expr + "`"; }

Program::~Program() { delete m_longest.load(); }

Program* compile(std::string_view expr, Syntax syntax, SyntaxError* err) {
    std::string pattern;
    if (!translate(expr, syntax, &pattern, err)) return nullptr;
    if (nests_too_deeply(expr, syntax)) {
        *err = {"expression nests too deeply", std::string(expr)};
        return nullptr;
    }
    auto re = std::make_unique<re2::RE2>(pattern, options(syntax, Mode::kFirst));
    if (!re->ok()) {
        RE2::ErrorCode code = re->error_code();
        std::string arg = re->error_arg();
        if (syntax == Syntax::kPosix && pattern != expr) {
            // The fragments of the expression as written, not as translated.
            re2::RE2 original(re2::StringPiece(expr.data(), expr.size()), options(syntax, Mode::kFirst));
            if (!original.ok()) {
                code = original.error_code();
                arg = original.error_arg();
            }
        } else if (code == RE2::ErrorBadEscape && arg == "\\Z") {
            arg = first_bad_escape(expr);
        } else if (pattern != expr) {
            // \C became \Z in place: the same offsets.
            std::size_t at = pattern.find(arg);
            if (at != std::string::npos) arg = std::string(expr.substr(at, arg.size()));
        }
        if ((code == RE2::ErrorRepeatOp || code == RE2::ErrorRepeatSize) && repeat_error(expr, syntax, err))
            return nullptr;
        err->code = code_text(code);
        err->expr = code == RE2::ErrorPatternTooLarge ? std::string(expr) : arg;
        return nullptr;
    }
    void* mem = go::alloc(sizeof(Program));
    auto* p = new (mem) Program();
    GC_register_finalizer_no_order(mem, &destroy, nullptr, nullptr, nullptr);
    p->m_num_subexp = re->NumberOfCapturingGroups();
    p->m_names.assign(static_cast<std::size_t>(p->m_num_subexp + 1), std::string());
    for (const auto& [index, name] : re->CapturingGroupNames())
        if (index >= 0 && index <= p->m_num_subexp) p->m_names[static_cast<std::size_t>(index)] = name;
    p->m_first = std::move(re);
    p->m_pattern = std::move(pattern);
    p->m_syntax = syntax;
    literal_prefix(expr, syntax, &p->m_prefix, &p->m_prefix_complete);
    return p;
}

const re2::RE2* Program::longest() const {
    if (m_syntax == Syntax::kPosix) return m_first.get();
    if (re2::RE2* r = m_longest.load(std::memory_order_acquire)) return r;
    std::lock_guard<std::mutex> lock(m_mu);
    if (re2::RE2* r = m_longest.load(std::memory_order_relaxed)) return r;
    auto* r = new re2::RE2(m_pattern, options(m_syntax, Mode::kLongest));
    m_longest.store(r, std::memory_order_release);
    return r;
}

Subject::Subject(std::string_view text) : m_text(text) {
    auto* b = reinterpret_cast<const std::uint8_t*>(text.data());
    if (utf8::valid(b, static_cast<go::Int>(text.size()))) return;
    m_fixed.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size();) {
        utf8::Decoded d = utf8::decode(b + i, static_cast<go::Int>(text.size() - i));
        if (d.rune == utf8::kRuneError && d.size == 1) {
            m_bad.push_back(i);
            m_fixed.append("\xEF\xBF\xBD");
        } else {
            m_fixed.append(text.substr(i, static_cast<std::size_t>(d.size)));
        }
        i += static_cast<std::size_t>(d.size);
    }
}

std::size_t Subject::to_inner(std::size_t pos) const {
    if (m_bad.empty()) return pos;
    auto k = static_cast<std::size_t>(std::lower_bound(m_bad.begin(), m_bad.end(), pos) - m_bad.begin());
    return pos + 2 * k;
}

go::Int Subject::to_outer(go::Int pos) const {
    if (m_bad.empty() || pos < 0) return pos;
    // The bad bytes before pos: those whose replacement starts before it.
    std::size_t lo = 0, hi = m_bad.size();
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        if (static_cast<go::Int>(m_bad[mid] + 2 * mid) < pos) lo = mid + 1;
        else hi = mid;
    }
    return pos - static_cast<go::Int>(2 * lo);
}

bool Program::exec(const Subject& subject, std::size_t pos, Mode mode, int ncap, go::Int* out) const {
    static const char kEmpty[1] = {0};
    std::string_view text = subject.inner();
    // RE2 cannot tell an empty group from a missing one in a null text.
    re2::StringPiece t(text.data() ? text.data() : kEmpty, text.size());
    const re2::RE2* re = mode == Mode::kLongest ? longest() : m_first.get();
    re2::StringPiece small[16];
    std::unique_ptr<re2::StringPiece[]> big;
    re2::StringPiece* sub = small;
    if (ncap > 16) {
        big = std::make_unique<re2::StringPiece[]>(static_cast<std::size_t>(ncap));
        sub = big.get();
    }
    std::size_t from = subject.to_inner(pos);
    int want = ncap > 0 ? ncap : 1;
    for (;;) {
        if (!re->Match(t, from, t.size(), RE2::UNANCHORED, sub, want)) return false;
        // RE2 reads bytes, so an empty-width assertion (\B) may hold inside
        // a multi-byte rune; Go only looks between runes.
        auto start = static_cast<std::size_t>(sub[0].data() - t.data());
        if (start >= t.size() || (static_cast<unsigned char>(t[start]) & 0xC0) != 0x80) break;
        from = start + 1;
        while (from < t.size() && (static_cast<unsigned char>(t[from]) & 0xC0) == 0x80) ++from;
    }
    for (int i = 0; i < ncap; ++i) {
        if (sub[i].data() == nullptr) {
            out[2 * i] = out[2 * i + 1] = -1;
        } else {
            go::Int a = sub[i].data() - t.data();
            out[2 * i] = subject.to_outer(a);
            out[2 * i + 1] = subject.to_outer(a + static_cast<go::Int>(sub[i].size()));
        }
    }
    return true;
}

std::size_t rune_width(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    if (static_cast<unsigned char>(text[pos]) < 0x80) return 1;
    return static_cast<std::size_t>(
        utf8::decode(reinterpret_cast<const std::uint8_t*>(text.data()) + pos, static_cast<go::Int>(text.size() - pos))
            .size);
}

std::string quote_meta(std::string_view s) {
    static constexpr std::string_view kSpecial = "\\.+*?()|[]{}^$";
    std::string out;
    out.reserve(s.size() * 2);
    for (char c : s) {
        if (kSpecial.find(c) != std::string_view::npos) out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

}  // namespace goi::stdlib::regexp
