// How Go values sit in frame slots: a value of type T takes words(T)
// consecutive 8-byte slots holding its Go memory image, except that a scalar
// narrower than a word is kept extended to 64 bits (signed kinds by sign,
// others by zero), which is what the VM's arithmetic expects, and that a
// big value is one slot with the address of its image.
#pragma once

#include <cstdint>
#include <vector>

#include "interp/types/sizes.h"
#include "interp/types/type.h"
#include "interp/vm/slot_value.h"

namespace goi::compile {

// A value too large for frame slots: in slots it is one word, the address
// of a heap image of it (vm/slot_value.h gives the rules).
inline bool is_big(const types::Type* t) { return types::size_of(t) > vm::kMaxSlotValueBytes; }

// Slots a value of type t takes (0 for zero-size types, 1 for big ones).
inline std::uint32_t words(const types::Type* t) {
    std::int64_t s = types::size_of(t);
    if (s > vm::kMaxSlotValueBytes) return 1;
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

// The offset of field i of s, or -1 when s has no layout (a field type
// still holds type parameters) or no such field.
inline std::int64_t field_offset(const types::Struct* s, std::int64_t i) {
    std::vector<std::int64_t> offs = types::field_offsets(s);
    if (i < 0 || static_cast<std::size_t>(i) >= offs.size()) return -1;
    return offs[static_cast<std::size_t>(i)];
}

}  // namespace goi::compile
