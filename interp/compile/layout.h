// How Go values sit in frame slots: a value of type T takes words(T)
// consecutive 8-byte slots holding its Go memory image, except that a scalar
// narrower than a word is kept extended to 64 bits (signed kinds by sign,
// others by zero), which is what the VM's arithmetic expects.
#pragma once

#include <cstdint>

#include "interp/types/sizes.h"
#include "interp/types/type.h"

namespace goi::compile {

// Slots a value of type t takes (0 for zero-size types).
inline std::uint32_t words(const types::Type* t) {
    std::int64_t s = types::size_of(t);
    return s <= 0 ? 0 : static_cast<std::uint32_t>((s + 7) / 8);
}

inline std::int64_t size_bytes(const types::Type* t) {
    std::int64_t s = types::size_of(t);
    return s < 0 ? 0 : s;
}

// A scalar: one slot, loaded and stored by the sized memory ops.
inline bool is_scalar(const types::Type* t) {
    const types::Type* u = t->underlying();
    switch (u->kind()) {
        case types::TypeKind::Basic: {
            auto k = u->as<types::Basic>()->basic_kind();
            return k != types::BasicKind::String && k != types::BasicKind::Complex128;
        }
        case types::TypeKind::Pointer:
        case types::TypeKind::Map:
        case types::TypeKind::Chan:
        case types::TypeKind::Signature: return true;
        default: return false;
    }
}

// Whether a scalar of t is sign-extended in its slot.
inline bool is_signed_scalar(const types::Type* t) {
    return types::is_integer(t) && !types::is_unsigned(t);
}

}  // namespace goi::compile
