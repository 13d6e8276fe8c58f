// The peephole pass the builder runs over a finished function: it threads
// loop-closing jumps through their loop's test and fuses common adjacent
// pairs into one instruction (fewer dispatches in hot loops). Every rewrite
// keeps each instruction's effect on the frame, so no liveness is needed;
// an instruction that a jump (or the recovery point) reaches is never merged
// into the one before it.
//
// GOI_NOFUSE=1 in the environment turns the pass off (for comparisons).
#pragma once

#include <cstdint>
#include <vector>

#include "interp/vm/function.h"
#include "interp/vm/opcode.h"

namespace goi::vm {

// One decoded instruction. Jumps name their target by its position in the
// unoptimised code; orig is the instruction's own position there (-1 for an
// instruction the pass made), so labels, lines and the recovery point can be
// mapped to the rewritten code.
struct Ins {
    Op op = Op::Nop;
    std::uint32_t a = 0, b = 0, c = 0;
    Word x = 0, y = 0;
    std::int64_t target = -1;  // jumps: word index of the target (old code)
    std::int64_t orig = -1;    // word index of this instruction (old code)
};

// Rewrites code in place. recover_pc is the recovery point (old word index)
// or kNoRecoverPc; nslots the frame size. Returns the end of the slots
// the code may read before writing them (nslots when unknown): slots past
// it need not be cleared when a call starts.
std::uint32_t fuse(std::vector<Ins>& code, std::uint32_t recover_pc, std::uint32_t nslots);

// Whether the pass is on (GOI_NOFUSE unset).
bool fuse_enabled();

// Whether op jumps (its offset in sBx or X).
bool is_jump_op(Op op);

}  // namespace goi::vm
