// Parser tests: source against the compact tree dump, for every statement,
// expression and declaration form, plus positions and literal values.
#include "interp/syntax/parser.h"

#include <gtest/gtest.h>

#include "interp/syntax/dump.h"
#include "interp/syntax/literal.h"

namespace goi::syntax {
namespace {

// The dump of the statements of `func f() { body }`.
std::string stmts(const std::string& body) {
    // The tree lives in this arena and dies with it, so the helper returns a dump as its own
    // string and hands out no node.
    Arena arena;
    Diagnostics diags;
    File* f = parse_file(arena, "t.go", "package p\nfunc f() {\n" + body + "\n}\n", diags);
    // Diagnostics are returned as text rather than asserted, so a case with a syntax error fails
    // its comparison and shows the messages next to the expected dump.
    if (!diags.empty()) return "ERROR " + diags.text();
    auto* fn = as<FuncDecl>(f->decls[0]);
    // Cuts the 12 characters of "(BlockStmt (" off the front. The two closing parentheses at the
    // end remain, and the tests append them to what they expect.
    return dump(fn->body).substr(std::string("(BlockStmt (").size());
}

// The dump of the declarations of a file.
std::string decls(const std::string& src) {
    Arena arena;
    Diagnostics diags;
    File* f = parse_file(arena, "t.go", "package p\n" + src, diags);
    if (!diags.empty()) return "ERROR " + diags.text();
    std::string out;
    // A grouped declaration gives one entry for each spec, so `var ( x int; y = 2 )` yields two
    // dumps joined by a space.
    for (Decl* d : f->decls) {
        if (!out.empty()) out += ' ';
        out += dump(d);
    }
    return out;
}

// For statements, want leaves out the enclosing block; for declarations it is the complete dump.
struct Case {
    const char* src;
    const char* want;
};

TEST(Parser, Expressions) {
    // Most expressions are assigned to _ to make them statements, so the tree of interest is in
    // the second list of the AssignStmt. Nesting shows precedence and grouping: in `a + b*c - d`
    // the root is -, with the sum on its left and b*c inside it. In `x << 1 &^ y` both operators
    // bind equally, so the left one is innermost.
    Case cases[] = {
        {"_ = a + b*c - d", "(AssignStmt = (_) ((BinaryExpr - (BinaryExpr + a (BinaryExpr * b c)) d)))"},
        {"_ = a || b && c == d", "(AssignStmt = (_) ((BinaryExpr || a (BinaryExpr && b (BinaryExpr == c d)))))"},
        {"_ = x << 1 &^ y", "(AssignStmt = (_) ((BinaryExpr &^ (BinaryExpr << x 1) y)))"},
        {"_ = -x + !y + ^z + *p + &v + <-ch", "(AssignStmt = (_) ((BinaryExpr + (BinaryExpr + (BinaryExpr + (BinaryExpr + (BinaryExpr + (UnaryExpr - x) (UnaryExpr ! y)) (UnaryExpr ^ z)) (StarExpr p)) (UnaryExpr & v)) (UnaryExpr <- ch))))"},
        {"_ = a.b.c(1, 2)(3)", "(AssignStmt = (_) ((CallExpr (CallExpr (SelectorExpr (SelectorExpr a b) c) 1 2) 3)))"},
        {"f(xs...)", "(ExprStmt (CallExpr f xs ...))"},
        {"_ = s[1], s[:], s[i:], s[:j], s[i:j:k]", "(AssignStmt = (_) ((IndexExpr s 1) (SliceExpr s nil nil) (SliceExpr s i nil) (SliceExpr s nil j) (SliceExpr s i j k)))"},
        {"_ = x.(T), x.(*pkg.T)", "(AssignStmt = (_) ((AssertExpr x T) (AssertExpr x (StarExpr (SelectorExpr pkg T)))))"},
        {"_ = F[int], G[int, string](1), m[k]", "(AssignStmt = (_) ((IndexExpr F int) (CallExpr (IndexExpr G int string) 1) (IndexExpr m k)))"},
        {"_ = (*T).M, T.M", "(AssignStmt = (_) ((SelectorExpr (ParenExpr (StarExpr T)) M) (SelectorExpr T M)))"},
        {"_ = []int(nil), (func())(nil), (<-chan int)(c)", "(AssignStmt = (_) ((CallExpr (SliceType int) nil) (CallExpr (ParenExpr (FuncType () ())) nil) (CallExpr (ParenExpr (ChanType <-chan int)) c)))"},
        {"_ = func(a int) int { return a }", "(AssignStmt = (_) ((FuncLit (FuncType ((Field a int)) ((Field nil int))) (BlockStmt ((ReturnStmt (a)))))))"},
        // Composite literals: elided element types, keys, nested.
        {"_ = T{1, 2}", "(AssignStmt = (_) ((CompositeLit T (1 2))))"},
        {"_ = []T{{1}, {X: 2}}", "(AssignStmt = (_) ((CompositeLit (SliceType T) ((CompositeLit nil (1)) (CompositeLit nil ((KeyValueExpr X 2)))))))"},
        {"_ = map[string][]int{\"a\": {1}, \"b\": nil}", "(AssignStmt = (_) ((CompositeLit (MapType string (SliceType int)) ((KeyValueExpr \"a\" (CompositeLit nil (1))) (KeyValueExpr \"b\" nil)))))"},
        {"_ = [...]int{1, 2, 3}", "(AssignStmt = (_) ((CompositeLit (ArrayType ... int) (1 2 3))))"},
        {"_ = &pkg.T{}, G[int]{}", "(AssignStmt = (_) ((UnaryExpr & (CompositeLit (SelectorExpr pkg T) ())) (CompositeLit (IndexExpr G int) ())))"},
        {"_ = struct{ a, b int }{1, 2}", "(AssignStmt = (_) ((CompositeLit (StructType ((Field a int) (Field b int))) (1 2))))"},
        // Inside a statement header T{ opens the block, but (T{}) is a literal.
        {"if x == (T{}) {}", "(IfStmt nil (BinaryExpr == x (ParenExpr (CompositeLit T ()))) (BlockStmt ()) nil)"},
        {"for _, x := range []int{1} {}", "(RangeStmt _ x := (CompositeLit (SliceType int) (1)) (BlockStmt ()))"},
        {"if v := f(); v {}", "(IfStmt (AssignStmt := (v) ((CallExpr f))) v (BlockStmt ()) nil)"},
    };
    // The added "))" closes the block's statement list and the block, matching what stmts leaves
    // at the end. EXPECT_EQ lets the remaining cases run after a failure, and the streamed source
    // tells which one failed.
    for (const auto& c : cases) EXPECT_EQ(stmts(c.src), std::string(c.want) + "))") << c.src;
}

TEST(Parser, Statements) {
    // One source may hold several statements, and their dumps follow in order with a space between
    // them. Absent parts show as nil: `for {}` and `for ; ; {}` give the same tree, and the
    // default clause of a select is a CommClause with nil for its communication.
    Case cases[] = {
        {"x := 1\nx, y = y, x\nx += 2\nx <<= 1\nx++\ny--",
         "(AssignStmt := (x) (1)) (AssignStmt = (x y) (y x)) (AssignStmt += (x) (2)) (AssignStmt <<= (x) (1)) (IncDecStmt ++ x) (IncDecStmt -- y)"},
        {"ch <- v\n<-ch\nv, ok := <-ch", "(SendStmt ch v) (ExprStmt (UnaryExpr <- ch)) (AssignStmt := (v ok) ((UnaryExpr <- ch)))"},
        {"var x, y int = 1, 2\nconst c = 1\ntype T = int",
         "(DeclStmt ((VarDecl (x y) int (1 2)))) (DeclStmt ((ConstDecl (c) nil (1)))) (DeclStmt ((TypeDecl T = int)))"},
        {"if a {} else if b {} else {}", "(IfStmt nil a (BlockStmt ()) (IfStmt nil b (BlockStmt ()) (BlockStmt ())))"},
        {"for {}\nfor c {}\nfor i := 0; i < n; i++ {}\nfor ; ; {}",
         "(ForStmt nil nil nil (BlockStmt ())) (ForStmt nil c nil (BlockStmt ())) (ForStmt (AssignStmt := (i) (0)) (BinaryExpr < i n) (IncDecStmt ++ i) (BlockStmt ())) (ForStmt nil nil nil (BlockStmt ()))"},
        // Range over slices, integers and functions, with and without variables.
        {"for range 10 {}\nfor i := range n {}\nfor k, v = range m {}\nfor x := range seq {}",
         "(RangeStmt nil nil nil 10 (BlockStmt ())) (RangeStmt i nil := n (BlockStmt ())) (RangeStmt k v = m (BlockStmt ())) (RangeStmt x nil := seq (BlockStmt ()))"},
        {"switch {}\nswitch x := f(); x {\ncase 1, 2:\n\tfallthrough\ncase 3:\ndefault:\n}",
         "(SwitchStmt nil nil ()) (SwitchStmt (AssignStmt := (x) ((CallExpr f))) x ((CaseClause (1 2) ((BranchStmt fallthrough))) (CaseClause (3) ()) (CaseClause default ())))"},
        {"switch v := x.(type) {\ncase int, string:\ncase nil:\n}\nswitch x.(type) {}",
         "(TypeSwitchStmt nil v (TypeSwitchGuard x) ((CaseClause (int string) ()) (CaseClause (nil) ()))) (TypeSwitchStmt nil nil (TypeSwitchGuard x) ())"},
        {"switch y := 1; t := y.(type) {}", "(TypeSwitchStmt (AssignStmt := (y) (1)) t (TypeSwitchGuard y) ())"},
        {"select {\ncase v := <-a:\ncase b <- 1:\ncase <-c:\ndefault:\n}",
         "(SelectStmt ((CommClause (AssignStmt := (v) ((UnaryExpr <- a))) ()) (CommClause (SendStmt b 1) ()) (CommClause (ExprStmt (UnaryExpr <- c)) ()) (CommClause nil ())))"},
        {"go f(x)\ndefer func() {}()", "(CallStmt go (CallExpr f x)) (CallStmt defer (CallExpr (FuncLit (FuncType () ()) (BlockStmt ()))))"},
        {"L:\n\tfor {\n\t\tbreak L\n\t\tcontinue L\n\t\tgoto L\n\t}\n\treturn",
         "(LabeledStmt L (ForStmt nil nil nil (BlockStmt ((BranchStmt break L) (BranchStmt continue L) (BranchStmt goto L))))) (ReturnStmt ())"},
        {"goto L\nL:\n", "(BranchStmt goto L) (LabeledStmt L (EmptyStmt))"},
        {"return 1, f()\n;\n{}", "(ReturnStmt (1 (CallExpr f))) (EmptyStmt) (BlockStmt ())"},
    };
    // Each line of a source ends in a semicolon that the scanner inserts where Go's rules ask for
    // one, so these cases also exercise the separators in stmt_list.
    for (const auto& c : cases) EXPECT_EQ(stmts(c.src), std::string(c.want) + "))") << c.src;
}

TEST(Parser, Declarations) {
    // Names that share a type become separate fields: `A, B int` gives two. Struct tags form a
    // list parallel to the fields, so in type S the shared tag appears twice and is followed by
    // four nil entries for the untagged fields. Constants show their position in the group as
    // iota, and a spec that repeats earlier values is marked implicit with an empty value list.
    Case cases[] = {
        {"import (\n\t\"fmt\"\n\tm \"math\"\n\t. \"strings\"\n\t_ \"embed\"\n)",
         "(ImportDecl nil \"fmt\") (ImportDecl m \"math\") (ImportDecl . \"strings\") (ImportDecl _ \"embed\")"},
        // iota groups: specs without values repeat the last ones.
        {"const (\n\tA T = iota\n\tB\n\tC, D = 1, 2\n\tE, F\n)",
         "(ConstDecl (A) T (iota) iota=0) (ConstDecl (B) nil () iota=1 implicit) (ConstDecl (C D) nil (1 2) iota=2) (ConstDecl (E F) nil () iota=3 implicit)"},
        {"var (\n\tx int\n\ty = 2\n)", "(VarDecl (x) int ()) (VarDecl (y) nil (2))"},
        {"type (\n\tA int\n\tB = A\n\tC []*A\n\tD [N]map[K]chan<- V\n)",
         "(TypeDecl A int) (TypeDecl B = A) (TypeDecl C (SliceType (StarExpr A))) (TypeDecl D (ArrayType N (MapType K (ChanType chan<- V))))"},
        {"type S struct {\n\tA, B int `json:\"a\"`\n\tpkg.E\n\t*F\n\tG[int]\n\tf func(int) error\n}",
         "(TypeDecl S (StructType ((Field A int) (Field B int) (Field nil (SelectorExpr pkg E)) (Field nil (StarExpr F)) (Field nil (IndexExpr G int)) (Field f (FuncType ((Field nil int)) ((Field nil error))))) (`json:\"a\"` `json:\"a\"` nil nil nil nil)))"},
        {"type I interface {\n\tM(x int) (y int, err error)\n\tio.Reader\n\t~int | ~string | float64\n}",
         "(TypeDecl I (InterfaceType ((Field M (FuncType ((Field x int)) ((Field y int) (Field err error)))) (Field nil (SelectorExpr io Reader)) (Field nil (BinaryExpr | (BinaryExpr | (UnaryExpr ~ int) (UnaryExpr ~ string)) float64)))))"},
        // Generic types: parameter lists versus array lengths.
        {"type L[T any] []T", "(TypeDecl L ((Field T any)) (SliceType T))"},
        {"type M[K comparable, V any] map[K]V", "(TypeDecl M ((Field K comparable) (Field V any)) (MapType K V))"},
        {"type P[T *int,] struct{}", "(TypeDecl P ((Field T (StarExpr int))) (StructType ()))"},
        // [T *int] alone reads as an array length T*int, as Go does.
        {"type P[T *int] struct{}", "(TypeDecl P (ArrayType (BinaryExpr * T int) (StructType ())))"},
        {"type Q[T interface{ ~int }] int", "(TypeDecl Q ((Field T (InterfaceType ((Field nil (UnaryExpr ~ int)))))) int)"},
        {"type U[T ~int | string] int", "(TypeDecl U ((Field T (BinaryExpr | (UnaryExpr ~ int) string))) int)"},
        {"type A [N]int", "(TypeDecl A (ArrayType N int))"},
        {"type B [N * 2]int", "(TypeDecl B (ArrayType (BinaryExpr * N 2) int))"},
        {"type Al[T any] = []T", "(TypeDecl Al ((Field T any)) = (SliceType T))"},
        // Functions and methods, generic ones included.
        {"func F[T any, U ~[]T](x T, u U) (T, error)",
         "(FuncDecl nil F ((Field T any) (Field U (UnaryExpr ~ (SliceType T)))) (FuncType ((Field x T) (Field u U)) ((Field nil T) (Field nil error))) nil)"},
        {"func (r *List[T]) Push(v T) {}", "(FuncDecl (Field r (StarExpr (IndexExpr List T))) Push (FuncType ((Field v T)) ()) (BlockStmt ()))"},
        {"func (List[_]) Len() int { return 0 }", "(FuncDecl (Field nil (IndexExpr List _)) Len (FuncType () ((Field nil int))) (BlockStmt ((ReturnStmt (0)))))"},
        {"func g(a, b int, c ...string)", "(FuncDecl nil g (FuncType ((Field a int) (Field b int) (Field c (DotsType string))) ()) nil)"},
        {"func h(int, string) (r int)", "(FuncDecl nil h (FuncType ((Field nil int) (Field nil string)) ((Field r int))) nil)"},
        {"func k(f func(int) bool, ch <-chan struct{})", "(FuncDecl nil k (FuncType ((Field f (FuncType ((Field nil int)) ((Field nil bool)))) (Field ch (ChanType <-chan (StructType ())))) ()) nil)"},
    };
    // No suffix is added here, because decls returns whole nodes without cutting anything off.
    for (const auto& c : cases) EXPECT_EQ(decls(c.src), c.want) << c.src;
}

TEST(Parser, FileLevel) {
    Arena arena;
    Diagnostics diags;
    File* f = parse_file(arena, "b.go",
                         "// Copyright\n\n//go:build linux && amd64\n\n// Package p.\npackage p\n"
                         "\n//go:noinline\nfunc f() {}\n",
                         diags);
    // Stops the test on a syntax error, since the checks below read fields of a correctly parsed
    // file.
    ASSERT_TRUE(diags.empty()) << diags.text();
    EXPECT_EQ(f->filename, "b.go");
    EXPECT_EQ(f->package_name->value, "p");
    EXPECT_EQ(f->build, "//go:build linux && amd64");
    // Ordinary comments are not recorded, while the build line counts as a directive too, so it is
    // entry 0 and noinline is entry 1. The assertion on the size has to come before the indexing
    // below.
    ASSERT_EQ(f->directives.size(), 2u);
    EXPECT_EQ(f->directives[1].text, "//go:noinline");
    EXPECT_EQ(f->directives[1].pos, (Pos{8, 1}));

    // A //go:build line after the package clause governs nothing.
    File* g = parse_file(arena, "c.go", "package p\n//go:build linux\n", diags);
    EXPECT_EQ(g->build, "");
}

TEST(Parser, PositionsFollowTheGoCompiler) {
    Arena arena;
    Diagnostics diags;
    File* f = parse_file(arena, "t.go", "package p\nfunc f() {\n\tx := a.b(c[1] + 2)\n}\n", diags);
    ASSERT_TRUE(diags.empty());
    // The trailing underscore keeps the variable from hiding the as function template, which is
    // still needed below.
    auto* as_ = as<AssignStmt>(as<FuncDecl>(f->decls[0])->body->stmts[0]);
    ASSERT_TRUE(as_);
    EXPECT_EQ(as_->pos, (Pos{3, 4}));  // the :=
    auto* call = as<CallExpr>(as_->rhs[0]);
    EXPECT_EQ(call->pos, (Pos{3, 10}));      // the (
    EXPECT_EQ(call->rparen, (Pos{3, 19}));
    EXPECT_EQ(call->fun->pos, (Pos{3, 8}));  // the .
    // A node's pos is its operator or opening token, while start_pos gives its leftmost token: the
    // call sits at the parenthesis in column 10 but begins at a in column 7.
    EXPECT_EQ(start_pos(call), (Pos{3, 7}));
    auto* bin = as<BinaryExpr>(call->args[0]);
    EXPECT_EQ(bin->pos, (Pos{3, 16}));  // the +
    // The left operand c[1] is itself an index expression, so the start has to be followed down to
    // c in column 11 and not stop at the bracket.
    EXPECT_EQ(start_pos(bin), (Pos{3, 11}));
}

TEST(Literals, Values) {
    // Raw C++ strings pass the Go literal with its quotes and backslashes untouched, so unquote
    // sees exactly what a source file would contain.
    EXPECT_EQ(unquote(R"("a\tb\n")"), "a\tb\n");
    EXPECT_EQ(unquote(R"("\x41\101\u00e9\U0001F600\\\"")"), "AA\xc3\xa9\xf0\x9f\x98\x80\\\"");
    EXPECT_EQ(unquote(R"("\xff")"), "\xff");  // a byte, not a code point
    // In a backquoted literal the carriage return is dropped and the line feed stays. A backslash
    // has no special meaning there, so \n remains two characters.
    EXPECT_EQ(unquote("`a\r\nb\\n`"), "a\nb\\n");
    EXPECT_EQ(unquote(R"("日本")"), "日本");
    EXPECT_EQ(rune_value("'a'"), U'a');
    EXPECT_EQ(rune_value(R"('\'')"), U'\'');
    // Octal 377 is 3*64 + 7*8 + 7 = 255, the same value as \xff below. A rune literal yields the
    // number itself, with no UTF-8 encoding.
    EXPECT_EQ(rune_value(R"('\377')"), 255u);
    EXPECT_EQ(rune_value(R"('\xff')"), 255u);
    EXPECT_EQ(rune_value(R"('\u12e4')"), 0x12E4u);
    // The character is two bytes in UTF-8, c3 a9, and has to be decoded into one value: 3*64 +
    // 0x29 = 0xE9.
    EXPECT_EQ(rune_value("'é'"), 0xE9u);
}

}  // namespace
}  // namespace goi::syntax
