/*
 * Checks type descriptions from three sides: the Go text they print, whether building one twice
 * gives the same address, and the sizes and alignments worked out from them. The descriptions come
 * from the public constructors, apart from one struct filled in by hand, and no type context is
 * involved.
 */
#include "interp/bind/type_desc.h"

#include <gtest/gtest.h>

namespace goi::bind {
namespace {

TEST(TypeDesc, GoTypeStringsAsReflectPrintsThem) {
    const TypeDesc* str = basic(go::Kind::String);
    const TypeDesc* any = any_desc();
    const TypeDesc* callback = func_of({str, any}, {basic(go::Kind::Bool)});
    auto* cmd = declare_named("os/exec", "exec", "Cmd");
    struct Case {
        const TypeDesc* t;
        const char* text;
    } cases[] = {
        {func_of({str}, {any}), "func(string) interface {}"},
        {func_of({str, any}, {}), "func(string, interface {})"},
        {func_of({callback}, {}), "func(func(string, interface {}) bool)"},
        {func_of({}, {slice_of(str)}), "func() []string"},
        {func_of({str, slice_of(str)}, {pointer_to(cmd)}, true), "func(string, ...string) *exec.Cmd"},
        {func_of({str}, {str, error_desc()}), "func(string) (string, error)"},
        {func_of({foreign("context", "context", "Context"), str}, {}), "func(context.Context, string)"},
        {map_of(str, array_of(basic(go::Kind::Uint8), 16)), "map[string][16]uint8"},
        {chan_of(basic(go::Kind::Int), TypeDesc::ChanDir::Recv), "<-chan int"},
        {basic(go::Kind::UnsafePointer), "unsafe.Pointer"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.t->string(), c.text);
}

TEST(TypeDesc, CompositesAreInternedNamedTypesAreNot) {
    const TypeDesc* str = basic(go::Kind::String);
    EXPECT_EQ(slice_of(str), slice_of(str));
    EXPECT_EQ(map_of(str, str), map_of(str, str));
    EXPECT_NE(slice_of(str), pointer_to(str));
    EXPECT_EQ(func_of({str}, {}), func_of({str}, {}));
    // The variadic flag is part of what interning compares: func(string) and func(...string)
    // differ even with equal parameter lists here.
    EXPECT_NE(func_of({str}, {}), func_of({str}, {}, true));
    EXPECT_NE(declare_named("p", "p", "T"), declare_named("p", "p", "T"));
    EXPECT_EQ(foreign("io", "io", "Writer"), foreign("io", "io", "Writer"));
}

TEST(TypeDesc, SizesFollowGoLayout) {
    auto* rec = declare_named("corvane/tools", "tools", "rec");
    // rec will point to this local, so neither may be used beyond the test body.
    TypeDesc st;
    st.kind = TypeDesc::Kind::Struct;
    st.fields = {{"A", basic(go::Kind::Bool), 0, "", false},
                 {"B", basic(go::Kind::String), 8, "", false},
                 {"C", basic(go::Kind::Int32), 24, "", false}};
    rec->underlying = &st;
    // C starts at 24 and ends at 28; rounding up to the string's alignment of 8 gives 32.
    EXPECT_EQ(rec->size(), 32u);
    EXPECT_EQ(rec->align(), 8u);
    // A slice is a pointer, a length and a capacity, so the 32-byte element does not count.
    EXPECT_EQ(slice_of(rec)->size(), 24u);
    EXPECT_EQ(any_desc()->size(), 16u);
    EXPECT_EQ(array_of(basic(go::Kind::Int16), 3)->size(), 6u);
    // Two float32 halves: 8 bytes in size, but aligned like one half.
    EXPECT_EQ(basic(go::Kind::Complex64)->align(), 4u);
}

}  // namespace
}  // namespace goi::bind
