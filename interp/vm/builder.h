// FunctionBuilder: assembles one bytecode function. The compiler and the
// tests use it; it knows the encoding (opcodes.def) so callers never pack
// words by hand.
//
//   vm::FunctionBuilder b("main.double", /*params=*/1, /*results=*/1);
//   b.slots(2);
//   b.abc(Op::Add, 0, 0, 0);   // R[0] := R[0] + R[0]
//   b.ab(Op::Return, 0, 1);
//   vm::Function* fn = b.finish();
//
// The Function object exists from the constructor on (function()), so a
// function can call itself or functions still being built. Labels are word
// positions resolved at finish(); jumps to unbound labels are an error.
//
// Threads: a builder is used by one thread; the finished function is
// immutable and shared freely.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interp/base/result.h"
#include "interp/vm/function.h"
#include "interp/vm/opcode.h"

namespace goi::vm {

struct Label {
    std::uint32_t id = 0xffffffffu;
};

class FunctionBuilder {
public:
    FunctionBuilder(std::string_view name, std::uint32_t params, std::uint32_t results);
    ~FunctionBuilder();
    FunctionBuilder(const FunctionBuilder&) = delete;
    FunctionBuilder& operator=(const FunctionBuilder&) = delete;

    Function* function() const { return m_fn; }

    // Frame size in words (grown automatically to cover params and results).
    FunctionBuilder& slots(std::uint32_t n);
    FunctionBuilder& captures(std::uint32_t n);
    FunctionBuilder& file(std::string_view path);

    // Word index of the next instruction.
    std::uint32_t pc() const { return static_cast<std::uint32_t>(m_code.size()); }

    // Source line of the instructions that follow.
    void line(std::int32_t line);

    // The instructions that follow are the recovery point (the epilogue run
    // when a deferred call of this frame recovers a panic).
    void recover_point() { m_fn->recover_pc = pc(); }

    // One instruction; the op's format must match the call (checked).
    void op(Op op) { emit(op, 0, 0, 0, 0); }
    void a(Op op, std::uint32_t a) { emit(op, a, 0, 0, 1); }
    void ab(Op op, std::uint32_t a, std::uint32_t b) { emit(op, a, b, 0, 2); }
    void abc(Op op, std::uint32_t a, std::uint32_t b, std::uint32_t c) { emit(op, a, b, c, 3); }
    void ax(Op op, std::uint32_t a, Word x);
    void abx(Op op, std::uint32_t a, std::uint32_t b, Word x);
    void abcx(Op op, std::uint32_t a, std::uint32_t b, std::uint32_t c, Word x);
    void abcxy(Op op, std::uint32_t a, std::uint32_t b, std::uint32_t c, Word x, Word y);
    // FAI: R[A] := imm (fits 32 bits signed), else LoadImm.
    void load_int(std::uint32_t a, std::int64_t v);
    // R[A:2] := the string constant s.
    void load_string(std::uint32_t a, std::string_view s);
    void load_f64(std::uint32_t a, double d);
    // Call, MakeClosure, FuncValue with a function operand.
    void call(std::uint32_t a, const Function* fn) { ax(Op::Call, a, reinterpret_cast<Word>(fn)); }

    // Jumps: FJ (Jump), FAJ (JumpIf, JumpIfNot), FABJ (the compare-and-jump ops;
    // for the Imm forms b is the signed immediate).
    Label new_label();
    void bind(Label l);
    void jump(Label l) { emit_jump(Op::Jump, 0, 0, 0, l); }
    void jump_if(Op op, std::uint32_t a, Label l) { emit_jump(op, a, 0, 0, l); }
    void jump_cmp(Op op, std::uint32_t a, std::uint32_t b, Label l) { emit_jump(op, a, b, 0, l); }
    // FABCJ (IncJumpLtS/U): R[a] += step; loop while R[a] < R[b].
    void inc_jump(Op op, std::uint32_t a, std::uint32_t b, std::int16_t step, Label l) {
        emit_jump(op, a, b, static_cast<std::uint16_t>(step), l);
    }

    // A constant of n words copied to the collector's heap (for LoadConst).
    Word constant(const Word* words, std::uint32_t n);

    // Resolves labels and installs the code. Fails for an unbound label, a
    // format mismatch (recorded at emit time) or an operand out of range.
    Result<Function*> finish();

private:
    void emit(Op op, std::uint32_t a, std::uint32_t b, std::uint32_t c, int nops);
    void emit_jump(Op op, std::uint32_t a, std::uint32_t b, std::uint32_t c, Label l);
    void check(bool ok, const char* what);
    void rewrite();

    Function* m_fn;
    std::vector<Word> m_code;  // pointers in it are kept alive by m_keep
    std::vector<std::int64_t> m_labels;  // label id -> word index, -1 while unbound
    struct Fixup {
        std::uint32_t at;     // word index of the jumping instruction
        std::uint32_t label;
        bool in_x;            // offset goes into X (FABJ) rather than sBx
    };
    std::vector<Fixup> m_fixups;
    std::vector<LineEntry> m_lines;
    // The function and every operand word, in uncollectable (scanned) memory:
    // the builder may itself live where the collector does not look.
    Word* m_keep = nullptr;
    std::uint32_t m_keep_n = 0, m_keep_cap = 0;
    std::string m_error;
    void keep(Word w);
};

}  // namespace goi::vm
