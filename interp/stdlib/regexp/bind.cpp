// Packages regexp and regexp/syntax as scripts see them: *regexp.Regexp
// over a compiled Program, with Go's results (nil where Go returns nil,
// byte results that alias the input as Go's subslices do) and its
// iteration rules, and *syntax.Error with Go's ErrorCode texts.
#include "interp/stdlib/regexp/bind.h"

#include <typeindex>

#include "interp/bind/dynamic.h"
#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/stdlib/regexp/program.h"
#include "interp/stdlib/strconv/strconv.h"
#include "interp/stdlib/strings/host.h"
#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib {

namespace {

using bind::Error;
using go::Int;
using regexp::Mode;
using regexp::Program;
using regexp::Syntax;
using Ints = go::Slice<Int>;
using Strings = go::Slice<go::String>;

// syntax.ErrorCode: a string type with a String method.
struct ErrorCode {
    // The text is the whole value: two codes are equal in a script when their strings are equal.
    go::String text;
    go::String string() const { return text; }
};

// *syntax.Error.
struct SyntaxError {
    // Both fields are bound as Code and Expr, so a script can read them apart from the joined
    // message.
    ErrorCode code;
    go::String expr;
    // Joins code and expression: the code "missing closing )" with the expression "a(" gives
    // "error parsing regexp: missing closing ): `a(`".
    go::String error() const {
        return make_string("error parsing regexp: " + code.text.str() + ": `" + expr.str() + "`");
    }
};

// *regexp.Regexp: the expression, its program, its group names (the slice
// SubexpNames hands out, shared by copies as in Go) and Longest's mode.
struct Regexp {
    // The source text as given to compile. String and MarshalText return it, and Split tests
    // whether it is empty.
    go::String expr;
    // Null in a zero Regexp, one that did not come from compile; program() guards against it.
    Program* prog;
    // One entry per group plus entry 0 for the whole match, so an index here is also the index of
    // a position pair.
    Strings names;
    // Set at compile time for POSIX syntax, or later by re_longest; read anew through mode() at
    // each match.
    bool longest;

    // Matching goes through here, so using a zero Regexp raises Go's nil dereference panic instead
    // of following a null pointer.
    const Program& program() const {
        if (!prog) go::raise(go::ErrorCode::NilDereference);
        return *prog;
    }
    Mode mode() const { return longest ? Mode::kLongest : Mode::kFirst; }
};

// io.RuneReader, as io declares it.
struct RuneReader {
    go::Interface value;
};

// Moves a value built on the C++ stack into memory from go::alloc, so that the pointer handed to a
// script outlives the call.
template <typename T>
T* heap_value(const T& v) {
    auto* p = static_cast<T*>(go::alloc(sizeof(T)));
    *p = v;
    return p;
}

// A slice with len == cap == n. The submatch functions leave the elements of unmatched groups
// unwritten, so they count on go::alloc returning zeroed memory.
template <typename T>
go::Slice<T> make_slice(Int n) {
    // A zero count still takes its pointer from go::alloc instead of leaving it null; re_split
    // starts from such a slice.
    auto* p = static_cast<T*>(n > 0 ? go::alloc(sizeof(T) * static_cast<std::size_t>(n)) : go::alloc(0));
    return {p, n, n};
}

// Copies n positions out of a match buffer, which the caller is about to drop or reuse. The
// elements are plain integers without pointers, hence alloc_atomic, and at least one element is
// requested even for n == 0.
Ints make_ints(const Int* m, Int n) {
    Ints out{static_cast<Int*>(go::alloc_atomic(sizeof(Int) * static_cast<std::size_t>(n > 0 ? n : 1))), n, n};
    for (Int i = 0; i < n; ++i) out.ptr[i] = m[i];
    return out;
}

// Appends v to s as append does (doubling growth is enough here).
template <typename T>
void push(go::Slice<T>& s, const T& v) {
    // Full, which includes the nil slice with 0 == 0: capacity goes 0, 4, 8, 16. The fifth push
    // copies four elements into an array of eight and leaves the old array as it was.
    if (s.len == s.cap) {
        Int cap = s.cap < 4 ? 4 : s.cap * 2;
        auto* p = static_cast<T*>(go::alloc(sizeof(T) * static_cast<std::size_t>(cap)));
        for (Int i = 0; i < s.len; ++i) p[i] = s.ptr[i];
        s.ptr = p;
        s.cap = cap;
    }
    s.ptr[s.len++] = v;
}

// b[a:e:e], as Go's results slice their input.
Bytes sub_bytes(Bytes b, Int a, Int e) {
    // A nil input gives a nil result, and no offset is added to a null pointer. Otherwise the
    // capacity ends at e: for "abcd" with a = 1 and e = 3 the result has length 2 and capacity 2,
    // so a script's append to it cannot overwrite the 'd'.
    if (!b.ptr) return {};
    return {b.ptr + a, e - a, e - a};
}
// Shares the bytes of s; Go strings are immutable, so no capacity limit is needed.
go::String sub_string(go::String s, Int a, Int e) { return {s.ptr + a, e - a}; }

std::string_view text_of(Bytes b) { return view(b); }

// Boxes a pointer, not the struct, so a script's type assertion finds *syntax.Error. The texts
// become Go strings first, because e is a local of the caller.
Error syntax_error(const regexp::SyntaxError& e) {
    auto* se = heap_value(SyntaxError{ErrorCode{make_string(e.code)}, make_string(e.expr)});
    return bind::box(se);
}

// Gives either a Regexp and a nil error or a null pointer and an error, never both. The
// constructors, the package-level match functions and UnmarshalText all build their Regexp here.
std::tuple<Regexp*, Error> compile(go::String expr, Syntax syntax) {
    regexp::SyntaxError err;
    Program* p = regexp::compile(expr.view(), syntax, &err);
    if (!p) return {nullptr, syntax_error(err)};
    // The extra slot is for the whole match. An expression with two groups, the second named x,
    // gives three names: "", "" and "x".
    Strings names = make_slice<go::String>(p->num_subexp() + 1);
    for (Int i = 0; i < names.len; ++i) names.ptr[i] = make_string(p->names()[static_cast<std::size_t>(i)]);
    // POSIX expressions start in longest mode; Perl ones start with the first match and change
    // only through re_longest.
    return {heap_value(Regexp{expr, p, names, syntax == Syntax::kPosix}), Error{}};
}

// Same as compile, but an error becomes a panic with a string value, so the returned pointer is
// never null.
Regexp* must_compile(go::String expr, Syntax syntax) {
    auto [re, err] = compile(expr, syntax);
    if (err) {
        // The expression is shown in backquotes where it can be, else as a quoted literal. For
        // "a(" the panic starts with "regexp: Compile(`a(`): ".
        go::String quoted = strconv::can_backquote(expr) ? make_string("`" + expr.str() + "`") : strconv::quote(expr);
        panic_value(std::string("regexp: ") + (syntax == Syntax::kPosix ? "CompilePOSIX(" : "Compile(") +
                    quoted.str() + "): " + bind::error_text(err).str());
    }
    return re;
}

// The whole text of a RuneReader (positions are those of the runes' UTF-8).
std::string read_runes(const RuneReader& r) {
    // ReadRune is looked up by name on the dynamic type; a value for which no such method is found
    // ends in a nil dereference panic.
    const go::Method* m = bind::method_of(r.value.type, "ReadRune");
    if (!m) go::raise(go::ErrorCode::NilDereference);
    std::string text;
    for (;;) {
        // The reader is drained before matching begins, so runes beyond the match are consumed
        // too. The loop ends on a width of zero or less; err itself is not looked at.
        auto [rune, size, err] = bind::call_method<std::tuple<std::int32_t, Int, Error>>(r.value, m);
        // The next step keeps positions in line with the reader's bytes: U+FFFD takes three bytes
        // in UTF-8, so encoding it for a one-byte error would shift every later position by two.
        if (size <= 0) break;
        // A bad byte read as U+FFFD keeps its width of one byte.
        if (rune == utf8::kRuneError && size == 1) text.push_back('\xff');
        else utf8::append(text, rune);
    }
    return text;
}

// One match from the start: 2*ncap positions, or empty.
std::vector<Int> find(const Regexp* re, std::string_view text, int ncap) {
    // Positions come in pairs: m[2*i] and m[2*i+1] are the start and end of group i, with a
    // negative start when the group took no part.
    std::vector<Int> m(static_cast<std::size_t>(2 * ncap));
    // An empty vector is the sign for "no match", which works only with ncap of at least 1.
    // Callers that want just yes or no call exec with 0 themselves.
    if (!re->program().exec(text, 0, re->mode(), ncap, m.data())) m.clear();
    return m;
}

// The number of pairs for a full submatch result: each group plus pair 0, the whole match.
int all_caps(const Regexp* re) { return re->program().num_subexp() + 1; }

// Go's replaceAll loop: repl appends the replacement of match m to out;
// none for an empty match right after the previous match.
template <typename F>
std::string replace_all(const Regexp* re, std::string_view src, int ncap, F repl) {
    // Taken before the loop, so a zero Regexp panics even when src is empty.
    const Program& p = re->program();
    std::string out;
    std::vector<Int> m(static_cast<std::size_t>(2 * ncap));
    // Built once and passed to each exec call, as the loop searches the same text repeatedly from
    // growing offsets.
    const regexp::Subject subject(src);
    // last_end is how far src has been dealt with in out; pos is where the next search starts.
    // After an empty match pos runs ahead of last_end, and the skipped text is copied with the
    // next gap.
    std::size_t last_end = 0, pos = 0;
    // pos may equal the size, so an empty match at the very end is still found.
    while (pos <= src.size()) {
        if (!p.exec(subject, pos, re->mode(), ncap, m.data())) break;
        out.append(src.substr(last_end, static_cast<std::size_t>(m[0]) - last_end));
        // Replacing a* by x in "baaac": the empty match at 0 writes x, then "b" and x for 1 to 4.
        // The empty match at 4 touches the previous one and writes nothing, and the one at 5 adds
        // "c" and x, giving "xbxcx". The test m[0] == 0 lets an empty match at the start through,
        // where last_end is still 0.
        if (static_cast<std::size_t>(m[1]) > last_end || m[0] == 0) repl(out, m.data());
        last_end = static_cast<std::size_t>(m[1]);
        // The search resumes at the match's end, but at least one rune further than before, so an
        // empty match cannot repeat forever. The pos + 1 case keeps the loop moving even where the
        // width is zero.
        std::size_t w = regexp::rune_width(src, pos);
        if (pos + w > static_cast<std::size_t>(m[1])) pos += w;
        else if (pos + 1 > static_cast<std::size_t>(m[1])) pos += 1;
        else pos = static_cast<std::size_t>(m[1]);
    }
    // Copies the tail after the last match, or all of src when nothing matched.
    out.append(src.substr(last_end));
    return out;
}

// A []byte result: nil when empty, as Go's appends to a nil buffer leave it.
Bytes bytes_result(const std::string& s) { return s.empty() ? Bytes{} : make_bytes(s); }

// Without a '$' the template cannot name a group, so the matcher is asked for the whole match
// only.
int expand_caps(const Regexp* re, std::string_view repl) {
    return repl.find('$') == std::string_view::npos ? 1 : all_caps(re);
}

// The length passed is 2 * ncap positions, so ncap must be the count m was filled with. A group
// beyond it expands to nothing.
void expand_into(const Regexp* re, std::string& out, std::string_view templ, std::string_view src, const Int* m, int ncap) {
    regexp::expand(out, templ, src, m, 2 * ncap, re->program().names());
}

// An empty expansion returns dst itself, so a nil dst stays nil.
Bytes append_to(Bytes dst, const std::string& s) { return s.empty() ? dst : append_bytes(dst, s); }

// ---------------------------------------------------------------------------
// The methods, in Go's order of the documentation.

go::String re_string(Regexp* re) { return re->expr; }
// A shallow copy: program and names are shared, while the longest flag is separate, so calling
// Longest on the copy leaves the original's matching alone.
Regexp* re_copy(Regexp* re) { return heap_value(*re); }
// Changes this Regexp in place for all later matches; the program is not compiled again.
void re_longest(Regexp* re) { re->longest = true; }
Int re_num_subexp(Regexp* re) { return re->program().num_subexp(); }
Strings re_subexp_names(Regexp* re) {
    // Called only for its nil check.
    re->program();
    return re->names;
}
Int re_subexp_index(Regexp* re, go::String name) {
    // Unnamed groups and the whole match carry empty names, so an empty name must be turned away
    // before the search. With duplicate names the lowest index wins.
    if (name.len == 0) return -1;
    for (Int i = 0; i < re->names.len; ++i)
        if (re->names.ptr[i] == name) return i;
    return -1;
}
std::tuple<go::String, bool> re_literal_prefix(Regexp* re) {
    const Program& p = re->program();
    return {make_string(p.prefix()), p.prefix_complete()};
}

// Zero pairs and a null buffer ask exec for the yes or no alone.
bool re_match_string(Regexp* re, go::String s) { return re->program().exec(s.view(), 0, re->mode(), 0, nullptr); }
bool re_match(Regexp* re, Bytes b) { return re->program().exec(text_of(b), 0, re->mode(), 0, nullptr); }
bool re_match_reader(Regexp* re, RuneReader r) {
    std::string text = read_runes(r);
    return re->program().exec(text, 0, re->mode(), 0, nullptr);
}

// No match gives nil, whereas an empty match in a non-nil b gives a non-nil slice of length 0.
Bytes re_find(Regexp* re, Bytes b) {
    auto m = find(re, text_of(b), 1);
    if (m.empty()) return {};
    return sub_bytes(b, m[0], m[1]);
}
Ints re_find_index(Regexp* re, Bytes b) {
    auto m = find(re, text_of(b), 1);
    return m.empty() ? Ints{} : make_ints(m.data(), 2);
}
// No match and an empty match both give ""; the index form tells them apart.
go::String re_find_string(Regexp* re, go::String s) {
    auto m = find(re, s.view(), 1);
    return m.empty() ? go::String{} : sub_string(s, m[0], m[1]);
}
Ints re_find_string_index(Regexp* re, go::String s) {
    auto m = find(re, s.view(), 1);
    return m.empty() ? Ints{} : make_ints(m.data(), 2);
}
// Positions count bytes from where the reader stood at the call. They are copied out, as the text
// read here is gone on return.
Ints re_find_reader_index(Regexp* re, RuneReader r) {
    std::string text = read_runes(r);
    auto m = find(re, text, 1);
    return m.empty() ? Ints{} : make_ints(m.data(), 2);
}
Ints re_find_reader_submatch_index(Regexp* re, RuneReader r) {
    std::string text = read_runes(r);
    auto m = find(re, text, all_caps(re));
    return m.empty() ? Ints{} : make_ints(m.data(), static_cast<Int>(m.size()));
}
// One element per group. With (a)|(b) on "b" the positions are 0, 1, -1, -1, 0, 1, so the result
// is "b", nil, "b".
go::Slice<Bytes> re_find_submatch(Regexp* re, Bytes b) {
    int n = all_caps(re);
    auto m = find(re, text_of(b), n);
    if (m.empty()) return {};
    auto out = make_slice<Bytes>(n);
    for (int i = 0; i < n; ++i)
        if (m[2 * i] >= 0) out.ptr[i] = sub_bytes(b, m[2 * i], m[2 * i + 1]);
    return out;
}
// Negative positions of unmatched groups are passed on as they are.
Ints re_find_submatch_index(Regexp* re, Bytes b) {
    auto m = find(re, text_of(b), all_caps(re));
    return m.empty() ? Ints{} : make_ints(m.data(), static_cast<Int>(m.size()));
}
// An unmatched group and one that matched nothing both show as ""; only the index form tells them
// apart.
Strings re_find_string_submatch(Regexp* re, go::String s) {
    int n = all_caps(re);
    auto m = find(re, s.view(), n);
    if (m.empty()) return {};
    auto out = make_slice<go::String>(n);
    for (int i = 0; i < n; ++i)
        if (m[2 * i] >= 0) out.ptr[i] = sub_string(s, m[2 * i], m[2 * i + 1]);
    return out;
}
Ints re_find_string_submatch_index(Regexp* re, go::String s) {
    auto m = find(re, s.view(), all_caps(re));
    return m.empty() ? Ints{} : make_ints(m.data(), static_cast<Int>(m.size()));
}

// The FindAll family: each delivers one element per match; nil when none.
template <typename T, typename F>
go::Slice<T> find_all(Regexp* re, std::string_view text, Int n, int ncap, F element) {
    go::Slice<T> out{};
    // n goes straight to each_match, which limits the matches. element has to take what it needs
    // from m during the call, as make_ints does by copying.
    regexp::each_match(re->program(), re->mode(), text, n, ncap, [&](const Int* m) { push(out, element(m)); });
    return out;
}

// The pieces share b's memory, so writing to one changes b.
go::Slice<Bytes> re_find_all(Regexp* re, Bytes b, Int n) {
    return find_all<Bytes>(re, text_of(b), n, 1, [&](const Int* m) { return sub_bytes(b, m[0], m[1]); });
}
go::Slice<Ints> re_find_all_index(Regexp* re, Bytes b, Int n) {
    return find_all<Ints>(re, text_of(b), n, 1, [&](const Int* m) { return make_ints(m, 2); });
}
Strings re_find_all_string(Regexp* re, go::String s, Int n) {
    return find_all<go::String>(re, s.view(), n, 1, [&](const Int* m) { return sub_string(s, m[0], m[1]); });
}
go::Slice<Ints> re_find_all_string_index(Regexp* re, go::String s, Int n) {
    return find_all<Ints>(re, s.view(), n, 1, [&](const Int* m) { return make_ints(m, 2); });
}
// Each match becomes a row of k elements, where unmatched groups stay nil.
go::Slice<go::Slice<Bytes>> re_find_all_submatch(Regexp* re, Bytes b, Int n) {
    int k = all_caps(re);
    return find_all<go::Slice<Bytes>>(re, text_of(b), n, k, [&](const Int* m) {
        auto row = make_slice<Bytes>(k);
        for (int i = 0; i < k; ++i)
            if (m[2 * i] >= 0) row.ptr[i] = sub_bytes(b, m[2 * i], m[2 * i + 1]);
        return row;
    });
}
// Each row holds 2 * k positions, for k pairs.
go::Slice<Ints> re_find_all_submatch_index(Regexp* re, Bytes b, Int n) {
    int k = all_caps(re);
    return find_all<Ints>(re, text_of(b), n, k, [&](const Int* m) { return make_ints(m, 2 * k); });
}
go::Slice<Strings> re_find_all_string_submatch(Regexp* re, go::String s, Int n) {
    int k = all_caps(re);
    return find_all<Strings>(re, s.view(), n, k, [&](const Int* m) {
        auto row = make_slice<go::String>(k);
        for (int i = 0; i < k; ++i)
            if (m[2 * i] >= 0) row.ptr[i] = sub_string(s, m[2 * i], m[2 * i + 1]);
        return row;
    });
}
go::Slice<Ints> re_find_all_string_submatch_index(Regexp* re, go::String s, Int n) {
    int k = all_caps(re);
    return find_all<Ints>(re, s.view(), n, k, [&](const Int* m) { return make_ints(m, 2 * k); });
}

Strings re_split(Regexp* re, go::String s, Int n) {
    // Zero pieces wanted gives nil, unlike the non-nil slice the rest of the function starts from.
    if (n == 0) return {};
    // Empty text is one empty piece, whether or not the expression matches it. An empty expression
    // goes on to the general path instead.
    if (re->expr.len > 0 && s.len == 0) {
        auto out = make_slice<go::String>(1);
        return out;
    }
    Strings out = make_slice<go::String>(0);
    // beg is where the current piece starts, just after the last separator; end is where that
    // separator began.
    Int beg = 0, end = 0;
    regexp::each_match(re->program(), re->mode(), s.view(), n, 1, [&](const Int* m) {
        // Leaves room for the rest. Splitting "a,b,c" at commas with n = 2 pushes "a", ignores the
        // second comma, and the final step adds "b,c".
        if (n > 0 && out.len == n - 1) return;
        end = m[0];
        // An empty match at the very start separates nothing, so it must not yield a leading empty
        // piece.
        if (m[1] != 0) push(out, sub_string(s, beg, end));
        beg = m[1];
    });
    // Skipped when the last separator was an empty match at the end of s: the empty expression
    // splits "ab" into "a" and "b" with no empty third piece. A real separator at the end, as in
    // "a,", does leave a final "".
    if (end != s.len) push(out, sub_string(s, beg, s.len));
    return out;
}

// match comes from the script and may be short or out of range, so its length goes along and
// expand checks it. The text is built apart from dst and appended at the end, so a panic in expand
// leaves dst untouched.
Bytes re_expand(Regexp* re, Bytes dst, Bytes templ, Bytes src, Ints match) {
    std::string out;
    regexp::expand(out, text_of(templ), text_of(src), match.ptr, match.len, re->program().names());
    return append_to(dst, out);
}
Bytes re_expand_string(Regexp* re, Bytes dst, go::String templ, go::String src, Ints match) {
    std::string out;
    regexp::expand(out, templ.view(), src.view(), match.ptr, match.len, re->program().names());
    return append_to(dst, out);
}

go::String re_replace_all_string(Regexp* re, go::String src, go::String repl) {
    // The same k must serve both the search and the expansion, since it fixes how many positions m
    // holds.
    int k = expand_caps(re, repl.view());
    return make_string(replace_all(re, src.view(), k, [&](std::string& out, const Int* m) {
        expand_into(re, out, repl.view(), src.view(), m, k);
    }));
}
// Expands the template as the string form does, but an empty result comes back as nil.
Bytes re_replace_all(Regexp* re, Bytes src, Bytes repl) {
    int k = expand_caps(re, text_of(repl));
    return bytes_result(replace_all(re, text_of(src), k, [&](std::string& out, const Int* m) {
        expand_into(re, out, text_of(repl), text_of(src), m, k);
    }));
}
// repl goes in as it stands, with '$' as an ordinary character, so one pair is enough.
go::String re_replace_all_literal_string(Regexp* re, go::String src, go::String repl) {
    return make_string(replace_all(re, src.view(), 1, [&](std::string& out, const Int*) { out.append(repl.view()); }));
}
Bytes re_replace_all_literal(Regexp* re, Bytes src, Bytes repl) {
    return bytes_result(replace_all(re, text_of(src), 1, [&](std::string& out, const Int*) { out.append(text_of(repl)); }));
}
// Calls back into the script once per replaced match, and inserts the returned text without
// expanding it.
go::String re_replace_all_string_func(Regexp* re, go::String src, FunctionRef<go::String(go::String)> repl) {
    return make_string(replace_all(re, src.view(), 1, [&](std::string& out, const Int* m) {
        out.append(repl(sub_string(src, m[0], m[1])).view());
    }));
}
Bytes re_replace_all_func(Regexp* re, Bytes src, FunctionRef<Bytes(Bytes)> repl) {
    return bytes_result(replace_all(re, text_of(src), 1, [&](std::string& out, const Int* m) {
        // Unlike sub_bytes, the capacity runs on to that of src, as Go's two-index slicing leaves
        // it; an append inside the callback can therefore write into src.
        Bytes piece = src.ptr ? Bytes{src.ptr + m[0], m[1] - m[0], src.cap - m[0]} : Bytes{};
        out.append(view(repl(piece)));
    }));
}

// Only the expression is kept: the syntax and the longest flag are not part of the text.
std::tuple<Bytes, Error> re_marshal_text(Regexp* re) { return {make_bytes(re->expr.view()), Error{}}; }
Error re_unmarshal_text(Regexp* re, Bytes text) {
    // Compiles as Perl syntax into a fresh Regexp and overwrites *re only on success, so a bad
    // expression leaves re as it was. The longest flag ends up false.
    auto [fresh, err] = compile(make_string(view(text)), Syntax::kPerl);
    if (err) return err;
    *re = *fresh;
    return {};
}

void bind_syntax(bind::SymbolTable& t) {
    bind::Package p(t, "regexp/syntax/syntax");
    // Described to scripts as a string kind, which holds only while the struct is exactly one
    // go::String.
    p.type<ErrorCode>("ErrorCode", bind::basic(go::Kind::String)).method("String", &ErrorCode::string);
    p.type<SyntaxError>("Error")
        .field("Code", &SyntaxError::code)
        .field("Expr", &SyntaxError::expr)
        .method("Error", &SyntaxError::error);
    // A script compares a caught error's Code with these constants, so each text must equal, byte
    // for byte, the code regexp::compile reports.
    static const std::pair<const char*, const char*> kCodes[] = {
        {"ErrInternalError", "regexp/syntax: internal error"},
        {"ErrInvalidCharClass", "invalid character class"},
        {"ErrInvalidCharRange", "invalid character class range"},
        {"ErrInvalidEscape", "invalid escape sequence"},
        {"ErrInvalidNamedCapture", "invalid named capture"},
        {"ErrInvalidPerlOp", "invalid or unsupported Perl syntax"},
        {"ErrInvalidRepeatOp", "invalid nested repetition operator"},
        {"ErrInvalidRepeatSize", "invalid repeat count"},
        {"ErrInvalidUTF8", "invalid UTF-8"},
        {"ErrMissingBracket", "missing closing ]"},
        {"ErrMissingParen", "missing closing )"},
        {"ErrMissingRepeatArgument", "missing argument to repetition operator"},
        {"ErrTrailingBackslash", "trailing backslash at end of expression"},
        {"ErrUnexpectedParen", "unexpected )"},
        {"ErrNestingDepth", "expression nests too deeply"},
    };
    // The constants are typed, so they carry ErrorCode's String method instead of being plain
    // strings.
    for (auto [name, text] : kCodes)
        p.constant(name, constant::Value::make_string(text), bind::type_desc<ErrorCode>());
}

}  // namespace

void bind_regexp(bind::SymbolTable& t) {
    bind_syntax(t);
    // RuneReader is only a C++ wrapper; this ties it to package io's type. It is registered ahead
    // of the methods that take one, so their signatures read io.RuneReader.
    bind::register_type(typeid(RuneReader),
                        const_cast<bind::TypeDesc*>(bind::foreign("io", "io", "RuneReader")));
    bind::Package p(t, "regexp/regexp");
    p.type<Regexp>("Regexp")
        .method("Copy", &re_copy)
        .method("Expand", &re_expand)
        .method("ExpandString", &re_expand_string)
        .method("Find", &re_find)
        .method("FindAll", &re_find_all)
        .method("FindAllIndex", &re_find_all_index)
        .method("FindAllString", &re_find_all_string)
        .method("FindAllStringIndex", &re_find_all_string_index)
        .method("FindAllStringSubmatch", &re_find_all_string_submatch)
        .method("FindAllStringSubmatchIndex", &re_find_all_string_submatch_index)
        .method("FindAllSubmatch", &re_find_all_submatch)
        .method("FindAllSubmatchIndex", &re_find_all_submatch_index)
        .method("FindIndex", &re_find_index)
        .method("FindReaderIndex", &re_find_reader_index)
        .method("FindReaderSubmatchIndex", &re_find_reader_submatch_index)
        .method("FindString", &re_find_string)
        .method("FindStringIndex", &re_find_string_index)
        .method("FindStringSubmatch", &re_find_string_submatch)
        .method("FindStringSubmatchIndex", &re_find_string_submatch_index)
        .method("FindSubmatch", &re_find_submatch)
        .method("FindSubmatchIndex", &re_find_submatch_index)
        .method("LiteralPrefix", &re_literal_prefix)
        .method("Longest", &re_longest)
        .method("MarshalText", &re_marshal_text)
        .method("Match", &re_match)
        .method("MatchReader", &re_match_reader)
        .method("MatchString", &re_match_string)
        .method("NumSubexp", &re_num_subexp)
        .method("ReplaceAll", &re_replace_all)
        .method("ReplaceAllFunc", &re_replace_all_func)
        .method("ReplaceAllLiteral", &re_replace_all_literal)
        .method("ReplaceAllLiteralString", &re_replace_all_literal_string)
        .method("ReplaceAllString", &re_replace_all_string)
        .method("ReplaceAllStringFunc", &re_replace_all_string_func)
        .method("Split", &re_split)
        .method("String", &re_string)
        .method("SubexpIndex", &re_subexp_index)
        .method("SubexpNames", &re_subexp_names)
        .method("UnmarshalText", &re_unmarshal_text);
    // The lambdas fix the syntax, so scripts see functions of one string.
    p.func("Compile", [](go::String e) { return compile(e, Syntax::kPerl); });
    p.func("CompilePOSIX", [](go::String e) { return compile(e, Syntax::kPosix); });
    p.func("MustCompile", [](go::String e) { return must_compile(e, Syntax::kPerl); });
    p.func("MustCompilePOSIX", [](go::String e) { return must_compile(e, Syntax::kPosix); });
    p.func("QuoteMeta", [](go::String s) { return make_string(regexp::quote_meta(s.view())); });
    // Compiles the pattern on each call and keeps nothing; a bad pattern gives false and the
    // error.
    p.func("MatchString", [](go::String pattern, go::String s) {
        auto [re, err] = compile(pattern, Syntax::kPerl);
        if (err) return std::make_tuple(false, err);
        return std::make_tuple(re_match_string(re, s), Error{});
    });
    p.func("Match", [](go::String pattern, Bytes b) {
        auto [re, err] = compile(pattern, Syntax::kPerl);
        if (err) return std::make_tuple(false, err);
        return std::make_tuple(re_match(re, b), Error{});
    });
    // The pattern is compiled first, so a bad one leaves the reader unread.
    p.func("MatchReader", [](go::String pattern, RuneReader r) {
        auto [re, err] = compile(pattern, Syntax::kPerl);
        if (err) return std::make_tuple(false, err);
        return std::make_tuple(re_match_reader(re, r), Error{});
    });
}

}  // namespace goi::stdlib
