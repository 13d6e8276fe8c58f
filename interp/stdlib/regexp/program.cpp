// Compiling Go-syntax regular expressions for RE2 and running one match.
#include "interp/stdlib/regexp/program.h"

#include <gc/gc.h>
#include <re2/re2.h>

#include <algorithm>
#include <list>
#include <unordered_map>
#include <new>

#include "interp/stdlib/regexp/syntax.h"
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

RE2::Options options(Syntax syntax, Mode mode) {
    RE2::Options o;
    o.set_log_errors(false);
    // A budget of 64 MiB for each RE2 object, shared by its compiled program and its cached
    // matching states; a pattern that does not fit fails with ErrorPatternTooLarge.
    o.set_max_mem(64 << 20);
    if (syntax == Syntax::kPosix) o.set_posix_syntax(true);
    // POSIX matching is leftmost-longest whatever the mode, which is why longest() can hand back
    // m_first for it.
    o.set_longest_match(syntax == Syntax::kPosix || mode == Mode::kLongest);
    return o;
}

// Runs as the collector's finalizer: it ends the object's life but does not free the memory, which
// belongs to the collector.
void destroy(void* obj, void*) { static_cast<Program*>(obj)->~Program(); }

}  // namespace

std::string SyntaxError::text() const { return "error parsing regexp: " + code + ": `" + expr + "`"; }

// m_first frees itself; m_longest is a bare atomic pointer and needs the delete, which does
// nothing if no longest match was ever asked for.
Program::~Program() { delete m_longest.load(); }

namespace {

// Recently compiled programs by expression: RE2 builds its automata when it
// compiles (about a millisecond for \pL, where Go takes microseconds), and
// scripts compile the same expressions again and again (MatchString in a
// loop, MustCompile in a function). Programs are immutable, so one serves
// every Regexp made from the same expression. Each cached program is held
// through a cell the collector scans.
class ProgramCache {
public:
    static constexpr std::size_t kCapacity = 256;

    Program* find(const std::string& key) {
        std::lock_guard<std::mutex> lock(m_mu);
        auto it = m_index.find(key);
        if (it == m_index.end()) return nullptr;
        // Splicing relinks the node without copying it, so the iterator stored in m_index stays
        // valid.
        m_order.splice(m_order.begin(), m_order, it->second);  // most recent first
        return *it->second->cell;
    }

    void add(const std::string& key, Program* p) {
        std::lock_guard<std::mutex> lock(m_mu);
        // compile() does not hold the lock while it builds, so two threads may build the same
        // expression. The first to arrive here is kept; the other's program still serves its own
        // caller.
        if (m_index.count(key)) return;
        auto** cell = static_cast<Program**>(go::alloc_uncollectable(sizeof(Program*)));
        *cell = p;
        m_order.push_front(Entry{key, cell});
        m_index[key] = m_order.begin();
        if (m_order.size() > kCapacity) {
            // With a 257th entry the least recently used one goes. old refers into the list node,
            // so its key and cell must be used before pop_back destroys it. Only the cell is
            // freed: a program still in use elsewhere stays alive through those references.
            Entry& old = m_order.back();
            m_index.erase(old.key);
            go::free_uncollectable(old.cell);
            m_order.pop_back();
        }
    }

private:
    struct Entry {
        std::string key;
        Program** cell;
    };
    std::mutex m_mu;
    std::list<Entry> m_order;
    std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
};

ProgramCache& cache() {
    static ProgramCache* c = new ProgramCache();  // lives as long as the process
    return *c;
}

}  // namespace

Program* compile(std::string_view expr, Syntax syntax, SyntaxError* err) {
    // The first character keeps the two syntaxes apart: a|ab is stored as Pa|ab for POSIX and
    // pa|ab for Perl, since the two programs match differently.
    std::string key(1, syntax == Syntax::kPosix ? 'P' : 'p');
    key.append(expr);
    if (Program* p = cache().find(key)) return p;
    Program* p = Program::build(expr, syntax, err);
    // Failures are not cached, so a bad expression is parsed again each time and err is filled
    // anew.
    if (p) cache().add(key, p);
    return p;
}

Program* Program::build(std::string_view expr, Syntax syntax, SyntaxError* err) {
    std::string pattern, unknown_class;
    if (!translate(expr, syntax, &pattern, err, TranslateMode::kFull, &unknown_class)) return nullptr;
    // Checked before RE2 compiles anything, so this error wins over any syntax error RE2 would
    // report.
    if (nests_too_deeply(expr, syntax)) {
        *err = {"expression nests too deeply", std::string(expr)};
        return nullptr;
    }
    auto re = std::make_unique<re2::RE2>(pattern, options(syntax, Mode::kFirst));
    if (!re->ok()) {
        // translate turned an unknown \p{Foo} into \p{Unknown-Foo}. Finding that marker in RE2's
        // fragment shows that this class is what failed, rather than some other bad range, and the
        // error quotes the name as it was written.
        if (!unknown_class.empty() && re->error_code() == RE2::ErrorBadCharRange &&
            re->error_arg().find("{Unknown-") != std::string::npos) {
            // A class name Go does not know (RE2's tables are of a later Unicode).
            *err = {"invalid character class range", unknown_class};
            return nullptr;
        }
        // Errors are read from the expression as written, so that their
        // fragments are its own.
        std::string plain;
        (void)translate(expr, syntax, &plain, err, TranslateMode::kForErrors);
        // Compiled only to learn the error: in this translation \p classes stay as written and
        // only \C is changed.
        re2::RE2 original(plain, options(syntax, Mode::kFirst));
        if (original.ok()) {
            // Only the spelled-out classes failed: their size.
            *err = {code_text(re->error_code()), std::string(expr)};
            return nullptr;
        }
        RE2::ErrorCode code = original.error_code();
        std::string arg = original.error_arg();
        if (code == RE2::ErrorBadEscape && arg == "\\Z") {
            arg = first_bad_escape(expr);
        } else if (plain != expr) {
            // \C became \Z in place: the same offsets.
            std::size_t at = plain.find(arg);
            if (at != std::string::npos) arg = std::string(expr.substr(at, arg.size()));
        }
        // When repeat_error finds an error it has already filled err. For a{1001}? it quotes
        // {1001}, without the question mark. Otherwise RE2's own fragment is used below.
        if ((code == RE2::ErrorRepeatOp || code == RE2::ErrorRepeatSize) && repeat_error(expr, syntax, err))
            return nullptr;
        err->code = code_text(code);
        err->expr = code == RE2::ErrorPatternTooLarge ? std::string(expr) : arg;
        return nullptr;
    }
    void* mem = go::alloc(sizeof(Program));
    auto* p = new (mem) Program();
    // The collector does not run destructors by itself, so without this the RE2 objects would leak
    // when a Program is collected.
    GC_register_finalizer_no_order(mem, &destroy, nullptr, nullptr, nullptr);
    p->m_num_subexp = re->NumberOfCapturingGroups();
    // RE2's count leaves out the whole match, hence the extra slot. For (a)(?P<x>b) the count is 2
    // and the names become "", "", "x"; RE2's map lists named groups only, so the others keep the
    // empty string.
    p->m_names.assign(static_cast<std::size_t>(p->m_num_subexp + 1), std::string());
    for (const auto& [index, name] : re->CapturingGroupNames())
        if (index >= 0 && index <= p->m_num_subexp) p->m_names[static_cast<std::size_t>(index)] = name;
    // Moved last, since re is null afterwards and the group count and names had to be read from it
    // first.
    p->m_first = std::move(re);
    p->m_pattern = std::move(pattern);
    p->m_syntax = syntax;
    // Reads expr, not the translated pattern, where classes are spelled out as ranges. By now RE2
    // has accepted the expression, as literal_prefix requires.
    literal_prefix(expr, syntax, &p->m_prefix, &p->m_prefix_complete);
    return p;
}

// Double-checked creation: once the variant exists, callers take it without locking.
const re2::RE2* Program::longest() const {
    if (m_syntax == Syntax::kPosix) return m_first.get();
    if (re2::RE2* r = m_longest.load(std::memory_order_acquire)) return r;
    std::lock_guard<std::mutex> lock(m_mu);
    // Another thread may have made it while this one waited for the lock; the lock already orders
    // the memory, so a relaxed load is enough.
    if (re2::RE2* r = m_longest.load(std::memory_order_relaxed)) return r;
    auto* r = new re2::RE2(m_pattern, options(m_syntax, Mode::kLongest));
    // Pairs with the acquire load above, so a thread that sees the pointer also sees a fully built
    // RE2.
    m_longest.store(r, std::memory_order_release);
    return r;
}

// Keeps a view of text, which must outlive the Subject. For valid text m_bad stays empty, and
// inner() and both position maps then pass straight through.
Subject::Subject(std::string_view text) : m_text(text) {
    auto* b = reinterpret_cast<const std::uint8_t*>(text.data());
    if (utf8::valid(b, static_cast<go::Int>(text.size()))) return;
    // Each bad byte grows the copy by two, so 16 spare bytes cover eight of them before it must
    // reallocate.
    m_fixed.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size();) {
        utf8::Decoded d = utf8::decode(b + i, static_cast<go::Int>(text.size() - i));
        // The size tells an invalid byte from a real U+FFFD in the text, which decodes to the same
        // rune but is three bytes long.
        if (d.rune == utf8::kRuneError && d.size == 1) {
            m_bad.push_back(i);
            m_fixed.append("\xEF\xBF\xBD");
        } else {
            m_fixed.append(text.substr(i, static_cast<std::size_t>(d.size)));
        }
        i += static_cast<std::size_t>(d.size);
    }
}

// Adds two for each bad byte before pos. With bytes 61 FF 62, m_bad is {1}, so position 2 becomes
// 4, just past the three-byte replacement.
std::size_t Subject::to_inner(std::size_t pos) const {
    if (m_bad.empty()) return pos;
    auto k = static_cast<std::size_t>(std::lower_bound(m_bad.begin(), m_bad.end(), pos) - m_bad.begin());
    return pos + 2 * k;
}

// The inverse of to_inner for positions between runes: in the same example 4 becomes 2. The -1 of
// a missing group passes through unchanged.
go::Int Subject::to_outer(go::Int pos) const {
    if (m_bad.empty() || pos < 0) return pos;
    // The bad bytes before pos: those whose replacement starts before it.
    std::size_t lo = 0, hi = m_bad.size();
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        // The replacement for bad byte number mid starts at m_bad[mid] + 2 * mid in the copy.
        // These starts increase, so they can be searched by halving.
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
    // The whole match is requested even when ncap is 0, because the loop below must look at where
    // it starts.
    int want = ncap > 0 ? ncap : 1;
    for (;;) {
        // The search starts at from, but RE2 is given the whole text, so that ^ and \b can see
        // what comes before.
        if (!re->Match(t, from, t.size(), RE2::UNANCHORED, sub, want)) return false;
        // RE2 reads bytes, so an empty-width assertion (\B) may hold inside
        // a multi-byte rune; Go only looks between runes.
        auto start = static_cast<std::size_t>(sub[0].data() - t.data());
        // Bytes of the form 10xxxxxx continue a rune. In é (C3 A9) a match starting at 1 is
        // refused and the search resumes at 2. A match at the very end has no byte to test and is
        // accepted.
        if (start >= t.size() || (static_cast<unsigned char>(t[start]) & 0xC0) != 0x80) break;
        from = start + 1;
        while (from < t.size() && (static_cast<unsigned char>(t[from]) & 0xC0) == 0x80) ++from;
    }
    for (int i = 0; i < ncap; ++i) {
        // A null pointer marks a group that took no part, or one beyond the pattern's groups; a
        // group that matched empty text points into t.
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

// each_match uses this to step past an empty match, and treats the 0 at the end as 1 so that its
// loop finishes.
std::size_t rune_width(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    if (static_cast<unsigned char>(text[pos]) < 0x80) return 1;
    return static_cast<std::size_t>(
        utf8::decode(reinterpret_cast<const std::uint8_t*>(text.data()) + pos, static_cast<go::Int>(text.size() - pos))
            .size);
}

// Working byte by byte is sound for UTF-8, because the special characters are ASCII and never
// occur inside a multi-byte rune. For example, a.b becomes a\.b.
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
