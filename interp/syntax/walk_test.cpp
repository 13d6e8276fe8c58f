// Walker tests: source order, skipping subtrees, and depth safety.
#include "interp/syntax/walk.h"

#include <gtest/gtest.h>

#include <string>

#include "interp/syntax/parser.h"

namespace goi::syntax {
namespace {

// Parses short Go programs into an arena and walks the trees with inspect, comparing what the
// callback saw with results worked out by hand. Both tests first assert that the parser left no
// diagnostics, so a source that does not parse stops the test before the walk.
TEST(Walk, VisitsNamesInSourceOrder) {
    Arena arena;
    Diagnostics diags;
    File* f = parse_file(arena, "w.go",
                         "package p\n"
                         "type T[P any] struct{ a P `t`; b []int }\n"
                         "func (r *T[P]) m(x, y int) (z int) {\n"
                         "\tfor i, v := range s { if c { u = v[i:j:k] } else { w <- f(g...) } }\n"
                         "\tswitch q := e.(type) { case A, B: h() }\n"
                         "\tselect { case n := <-ch: L: goto L }\n"
                         "\treturn X{K: V}.Y\n"
                         "}\n",
                         diags);
    ASSERT_TRUE(diags.empty()) << diags.text();
    std::string names;
    inspect(f, [&](const Node* n) {
        if (auto* nm = as<Name>(n)) names += std::string(nm->value) + " ";
        return true;
    });
    // The receiver's r T P come before the method name m, and L appears twice, for the label and
    // for the goto.
    EXPECT_EQ(names,
              "p T P any a P b int r T P m x int y int z int i v s c u v i j k w f g q e A B h "
              "n ch L L X K V Y ");
}

TEST(Walk, SkipsSubtreesAndSurvivesDeepTrees) {
    Arena arena;
    Diagnostics diags;
    std::string src = "package p\nvar x = a";
    // Addition groups to the left, so these 19000 operators nest about 19000 levels deep.
    for (int i = 0; i < 19000; i++) src += " + a";
    src += "\nfunc f() { g(func() { h() }) }\n";
    File* f = parse_file(arena, "w.go", src, diags);
    ASSERT_TRUE(diags.empty()) << diags.text();
    size_t names = 0, calls = 0;
    inspect(f, [&](const Node* n) {
        if (as<Name>(n)) names++;
        if (as<CallExpr>(n)) calls++;
        // The literal itself is still visited; the call to h lies among its children and is
        // skipped.
        return !as<FuncLit>(n);  // do not enter function literals
    });
    EXPECT_EQ(names, 1u + 1 + 19001 + 1 + 1);  // p, x, the a's, f, g
    EXPECT_EQ(calls, 1u);                     // g(...), not h()
}

}  // namespace
}  // namespace goi::syntax
