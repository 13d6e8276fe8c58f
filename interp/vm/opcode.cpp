// Name, effect and format tables generated from opcodes.def.
#include "interp/vm/opcode.h"

namespace goi::vm {

namespace {

// Expands opcodes.def three times into parallel arrays, which the accessors index by an opcode's
// numeric value without a range check. Op expands the same list, so positions agree; Count_ has no
// entry and must not be passed.
const char* const kNames[] = {
#define GOI_OP(name, format, effect) #name,
#include "interp/vm/opcodes.def"
#undef GOI_OP
};

const char* const kEffects[] = {
#define GOI_OP(name, format, effect) effect,
#include "interp/vm/opcodes.def"
#undef GOI_OP
};

const Format kFormats[] = {
#define GOI_OP(name, format, effect) Format::format,
#include "interp/vm/opcodes.def"
#undef GOI_OP
};

}  // namespace

const char* op_name(Op op) { return kNames[static_cast<int>(op)]; }
const char* op_effect(Op op) { return kEffects[static_cast<int>(op)]; }
Format op_format(Op op) { return kFormats[static_cast<int>(op)]; }

}  // namespace goi::vm
