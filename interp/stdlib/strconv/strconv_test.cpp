// strconv against the Go toolchain: every line of testdata/strconv_golden.txt
// (made by testdata/gen_golden.go) is one call with Go's result and error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "interp/stdlib/strconv/strconv.h"

namespace sc = goi::stdlib::strconv;

namespace {

// Turns one escaped column of the golden file back into raw bytes. The escapes let a column hold
// tabs, newlines and bytes that are not valid text without disturbing the line and tab layout that
// golden() splits on.
std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // Steps onto the character after the backslash, so an escaped backslash is consumed here
        // as a pair and cannot start a second escape.
        char c = s[++i];
        if (c == '\\') {
            out += '\\';
        } else if (c == 't') {
            out += '\t';
        } else if (c == 'n') {
            out += '\n';
        } else {  // xHH
            // Here i is on the x, so the two hex digits start at i + 1. For \x41 at the front of
            // s, i is 1, the digits "41" give 65, which is 'A', and i moves to 3; the loop's own
            // increment then passes the last digit.
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
    }
    return out;
}

// Reads the golden file into rows of unescaped columns. A file that cannot be opened yields no
// rows rather than an error here; the row count assertion in GoldenCases catches that.
std::vector<std::vector<std::string>> golden() {
    std::ifstream in(CORVANE_SOURCE_DIR "/interp/stdlib/strconv/testdata/strconv_golden.txt");
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::size_t start = 0;
        for (;;) {
            std::size_t tab = line.find('\t', start);
            // Splitting comes before unescaping, so an escaped tab stays inside its column. For
            // the last column tab is npos, and the huge length npos - start is cut by substr to
            // the rest of the line. Two adjacent tabs give an empty column, which keeps the later
            // columns in position.
            f.push_back(unescape(line.substr(start, tab - start)));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        rows.push_back(std::move(f));
    }
    return rows;
}

go::String gs(const std::string& s) { return go::String::from(s); }

// Gives the text to compare with a row's error column, where success is an empty string. The
// overload below passes kNil through err_text as well, so success there depends on err_text
// returning an empty text for it.
std::string err_of(const sc::NumError& e) { return e.ok() ? "" : e.error(); }
std::string err_of(sc::Err e) { return sc::err_text(e); }

// Floats travel as the hex of their 64 bits, so negative zero, infinities and the last bit of the
// mantissa survive exactly. memcpy reinterprets the bits without breaking the aliasing rules.
double from_bits(const std::string& hex) {
    std::uint64_t b = std::stoull(hex, nullptr, 16);
    double d;
    std::memcpy(&d, &b, 8);
    return d;
}

// The inverse of from_bits, zero-padded to 16 digits: 1.0 becomes 3ff0000000000000. The fixed
// width matters, because the complex number columns are cut at fixed offsets. The buffer holds the
// 16 digits and the terminating NUL.
std::string to_bits(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, 8);
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(b));
    return buf;
}

// Runs one golden row; returns {result, error text}.
std::pair<std::string, std::string> run(const std::vector<std::string>& f) {
    // Column 0 selects the function and the arguments start at column 1. Each branch must render
    // its result exactly as the golden file does, since GoldenCases compares plain strings.
    const std::string& fn = f[0];
    auto num = [&](std::size_t i) { return std::stoll(f[i]); };
    if (fn == "ParseInt") {
        auto [v, e] = sc::parse_int(gs(f[1]), num(2), num(3));
        return {std::to_string(v), err_of(e)};
    }
    if (fn == "ParseUint") {
        auto [v, e] = sc::parse_uint(gs(f[1]), num(2), num(3));
        return {std::to_string(v), err_of(e)};
    }
    if (fn == "Atoi") {
        auto [v, e] = sc::atoi(gs(f[1]));
        return {std::to_string(v), err_of(e)};
    }
    if (fn == "ParseBool") {
        auto [v, e] = sc::parse_bool(gs(f[1]));
        return {v ? "true" : "false", err_of(e)};
    }
    if (fn == "FormatInt") return {sc::format_int(num(1), num(2)).str(), ""};
    // Parsed with stoull instead of num(), because values above the int64 maximum would make stoll
    // throw.
    if (fn == "FormatUint") return {sc::format_uint(std::stoull(f[1]), num(2)).str(), ""};
    if (fn == "ParseFloat") {
        auto [v, e] = sc::parse_float(gs(f[1]), num(2));
        // Go's NaN has its own payload; any NaN matches.
        return {std::isnan(v) ? "7ff8000000000001" : to_bits(v), err_of(e)};
    }
    if (fn == "FormatFloat")
        return {
            // The value comes from its bits, not from decimal text, so the formatter is tested
            // without relying on a parser. The first byte of column 2 is the format letter.
            sc::format_float(from_bits(f[1]), static_cast<std::uint8_t>(f[2][0]), num(3), num(4))
                .str(),
            ""};
    if (fn == "Quote") return {sc::quote(gs(f[1])).str(), ""};
    if (fn == "QuoteToASCII") return {sc::quote_to_ascii(gs(f[1])).str(), ""};
    if (fn == "QuoteToGraphic") return {sc::quote_to_graphic(gs(f[1])).str(), ""};
    if (fn == "CanBackquote") return {sc::can_backquote(gs(f[1])) ? "true" : "false", ""};
    if (fn == "QuoteRune") return {sc::quote_rune(static_cast<sc::Rune>(num(1))).str(), ""};
    if (fn == "QuoteRuneToASCII")
        return {sc::quote_rune_to_ascii(static_cast<sc::Rune>(num(1))).str(), ""};
    if (fn == "QuoteRuneToGraphic")
        return {sc::quote_rune_to_graphic(static_cast<sc::Rune>(num(1))).str(), ""};
    if (fn == "Unquote") {
        auto [v, e] = sc::unquote(gs(f[1]));
        return {v.str(), err_of(e)};
    }
    if (fn == "QuotedPrefix") {
        auto [v, e] = sc::quoted_prefix(gs(f[1]));
        return {v.str(), err_of(e)};
    }
    if (fn == "UnquoteChar") {
        auto [v, mb, tail, e] = sc::unquote_char(gs(f[1]), static_cast<std::uint8_t>(f[2][0]));
        // Joins three results into one column: the rune as a decimal number, the multibyte flag
        // and the unread tail. Reading a from "abc" gives "97 false bc".
        return {std::to_string(v) + (mb ? " true " : " false ") + tail.str(), err_of(e)};
    }
    if (fn == "ParseComplex") {
        auto [re, im, e] = sc::parse_complex(gs(f[1]), num(2));
        // Both parts get the same NaN treatment as ParseFloat, and one space separates them, so
        // the result is 33 characters long.
        auto b = [](double d) {
            return std::isnan(d) ? std::string("7ff8000000000001") : to_bits(d);
        };
        return {b(re) + " " + b(im), err_of(e)};
    }
    if (fn == "FormatComplex") {
        // Column 1 is two 16-digit bit patterns with one separator at index 16, so the imaginary
        // part starts at 17.
        double re = from_bits(f[1].substr(0, 16)), im = from_bits(f[1].substr(17));
        // A bit size column longer than three characters marks a row formatted with 'e' and
        // precision 3; "64" and "128" use 'g' with the shortest precision. stoll stops at the
        // first character that is not a digit, so a suffix does not disturb the bit size.
        bool e3 = f[2].size() > 3;
        return {sc::format_complex(re, im, e3 ? 'e' : 'g', e3 ? 3 : -1, std::stoll(f[2])).str(),
                ""};
    }
    // Reports the failure without ending the test, so the remaining rows still run.
    ADD_FAILURE() << "unknown function " << fn;
    return {};
}

}  // namespace

TEST(Strconv, GoldenCases) {
    auto rows = golden();
    // Stops the test if the file is missing or cut short; otherwise an empty table would pass with
    // nothing checked.
    ASSERT_GT(rows.size(), 10000u);
    std::map<std::string, int> failures, counts;
    for (const auto& f : rows) {
        ++counts[f[0]];
        // The last two columns are the expected result and error, whatever number of arguments
        // comes before them.
        std::string want = f[f.size() - 2], want_err = f.back();
        auto [got, got_err] = run(f);
        if (f[0] == "ParseFloat" || f[0] == "ParseComplex") {
            // Replaces each NaN pattern with the one that run() emits. The step of 17 covers both
            // layouts: a 16-character float is visited at 0 only, a 33-character complex pair at 0
            // and 17. The replacement has equal length, so the offsets stay valid.
            auto norm = [](std::string s) {
                for (std::size_t i = 0; i + 16 <= s.size(); i += 17) {
                    std::uint64_t b = std::stoull(s.substr(i, 16), nullptr, 16);
                    double d;
                    std::memcpy(&d, &b, 8);
                    if (std::isnan(d)) s.replace(i, 16, "7ff8000000000001");
                }
                return s;
            };
            want = norm(want);  // any NaN payload matches
        }
        if (got != want || got_err != want_err) {
            // Prints at most eight mismatches per function, but keeps counting so that the totals
            // below are complete.
            if (++failures[f[0]] <= 8) {
                std::string call;
                // The bound leaves out the two expected columns, so only the function name and its
                // arguments are printed.
                for (std::size_t i = 0; i + 2 < f.size(); ++i) call += f[i] + " | ";
                ADD_FAILURE() << call << "\n  got  [" << got << "] [" << got_err << "]\n  want ["
                              << want << "] [" << want_err << "]";
            }
        }
    }
    for (auto& [fn, n] : failures) ADD_FAILURE() << fn << ": " << n << " of " << counts[fn];
}

TEST(Strconv, NumErrorFields) {
    // Base 0 takes the base from the 0x prefix and is what permits the underscore, which may
    // follow the prefix directly.
    auto [v, e] = sc::parse_int(gs("-0x_1"), 0, 8);
    EXPECT_EQ(v, -1);
    EXPECT_TRUE(e.ok());
    auto [w, e2] = sc::atoi(gs("12a"));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(e2.func.str(), "Atoi");
    EXPECT_EQ(e2.num.str(), "12a");
    EXPECT_EQ(e2.err, sc::Err::kSyntax);
    // 300 does not fit in 8 signed bits, so the result is the nearest limit, 127, together with
    // kRange. A syntax error, as in "12a" above, gives 0 instead.
    auto [x, e3] = sc::parse_int(gs("300"), 10, 8);
    EXPECT_EQ(x, 127);
    EXPECT_EQ(e3.err, sc::Err::kRange);
}

TEST(Strconv, Panics) {
    // Turns a panic into its text. A call that returns normally yields "no panic", which fails the
    // comparison; an exception of another type is not caught here.
    auto text = [](auto f) {
        try {
            f();
        } catch (const goi::stdlib::HostPanic& p) {
            return std::string(p.what());
        }
        return std::string("no panic");
    };
    // Bases 1 and 37 lie just outside the accepted range 2..36, so these two calls test both ends
    // of it.
    EXPECT_EQ(text([] { (void)sc::format_int(1, 1); }),
              "strconv: illegal AppendInt/FormatInt base");
    EXPECT_EQ(text([] { (void)sc::format_uint(1, 37); }),
              "strconv: illegal AppendInt/FormatInt base");
    EXPECT_EQ(text([] { (void)sc::format_float(1, 'g', -1, 16); }),
              "strconv: illegal AppendFloat/FormatFloat bitSize");
    EXPECT_EQ(text([] { (void)sc::format_complex(1, 1, 'g', -1, 32); }), "invalid bitSize");
}

TEST(Strconv, AppendVariantsGrowInPlace) {
    goi::stdlib::Bytes b = goi::stdlib::make_bytes(std::string_view("x="));
    // Each result is assigned back to b, as with Go's append: the returned slice carries the new
    // length and may use other storage.
    b = sc::append_int(b, -42, 10);
    b = sc::append_bool(b, true);
    b = sc::append_quote(b, gs("a\n"));
    // With the shortest precision, 'g' switches to an exponent once it reaches 6, so 1e6 prints as
    // 1e+06 and not as 1000000.
    b = sc::append_float(b, 1e6, 'g', -1, 64);
    b = sc::append_quote_rune_to_ascii(b, 0x263A);
    EXPECT_EQ(goi::stdlib::view(b), "x=-42true\"a\\n\"1e+06'\\u263a'");
}
