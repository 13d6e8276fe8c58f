// How a Go value of a given type sits in frame slots, for every opcode,
// runtime helper and compiler pass that moves typed values between slots and
// memory.
//
// A value of at most kMaxSlotValueBytes takes ceil(size/8) consecutive slots
// holding its Go memory image (small integers extended, see opcodes.def). A
// larger value ("in memory") takes one slot holding the address of a heap
// image of it: frames stay small (an operand names at most 65,535 slots) and
// copies of large arrays and structs are one memmove. Such an image belongs
// to the slot that holds it and is never written after it is made; whatever
// keeps the value where it can change (a variable, a parameter, a map
// element) copies it first.
#pragma once

#include <cstdint>
#include <cstring>

#include "interp/runtime/heap.h"
#include "interp/runtime/type.h"
#include "interp/vm/function.h"

namespace goi::vm {

// Values larger than this live in memory, one slot holding their address.
// (A build may lower it with -DGOI_SLOT_VALUE_LIMIT=N to put the in-memory
// paths under test with ordinary programs.)
#ifndef GOI_SLOT_VALUE_LIMIT
#define GOI_SLOT_VALUE_LIMIT 4096
#endif
inline constexpr std::int64_t kMaxSlotValueBytes = GOI_SLOT_VALUE_LIMIT;

inline bool in_memory(const go::Type* t) { return static_cast<std::int64_t>(t->size) > kMaxSlotValueBytes; }

// Words a value of type t takes in slots.
inline std::uint32_t slot_words(const go::Type* t) {
    if (in_memory(t)) return 1;
    return static_cast<std::uint32_t>((t->size + 7) / 8);
}

// The address of the Go memory image of the value of type t held in slots.
inline const void* value_addr(const go::Type* t, const Word* slots) {
    return in_memory(t) ? reinterpret_cast<const void*>(slots[0]) : static_cast<const void*>(slots);
}

// A fresh heap copy of the value of type t at src.
inline void* copy_to_heap(const go::Type* t, const void* src) {
    std::size_t n = t->size ? t->size : 1;
    void* p = t->pointer_free() ? go::alloc_atomic(n) : go::alloc(n);
    std::memcpy(p, src, t->size);
    return p;
}

// Copies the value of type t at src into slots from dst: the rest of the last
// slot zeroed, small signed integers sign-extended (the slot representation);
// a value in memory as a fresh copy.
inline void load_value(const go::Type* t, const void* src, Word* dst) {
    if (in_memory(t)) {
        dst[0] = reinterpret_cast<Word>(copy_to_heap(t, src));
        return;
    }
    std::uint32_t words = slot_words(t);
    if (words == 0) return;
    dst[words - 1] = 0;
    std::memcpy(dst, src, t->size);
    switch (t->kind) {
        case go::Kind::Int8: dst[0] = static_cast<Word>(static_cast<std::int8_t>(dst[0])); break;
        case go::Kind::Int16: dst[0] = static_cast<Word>(static_cast<std::int16_t>(dst[0])); break;
        case go::Kind::Int32: dst[0] = static_cast<Word>(static_cast<std::int32_t>(dst[0])); break;
        default: break;
    }
}

// Copies the value of type t held in slots from src to memory at dst.
inline void store_value(const go::Type* t, void* dst, const Word* src) {
    std::memmove(dst, value_addr(t, src), t->size);
}

// Makes the slots from dst hold the zero value of type t and returns where a
// value of t is to be written (the slots, or the fresh zeroed image).
inline void* zero_value(const go::Type* t, Word* dst) {
    if (in_memory(t)) {
        void* p = t->pointer_free() ? go::alloc_atomic(t->size) : go::alloc(t->size);  // zeroed
        dst[0] = reinterpret_cast<Word>(p);
        return p;
    }
    std::memset(dst, 0, slot_words(t) * sizeof(Word));
    return dst;
}

}  // namespace goi::vm
