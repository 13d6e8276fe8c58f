// The peephole pass over a function's decoded instructions (fuse.h).
//
// Rewrites, in order:
//  1. A jump to a loop test (an optional constant or copy feeding a
//     compare-and-jump) gets its own copy of the test, so a loop's back edge
//     is one conditional jump instead of a jump and a test:
//        Jump -> L            L: JumpLeS n i -> exit
//     becomes
//        JumpLtS i n -> L+1;  Jump -> exit
//  2. In straight-line code a pure op repeating an earlier one with
//     unchanged operands becomes a copy of its result; then a copy whose
//     destination is only read before its next write (or the function's
//     return) goes and the reads take the source; failing that, a copy of
//     a temporary that dies there goes and the temporary's definition
//     writes the destination. (Copies stay in functions with a recovery
//     point.)
//  3. An increment and the compare-and-jump closing a counted loop become
//     IncJumpLtS/IncJumpLtU; a constant or copy between them that touches
//     neither slot moves ahead of the increment.
//  4. A constant loaded into a slot and used at once (or after a few pure
//     instructions that leave its slot alone) by arithmetic becomes the
//     arithmetic's immediate ("K" forms; the slot is still written).
//  5. A float product and the sum or difference that uses it become one
//     instruction (two roundings, as Go computes them).
//  6. An element address followed by a load or store through it becomes
//     one instruction (the address slot is still written).
//  7. Rewrite 1 again for tests fused by 3, and jumps to the next
//     instruction go.
#include "interp/vm/fuse.h"

#include <algorithm>
#include <cstdlib>

namespace goi::vm {

namespace {

bool is_jump_format(Format f) {
    return f == Format::FJ || f == Format::FAJ || f == Format::FABJ || f == Format::FABCJ ||
           f == Format::FABCJY;
}

// The compare-and-jump with the opposite outcome (operands in i.a, i.b),
// or false when op has none.
bool invert(const Ins& i, Ins* out) {
    *out = i;
    switch (i.op) {
        case Op::JumpIf: out->op = Op::JumpIfNot; return true;
        case Op::JumpIfNot: out->op = Op::JumpIf; return true;
        case Op::JumpEq: out->op = Op::JumpNe; return true;
        case Op::JumpNe: out->op = Op::JumpEq; return true;
        case Op::JumpLtSImm: out->op = Op::JumpGeSImm; return true;
        case Op::JumpGeSImm: out->op = Op::JumpLtSImm; return true;
        // !(a < b) is b <= a; !(a <= b) is b < a.
        case Op::JumpLtS: out->op = Op::JumpLeS; break;
        case Op::JumpLeS: out->op = Op::JumpLtS; break;
        case Op::JumpLtU: out->op = Op::JumpLeU; break;
        case Op::JumpLeU: out->op = Op::JumpLtU; break;
        default: return false;
    }
    out->a = i.b;
    out->b = i.a;
    return true;
}

// A one-slot instruction with no other effect (a loop test's operand).
bool is_simple_def(const Ins& i) {
    return i.op == Op::LoadInt || i.op == Op::LoadImm || i.op == Op::Move;
}

// The constant a LoadInt/LoadImm puts in its slot (a decoded LoadInt keeps
// its sign-extended immediate in x).
Word constant_of(const Ins& i) { return i.x; }

// The K form of a binary op with the constant as its right operand.
bool right_k(Op op, Word k, Op* out) {
    auto sk = static_cast<std::int64_t>(k);
    switch (op) {
        case Op::Add: *out = Op::AddK; return true;
        case Op::Sub: *out = Op::SubK; return true;
        case Op::Mul: *out = Op::MulK; return true;
        case Op::And: *out = Op::AndK; return true;
        case Op::Or: *out = Op::OrK; return true;
        case Op::Xor: *out = Op::XorK; return true;
        // The panicking and overflowing divisors keep the general op.
        case Op::DivS: if (sk == 0 || sk == -1) return false; *out = Op::DivSK; return true;
        case Op::RemS: if (sk == 0 || sk == -1) return false; *out = Op::RemSK; return true;
        case Op::AddF64: *out = Op::AddF64K; return true;
        case Op::SubF64: *out = Op::SubF64K; return true;
        case Op::MulF64: *out = Op::MulF64K; return true;
        case Op::DivF64: *out = Op::DivF64K; return true;
        default: return false;
    }
}

// The K form with the constant as the left operand (commutative ops reuse
// the right form).
bool left_k(Op op, Op* out) {
    switch (op) {
        case Op::Add: *out = Op::AddK; return true;
        case Op::Mul: *out = Op::MulK; return true;
        case Op::And: *out = Op::AndK; return true;
        case Op::Or: *out = Op::OrK; return true;
        case Op::Xor: *out = Op::XorK; return true;
        case Op::AddF64: *out = Op::AddF64K; return true;
        case Op::MulF64: *out = Op::MulF64K; return true;
        case Op::SubF64: *out = Op::KSubF64; return true;
        case Op::DivF64: *out = Op::KDivF64; return true;
        default: return false;
    }
}

// Which slots an instruction reads and writes, for the ops whose effects
// are only on single slots named by A, B, C (and, for Return, a range).
// Unknown ops make the copy propagation stop.
struct Roles {
    enum Field : std::uint8_t { kA, kB, kC };
    Field read_field[2];       // single-slot reads, by the operand holding them
    int nreads = 0;
    std::uint32_t range_lo = 0, range_n = 0;  // a multi-slot read (not rewritable)
    std::uint32_t writes[2];
    int nwrites = 0;
    std::uint32_t wrange_lo = 0, wrange_n = 0;  // a multi-slot write

    bool writes_slot(std::uint32_t s) const {
        for (int k = 0; k < nwrites; ++k)
            if (writes[k] == s) return true;
        return wrange_n && s >= wrange_lo && s < wrange_lo + wrange_n;
    }
    bool ends = false;         // Return: nothing after it reads the frame
};

bool roles_of(const Ins& i, Roles* r) {
    *r = Roles{};
    auto rd = [&](Roles::Field f) { r->read_field[r->nreads++] = f; };
    auto wr = [&](std::uint32_t s) { r->writes[r->nwrites++] = s; };
    switch (i.op) {
        case Op::Move: case Op::Neg: case Op::Com: case Op::Not: case Op::Sext8: case Op::Sext16:
        case Op::Sext32: case Op::Zext8: case Op::Zext16: case Op::Zext32: case Op::NegF64: case Op::NegF32:
        case Op::SqrtF64: case Op::AbsF64: case Op::CvtS64F64: case Op::CvtU64F64: case Op::CvtS64F32:
        case Op::CvtU64F32: case Op::CvtF64S64: case Op::CvtF64S32: case Op::CvtF64U64: case Op::CvtF32S64:
        case Op::CvtF32S32: case Op::CvtF32U64: case Op::CvtF32F64: case Op::CvtF64F32:
        case Op::AddImm: case Op::ShlImm: case Op::ShrSImm: case Op::ShrUImm:
        case Op::Load8S: case Op::Load8U: case Op::Load16S: case Op::Load16U: case Op::Load32S:
        case Op::Load32U: case Op::Load64:
            rd(Roles::kB);
            wr(i.a);
            return true;
        case Op::Add: case Op::Sub: case Op::Mul: case Op::And: case Op::Or: case Op::Xor: case Op::AndNot:
        case Op::Shl: case Op::ShrS: case Op::ShrU: case Op::Eq: case Op::Ne: case Op::LtS: case Op::LeS:
        case Op::LtU: case Op::LeU: case Op::DivS: case Op::DivU: case Op::RemS: case Op::RemU:
        case Op::AddF64: case Op::SubF64: case Op::MulF64: case Op::DivF64: case Op::EqF64: case Op::NeF64:
        case Op::LtF64: case Op::LeF64: case Op::MinF64: case Op::MaxF64: case Op::AddF32: case Op::SubF32:
        case Op::MulF32: case Op::DivF32: case Op::EqF32: case Op::NeF32: case Op::LtF32: case Op::LeF32:
            rd(Roles::kB);
            rd(Roles::kC);
            wr(i.a);
            return true;
        case Op::LoadInt: case Op::LoadImm:
            wr(i.a);
            return true;
        case Op::AddK: case Op::SubK: case Op::MulK: case Op::AndK: case Op::OrK: case Op::XorK:
        case Op::DivSK: case Op::RemSK: case Op::AddF64K: case Op::SubF64K: case Op::MulF64K:
        case Op::DivF64K: case Op::KSubF64: case Op::KDivF64:
            rd(Roles::kB);
            wr(i.a);
            wr(i.c);
            return true;
        case Op::Store8: case Op::Store16: case Op::Store32: case Op::Store64:
            rd(Roles::kA);
            rd(Roles::kB);
            return true;
        case Op::IndexAddr: case Op::SliceLoad64: case Op::SliceLoad8U:
            rd(Roles::kC);
            r->range_lo = i.b;
            r->range_n = 2;
            wr(i.a);
            return true;
        case Op::Return:
            r->range_lo = i.a;
            r->range_n = i.b;
            r->ends = true;
            return true;
        case Op::Move2: case Op::Move3: case Op::MoveN: {
            std::uint32_t n = i.op == Op::Move2 ? 2 : i.op == Op::Move3 ? 3 : i.c;
            r->range_lo = i.b;
            r->range_n = n;
            r->wrange_lo = i.a;
            r->wrange_n = n;
            return true;
        }
        case Op::Zero: case Op::LoadConst: case Op::LoadGlobal:
            r->wrange_lo = i.a;
            r->wrange_n = i.b;
            return true;
        case Op::LoadCapture:
            r->wrange_lo = i.a;
            r->wrange_n = i.c;
            return true;
        case Op::StoreGlobal:
            r->range_lo = i.a;
            r->range_n = i.b;
            return true;
        default: return false;
    }
}

std::uint32_t& field(Ins& i, Roles::Field f) { return f == Roles::kA ? i.a : f == Roles::kB ? i.b : i.c; }

// Whether an instruction with known roles can panic (it then pins the
// order of the frame's writes around it).
bool may_panic(Op op) {
    switch (op) {
        case Op::DivS: case Op::DivU: case Op::RemS: case Op::RemU: case Op::Load8S: case Op::Load8U:
        case Op::Load16S: case Op::Load16U: case Op::Load32S: case Op::Load32U: case Op::Load64:
        case Op::Store8: case Op::Store16: case Op::Store32: case Op::Store64: case Op::IndexAddr:
        case Op::SliceLoad64: case Op::SliceLoad8U: case Op::Return:
            return true;
        default: return false;
    }
}

// Whether instruction i names slot s among its reads or writes.
bool touches(const Ins& i, const Roles& r, std::uint32_t s) {
    Ins c = i;
    for (int k = 0; k < r.nreads; ++k)
        if (field(c, r.read_field[k]) == s) return true;
    if (r.writes_slot(s)) return true;
    return r.range_n && s >= r.range_lo && s < r.range_lo + r.range_n;
}

// Pure value ops whose repeat with the same operands gives the same value
// (C is an immediate for the Imm forms, unused for one-operand ops).
bool is_value_op(Op op, bool* c_is_slot) {
    switch (op) {
        case Op::Add: case Op::Sub: case Op::Mul: case Op::And: case Op::Or: case Op::Xor: case Op::AndNot:
        case Op::Eq: case Op::Ne: case Op::LtS: case Op::LeS: case Op::LtU: case Op::LeU:
        case Op::AddF64: case Op::SubF64: case Op::MulF64: case Op::DivF64:
            *c_is_slot = true;
            return true;
        case Op::AddImm: case Op::ShlImm: case Op::ShrSImm: case Op::ShrUImm: case Op::CvtS64F64:
        case Op::CvtF64S64: case Op::Neg: case Op::NegF64:
            *c_is_slot = false;
            return true;
        default: return false;
    }
}

class Pass {
public:
    Pass(std::vector<Ins>& code, std::uint32_t recover_pc, std::uint32_t nslots)
        : m_code(code), m_recover(recover_pc), m_nslots(nslots) {}

    std::uint32_t read_before_write_end() const { return m_entry_end; }

    void run() {
        thread_jumps(false);
        mark_targets();
        // A recovered panic resumes in the epilogue, which may read a slot
        // that a removed copy would have set: only functions without one.
        reuse_values();
        if (m_recover == kNoRecoverPc) propagate_copies();
        // Twice: a constant can move down past pairs fused the first time.
        for (int round = 0; round < 2; ++round) {
            std::vector<Ins> out;
            out.reserve(m_code.size());
            for (std::size_t i = 0; i < m_code.size();) i += fuse_at(i, out);
            m_code.swap(out);
        }
        // Tests fused in the first round (IncJumpLtS) can be copied too.
        thread_jumps(true);
        drop_jumps_to_next();
    }

private:
    std::vector<Ins>& m_code;
    std::uint32_t m_recover;
    std::uint32_t m_nslots;
    std::uint32_t m_entry_end = m_nslots;  // see read_before_write_end()
    std::vector<char> m_target;  // by old word index: reached by a jump
    // Slots live on entry to each instruction (bit sets of m_nslots bits),
    // when computed; empty when the function is too big to bother.
    std::vector<std::uint64_t> m_live;
    std::size_t m_live_words = 0;
    std::vector<std::int64_t> m_live_index;  // old word index -> index of m_live's rows

    bool live_at(std::size_t i, std::uint32_t s) const {
        if (m_live.empty() || s >= m_nslots) return true;
        return (m_live[i * m_live_words + s / 64] >> (s % 64)) & 1;
    }

    // A compare-and-jump whose only reads of slot t are plain operands.
    static bool two_slot_compare(Op op) {
        switch (op) {
            case Op::JumpEq: case Op::JumpNe: case Op::JumpLtS: case Op::JumpLeS: case Op::JumpLtU: case Op::JumpLeU:
                return true;
            default: return false;
        }
    }
    static bool jump_reads_only(const Ins& x, std::uint32_t t) {
        if (two_slot_compare(x.op)) return x.a == t || x.b == t;
        switch (x.op) {
            case Op::JumpIf: case Op::JumpIfNot: case Op::JumpLtSImm: case Op::JumpGeSImm: return x.a == t;
            default: return false;
        }
    }
    // Whether t is live after the jump at index j (at either successor).
    bool live_after(std::size_t j, std::uint32_t t) const {
        if (m_live.empty() || j + 1 >= m_code.size()) return true;
        if (live_at(j + 1, t)) return true;
        std::int64_t target = m_code[j].target;
        if (target < 0 || static_cast<std::size_t>(target) >= m_live_index.size() || m_live_index[target] < 0)
            return true;
        return live_at(static_cast<std::size_t>(m_live_index[target]), t);
    }

    // Backward liveness over the current code. An op of unknown effect
    // (calls, channel ops, anything multi-slot) keeps every slot live.
    void compute_liveness() {
        m_live.clear();
        std::size_t n = m_code.size();
        m_live_words = (m_nslots + 63) / 64;
        if (m_live_words == 0 || n * m_live_words > (std::size_t{1} << 22)) return;
        std::vector<std::int64_t> at_old;
        for (std::size_t k = 0; k < n; ++k) {
            std::int64_t o = m_code[k].orig;
            if (o < 0) continue;
            if (static_cast<std::size_t>(o) >= at_old.size()) at_old.resize(o + 1, -1);
            at_old[o] = static_cast<std::int64_t>(k);
        }
        auto index_of = [&](std::int64_t old) -> std::int64_t {
            return old >= 0 && static_cast<std::size_t>(old) < at_old.size() ? at_old[old] : -1;
        };
        std::size_t W = m_live_words;
        m_live_index = at_old;
        std::vector<std::uint64_t> live(n * W, 0), out(W), v(W);
        auto set = [&](std::uint64_t* v, std::uint32_t s) {
            if (s < m_nslots) v[s / 64] |= std::uint64_t{1} << (s % 64);
        };
        auto clear = [&](std::uint64_t* v, std::uint32_t s) {
            if (s < m_nslots) v[s / 64] &= ~(std::uint64_t{1} << (s % 64));
        };
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t k = n; k-- > 0;) {
                const Ins& x = m_code[k];
                std::fill(out.begin(), out.end(), 0);
                bool falls = x.op != Op::Jump && x.op != Op::Return;
                if (falls && k + 1 < n)
                    for (std::size_t w = 0; w < W; ++w) out[w] |= live[(k + 1) * W + w];
                if (x.target >= 0) {
                    std::int64_t t = index_of(x.target);
                    if (t < 0) std::fill(out.begin(), out.end(), ~std::uint64_t{0});
                    else
                        for (std::size_t w = 0; w < W; ++w) out[w] |= live[t * W + w];
                }
                std::uint64_t* in = &live[k * W];
                v = out;
                Roles r;
                if (x.op == Op::Call || x.op == Op::CallClosure || x.op == Op::CallIface ||
                    x.op == Op::CallNative) {
                    // A static call reads its parameters and writes its
                    // results; the others may read anything from A up.
                    auto* callee = x.op == Op::Call ? reinterpret_cast<const Function*>(x.x) : nullptr;
                    if (callee) {
                        for (std::uint32_t q = 0; q < callee->nresults; ++q) clear(v.data(), x.a + q);
                        for (std::uint32_t q = 0; q < callee->nparams; ++q) set(v.data(), x.a + q);
                    } else {
                        for (std::uint32_t q = x.a; q < m_nslots; ++q) set(v.data(), q);
                        if (x.op == Op::CallClosure) set(v.data(), x.b);
                        if (x.op == Op::CallIface) {
                            set(v.data(), x.b);
                            set(v.data(), x.b + 1);
                        }
                    }
                } else if (x.target >= 0 || x.op == Op::Jump) {
                    // Jumps: their operands.
                    switch (x.op) {
                        case Op::Jump: break;
                        case Op::JumpIf: case Op::JumpIfNot: case Op::JumpLtSImm: case Op::JumpGeSImm:
                            set(v.data(), x.a);
                            break;
                        case Op::JumpEq: case Op::JumpNe: case Op::JumpLtS: case Op::JumpLeS: case Op::JumpLtU:
                        case Op::JumpLeU: case Op::IncJumpLtS: case Op::IncJumpLtU:
                            set(v.data(), x.a);
                            set(v.data(), x.b);
                            break;
                        case Op::IncJumpLtSK:
                            clear(v.data(), x.b);
                            set(v.data(), x.a);
                            break;
                        case Op::IncJumpLtSI:
                            set(v.data(), x.a);
                            break;
                        default: std::fill(v.begin(), v.end(), ~std::uint64_t{0}); break;
                    }
                } else if (roles_of(x, &r)) {
                    if (r.ends) std::fill(v.begin(), v.end(), 0);
                    for (int w = 0; w < r.nwrites; ++w) clear(v.data(), r.writes[w]);
                    for (std::uint32_t q = 0; q < r.wrange_n; ++q) clear(v.data(), r.wrange_lo + q);
                    Ins c = x;
                    for (int q = 0; q < r.nreads; ++q) set(v.data(), field(c, r.read_field[q]));
                    for (std::uint32_t q = 0; q < r.range_n; ++q) set(v.data(), r.range_lo + q);
                } else {
                    std::fill(v.begin(), v.end(), ~std::uint64_t{0});
                }
                for (std::size_t w = 0; w < W; ++w)
                    if (v[w] != in[w]) {
                        in[w] = v[w];
                        changed = true;
                    }
            }
        }
        m_live.swap(live);
    }

    bool is_target(const Ins& i) const {
        return i.orig >= 0 && static_cast<std::size_t>(i.orig) < m_target.size() && m_target[i.orig];
    }

    void mark_targets() {
        std::int64_t n = 0;
        for (const Ins& i : m_code) n = std::max({n, i.orig + 1, i.target + 1});
        if (m_recover != kNoRecoverPc) n = std::max<std::int64_t>(n, m_recover + 1);
        m_target.assign(static_cast<std::size_t>(n) + 1, 0);
        for (const Ins& i : m_code)
            if (i.target >= 0) m_target[i.target] = 1;
        if (m_recover != kNoRecoverPc) m_target[m_recover] = 1;
    }

    // In straight-line code, an op repeating an earlier one whose operands
    // and result slot still hold their values becomes a copy of that result
    // (which the copy propagation then usually removes).
    void reuse_values() {
        struct Avail {
            Op op;
            std::uint32_t b, c, a;
            bool c_slot;
        };
        std::vector<Avail> avail;
        for (Ins& x : m_code) {
            if (is_target(x)) avail.clear();
            Roles r;
            if (!roles_of(x, &r)) {
                avail.clear();
                continue;
            }
            bool c_slot = false;
            if (is_value_op(x.op, &c_slot)) {
                for (const Avail& e : avail)
                    if (e.op == x.op && e.b == x.b && e.c == x.c && e.a != x.a) {
                        x = Ins{Op::Move, x.a, e.a, 0, 0, 0, -1, x.orig};
                        roles_of(x, &r);
                        break;
                    }
            }
            std::erase_if(avail, [&](const Avail& e) {
                return r.writes_slot(e.a) || r.writes_slot(e.b) || (e.c_slot && r.writes_slot(e.c));
            });
            if (x.op != Op::Move && is_value_op(x.op, &c_slot) && x.a != x.b && !(c_slot && x.a == x.c)) {
                if (avail.size() >= 32) avail.erase(avail.begin());  // bounded: linear in the code
                avail.push_back({x.op, x.b, x.c, x.a, c_slot});
            }
        }
    }

    // Move t s, when every later read of t up to t's next write (or a
    // Return) in the same straight-line code can read s instead: the reads
    // are rewritten and the copy goes.
    void propagate_copies() {
        compute_liveness();
        std::vector<char> extended(m_nslots, 0);  // slots that rewrites made read later
        if (!m_live.empty()) {
            m_entry_end = 0;
            for (std::uint32_t s = 0; s < m_nslots; ++s)
                if (live_at(0, s)) m_entry_end = s + 1;
        }
        std::vector<char> drop(m_code.size(), 0);
        for (std::size_t i = 0; i < m_code.size(); ++i) {
            const Ins mv = m_code[i];
            if (mv.op != Op::Move || mv.a == mv.b || is_target(mv)) continue;
            std::uint32_t t = mv.a, src = mv.b;
            std::vector<std::pair<std::size_t, Roles::Field>> uses;
            bool src_changed = false, ok = false;
            // A bounded look ahead keeps huge straight-line bodies (package
            // initialisers) linear.
            for (std::size_t j = i + 1; j < m_code.size() && j <= i + 256; ++j) {
                const Ins& x = m_code[j];
                Roles r;
                // Where straight-line code ends, t must be dead; a
                // compare-and-jump may read it when it is dead after.
                if (is_target(x) || !roles_of(x, &r)) {
                    ok = !live_at(j, t);
                    if (!ok && !is_target(x) && !src_changed && jump_reads_only(x, t) && !live_after(j, t)) {
                        uses.push_back({j, x.a == t ? Roles::kA : Roles::kB});
                        if (x.a == t && x.b == t && two_slot_compare(x.op)) uses.push_back({j, Roles::kB});
                        ok = true;
                    }
                    break;
                }
                if (drop[j]) continue;
                bool reads_t = false;
                for (int k = 0; k < r.nreads; ++k)
                    if (field(m_code[j], r.read_field[k]) == t) {
                        reads_t = true;
                        uses.push_back({j, r.read_field[k]});
                    }
                if (r.range_n && t >= r.range_lo && t < r.range_lo + r.range_n) break;
                if (reads_t && src_changed) break;
                if (r.ends) {
                    ok = true;
                    break;
                }
                bool writes_t = r.writes_slot(t);
                if (r.writes_slot(src)) src_changed = true;
                if (writes_t) {
                    ok = true;
                    break;
                }
            }
            if (!ok) {
                // The liveness predates the rewrites: a source whose reads
                // they moved is not known dead anywhere.
                if (src < extended.size() && !extended[src] && coalesce_back(i, drop)) drop[i] = 1;
                continue;
            }
            for (auto [j, f] : uses) field(m_code[j], f) = src;
            if (src < extended.size()) extended[src] = 1;
            drop[i] = 1;
        }
        std::vector<Ins> out;
        out.reserve(m_code.size());
        for (std::size_t i = 0; i < m_code.size(); ++i)
            if (!drop[i]) out.push_back(m_code[i]);
        m_code.swap(out);
    }

    // Move x t at i, t dead after it: the instruction that computed t a few
    // steps before writes x itself, when nothing between reads t or touches
    // x (a parallel assignment's temporaries, `x = x + 1` through a temp).
    bool coalesce_back(std::size_t i, const std::vector<char>& drop) {
        const Ins& mv = m_code[i];
        std::uint32_t x = mv.a, t = mv.b;
        if (m_live.empty() || i + 1 >= m_code.size() || live_at(i + 1, t)) return false;
        for (std::size_t k = i; k-- > 0 && i - k <= 16;) {
            if (is_target(m_code[k + 1])) return false;
            if (drop[k]) continue;
            Ins& d = m_code[k];
            Roles r;
            if (!roles_of(d, &r) || r.ends) return false;
            bool reads_t = false, reads_x = false;
            for (int q = 0; q < r.nreads; ++q) {
                std::uint32_t s = field(d, r.read_field[q]);
                reads_t |= s == t;
                reads_x |= s == x;
            }
            if (r.writes_slot(t)) {
                // The definition: one plain write of t, in A.
                if (r.nwrites != 1 || r.wrange_n || d.a != t || (r.range_n && t >= r.range_lo && t < r.range_lo + r.range_n))
                    return false;
                d.a = x;
                return true;
            }
            if (reads_t || reads_x || r.writes_slot(x)) return false;
            if (r.range_n && ((x >= r.range_lo && x < r.range_lo + r.range_n) || (t >= r.range_lo && t < r.range_lo + r.range_n)))
                return false;
        }
        return false;
    }

    // A Jump to the instruction right after it does nothing.
    void drop_jumps_to_next() {
        std::vector<Ins> out;
        out.reserve(m_code.size());
        for (std::size_t k = 0; k < m_code.size(); ++k) {
            const Ins& j = m_code[k];
            if (j.op == Op::Jump && k + 1 < m_code.size() && m_code[k + 1].orig >= 0 &&
                j.target == m_code[k + 1].orig)
                continue;
            out.push_back(j);
        }
        m_code.swap(out);
    }

    // Rewrite 1. With copy_any, a test without an inverse (an increment
    // and jump) is copied as it is, followed by a jump to its fall-through.
    void thread_jumps(bool copy_any) {
        std::vector<std::int64_t> at_old;  // old word index -> position in m_code
        for (std::size_t k = 0; k < m_code.size(); ++k) {
            std::int64_t o = m_code[k].orig;
            if (o < 0) continue;
            if (static_cast<std::size_t>(o) >= at_old.size()) at_old.resize(o + 1, -1);
            at_old[o] = static_cast<std::int64_t>(k);
        }
        auto find = [&](std::int64_t old) -> std::int64_t {
            return old >= 0 && static_cast<std::size_t>(old) < at_old.size() ? at_old[old] : -1;
        };
        std::vector<Ins> out;
        out.reserve(m_code.size() + 8);
        for (const Ins& j : m_code) {
            std::int64_t l = j.op == Op::Jump ? find(j.target) : -1;
            if (l < 0) {
                out.push_back(j);
                continue;
            }
            std::size_t t = static_cast<std::size_t>(l);
            const Ins* pre = nullptr;
            if (is_simple_def(m_code[t]) && t + 1 < m_code.size()) pre = &m_code[t++];
            const Ins& test = m_code[t];
            Ins inv;
            bool invertible = invert(test, &inv);
            // Where the test falls through (past a jump that follows it).
            std::int64_t fall = -1;
            if (t + 1 < m_code.size()) fall = m_code[t + 1].op == Op::Jump ? m_code[t + 1].target : m_code[t + 1].orig;
            if (test.target < 0 || test.op == Op::Jump || (!invertible && !copy_any) || fall < 0) {
                out.push_back(j);
                continue;
            }
            std::size_t start = out.size();
            if (pre) out.push_back(*pre);
            Ins cond = test, jmp{};
            jmp.op = Op::Jump;
            if (invertible && fall <= j.orig) {
                // Falling through the test goes back into the loop: make that
                // the conditional jump.
                cond = inv;
                cond.target = fall;
                jmp.target = test.target;
            } else {
                jmp.target = fall;
            }
            out.push_back(cond);
            out.push_back(jmp);
            for (std::size_t k = start; k < out.size(); ++k) out[k].orig = -1;
            out[start].orig = j.orig;  // the jump's own position (it may be a target)
        }
        m_code.swap(out);
    }

    // Rewrites 2 to 4 at position i; returns the instructions consumed.
    std::size_t fuse_at(std::size_t i, std::vector<Ins>& out) {
        const Ins& x = m_code[i];
        const Ins* y = i + 1 < m_code.size() && !is_target(m_code[i + 1]) ? &m_code[i + 1] : nullptr;
        const Ins* z = y && i + 2 < m_code.size() && !is_target(m_code[i + 2]) ? &m_code[i + 2] : nullptr;
        if (!y) {
            out.push_back(x);
            return 1;
        }
        // 3: AddImm a a s; [def k]; JumpLtS a b -> T (a constant k: IncJumpLtSK).
        if (x.op == Op::AddImm && x.a == x.b) {
            auto closes = [&](const Ins& j) {
                return (j.op == Op::JumpLtS || j.op == Op::JumpLtU) && j.a == x.a && j.b != x.a;
            };
            auto inc = [&](const Ins& j, std::int64_t orig) {
                Ins f = j;
                f.op = j.op == Op::JumpLtS ? Op::IncJumpLtS : Op::IncJumpLtU;
                f.c = x.c;
                f.orig = orig;
                return f;
            };
            if (closes(*y)) {
                out.push_back(inc(*y, x.orig));
                return 2;
            }
            if (y->op == Op::JumpLtSImm && y->a == x.a) {
                Ins f = inc(*y, x.orig);
                f.op = Op::IncJumpLtSI;
                out.push_back(f);
                return 2;
            }
            bool middle = is_simple_def(*y) || y->op == Op::AddImm;
            if (z && middle && y->a != x.a && !((y->op == Op::Move || y->op == Op::AddImm) && y->b == x.a) &&
                closes(*z)) {
                if ((y->op == Op::LoadInt || y->op == Op::LoadImm) && z->op == Op::JumpLtS && z->b == y->a) {
                    // The bound is that constant: one instruction.
                    Ins f = inc(*z, x.orig);
                    f.op = Op::IncJumpLtSK;
                    f.y = constant_of(*y);
                    out.push_back(f);
                    return 3;
                }
                Ins d = *y;
                d.orig = x.orig;
                out.push_back(d);
                out.push_back(inc(*z, y->orig));
                return 3;
            }
        }
        // 4: LoadInt/LoadImm k #c; op a b c2 using k.
        if ((x.op == Op::LoadInt || x.op == Op::LoadImm) && op_format(y->op) == Format::FABC) {
            Word k = constant_of(x);
            Op f;
            Ins r = *y;
            r.orig = x.orig;
            r.x = k;
            r.c = x.a;
            if (y->c == x.a && y->b != x.a && right_k(y->op, k, &f)) {
                r.op = f;
                out.push_back(r);
                return 2;
            }
            if (y->b == x.a && y->c != x.a && left_k(y->op, &f)) {
                r.op = f;
                r.b = y->c;
                out.push_back(r);
                return 2;
            }
        }
        // 4 (cont.): a constant whose user comes a few pure instructions
        // later moves down to it when nothing between touches its slot.
        if ((x.op == Op::LoadInt || x.op == Op::LoadImm)) {
            for (std::size_t j = i + 1; j < m_code.size() && j < i + 12 && !is_target(m_code[j]); ++j) {
                const Ins& u = m_code[j];
                Op f;
                Word k = constant_of(x);
                bool right = op_format(u.op) == Format::FABC && u.c == x.a && u.b != x.a && right_k(u.op, k, &f);
                bool left = !right && op_format(u.op) == Format::FABC && u.b == x.a && u.c != x.a && left_k(u.op, &f);
                if (right || left) {
                    if (j == i + 1) break;  // handled above
                    std::int64_t orig = x.orig;
                    for (std::size_t m = i + 1; m < j; ++m) {
                        Ins c = m_code[m];
                        std::swap(c.orig, orig);
                        out.push_back(c);
                    }
                    Ins kop = u;
                    kop.op = f;
                    kop.orig = orig;
                    kop.x = k;
                    kop.c = x.a;
                    if (left) kop.b = u.c;
                    out.push_back(kop);
                    return j - i + 1;
                }
                Roles r;
                if (!roles_of(u, &r) || may_panic(u.op) || touches(u, r, x.a)) break;
            }
        }
        // 5: MulF64 a b c; AddF64/SubF64 using a.
        if (x.op == Op::MulF64) {
            Ins r = x;
            std::uint32_t a = x.a;
            if (y->op == Op::AddF64 && y->c == a && y->b != a) {
                r.op = Op::MulAddF64;
                r.x = Word{y->a} | (Word{y->b} << 16);
            } else if (y->op == Op::AddF64 && y->b == a && y->c != a) {
                r.op = Op::MulAddF64;
                r.x = Word{y->a} | (Word{y->c} << 16);
            } else if (y->op == Op::SubF64 && y->c == a && y->b != a) {
                r.op = Op::MulSubF64;
                r.x = Word{y->a} | (Word{y->b} << 16);
            }
            if (r.op != x.op) {
                // ... and the result stored at once.
                std::uint32_t d = static_cast<std::uint32_t>(r.x & 0xffff);
                if (z && z->op == Op::Store64 && z->b == d && z->a != d && z->a != x.a) {
                    r.op = r.op == Op::MulAddF64 ? Op::MulAddF64St : Op::MulSubF64St;
                    r.y = Word{z->a} | (Word{z->c} << 16);
                    out.push_back(r);
                    return 3;
                }
                out.push_back(r);
                return 2;
            }
        }
        // Move A s; CallClosure A f: the one-word argument put in place by
        // the call.
        if (x.op == Op::Move && y->op == Op::CallClosure && y->a == x.a && y->b != x.a) {
            Ins r = *y;
            r.op = Op::CallClosure1;
            r.c = x.b;
            r.orig = x.orig;
            out.push_back(r);
            return 2;
        }
        // LoadCapture p k 1; Load64 d p 0: a captured variable's value.
        if (x.op == Op::LoadCapture && x.c == 1 && y->op == Op::Load64 && y->b == x.a && y->c == 0) {
            Ins r = x;
            r.op = Op::LoadCapDeref;
            r.c = y->a;
            out.push_back(r);
            return 2;
        }
        // 6: IndexAddr t s i #es; load or store through t.
        if (x.op == Op::IndexAddr) {
            Ins r = x;
            if (y->op == Op::Load64 && y->b == x.a) {
                r.op = Op::IndexLoad64;
                r.y = Word{y->a} | (Word{y->c} << 32);
            } else if (y->op == Op::Store64 && y->a == x.a) {
                r.op = Op::IndexStore64;
                r.y = Word{y->b} | (Word{y->c} << 32);
            } else if (y->op == Op::LoadBlock && y->b == x.a && y->x <= 0xffffffffu) {
                r.op = Op::IndexLoadBlk;
                r.y = Word{y->a} | (Word{y->c} << 16) | (y->x << 32);
            } else {
                out.push_back(x);
                return 1;
            }
            out.push_back(r);
            return 2;
        }
        out.push_back(x);
        return 1;
    }
};

}  // namespace

bool is_jump_op(Op op) { return is_jump_format(op_format(op)); }

bool fuse_enabled() {
    static const bool on = [] {
        const char* e = std::getenv("GOI_NOFUSE");
        return !(e && *e && *e != '0');
    }();
    return on;
}

std::uint32_t fuse(std::vector<Ins>& code, std::uint32_t recover_pc, std::uint32_t nslots) {
    if (code.empty()) return nslots;
    Pass p(code, recover_pc, nslots);
    p.run();
    return p.read_before_write_end();
}

}  // namespace goi::vm
