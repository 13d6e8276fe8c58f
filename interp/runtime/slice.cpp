// Slices: make, growth, append and copy, with Go's capacity arithmetic.
#include "interp/runtime/slice.h"

#include <algorithm>
#include <cstring>

#include "interp/runtime/errors.h"
#include "interp/runtime/heap.h"

namespace go {

namespace {

// Largest allocation Go allows on linux/amd64 (1 << 48 bytes).
constexpr std::uint64_t kMaxAlloc = std::uint64_t{1} << 48;
// Must stay a power of two, because round_up_size turns it into a bit mask.
constexpr std::size_t kPageSize = 8192;
// Equals the last entry of kSizeClasses, so the class search for a size up to this limit cannot
// run off the table.
constexpr std::size_t kMaxSmallSize = 32768;

// Go's small-object size classes (bytes); a request rounds up to the first
// class that holds it, larger ones to whole pages.
constexpr std::uint32_t kSizeClasses[] = {
    8,    16,   24,   32,   48,    64,    80,    96,    112,   128,   144,   160,   176,   192,
    208,  224,  240,  256,  288,   320,   352,   384,   416,   448,   480,   512,   576,   640,
    704,  768,  896,  1024, 1152,  1280,  1408,  1536,  1792,  2048,  2304,  2688,  3072,  3200,
    3456, 4096, 4864, 5376, 6144,  6528,  6784,  6912,  8192,  9472,  9728,  10240, 10880, 12288,
    13568, 14336, 16384, 18432, 19072, 20480, 21760, 24576, 27264, 28672, 32768,
};

// Every zero-sized allocation shares this address, as in Go.
alignas(8) std::uint8_t g_zero_base[8];

// Returns true when the product does not fit in 64 bits; out then holds the wrapped value, so
// callers test the result before they look at it.
bool mul_overflows(std::uint64_t a, std::uint64_t b, std::uint64_t* out) {
    return __builtin_mul_overflow(a, b, out);
}

}  // namespace

std::size_t round_up_size(std::size_t size) {
    if (size == 0) return 0;
    if (size <= kMaxSmallSize) {
        // The search stops at the first class not below size: 33 bytes give 48, while exactly 32
        // stays 32.
        const std::uint32_t* c =
            std::lower_bound(std::begin(kSizeClasses), std::end(kSizeClasses), static_cast<std::uint32_t>(size));
        return *c;
    }
    // Within a page of the largest size_t the rounding below would wrap to a tiny value, so such a
    // size is returned as it is.
    if (size + kPageSize < size) return size;
    // Adding a page less one and clearing the low bits rounds up to whole pages: 32769 becomes
    // 40960, five pages.
    return (size + kPageSize - 1) & ~(kPageSize - 1);
}

// The product is not checked for overflow here; make_slice and grown_capacity bound it before they
// pass a count on.
void* alloc_array(const Type* elem, std::int64_t n) {
    std::size_t bytes = elem->size * static_cast<std::size_t>(n);
    if (bytes == 0) return g_zero_base;
    return elem->pointer_free() ? alloc_atomic(bytes) : alloc(bytes);
}

AnySlice make_slice(const Type* elem, std::int64_t len, std::int64_t cap) {
    std::uint64_t mem;
    // The order matters: a negative cap is caught before the cast to unsigned, and mem is read
    // only once the multiplication has succeeded.
    bool bad_cap = cap < 0 || mul_overflows(elem->size, static_cast<std::uint64_t>(cap), &mem) || mem > kMaxAlloc;
    if (bad_cap || len < 0 || len > cap) {
        // The length is blamed when it would be impossible on its own, otherwise the capacity.
        // With 8-byte elements, len 3 and cap 2 report the capacity, while 1 << 62 for both
        // reports the length.
        if (len < 0 || mul_overflows(elem->size, static_cast<std::uint64_t>(len), &mem) || mem > kMaxAlloc)
            raise(ErrorCode::MakeSliceLen);
        raise(ErrorCode::MakeSliceCap);
    }
    return {alloc_array(elem, cap), len, cap};
}

// With 8-byte elements, a full slice of 512 that needs 513 goes to 512 + (512 + 768) / 4 = 832
// elements, or 6656 bytes; the size class is 6784, so the result is 848.
std::int64_t grown_capacity(std::int64_t old_cap, std::int64_t needed, std::size_t elem_size) {
    std::int64_t newcap = old_cap;
    std::int64_t doublecap = newcap + newcap;
    // One big append that more than doubles the slice gets what it asked for, before rounding to a
    // size class.
    if (needed > doublecap) {
        newcap = needed;
    } else {
        constexpr std::int64_t kThreshold = 256;
        if (old_cap < kThreshold) {
            newcap = doublecap;
        } else {
            // From 2x for small slices toward 1.25x for large ones.
            while (0 < newcap && newcap < needed) newcap += (newcap + 3 * kThreshold) / 4;
            if (newcap <= 0) newcap = needed;
        }
    }
    // Returns before the division below, which would otherwise divide by zero.
    if (elem_size == 0) return needed;
    std::uint64_t mem;
    if (mul_overflows(static_cast<std::uint64_t>(newcap), elem_size, &mem) || mem > kMaxAlloc)
        raise(ErrorCode::GrowSliceLen);
    // The division drops bytes too few for a whole element: one 3-byte element rounds up to 8
    // bytes, which gives a capacity of 2.
    return static_cast<std::int64_t>(round_up_size(static_cast<std::size_t>(mem)) / elem_size);
}

// A new_len below s.len simply shortens the slice. Up to s.cap the result shares the array of s;
// beyond that it has its own.
AnySlice grow_slice(const Type* elem, AnySlice s, std::int64_t new_len) {
    if (new_len < 0) raise(ErrorCode::GrowSliceLen);
    if (new_len <= s.cap) {
        // Elements past the old length may hold stale data from an earlier, longer use.
        if (new_len > s.len)
            std::memset(static_cast<std::uint8_t*>(s.ptr) + s.len * elem->size, 0,
                        static_cast<std::size_t>(new_len - s.len) * elem->size);
        s.len = new_len;
        return s;
    }
    std::int64_t cap = grown_capacity(s.cap, new_len, elem->size);
    // The tail past s.len is not cleared on this path, which counts on alloc_array returning
    // zeroed storage.
    void* p = alloc_array(elem, cap);
    if (s.len > 0) std::memcpy(p, s.ptr, static_cast<std::size_t>(s.len) * elem->size);
    return {p, new_len, cap};
}

// The header is passed by value, so the caller's s keeps its length and must be replaced by the
// result. Appending nothing returns s as it came, so a nil slice stays nil.
AnySlice append_slice(const Type* elem, AnySlice s, const void* src, std::int64_t n) {
    if (n <= 0) return s;
    std::int64_t old_len = s.len;
    if (old_len + n > s.cap) {
        std::int64_t cap = grown_capacity(s.cap, old_len + n, elem->size);
        void* p = alloc_array(elem, cap);
        if (old_len > 0) std::memcpy(p, s.ptr, static_cast<std::size_t>(old_len) * elem->size);
        // src may lie in the old array, which stays valid.
        std::memcpy(static_cast<std::uint8_t*>(p) + old_len * elem->size, src,
                    static_cast<std::size_t>(n) * elem->size);
        return {p, old_len + n, cap};
    }
    // With room to spare src may overlap the target range in the same array, hence memmove.
    std::memmove(static_cast<std::uint8_t*>(s.ptr) + old_len * elem->size, src,
                 static_cast<std::size_t>(n) * elem->size);
    s.len = old_len + n;
    return s;
}

std::int64_t copy_slice(const Type* elem, AnySlice dst, const void* src, std::int64_t src_len) {
    std::int64_t n = std::min(dst.len, src_len);
    // The count is returned even when source and target start at the same address and nothing has
    // to move.
    if (n > 0 && dst.ptr != src) std::memmove(dst.ptr, src, static_cast<std::size_t>(n) * elem->size);
    return n;
}

}  // namespace go
