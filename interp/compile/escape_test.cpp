// Escape analysis: which variables of a function live in heap cells.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "interp/compile/func.h"
#include "interp/syntax/parser.h"

namespace goi::compile {
namespace {

// The names of the boxed variables of function fn in src.
std::set<std::string> boxed(const std::string& src, const std::string& fn) {
    syntax::Arena arena;
    syntax::Diagnostics diags;
    syntax::File* f = syntax::parse_file(arena, "x.go", src, diags);
    types::TypeContext ctx;
    types::CheckOptions opts;
    types::Checker checker(ctx, opts);
    types::Info info;
    checker.check_files("main", {f}, &info, diags);
    // The message operand is evaluated only when the expectation fails, so an empty list is never
    // indexed here.
    EXPECT_TRUE(diags.empty()) << diags.list()[0].text();
    std::set<std::string> out;
    for (syntax::Decl* d : f->decls) {
        auto* fd = syntax::as<syntax::FuncDecl>(d);
        if (!fd || fd->name->value != fn) continue;
        BodyFacts facts = analyse_body(info, fd->recv, fd->type, fd->body);
        // The map carries a flag per variable, so an entry counts as boxed only if its flag is
        // true.
        for (auto& [v, b] : facts.boxed)
            if (b) out.insert(std::string(v->name()));
    }
    return out;
}

// Covers the ways a variable comes to need a cell: explicit address, capture by a literal,
// pointer-method call and slicing of an array, with the address also taken through a field and an
// element.
TEST(Escape, AddressTakenAndCapturedVariablesAreBoxed) {
    const char* src = R"(package main
type T struct{ a [3]int; n int }
func (t *T) inc() { t.n++ }
func use(...interface{}) {}
func f(p int, q int) {
	a, b, c, d, e, g := 1, 2, 3, T{}, [4]int{}, T{}
	x := &a            // address taken
	func() { b++ }()   // captured by a literal
	h := func() int { return p }  // parameter captured
	d.inc()            // pointer method on an addressable value
	s := e[:]          // array sliced
	y := &g.a[1]       // address of an element of a field
	z := c + q         // neither
	use(x, h, s, y, z)
}
)";
    // c and q are only read in the function itself. x, h, s, y and z hold pointers, a function and
    // a slice, but nothing takes the address of these variables, so they stay in slots too.
    EXPECT_EQ(boxed(src, "f"), (std::set<std::string>{"a", "b", "p", "d", "e", "g"}));
}

// The counterpart of the test above: root_var must give up at a pointer or a slice, because the
// storage addressed there is not the variable's own.
TEST(Escape, PointersAndSlicesDoNotBoxTheirHolders) {
    const char* src = R"(package main
type T struct{ n int }
func use(...interface{}) {}
func f() {
	p := &T{}
	s := []int{1, 2}
	m := map[string]int{}
	x := &p.n       // through a pointer: p itself stays in slots
	y := &s[0]      // an element of a slice
	use(x, y, m)
}
)";
    EXPECT_EQ(boxed(src, "f"), std::set<std::string>{});
}

TEST(Escape, DeferIsNoticedOnlyInTheFunctionItself) {
    syntax::Arena arena;
    syntax::Diagnostics diags;
    const char* src = "package main\nfunc f() { func() { defer println() }() }\nfunc g() { defer println() }\n";
    syntax::File* file = syntax::parse_file(arena, "x.go", src, diags);
    types::TypeContext ctx;
    types::Checker checker(ctx, {});
    types::Info info;
    checker.check_files("main", {file}, &info, diags);
    ASSERT_TRUE(diags.empty());
    std::map<std::string, bool> has;
    // Each function is analysed by a separate call, so the defer in g cannot leak into the answer
    // for f. These functions have no receiver, hence the null.
    for (syntax::Decl* d : file->decls)
        if (auto* fd = syntax::as<syntax::FuncDecl>(d))
            has[std::string(fd->name->value)] = analyse_body(info, nullptr, fd->type, fd->body).has_defer;
    // The defer in f stands inside a literal and belongs to that literal, even though the literal
    // is called on the spot.
    EXPECT_FALSE(has["f"]);
    EXPECT_TRUE(has["g"]);
}

// The body of a range-over-func loop is a closure: what it uses from the
// function lives in cells, what it declares (the iteration variables
// included) does not, and its defer statements are the function's.
TEST(Escape, RangeOverFuncBodiesAreClosures) {
    const char* src = R"(package main
func seq(yield func(int) bool) {}
func use(...interface{}) {}
func f() {
	sum, other := 0, 0
	for x := range seq {
		y := x * 2
		sum += y
	}
	for i := range 3 {
		other += i
	}
	use(sum, other)
}
func g() {
	for range seq {
		defer println()
	}
}
)";
    // Only sum crosses from the function into a closure body. x and y are declared by the loop
    // over seq itself, and the loop over the integer 3 is an ordinary loop, so other and i stay in
    // slots.
    EXPECT_EQ(boxed(src, "f"), (std::set<std::string>{"sum"}));
    syntax::Arena arena;
    syntax::Diagnostics diags;
    syntax::File* file = syntax::parse_file(arena, "x.go", src, diags);
    types::TypeContext ctx;
    types::Checker checker(ctx, {});
    types::Info info;
    checker.check_files("main", {file}, &info, diags);
    ASSERT_TRUE(diags.empty());
    for (syntax::Decl* d : file->decls) {
        auto* fd = syntax::as<syntax::FuncDecl>(d);
        if (fd && fd->name->value == "g") {
            // Unlike the literal in the previous test, the loop body does not take the defer for
            // itself: the has_defer flag must reach g.
            EXPECT_TRUE(analyse_body(info, nullptr, fd->type, fd->body).has_defer);
        }
    }
}

}  // namespace
}  // namespace goi::compile
