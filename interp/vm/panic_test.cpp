// Defer, panic, recover and Goexit with Go's rules, hand-assembled: deferred
// calls run last-first with their arguments as evaluated at the defer, change
// named results, recover only in a deferred call the panic itself made,
// re-panics chain, and panics cross host functions and nested calls.
#include <gtest/gtest.h>

#include <cstring>

#include "interp/runtime/errors.h"
#include "interp/vm/builder.h"
#include "interp/vm/call.h"
#include "interp/vm/methods.h"
#include "interp/vm/panic.h"
#include "interp/vm/test_support.h"

namespace goi::vm {
namespace {

using testing::must;
using testing::run;
using testing::s;

struct Types {
    go::Type* int_t = testing::basic_type(go::Kind::Int, 8, "int");
    go::Type* string_t = testing::basic_type(go::Kind::String, 16, "string");
};

Types& types() {
    static Types* t = new (go::alloc_uncollectable(sizeof(Types))) Types();
    return *t;
}

Word ptr(const void* p) { return reinterpret_cast<Word>(p); }

// R[a:2] := interface{}(string constant)
void load_string_iface(FunctionBuilder& b, std::uint32_t a, std::uint32_t tmp, const char* s) {
    b.load_string(tmp, s);
    b.abx(Op::MakeIface, a, tmp, ptr(types().string_t));
}

// func() { *cell = *cell <op> k } as a closure over one cell.
Function* cell_updater(const char* name, Op op, std::int64_t k) {
    FunctionBuilder b(name, 0, 0);
    b.captures(1);
    b.slots(3);
    b.abc(Op::LoadCapture, 0, 0, 1);
    b.abc(Op::Load64, 1, 0, 0);
    b.load_int(2, k);
    b.abc(op, 1, 1, 2);
    b.abc(Op::Store64, 0, 1, 0);
    b.ab(Op::Return, 0, 0);
    return must(b.finish());
}

// The usual epilogue: run deferred calls, load the named result, return it.
void epilogue(FunctionBuilder& b, std::uint32_t cell) {
    b.recover_point();
    b.op(Op::RunDefers);
    b.abc(Op::Load64, 0, cell, 0);
    b.ab(Op::Return, 0, 1);
}

// func f() (r int) { defer func() { r *= 2 }(); defer func() { r += 1 }(); return 5 }
TEST(Panic, DeferredCallsRunLastFirstAndChangeNamedResults) {
    Function* dbl = cell_updater("main.f.func1", Op::Mul, 2);
    Function* inc = cell_updater("main.f.func2", Op::Add, 1);
    FunctionBuilder b("main.f", 0, 1);
    b.slots(4);
    b.ax(Op::New, 1, ptr(types().int_t));
    b.abx(Op::MakeClosure, 2, 1, ptr(dbl));
    b.ab(Op::Defer, 2, 0);
    b.abx(Op::MakeClosure, 2, 1, ptr(inc));
    b.ab(Op::Defer, 2, 0);
    b.load_int(3, 5);
    b.abc(Op::Store64, 1, 3, 0);
    epilogue(b, 1);
    auto r = run(must(b.finish()));
    ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
    EXPECT_EQ(r.results[0], 12u);
}

// for i := 1; i <= 3; i++ { defer add(i) }, add(i) doing r = r*10 + i: the
// arguments are those of the defer statement, the order last-first.
TEST(Panic, DeferInALoopCopiesArguments) {
    FunctionBuilder add("main.add", 1, 0);
    add.captures(1);
    add.slots(4);
    add.abc(Op::LoadCapture, 1, 0, 1);
    add.abc(Op::Load64, 2, 1, 0);
    add.load_int(3, 10);
    add.abc(Op::Mul, 2, 2, 3);
    add.abc(Op::Add, 2, 2, 0);
    add.abc(Op::Store64, 1, 2, 0);
    add.ab(Op::Return, 0, 0);
    Function* addf = must(add.finish());

    FunctionBuilder c("main.f", 0, 1);
    c.slots(6);
    c.ax(Op::New, 1, ptr(types().int_t));
    c.abx(Op::MakeClosure, 2, 1, ptr(addf));
    c.load_int(5, 1);
    Label top = c.new_label(), out = c.new_label();
    c.bind(top);
    c.jump_cmp(Op::JumpGeSImm, 5, 4, out);
    c.ab(Op::Move, 3, 2);  // R3 = closure, R4 = argument i
    c.ab(Op::Move, 4, 5);
    c.ab(Op::Defer, 3, 1);
    c.abc(Op::AddImm, 5, 5, 1);
    c.jump(top);
    c.bind(out);
    epilogue(c, 1);
    auto r = run(must(c.finish()));
    ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
    EXPECT_EQ(r.results[0], 321u);
}

// func g() (r int) {
//     defer func() { if e := recover(); e != nil { r = len(e.(string)) } }()
//     panic("boom!")
// }
TEST(Panic, RecoverInADeferredCallStopsThePanic) {
    FunctionBuilder d("main.g.func1", 0, 0);
    d.captures(1);
    d.slots(6);
    d.a(Op::Recover, 0);
    Label nilv = d.new_label();
    d.jump_if(Op::JumpIfNot, 0, nilv);
    d.abx(Op::TypeAssert, 2, 0, ptr(new_assert_site(nullptr, types().string_t)));
    d.abc(Op::LoadCapture, 4, 0, 1);
    d.abc(Op::Store64, 4, 3, 0);  // r = len
    d.bind(nilv);
    d.ab(Op::Return, 0, 0);
    Function* df = must(d.finish());

    FunctionBuilder b("main.g", 0, 1);
    b.slots(6);
    b.ax(Op::New, 1, ptr(types().int_t));
    b.abx(Op::MakeClosure, 2, 1, ptr(df));
    b.ab(Op::Defer, 2, 0);
    load_string_iface(b, 2, 4, "boom!");
    b.a(Op::Panic, 2);
    epilogue(b, 1);
    auto r = run(must(b.finish()));
    ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
    EXPECT_EQ(r.results[0], 5u);
}

// recover() called by a function the deferred call calls, not by the
// deferred call itself, returns nil and the panic goes on.
TEST(Panic, RecoverOnlyWorksDirectlyInTheDeferredCall) {
    FunctionBuilder h("main.helper", 0, 0);
    h.slots(2);
    h.a(Op::Recover, 0);
    h.ab(Op::Return, 0, 0);
    Function* helper = must(h.finish());
    FunctionBuilder d("main.f.func1", 0, 0);
    d.slots(2);
    d.call(0, helper);
    d.ab(Op::Return, 0, 0);
    Function* df = must(d.finish());

    FunctionBuilder b("main.f", 0, 0);
    b.slots(4);
    b.ax(Op::FuncValue, 0, ptr(df));
    b.ab(Op::Defer, 0, 0);
    load_string_iface(b, 0, 2, "not recovered");
    b.a(Op::Panic, 0);
    b.recover_point();
    b.op(Op::RunDefers);
    b.ab(Op::Return, 0, 0);
    auto r = run(must(b.finish()));
    ASSERT_EQ(r.exit, Exit::Panicked);
    EXPECT_EQ(r.panic, "not recovered");

    // Without a panic, recover returns nil.
    FunctionBuilder n("main.norecover", 0, 2);
    n.a(Op::Recover, 0);
    n.ab(Op::Return, 0, 2);
    auto nr = run(must(n.finish()));
    EXPECT_EQ(nr.results[0], 0u);
    EXPECT_EQ(nr.results[1], 0u);
}

// defer func() { panic("second") }(); panic("first")  and
// defer func() { panic(recover()) }(); panic("first")
TEST(Panic, PanicsInDeferredCallsChain) {
    FunctionBuilder d("main.f.func1", 0, 0);
    d.slots(4);
    load_string_iface(d, 0, 2, "second");
    d.a(Op::Panic, 0);
    Function* second = must(d.finish());
    FunctionBuilder rp("main.f.func2", 0, 0);
    rp.slots(2);
    rp.a(Op::Recover, 0);
    rp.a(Op::Panic, 0);
    Function* repanic = must(rp.finish());

    for (auto [deferred, want] : {std::pair{second, "first\n\tpanic: second"},
                                  std::pair{repanic, "first [recovered]\n\tpanic: first"}}) {
        FunctionBuilder b("main.f", 0, 0);
        b.slots(4);
        b.ax(Op::FuncValue, 0, ptr(deferred));
        b.ab(Op::Defer, 0, 0);
        load_string_iface(b, 0, 2, "first");
        b.a(Op::Panic, 0);
        b.recover_point();
        b.op(Op::RunDefers);
        b.ab(Op::Return, 0, 0);
        auto r = run(must(b.finish()));
        ASSERT_EQ(r.exit, Exit::Panicked);
        EXPECT_EQ(r.panic, want);
    }
}

// A panic raised inside a deferred call and recovered there leaves the
// first panic running; a recovery further out ends both.
TEST(Panic, NestedPanicRecoveredInsideTheDeferredCall) {
    // inner(): defer func() { recover() }(); panic("inner")
    FunctionBuilder rc("main.rec", 0, 0);
    rc.slots(2);
    rc.a(Op::Recover, 0);
    rc.ab(Op::Return, 0, 0);
    Function* rec = must(rc.finish());
    FunctionBuilder in("main.inner", 0, 0);
    in.slots(4);
    in.ax(Op::FuncValue, 0, ptr(rec));
    in.ab(Op::Defer, 0, 0);
    load_string_iface(in, 0, 2, "inner");
    in.a(Op::Panic, 0);
    in.recover_point();
    in.op(Op::RunDefers);
    in.ab(Op::Return, 0, 0);
    Function* inner = must(in.finish());
    // deferred call of f: calls inner() (which recovers its own panic)
    FunctionBuilder d("main.f.func1", 0, 0);
    d.slots(1);
    d.call(0, inner);
    d.ab(Op::Return, 0, 0);
    Function* df = must(d.finish());

    FunctionBuilder b("main.f", 0, 0);
    b.slots(4);
    b.ax(Op::FuncValue, 0, ptr(df));
    b.ab(Op::Defer, 0, 0);
    load_string_iface(b, 0, 2, "outer");
    b.a(Op::Panic, 0);
    b.recover_point();
    b.op(Op::RunDefers);
    b.ab(Op::Return, 0, 0);
    auto r = run(must(b.finish()));
    ASSERT_EQ(r.exit, Exit::Panicked);
    EXPECT_EQ(r.panic, "outer");

    // With f's own recovering deferred call deferred first (so it runs last),
    // both panics are over and f returns normally.
    FunctionBuilder b2("main.f2", 0, 0);
    b2.slots(4);
    b2.ax(Op::FuncValue, 0, ptr(rec));
    b2.ab(Op::Defer, 0, 0);
    b2.ax(Op::FuncValue, 0, ptr(df));
    b2.ab(Op::Defer, 0, 0);
    load_string_iface(b2, 0, 2, "outer");
    b2.a(Op::Panic, 0);
    b2.recover_point();
    b2.op(Op::RunDefers);
    b2.ab(Op::Return, 0, 0);
    auto r2 = run(must(b2.finish()));
    EXPECT_EQ(r2.exit, Exit::Returned) << r2.panic;
}

// A run-time error is recovered as an error whose Error() gives Go's text.
TEST(Panic, RecoveredRuntimeErrorHasItsErrorMethod) {
    static go::String got;
    FunctionBuilder d("main.f.func1", 0, 0);
    d.slots(4);
    d.a(Op::Recover, 0);
    d.abx(Op::CallIface, 2, 0, ptr(new_method_site("Error")));
    d.ax(Op::LoadImm, 0, ptr(&got));
    d.abc(Op::Store64, 0, 2, 0);
    d.abc(Op::Store64, 0, 3, 8);
    d.ab(Op::Return, 0, 0);
    Function* df = must(d.finish());

    FunctionBuilder b("main.f", 2, 0);
    b.slots(4);
    b.ax(Op::FuncValue, 2, ptr(df));
    b.ab(Op::Defer, 2, 0);
    b.abc(Op::DivS, 0, 0, 1);
    b.recover_point();
    b.op(Op::RunDefers);
    b.ab(Op::Return, 0, 0);
    auto r = run(must(b.finish()), {1, 0});
    ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
    EXPECT_EQ(got.view(), "runtime error: integer divide by zero");
}

TEST(Panic, GoexitRunsDeferredCallsAndCannotBeRecovered) {
    static std::int64_t ran = 0;
    static Word recovered = 1;
    ran = 0;
    FunctionBuilder d("main.f.func1", 0, 0);
    d.slots(3);
    d.a(Op::Recover, 0);
    d.ax(Op::LoadImm, 2, ptr(&recovered));
    d.abc(Op::Store64, 2, 0, 0);
    d.ax(Op::LoadImm, 2, ptr(&ran));
    d.load_int(1, 1);
    d.abc(Op::Store64, 2, 1, 0);
    d.ab(Op::Return, 0, 0);
    Function* df = must(d.finish());
    FunctionBuilder b("main.f", 0, 0);
    b.slots(2);
    b.ax(Op::FuncValue, 0, ptr(df));
    b.ab(Op::Defer, 0, 0);
    b.op(Op::Goexit);
    b.recover_point();
    b.op(Op::RunDefers);
    b.ab(Op::Return, 0, 0);
    auto r = run(must(b.finish()));
    EXPECT_EQ(r.exit, Exit::Goexit);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(recovered, 0u);
}

// runtime.Goexit whose deferred call panics, recovered further out: the
// goroutine still ends (Exit::Goexit), after the remaining deferred calls.
TEST(Panic, RecoveredPanicDuringGoexitStillEndsTheGoroutine) {
    static std::int64_t last = 0;
    last = 0;
    FunctionBuilder pd("main.f.func1", 0, 0);
    pd.slots(4);
    load_string_iface(pd, 0, 2, "during goexit");
    pd.a(Op::Panic, 0);
    Function* panicking = must(pd.finish());
    FunctionBuilder rc("main.rec", 0, 0);
    rc.slots(2);
    rc.a(Op::Recover, 0);
    rc.ab(Op::Return, 0, 0);
    Function* rec = must(rc.finish());
    FunctionBuilder mk("main.mark", 0, 0);
    mk.slots(2);
    mk.ax(Op::LoadImm, 0, ptr(&last));
    mk.load_int(1, 1);
    mk.abc(Op::Store64, 0, 1, 0);
    mk.ab(Op::Return, 0, 0);
    Function* mark = must(mk.finish());
    // inner: defer panicking(); Goexit()
    FunctionBuilder in("main.inner", 0, 0);
    in.slots(2);
    in.ax(Op::FuncValue, 0, ptr(panicking));
    in.ab(Op::Defer, 0, 0);
    in.op(Op::Goexit);
    in.recover_point();
    in.op(Op::RunDefers);
    in.ab(Op::Return, 0, 0);
    Function* inner = must(in.finish());
    // outer: defer mark(); defer rec(); inner()
    FunctionBuilder b("main.outer", 0, 0);
    b.slots(2);
    b.ax(Op::FuncValue, 0, ptr(mark));
    b.ab(Op::Defer, 0, 0);
    b.ax(Op::FuncValue, 0, ptr(rec));
    b.ab(Op::Defer, 0, 0);
    b.call(1, inner);
    b.recover_point();
    b.op(Op::RunDefers);
    b.ab(Op::Return, 0, 0);
    auto r = run(must(b.finish()));
    EXPECT_EQ(r.exit, Exit::Goexit);
    EXPECT_EQ(last, 1);
}

// A host function that throws go::Panic (as runtime code does) panics in
// the calling script function, where a deferred call recovers it.
void host_thrower(HostCall&) { go::raise(go::ErrorCode::NilMapAssign); }

// A host function calling back into a script function that panics.
void host_callback(HostCall& call) {
    auto* target = reinterpret_cast<const Closure*>(call.args()[0]);
    Word res[1];
    Exit e = call_function(*call.stack, target, nullptr, 0, res, 0);
    if (e != Exit::Returned) return;  // the panic goes on in the caller
    call.results()[0] = 1;
}

TEST(Panic, PanicsCrossHostFunctionsAndNestedCalls) {
    FunctionBuilder rc("main.rec", 0, 0);
    rc.slots(4);
    rc.a(Op::Recover, 0);
    rc.ab(Op::Return, 0, 0);
    Function* rec = must(rc.finish());

    Function* thrower = new_host_function("main.thrower", &host_thrower, 0, 0);
    FunctionBuilder b("main.f", 0, 1);
    b.slots(4);
    b.ax(Op::FuncValue, 1, ptr(rec));
    b.ab(Op::Defer, 1, 0);
    b.call(1, thrower);
    b.load_int(0, 7);  // not reached
    b.recover_point();
    b.op(Op::RunDefers);
    b.ab(Op::Return, 0, 1);
    auto r = run(must(b.finish()));
    ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
    EXPECT_EQ(r.results[0], 0u);

    // Unrecovered: the error text is the runtime's.
    FunctionBuilder u("main.u", 0, 0);
    u.call(0, thrower);
    u.ab(Op::Return, 0, 0);
    EXPECT_EQ(run(must(u.finish())).panic, "assignment to entry in nil map");

    // script -> host -> script that panics: the outer script's deferred call
    // recovers, the host's result is never written.
    FunctionBuilder p("main.panicker", 0, 0);
    p.slots(4);
    load_string_iface(p, 0, 2, "from callback");
    p.a(Op::Panic, 0);
    Function* panicker = must(p.finish());
    Function* cb = new_host_function("main.callback", &host_callback, 1, 1);
    FunctionBuilder o("main.outer", 0, 1);
    o.slots(4);
    o.ax(Op::FuncValue, 1, ptr(rec));
    o.ab(Op::Defer, 1, 0);
    o.ax(Op::FuncValue, 1, ptr(panicker));
    o.call(1, cb);
    o.ab(Op::Move, 0, 1);
    o.recover_point();
    o.op(Op::RunDefers);
    o.ab(Op::Return, 0, 1);
    auto ro = run(must(o.finish()));
    ASSERT_EQ(ro.exit, Exit::Returned) << ro.panic;
    EXPECT_EQ(ro.results[0], 0u);
}

TEST(Panic, TextOfPanicValues) {
    Stack* st = Stack::create();
    go::Type* named_int = testing::basic_type(go::Kind::Int, 8, "main.T", true);
    go::Type* named_str = testing::basic_type(go::Kind::String, 16, "main.S", true);
    go::Type* f64 = testing::basic_type(go::Kind::Float64, 8, "float64");
    std::int64_t five = 5;
    double f = 1.5;
    go::String x = go::String::from("x");
    EXPECT_EQ(panic_value_text(*st, {}), "nil");
    EXPECT_EQ(panic_value_text(*st, go::Interface::box(types().int_t, &five)), "5");
    EXPECT_EQ(panic_value_text(*st, go::Interface::box(named_int, &five)), "main.T(5)");
    EXPECT_EQ(panic_value_text(*st, go::Interface::box(named_str, &x)), "main.S(\"x\")");
    EXPECT_EQ(panic_value_text(*st, go::Interface::box(f64, &f)), "+1.500000e+000");
    install_error_methods();
    EXPECT_EQ(panic_value_text(*st, bounds_error(BoundsCode::Index, 5, 3)),
              "runtime error: index out of range [5] with length 3");
}

}  // namespace
}  // namespace goi::vm
