// strings and bytes against the Go toolchain: every line of
// testdata/strings_golden.txt (made by testdata/gen_golden.go) is one call
// with Go's result; a few more cases cover panics and sharing.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "interp/stdlib/strings/bytes.h"
#include "interp/stdlib/strings/strings.h"
#include "interp/stdlib/unicode/unicode.h"

namespace st = goi::stdlib::strings;
namespace by = goi::stdlib::bytes;
namespace u = goi::stdlib::unicode;
using goi::stdlib::Bytes;

namespace {

// Turns one escaped golden field back into raw bytes, so that tabs and newlines inside the data
// cannot be taken for field or line ends. A backslash followed by anything but a backslash, t or n
// is read as one letter and two hex digits: the four characters \xff become the single byte 0xFF.
std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        char c = s[++i];
        if (c == '\\') {
            out += '\\';
        } else if (c == 't') {
            out += '\t';
        } else if (c == 'n') {
            out += '\n';
        } else {
            // Here i stands on the letter, so the digits are at i + 1 and i + 2. Adding 2 leaves i
            // on the last digit, and the loop's own increment then moves past it. std::stoi throws
            // if no hex digit is there.
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
    }
    return out;
}

// Each row holds the function name first, Go's result last and the arguments between them. Lines
// are cut at raw tabs before unescaping; the other order would split fields at tabs that belong to
// the data. A file that cannot be opened yields no rows, which the row count assertion in
// GoldenCases catches.
std::vector<std::vector<std::string>> golden() {
    std::ifstream in(CORVANE_SOURCE_DIR "/interp/stdlib/strings/testdata/strings_golden.txt");
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::size_t start = 0;
        for (;;) {
            std::size_t tab = line.find('\t', start);
            // For the last field tab is npos, so the count tab - start is huge and substr clamps
            // it to the end of the line. Two adjacent tabs give an empty field, which keeps the
            // later fields at their positions.
            f.push_back(unescape(line.substr(start, tab - start)));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        rows.push_back(std::move(f));
    }
    return rows;
}

go::String gs(const std::string& s) { return go::String::from(s); }
Bytes gb(const std::string& s) { return goi::stdlib::make_bytes(std::string_view(s)); }

// Writes a slice in the form the golden file uses: the length, '#', then the pieces joined by the
// byte 0x1F. The length tells an empty slice ("0#") from a slice holding one empty string ("1#"),
// and a nil slice has its own text.
std::string list(st::StringSlice a) {
    if (a.ptr == nullptr) return "nil";
    std::string out = std::to_string(a.len) + "#";
    for (go::Int i = 0; i < a.len; ++i) {
        if (i > 0) out += '\x1f';
        out += a[i].view();
    }
    return out;
}

// The capacity is part of the text, so a subslice with the right bytes but a capacity other than
// Go's fails the comparison. A nil slice is told from an empty one.
std::string bs(Bytes b) {
    if (b.ptr == nullptr) return "nil";
    return std::string(goi::stdlib::view(b)) + "/cap=" + std::to_string(b.cap);
}

// Same form as list, but the pieces go through bs, so nil pieces and the capacity of each piece
// are compared too.
std::string blist(by::BytesSlice a) {
    if (a.ptr == nullptr) return "nil";
    std::string out = std::to_string(a.len) + "#";
    for (go::Int i = 0; i < a.len; ++i) {
        if (i > 0) out += '\x1f';
        out += bs(a[i]);
    }
    return out;
}

// The predicate is chosen by the name in the row's third field. A name not listed here falls
// through to the U+FFFD test, which also holds for invalid bytes, since they decode to that rune.
bool pred(const std::string& name, u::Rune r) {
    if (name == "space") return u::is_space(r);
    if (name == "letter") return u::is_letter(r);
    if (name == "digit") return u::is_digit(r);
    return r == 0xFFFD;
}

// The cases cover the ways a mapping can change the text: -1 drops the rune, and "wide" turns the
// one-byte 'a' into U+03B1, which takes two bytes, so the output can outgrow the input. An
// unlisted name maps each rune to itself.
u::Rune mapping(const std::string& name, u::Rune r) {
    if (name == "upper") return u::to_upper(r);
    // The cast to char keeps just the low byte, so the r < 128 test is needed: U+0161 would
    // otherwise be cut to 0x61, 'a', and be dropped as a vowel.
    if (name == "dropvowels")
        return std::string_view("aeiouAEIOU").find(static_cast<char>(r)) !=
                           std::string_view::npos &&
                       r < 128
                   ? -1
                   : r;
    if (name == "rot1") return r >= 'a' && r < 'z' ? r + 1 : r;
    if (name == "wide") return r == 'a' ? 0x3B1 : r;
    return r;
}

std::string b2s(bool b) { return b ? "true" : "false"; }

// Makes the call a golden row describes and returns its result as text in the golden file's form.
// f[1] is the main input, later fields are the other arguments, and the expected result at the end
// is not looked at. A name without a branch is reported as a failure, so new functions in the
// golden file need a branch here.
std::string run(const std::vector<std::string>& f) {
    const std::string& fn = f[0];
    go::String s = gs(f[1]);
    // The later arguments are read through lambdas, when a branch asks for them. In a row for a
    // one-argument function f[2] is already the expected result, and std::stoll would throw on
    // text that is not a number.
    auto a2 = [&] { return gs(f[2]); };
    auto n = [&](std::size_t i) { return std::stoll(f[i]); };
    // Function parameters are FunctionRefs, which refer to the callable without owning it. The
    // named lambda p lives to the end of run, and a lambda written inside a call lives until that
    // full expression ends.
    auto p = [&](u::Rune r) { return pred(f[2], r); };
    if (fn == "ToUpper") return st::to_upper(s).str();
    if (fn == "ToLower") return st::to_lower(s).str();
    if (fn == "ToTitle") return st::to_title(s).str();
    if (fn == "Title") return st::title(s).str();
    if (fn == "TrimSpace") return st::trim_space(s).str();
    if (fn == "Fields") return list(st::fields(s));
    if (fn == "ToValidUTF8") return st::to_valid_utf8(s, gs("?")).str();
    if (fn == "FieldsFunc") return list(st::fields_func(s, p));
    if (fn == "TrimFunc") return st::trim_func(s, p).str();
    if (fn == "TrimLeftFunc") return st::trim_left_func(s, p).str();
    if (fn == "TrimRightFunc") return st::trim_right_func(s, p).str();
    if (fn == "IndexFunc") return std::to_string(st::index_func(s, p));
    if (fn == "LastIndexFunc") return std::to_string(st::last_index_func(s, p));
    if (fn == "Map") return st::map([&](u::Rune r) { return mapping(f[2], r); }, s).str();
    if (fn == "Index") return std::to_string(st::index(s, a2()));
    if (fn == "LastIndex") return std::to_string(st::last_index(s, a2()));
    if (fn == "IndexAny") return std::to_string(st::index_any(s, a2()));
    if (fn == "LastIndexAny") return std::to_string(st::last_index_any(s, a2()));
    if (fn == "Count") return std::to_string(st::count(s, a2()));
    if (fn == "Split") return list(st::split(s, a2()));
    if (fn == "SplitAfter") return list(st::split_after(s, a2()));
    if (fn == "SplitN") return list(st::split_n(s, a2(), n(3)));
    if (fn == "SplitAfterN") return list(st::split_after_n(s, a2(), n(3)));
    if (fn == "Replace") return st::replace(s, a2(), gs(f[3]), n(4)).str();
    if (fn == "Trim") return st::trim(s, a2()).str();
    if (fn == "TrimLeft") return st::trim_left(s, a2()).str();
    if (fn == "TrimRight") return st::trim_right(s, a2()).str();
    if (fn == "TrimPrefix") return st::trim_prefix(s, a2()).str();
    if (fn == "TrimSuffix") return st::trim_suffix(s, a2()).str();
    if (fn == "EqualFold") return b2s(st::equal_fold(s, a2()));
    if (fn == "Compare") return std::to_string(st::compare(s, a2()));
    if (fn == "Cut") {
        auto [b, a, ok] = st::cut(s, a2());
        return b.str() + "|" + a.str() + "|" + b2s(ok);
    }
    if (fn == "ContainsAny") return b2s(st::contains_any(s, a2()));
    // The rune is written in the row as a decimal number, not as UTF-8 text, so values that are
    // not valid runes can be passed as well.
    if (fn == "IndexRune") return std::to_string(st::index_rune(s, static_cast<u::Rune>(n(2))));
    if (fn == "Repeat") return st::repeat(s, n(2)).str();
    if (fn == "Join") {
        go::Int k = n(2);
        auto parts = st::split(s, gs("\x1f"));
        // Splitting an empty string gives one empty piece, not zero pieces, so the list text alone
        // cannot express an empty list. The count in f[2] settles it; a count other than 0 is not
        // used further.
        if (k == 0) parts = {};
        return st::join(parts, gs(", ")).str();
    }
    if (fn == "Replacer") {
        // For this function the first argument is the list of old and new strings, separated by
        // 0x1F, and the second is the text to work on.
        st::Replacer r(st::split(s, gs("\x1f")));
        return r.replace(a2()).str();
    }
    // The bytes functions take their main input from the same field, copied into a byte slice.
    // Cutsets remain strings, as in Go, which is why the trim calls below still use a2.
    Bytes b = gb(f[1]);
    if (fn == "bytes.Split") return blist(by::split(b, gb(f[2])));
    // The limits 2 here and 3 on the next line are fixed in the test and not read from the row, so
    // the golden results must be made with the same limits. The same holds for the "<>"
    // replacement and the predicates below.
    if (fn == "bytes.SplitAfterN") return blist(by::split_after_n(b, gb(f[2]), 2));
    if (fn == "bytes.SplitN") return blist(by::split_n(b, gb(f[2]), 3));
    if (fn == "bytes.Trim") return bs(by::trim(b, a2()));
    if (fn == "bytes.TrimLeft") return bs(by::trim_left(b, a2()));
    if (fn == "bytes.TrimRight") return bs(by::trim_right(b, a2()));
    if (fn == "bytes.Replace") return bs(by::replace(b, gb(f[2]), gb("<>"), -1));
    if (fn == "bytes.Cut") {
        auto [x, y, ok] = by::cut(b, gb(f[2]));
        return bs(x) + "|" + bs(y) + "|" + b2s(ok);
    }
    if (fn == "bytes.Fields") return blist(by::fields(b));
    if (fn == "bytes.TrimSpace") return bs(by::trim_space(b));
    if (fn == "bytes.ToUpper") return bs(by::to_upper(b));
    if (fn == "bytes.Title") return bs(by::title(b));
    if (fn == "bytes.FieldsFunc")
        return blist(by::fields_func(b, [](u::Rune r) { return u::is_letter(r); }));
    if (fn == "bytes.TrimFunc")
        return bs(by::trim_func(b, [](u::Rune r) { return u::is_letter(r); }));
    if (fn == "bytes.Runes") {
        // Runes are printed as decimal numbers in brackets, the way Go prints a slice: "ab" gives
        // [97 98].
        auto rs = by::runes(b);
        std::string out = "[";
        for (go::Int i = 0; i < rs.len; ++i) out += (i ? " " : "") + std::to_string(rs[i]);
        return out + "]";
    }
    ADD_FAILURE() << "unknown function " << fn;
    return {};
}

}  // namespace

// Replays the whole golden file and goes on after a mismatch, so one run shows which functions are
// affected. The floor on the row count keeps a missing or cut-off file from passing as a test with
// nothing to check.
TEST(Strings, GoldenCases) {
    auto rows = golden();
    ASSERT_GT(rows.size(), 10000u);
    std::map<std::string, int> failures, counts;
    // ToValidUTF8 appears twice per input: with "?" and with "".
    bool second_valid = false;
    for (const auto& f : rows) {
        ++counts[f[0]];
        std::string want = f.back();
        std::string got;
        if (f[0] == "ToValidUTF8") {
            // The row does not carry the replacement, so it is derived from the order of rows: "?"
            // for the first of a pair, "" for the second. Adding or removing a single ToValidUTF8
            // row would swap the roles for those after it.
            got = st::to_valid_utf8(gs(f[1]), gs(second_valid ? "" : "?")).str();
            second_valid = !second_valid;
        } else {
            got = run(f);
        }
        // The counter goes up just on a mismatch, because && stops early when the results agree.
        // It keeps counting past 5, so the details stay short while the summary after the loop
        // gives the full number.
        if (got != want && ++failures[f[0]] <= 5) {
            std::string call;
            for (std::size_t i = 0; i + 1 < f.size(); ++i) call += f[i] + " | ";
            ADD_FAILURE() << call << "\n  got  [" << got << "]\n  want [" << want << "]";
        }
    }
    for (auto& [fn, k] : failures) ADD_FAILURE() << fn << ": " << k << " of " << counts[fn];
}

// The helper returns the panic's message, or "no panic" when the call returns, so both outcomes go
// through one string comparison. An exception of another type is not caught and fails the test by
// itself.
TEST(Strings, RepeatPanics) {
    auto text = [](auto f) {
        try {
            f();
        } catch (const goi::stdlib::HostPanic& p) {
            return std::string(p.what());
        }
        return std::string("no panic");
    };
    EXPECT_EQ(text([] { (void)st::repeat(gs("ab"), -1); }), "strings: negative Repeat count");
    // For a two-byte string this is the smallest count that overflows: 2 * 2^62 is 2^63, one more
    // than the largest Int.
    EXPECT_EQ(text([] { (void)st::repeat(gs("ab"), go::Int{1} << 62); }),
              "strings: Repeat count causes overflow");
    EXPECT_EQ(text([] { (void)by::repeat(gb("ab"), -1); }), "bytes: negative Repeat count");
    EXPECT_EQ(text([] { (void)st::Replacer(st::split(gs("a,b,c"), gs(","))); }),
              "strings.NewReplacer: odd argument count");
}

// Compares pointers, not text, since a copy would have equal contents: "b" starts at offset 2 of
// "a,b,c", so its piece must point there. The length is asserted first because parts[1] is read
// after it.
TEST(Strings, PiecesShareTheInput) {
    go::String s = gs("a,b,c");
    auto parts = st::split(s, gs(","));
    ASSERT_EQ(parts.len, 3);
    EXPECT_EQ(parts[1].ptr, s.ptr + 2);
    EXPECT_EQ(st::to_lower(s).ptr, s.ptr);  // unchanged text is the input itself
    EXPECT_EQ(st::trim_space(gs("  x ")).str(), "x");
}

TEST(Strings, Builder) {
    st::Builder b;
    (void)b.write_string(gs("héllo"));
    (void)b.write_byte(' ');
    // The count is in bytes: U+1F600 takes four in UTF-8. The text is then 11 bytes long, 6 for
    // the word with its two-byte é, 1 for the space and 4 for the rune.
    auto [n, ok] = b.write_rune(0x1F600);
    EXPECT_EQ(n, 4);
    EXPECT_TRUE(ok);
    b.grow(100);
    // The argument of grow is room beyond the current length, not a total capacity: with 11 bytes
    // written, the capacity must be at least 111.
    EXPECT_GE(b.cap() - b.len(), 100);
    EXPECT_EQ(b.string().str(), "héllo \xf0\x9f\x98\x80");
    go::String first = b.string();
    (void)b.write_string(gs("!"));
    EXPECT_EQ(first.str(), "héllo \xf0\x9f\x98\x80");  // earlier String() results stay valid
    // After the writes b.addr points to b, and the copy takes that pointer along. Its own address
    // differs, so its first write must panic.
    st::Builder copy = b;
    try {
        (void)copy.write_string(gs("x"));
        FAIL() << "no panic";
    } catch (const goi::stdlib::HostPanic& p) {
        EXPECT_STREQ(p.what(), "strings: illegal use of non-zero Builder copied by value");
    }
    try {
        // This goes back to the original, whose addr still matches, so the panic can come from the
        // negative count alone.
        b.grow(-1);
        FAIL() << "no panic";
    } catch (const goi::stdlib::HostPanic& p) {
        EXPECT_STREQ(p.what(), "strings.Builder.Grow: negative count");
    }
    b.reset();
    EXPECT_EQ(b.len(), 0);
}

TEST(Strings, SearchAgreesWithNaiveSearch) {
    // Small alphabets make many false candidates, which drives Index through
    // its memchr skipping and its fallback to the two-way search.
    std::uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so a failure repeats on each run;
    // unsigned overflow just wraps. Bits 16 to 30 are returned because the lowest bits of such a
    // generator have very short periods: the last one merely alternates, which would make next() %
    // 2 produce "abab...".
    auto next = [&] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 20000; ++round) {
        std::string s, sub;
        // The pattern has 0 to 5 bytes and may be longer than the text. An empty pattern is
        // covered too: find gives 0 and rfind gives the length of the text.
        std::size_t n = next() % 300, m = next() % 6;
        for (std::size_t i = 0; i < n; ++i) s += "ab"[next() % 2];
        for (std::size_t i = 0; i < m; ++i) sub += "ab"[next() % 2];
        auto want = s.find(sub);
        ASSERT_EQ(goi::stdlib::text::index(s, sub),
                  want == std::string::npos ? -1 : static_cast<go::Int>(want))
            << s << " / " << sub;
        auto want_last = s.rfind(sub);
        ASSERT_EQ(goi::stdlib::text::last_index(s, sub),
                  want_last == std::string::npos ? -1 : static_cast<go::Int>(want_last));
    }
}

// In the Turkish mapping i pairs with U+0130 and U+0131 pairs with I. The sharp s stays as it is,
// since it has no upper case form of a single rune in the mapping.
TEST(Strings, TurkishSpecialCase) {
    auto tr = u::turkish_case();
    go::String s = gs("\u0130stanbul \u0131i I\u0130 stra\u00dfe");
    EXPECT_EQ(st::to_upper_special(tr, s).str(), "\u0130STANBUL I\u0130 I\u0130 STRA\u00dfE");
    EXPECT_EQ(st::to_lower_special(tr, s).str(), "istanbul \u0131i \u0131i stra\u00dfe");
    EXPECT_EQ(st::to_title_special(tr, s).str(), "\u0130STANBUL I\u0130 I\u0130 STRA\u00dfE");
    EXPECT_EQ(goi::stdlib::view(by::to_upper_special(tr, gb(s.str()))),
              "\u0130STANBUL I\u0130 I\u0130 STRA\u00dfE");
    // 304 is U+0130, 305 is U+0131 and 105 is 'i'. 'a' has no special entry and falls back to the
    // ordinary mapping, which gives 65, 'A'.
    EXPECT_EQ(u::special_to_upper(tr, 'i'), 304);
    EXPECT_EQ(u::special_to_lower(tr, 'I'), 305);
    EXPECT_EQ(u::special_to_title(tr, 'a'), 65);
    EXPECT_EQ(u::special_to_lower(tr, 0x130), 105);
}
