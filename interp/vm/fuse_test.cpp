// The peephole pass: each rewrite fires where it should, keeps every slot
// the original code wrote, computes what the unfused code computes, and
// leaves alone an instruction that a jump reaches.
#include "interp/vm/fuse.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "interp/vm/disasm.h"
#include "interp/vm/test_support.h"

namespace goi::vm {
namespace {

using testing::must;
using testing::s;

bool has_op(const Function& fn, const char* name) {
    return disassemble(fn).find(std::string("  ") + name + " ") != std::string::npos;
}

// for i := 0; i < 1000; i++ { sum += i }, written as the compiler writes it:
// the test at the bottom, entered by a jump, its bound loaded each time.
TEST(Fuse, CountedLoopBecomesOneIncrementAndJump) {
    FunctionBuilder b("main.sum", 0, 2);
    b.slots(4);
    b.load_int(0, 0);  // sum
    b.load_int(1, 0);  // i
    Label body = b.new_label(), cond = b.new_label();
    b.jump(cond);
    b.bind(body);
    b.abc(Op::Add, 0, 0, 1);
    b.abc(Op::AddImm, 1, 1, 1);
    b.bind(cond);
    b.load_int(2, 1000);
    b.jump_cmp(Op::JumpLtS, 1, 2, body);
    b.abc(Op::Add, 1, 1, 2);  // reads the bound's slot after the loop
    b.ab(Op::Return, 0, 2);
    Function* fn = must(b.finish());
    ASSERT_TRUE(fn);
    if (fuse_enabled()) {
        EXPECT_TRUE(has_op(*fn, "IncJumpLtSK")) << disassemble(*fn);
        EXPECT_FALSE(has_op(*fn, "AddImm")) << disassemble(*fn);
    }
    auto r = testing::run(fn);
    ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
    EXPECT_EQ(s(r.results[0]), 999 * 1000 / 2);
    EXPECT_EQ(s(r.results[1]), 2000);
}

// The same loop with the bound as the compare's immediate.
TEST(Fuse, CountedLoopWithAnImmediateBound) {
    FunctionBuilder b("main.sum", 0, 1);
    b.slots(2);
    b.load_int(0, 0);
    b.load_int(1, -5);
    Label body = b.new_label();
    b.bind(body);
    b.abc(Op::Add, 0, 0, 1);
    b.abc(Op::AddImm, 1, 1, 1);
    b.jump_cmp(Op::JumpLtSImm, 1, 300, body);
    b.ab(Op::Return, 0, 1);
    Function* fn = must(b.finish());
    ASSERT_TRUE(fn);
    if (fuse_enabled()) {
        EXPECT_TRUE(has_op(*fn, "IncJumpLtSI")) << disassemble(*fn);
    }
    auto r = testing::run(fn);
    ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
    EXPECT_EQ(s(r.results[0]), 299 * 300 / 2 - 15);
}

// A top-tested loop closed by a backward jump, whose test a second jump
// (continue) also reaches: the copy of the test serves the back edge and
// the original stays for the other jump.
TEST(Fuse, BackEdgeGetsItsOwnCopyOfTheTest) {
    FunctionBuilder b("main.odd", 1, 1);
    b.slots(5);
    b.load_int(1, 0);  // count
    b.load_int(2, 0);  // i
    Label test = b.new_label(), next = b.new_label(), done = b.new_label();
    b.bind(test);
    b.jump_cmp(Op::JumpLeS, 0, 2, done);  // exit when n <= i
    b.load_int(4, 1);
    b.abc(Op::And, 3, 2, 4);
    b.abc(Op::AddImm, 2, 2, 1);
    b.jump_if(Op::JumpIfNot, 3, test);  // continue
    b.abc(Op::AddImm, 1, 1, 1);
    b.bind(next);
    b.jump(test);
    b.bind(done);
    b.ab(Op::Return, 1, 1);
    Function* fn = must(b.finish());
    ASSERT_TRUE(fn);
    if (fuse_enabled()) {
        EXPECT_TRUE(has_op(*fn, "AndK")) << disassemble(*fn);
    }
    for (std::int64_t n : {0, 1, 7, 10}) {
        auto r = testing::run(fn, {static_cast<Word>(n)});
        ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
        EXPECT_EQ(s(r.results[0]), n / 2) << n;
    }
}

// Division and remainder by constants (powers of two by shifting) round
// toward zero like Go's; the constant's slot still holds the constant.
TEST(Fuse, DivisionByConstantsRoundsTowardZero) {
    struct Case {
        std::int64_t x, k;
    } cases[] = {{7, 2}, {-7, 2}, {-8, 4}, {-1, 8}, {INT64_MIN, 2}, {INT64_MIN, 4}, {INT64_MAX, 16},
                 {-7, 3}, {7, -2}, {-9, -4}, {INT64_MIN, 3}, {0, 1024}};
    for (const Case& c : cases) {
        FunctionBuilder b("main.div", 1, 4);
        b.slots(5);
        b.load_int(4, c.k);
        b.abc(Op::DivS, 1, 0, 4);
        b.load_int(2, c.k);
        b.abc(Op::RemS, 3, 0, 2);
        b.ab(Op::Move, 2, 4);
        b.ab(Op::Return, 0, 4);
        Function* fn = must(b.finish());
        ASSERT_TRUE(fn);
        if (fuse_enabled()) {
            EXPECT_TRUE(has_op(*fn, "DivSK") && has_op(*fn, "RemSK")) << disassemble(*fn);
        }
        auto r = testing::run(fn, {static_cast<Word>(c.x)});
        ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
        EXPECT_EQ(s(r.results[1]), c.x / c.k) << c.x << " / " << c.k;
        EXPECT_EQ(s(r.results[3]), c.x % c.k) << c.x << " % " << c.k;
        EXPECT_EQ(s(r.results[2]), c.k);
    }
}

// A divisor of 0 or -1 keeps the general op: the panic and the wrap-around.
TEST(Fuse, DivisionByZeroStillPanics) {
    FunctionBuilder b("main.div0", 1, 1);
    b.slots(3);
    b.load_int(1, 0);
    b.abc(Op::DivS, 2, 0, 1);
    b.ab(Op::Return, 2, 1);
    Function* fn = must(b.finish());
    auto r = testing::run(fn, {5});
    EXPECT_EQ(r.exit, Exit::Panicked);
    EXPECT_NE(r.panic.find("integer divide by zero"), std::string::npos) << r.panic;
}

// A jump to the instruction that uses the constant: the pair is not fused,
// and the path through the jump sees the slot's other value.
TEST(Fuse, JumpTargetIsNotMergedIntoThePreviousInstruction) {
    FunctionBuilder b("main.t", 1, 1);
    b.slots(4);
    Label use = b.new_label();
    b.ab(Op::Move, 2, 0);
    b.load_int(3, 100);
    b.jump_if(Op::JumpIf, 0, use);
    b.load_int(2, 5);
    b.load_int(2, 1);
    b.bind(use);
    b.abc(Op::Add, 1, 3, 2);
    b.ab(Op::Return, 1, 1);
    Function* fn = must(b.finish());
    EXPECT_EQ(s(testing::run(fn, {0}).results[0]), 101);
    EXPECT_EQ(s(testing::run(fn, {7}).results[0]), 107);
}

// Element loads and stores through a fresh address: bounds checks with Go's
// text, the address slot still written, and products feeding sums.
TEST(Fuse, IndexedAccessAndMultiplyAdd) {
    double data[3] = {1.5, 2.0, -4.0};
    FunctionBuilder b("main.idx", 4, 3);
    b.slots(10);
    // R[0:3] a []float64, R[3] an index.
    b.abcx(Op::IndexAddr, 5, 0, 3, 8);
    b.abc(Op::Load64, 6, 5, 0);  // x := s[i]
    b.abc(Op::MulF64, 8, 6, 6);
    b.abc(Op::AddF64, 9, 6, 8);  // x + x*x
    b.abcx(Op::IndexAddr, 4, 0, 3, 8);
    b.abc(Op::Store64, 4, 9, 0);  // s[i] = x + x*x
    b.ab(Op::Move, 1, 5);
    b.ab(Op::Move, 2, 4);
    b.ab(Op::Move, 0, 9);
    b.ab(Op::Return, 0, 3);
    Function* fn = must(b.finish());
    ASSERT_TRUE(fn);
    if (fuse_enabled()) {
        for (const char* op : {"IndexLoad64", "IndexStore64", "MulAddF64"})
            EXPECT_TRUE(has_op(*fn, op)) << op << "\n" << disassemble(*fn);
    }
    auto slice = [&](Word i) {
        return std::vector<Word>{reinterpret_cast<Word>(data), 3, 3, i};
    };
    auto r = testing::run(fn, slice(1));
    ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
    EXPECT_EQ(std::bit_cast<double>(r.results[0]), 6.0);
    EXPECT_EQ(data[1], 6.0);
    EXPECT_EQ(r.results[1], reinterpret_cast<Word>(&data[1]));
    EXPECT_EQ(r.results[2], reinterpret_cast<Word>(&data[1]));
    r = testing::run(fn, slice(3));
    EXPECT_EQ(r.exit, Exit::Panicked);
    EXPECT_NE(r.panic.find("index out of range [3] with length 3"), std::string::npos) << r.panic;
}

// A copy goes when its source still holds the value at every read of the
// destination; it stays when the source changes first.
TEST(Fuse, CopiesGoOnlyWhileTheSourceIsUnchanged) {
    FunctionBuilder b1("main.mul", 2, 1);
    b1.slots(5);
    b1.ab(Op::Move, 2, 0);
    b1.ab(Op::Move, 3, 1);
    b1.abc(Op::Mul, 4, 2, 3);
    b1.ab(Op::Return, 4, 1);
    Function* mul = must(b1.finish());
    if (fuse_enabled()) {
        EXPECT_FALSE(has_op(*mul, "Move")) << disassemble(*mul);
    }
    EXPECT_EQ(s(testing::run(mul, {6, 7}).results[0]), 42);

    FunctionBuilder b2("main.old", 2, 1);
    b2.slots(5);
    b2.ab(Op::Move, 2, 0);
    b2.load_int(0, 5);
    b2.abc(Op::Add, 4, 2, 1);
    b2.abc(Op::Add, 4, 4, 0);
    b2.ab(Op::Return, 4, 1);
    Function* old = must(b2.finish());
    EXPECT_TRUE(has_op(*old, "Move")) << disassemble(*old);
    EXPECT_EQ(s(testing::run(old, {100, 20}).results[0]), 125);
}

// A loop bound copied before its test each time: the test reads the
// original and the copy goes; a product and difference stored at once.
TEST(Fuse, CopiedBoundAndStoredDifference) {
    FunctionBuilder b("main.loop", 1, 1);
    b.slots(4);
    b.load_int(1, 0);
    b.load_int(2, 0);
    Label body = b.new_label();
    b.bind(body);
    b.abc(Op::Add, 1, 1, 2);
    b.abc(Op::AddImm, 2, 2, 1);
    b.ab(Op::Move, 3, 0);
    b.jump_cmp(Op::JumpLtS, 2, 3, body);
    b.ab(Op::Return, 1, 1);
    Function* loop = must(b.finish());
    ASSERT_TRUE(loop);
    if (fuse_enabled()) {
        EXPECT_FALSE(has_op(*loop, "Move")) << disassemble(*loop);
    }
    EXPECT_EQ(s(testing::run(loop, {10}).results[0]), 45);
    EXPECT_EQ(s(testing::run(loop, {0}).results[0]), 0);

    double data[2] = {0, 10.0};
    FunctionBuilder m("main.musub", 3, 1);
    m.slots(6);
    m.abc(Op::Load64, 5, 0, 8);
    m.abc(Op::MulF64, 3, 1, 2);
    m.abc(Op::SubF64, 4, 5, 3);
    m.abc(Op::Store64, 0, 4, 8);
    m.ab(Op::Move, 0, 3);
    m.ab(Op::Return, 0, 1);
    Function* musub = must(m.finish());
    ASSERT_TRUE(musub);
    if (fuse_enabled()) {
        EXPECT_TRUE(has_op(*musub, "MulSubF64St")) << disassemble(*musub);
    }
    auto r = testing::run(musub, {reinterpret_cast<Word>(data), std::bit_cast<Word>(1.5), std::bit_cast<Word>(4.0)});
    ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
    EXPECT_EQ(std::bit_cast<double>(r.results[0]), 6.0);
    EXPECT_EQ(data[1], 4.0);
    r = testing::run(musub, {0, 0, 0});
    EXPECT_EQ(r.exit, Exit::Panicked);
}

// A chain of copies (as pointer conversions make them) ending in two
// arguments from one source: both arguments still get the value.
TEST(Fuse, CopyChainsKeepEverySourceTheyRewrote) {
    FunctionBuilder c("main.same", 3, 1);
    c.slots(4);
    c.abc(Op::Eq, 3, 1, 2);
    c.ab(Op::Return, 3, 1);
    Function* same = must(c.finish());
    FunctionBuilder b("main.chain", 0, 1);
    b.slots(7);
    b.ax(Op::New, 0, reinterpret_cast<Word>(testing::basic_type(go::Kind::Int, 8, "int")));
    const std::uint32_t moves[][2] = {{5, 0}, {4, 5}, {3, 4}, {2, 3}, {1, 2}, {4, 1}, {3, 4}, {2, 3}};
    for (auto [d, s] : moves) b.ab(Op::Move, d, s);
    b.load_int(3, 100);
    b.ab(Op::Move, 4, 1);
    b.ab(Op::Move, 5, 2);
    b.call(3, same);
    b.ab(Op::Move, 0, 3);
    b.ab(Op::Return, 0, 1);
    Function* chain = must(b.finish());
    ASSERT_TRUE(chain);
    auto r = testing::run(chain);
    ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
    EXPECT_EQ(r.results[0], 1u) << disassemble(*chain);
}

// A call clears only the slots its code may read before writing them:
// a function that reads one sees zero there even when the frame below
// held other values from an earlier call.
TEST(Fuse, CallsClearTheSlotsReadBeforeWritten) {
    FunctionBuilder d("main.dirty", 0, 0);
    d.slots(6);
    for (std::uint32_t i = 1; i < 6; ++i) d.load_int(i, 7);
    d.ab(Op::Return, 0, 0);
    Function* dirty = must(d.finish());
    FunctionBuilder r("main.reader", 0, 1);
    r.slots(6);
    r.abc(Op::Add, 0, 3, 4);
    r.ab(Op::Return, 0, 1);
    Function* reader = must(r.finish());
    FunctionBuilder o("main.outer", 0, 1);
    o.slots(8);
    o.call(1, dirty);
    o.call(1, reader);
    o.ab(Op::Move, 0, 1);
    o.ab(Op::Return, 0, 1);
    Function* outer = must(o.finish());
    ASSERT_TRUE(outer);
    if (fuse_enabled()) {
        EXPECT_EQ(dirty->nclear, 0u);
        EXPECT_GE(reader->nclear, 5u);
    }
    auto res = testing::run(outer);
    ASSERT_EQ(res.exit, Exit::Returned) << res.panic;
    EXPECT_EQ(res.results[0], 0u);
}

}  // namespace
}  // namespace goi::vm
