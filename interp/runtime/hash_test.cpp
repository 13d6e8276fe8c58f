// Equality and hashing by descriptor: Go's rules for floats, structs,
// arrays and interfaces, and the panics for uncomparable dynamic types.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "interp/runtime/errors.h"
#include "interp/runtime/test_types.h"
#include "interp/runtime/type.h"
#include "interp/runtime/value.h"

namespace go {
namespace {

// Builds descriptors with TestTypes, lays out values in plain memory and runs type_equal and
// type_hash on them. The tests pair the two functions, since values that compare equal must also
// hash alike under the same seed. They also look at kRegularMem to see which types are handled as
// raw bytes. Expected panics go through panic_text, which turns the outcome of a call into a
// string.
testing::TestTypes& types() {
    static testing::TestTypes t;
    return t;
}

// Catches only Panic; any other exception, Fatal included, passes through to the test framework.
std::string panic_text(const std::function<void()>& f) {
    try {
        f();
    } catch (const Panic& p) {
        std::string text;
        if (runtime_error_text(p.value, &text)) return text;
        return "(not a runtime error)";
    }
    return "(no panic)";
}

TEST(Hash, FloatRules) {
    const Type* f64 = types().float64();
    const Type* f32 = types().float32();
    const Type* c128 = types().complex128();
    double pz = 0.0, nz = -0.0, nan = std::nan(""), one = 1;
    EXPECT_TRUE(type_equal(f64, &pz, &nz));
    EXPECT_EQ(type_hash(f64, &pz, 3), type_hash(f64, &nz, 3));
    EXPECT_FALSE(type_equal(f64, &nan, &nan));
    // Both calls get the same NaN and the same seed, so only the random draw inside the hash can
    // make the results differ.
    EXPECT_NE(type_hash(f64, &nan, 3), type_hash(f64, &nan, 3));  // random per call
    EXPECT_FALSE(type_equal(f64, &one, &pz));
    float fz = 0.0f, fnz = -0.0f;
    EXPECT_EQ(type_hash(f32, &fz, 3), type_hash(f32, &fnz, 3));
    double c1[2] = {1, -0.0}, c2[2] = {1, 0.0}, c3[2] = {1, nan};
    EXPECT_TRUE(type_equal(c128, c1, c2));
    // The real parts are equal, so the NaN in the imaginary part alone decides the result.
    EXPECT_FALSE(type_equal(c128, c3, c3));
    // A float may not count as regular memory: +0 and -0 are equal but differ in their bytes.
    EXPECT_FALSE(f64->flags & kRegularMem);
}

TEST(Hash, CompositeKinds) {
    auto& T = types();
    const Type* i64 = T.int64();
    const Type* i8 = T.int8();
    const Type* str = T.string();
    // Regular memory: compared as bytes.
    const Type* pair = T.struct_of({{"a", i64}, {"b", i64}}, "main.Pair");
    EXPECT_TRUE(pair->flags & kRegularMem);
    const Type* arr = T.array_of(T.int32(), 3, "[3]int32");
    EXPECT_TRUE(arr->flags & kRegularMem);
    // Padding, strings, blank fields: field by field.
    const Type* padded = T.struct_of({{"a", i8}, {"b", i64}}, "main.Padded");
    // Field a ends at byte 1 and b starts at 8, which leaves seven bytes of padding between them.
    EXPECT_FALSE(padded->flags & kRegularMem);
    const Type* blank = T.struct_of({{"a", i64}, {"_", i64}}, "main.Blank");
    EXPECT_FALSE(blank->flags & kRegularMem);

    alignas(8) unsigned char x[16], y[16];
    // The different fill values leave bytes 1 to 7 as 1 in x and 2 in y. Only a and b are then
    // made equal, so a comparison of raw bytes would fail where the field-by-field one succeeds.
    std::memset(x, 1, 16);
    std::memset(y, 2, 16);
    x[0] = y[0] = 5;
    std::int64_t b = 77;
    std::memcpy(x + 8, &b, 8);
    std::memcpy(y + 8, &b, 8);
    EXPECT_TRUE(type_equal(padded, x, y));
    EXPECT_EQ(type_hash(padded, x, 1), type_hash(padded, y, 1));
    // The values differ only in the blank second field, which both functions skip.
    std::int64_t u[2] = {4, 1}, v[2] = {4, 2};
    EXPECT_TRUE(type_equal(blank, u, v));
    EXPECT_EQ(type_hash(blank, u, 1), type_hash(blank, v, 1));

    const Type* sarr = T.array_of(str, 2, "[2]string");
    String s1[2] = {String::from("a"), String::from("b")}, s2[2] = {String::from("a"), String::from("b")};
    EXPECT_TRUE(type_equal(sarr, s1, s2));
    // Changing the last element checks that the comparison goes on past the equal first one.
    s2[1] = String::from("c");
    EXPECT_FALSE(type_equal(sarr, s1, s2));

    // Uncomparable: slices, maps, funcs, and composites containing them.
    const Type* sl = T.slice_of(i64, "[]int64");
    const Type* holder = T.struct_of({{"s", sl}}, "main.T");
    const Type* arr_sl = T.array_of(sl, 1, "[1][]int64");
    // The struct and the array inherit this from the slice: its null equal function makes
    // install_hash_equal return early for both.
    for (const Type* t : {sl, holder, arr_sl}) {
        EXPECT_FALSE(t->comparable()) << t->name;
        EXPECT_EQ(t->equal, nullptr);
    }
    // An interface type is itself comparable; whether a comparison may raise is known only from
    // the dynamic type at run time.
    EXPECT_TRUE(T.any()->comparable());
}

TEST(Hash, Interfaces) {
    auto& T = types();
    const Type* any = T.any();
    const Type* i64 = T.int64();
    const Type* i32 = T.int32();
    const Type* str = T.string();
    std::int64_t a = 7;
    std::int32_t b = 7;
    String s = String::from("7");
    Interface ia = Interface::box(i64, &a), ia2 = Interface::box(i64, &a), ib = Interface::box(i32, &b),
              is = Interface::box(str, &s), nil1, nil2;
    EXPECT_TRUE(type_equal(any, &ia, &ia2));
    EXPECT_EQ(type_hash(any, &ia, 5), type_hash(any, &ia2, 5));
    EXPECT_FALSE(type_equal(any, &ia, &ib));  // same bits, different types
    EXPECT_FALSE(type_equal(any, &ia, &is));
    EXPECT_TRUE(type_equal(any, &nil1, &nil2));
    EXPECT_FALSE(type_equal(any, &nil1, &ia));

    // Both bad values share this descriptor. Only with identical dynamic types does the comparison
    // get as far as the missing equal function.
    const Type* holder = T.struct_of({{"s", T.slice_of(i64, "[]int64")}}, "main.T");
    // Storage for a main.T whose only field is a slice. The contents do not affect the outcome,
    // because the comparison and the hash raise before looking at them.
    unsigned char zero[24] = {};
    Interface bad = Interface::box(holder, zero), bad2 = Interface::box(holder, zero);
    EXPECT_EQ(panic_text([&] { type_equal(any, &bad, &bad2); }),
              "runtime error: comparing uncomparable type main.T");
    EXPECT_EQ(panic_text([&] { type_hash(any, &bad, 1); }), "runtime error: hash of unhashable type main.T");
    // Different dynamic types compare unequal without panicking.
    EXPECT_EQ(panic_text([&] { EXPECT_FALSE(type_equal(any, &bad, &ia)); }), "(no panic)");
    // A struct holding an interface with an uncomparable value panics too.
    const Type* wrap = T.struct_of({{"v", any}}, "main.W");
    // The interface is the only field of main.W, so an Interface's address serves as the address
    // of the struct. The call passes through eq_struct to eq_interface, which raises with the
    // inner type's name, main.T and not main.W.
    EXPECT_EQ(panic_text([&] { type_equal(wrap, &bad, &bad2); }),
              "runtime error: comparing uncomparable type main.T");
}

}  // namespace
}  // namespace go
