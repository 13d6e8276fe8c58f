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
#include "interp/vm/slot_value.h"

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

}  // namespace goi::vm
