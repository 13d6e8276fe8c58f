// The opcodes over the runtime's slices, strings and maps, hand-assembled:
// append's growth, conversions, range over a string, map reads, writes,
// deletion and iteration, and their panics.
#include <gtest/gtest.h>

#include "interp/vm/builder.h"
#include "interp/vm/test_support.h"

namespace goi::vm {
namespace {

using testing::must;
using testing::run;
using testing::s;

// Assembles small bytecode functions by hand, runs them through testing::run on a fresh stack and
// checks the result words or the panic text. A slice takes three consecutive slots (data, length,
// capacity) and a string two (data, length), so one register number in an instruction often stands
// for a run of slots. Results are returned from R0 upwards, which is why the tests build their
// answers there. Type descriptors travel as plain addresses in the X operand, made by ptr from the
// shared set in types().
Word ptr(const void* p) { return reinterpret_cast<Word>(p); }

struct Types {
    go::Type* int_t = testing::basic_type(go::Kind::Int, 8, "int");
    go::Type* string_t = testing::basic_type(go::Kind::String, 16, "string");
    go::Type* map_t = nullptr;  // map[string]int
    go::Type* map64_t = nullptr;  // map[int]int
    Types() {
        map_t = testing::basic_type(go::Kind::Map, 8, "map[string]int");
        map_t->key = string_t;
        map_t->elem = int_t;
        // Clears the comparable and pointer-free bits that basic_type sets for every kind but
        // String, where it sets only the first: a Go map is not comparable and its value is a
        // pointer.
        map_t->flags = 0;
        map64_t = testing::basic_type(go::Kind::Map, 8, "map[int]int");
        map64_t->key = int_t;
        map64_t->elem = int_t;
        map64_t->flags = 0;
    }
};

Types& types() {
    // Built on the first call and then shared, so the descriptor addresses embedded in the
    // bytecode stay the same for all tests. The holder is allocated uncollectable, while the
    // descriptors it points to come from go::alloc.
    static Types* t = new (go::alloc_uncollectable(sizeof(Types))) Types();
    return *t;
}

// var s []int; for i := 1; i <= 5; i++ { s = append(s, i*i) }; return s
TEST(RuntimeOps, AppendGrowsAsGo) {
    FunctionBuilder b("main.f", 0, 3);
    b.slots(6);
    // R0 to R2 become the nil slice. R3 is i, R4 the exclusive bound 6 and R5 the square to
    // append.
    b.ab(Op::Zero, 0, 3);
    b.load_int(3, 1);
    b.load_int(4, 6);
    Label top = b.new_label();
    b.bind(top);
    b.abc(Op::Mul, 5, 3, 3);
    // Source and destination are both R0, so each round replaces the slice header in place, as s =
    // append(s, x) does.
    b.abcx(Op::Append, 0, 0, 5, ptr(types().int_t));
    // Adds 1 to R3 and loops while it is below R4. The test sits at the bottom, so the body runs
    // for i = 1 to 5.
    b.inc_jump(Op::IncJumpLtS, 3, 4, 1, top);
    b.ab(Op::Return, 0, 3);
    auto r = run(must(b.finish()));
    ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
    ASSERT_EQ(r.results[1], 5u);
    EXPECT_EQ(r.results[2], 8u) << "capacity doubles: 1, 2, 4, 8";
    auto* data = reinterpret_cast<const std::int64_t*>(r.results[0]);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[4], 25);
}

TEST(RuntimeOps, MakeSliceChecksItsLength) {
    FunctionBuilder b("main.f", 2, 3);
    b.slots(3);
    // The length comes from R0 and the capacity from R1, and the new header overwrites both along
    // with R2.
    b.abcx(Op::MakeSlice, 0, 0, 1, ptr(types().int_t));
    b.ab(Op::Return, 0, 3);
    Function* fn = must(b.finish());
    auto ok = run(fn, {2, 4});
    ASSERT_EQ(ok.exit, Exit::Returned);
    EXPECT_EQ(ok.results[1], 2u);
    EXPECT_EQ(ok.results[2], 4u);
    // Only the length is bad here; the capacity of 4 is valid, so the message must name len.
    EXPECT_EQ(run(fn, {static_cast<Word>(-1), 4}).panic, "runtime error: makeslice: len out of range");
}

// for _, r := range "héllo" counting runes, and the width of 'é'.
TEST(RuntimeOps, RangeOverAStringDecodesUtf8) {
    FunctionBuilder c("main.f2", 0, 2);
    c.slots(8);
    c.load_int(7, 0xE9);  // the rune whose width we want
    // Seven bytes: 'é' takes two (c3 a9), and the final ff can never occur in UTF-8. R2 holds the
    // data pointer and R3 the length that the loop compares with.
    c.load_string(2, "h\xc3\xa9llo\xff");
    c.load_int(0, 0);
    c.load_int(1, 0);
    c.load_int(4, 0);
    Label t2 = c.new_label(), d2 = c.new_label(), s2 = c.new_label();
    c.bind(t2);
    c.jump_cmp(Op::JumpLeS, 3, 4, d2);
    // R5 receives the rune and R6 its width in bytes, decoded at byte offset R4.
    c.abc(Op::StrNext, 5, 2, 4);
    c.jump_cmp(Op::JumpNe, 5, 7, s2);
    c.ab(Op::Move, 1, 6);
    c.bind(s2);
    // Advancing by the width visits offsets 0, 1, 3, 4, 5 and 6 and stops at 7. The invalid byte
    // must report width 1, or the loop would not end there.
    c.abc(Op::Add, 4, 4, 6);
    c.abc(Op::AddImm, 0, 0, 1);
    c.jump(t2);
    c.bind(d2);
    c.ab(Op::Return, 0, 2);
    auto r = run(must(c.finish()));
    ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
    EXPECT_EQ(r.results[0], 6u) << "h, é, l, l, o and one invalid byte";
    EXPECT_EQ(r.results[1], 2u);
}

TEST(RuntimeOps, StringConversions) {
    FunctionBuilder b("main.f", 0, 2);
    b.slots(8);
    b.load_string(0, "go");
    b.ab(Op::StrToBytes, 2, 0);          // []byte("go")
    b.load_int(5, 'G');
    b.load_int(6, 0);
    b.abc(Op::SliceStore8, 2, 6, 5);     // b[0] = 'G'
    b.ab(Op::BytesToStr, 0, 2);          // string(b)
    b.ab(Op::Return, 0, 2);
    auto r = run(must(b.finish()));
    ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
    go::String got(reinterpret_cast<const std::uint8_t*>(r.results[0]), s(r.results[1]));
    EXPECT_EQ(got.view(), "Go");

    FunctionBuilder c("main.g", 1, 2);
    c.slots(2);
    // The one-word rune in R0 is replaced by a two-word string in R0 and R1, hence two slots for
    // one parameter.
    c.ab(Op::RuneToStr, 0, 0);
    c.ab(Op::Return, 0, 2);
    Function* rs = must(c.finish());
    auto e = run(rs, {0x20AC});
    EXPECT_EQ(go::String(reinterpret_cast<const std::uint8_t*>(e.results[0]), s(e.results[1])).view(),
              "\xe2\x82\xac");
    // -1 is no code point, so the conversion yields U+FFFD, whose UTF-8 form is ef bf bd.
    auto bad = run(rs, {static_cast<Word>(-1)});
    EXPECT_EQ(go::String(reinterpret_cast<const std::uint8_t*>(bad.results[0]), s(bad.results[1])).view(),
              "\xef\xbf\xbd");
}

// m := map[string]int{}; m["a"] = 1; m["b"] = 2; delete(m, "a");
// returns m["b"], the comma-ok of m["a"], len(m) and the sum over a range.
TEST(RuntimeOps, MapsReadWriteDeleteAndIterate) {
    const go::Type* mt = types().map_t;
    FunctionBuilder b("main.f", 0, 4);
    b.slots(24);
    b.load_int(5, 0);
    b.abx(Op::MakeMap, 4, 5, ptr(mt));
    b.load_string(6, "a");
    b.load_string(8, "b");
    b.load_int(10, 1);
    // Writes name the map first, then key and value; the reads below name the destination first,
    // then map and key.
    b.abcx(Op::MapAssignStr, 4, 6, 10, ptr(mt));
    b.load_int(10, 2);
    b.abcx(Op::MapAssign, 4, 8, 10, ptr(mt));  // the generic path, same map
    b.abx(Op::MapDelete, 4, 6, ptr(mt));
    b.abcx(Op::MapIndexStr, 0, 4, 8, ptr(mt));
    b.abcx(Op::MapIndexOk, 11, 4, 6, ptr(mt));  // R11 value, R12 ok
    b.ab(Op::Move, 1, 12);
    b.ab(Op::MapLen, 2, 4);
    // sum := 0; for k, v := range m { sum += v }
    b.load_int(3, 0);
    // The iterator state starts at R13 and has to end before R19, where the key goes.
    b.ab(Op::MapIterInit, 13, 4);
    Label top = b.new_label(), done = b.new_label();
    b.bind(top);
    b.abcx(Op::MapIterNext, 19, 13, 22, ptr(mt));  // key R19:2, value R21, more R22
    b.jump_if(Op::JumpIfNot, 22, done);
    b.abc(Op::Add, 3, 3, 21);
    b.jump(top);
    b.bind(done);
    b.ab(Op::Return, 0, 4);
    auto r = run(must(b.finish()));
    ASSERT_EQ(r.exit, Exit::Returned) << r.panic;
    EXPECT_EQ(r.results[0], 2u);
    EXPECT_EQ(r.results[1], 0u);
    EXPECT_EQ(r.results[2], 1u);
    EXPECT_EQ(r.results[3], 2u);
}

TEST(RuntimeOps, NilMapReadsZeroAndWritesPanic) {
    const go::Type* mt = types().map64_t;
    FunctionBuilder b("main.f", 0, 1);
    b.slots(4);
    b.load_int(1, 0);  // nil map
    b.load_int(2, 7);
    b.abcx(Op::MapIndex64, 0, 1, 2, ptr(mt));
    b.ab(Op::Return, 0, 1);
    auto r = run(must(b.finish()));
    ASSERT_EQ(r.exit, Exit::Returned);
    EXPECT_EQ(r.results[0], 0u);

    FunctionBuilder w("main.g", 0, 0);
    w.slots(4);
    w.load_int(1, 0);
    w.load_int(2, 7);
    // R2 serves as both key and value; the nil map makes the write panic before either matters.
    w.abcx(Op::MapAssign64, 1, 2, 2, ptr(mt));
    w.ab(Op::Return, 0, 0);
    EXPECT_EQ(run(must(w.finish())).panic, "assignment to entry in nil map");
}

}  // namespace
}  // namespace goi::vm
