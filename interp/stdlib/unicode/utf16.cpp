// UTF-16 surrogate pairs. Encode and Decode allocate for the longest result
// and return it cut to length, so cap may exceed len as in Go.
#include "interp/stdlib/unicode/utf16.h"

#include "interp/runtime/heap.h"

namespace goi::stdlib::utf16 {

namespace {

constexpr Rune kReplacement = 0xFFFD;
constexpr Rune kSurr1 = 0xD800;  // first of a high surrogate
constexpr Rune kSurr2 = 0xDC00;  // first of a low surrogate
constexpr Rune kSurr3 = 0xE000;  // past the low surrogates
constexpr Rune kSurrSelf = 0x10000;
constexpr Rune kMaxRune = 0x10FFFF;

template <typename T>
go::Slice<T> make(go::Int n) {
    auto* p = static_cast<T*>(go::alloc_atomic(static_cast<std::size_t>(n) * sizeof(T)));
    return {p, n, n};
}

}  // namespace

bool is_surrogate(Rune r) { return r >= kSurr1 && r < kSurr3; }

Rune decode_rune(Rune r1, Rune r2) {
    if (r1 >= kSurr1 && r1 < kSurr2 && r2 >= kSurr2 && r2 < kSurr3)
        return ((r1 - kSurr1) << 10 | (r2 - kSurr2)) + kSurrSelf;
    return kReplacement;
}

std::tuple<Rune, Rune> encode_rune(Rune r) {
    if (r < kSurrSelf || r > kMaxRune) return {kReplacement, kReplacement};
    r -= kSurrSelf;
    return {kSurr1 + ((r >> 10) & 0x3FF), kSurr2 + (r & 0x3FF)};
}

go::Slice<std::uint16_t> encode(go::Slice<Rune> s) {
    go::Int n = s.len;
    for (Rune r : s)
        if (r >= kSurrSelf) ++n;
    auto out = make<std::uint16_t>(n);
    go::Int j = 0;
    for (Rune r : s) {
        if ((r >= 0 && r < kSurr1) || (r >= kSurr3 && r < kSurrSelf)) {
            out.ptr[j++] = static_cast<std::uint16_t>(r);
        } else if (r >= kSurrSelf && r <= kMaxRune) {
            auto [r1, r2] = encode_rune(r);
            out.ptr[j++] = static_cast<std::uint16_t>(r1);
            out.ptr[j++] = static_cast<std::uint16_t>(r2);
        } else {
            out.ptr[j++] = static_cast<std::uint16_t>(kReplacement);
        }
    }
    out.len = j;  // runes above MaxRune took one unit, not two
    return out;
}

go::Slice<Rune> decode(go::Slice<std::uint16_t> s) {
    auto out = make<Rune>(s.len);
    go::Int n = 0;
    for (go::Int i = 0; i < s.len; ++i) {
        Rune r = s.ptr[i];
        if (r < kSurr1 || r >= kSurr3) {
            out.ptr[n++] = r;
        } else if (r < kSurr2 && i + 1 < s.len && s.ptr[i + 1] >= kSurr2 && s.ptr[i + 1] < kSurr3) {
            out.ptr[n++] = decode_rune(r, s.ptr[i + 1]);
            ++i;
        } else {
            out.ptr[n++] = kReplacement;
        }
    }
    out.len = n;
    return out;
}

}  // namespace goi::stdlib::utf16
