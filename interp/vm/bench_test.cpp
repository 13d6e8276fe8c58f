// Speed of the dispatch loop on hand-assembled programs beside the same
// programs in compiled C++, measured in the same run and reported as a ratio.
// Disabled by default (timings are no unit test); run with
//   goi_vm_test --gtest_also_run_disabled_tests --gtest_filter='VmBench.*'
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "interp/vm/builder.h"
#include "interp/vm/methods.h"
#include "interp/vm/test_support.h"

namespace goi::vm {
namespace {

using testing::must;
using testing::run;

[[gnu::noinline]] std::int64_t fib_ref(std::int64_t n) {
    return n < 2 ? n : fib_ref(n - 1) + fib_ref(n - 2);
}

[[gnu::noinline]] std::int64_t loops_ref(std::int64_t n) {
    std::int64_t sum = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        for (std::int64_t j = 0; j < n; ++j) {
            sum += i ^ j;
            asm volatile("" : "+r"(sum));  // keep the loop a loop, as Go compiles it
        }
    }
    return sum;
}

template <typename Fn>
double seconds(Fn&& fn) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

Function* fib_fn() {
    FunctionBuilder b("main.fib", 1, 1);
    b.slots(3);
    Label rec = b.new_label();
    b.jump_cmp(Op::JumpGeSImm, 0, 2, rec);
    b.ab(Op::Return, 0, 1);
    b.bind(rec);
    b.abc(Op::AddImm, 1, 0, static_cast<std::uint16_t>(-1));
    b.call(1, b.function());
    b.abc(Op::AddImm, 2, 0, static_cast<std::uint16_t>(-2));
    b.call(2, b.function());
    b.abc(Op::Add, 0, 1, 2);
    b.ab(Op::Return, 0, 1);
    return must(b.finish());
}

// The loop shape the compiler emits for `for i := 0; i < n; i++`: the test
// at the bottom, fused with the increment.
Function* loops_fn() {
    FunctionBuilder b("main.loops", 1, 1);
    b.slots(5);
    b.load_int(1, 0);
    b.load_int(2, 0);
    Label outer = b.new_label(), inner = b.new_label(), done = b.new_label(), next = b.new_label();
    b.jump_cmp(Op::JumpLeS, 0, 2, done);
    b.bind(outer);
    b.load_int(3, 0);
    b.jump_cmp(Op::JumpLeS, 0, 3, next);
    b.bind(inner);
    b.abc(Op::Xor, 4, 2, 3);
    b.abc(Op::Add, 1, 1, 4);
    b.inc_jump(Op::IncJumpLtS, 3, 0, 1, inner);
    b.bind(next);
    b.inc_jump(Op::IncJumpLtS, 2, 0, 1, outer);
    b.bind(done);
    b.ab(Op::Return, 1, 1);
    return must(b.finish());
}

TEST(VmBench, DISABLED_Fib30) {
    Function* fn = fib_fn();
    std::int64_t want = 0;
    double ref = seconds([&] { want = fib_ref(30); });
    testing::RunResult r;
    double vm = seconds([&] { r = run(fn, {30}); });
    ASSERT_EQ(static_cast<std::int64_t>(r.results[0]), want);
    std::printf("fib(30): vm %.3fs, C++ %.3fs, ratio %.1f\n", vm, ref, vm / ref);
}

TEST(VmBench, DISABLED_NestedLoops) {
    Function* fn = loops_fn();
    std::int64_t want = 0;
    double ref = seconds([&] { want = loops_ref(5000); });
    testing::RunResult r;
    double vm = seconds([&] { r = run(fn, {5000}); });
    ASSERT_EQ(static_cast<std::int64_t>(r.results[0]), want);
    std::printf("loops(5000): vm %.3fs, C++ %.3fs, ratio %.1f\n", vm, ref, vm / ref);
}

[[gnu::noinline]] std::int64_t add_ref(std::int64_t x, std::int64_t k) { return x + k; }

// s := 0; for i := 0; i < n; i++ { s = f(s) } with f := func(x int) int { return x + k }
TEST(VmBench, DISABLED_ClosureCalls) {
    FunctionBuilder f("main.f", 1, 1);
    f.captures(1);
    f.slots(2);
    f.abc(Op::LoadCapture, 1, 0, 1);
    f.abc(Op::Add, 0, 0, 1);
    f.ab(Op::Return, 0, 1);
    Function* ff = must(f.finish());
    FunctionBuilder b("main.loop", 1, 1);
    b.slots(6);
    b.load_int(1, 3);
    b.abx(Op::MakeClosure, 2, 1, reinterpret_cast<Word>(ff));
    b.load_int(3, 0);  // s
    b.load_int(4, 0);  // i
    Label top = b.new_label();
    b.bind(top);
    b.ab(Op::Move, 5, 3);
    b.ab(Op::CallClosure, 5, 2);
    b.ab(Op::Move, 3, 5);
    b.inc_jump(Op::IncJumpLtS, 4, 0, 1, top);
    b.ab(Op::Return, 3, 1);
    Function* fn = must(b.finish());
    constexpr std::int64_t n = 10000000;
    std::int64_t want = 0;
    double ref = seconds([&] {
        for (std::int64_t i = 0; i < n; ++i) want = add_ref(want, 3);
    });
    testing::RunResult r;
    double vm = seconds([&] { r = run(fn, {n}); });
    ASSERT_EQ(static_cast<std::int64_t>(r.results[0]), want);
    std::printf("closure calls (1e7): vm %.3fs, C++ %.3fs, ratio %.1f\n", vm, ref, vm / ref);
}

struct Adder {
    virtual ~Adder() = default;
    virtual std::int64_t add(std::int64_t x) const = 0;
};
struct AddK : Adder {
    std::int64_t k;
    explicit AddK(std::int64_t v) : k(v) {}
    std::int64_t add(std::int64_t x) const override { return x + k; }
};

// s := 0; for i := 0; i < n; i++ { s = v.Add(s) } with v an interface
// holding a *T whose Add adds T's field.
TEST(VmBench, DISABLED_InterfaceCalls) {
    go::Type* t = testing::basic_type(go::Kind::Pointer, 8, "*main.T");
    FunctionBuilder m("main.(*T).Add", 2, 1);
    m.slots(3);
    m.abc(Op::Load64, 2, 0, 0);
    m.abc(Op::Add, 0, 1, 2);
    m.ab(Op::Return, 0, 1);
    go::Method meth;
    meth.name = "Add";
    meth.fn = must(m.finish());
    t->methods = make_method_table(&meth, 1);
    static std::int64_t field = 3;
    MethodSite* site = new_method_site("Add");
    FunctionBuilder b("main.loop", 1, 1);
    b.slots(8);
    b.ax(Op::LoadImm, 1, reinterpret_cast<Word>(&field));
    b.abx(Op::MakeIface, 2, 1, reinterpret_cast<Word>(t));
    b.load_int(4, 0);  // s
    b.load_int(5, 0);  // i
    Label top = b.new_label();
    b.bind(top);
    b.ab(Op::Move, 7, 4);
    b.abx(Op::CallIface, 6, 2, reinterpret_cast<Word>(site));
    b.ab(Op::Move, 4, 6);
    b.inc_jump(Op::IncJumpLtS, 5, 0, 1, top);
    b.ab(Op::Return, 4, 1);
    Function* fn = must(b.finish());
    constexpr std::int64_t n = 10000000;
    AddK impl(3);
    const Adder* volatile a = &impl;
    std::int64_t want = 0;
    double ref = seconds([&] {
        for (std::int64_t i = 0; i < n; ++i) want = a->add(want);
    });
    testing::RunResult r;
    double vm = seconds([&] { r = run(fn, {n}); });
    ASSERT_EQ(static_cast<std::int64_t>(r.results[0]), want);
    std::printf("interface calls (1e7): vm %.3fs, C++ %.3fs, ratio %.1f\n", vm, ref, vm / ref);
}

}  // namespace
}  // namespace goi::vm
