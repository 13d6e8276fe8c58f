// The opcode enum and the per-opcode tables (name, operand format, length,
// effect), all generated from opcodes.def.
#pragma once

#include <cstdint>

namespace goi::vm {

// One enumerator per line of opcodes.def, in that order.
enum class Op : std::uint16_t {
#define GOI_OP(name, format, effect) name,
#include "interp/vm/opcodes.def"
#undef GOI_OP
    Count_
};

inline constexpr int kOpCount = static_cast<int>(Op::Count_);

// How an opcode's operands are laid out; the header of opcodes.def explains
// each format.
enum class Format : std::uint8_t {
    F0, FA, FAB, FABC, FJ, FAJ, FAI, FABJ, FABCJ, FABCJY, FAX, FABX, FABCX, FABCXY,
    FAXF, FAXT, FABXF, FABXT, FABCXT, FABXS,
};

// Words an instruction of this format occupies (1 to 3).
constexpr int format_words(Format f) {
    switch (f) {
        case Format::F0: case Format::FA: case Format::FAB: case Format::FABC:
        case Format::FJ: case Format::FAJ: case Format::FAI:
            return 1;
        case Format::FABCXY: case Format::FABCJY:
            return 3;
        default:
            return 2;
    }
}

const char* op_name(Op op);
const char* op_effect(Op op);
Format op_format(Op op);
inline int op_words(Op op) { return format_words(op_format(op)); }

// Field access on an instruction word (see the diagram in opcodes.def).
inline Op word_op(std::uint64_t w) { return static_cast<Op>(w & 0xffff); }
inline std::uint32_t word_a(std::uint64_t w) { return (w >> 16) & 0xffff; }
inline std::uint32_t word_b(std::uint64_t w) { return (w >> 32) & 0xffff; }
inline std::uint32_t word_c(std::uint64_t w) { return w >> 48; }
inline std::int32_t word_sbx(std::uint64_t w) { return static_cast<std::int32_t>(w >> 32); }

inline std::uint64_t encode(Op op, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return static_cast<std::uint64_t>(op) | (std::uint64_t{a & 0xffff} << 16) |
           (std::uint64_t{b & 0xffff} << 32) | (std::uint64_t{c & 0xffff} << 48);
}
inline std::uint64_t encode_sbx(Op op, std::uint32_t a, std::int32_t sbx) {
    return static_cast<std::uint64_t>(op) | (std::uint64_t{a & 0xffff} << 16) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(sbx)) << 32);
}

}  // namespace goi::vm
