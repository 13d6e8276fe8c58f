// Hand-assembled programs run by the dispatch loop: arithmetic with Go's
// wrap-around and shift rules, conversions as compiled Go gives them, calls,
// recursion, loops, closures, strings, slices and interfaces.
#include "interp/vm/interpreter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "interp/runtime/strings.h"
#include "interp/vm/builder.h"
#include "interp/vm/methods.h"
#include "interp/vm/slice_mode.h"
#include "interp/vm/test_support.h"

namespace goi::vm {
namespace {

using testing::must;
using testing::run;
using testing::s;

// R[0] := op(R[0], R[1]), then an optional narrowing op.
Function* binary(Op op, Op narrow = Op::Nop) {
    // The two parameter words arrive in R0 and R1, and the op writes its result over R0, so the
    // single returned word is the one Return takes from slot 0.
    FunctionBuilder b("bin", 2, 1);
    b.abc(op, 0, 0, 1);
    // Arithmetic works on the full 64-bit register, so a smaller Go type needs a second op to
    // wrap. For int8, 127 + 1 gives 128 in the register and Sext8 turns it into -128. Nop means
    // the type is 64 bits wide and nothing is emitted.
    if (narrow != Op::Nop) b.ab(narrow, 0, 0);
    b.ab(Op::Return, 0, 1);
    return must(b.finish());
}

Function* unary(Op op) {
    FunctionBuilder b("un", 1, 1);
    b.ab(op, 0, 0);
    b.ab(Op::Return, 0, 1);
    return must(b.finish());
}

Word W(std::int64_t v) { return static_cast<Word>(v); }
Word F(double d) { return std::bit_cast<Word>(d); }
// Going through uint32_t zero-extends the bits, so a float32 sits in the low half of its register
// with the upper half clear. The float tests below check that results keep this form.
Word F32(float f) { return std::bit_cast<std::uint32_t>(f); }

// One row of the integer table. b and c are the words put in R0 and R1, and want is the whole
// 64-bit register expected afterwards, so a narrow result must also be extended correctly and not
// just have the right low bits.
struct BinCase {
    const char* what;
    Op op;
    Op narrow;
    Word b, c, want;
};

TEST(Interpreter, IntegerArithmeticWrapsAsGo) {
    // Some rows depend on reading a word as unsigned. W(-1) as a shift count is 2^64 - 1, so the
    // shift yields 0, and W(-1) divided by 2 with DivU is 2^63 - 1. In the uint32 row, 0x10000 *
    // 0x10000 is 2^32, whose low 32 bits are 0.
    const BinCase cases[] = {
        {"int64 add wraps", Op::Add, Op::Nop, W(INT64_MAX), W(1), W(INT64_MIN)},
        {"int8 add wraps", Op::Add, Op::Sext8, W(127), W(1), W(-128)},
        {"uint8 add wraps", Op::Add, Op::Zext8, W(255), W(1), W(0)},
        {"int16 sub wraps", Op::Sub, Op::Sext16, W(-32768), W(1), W(32767)},
        {"uint32 mul wraps", Op::Mul, Op::Zext32, W(0x10000), W(0x10000), W(0)},
        {"int32 mul wraps", Op::Mul, Op::Sext32, W(0x40000000), W(2), W(INT32_MIN)},
        {"MinInt64 / -1", Op::DivS, Op::Nop, W(INT64_MIN), W(-1), W(INT64_MIN)},
        {"MinInt64 % -1", Op::RemS, Op::Nop, W(INT64_MIN), W(-1), W(0)},
        {"int8 -128 / -1", Op::DivS, Op::Sext8, W(-128), W(-1), W(-128)},
        {"truncated division", Op::DivS, Op::Nop, W(-7), W(2), W(-3)},
        {"remainder sign follows dividend", Op::RemS, Op::Nop, W(-7), W(2), W(-1)},
        {"unsigned division", Op::DivU, Op::Nop, W(-1), W(2), W(INT64_MAX)},
        {"and not", Op::AndNot, Op::Nop, W(0b1111), W(0b0101), W(0b1010)},
        {"shl by 64 is 0", Op::Shl, Op::Nop, W(1), W(64), W(0)},
        {"shl by huge count is 0", Op::Shl, Op::Nop, W(1), W(-1), W(0)},
        {"int8 shl past width", Op::Shl, Op::Sext8, W(1), W(8), W(0)},
        {"int8 shl into sign", Op::Shl, Op::Sext8, W(1), W(7), W(-128)},
        {"signed shr sign-fills", Op::ShrS, Op::Nop, W(-8), W(100), W(-1)},
        {"signed shr", Op::ShrS, Op::Nop, W(-8), W(1), W(-4)},
        {"unsigned shr by 64 is 0", Op::ShrU, Op::Nop, W(-1), W(64), W(0)},
        {"uint8 shr", Op::ShrU, Op::Nop, W(0x80), W(7), W(1)},
        {"signed compare", Op::LtS, Op::Nop, W(-1), W(0), 1},
        {"unsigned compare", Op::LtU, Op::Nop, W(-1), W(0), 0},
    };
    for (const BinCase& c : cases) {
        // The operands go in as run-time arguments rather than constants. The exit is asserted
        // first because results[0] means something only after a normal return; the panic text is
        // printed to explain a failure.
        auto r = run(binary(c.op, c.narrow), {c.b, c.c});
        ASSERT_EQ(r.exit, Exit::Returned) << c.what << ": " << r.panic;
        EXPECT_EQ(s(r.results[0]), s(c.want)) << c.what;
    }
}

TEST(Interpreter, IntegerRunTimeErrors) {
    struct Case {
        Op op;
        Word b, c;
        const char* text;
    } cases[] = {
        {Op::DivS, W(1), W(0), "runtime error: integer divide by zero"},
        {Op::RemU, W(1), W(0), "runtime error: integer divide by zero"},
    };
    for (const Case& c : cases) {
        auto r = run(binary(c.op), {c.b, c.c});
        ASSERT_EQ(r.exit, Exit::Panicked);
        EXPECT_EQ(r.panic, c.text);
    }
    // Go panics on a negative signed shift count, but Shl itself reads the count as unsigned and
    // would give 0 for -1. CheckShift on R1 therefore has to come before Shl. With a count of 3 it
    // passes and 1 << 3 is 8.
    FunctionBuilder b("shift", 2, 1);
    b.a(Op::CheckShift, 1);
    b.abc(Op::Shl, 0, 0, 1);
    b.ab(Op::Return, 0, 1);
    Function* fn = must(b.finish());
    EXPECT_EQ(run(fn, {1, W(3)}).results[0], 8u);
    auto r = run(fn, {1, W(-1)});
    ASSERT_EQ(r.exit, Exit::Panicked);
    EXPECT_EQ(r.panic, "runtime error: negative shift amount");
}

TEST(Interpreter, FloatToIntegerConversionsMatchCompiledGo) {
    // Expected values printed by compiled Go on amd64; to narrow kinds the
    // compiler uses the 32-bit conversion for int8..int32/uint8/uint16 and the
    // 64-bit one for uint32.
    struct Case {
        // The columns are the source value and the expected result per target kind. 300.7
        // truncates to 300, whose low byte is 44. 3e9 does not fit int32, so the 32-bit conversion
        // gives INT32_MIN, whose low byte is 0, while the 64-bit route still yields 3000000000 for
        // uint32.
        double f;
        std::int64_t i64;
        std::int64_t i32;
        std::int64_t i8;
        std::uint64_t u64;
        std::uint64_t u32;
        std::uint64_t u8;
    } cases[] = {
        {1.9, 1, 1, 1, 1, 1, 1},
        {-1.9, -1, -1, -1, 18446744073709551615u, 4294967295u, 255},
        {1e300, INT64_MIN, INT32_MIN, 0, 9223372036854775808u, 0, 0},
        {-1e300, INT64_MIN, INT32_MIN, 0, 9223372036854775808u, 0, 0},
        {NAN, INT64_MIN, INT32_MIN, 0, 9223372036854775808u, 0, 0},
        {3e9, 3000000000, INT32_MIN, 0, 3000000000u, 3000000000u, 0},
        {-3e9, -3000000000, INT32_MIN, 0, 18446744070709551616u, 1294967296u, 0},
        {1.8446744073709552e19, INT64_MIN, INT32_MIN, 0, 9223372036854775808u, 0, 0},
        {9.3e18, INT64_MIN, INT32_MIN, 0, 9300000000000000000u, 0, 0},
        {300.7, 300, 300, 44, 300, 300, 44},
        {-200.2, -200, -200, 56, 18446744073709551416u, 4294967096u, 56},
    };
    // One argument comes in, but six words go out, so the frame is widened to six slots. The
    // results are int64 in R0, uint8 in R1, int32 in R2, int8 in R3, uint64 in R4 and uint32 in
    // R5.
    FunctionBuilder b("conv", 1, 6);
    b.slots(6);
    b.ab(Op::CvtF64S32, 2, 0);
    b.ab(Op::CvtF64S32, 3, 0);
    b.ab(Op::Sext8, 3, 3);
    b.ab(Op::CvtF64U64, 4, 0);
    b.ab(Op::CvtF64S64, 5, 0);
    // The uint32 result is the low half of the 64-bit conversion. For -3e9 that is 2^32 -
    // 3000000000 = 1294967296, where the 32-bit conversion would have lost the value.
    b.ab(Op::Zext32, 5, 5);
    b.ab(Op::CvtF64S32, 1, 0);
    b.ab(Op::Zext8, 1, 1);
    // R0 holds the source that the other conversions read, so it must be overwritten last. Moving
    // this line up would feed an integer's bits to the conversions after it.
    b.ab(Op::CvtF64S64, 0, 0);
    b.ab(Op::Return, 0, 6);
    Function* fn = must(b.finish());
    for (const Case& c : cases) {
        auto r = run(fn, {F(c.f)});
        ASSERT_EQ(r.exit, Exit::Returned);
        EXPECT_EQ(s(r.results[0]), c.i64) << c.f;
        EXPECT_EQ(r.results[1], c.u8) << c.f;
        EXPECT_EQ(s(r.results[2]), c.i32) << c.f;
        EXPECT_EQ(s(r.results[3]), c.i8) << c.f;
        EXPECT_EQ(r.results[4], c.u64) << c.f;
        EXPECT_EQ(r.results[5], c.u32) << c.f;
    }
}

TEST(Interpreter, FloatArithmeticAndConversions) {
    // Float division by zero is not a run-time error in Go: 1/0 gives +Inf and the function
    // returns normally, unlike the integer division tested above.
    EXPECT_EQ(std::bit_cast<double>(run(binary(Op::DivF64), {F(1), F(0)}).results[0]), INFINITY);
    EXPECT_EQ(run(binary(Op::EqF64), {F(NAN), F(NAN)}).results[0], 0u);
    EXPECT_EQ(run(binary(Op::NeF64), {F(NAN), F(NAN)}).results[0], 1u);
    // float32 arithmetic rounds to single precision at each step.
    Word r = run(binary(Op::AddF32), {F32(16777216.0f), F32(1.0f)}).results[0];
    // 16777216 is 2^24, above which float32 values are 2 apart. The exact sum 16777217 lies
    // halfway between two of them and rounds to the even one, so adding 1 changes nothing.
    EXPECT_EQ(std::bit_cast<float>(static_cast<std::uint32_t>(r)), 16777216.0f);
    EXPECT_EQ(r >> 32, 0u) << "float32 keeps the upper half clear";
    // Negation must flip the sign bit: computing 0 - x would give +0 for x = 0. Since -0.0 == 0.0,
    // only signbit can tell the two apart.
    Word neg = run(unary(Op::NegF64), {F(0.0)}).results[0];
    EXPECT_TRUE(std::signbit(std::bit_cast<double>(neg)));
    // The same word read as signed would be -1. Read as unsigned it is 2^64 - 1, which double
    // cannot hold exactly and which rounds up to 2^64.
    EXPECT_EQ(std::bit_cast<double>(run(unary(Op::CvtU64F64), {W(-1)}).results[0]), 18446744073709551616.0);
    EXPECT_EQ(std::bit_cast<double>(run(unary(Op::CvtS64F64), {W(-3)}).results[0]), -3.0);
}

TEST(Interpreter, FloatMinMaxFollowGo) {
    auto min = [](double a, double b) {
        return std::bit_cast<double>(run(binary(Op::MinF64), {F(a), F(b)}).results[0]);
    };
    auto max = [](double a, double b) {
        return std::bit_cast<double>(run(binary(Op::MaxF64), {F(a), F(b)}).results[0]);
    };
    EXPECT_EQ(min(1, 2), 1);
    EXPECT_EQ(max(1, 2), 2);
    // A NaN operand wins in either position, which a plain a < b ? a : b would not guarantee,
    // because comparisons with NaN are false.
    EXPECT_TRUE(std::isnan(min(NAN, 1)));
    EXPECT_TRUE(std::isnan(max(1, NAN)));
    // The two zeros compare equal, so the result is judged by its sign bit: min has to prefer -0.0
    // and max +0.0.
    EXPECT_TRUE(std::signbit(min(0.0, -0.0)));
    EXPECT_FALSE(std::signbit(max(-0.0, 0.0)));
}

TEST(Interpreter, ComplexDivisionFollowsGo) {
    // A complex128 takes two slots, real part first. The dividend is R0:2 and the divisor R2:2,
    // and the quotient replaces the dividend.
    FunctionBuilder b("cdiv", 4, 2);
    b.abc(Op::DivC128, 0, 0, 2);
    b.ab(Op::Return, 0, 2);
    Function* fn = must(b.finish());
    auto div = [&](double a, double bb, double c, double d) {
        auto r = run(fn, {F(a), F(bb), F(c), F(d)});
        return std::pair(std::bit_cast<double>(r.results[0]), std::bit_cast<double>(r.results[1]));
    };
    using P = std::pair<double, double>;
    EXPECT_EQ(div(1, 2, 0, 0), P(INFINITY, INFINITY));
    EXPECT_EQ(div(INFINITY, 1, 2, 3), P(INFINITY, -INFINITY));
    // The ordinary finite case: (1+2i)/(3+4i) has the denominator 9 + 16 = 25, so the real part is
    // (3 + 8)/25 = 0.44 and the imaginary part (6 - 4)/25 = 0.08. These are compared with a
    // tolerance, as the steps may round.
    auto q = div(1, 2, 3, 4);
    EXPECT_DOUBLE_EQ(q.first, 0.44);
    EXPECT_DOUBLE_EQ(q.second, 0.08);
}

// func fib(n int) int { if n < 2 { return n }; return fib(n-1) + fib(n-2) }
Function* make_fib() {
    FunctionBuilder b("main.fib", 1, 1);
    // R0 keeps n for the whole call, R1 holds the first argument and then fib(n-1), and R2 does
    // the same for fib(n-2).
    b.slots(3);
    Label rec = b.new_label();
    // The test is the reverse of the Go condition: it jumps to the recursive part when n >= 2 and
    // falls through to return n itself otherwise.
    b.jump_cmp(Op::JumpGeSImm, 0, 2, rec);
    b.ab(Op::Return, 0, 1);
    b.bind(rec);
    // The immediate operand is a 16-bit unsigned field, so -1 is passed as 65535 and has to be
    // read back as signed for this to be n - 1.
    b.abc(Op::AddImm, 1, 0, static_cast<std::uint16_t>(-1));
    // A call names the slot where its arguments start, and the results come back in the same
    // place, so R1 goes from n - 1 to fib(n-1). b.function() gives the function still being built,
    // which lets it call itself before finish().
    b.call(1, b.function());
    b.abc(Op::AddImm, 2, 0, static_cast<std::uint16_t>(-2));
    // The second call starts at slot 2, above R1, so the first result survives until the Add.
    b.call(2, b.function());
    b.abc(Op::Add, 0, 1, 2);
    b.ab(Op::Return, 0, 1);
    return must(b.finish());
}

TEST(Interpreter, RecursiveFib) {
    Function* fib = make_fib();
    EXPECT_EQ(run(fib, {20}).results[0], 6765u);
    EXPECT_EQ(run(fib, {1}).results[0], 1u);
}

// func depth(n int) int { if n == 0 { return 0 }; return depth(n-1) + 1 }
TEST(Interpreter, RecursionAMillionDeep) {
    FunctionBuilder b("main.depth", 1, 1);
    b.slots(2);
    Label rec = b.new_label();
    // JumpIf is taken for a nonzero word, so n itself serves as the condition. At n == 0 the code
    // falls through and returns R0, which is already the 0 wanted.
    b.jump_if(Op::JumpIf, 0, rec);
    b.ab(Op::Return, 0, 1);
    b.bind(rec);
    b.abc(Op::AddImm, 1, 0, static_cast<std::uint16_t>(-1));
    b.call(1, b.function());
    // The addition happens after the call returns, so every level needs its own live frame: n =
    // 1000000 has about a million script frames at once. A nested C++ loop per script call could
    // not go that deep on an ordinary thread stack.
    b.abc(Op::AddImm, 0, 1, 1);
    b.ab(Op::Return, 0, 1);
    Function* fn = must(b.finish());
    auto r = run(fn, {1000000});
    ASSERT_EQ(r.exit, Exit::Returned);
    EXPECT_EQ(r.results[0], 1000000u);
}

TEST(Interpreter, UnboundedRecursionIsAFatalStackOverflow) {
    FunctionBuilder b("main.forever", 1, 1);
    b.slots(2);
    b.call(1, b.function());
    b.ab(Op::Return, 1, 1);
    // The function has no branch that returns before calling itself, so overflow is the one way
    // out. The last argument, 64 << 20, replaces the default limit used by the other tests. The
    // exit is Fatal and not Panicked, and its text comes back in the panic field.
    auto r = run(must(b.finish()), {0}, 64 << 20);
    ASSERT_EQ(r.exit, Exit::Fatal);
    EXPECT_EQ(r.panic, "stack overflow");
}

// sum of i^j over a nested loop
Function* make_nested_loops() {
    // Registers: R0 is n, R1 the sum, R2 is i, R3 is j and R4 holds i^j before it is added.
    FunctionBuilder b("main.loops", 1, 1);
    b.slots(5);
    b.load_int(1, 0);
    b.load_int(2, 0);
    // Jumps to next and done are emitted before those places exist, so the labels are created
    // first and bound when the code reaches them.
    Label outer = b.new_label(), inner = b.new_label(), next = b.new_label(), done = b.new_label();
    b.bind(outer);
    // Leaves when n <= i, the reverse of i < n. Testing at the top means n = 0 runs no pass and
    // returns 0.
    b.jump_cmp(Op::JumpLeS, 0, 2, done);
    // j must be reset inside the outer loop; set only once, it would stay at n and the inner loop
    // would be skipped from the second pass on.
    b.load_int(3, 0);
    b.bind(inner);
    b.jump_cmp(Op::JumpLeS, 0, 3, next);
    b.abc(Op::Xor, 4, 2, 3);
    b.abc(Op::Add, 1, 1, 4);
    b.abc(Op::AddImm, 3, 3, 1);
    b.jump(inner);
    b.bind(next);
    b.abc(Op::AddImm, 2, 2, 1);
    b.jump(outer);
    b.bind(done);
    b.ab(Op::Return, 1, 1);
    return must(b.finish());
}

TEST(Interpreter, NestedLoops) {
    std::int64_t want = 0;
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j) want += i ^ j;
    EXPECT_EQ(s(run(make_nested_loops(), {100}).results[0]), want);
}

// func counter() func() int { n := 0; return func() int { n++; return n } }
// called three times through the closure.
TEST(Interpreter, ClosuresShareCapturedCells) {
    go::Type* int_t = testing::basic_type(go::Kind::Int, 8, "int");
    FunctionBuilder inc("main.counter.func1", 0, 1);
    inc.captures(1);
    inc.slots(2);
    inc.abc(Op::LoadCapture, 1, 0, 1);   // R1 := cell pointer
    inc.abc(Op::Load64, 0, 1, 0);
    inc.abc(Op::AddImm, 0, 0, 1);
    // The operands are the base pointer R1, then the value R0, then the offset. Writing the new n
    // back to the cell is what lets the next call see it; R0 is also the return value.
    inc.abc(Op::Store64, 1, 0, 0);
    inc.ab(Op::Return, 0, 1);
    Function* incf = must(inc.finish());

    FunctionBuilder b("main.main", 0, 1);
    b.slots(4);
    b.ax(Op::New, 1, reinterpret_cast<Word>(int_t));
    // What is captured is the word in R1, the pointer to the cell made by New, not the value of n.
    // A captured copy of n would make every call return 1.
    b.abx(Op::MakeClosure, 0, 1, reinterpret_cast<Word>(incf));
    // The closure stays in R0 while the result lands in R2, so it can be called again. Each call
    // overwrites the previous result, leaving 3 after the last one.
    for (int i = 0; i < 3; ++i) b.ab(Op::CallClosure, 2, 0);
    b.ab(Op::Return, 2, 1);
    auto r = run(must(b.finish()));
    ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
    EXPECT_EQ(r.results[0], 3u);
}

TEST(Interpreter, NilPointerAndNilClosure) {
    FunctionBuilder b("main.deref", 1, 1);
    // With a base of 0 and an offset of 8 the address is 8, as for a later field of a nil struct
    // pointer. This must still be reported as a nil dereference, so a check for address 0 alone
    // would not do.
    b.abc(Op::Load64, 0, 0, 8);
    b.ab(Op::Return, 0, 1);
    auto r = run(must(b.finish()), {0});
    ASSERT_EQ(r.exit, Exit::Panicked);
    EXPECT_EQ(r.panic, "runtime error: invalid memory address or nil pointer dereference");

    FunctionBuilder c("main.callnil", 1, 1);
    c.ab(Op::CallClosure, 0, 0);
    c.ab(Op::Return, 0, 1);
    EXPECT_EQ(run(must(c.finish()), {0}).panic,
              "runtime error: invalid memory address or nil pointer dereference");
}

TEST(Interpreter, TracebackNamesFramesAndLines) {
    FunctionBuilder d("main.deref", 1, 1);
    d.file("main.go");
    // A line number applies to the instructions emitted after it, so it is set before the load
    // that fails.
    d.line(7);
    d.abc(Op::Load64, 0, 0, 0);
    d.ab(Op::Return, 0, 1);
    Function* deref = must(d.finish());
    FunctionBuilder m("main.main", 0, 0);
    m.file("main.go");
    m.slots(1);
    m.line(3);
    m.load_int(0, 0);
    m.line(4);
    m.call(0, deref);
    m.ab(Op::Return, 0, 0);
    Function* mainf = must(m.finish());
    // The stack is driven by hand here because the traceback is read from it after the loop stops.
    // push_call has to come first, since execute needs a frame to run; a Panicked exit leaves the
    // frames in place, innermost listed first.
    Stack* st = Stack::create();
    ASSERT_TRUE(push_call(*st, mainf->closure, nullptr, 0));
    ASSERT_EQ(execute(*st), Exit::Panicked);
    EXPECT_EQ(st->traceback(), "main.deref(...)\n\tmain.go:7\nmain.main(...)\n\tmain.go:4\n");
}

// type S struct { a int8; b int16; c int32; d int64 } (Go layout: offsets
// 0, 2, 4, 8; 16 bytes, two slots) held in a frame, copied to and from the
// heap, fields read with their sign.
TEST(Interpreter, StructFieldsInFramesAndMemory) {
    FunctionBuilder b("main.f", 0, 6);
    b.slots(12);
    // The SetLocal ops below write just 1, 2 or 4 bytes of a slot, so both slots are cleared
    // first. Otherwise the padding byte at offset 1 would keep whatever the frame held before.
    b.ab(Op::Zero, 0, 2);                  // var s S in R0:2
    b.load_int(2, -3);
    // The last two operands are the byte offset and the size: the low byte of R2 goes to byte 0 of
    // the struct. R2 is scratch, just outside s in R0:2.
    b.abcx(Op::SetLocal, 0, 2, 0, 1);      // s.a = -3
    b.load_int(2, -300);
    b.abcx(Op::SetLocal, 0, 2, 2, 2);      // s.b = -300
    b.load_int(2, 70000);
    b.abcx(Op::SetLocal, 0, 2, 4, 4);      // s.c = 70000
    b.load_int(1, 99);                     // s.d = 99 (a whole slot)
    go::Type* s_t = testing::basic_type(go::Kind::Struct, 16, "main.S", true);
    b.ax(Op::New, 4, reinterpret_cast<Word>(s_t));     // p := new(S)
    b.abcx(Op::StoreBlock, 4, 0, 0, 16);               // *p = s
    b.ax(Op::New, 5, reinterpret_cast<Word>(s_t));
    // The destination pointer R5 comes first, then the source R4. Copying frame to heap, heap to
    // heap and heap to frame sends the same 16 bytes through all three kinds of block move.
    b.abx(Op::CopyMem, 5, 4, 16);                      // *q = *p
    b.abcx(Op::LoadBlock, 6, 5, 0, 16);                // t := *q  (R6:2)
    // The low half of the operand is the size and bit 32 asks for sign extension. Field a holds
    // byte 0xFD, read as -3 with the bit set and as 253 without it. Overwriting R0 and R1 is fine
    // now, since s has already been copied out.
    b.abcx(Op::GetLocal, 0, 6, 0, 1 | (Word{1} << 32));  // t.a (signed)
    b.abcx(Op::GetLocal, 1, 6, 2, 2 | (Word{1} << 32));  // t.b
    b.abc(Op::Load32S, 2, 5, 4);                         // q.c
    b.abc(Op::Load8U, 3, 5, 0);                          // q.a as a byte
    b.abx(Op::AddrOff, 8, 5, 8);                         // &q.d
    b.abc(Op::Load64, 4, 8, 0);
    b.abcx(Op::GetLocal, 5, 6, 0, 1);                    // t.a unsigned
    b.ab(Op::Return, 0, 6);
    auto r = run(must(b.finish()));
    ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
    EXPECT_EQ(s(r.results[0]), -3);
    EXPECT_EQ(s(r.results[1]), -300);
    EXPECT_EQ(s(r.results[2]), 70000);
    EXPECT_EQ(r.results[3], 253u);
    EXPECT_EQ(r.results[4], 99u);
    EXPECT_EQ(r.results[5], 253u);
}

// Globals and wide constants: var g [2]int; g = [2]int{7, 8}; g[1]++
TEST(Interpreter, GlobalsAndConstants) {
    // The address of g is built into the bytecode as a constant, so the array has static storage
    // and does not move. Static storage also outlives one run of the test, hence the explicit
    // reset.
    static Word g[2];
    g[0] = g[1] = 0;
    Word init[2] = {7, 8};
    FunctionBuilder b("main.f", 0, 2);
    b.slots(4);
    b.abx(Op::LoadConst, 0, 2, b.constant(init, 2));
    b.abx(Op::StoreGlobal, 0, 2, reinterpret_cast<Word>(g));
    b.ax(Op::LoadImm, 2, reinterpret_cast<Word>(g));
    b.load_int(3, 1);
    // Computes base + index * 8 after checking the index against the length 2; index 1 gives g +
    // 8. The address replaces the base in R2.
    b.abcxy(Op::ArrayIndexAddr, 2, 2, 3, 2, 8);  // &g[1]
    b.abc(Op::Load64, 3, 2, 0);
    b.abc(Op::AddImm, 3, 3, 1);
    b.abc(Op::Store64, 2, 3, 0);
    // R0:2 still holds the 7 and 8 loaded at the start. Reloading from memory is what makes the
    // result show the increment, 9 instead of 8.
    b.abx(Op::LoadGlobal, 0, 2, reinterpret_cast<Word>(g));
    b.ab(Op::Return, 0, 2);
    auto r = run(must(b.finish()));
    ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
    EXPECT_EQ(r.results[0], 7u);
    EXPECT_EQ(r.results[1], 9u);
}

// mode says which bounds are present and the element size; an absent bound is given as 0 and
// ignored. roff is the expected move of the base in bytes, not elements. Rows that panic leave the
// last three fields out, so they are zero.
struct SliceCase {
    const char* what;
    std::int64_t len, cap;
    std::uint64_t mode;
    std::int64_t lo, hi, max;
    const char* panic;  // nullptr: succeeds
    std::int64_t rlen, rcap, roff;
};

TEST(Interpreter, SlicingChecksBoundsWithGoTexts) {
    using namespace slice_mode;
    // The upper bound is limited by cap, not len, so s[:8] is valid at len 5. An absent hi means
    // len: s[2:] has length 3, capacity 6 and offset 2 * 8 = 16. With max, s[1:2:3] has capacity 3
    // - 1 = 2. When the new capacity is 0 the base is kept, so it never points past the array.
    const SliceCase cases[] = {
        {"s[1:3]", 5, 8, make(true, true, false, kSlice, 8), 1, 3, 0, nullptr, 2, 7, 8},
        {"s[:cap]", 5, 8, make(false, true, false, kSlice, 8), 0, 8, 0, nullptr, 8, 8, 0},
        {"s[2:]", 5, 8, make(true, false, false, kSlice, 8), 2, 0, 0, nullptr, 3, 6, 16},
        {"s[1:2:3]", 5, 8, make(true, true, true, kSlice, 4), 1, 2, 3, nullptr, 1, 2, 4},
        {"s[8:] keeps base", 5, 8, make(true, true, false, kSlice, 8), 8, 8, 0, nullptr, 0, 0, 0},
        {"hi past cap", 5, 8, make(false, true, false, kSlice, 8), 0, 9, 0,
         "runtime error: slice bounds out of range [:9] with capacity 8"},
        {"lo past hi", 5, 8, make(true, true, false, kSlice, 8), 4, 3, 0,
         "runtime error: slice bounds out of range [4:3]"},
        {"negative hi", 5, 8, make(false, true, false, kSlice, 8), 0, -1, 0,
         "runtime error: slice bounds out of range [:-1]"},
        {"negative lo", 5, 8, make(true, true, false, kSlice, 8), -2, 3, 0,
         "runtime error: slice bounds out of range [-2:]"},
        {"max past cap", 5, 8, make(true, true, true, kSlice, 8), 0, 1, 9,
         "runtime error: slice bounds out of range [::9] with capacity 8"},
        {"hi past max", 5, 8, make(true, true, true, kSlice, 8), 0, 5, 4,
         "runtime error: slice bounds out of range [:5:4]"},
        {"lo past hi, 3-index", 5, 8, make(true, true, true, kSlice, 8), 3, 2, 4,
         "runtime error: slice bounds out of range [3:2:]"},
    };
    for (const SliceCase& c : cases) {
        FunctionBuilder bb("main.slice", 6, 3);
        // The slice header is R0:3 as base, length and capacity, and the bounds are R3 to R5 in
        // the order lo, hi, max. The result replaces the header.
        bb.abcx(Op::Slice, 0, 0, 3, c.mode);
        bb.ab(Op::Return, 0, 3);
        Function* fn = must(bb.finish());
        // Slicing only does arithmetic on the base and does not read through it, so a made-up
        // address will do.
        Word base = 0x1000;
        auto r = run(fn, {base, W(c.len), W(c.cap), W(c.lo), W(c.hi), W(c.max)});
        if (c.panic) {
            ASSERT_EQ(r.exit, Exit::Panicked) << c.what;
            EXPECT_EQ(r.panic, c.panic) << c.what;
        } else {
            ASSERT_EQ(r.exit, Exit::Returned) << c.what << ": " << r.panic;
            EXPECT_EQ(r.results[0], base + c.roff) << c.what;
            EXPECT_EQ(s(r.results[1]), c.rlen) << c.what;
            EXPECT_EQ(s(r.results[2]), c.rcap) << c.what;
        }
    }
}

TEST(Interpreter, IndexingChecksBounds) {
    std::int64_t data[3] = {10, 20, 30};
    FunctionBuilder b("main.index", 4, 1);
    // Reads the header in R0:3 and the index in R3. The index is checked against the length, and a
    // negative one gets a shorter text without the length.
    b.abc(Op::SliceLoad64, 0, 0, 3);
    b.ab(Op::Return, 0, 1);
    Function* fn = must(b.finish());
    Word p = reinterpret_cast<Word>(data);
    EXPECT_EQ(run(fn, {p, 3, 3, 2}).results[0], 30u);
    EXPECT_EQ(run(fn, {p, 3, 3, 3}).panic, "runtime error: index out of range [3] with length 3");
    EXPECT_EQ(run(fn, {p, 3, 3, W(-1)}).panic, "runtime error: index out of range [-1]");

    // An array inside the frame: var a [3]int16; a[i] = v; return a[i]
    FunctionBuilder l("main.local", 2, 1);
    l.slots(4);
    // The array starts at slot 2; its three 2-byte elements fit in that one slot. The last
    // operands are the length 3 and the element size 2. Index 3 panics here, at the store, before
    // it can touch neighbouring bytes.
    l.abcxy(Op::LocalSetIndex, 2, 0, 1, 3, 2);
    l.abcxy(Op::LocalIndex, 0, 2, 0, 3, 2 | (Word{1} << 32));
    l.ab(Op::Return, 0, 1);
    Function* lf = must(l.finish());
    EXPECT_EQ(s(run(lf, {2, W(-5)}).results[0]), -5);
    EXPECT_EQ(run(lf, {3, 1}).panic, "runtime error: index out of range [3] with length 3");
}

TEST(Interpreter, Strings) {
    FunctionBuilder b("main.str", 0, 3);
    b.slots(8);
    b.load_string(0, "hello, ");
    b.load_string(2, "world");
    b.abc(Op::StrConcat, 4, 0, 2);        // R4:2 = "hello, world"
    // "hello, " is 7 bytes long and "world" 5, so the bounds 7 and 12 cut out exactly the second
    // word.
    b.load_int(6, 7);
    b.load_int(7, 12);
    b.abcx(Op::StrSlice, 0, 4, 6, slice_mode::make(true, true, false, 0, 1));  // "world"
    // Compares the strings in R0:2 and R2:2, then writes the answer over the first slot of the
    // second one. That places the result right after the string in R0:2, so three consecutive
    // words can be returned.
    b.abc(Op::StrEq, 2, 0, 2);            // == "world"
    b.ab(Op::Return, 0, 3);
    auto r = run(must(b.finish()));
    ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
    go::String got(reinterpret_cast<const std::uint8_t*>(r.results[0]), s(r.results[1]));
    EXPECT_EQ(got.view(), "world");
    EXPECT_EQ(r.results[2], 1u);

    FunctionBuilder c("main.stridx", 0, 1);
    c.slots(3);
    c.load_string(0, "abc");
    c.load_int(2, 5);
    c.abc(Op::StrIndex, 0, 0, 2);
    c.ab(Op::Return, 0, 1);
    EXPECT_EQ(run(must(c.finish())).panic, "runtime error: index out of range [5] with length 3");
}

// An interface method call through the method table and the site cache, and
// the assertion panics.
TEST(Interpreter, InterfaceCallsAndAssertions) {
    go::Type* myint = testing::basic_type(go::Kind::Int, 8, "main.MyInt", true);
    go::Type* other = testing::basic_type(go::Kind::Int, 8, "main.Other", true);
    // func (m MyInt) Twice() int { return int(m) * 2 }; via the interface the
    // receiver is the data word, a pointer to the boxed value.
    FunctionBuilder m("main.MyInt.Twice", 1, 1);
    m.abc(Op::Load64, 0, 0, 0);
    m.abc(Op::Add, 0, 0, 0);
    m.ab(Op::Return, 0, 1);
    go::Method meth;
    meth.name = "Twice";
    meth.fn = must(m.finish());
    myint->methods = make_method_table(&meth, 1);

    go::InterfaceMethod im;
    im.name = "Twice";
    auto* info = static_cast<go::InterfaceInfo*>(go::alloc(sizeof(go::InterfaceInfo)));
    // The descriptor points at the local im, so twicer is valid only while this test body runs.
    info->methods = &im;
    info->num_methods = 1;
    go::Type* twicer = testing::basic_type(go::Kind::Interface, 16, "main.Twicer", true);
    twicer->extra = info;
    go::Type* any = testing::basic_type(go::Kind::Interface, 16, "interface {}");

    MethodSite* site = new_method_site("Twice");
    FunctionBuilder b("main.call", 1, 1);
    b.slots(4);
    // The interface takes two slots, the type in R2 and the data word in R3. Both calls below take
    // their receiver from it, not from R0, so the second result is again 21 * 2 = 42 and not 84.
    b.abx(Op::MakeIface, 2, 0, reinterpret_cast<Word>(myint));
    for (int i = 0; i < 2; ++i) {  // second time through the cache
        b.abx(Op::CallIface, 0, 2, reinterpret_cast<Word>(site));
    }
    b.ab(Op::Return, 0, 1);
    EXPECT_EQ(run(must(b.finish()), {21}).results[0], 42u);

    // x.(main.Other) on a MyInt, x.(main.Twicer) on an Other and on nil.
    auto assert_fn = [&](Op op, const go::Type* value_type, const go::Type* target) {
        // Builds a function that makes an interface in R2:2 from its argument and asserts it to
        // target. A null value_type gives the nil interface instead, which is two zero words.
        FunctionBuilder f("main.assert", 1, 2);
        f.slots(4);
        if (value_type) f.abx(Op::MakeIface, 2, 0, reinterpret_cast<Word>(value_type));
        else f.ab(Op::Zero, 2, 2);
        f.abx(op, 0, 2, reinterpret_cast<Word>(new_assert_site(any, target)));
        f.ab(Op::Return, 0, 2);
        return must(f.finish());
    };
    EXPECT_EQ(run(assert_fn(Op::TypeAssert, myint, other), {1}).panic,
              "interface conversion: interface {} is main.MyInt, not main.Other");
    EXPECT_EQ(run(assert_fn(Op::TypeAssert, nullptr, other), {1}).panic,
              "interface conversion: interface {} is nil, not main.Other");
    EXPECT_EQ(run(assert_fn(Op::IfaceAssert, other, twicer), {1}).panic,
              "interface conversion: main.Other is not main.Twicer: missing method Twice");
    EXPECT_EQ(run(assert_fn(Op::IfaceAssert, nullptr, twicer), {1}).panic,
              "interface conversion: interface is nil, not main.Twicer");
    auto ok = run(assert_fn(Op::TypeAssert, myint, myint), {7});
    ASSERT_EQ(ok.exit, Exit::Returned);
    // A successful assertion to a concrete type unboxes the value into R0. MyInt needs one slot,
    // so the second returned word has no meaning here and is not checked.
    EXPECT_EQ(ok.results[0], 7u);
}

// struct { a int; s string } compared in slots through its descriptor, and
// the comma-ok assertion to an interface type.
TEST(Interpreter, TypedEqualityAndCommaOkInterfaceAssertion) {
    go::Type* int_t = testing::basic_type(go::Kind::Int, 8, "int");
    go::Type* str_t = testing::basic_type(go::Kind::String, 16, "string");
    auto* fields = static_cast<go::FieldInfo*>(go::alloc(2 * sizeof(go::FieldInfo)));
    // go::alloc returns raw memory, so the fields are constructed in place before use. That gives
    // the members not set below, such as the offset of the first field, their default values.
    new (&fields[0]) go::FieldInfo();
    new (&fields[1]) go::FieldInfo();
    fields[0].name = "a";
    fields[0].type = int_t;
    fields[1].name = "s";
    fields[1].type = str_t;
    fields[1].offset = 8;
    auto* info = static_cast<go::StructInfo*>(go::alloc(sizeof(go::StructInfo)));
    info->fields = fields;
    info->num_fields = 2;
    auto* st = new (go::alloc(sizeof(go::Type))) go::Type();
    st->kind = go::Kind::Struct;
    st->size = 24;
    st->align = 8;
    st->name = "struct { a int; s string }";
    st->flags = go::kComparable;
    st->extra = info;
    // Comes after the kind, size and fields are filled in, since the comparison is meant to follow
    // this description of the struct.
    go::install_hash_equal(st);
    ASSERT_NE(st->equal, nullptr);

    FunctionBuilder b("main.eq", 0, 2);
    b.slots(8);
    // The first struct is R2:3, with the int in R2 and the string in R3:2; the second is R5:3 in
    // the same layout, 24 bytes or three slots each.
    b.load_int(2, 1);
    b.load_string(3, "x");
    b.load_int(5, 1);
    b.load_string(6, std::string("x"));  // equal bytes, another allocation
    b.abcx(Op::EqualT, 0, 2, 5, reinterpret_cast<Word>(st));
    // Changes just the int of the second struct. The strings still match, so one differing field
    // must be enough to make the result 0.
    b.load_int(5, 2);
    b.abcx(Op::EqualT, 1, 2, 5, reinterpret_cast<Word>(st));
    b.ab(Op::Return, 0, 2);
    auto r = run(must(b.finish()));
    ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
    EXPECT_EQ(r.results[0], 1u);
    EXPECT_EQ(r.results[1], 0u);

    // v, ok := x.(Stringer) for a type with and without String.
    go::Type* with = testing::basic_type(go::Kind::Int, 8, "main.W", true);
    go::Type* without = testing::basic_type(go::Kind::Int, 8, "main.N", true);
    go::Method m;
    m.name = "String";
    // The assertion looks for the method but does not call it, so an empty body is enough.
    m.fn = new_host_function("main.W.String", [](HostCall&) {}, 1, 2);
    with->methods = make_method_table(&m, 1);
    go::InterfaceMethod im;
    im.name = "String";
    auto* ii = static_cast<go::InterfaceInfo*>(go::alloc(sizeof(go::InterfaceInfo)));
    ii->methods = &im;
    ii->num_methods = 1;
    go::Type* stringer = testing::basic_type(go::Kind::Interface, 16, "fmt.Stringer", true);
    stringer->extra = ii;
    for (auto [t, want] : {std::pair{with, 1u}, std::pair{without, 0u}}) {
        FunctionBuilder f("main.ok", 1, 3);
        f.slots(5);
        f.abx(Op::MakeIface, 3, 0, reinterpret_cast<Word>(t));
        f.abcx(Op::IfaceAssertOk, 0, 3, 2, reinterpret_cast<Word>(stringer));
        f.ab(Op::Return, 0, 3);
        auto rr = run(must(f.finish()), {5});
        ASSERT_EQ(rr.exit, Exit::Returned) << rr.panic;
        EXPECT_EQ(rr.results[2], want) << t->name;
        // On success the first result word is the dynamic type itself, as it was in the source
        // interface. On failure the result is a nil interface, so that word is 0.
        EXPECT_EQ(rr.results[0], want ? reinterpret_cast<Word>(t) : 0u) << t->name;
    }
}

TEST(Interpreter, InterfaceEqualityPanicsForUncomparableTypes) {
    // Indirect ([]int) and pointer-shaped (maps, funcs) dynamic types alike:
    // equal words must not make two maps or funcs "equal".
    struct Case {
        go::Kind kind;
        std::size_t size;
        const char* name;
    };
    for (Case c : {Case{go::Kind::Slice, 24, "[]int"}, Case{go::Kind::Map, 8, "map[string]int"},
                   Case{go::Kind::Func, 8, "func()"}}) {
        go::Type* t = testing::basic_type(c.kind, c.size, c.name);
        // Marks the type as uncomparable: no comparable flag, and no hash or equal function left
        // from basic_type.
        t->flags = 0;
        t->hash = nullptr;
        t->equal = nullptr;
        FunctionBuilder b("main.eq", 3, 1);
        b.slots(8);
        b.abx(Op::MakeIface, 3, 0, reinterpret_cast<Word>(t));
        // The interface is compared with itself, so both words match. An early "same words, so
        // equal" answer would skip the panic that Go requires.
        b.abc(Op::IfaceEq, 0, 3, 3);
        b.ab(Op::Return, 0, 1);
        EXPECT_EQ(run(must(b.finish()), {0, 0, 0}).panic,
                  std::string("runtime error: comparing uncomparable type ") + c.name);
    }
}

// Sub-word values boxed into interfaces and back keep their sign.
TEST(Interpreter, BoxingSmallSignedValues) {
    go::Type* i8 = testing::basic_type(go::Kind::Int8, 1, "int8");
    FunctionBuilder b("main.box", 1, 2);
    b.slots(4);
    b.abx(Op::MakeIface, 2, 0, reinterpret_cast<Word>(i8));
    // The box for an int8 is a single byte, 0xFD for -3. Unboxing has to extend it by the type's
    // sign, or R0 would hold 253; the ok flag goes to R1.
    b.abcx(Op::TypeAssertOk, 0, 2, 1, reinterpret_cast<Word>(i8));
    b.ab(Op::Return, 0, 2);
    auto r = run(must(b.finish()), {W(-3)});
    EXPECT_EQ(s(r.results[0]), -3);
    EXPECT_EQ(r.results[1], 1u);
}

}  // namespace
}  // namespace goi::vm
