// The bodies of the opcodes that work through the runtime's slices, strings
// and maps (interpreter.cpp dispatches to them). Each takes the frame's slots,
// the instruction word and its X operand, and returns false when the runtime
// raised a Go panic, which is then pending on the stack (vm::raise).
//
// Internal to the VM.
#pragma once

#include <cstring>

#include "interp/runtime/type.h"
#include "interp/vm/function.h"

namespace goi::vm {

class Stack;

namespace ops {

using OpFn = bool (*)(Stack& st, Word* R, Word w, Word x);

bool make_slice(Stack& st, Word* R, Word w, Word x);
bool append(Stack& st, Word* R, Word w, Word x);
bool append_slice(Stack& st, Word* R, Word w, Word x);
bool copy(Stack& st, Word* R, Word w, Word x);
bool bytes_to_str(Stack& st, Word* R, Word w, Word x);
bool str_to_bytes(Stack& st, Word* R, Word w, Word x);
bool runes_to_str(Stack& st, Word* R, Word w, Word x);
bool str_to_runes(Stack& st, Word* R, Word w, Word x);
bool rune_to_str(Stack& st, Word* R, Word w, Word x);
bool str_next(Stack& st, Word* R, Word w, Word x);
bool str_concat_n(Stack& st, Word* R, Word w, Word x);
bool make_map(Stack& st, Word* R, Word w, Word x);
bool map_index(Stack& st, Word* R, Word w, Word x);
bool map_index_ok(Stack& st, Word* R, Word w, Word x);
bool map_index_str(Stack& st, Word* R, Word w, Word x);
bool map_index64(Stack& st, Word* R, Word w, Word x);
bool map_assign(Stack& st, Word* R, Word w, Word x);
bool map_assign_str(Stack& st, Word* R, Word w, Word x);
bool map_assign64(Stack& st, Word* R, Word w, Word x);
bool map_delete(Stack& st, Word* R, Word w, Word x);
bool map_len(Stack& st, Word* R, Word w, Word x);
bool map_clear(Stack& st, Word* R, Word w, Word x);
bool map_iter_init(Stack& st, Word* R, Word w, Word x);
bool map_iter_next(Stack& st, Word* R, Word w, Word x);

}  // namespace ops

// Words a value of type t takes in slots.
inline std::uint32_t slot_words(const go::Type* t) {
    return static_cast<std::uint32_t>((t->size + 7) / 8);
}

// Copies the value of type t at src into slots from dst: the rest of the last
// slot zeroed, small signed integers sign-extended (the slot representation).
inline void load_value(const go::Type* t, const void* src, Word* dst) {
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

}  // namespace goi::vm
