// The disassembler: one line per instruction, generated from the formats in
// opcodes.def. Compiler tests compare against it, so the layout is stable:
//
//   main.fib params=1 results=1 slots=4
//      0  JumpGeSImm  0 2 -> 4
//      2  Return      0 1
#pragma once

#include <string>

#include "interp/vm/function.h"

namespace goi::vm {

std::string disassemble(const Function& fn);

// One instruction at word index pc (no trailing newline).
std::string disassemble_at(const Function& fn, std::uint32_t pc);

}  // namespace goi::vm
