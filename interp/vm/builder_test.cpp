// The assembler and the disassembler: golden text for a small function,
// label resolution in both directions, the errors the builder reports, and
// the generated opcode tables.
#include "interp/vm/builder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "interp/vm/call.h"
#include "interp/vm/disasm.h"
#include "interp/vm/test_support.h"

namespace goi::vm {
namespace {

using testing::must;

TEST(Builder, DisassemblyOfAFunction) {
    FunctionBuilder b("main.sum", 1, 1);
    b.slots(3);
    b.line(3);
    b.load_int(1, 0);
    b.load_int(2, 0);
    Label top = b.new_label(), done = b.new_label();
    b.jump_cmp(Op::JumpLeS, 0, 2, done);
    b.bind(top);
    b.line(4);
    b.abc(Op::Add, 1, 1, 2);
    b.inc_jump(Op::IncJumpLtS, 2, 0, 1, top);
    b.bind(done);
    b.ab(Op::Return, 1, 1);
    Function* fn = must(b.finish());
    EXPECT_EQ(disassemble(*fn),
              "main.sum params=1 results=1 slots=3\n"
              "    0  LoadInt       1 #0\n"
              "    1  LoadInt       2 #0\n"
              "    2  JumpLeS       0 2 -> 7\n"
              "    4  Add           1 1 2\n"
              "    5  IncJumpLtS    2 0 1 -> 4\n"
              "    7  Return        1 1\n");
    EXPECT_EQ(fn->line_of(0), 3);
    EXPECT_EQ(fn->line_of(5), 4);
    auto r = testing::run(fn, {10});
    EXPECT_EQ(r.results[0], 45u);
}

TEST(Builder, ReportsMisuse) {
    {
        FunctionBuilder b("main.bad", 0, 0);
        Label l = b.new_label();
        b.jump(l);
        auto r = b.finish();
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message(), "main.bad: jump to an unbound label");
    }
    {
        FunctionBuilder b("main.bad", 0, 0);
        b.abc(Op::Call, 0, 0, 0);  // Call needs its function word
        auto r = b.finish();
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message(), "main.bad: operand words missing for opcode");
    }
    {
        FunctionBuilder b("main.bad", 0, 0);
        b.abc(Op::Move, 70000, 0, 0);
        EXPECT_FALSE(b.finish().ok());
    }
}

// Every opcode has a distinct name, an effect text and a format whose
// length the disassembler and the builder agree on.
TEST(Builder, OpcodeTablesAreComplete) {
    std::set<std::string> names;
    for (int i = 0; i < kOpCount; ++i) {
        auto op = static_cast<Op>(i);
        EXPECT_TRUE(names.insert(op_name(op)).second) << op_name(op);
        EXPECT_NE(std::string(op_effect(op)), "") << op_name(op);
        EXPECT_GE(op_words(op), 1);
        EXPECT_LE(op_words(op), 3);
    }
    EXPECT_EQ(op_words(Op::LocalIndex), 3);
    EXPECT_EQ(op_words(Op::Call), 2);
    EXPECT_EQ(op_words(Op::Add), 1);
}

// call() packs C++ arguments into slots and runs a nested loop.
TEST(Builder, CallFromCxx) {
    FunctionBuilder b("main.sub", 2, 1);
    b.abc(Op::Sub, 0, 0, 1);
    b.ab(Op::Return, 0, 1);
    Function* fn = must(b.finish());
    Stack* st = Stack::create();
    Word res[1] = {0};
    ASSERT_EQ(call(*st, fn->closure, res, 1, std::int64_t{50}, std::int64_t{8}), Exit::Returned);
    EXPECT_EQ(res[0], 42u);
    EXPECT_EQ(st->depth(), 0u);

    std::atomic<bool> cancelled{true};
    st->set_cancel_flag(&cancelled);
    EXPECT_EQ(call(*st, fn->closure, res, 1, std::int64_t{1}, std::int64_t{1}), Exit::Cancelled);
}

// A host function as the entry of a nested call (through its thunk), its
// bound data reached through the closure it was called as.
void add_bound(HostCall& call) {
    auto k = static_cast<std::int64_t>(call.closure->captures()[0]);
    call.results()[0] = call.args()[0] + static_cast<Word>(k);
}

TEST(Builder, HostFunctionAsEntry) {
    Function* host = new_host_function("main.addBound", &add_bound, 1, 1);
    host->ncaptures = 1;
    Word k = 100;
    Closure* c = new_closure(host, &k);
    Stack* st = Stack::create();
    Word res[1] = {0};
    ASSERT_EQ(call(*st, c, res, 1, std::int64_t{5}), Exit::Returned);
    EXPECT_EQ(res[0], 105u);
}

}  // namespace
}  // namespace goi::vm
