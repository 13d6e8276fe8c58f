// The bytecode assembler.
#include "interp/vm/builder.h"

#include <bit>
#include <cstring>

#include "interp/runtime/heap.h"
#include "interp/runtime/value.h"
#include "interp/vm/fuse.h"

namespace goi::vm {

namespace {

// Operand shape a format takes: how many of A, B, C, and whether X/Y follow.
struct Shape {
    // The most operands among A, B and C that emit() accepts. A caller may pass fewer, and the
    // rest are encoded as zero.
    int nops;
    // Words that follow the instruction word. FJ, FAJ and FAI show none because their offset or
    // immediate is packed into the instruction word itself, so emit() has to turn those formats
    // away by separate tests.
    int extra;
};

Shape shape_of(Format f) {
    switch (f) {
        case Format::F0: return {0, 0};
        case Format::FA: return {1, 0};
        case Format::FAB: return {2, 0};
        case Format::FABC: return {3, 0};
        case Format::FJ: return {0, 0};
        case Format::FAJ: return {1, 0};
        case Format::FAI: return {1, 0};
        case Format::FABJ: return {2, 1};
        case Format::FABCJ: return {3, 1};
        case Format::FABCJY: return {3, 2};
        case Format::FAX: case Format::FAXF: case Format::FAXT: return {1, 1};
        case Format::FABX: case Format::FABXF: case Format::FABXT: case Format::FABXS: return {2, 1};
        case Format::FABCX: case Format::FABCXT: return {3, 1};
        case Format::FABCXY: return {3, 2};
    }
    return {0, 0};
}

bool is_jump(Format f) {
    return f == Format::FJ || f == Format::FAJ || f == Format::FABJ || f == Format::FABCJ ||
           f == Format::FABCJY;
}
// Tells finish() where the offset goes: into the word after the instruction for these formats,
// into the instruction word itself for FJ and FAJ.
bool jump_in_x(Format f) { return f == Format::FABJ || f == Format::FABCJ || f == Format::FABCJY; }

}  // namespace

FunctionBuilder::FunctionBuilder(std::string_view name, std::uint32_t params,
                                 std::uint32_t results) {
    m_fn = new_function(std::string(name).c_str());
    m_fn->nparams = params;
    m_fn->nresults = results;
    // The frame must hold the parameters on entry and the results on return, so it starts at the
    // larger count: 1 parameter and 2 results give 2 slots.
    m_fn->nslots = params > results ? params : results;
    keep(reinterpret_cast<Word>(m_fn));
}

FunctionBuilder::~FunctionBuilder() { go::free_uncollectable(m_keep); }

// Holds a word in an uncollectable block for as long as the builder lives. Capacity goes 16, 32,
// 64 and so on, and the old block is freed only after its words are copied, so there is no moment
// when they are held nowhere.
void FunctionBuilder::keep(Word w) {
    if (m_keep_n == m_keep_cap) {
        std::uint32_t cap = m_keep_cap ? m_keep_cap * 2 : 16;
        auto* p = static_cast<Word*>(go::alloc_uncollectable(cap * sizeof(Word)));
        if (m_keep_n) std::memcpy(p, m_keep, m_keep_n * sizeof(Word));
        go::free_uncollectable(m_keep);
        m_keep = p;
        m_keep_cap = cap;
    }
    m_keep[m_keep_n++] = w;
}

// Only ever raises the frame size: after slots(5), slots(3) changes nothing.
FunctionBuilder& FunctionBuilder::slots(std::uint32_t n) {
    if (n > m_fn->nslots) m_fn->nslots = n;
    return *this;
}

FunctionBuilder& FunctionBuilder::captures(std::uint32_t n) {
    m_fn->ncaptures = n;
    return *this;
}

FunctionBuilder& FunctionBuilder::file(std::string_view path) {
    m_fn->file = gc_strdup(std::string(path).c_str());
    return *this;
}

void FunctionBuilder::line(std::int32_t line) {
    if (!m_lines.empty() && m_lines.back().line == line) return;
    if (!m_lines.empty() && m_lines.back().pc == pc()) m_lines.back().line = line;
    else m_lines.push_back({pc(), line});
}

// Records the first failure only and does not stop the emitter, which still appends its words. The
// error comes out in finish(), so callers need not test each call.
void FunctionBuilder::check(bool ok, const char* what) {
    if (!ok && m_error.empty()) m_error = what;
}

void FunctionBuilder::emit(Op op, std::uint32_t a, std::uint32_t b, std::uint32_t c, int nops) {
    Shape s = shape_of(op_format(op));
    check(s.extra == 0 && !is_jump(op_format(op)) && op_format(op) != Format::FAI,
          "operand words missing for opcode");
    check(nops <= s.nops, "too many operands for opcode");
    check(a <= 0xffff && b <= 0xffff && c <= 0xffff, "operand out of range");
    m_code.push_back(encode(op, a, b, c));
}

void FunctionBuilder::ax(Op op, std::uint32_t a, Word x) { abcx(op, a, 0, 0, x); }
void FunctionBuilder::abx(Op op, std::uint32_t a, std::uint32_t b, Word x) { abcx(op, a, b, 0, x); }

void FunctionBuilder::abcx(Op op, std::uint32_t a, std::uint32_t b, std::uint32_t c, Word x) {
    Shape s = shape_of(op_format(op));
    check(s.extra == 1 && !jump_in_x(op_format(op)), "opcode does not take one X word");
    check(a <= 0xffff && b <= 0xffff && c <= 0xffff, "operand out of range");
    m_code.push_back(encode(op, a, b, c));
    m_code.push_back(x);
    // X may be the address of a heap object, so it is kept. Plain integers and the bits of doubles
    // pass through here too and merely take up an entry.
    keep(x);
}

void FunctionBuilder::abcxy(Op op, std::uint32_t a, std::uint32_t b, std::uint32_t c, Word x,
                            Word y) {
    check(op_format(op) == Format::FABCXY, "opcode does not take X and Y words");
    check(a <= 0xffff && b <= 0xffff && c <= 0xffff, "operand out of range");
    m_code.push_back(encode(op, a, b, c));
    m_code.push_back(x);
    m_code.push_back(y);
}

void FunctionBuilder::load_int(std::uint32_t a, std::int64_t v) {
    // Both bounds are included: 2147483647 fits the one-word LoadInt, while 2147483648 needs
    // LoadImm and a second word.
    if (v >= INT32_MIN && v <= INT32_MAX) {
        check(a <= 0xffff, "operand out of range");
        m_code.push_back(encode_sbx(Op::LoadInt, a, static_cast<std::int32_t>(v)));
    } else {
        ax(Op::LoadImm, a, static_cast<Word>(v));
    }
}

void FunctionBuilder::load_f64(std::uint32_t a, double d) { ax(Op::LoadImm, a, std::bit_cast<Word>(d)); }

// Copies the words, so the caller's array may be a local one, as in load_string(). The returned
// Word is the address of the copy.
Word FunctionBuilder::constant(const Word* words, std::uint32_t n) {
    auto* p = static_cast<Word*>(go::alloc(n * sizeof(Word)));
    std::memcpy(p, words, n * sizeof(Word));
    keep(reinterpret_cast<Word>(p));
    return reinterpret_cast<Word>(p);
}

void FunctionBuilder::load_string(std::uint32_t a, std::string_view s) {
    go::String g = go::String::from(s);
    Word w[2] = {reinterpret_cast<Word>(g.ptr), static_cast<Word>(g.len)};
    abx(Op::LoadConst, a, 2, constant(w, 2));
}

Label FunctionBuilder::new_label() {
    // -1 marks a label as unbound; bind() and finish() both test for a negative position.
    m_labels.push_back(-1);
    return Label{static_cast<std::uint32_t>(m_labels.size() - 1)};
}

void FunctionBuilder::bind(Label l) {
    check(l.id < m_labels.size() && m_labels[l.id] < 0, "label bound twice or unknown");
    // The position is the word index of the next instruction to be emitted. A label bound after
    // the last instruction therefore equals the code size.
    if (l.id < m_labels.size()) m_labels[l.id] = pc();
}

void FunctionBuilder::emit_jump(Op op, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                 Label l) {
    Format f = op_format(op);
    check(is_jump(f), "not a jump opcode");
    check(l.id < m_labels.size(), "unknown label");
    check(a <= 0xffff && b <= 0xffff && c <= 0xffff, "operand out of range");
    check(c == 0 || f == Format::FABCJ, "too many operands for opcode");
    check(f != Format::FABCJY, "opcode takes a Y word (made by the peephole pass only)");
    // Must come before the push below, so that pc() is still the index of the jump's own word. The
    // label may be unbound here, which is what allows forward jumps.
    m_fixups.push_back({pc(), l.id, jump_in_x(f)});
    m_code.push_back(encode(op, a, b, c));
    // Reserves the offset word now, so that later positions already count it; finish() fills it
    // in.
    if (jump_in_x(f)) m_code.push_back(0);
}

// Runs the peephole pass (fuse.h): decodes the code with its jumps'
// targets, rewrites it, and re-encodes it with new labels, fixups, line
// table and recovery point.
void FunctionBuilder::rewrite() {
    std::vector<std::int64_t> jump_to(m_code.size(), -1);  // word index -> target word index
    for (const Fixup& fx : m_fixups) jump_to[fx.at] = m_labels[fx.label];
    std::vector<Ins> ins;
    for (std::uint32_t at = 0; at < m_code.size();) {
        Word w = m_code[at];
        Op op = word_op(w);
        int n = op_words(op);
        Ins i;
        i.op = op;
        i.a = word_a(w);
        i.b = word_b(w);
        i.c = word_c(w);
        // The immediate is widened with its sign, so -1 stays -1 as a 64-bit value and narrows
        // back unchanged when it is encoded again below.
        if (op_format(op) == Format::FAI) i.x = static_cast<Word>(static_cast<std::int64_t>(word_sbx(w)));
        else if (n > 1) i.x = m_code[at + 1];
        if (n > 2) i.y = m_code[at + 2];
        // Targets stay old word indexes throughout the pass, so they remain valid however many
        // instructions it removes.
        i.target = jump_to[at];
        i.orig = at;
        ins.push_back(i);
        at += static_cast<std::uint32_t>(n);
    }
    std::uint32_t old_size = pc();
    m_fn->nclear = fuse(ins, m_fn->recover_pc, m_fn->nslots);
    // Old word index -> new word index; a removed instruction maps to the
    // one after it.
    std::vector<std::uint32_t> map(old_size + 1, 0xffffffffu);
    std::vector<Word> code;
    m_fixups.clear();
    // Each jump gets a label of its own from here on, so Label values handed out earlier no longer
    // match this table.
    m_labels.clear();
    for (const Ins& i : ins) {
        auto at = static_cast<std::uint32_t>(code.size());
        if (i.orig >= 0) map[i.orig] = at;
        Format f = op_format(i.op);
        if (f == Format::FAI) {
            code.push_back(encode_sbx(i.op, i.a, static_cast<std::int32_t>(i.x)));
            continue;
        }
        code.push_back(encode(i.op, i.a, i.b, i.c));
        if (is_jump_op(i.op)) {
            bool in_x = jump_in_x(f);
            m_labels.push_back(i.target);  // old index for now, mapped below
            m_fixups.push_back({at, static_cast<std::uint32_t>(m_labels.size() - 1), in_x});
            if (in_x) code.push_back(0);
            if (f == Format::FABCJY) code.push_back(i.y);
            continue;
        }
        int n = format_words(f);
        if (n > 1) code.push_back(i.x);
        if (n > 2) code.push_back(i.y);
    }
    map[old_size] = static_cast<std::uint32_t>(code.size());
    // Goes backwards so that a run of removed instructions resolves in one sweep. Say instructions
    // began at words 0, 2 and 3 of 4 and the one at 2 was removed: map[3] is 2, so map[2] becomes
    // 2 as well, and so does map[1], an operand word.
    for (std::uint32_t k = old_size; k-- > 0;)
        if (map[k] == 0xffffffffu) map[k] = map[k + 1];
    // Done after the loop because a forward jump's target has no new position yet when the jump is
    // encoded.
    for (std::int64_t& l : m_labels) l = map[static_cast<std::size_t>(l)];
    if (m_fn->recover_pc != kNoRecoverPc) m_fn->recover_pc = map[m_fn->recover_pc];
    std::vector<LineEntry> lines;
    for (LineEntry e : m_lines) {
        e.pc = map[e.pc];
        // Two entries landing on one instruction: the later one is its own.
        if (!lines.empty() && lines.back().pc == e.pc) lines.back() = e;
        else lines.push_back(e);
    }
    m_lines.swap(lines);
    m_code.swap(code);
}

// The order matters: rewrite() uses label positions and the recovery point as indexes, so both are
// checked first, and offsets are patched last because rewriting moves the instructions.
Result<Function*> FunctionBuilder::finish() {
    if (!m_error.empty()) return Error(std::string(m_fn->name) + ": " + m_error);
    for (const Fixup& fx : m_fixups)
        if (m_labels[fx.label] < 0) return Error(std::string(m_fn->name) + ": jump to an unbound label");
    if (m_fn->recover_pc != kNoRecoverPc && m_fn->recover_pc >= pc())
        return Error(std::string(m_fn->name) + ": recovery point past the end of the code");
    if (fuse_enabled()) rewrite();
    for (const Fixup& fx : m_fixups) {
        // Counted from the jump's own first word, not from the word after it: a jump at 10 to a
        // label at 4 stores -6.
        std::int64_t off = m_labels[fx.label] - static_cast<std::int64_t>(fx.at);
        if (fx.in_x) {
            m_code[fx.at + 1] = static_cast<Word>(off);
        } else {
            Word w = m_code[fx.at];
            m_code[fx.at] = encode_sbx(word_op(w), word_a(w), static_cast<std::int32_t>(off));
        }
    }
    // Checked again because the pass can remove the recovery instruction and everything after it,
    // which maps the point to the new end of the code.
    if (m_fn->recover_pc != kNoRecoverPc && m_fn->recover_pc >= pc())
        return Error(std::string(m_fn->name) + ": recovery point past the end of the code");
    // Empty code still gets a one-word block, while ncode stays 0.
    auto* code = static_cast<Word*>(go::alloc((m_code.size() ? m_code.size() : 1) * sizeof(Word)));
    if (!m_code.empty()) std::memcpy(code, m_code.data(), m_code.size() * sizeof(Word));
    m_fn->code = code;
    m_fn->ncode = pc();
    if (!m_lines.empty()) {
        auto* lines = static_cast<LineEntry*>(go::alloc_atomic(m_lines.size() * sizeof(LineEntry)));
        std::memcpy(lines, m_lines.data(), m_lines.size() * sizeof(LineEntry));
        m_fn->lines = lines;
        m_fn->nlines = static_cast<std::uint32_t>(m_lines.size());
    }
    // The builder's hold on the function ends with its destructor, so the caller needs its own
    // reference by then.
    return m_fn;
}

}  // namespace goi::vm
