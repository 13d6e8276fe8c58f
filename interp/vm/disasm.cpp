// Text form of bytecode, driven by the operand formats.
#include "interp/vm/disasm.h"

#include <bit>
#include <cinttypes>
#include <cstdio>

#include "interp/runtime/type.h"
#include "interp/vm/methods.h"
#include "interp/vm/opcode.h"

namespace goi::vm {

// Formats the fixed columns first (word index, padded name), then lets op_format choose which
// operand fields to append. pc must be the first word of an instruction in a bytecode function:
// code[pc] is read without a bounds check.
std::string disassemble_at(const Function& fn, std::uint32_t pc) {
    Word w = fn.code[pc];
    Op op = word_op(w);
    char buf[256];
    std::string out;
    std::snprintf(buf, sizeof buf, "%5u  %-14s", pc, op_name(op));
    out = buf;
    std::uint32_t a = word_a(w), b = word_b(w), c = word_c(w);
    std::int32_t sbx = word_sbx(w);
    // The words after the first are read for every op, with 0 standing in past the end of the
    // code. For a one-word op x is already the next instruction, so only formats that own these
    // words may print them.
    Word x = pc + 1 < fn.ncode ? fn.code[pc + 1] : 0;
    Word y = pc + 2 < fn.ncode ? fn.code[pc + 2] : 0;
    // Offsets count from the jump's own first word, not from the instruction after it: a JumpLeS
    // at 2 with offset 5 prints "-> 7".
    auto target = [&](std::int64_t off) {
        std::snprintf(buf, sizeof buf, "-> %" PRId64, static_cast<std::int64_t>(pc) + off);
        return std::string(buf);
    };
    auto num = [&](Word v) {
        std::snprintf(buf, sizeof buf, "#%" PRId64, static_cast<std::int64_t>(v));
        return std::string(buf);
    };
    auto fname = [&](Word v) { return std::string(reinterpret_cast<const Function*>(v)->name); };
    auto tname = [&](Word v) { return std::string(reinterpret_cast<const go::Type*>(v)->name); };
    std::string ops;
    auto add = [&](const std::string& s) {
        if (!ops.empty()) ops += ' ';
        ops += s;
    };
    auto n = [&](std::uint32_t v) { return std::to_string(v); };
    switch (op_format(op)) {
        case Format::F0: break;
        case Format::FA: add(n(a)); break;
        case Format::FAB: add(n(a)); add(n(b)); break;
        case Format::FABC: add(n(a)); add(n(b)); add(n(c)); break;
        case Format::FJ: add(target(sbx)); break;
        case Format::FAJ: add(n(a)); add(target(sbx)); break;
        case Format::FAI: add(n(a)); add(num(static_cast<Word>(static_cast<std::int64_t>(sbx)))); break;
        case Format::FABJ: add(n(a)); add(n(b)); add(target(static_cast<std::int64_t>(x))); break;
        case Format::FABCJ:
            add(n(a));
            add(n(b));
            // The step is a signed value kept in an unsigned field, so it is narrowed to 16 bits
            // to get its sign back: 65535 prints as -1.
            add(std::to_string(static_cast<std::int16_t>(c)));
            add(target(static_cast<std::int64_t>(x)));
            break;
        case Format::FABCJY:
            add(n(a));
            add(n(b));
            add(std::to_string(static_cast<std::int16_t>(c)));
            add(target(static_cast<std::int64_t>(x)));
            add(num(y));
            break;
        case Format::FAX:
            add(n(a));
            // Only LoadImm's word is a plain number; for other ops of this format a fixed word
            // replaces the value.
            add(op == Op::LoadImm ? num(x) : "native");
            break;
        case Format::FABX: add(n(a)); add(n(b)); add(num(x)); break;
        case Format::FABCX: add(n(a)); add(n(b)); add(n(c)); add(num(x)); break;
        case Format::FABCXY: add(n(a)); add(n(b)); add(n(c)); add(num(x)); add(num(y)); break;
        case Format::FAXF: add(n(a)); add(fname(x)); break;
        case Format::FAXT: add(n(a)); add(tname(x)); break;
        case Format::FABXF: add(n(a)); add(n(b)); add(fname(x)); break;
        case Format::FABXT: add(n(a)); add(n(b)); add(tname(x)); break;
        case Format::FABCXT: add(n(a)); add(n(b)); add(n(c)); add(tname(x)); break;
        case Format::FABXS:
            add(n(a));
            add(n(b));
            // The op decides which struct x points to, so another op given this format would be
            // read as an AssertSite.
            if (op == Op::CallIface) add(std::string(".") + reinterpret_cast<const MethodSite*>(x)->name);
            else add(tname(reinterpret_cast<Word>(reinterpret_cast<const AssertSite*>(x)->target)));
            break;
    }
    return out + ops;
}

std::string disassemble(const Function& fn) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s params=%u results=%u slots=%u", fn.name, fn.nparams,
                  fn.nresults, fn.nslots);
    std::string out = buf;
    // Captures and the recovery point appear only when set, so adding either changes the header
    // that tests compare.
    if (fn.ncaptures) out += " captures=" + std::to_string(fn.ncaptures);
    if (fn.recover_pc != kNoRecoverPc) out += " recover=" + std::to_string(fn.recover_pc);
    out += '\n';
    if (fn.kind == FunctionKind::Host) return out + "  (host function)\n";
    // Stepping by the op's length keeps operand words from being decoded as opcodes: main.sum in
    // the builder test visits 0, 1, 2, 4, 5, 7.
    for (std::uint32_t pc = 0; pc < fn.ncode; pc += op_words(word_op(fn.code[pc]))) {
        // An op without operands ends in the name column's padding, which is trimmed here and not
        // by disassemble_at.
        std::string line = disassemble_at(fn, pc);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + '\n';
    }
    return out;
}

}  // namespace goi::vm
