// Scanner tests: token streams for every lexical form, automatic
// semicolons, kept directives, and the scanner's error texts and positions.
#include "interp/syntax/scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace goi::syntax {
namespace {

struct Collect : ErrorHandler {
    std::vector<std::string> errors;
    void error(Pos pos, std::string message) override {
        errors.push_back(std::to_string(pos.line) + ":" + std::to_string(pos.col) + ": " + message);
    }
};

// Tokens of src as "kind" words: names and literals print their text,
// automatic semicolons as ";nl" / ";EOF", others their spelling.
std::string tokens(const std::string& src, Collect& errs, std::vector<Directive>* dirs = nullptr) {
    Scanner s(src.c_str(), src.size(), errs, dirs);
    std::string out;
    for (int guard = 0; guard < 10000; guard++) {
        s.next();
        if (s.tok == Token::Eof) break;
        if (!out.empty()) out += ' ';
        switch (s.tok) {
        case Token::Name:
        case Token::Literal: out += s.lit; break;
        case Token::Semi:
            out += s.lit == "semicolon" ? ";" : s.lit == "newline" ? ";nl" : ";EOF";
            break;
        default: out += token_text(s.tok);
        }
    }
    return out;
}

TEST(Scanner, TokenStreams) {
    struct Case {
        const char* src;
        const char* want;
    } cases[] = {
        // Operators, longest match first.
        {"+ += ++ - -= -- * *= / /= % %=", "+ += ++ - -= -- * *= / /= % %="},
        {"& &= && &^ &^= | |= || ^ ^=", "& &= && &^ &^= | |= || ^ ^="},
        {"<< <<= >> >>= < <= > >= = == ! != <- ~ :=", "<< <<= >> >>= < <= > >= = == ! != <- ~ :="},
        {"( ) [ ] { } , ; : . ...", "( ) [ ] { } , ; : . ..."},
        // Keywords and names, Unicode letters included.
        {"break case chan const continue default defer else fallthrough for func go goto if",
         "break case chan const continue default defer else fallthrough for func go goto if"},
        {"import interface map package range return select struct switch type var",
         "import interface map package range return select struct switch type var"},
        {"x _y z9 αβ 日本語 Ün_3", "x _y z9 αβ 日本語 Ün_3 ;EOF"},
        // Integers in every base, with separators.
        {"0 42 0b1010 0B1 0o17 0O7 017 0x1F 0XaB 1_000_000 0x_1 0b_1",
         "0 42 0b1010 0B1 0o17 0O7 017 0x1F 0XaB 1_000_000 0x_1 0b_1 ;EOF"},
        // Floats, decimal and hexadecimal, and imaginaries.
        {"1. .5 1.5 1e3 1E-3 1.5e+10 0x1p-2 0x1.8p1 0X.8P0 1_0.2_5", "1. .5 1.5 1e3 1E-3 1.5e+10 0x1p-2 0x1.8p1 0X.8P0 1_0.2_5 ;EOF"},
        {"1i 1.5i 0x1p2i 0b1i 0o7i 089i 1e2i", "1i 1.5i 0x1p2i 0b1i 0o7i 089i 1e2i ;EOF"},
        // Runes and strings with every escape; a raw string across lines.
        {R"('a' '\n' '\'' '\\' '\x41' '\101' '\u00e9' '\U0001F600' 'é')",
         R"('a' '\n' '\'' '\\' '\x41' '\101' '\u00e9' '\U0001F600' 'é' ;EOF)"},
        {R"("" "a\a\b\f\n\r\t\v\\\"" "\xff\377\u263a\U0010FFFF")",
         R"("" "a\a\b\f\n\r\t\v\\\"" "\xff\377\u263a\U0010FFFF" ;EOF)"},
        {"`a\nb` x", "`a\nb` x ;EOF"},
        // Automatic semicolons: after names, literals, some keywords, ) ] } ++ --.
        {"x\ny", "x ;nl y ;EOF"},
        {"f()\ng[1]\nh{}\ni++\nj--\n", "f ( ) ;nl g [ 1 ] ;nl h { } ;nl i ++ ;nl j -- ;nl"},
        {"return\nbreak\ncontinue\nfallthrough\n", "return ;nl break ;nl continue ;nl fallthrough ;nl"},
        {"x +\ny", "x + y ;EOF"},
        {"if\nfunc\n(", "if func ("},
        // Comments: a line comment ends at the newline (which is a semicolon
        // after a name); a multi-line block comment acts like a newline.
        {"x // c\ny", "x ;nl y ;EOF"},
        {"x /* a\nb */ y", "x ;nl y ;EOF"},
        {"x /* a */ y", "x y ;EOF"},
        {"x /* a */", "x ;EOF"},
        {"a\r\nb", "a ;nl b ;EOF"},
    };
    for (const auto& c : cases) {
        Collect errs;
        EXPECT_EQ(tokens(c.src, errs), c.want) << c.src;
        EXPECT_TRUE(errs.errors.empty()) << c.src << ": " << errs.errors[0];
    }
}

TEST(Scanner, Positions) {
    Collect errs;
    std::string src = "a\n\tbé c\n";
    Scanner s(src.c_str(), src.size(), errs, nullptr);
    std::vector<std::string> got;
    for (s.next(); s.tok != Token::Eof; s.next())
        got.push_back(std::to_string(s.pos.line) + ":" + std::to_string(s.pos.col));
    // Columns count bytes: "é" is two bytes, a tab one.
    EXPECT_EQ(got, (std::vector<std::string>{"1:1", "1:2", "2:2", "2:6", "2:7"}));
}

TEST(Scanner, KeepsDirectives) {
    Collect errs;
    std::vector<Directive> dirs;
    std::string src =
        "//go:build linux && !cgo\n\n// plain comment\npackage p\n//go:embed a.txt\nvar x "
        "string\n//line foo.go:10\n/*line bar.go:3:4*/ //gopher\n";
    tokens(src, errs, &dirs);
    ASSERT_EQ(dirs.size(), 4u);
    EXPECT_EQ(dirs[0].text, "//go:build linux && !cgo");
    EXPECT_EQ(dirs[0].pos, (Pos{1, 1}));
    EXPECT_EQ(dirs[1].text, "//go:embed a.txt");
    EXPECT_EQ(dirs[1].pos, (Pos{5, 1}));
    EXPECT_EQ(dirs[2].text, "//line foo.go:10");
    EXPECT_EQ(dirs[3].text, "/*line bar.go:3:4*/");
}

TEST(Scanner, Errors) {
    // Texts and positions checked against the Go compiler.
    struct Case {
        const char* src;
        const char* want;  // first error
    } cases[] = {
        {"x := @", "1:6: invalid character U+0040 '@'"},
        {R"("\q")", "1:3: unknown escape"},
        {R"('\400')", "1:6: octal escape value 256 > 255"},
        {R"("\uD800")", "1:8: escape is invalid Unicode code point U+D800"},
        {R"("\U00110000")", "1:12: escape is invalid Unicode code point U+110000"},
        {R"('\x4g')", "1:5: invalid character 'g' in hexadecimal escape"},
        {"'ab'", "1:1: more than one character in rune literal"},
        {"''", "1:2: empty rune literal or unescaped '"},
        {"'a\n'", "1:3: newline in rune literal"},
        {"'a", "1:1: rune literal not terminated"},
        {"\"ab\n\"", "1:4: newline in string"},
        {"\"ab", "1:1: string not terminated"},
        {"x\n  `abc\n", "2:3: string not terminated"},
        {"/* abc", "1:1: comment not terminated"},
        {"0x", "1:3: hexadecimal literal has no digits"},
        {"0b12", "1:4: invalid digit '2' in binary literal"},
        {"08", "1:2: invalid digit '8' in octal literal"},
        {"0o8", "1:3: invalid digit '8' in octal literal"},
        {"1__2", "1:3: '_' must separate successive digits"},
        {"0_x1", "1:2: '_' must separate successive digits"},
        {"1_", "1:2: '_' must separate successive digits"},
        {"0x1.0", "1:6: hexadecimal mantissa requires a 'p' exponent"},
        {"0b1.0", "1:4: invalid radix point in binary literal"},
        {"0x1e3p1", ""},  // e is a hex digit: valid
        {"0b1e3", "1:4: 'e' exponent requires decimal mantissa"},
        {"1p3", "1:2: 'p' exponent requires hexadecimal mantissa"},
        {"1e", "1:3: exponent has no digits"},
        {"a·b", "1:2: invalid character U+00B7 '·' in identifier"},
        {"٣x", "1:1: identifier cannot begin with digit U+0663 '٣'"},
        {"a\xff" "b", "1:2: invalid UTF-8 encoding"},
        {"a\xef\xbb\xbf" "b", "1:2: invalid BOM in the middle of the file"},
    };
    for (const auto& c : cases) {
        Collect errs;
        tokens(c.src, errs);
        if (*c.want == 0) {
            EXPECT_TRUE(errs.errors.empty()) << c.src << ": " << errs.errors[0];
        } else {
            ASSERT_FALSE(errs.errors.empty()) << c.src;
            EXPECT_EQ(errs.errors[0], c.want) << c.src;
        }
    }
    // A NUL byte inside the source (not at its end) is reported.
    Collect errs;
    std::string nul("x\0y", 3);
    EXPECT_EQ(tokens(nul, errs), "x y ;EOF");
    ASSERT_EQ(errs.errors.size(), 1u);
    EXPECT_EQ(errs.errors[0], "1:2: invalid NUL character");
}

TEST(Scanner, LeadingBomIsSkipped) {
    Collect errs;
    EXPECT_EQ(tokens("\xef\xbb\xbfpackage p", errs), "package p ;EOF");
    EXPECT_TRUE(errs.errors.empty());
    // Its three bytes still count in the first line's columns.
    std::string src = "\xef\xbb\xbfpackage p";
    Scanner s(src.c_str(), src.size(), errs, nullptr);
    s.next();
    EXPECT_EQ(s.pos, (Pos{1, 4}));
}

}  // namespace
}  // namespace goi::syntax
