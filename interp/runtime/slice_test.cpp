// Slices: capacity growth equal to Go's (programs print cap()), make's
// panics, append with overlap, copy.
#include "interp/runtime/slice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "interp/runtime/errors.h"
#include "interp/runtime/test_types.h"

namespace go {
namespace {

// Describes an element by its size alone, which is what the growth arithmetic depends on. The
// pointer-free flag sends alloc_array to alloc_atomic, and alignment 1 suits odd sizes such as 3
// or 12.
Type elem_of_size(std::size_t size) {
    Type t;
    t.size = size;
    t.align = 1;
    t.kind = Kind::Array;
    t.flags = kPointerFree;
    return t;
}

// The distinct capacities seen while appending one element at a time to a
// nil slice, 5000 times; recorded from the Go toolchain.
TEST(Slice, AppendOneByOneGrowsAsGo) {
    struct Case {
        std::size_t elem_size;
        std::vector<std::int64_t> caps;
    };
    // The odd numbers come from size classes. For 40-byte elements, doubling 32 asks for 64 * 40 =
    // 2560 bytes; the class is 2688, which holds 67. For 12-byte elements, 512 grows to 832, or
    // 9984 bytes, and the class of 10240 holds 853.
    const Case cases[] = {
        {1, {8, 16, 32, 64, 128, 256, 512, 896, 1408, 2048, 3072, 4096, 5376}},
        {8, {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 848, 1280, 1792, 2560, 3408, 5120}},
        {16, {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 848, 1280, 1792, 2560, 3584, 5120}},
        {12, {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 853, 1365, 2048, 3413, 4778, 6826}},
        {40, {1, 2, 4, 8, 16, 32, 67, 134, 272, 544, 1024, 1638, 2252, 3072, 4096, 5324}},
        {3, {2, 5, 10, 21, 42, 85, 170, 341, 682, 1066, 1621, 2261, 3157, 4522, 6144}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "element size " << c.elem_size);
        Type t = elem_of_size(c.elem_size);
        // One element's worth of bytes; the value 7 is arbitrary, as only capacities and the
        // length are checked.
        std::vector<std::uint8_t> one(c.elem_size, 7);
        // Starts as a nil slice, so the first append also covers growth from capacity 0.
        AnySlice s;
        std::vector<std::int64_t> caps;
        for (int i = 0; i < 5000; ++i) {
            s = append_slice(&t, s, one.data(), 1);
            // A capacity is recorded only when it differs from the previous one, so the list shows
            // each reallocation once and in order.
            if (caps.empty() || caps.back() != s.cap) caps.push_back(s.cap);
        }
        EXPECT_EQ(caps, c.caps);
        EXPECT_EQ(s.len, 5000);
    }
}

// cap(append(make([]T, c), make([]T, n)...)) for T = int64 and byte, from Go.
TEST(Slice, AppendManyGrowsAsGo) {
    // 255 and 256 sit on either side of the threshold where growth changes from doubling to the
    // gentler factor.
    const std::int64_t olds[] = {0, 1, 5, 100, 255, 256, 300, 1000, 5000};
    // 20000 is more than double each starting capacity, so it takes the path that uses the needed
    // length directly; 1 and 3 mostly exercise the growth factor.
    const std::int64_t adds[] = {1, 3, 17, 600, 20000};
    // Pairs follow the loops below, starting capacity outside and added count inside, with the
    // int64 capacity before the byte one. Adding 600 to an empty slice gives 608,640: 4800 bytes
    // round to 4864, which is 608 elements, and 600 bytes round to 640.
    const char* want =
        "1,8 3,8 18,24 608,640 20480,20480 2,8 4,8 18,24 608,640 20480,20480 10,16 10,16 22,24 608,640 "
        "20480,20480 224,208 224,208 224,208 768,704 20480,20480 512,512 512,512 512,512 864,896 20480,20480 "
        "512,512 512,512 512,512 864,896 20480,20480 608,576 608,576 608,576 1024,1024 20480,20480 1536,1536 "
        "1536,1536 1536,1536 2048,2048 21504,21760 7168,6528 7168,6528 7168,6528 7168,6528 25600,27264 ";
    Type i64 = elem_of_size(8), byte = elem_of_size(1);
    std::string got;
    for (std::int64_t c : olds) {
        for (std::int64_t n : adds) {
            // Eight bytes per element are enough for the int64 append; the byte append reads just
            // the first n of them.
            std::vector<std::uint8_t> src(static_cast<std::size_t>(n) * 8);
            // Length equals capacity in the starting slice, so each append has to reallocate.
            AnySlice a = append_slice(&i64, make_slice(&i64, c, c), src.data(), n);
            AnySlice b = append_slice(&byte, make_slice(&byte, c, c), src.data(), n);
            got += std::to_string(a.cap) + "," + std::to_string(b.cap) + " ";
        }
    }
    EXPECT_EQ(got, want);
}

TEST(Slice, MakePanics) {
    Type i64 = elem_of_size(8);
    struct Case {
        std::int64_t len, cap;
        const char* text;
    };
    // The two cases with 1 << 62 overflow 64 bits once multiplied by the element size of 8. When
    // the length is just 1, the capacity gets the blame.
    const Case cases[] = {
        {-1, 5, "runtime error: makeslice: len out of range"},
        {3, 2, "runtime error: makeslice: cap out of range"},
        {3, -1, "runtime error: makeslice: cap out of range"},
        {std::int64_t{1} << 62, std::int64_t{1} << 62, "runtime error: makeslice: len out of range"},
        {1, std::int64_t{1} << 62, "runtime error: makeslice: cap out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            make_slice(&i64, c.len, c.cap);
            // Reached only if make_slice returned; the failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "no panic";
        } catch (const Panic& p) {
            std::string text;
            // A panic value that is not a runtime error ends the test here, since there would be
            // no text to compare.
            ASSERT_TRUE(runtime_error_text(p.value, &text));
            EXPECT_EQ(text, c.text);
        }
    }
    AnySlice ok = make_slice(&i64, 2, 10);
    EXPECT_EQ(ok.len, 2);
    EXPECT_EQ(ok.cap, 10);
    // The last slot lies beyond the length but within the capacity. It must be zero too, because
    // reslicing can expose it.
    EXPECT_EQ(static_cast<std::int64_t*>(ok.ptr)[9], 0);
    // Zero-sized elements: a non-nil pointer, any length.
    Type empty = elem_of_size(0);
    AnySlice z = make_slice(&empty, 1 << 20, 1 << 20);
    EXPECT_NE(z.ptr, nullptr);
}

TEST(Slice, AppendToItselfAndCopyOverlap) {
    Type i64 = elem_of_size(8);
    AnySlice s = make_slice(&i64, 4, 4);
    auto* p = static_cast<std::int64_t*>(s.ptr);
    for (int i = 0; i < 4; ++i) p[i] = i + 1;
    // s = append(s, s...): the source is the old array.
    AnySlice t = append_slice(&i64, s, s.ptr, s.len);
    // Eight elements do not fit in capacity 4, so the append moved to a new array. Doubling gives
    // 8 elements, 64 bytes, which is a size class, so t.cap is 8.
    ASSERT_EQ(t.len, 8);
    std::vector<std::int64_t> got(static_cast<std::int64_t*>(t.ptr), static_cast<std::int64_t*>(t.ptr) + 8);
    EXPECT_EQ(got, (std::vector<std::int64_t>{1, 2, 3, 4, 1, 2, 3, 4}));
    // With spare capacity: append(s[:2], s[1:4]...) overlaps in place.
    AnySlice u{t.ptr, 2, t.cap};
    // 2 + 3 = 5 fits in the capacity of 8, so indexes 1 to 3 are copied onto 2 to 4 of the same
    // array. A plain forward copy would overwrite the 3 before reading it.
    AnySlice v = append_slice(&i64, u, static_cast<std::int64_t*>(t.ptr) + 1, 3);
    EXPECT_EQ(v.ptr, t.ptr);
    got.assign(static_cast<std::int64_t*>(v.ptr), static_cast<std::int64_t*>(v.ptr) + 5);
    EXPECT_EQ(got, (std::vector<std::int64_t>{1, 2, 2, 3, 4}));
    // copy(s[1:], s) moves forward safely and returns min(len).
    AnySlice dst{static_cast<std::int64_t*>(v.ptr) + 1, 4, 4};
    // The source has five elements and the target four, so four move up by one place and 1, 2, 2,
    // 3, 4 becomes 1, 1, 2, 2, 3.
    EXPECT_EQ(copy_slice(&i64, dst, v.ptr, 5), 4);
    got.assign(static_cast<std::int64_t*>(v.ptr), static_cast<std::int64_t*>(v.ptr) + 5);
    EXPECT_EQ(got, (std::vector<std::int64_t>{1, 1, 2, 2, 3}));
}

TEST(Slice, GrowReslicesWithZeroedTail) {
    Type i64 = elem_of_size(8);
    AnySlice s = make_slice(&i64, 4, 4);
    // Plants a stale value that the shorter slice below does not cover, but which growing it would
    // reveal.
    static_cast<std::int64_t*>(s.ptr)[3] = 9;
    AnySlice short_s{s.ptr, 2, 4};
    // A new length equal to the capacity still fits, so the array must be reused and indexes 2 and
    // 3 cleared.
    AnySlice g = grow_slice(&i64, short_s, 4);
    EXPECT_EQ(g.ptr, s.ptr);
    EXPECT_EQ(static_cast<std::int64_t*>(g.ptr)[3], 0);
    // One past the capacity forces a move; 4 doubles to 8, and 64 bytes need no further rounding.
    AnySlice h = grow_slice(&i64, g, 5);
    EXPECT_NE(h.ptr, g.ptr);
    EXPECT_EQ(h.cap, 8);
}

TEST(Slice, RoundUpSize) {
    // 32768 is the last size class and 32769 the first size rounded to whole pages; 100000 takes
    // 13 pages of 8192.
    const std::pair<std::size_t, std::size_t> cases[] = {
        {0, 0}, {1, 8}, {9, 16}, {33, 48}, {1025, 1152}, {32768, 32768}, {32769, 40960}, {100000, 106496},
    };
    for (auto [in, out] : cases) EXPECT_EQ(round_up_size(in), out) << in;
}

}  // namespace
}  // namespace go
