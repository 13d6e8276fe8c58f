// The binding layer end to end below the compiler: Go signatures derived
// from C++ ones, thunks called on a real VM stack (arguments, results,
// callbacks, panics), merge rules of symbol tables, and host packages
// realised in a type context and used by checked Go code.
#include "interp/bind/package.h"

#include <gtest/gtest.h>

#include "interp/bind/importer.h"
#include "interp/bind/rtype.h"
#include "interp/bind/wrapper.h"
#include "interp/syntax/parser.h"
#include "interp/types/checker.h"
#include "interp/vm/builder.h"
#include "interp/vm/methods.h"
#include "interp/vm/test_support.h"

namespace goi::bind {
namespace {

using vm::testing::run;

// A handle type and a record type in Go layout.
struct Cmd {
    go::String path;
    go::Slice<go::String> args;
    long runs = 0;

    long run(long times) {
        runs += times;
        return runs;
    }
    go::String name() const { return path; }
};

// The double needs 8-byte alignment, which leaves a gap at bytes 4 to 8. The signature test
// expects that gap as a blank field.
struct Point {
    int x;
    double y;
};

struct Gauge {
    long level;
};

// Sums over the half-open range from..to. A panic in the script function leaves through this frame
// as well, so no sum is returned then.
long sum_calls(Func<long(long)> f, long from, long to) {
    long s = 0;
    for (long i = from; i < to; ++i) s += f(i);
    return s;
}

// Passes single bytes widened to int32, without decoding UTF-8: a two-byte character leads to two
// calls of keep.
long count_runes(go::String s, FunctionRef<bool(std::int32_t)> keep) {
    long n = 0;
    for (long i = 0; i < s.len; ++i) n += keep(s.ptr[i]) ? 1 : 0;
    return n;
}

// Built once and shared by the tests, since host types are registered for the whole process. A
// second build would find Cmd, Gauge and Point already registered, and its builders would ignore
// the methods and fields given to them.
SymbolTable& test_table() {
    static SymbolTable t = [] {
        SymbolTable tab;
        Package p(tab, "example.com/tool/tool");
        // Cmd has to be registered before Command below, whose signature is deduced from a lambda
        // returning Cmd*. The temporary builder closes the layout at the end of this statement.
        p.handle<Cmd>("Cmd").method("Run", &Cmd::run).method("Name", &Cmd::name);
        p.handle<Gauge>("Gauge")
            .method("Level", [](Gauge* g) { return g->level; })
            .nil_method("Valid", [](Gauge* g) { return g != nullptr; });
        // Gauge is a handle without a symbol, so the tests reach its descriptor and its methods
        // through this function's result type.
        p.func("NewGauge", [](long level) {
            auto* g = static_cast<Gauge*>(go::alloc(sizeof(Gauge)));
            g->level = level;
            return g;
        });
        p.type<Point>("Point").field("X", &Point::x).field("Y", &Point::y);
        p.variadic("Command", [](go::String name, go::Slice<go::String> args) {
            auto* c = static_cast<Cmd*>(go::alloc(sizeof(Cmd)));
            new (c) Cmd{name, args, 0};
            return c;
        });
        p.func("SumCalls", &sum_calls);
        p.func("CountRunes", &count_runes);
        // A returned tuple becomes several Go results, and a default Error is the nil error.
        p.func("Split", [](go::String s) { return std::make_tuple(s.len, s.len > 3, Error{}); });
        // Each of 1, 2 and 3 leaves by a different exception type: a host panic, a host runtime
        // error and an ordinary standard exception. Other values are returned unchanged.
        p.func("Fail", [](long n) -> long {
            if (n == 1) throw HostPanic("tool: bad count");
            if (n == 2) throw HostRuntimeError("integer overflow");
            if (n == 3) throw std::out_of_range("out of range");
            return n;
        });
        // Uses types narrower than a VM word, so that both reading arguments and widening results
        // are exercised.
        p.func("Width", [](signed char a, unsigned short b, float c) { return std::make_tuple(a, b, c * 2); });
        p.func("Callback", [](Func<bool(go::String, go::Interface)> f) { (void)f; });
        p.constant("Big", constant::Value::make_int64(1) /*untyped*/);
        p.typed_constant("Small", static_cast<unsigned int>(32));
        // Static because the table keeps only the address, which must outlive this lambda.
        static long counter = 5;
        p.var("Counter", &counter);
        return tab;
    }();
    return t;
}

// Aborts the test with an exception for an unknown name. Handles such as Cmd have no entry, so
// they cannot be fetched this way.
const Symbol& sym(const char* name) {
    return test_table().find("example.com/tool")->symbols.at(name);
}

TEST(Package, SignaturesFromCppTypes) {
    struct Case {
        const char* name;
        const char* sig;
    } cases[] = {
        {"Command", "func(string, ...string) *tool.Cmd"},
        {"SumCalls", "func(func(int) int, int, int) int"},
        {"CountRunes", "func(string, func(int32) bool) int"},
        {"Split", "func(string) (int, bool, error)"},
        {"Width", "func(int8, uint16, float32) (int8, uint16, float32)"},
        {"Callback", "func(func(string, interface {}) bool)"},
        {"Counter", "int"},
        {"Point", "tool.Point"},
    };
    // The expected strings fix the type mapping: C++ long becomes Go int, while std::int32_t stays
    // int32. A Go variable's symbol carries the variable's own type, hence plain "int" for
    // Counter.
    for (const auto& c : cases) EXPECT_EQ(sym(c.name).type->string(), c.sig) << c.name;
    // Goes from the function's first result, *tool.Cmd, to the type it points to.
    const TypeDesc* cmd = sym("Command").type->results[0]->elem;
    // The descriptor keeps methods in declaration order, so Run is at index 0.
    ASSERT_EQ(cmd->methods.size(), 2u);
    EXPECT_EQ(cmd->methods[0].signature->string(), "func(int) int");
    EXPECT_STREQ(cmd->methods[0].fn->name, "tool.(*Cmd).Run");
    // Handles are in no package's symbols; records are, with Go's layout.
    EXPECT_EQ(test_table().find("example.com/tool")->symbols.count("Cmd"), 0u);
    EXPECT_EQ(sym("Point").type->underlying->string(), "struct { X int32; _ [4]uint8; Y float64 }");
    EXPECT_EQ(sym("Point").type->size(), sizeof(Point));
    // Cmd declares no fields, so its struct is padding throughout. A 16-byte string, a 24-byte
    // slice and an 8-byte long make 48 bytes, or six pointer words.
    EXPECT_EQ(cmd->underlying->size(), sizeof(Cmd));
}

TEST(Package, ThunksReadArgumentsAndWriteResults) {
    const char* text = "hello";
    go::String s{reinterpret_cast<const std::uint8_t*>(text), 5};
    // A string takes two argument words, its pointer and its length, so its bytes are copied
    // straight into them.
    vm::Word w[2];
    std::memcpy(w, &s, sizeof s);
    auto r = run(sym("Split").fn, {w[0], w[1]});
    ASSERT_EQ(r.exit, vm::Exit::Returned);
    // One word each for the int and the bool and two for the error interface make four.
    ASSERT_EQ(r.results.size(), 4u);
    EXPECT_EQ(r.results[0], 5u);
    EXPECT_EQ(r.results[1], 1u);
    EXPECT_EQ(r.results[2], 0u);  // nil error: no type

    // Sub-word results are extended as the VM keeps them.
    float f = 1.25f;
    // The float covers only four of the eight bytes, so the rest must start at zero.
    vm::Word fw = 0;
    std::memcpy(&fw, &f, sizeof f);
    r = run(sym("Width").fn, {static_cast<vm::Word>(-3), 65535, fw});
    ASSERT_EQ(r.exit, vm::Exit::Returned);
    // The int8 result is compared across the full word: -3 must come back sign-extended, while the
    // uint16 below must be zero-extended to 65535.
    EXPECT_EQ(static_cast<std::int64_t>(r.results[0]), -3);
    EXPECT_EQ(r.results[1], 65535u);
    float got;
    std::memcpy(&got, &r.results[2], sizeof got);
    EXPECT_EQ(got, 2.5f);

    // A variadic function gets its slice; a method its receiver.
    go::String args[2] = {s, s};
    // Two words for the name, then three for the slice: pointer, length 2 and capacity 2. The
    // caller has already gathered the variadic arguments, and the thunk just receives the slice.
    r = run(sym("Command").fn, {w[0], w[1], reinterpret_cast<vm::Word>(args), 2, 2});
    ASSERT_EQ(r.exit, vm::Exit::Returned);
    auto* cmd = reinterpret_cast<Cmd*>(r.results[0]);
    EXPECT_EQ(cmd->args.len, 2);
    const vm::Function* run_m = sym("Command").type->results[0]->elem->methods[0].fn;
    // The receiver's address is the first word. runs starts at 0 in Command, so adding 4 returns
    // 4.
    r = run(run_m, {reinterpret_cast<vm::Word>(cmd), 4});
    EXPECT_EQ(r.results[0], 4u);
    // A zero receiver word is a nil *Cmd, which must end in a Go panic rather than a crash inside
    // the C++ member function.
    r = run(run_m, {0, 4});
    ASSERT_EQ(r.exit, vm::Exit::Panicked);
    EXPECT_NE(r.panic.find("nil pointer dereference"), std::string::npos) << r.panic;
    // A method given as a callable: nil panics too, unless it is declared
    // to take nil (and then it is called with nil).
    auto method = [&](const char* name) -> const vm::Function* {
        // Searches by name through NewGauge's result type and returns null when there is no such
        // method.
        for (const auto& m : sym("NewGauge").type->results[0]->elem->methods)
            if (m.name == name) return m.fn;
        return nullptr;
    };
    r = run(sym("NewGauge").fn, {7});
    vm::Word gauge = r.results[0];
    r = run(method("Level"), {gauge});
    EXPECT_EQ(r.results[0], 7u);
    r = run(method("Level"), {0});
    ASSERT_EQ(r.exit, vm::Exit::Panicked);
    EXPECT_NE(r.panic.find("nil pointer dereference"), std::string::npos) << r.panic;
    // The same nil receiver that made Level panic reaches Valid's callable here, which returns
    // false.
    r = run(method("Valid"), {0});
    ASSERT_EQ(r.exit, vm::Exit::Returned);
    EXPECT_EQ(r.results[0], 0u);
    r = run(method("Valid"), {gauge});
    EXPECT_EQ(r.results[0], 1u);
}

TEST(Package, ExceptionsBecomeGoPanics) {
    // The expected texts are matched as substrings. HostRuntimeError was thrown with just "integer
    // overflow", so the "runtime error: " prefix has to come from the conversion.
    struct Case {
        vm::Word n;
        const char* panic;
    } cases[] = {
        {1, "tool: bad count"},
        {2, "runtime error: integer overflow"},
        {3, "out of range"},
    };
    for (const auto& c : cases) {
        auto r = run(sym("Fail").fn, {c.n});
        ASSERT_EQ(r.exit, vm::Exit::Panicked) << c.n;
        EXPECT_NE(r.panic.find(c.panic), std::string::npos) << r.panic;
    }
    // An input that throws nothing shows that the function still returns normally.
    auto r = run(sym("Fail").fn, {7});
    EXPECT_EQ(r.results[0], 7u);
}

// func(x int) int { return 10 / x }: panics for 0.
const vm::Function* ten_over() {
    vm::FunctionBuilder b("main.tenOver", 1, 1);
    // Slot 0 holds the argument x and slot 1 the constant 10.
    b.slots(2);
    b.load_int(1, 10);
    // Stores slot 1 divided by slot 0 in slot 0, overwriting the argument that is no longer
    // needed. The return then hands back that one slot.
    b.abc(vm::Op::DivS, 0, 1, 0);
    b.ab(vm::Op::Return, 0, 1);
    return vm::testing::must(b.finish());
}

TEST(Package, CallbacksRunScriptFunctionsAndPropagatePanics) {
    const vm::Function* f = ten_over();
    // A Go func value is passed as a pointer to its closure, not to the function object.
    auto clo = reinterpret_cast<vm::Word>(f->closure);
    auto r = run(sym("SumCalls").fn, {clo, 1, 4});
    ASSERT_EQ(r.exit, vm::Exit::Returned) << r.panic;
    // The range 1 to 4 excludes 4, and integer division gives 10/1, 10/2 and 10/3, so the sum is
    // 18.
    EXPECT_EQ(r.results[0], 10u + 5u + 3u);
    // The callback's panic unwinds through the host frame.
    r = run(sym("SumCalls").fn, {clo, 0, 4});
    ASSERT_EQ(r.exit, vm::Exit::Panicked);
    EXPECT_NE(r.panic.find("integer divide by zero"), std::string::npos) << r.panic;
    // A nil func value panics as Go's call of nil does.
    r = run(sym("SumCalls").fn, {0, 0, 1});
    ASSERT_EQ(r.exit, vm::Exit::Panicked);
    EXPECT_NE(r.panic.find("nil pointer dereference"), std::string::npos) << r.panic;
}

TEST(SymbolTable, MergesPerImportPathAndChecksKeys) {
    SymbolTable a, b, bad;
    a.add("os/exec/exec", "Command", Symbol::type_name(basic(go::Kind::Int)));
    a.add("os/exec/exec", "LookPath", Symbol::type_name(basic(go::Kind::Int)));
    b.add("os/exec/exec", "Command", Symbol::type_name(basic(go::Kind::String)));
    b.add("corvane/state/state", "Get", Symbol::type_name(basic(go::Kind::Bool)));
    ASSERT_TRUE(a.merge(b).ok());
    // size counts symbols, not packages: Command is replaced, LookPath is kept and Get is new,
    // which makes three.
    EXPECT_EQ(a.size(), 3u);
    // Pointer comparison works because basic returns the same descriptor for the same kind.
    EXPECT_EQ(a.find("os/exec")->symbols.at("Command").type, basic(go::Kind::String));
    EXPECT_EQ(a.find("os/exec")->symbols.at("LookPath").type, basic(go::Kind::Int));
    EXPECT_EQ(a.find("corvane/state")->name, "state");
    // A later package name for the same import path wins.
    SymbolTable c;
    // The key differs from the earlier ones only in its last part, so the import path is still
    // os/exec. Command and LookPath stay and Start joins them under the new name.
    c.add("os/exec/run", "Start", Symbol::type_name(basic(go::Kind::Int)));
    ASSERT_TRUE(a.merge(c).ok());
    EXPECT_EQ(a.find("os/exec")->name, "run");
    EXPECT_EQ(a.find("os/exec")->symbols.size(), 3u);

    // The key has no separate package name after its path. add takes it without complaint, and
    // merge is where it is reported.
    bad.add("fmt", "Println", Symbol::type_name(basic(go::Kind::Int)));
    Status st = a.merge(bad);
    ASSERT_FALSE(st.ok());
    EXPECT_NE(st.error().message().find("\"fmt\""), std::string::npos);
    // Three symbols plus Start. The failed merge added nothing.
    EXPECT_EQ(a.size(), 4u);
}

TEST(Importer, RealisesPackagesForTheChecker) {
    types::TypeContext ctx;
    attach_predeclared(ctx);
    HostImporter importer(&test_table());
    types::CheckOptions opts;
    opts.importer = &importer;
    types::Checker checker(ctx, opts);
    // The initialisers cover the main kinds of symbol: a host function given a script closure,
    // methods called on a handle whose type is only inferred, a record literal, and a typed and an
    // untyped constant. Big can initialise a float64 because it has no type. The source is only
    // checked and never run, so Counter keeps its value.
    const char* src = R"(package main

import "example.com/tool"

var n = tool.SumCalls(func(i int) int { return i }, 0, tool.Counter)
var c = tool.Command("ls", "-l", "/")
var p = tool.Point{X: 1, Y: 2.5}
var r = c.Run(2) + n
var s string = c.Name()
var k uint32 = tool.Small
var big float64 = tool.Big

func main() {
	tool.Callback(func(k string, v interface{}) bool { return k == "" })
	tool.Counter++
}
)";
    syntax::Arena arena;
    syntax::Diagnostics diags;
    syntax::File* f = syntax::parse_file(arena, "main.go", src, diags);
    types::Info info;
    types::Package* main = checker.check_files("main", {f}, &info, diags);
    // Reports each diagnostic as a failure of its own, so the reason is visible before the null
    // check below stops the test.
    for (const auto& d : diags.list()) ADD_FAILURE() << d.text();
    ASSERT_NE(main, nullptr);
    types::Package* tool = importer.import(ctx, "example.com/tool");
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->is_host());
    auto* fn = tool->scope()->lookup_local("SumCalls");
    ASSERT_NE(fn, nullptr);
    // The checker's object carries the table's own function pointer, and for Counter the
    // variable's address, so code built from it would use the same host objects.
    EXPECT_EQ(fn->data(), sym("SumCalls").fn);
    EXPECT_EQ(tool->scope()->lookup_local("Counter")->data(), sym("Counter").addr);
    // Realised types carry the process-wide descriptors.
    const types::Type* point = tool->scope()->lookup_local("Point")->type();
    EXPECT_EQ(point->runtime(), runtime_type(sym("Point").type));
    EXPECT_EQ(ctx.basic(types::BasicKind::String)->runtime(), runtime_type_of<go::String>());
    EXPECT_STREQ(runtime_type(sym("Command").type->results[0])->name, "*tool.Cmd");

    // Naming the handle type fails.
    const char* bad = "package main\nimport \"example.com/tool\"\nvar c *tool.Cmd\nfunc main() {}\n";
    // A fresh list keeps this expected error apart from the first file's diagnostics.
    syntax::Diagnostics d2;
    syntax::File* f2 = syntax::parse_file(arena, "bad.go", bad, d2);
    types::Info info2;
    checker.check_files("main", {f2}, &info2, d2);
    ASSERT_FALSE(d2.list().empty());
    EXPECT_NE(d2.list()[0].message.find("Cmd"), std::string::npos) << d2.list()[0].text();
}

TEST(Rtype, HostMethodsAreInThePointerTypesMethodTable) {
    const TypeDesc* ptr = sym("Command").type->results[0];
    const go::Type* t = runtime_type(ptr);
    ASSERT_NE(t->methods, nullptr);
    ASSERT_EQ(t->methods->num_methods, 2);
    // The runtime table is sorted, while the descriptor keeps declaration order. Index 0 is
    // therefore Name here but Run in ptr->elem->methods below.
    EXPECT_STREQ(t->methods->methods[0].name, "Name");  // sorted by name
    EXPECT_EQ(vm::find_method(t, "Run"), ptr->elem->methods[0].fn);
    EXPECT_TRUE(runtime_type(ptr->elem)->named());
    // An unnamed slice type must give one runtime type whether it is described by hand or deduced
    // from C++, or the two would not be identical in Go.
    EXPECT_EQ(runtime_type(slice_of(basic(go::Kind::String))), runtime_type_of<go::Slice<go::String>>());
}

TEST(Wrapper, RecordFieldsAndForwardingMethods) {
    SymbolTable tab;
    // The dot and the hyphen in this path are there for the name check below, which expects them
    // and the slashes as underscores.
    Package p(tab, "example.com/co-dec.v2/codec");
    const TypeDesc* bytes = slice_of(basic(go::Kind::Uint8));
    // One exported and one unexported method, so that the wrapper can be seen to take only the
    // first.
    const TypeDesc* iface = p.interface("Marshaler", {{"Marshal", func_of({basic(go::Kind::Int)}, {bytes, error_desc()})},
                                                      {"hidden", func_of({}, {})}});
    const TypeDesc* w = add_wrapper(p, iface);
    EXPECT_EQ(w->name, "_example_com_co_dec_v2_Marshaler");
    EXPECT_EQ(tab.find("example.com/co-dec.v2")->symbols.at("_Marshaler").type, w);
    // The interface value comes first, followed by one func field per exported method, named W
    // plus the method's name.
    EXPECT_EQ(w->underlying->string(), "struct { IValue interface {}; WMarshal func(int) ([]uint8, error) }");
    ASSERT_EQ(w->methods.size(), 1u);

    // A record whose WMarshal is a host function: the method forwards its
    // argument and hands back both results.
    BoundFn impl = bind_function([](long n) { return std::make_tuple(go::Slice<std::uint8_t>{nullptr, n, n}, Error{}); });
    // Only the function object is wanted, for its closure; no symbol named impl is added.
    const vm::Function* impl_fn = p.make_function("impl", impl);
    // Must repeat the wrapper's field order, since the method finds the func by its offset in the
    // record: a two-word interface, then the closure pointer.
    struct Record {
        go::Interface ivalue;
        const vm::Closure* wmarshal;
    };
    auto* rec = static_cast<Record*>(go::alloc(sizeof(Record)));
    rec->wmarshal = impl_fn->closure;
    auto r = run(w->methods[0].fn, {reinterpret_cast<vm::Word>(rec), 9});
    ASSERT_EQ(r.exit, vm::Exit::Returned) << r.panic;
    // Three words for the slice and two for the error. The length is at index 1 and the error's
    // type word at index 3.
    ASSERT_EQ(r.results.size(), 5u);
    EXPECT_EQ(r.results[1], 9u);  // the slice's length
    EXPECT_EQ(r.results[3], 0u);  // nil error
    // A nil W field panics as a call of a nil func.
    rec->wmarshal = nullptr;
    r = run(w->methods[0].fn, {reinterpret_cast<vm::Word>(rec), 9});
    ASSERT_EQ(r.exit, vm::Exit::Panicked);
    EXPECT_NE(r.panic.find("nil pointer dereference"), std::string::npos);
    // The wrapper has the interface's exported methods only.
    const char* missing = vm::missing_method(runtime_type(pointer_to(w)), runtime_type(iface));
    ASSERT_NE(missing, nullptr);
    // The wrapper's Marshal matches, so the unexported method is the one reported.
    EXPECT_STREQ(missing, "hidden");
    // An interface holding just Marshal, with the very same signature descriptor, is satisfied, so
    // hidden alone caused the miss above.
    const TypeDesc* open = p.interface("Open", {{"Marshal", iface->underlying->methods[0].signature}});
    EXPECT_EQ(vm::missing_method(runtime_type(pointer_to(w)), runtime_type(open)), nullptr);
}

}  // namespace
}  // namespace goi::bind
