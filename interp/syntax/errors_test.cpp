// Syntax error tests: message and position as the Go compiler reports them
// (checked with the Go toolchain; wording of current Go: "expected",
// "name x", "keyword else"), one error per line, no follow-on errors.
#include <gtest/gtest.h>

#include "interp/syntax/parser.h"

namespace goi::syntax {
namespace {

// Parses src from scratch under the name e.go and returns the text of the diagnostics it produced.
// The File that parse_file returns is dropped, so these tests judge messages and positions and say
// nothing about the tree. An empty result means the source parsed without a diagnostic.
std::string errors_of(const std::string& src) {
    // A new arena and a new list for each call keep the sources apart. The filters that drop
    // repeated errors live in the Parser that parse_file creates, so they start fresh as well.
    Arena arena;
    Diagnostics diags;
    // The name given here is what expected positions start with, until a //line directive in the
    // source names another file. parse_file sorts what it added, so the text compares in source
    // order even when an error was found late.
    parse_file(arena, "e.go", src, diags);
    return diags.text();
}

TEST(SyntaxErrors, MessagesAndPositions) {
    // A row may also expect silence. For "type T[P] int" the parser takes P as an array length,
    // which is valid syntax, so the expected text is empty although the brackets resemble a type
    // parameter list.
    struct Case {
        const char* src;
        // Compared as a whole, so a follow-on error that slips through fails the row just as a
        // wrong message does. Rows with several lines hold errors on different source lines,
        // because a second syntax error on the same line is dropped.
        const char* want;  // all diagnostics
    } cases[] = {
        {"package p\nfunc f() {\n\tg(1,\n\t2\n}\n",
         "e.go:4:3: syntax error: unexpected newline in argument list; possibly missing comma or )\n"},
        {"package p\nvar x = []int{1, 2\n}\n",
         "e.go:2:19: syntax error: unexpected newline in composite literal; possibly missing comma or }\n"},
        {"package p\nx := 1\n", "e.go:2:1: syntax error: non-declaration statement outside function body\n"},
        {"package p\nfunc f()\n{\n}\n", "e.go:3:1: syntax error: unexpected semicolon or newline before {\n"},
        {"package p\nfunc f() {\n\tif x := 1 {\n\t}\n}\n", "e.go:3:7: syntax error: cannot use x := 1 as value\n"},
        {"package p\nfunc f() {\n\tif x = 1 {\n\t}\n}\n",
         "e.go:3:7: syntax error: cannot use assignment x = 1 as value\n"},
        {"package p\nfunc f() {\n\tif x = a + b {\n\t}\n}\n",
         "e.go:3:7: syntax error: cannot use assignment x = (a + b) as value\n"},
        {"package p\nfunc f() {\n\tfor i := 0; i < 3; j := 1 {\n\t}\n}\n",
         "e.go:3:23: syntax error: cannot declare in post statement of for loop\n"},
        {"package p\nfunc f() {\n\tx := 1 +\n}\n", "e.go:4:1: syntax error: unexpected }, expected expression\n"},
        {"package p\nfunc f() {\n\tgo f\n}\n", "e.go:3:5: expression in go must be function call\n"},
        {"package p\nfunc f() {\n\tdefer (f())\n}\n", "e.go:3:8: expression in defer must not be parenthesized\n"},
        {"package p\nfunc f() {\n\tif {\n\t}\n}\n", "e.go:3:5: syntax error: missing condition in if statement\n"},
        {"package p\nfunc f() {\n\tif x\n\t{\n\t}\n}\n",
         "e.go:3:6: syntax error: unexpected newline, expected { after if clause\n"},
        {"package p\nfunc f() {\n\t_ = a[1:2:]\n}\n", "e.go:3:12: final index required in 3-index slice\n"},
        {"package p\nfunc f() {\n\t_ = a[1::3]\n}\n", "e.go:3:10: middle index required in 3-index slice\n"},
        {"package p\nfunc f(a, b int, string) {}\n", "e.go:2:24: syntax error: missing parameter type\n"},
        {"package p\nfunc f(a int, []string) {}\n", "e.go:2:15: syntax error: missing parameter name\n"},
        {"package p\nfunc f(a ...int, b int) {}\n", "e.go:2:10: can only use ... with final parameter\n"},
        {"package p\nfunc f() (a ...int) {}\n", "e.go:2:13: invalid use of ...\n"},
        {"package p\ntype T[P] int\n", ""},
        {"package p\ntype T[P any, []int] int\n", "e.go:2:15: syntax error: missing type parameter name\n"},
        {"package p\nfunc (r T) () {}\n", "e.go:2:12: syntax error: unexpected (, expected name\n"},
        {"package p\nvar x T[]\n", "e.go:2:9: syntax error: unexpected ], expected type argument list\n"},
        {"package p\nfunc f() {\n\tswitch x {\n\tfoo\n\t}\n}\n",
         "e.go:4:2: syntax error: unexpected name foo, expected case or default or }\n"
         "e.go:5:2: syntax error: unexpected }, expected :\n"},
        {"package p\nfunc f() {\n\t} else {\n}\n",
         "e.go:3:4: syntax error: unexpected keyword else after top level declaration\n"},
        {"package p\nfunc f() {\n\tif x {} else for {}\n}\n",
         "e.go:3:15: syntax error: else must be followed by if or statement block\n"},
        {"package p\nimport \"a\"\nvar x int\nimport \"b\"\n",
         "e.go:4:1: syntax error: imports must appear before other declarations\n"},
        {"package p\nfunc () f() {}\n", "e.go:2:9: method has no receiver\n"},
        {"package p\nfunc (a, b T) f() {}\n", "e.go:2:15: method has multiple receivers\n"},
        {"package p\nfunc f() {\n\tx := 1 y := 2\n}\n", "e.go:3:9: syntax error: unexpected name y at end of statement\n"},
        {"package p\ntype I interface { M[T any]() }\n", "e.go:2:21: interface method must have no type parameters\n"},
        {"package p\nfunc f() {\n\tfor var i = 0; i < 1; i++ {}\n}\n",
         "e.go:3:10: syntax error: var declaration not allowed in for initializer\n"},
        {"package p\nfunc f() {\n\ta, b\n}\n", "e.go:3:6: syntax error: unexpected newline, expected := or = or comma\n"},
        {"package p\nimport 42\n", "e.go:2:8: syntax error: import path must be a string\n"},
        {"package p\nfunc f[T any]() {}\nfunc (T) m[P any]() {}\n",
         "e.go:3:11: syntax error: method must have no type parameters\n"},
        {"package p\nvar x = func[T any]() {}\n", "e.go:2:13: syntax error: function type must have no type parameters\n"},
        {"package p\nfunc f() {\n\tfor {\n\t}}\n\tx\n}\n",
         "e.go:5:2: syntax error: non-declaration statement outside function body\n"},
        {"package p\nfunc f() {\nL:\n}\n", "e.go:3:1: label L defined and not used\n"},
        {"package p\nfunc f() {\n\tfor {\n\tL:\n\t}\n}\n", "e.go:4:2: label L defined and not used\n"},
        {"func f() {}\n", "e.go:1:1: syntax error: package statement must be first\n"},
        {"package p\ntype T struct {\n\t(U)\n}\n", "e.go:3:2: syntax error: cannot parenthesize embedded type\n"},
        {"package p\nvar x = (T){}\n", "e.go:2:12: syntax error: cannot parenthesize type in composite literal\n"},
        {"package p\nfunc f(x ...) {}\n", "e.go:2:13: syntax error: ... is missing type\n"},
        {"package p\ntype T[P any, Q] int\n", "e.go:2:16: syntax error: missing type constraint\n"},
        {"package p\nfunc f() {\n\tx := y[]\n}\n", "e.go:3:9: syntax error: unexpected ], expected operand\n"},
        {"package p\nvar c chan\n", "e.go:3:1: syntax error: missing channel element type\n"},
        {"package p\nfunc f() {\n\tselect x {}\n}\n", "e.go:3:9: syntax error: missing { after select clause\n"},
        {"package p\nfunc f() {\n\tgoto\n}\n", "e.go:4:1: syntax error: unexpected }, expected name\n"},
        {"package p\nfunc f() {\n\tfor x, y, z := range s {}\n}\n",
         "e.go:3:12: range clause permits at most two iteration variables\n"},
        // Errors at end of file after an earlier error are dropped.
        {"package p\nfunc f() {\n\tx := [\n", "e.go:4:1: syntax error: unexpected EOF, expected expression\n"},
        // Several independent errors in one file, each reported once.
        {"package p\nfunc f() {\n\tx := )\n\ty := ]\n}\nvar = 1\n",
         "e.go:3:7: syntax error: unexpected ), expected expression\n"
         "e.go:4:7: syntax error: unexpected ], expected expression\n"
         "e.go:6:5: syntax error: unexpected =, expected name\n"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the streamed source tells which row
    // failed, as the rows have no names.
    for (const auto& c : cases) EXPECT_EQ(errors_of(c.src), c.want) << c.src;
}

TEST(SyntaxErrors, LineDirectivesMovePositions) {
    // As the Go compiler reports them (no column after //line file:line),
    // in the order of the file itself.
    EXPECT_EQ(errors_of("package p\n//line foo.go:10\nvar x = )\n\n/*line bar.go:5:3*/var y = ]\n"
                        "//line :20:1\nvar z = }\n//line foo.go:abc\n//line foo.go:0\n"),
              "foo.go:10: syntax error: unexpected ), expected expression\n"
              "bar.go:5:11: syntax error: unexpected ], expected expression\n"
              "bar.go:20:9: syntax error: unexpected }, expected expression\n"
              "bar.go:21:15: invalid line number: abc\n"
              "bar.go:22:15: invalid line number: 0\n");
    // Not at the start of a line: an ordinary comment.
    EXPECT_EQ(errors_of("package p\n /* x */ //line foo.go:10\nvar x = )\n"),
              "e.go:3:9: syntax error: unexpected ), expected expression\n");
}

// func_body runs the branch checks on bodies that parsed without an error, so these sources must
// be valid syntax apart from their labels and jumps. One syntax error added to a body would make
// its label findings vanish.
TEST(SyntaxErrors, LabelsAndBranches) {
    // All reported, in source order, with the Go compiler's texts.
    const char* src =
        "package p\nfunc f() {\n\tgoto L\n\t{\n\tL:\n\t}\n\tgoto M\n\tx := 1\nM:\n\t_ = x\n"
        "N:\nN:\n\tfor {\n\t\tbreak Q\n\t}\n\tswitch {\n\tcase true:\n\t\tfallthrough\n\t}\n"
        "\tbreak\n\tcontinue\nO:\n\t{\n\t\tbreak O\n\t}\n}\n";
    // A label counts as used even when the jump to it is invalid: L and O get an error for the
    // goto or break but none for being unused. N is defined twice and never used, which gives one
    // error of each sort, the second naming the position of the first definition.
    EXPECT_EQ(errors_of(src),
              "e.go:3:7: goto L jumps into block starting at e.go:4:2\n"
              "e.go:7:7: goto M jumps over declaration of x at e.go:8:4\n"
              "e.go:11:1: label N defined and not used\n"
              "e.go:12:1: label N already defined at e.go:11:1\n"
              "e.go:14:9: break label not defined: Q\n"
              "e.go:18:3: cannot fallthrough final case in switch\n"
              "e.go:20:2: break is not in a loop, switch, or select\n"
              "e.go:21:2: continue is not in a loop\n"
              "e.go:24:9: invalid break label O\n");
    // Valid uses: labelled continue/break of enclosing loops, fallthrough
    // into the next case, backward goto, labels in function literals.
    EXPECT_EQ(errors_of("package p\nfunc f() {\nL:\n\tfor range x {\n\t\tswitch {\n\t\tcase a:\n"
                        "\t\t\tfallthrough\n\t\tcase b:\n\t\t\tcontinue L\n\t\t}\n\t\tselect {\n"
                        "\t\tdefault:\n\t\t\tbreak L\n\t\t}\n\t}\nM:\n\tgoto M\n"
                        "\t_ = func() {\n\tK:\n\t\tgoto K\n\t}\n}\n"),
              "");
    EXPECT_EQ(errors_of("package p\nfunc f() {\n\tswitch x.(type) {\n\tcase int:\n\t\tfallthrough\n"
                        "\tcase string:\n\t}\n\tfor {\n\t\tfunc() { break }()\n\t}\n}\n"),
              "e.go:5:3: cannot fallthrough in type switch\n"
              "e.go:9:12: break is not in a loop, switch, or select\n");
}

}  // namespace
}  // namespace goi::syntax
