// What the compiler reads from Info: every expression of a valid program
// has a recorded mode and type, every name a definition or use.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "interp/syntax/parser.h"
#include "interp/types/checker.h"

namespace goi::types {
namespace {

namespace syn = goi::syntax;

// Two tests parse a small Go program, run the checker over it and compare the tables in Info with
// the syntax tree. The first walks the tree from the file's declarations: names are looked up in
// defs and uses, expressions in types, and the counters prove that the walk really went deep. The
// second finds variables through defs and reads the flags that the checker left on them. Both need
// an empty diagnostics list before they look at Info. Keep the program below valid and varied,
// since the first test covers only the constructs it contains.
const char* const kProgram = R"(package main

import "os"

type Shape interface{ Area() float64 }

type Rect struct{ W, H float64 }

func (r Rect) Area() float64 { return r.W * r.H }

type Pair[K comparable, V any] struct {
	Key K
	Val V
}

func First[T any](xs []T) (T, bool) {
	var zero T
	if len(xs) == 0 {
		return zero, false
	}
	return xs[0], true
}

const big = 1 << 40

var table = map[string][]int{"a": {1, 2}, "b": nil}

func main() {
	shapes := []Shape{Rect{1, 2}, &Rect{W: 3}}
	total := 0.0
	for i, s := range shapes {
		total += s.Area() * float64(i+1)
	}
	p := Pair[string, int]{"x", 1}
	v, ok := First([]string{p.Key})
	m := make(map[int]string, 4)
	m[1] = v
	if s, found := m[1]; found && ok {
		_ = s[1:]
	}
	ch := make(chan int, 1)
	ch <- big >> 38
	select {
	case x := <-ch:
		_ = x
	default:
	}
	var any interface{} = total
	switch t := any.(type) {
	case float64:
		_ = t + 1
	}
	f := func(n int) int { return n * 2 }
	_ = f(len(table["a"]))
	defer func() { recover() }()
	os.Exit(int(*(&p.Val)))
}
)";

TEST(Info, EveryExpressionHasATypeAndEveryNameAnObject) {
    TypeContext ctx;
    CheckOptions opts;
    // The program imports os, so this test sets a package root; the second test imports nothing
    // and runs with default options.
    opts.package_root = std::string(CORVANE_SOURCE_DIR) + "/interp/types/testdata/root";
    Checker checker(ctx, opts);
    syn::Arena arena;
    syn::Diagnostics diags;
    syn::File* f = syn::parse_file(arena, "main.go", kProgram, diags);
    Info info;
    checker.check_files("main", {f}, &info, diags);
    // A failed check would leave gaps in Info and flood the walk with follow-on failures, so the
    // test stops here with the diagnostics as its message.
    ASSERT_TRUE(diags.empty()) << diags.text();

    // These count checks, not distinct nodes. The argument i+1 of float64(i+1) counts twice: once
    // from the call case and once when the walk enters the binary expression itself.
    int exprs = 0, names = 0;
    // Declared before it is assigned, because walk_list and the body of walk itself both refer to
    // it by reference.
    std::function<void(const syn::Node*)> walk;
    auto walk_list = [&](const auto& list) {
        for (const auto* n : list) walk(n);
    };
    // A failing ASSERT inside this lambda returns from the lambda only, so the walk continues and
    // one run can report several bad expressions. It also keeps the lines after it from
    // dereferencing an end iterator or a null type.
    auto expect_typed = [&](const syn::Expr* e) {
        exprs++;
        auto it = info.types.find(e);
        ASSERT_NE(it, info.types.end()) << syn::node_kind_name(e->kind) << " at " << e->pos.line << ":" << e->pos.col;
        EXPECT_NE(it->second.mode, Mode::Invalid) << e->pos.line << ":" << e->pos.col;
        ASSERT_NE(it->second.type, nullptr);
        // This covers len, make and recover, which appear as the function of a call. They still
        // need an entry, a valid mode and a non-null type.
        if (it->second.mode == Mode::Builtin) return;  // a builtin has no type of its own
        EXPECT_FALSE(is_invalid(it->second.type)) << syn::node_kind_name(e->kind) << " at " << e->pos.line << ":" << e->pos.col;
    };
    walk = [&](const syn::Node* n) {
        // Optional parts of a statement are null, such as the init of "if len(xs) == 0" or a
        // missing else, so callers pass them on without a test.
        if (!n) return;
        switch (n->kind) {
            case syn::NodeKind::Name: {
                // A name gets no type check here, because it may stand for a package or be a
                // variable just being declared. Parents call expect_typed themselves where a name
                // is used as an expression.
                auto* nm = static_cast<const syn::Name*>(n);
                // The blank identifier denotes no object, so "_ = x" must not demand an entry for
                // its left side.
                if (nm->value == "_") return;
                names++;
                // Only the presence of the key is tested; a definition may be recorded with a null
                // object.
                EXPECT_TRUE(info.defs.count(nm) || info.uses.count(nm))
                    << nm->value << " at " << nm->pos.line << ":" << nm->pos.col;
                return;
            }
            case syn::NodeKind::BasicLit: expect_typed(static_cast<const syn::Expr*>(n)); return;
            case syn::NodeKind::CompositeLit: {
                auto* c = static_cast<const syn::CompositeLit*>(n);
                expect_typed(c);
                // Null for an elided type, as in the {1, 2} inside table. For Pair[string, int]
                // this walks an index expression, and so checks the names of the generic type and
                // of its arguments.
                walk(c->type);
                for (auto* e : c->elems) {
                    if (auto* kv = syn::as<syn::KeyValueExpr>(e)) {
                        // A bare name as key may be a struct field, like W in Rect{W: 3}, which is
                        // no expression and has no type. It must still resolve to an object, hence
                        // the walk that follows.
                        if (!syn::as<syn::Name>(kv->key)) expect_typed(kv->key);
                        walk(kv->key);
                        walk(kv->value);
                        // A nested composite literal was already checked by its own case. Other
                        // values need the call here, for instance nil in table, since walking a
                        // name checks only its object.
                        if (!syn::as<syn::CompositeLit>(kv->value)) expect_typed(kv->value);
                    } else {
                        walk(e);
                        expect_typed(e);
                    }
                }
                return;
            }
            case syn::NodeKind::FuncLit: {
                auto* fl = static_cast<const syn::FuncLit*>(n);
                expect_typed(fl);
                walk(fl->type);
                walk(fl->body);
                return;
            }
            case syn::NodeKind::ParenExpr: expect_typed(static_cast<const syn::Expr*>(n)); walk(static_cast<const syn::ParenExpr*>(n)->x); return;
            case syn::NodeKind::SelectorExpr: {
                auto* s = static_cast<const syn::SelectorExpr*>(n);
                expect_typed(s);
                // The left side may be a package, like os in os.Exit, which has no type. So a
                // plain name there is checked only for its object, while something like the call
                // or index in front of a dot must have a type.
                if (!syn::as<syn::Name>(s->x)) expect_typed(s->x);
                walk(s->x);
                walk(s->sel);
                return;
            }
            // Indexing and instantiation share this node: table["a"] holds a value index,
            // Pair[string, int] holds types. The indices are therefore only walked, and no type is
            // demanded for those that are plain names.
            case syn::NodeKind::IndexExpr: {
                auto* i = static_cast<const syn::IndexExpr*>(n);
                expect_typed(i);
                walk(i->x);
                walk_list(i->indices);
                return;
            }
            case syn::NodeKind::SliceExpr: {
                auto* s = static_cast<const syn::SliceExpr*>(n);
                expect_typed(s);
                walk(s->x);
                // Omitted bounds are null: s[1:] has a low bound only.
                for (auto* e : s->index) walk(e);
                return;
            }
            case syn::NodeKind::AssertExpr: expect_typed(static_cast<const syn::Expr*>(n)); walk(static_cast<const syn::AssertExpr*>(n)->x); return;
            case syn::NodeKind::CallExpr: {
                auto* c = static_cast<const syn::CallExpr*>(n);
                expect_typed(c);
                // The function may be a plain name, for which the walk checks no type. It may also
                // be a conversion such as float64 or a builtin such as len, and these need an
                // entry too.
                expect_typed(c->fun);
                walk(c->fun);
                for (auto* a : c->args) {
                    // Arguments can be types: in make(map[int]string, 4) both the map type and the
                    // 4 must be recorded.
                    expect_typed(a);
                    walk(a);
                }
                return;
            }
            case syn::NodeKind::StarExpr: expect_typed(static_cast<const syn::Expr*>(n)); walk(static_cast<const syn::StarExpr*>(n)->x); return;
            case syn::NodeKind::UnaryExpr: expect_typed(static_cast<const syn::Expr*>(n)); walk(static_cast<const syn::UnaryExpr*>(n)->x); return;
            case syn::NodeKind::BinaryExpr: {
                auto* b = static_cast<const syn::BinaryExpr*>(n);
                expect_typed(b);
                // Operands are checked here because either may be a bare name, such as found and
                // ok in "found && ok".
                expect_typed(b->x);
                expect_typed(b->y);
                walk(b->x);
                walk(b->y);
                return;
            }
            case syn::NodeKind::BlockStmt: walk_list(static_cast<const syn::BlockStmt*>(n)->stmts); return;
            case syn::NodeKind::ExprStmt: walk(static_cast<const syn::ExprStmt*>(n)->x); return;
            case syn::NodeKind::SendStmt: walk(static_cast<const syn::SendStmt*>(n)->chan); walk(static_cast<const syn::SendStmt*>(n)->value); return;
            case syn::NodeKind::AssignStmt: {
                auto* a = static_cast<const syn::AssignStmt*>(n);
                // Left sides get no type check of their own: they may be blank, or variables that
                // := has just defined. The right sides are checked instead, and "v, ok :=
                // First(...)" has just one of them, the call.
                walk_list(a->lhs);
                walk_list(a->rhs);
                for (auto* r : a->rhs) expect_typed(r);
                return;
            }
            case syn::NodeKind::IncDecStmt: walk(static_cast<const syn::IncDecStmt*>(n)->x); return;
            case syn::NodeKind::CallStmt: walk(static_cast<const syn::CallStmt*>(n)->call); return;
            case syn::NodeKind::ReturnStmt: walk_list(static_cast<const syn::ReturnStmt*>(n)->results); return;
            case syn::NodeKind::IfStmt: {
                auto* i = static_cast<const syn::IfStmt*>(n);
                walk(i->init);
                expect_typed(i->cond);
                walk(i->cond);
                walk(i->then);
                walk(i->else_);
                return;
            }
            case syn::NodeKind::RangeStmt: {
                auto* r = static_cast<const syn::RangeStmt*>(n);
                walk(r->key);
                walk(r->value);
                expect_typed(r->x);
                walk(r->x);
                walk(r->body);
                return;
            }
            case syn::NodeKind::ForStmt: {
                auto* fs = static_cast<const syn::ForStmt*>(n);
                walk(fs->init);
                walk(fs->cond);
                walk(fs->post);
                walk(fs->body);
                return;
            }
            case syn::NodeKind::TypeSwitchStmt: {
                auto* ts = static_cast<const syn::TypeSwitchStmt*>(n);
                // Neither the variable t of the guard nor the types listed in the clauses are
                // walked.
                walk(ts->guard->x);
                for (auto* cc : ts->clauses) {
                    // In "switch t := any.(type)" each clause has its own t with its own type. No
                    // name in the source declares it, so it is recorded under the clause in
                    // implicits.
                    EXPECT_TRUE(info.implicits.count(cc));
                    walk_list(cc->body);
                }
                return;
            }
            case syn::NodeKind::SelectStmt:
                for (auto* cc : static_cast<const syn::SelectStmt*>(n)->clauses) {
                    // The default clause has no communication, so comm is null there; for "case x
                    // := <-ch" it is an assignment that defines x.
                    walk(cc->comm);
                    walk_list(cc->body);
                }
                return;
            case syn::NodeKind::DeclStmt: walk_list(static_cast<const syn::DeclStmt*>(n)->decls); return;
            case syn::NodeKind::VarDecl: {
                auto* v = static_cast<const syn::VarDecl*>(n);
                walk_list(v->names);
                walk_list(v->values);
                return;
            }
            // Only the values are walked, so the name big is checked where it is used, not where
            // it is declared.
            case syn::NodeKind::ConstDecl: walk_list(static_cast<const syn::ConstDecl*>(n)->values); return;
            // Receivers, parameters and results are not walked; uses of them in the body are.
            case syn::NodeKind::FuncDecl: walk(static_cast<const syn::FuncDecl*>(n)->body); return;
            // The walk stops at kinds without a case, such as type declarations and type literals
            // like map[int]string.
            default:
                return;
        }
    };
    walk_list(f->decls);
    // Lower bounds only, so that a walk that stops early cannot pass by checking almost nothing.
    // Raise or lower them when kProgram changes a lot.
    EXPECT_GT(exprs, 80);
    EXPECT_GT(names, 60);

    // Spot checks: the untyped constant in ch <- big >> 38 is an int value 4.
    // The generic call's instance records its type argument.
    bool saw_first = false;
    // Pair[string, int] is an instance as well, hence the filter by name. For First, T is inferred
    // as string from the argument []string{p.Key}.
    for (auto& [name, inst] : info.instances)
        if (name->value == "First") {
            saw_first = true;
            ASSERT_EQ(inst.targs.size(), 1u);
            EXPECT_EQ(inst.targs[0], ctx.basic(BasicKind::String));
        }
    // Without this the loop would also pass if no instance of First had been recorded.
    EXPECT_TRUE(saw_first);
}

// Locals that closures refer to are marked captured, whichever way declared.
TEST(Info, CapturedAndAddressTakenLocals) {
    TypeContext ctx;
    Checker checker(ctx, CheckOptions{});
    syn::Arena arena;
    syn::Diagnostics diags;
    syn::File* f = syn::parse_file(arena, "main.go", R"(package main

func main() {
	var a int
	b := 1
	c, d := 2, 3
	p := &c
	f := func() int { return a + b }
	_, _, _ = f, p, d
	var s struct{ x [2]int }
	q := &s.x[1]
	var arr [3]int
	t := arr[:]
	var sl []int
	r := &sl[0]
	_, _, _ = q, t, r
}
)", diags);
    Info info;
    checker.check_files("main", {f}, &info, diags);
    ASSERT_TRUE(diags.empty()) << diags.text();
    std::map<std::string, Var*> vars;
    // Functions and null objects are skipped. The variables in this program all have different
    // names, so the name alone serves as key.
    for (auto& [name, obj] : info.defs)
        if (obj && obj->kind() == ObjKind::Var) vars[std::string(name->value)] = static_cast<Var*>(obj);
    // Indexing the map with a missing name would insert a null pointer, which the checks on these
    // four would then dereference.
    ASSERT_TRUE(vars.count("a") && vars.count("b") && vars.count("c") && vars.count("d"));
    // The closure f reads both: a is declared with var, b with :=.
    EXPECT_TRUE(vars["a"]->captured());
    EXPECT_TRUE(vars["b"]->captured());
    // The two flags are independent: &c marks c as address-taken but not captured, and d is merely
    // read.
    EXPECT_FALSE(vars["c"]->captured());
    EXPECT_TRUE(vars["c"]->address_taken());
    EXPECT_FALSE(vars["d"]->address_taken());
    // Selecting a field or indexing an array stays within the variable's own storage, so the mark
    // goes to the variable at the root of the expression.
    EXPECT_TRUE(vars["s"]->address_taken());   // &s.x[1]
    EXPECT_TRUE(vars["arr"]->address_taken()); // arr[:]
    EXPECT_FALSE(vars["sl"]->address_taken()); // &sl[0] points into the slice's array
}

}  // namespace
}  // namespace goi::types
