// The dispatch loop. One function, threaded with computed goto (GCC
// labels-as-values): every handler ends by jumping straight to the next
// instruction's handler. The hot state lives in locals: pc (the current
// instruction), R (the current frame's slot 0), F (the current frame record)
// and the safe-point budget.
//
// Invariants kept across every handler:
// - st.m_depth == F - st.m_frames + 1, and R == st.m_slots + F->base.
// - Before anything that can leave the loop, grow the stack or run host
//   code, F->pc holds the resume point, and R/F are reloaded afterwards
//   (the arrays may have moved).
// - Panics raised here jump to do_panic with the value in pval and F->pc at
//   the faulting instruction.
#include "interp/vm/interpreter.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "interp/runtime/chan.h"
#include "interp/runtime/heap.h"
#include "interp/runtime/scheduler.h"
#include "interp/runtime/strings.h"
#include "interp/vm/call.h"
#include "interp/vm/goroutine.h"
#include "interp/vm/methods.h"
#include "interp/vm/opcode.h"
#include "interp/vm/panic.h"
#include "interp/vm/runtime_ops.h"
#include "interp/vm/slice_mode.h"

namespace goi::vm {

namespace {

// Safe points between time-slice checks.
constexpr std::int64_t kSliceBudget = 20000;

// Slots are untyped 64-bit words, so these helpers reinterpret bits and never convert. A float32
// lives in the low 32 bits: f32 ignores the upper half and w32 leaves it zero, so 1.0f is stored
// as 0x000000003f800000.
inline double f64(Word w) { return std::bit_cast<double>(w); }
inline Word w64(double d) { return std::bit_cast<Word>(d); }
inline float f32(Word w) { return std::bit_cast<float>(static_cast<std::uint32_t>(w)); }
inline Word w32(float f) { return std::bit_cast<std::uint32_t>(f); }
inline std::int64_t s64(Word w) { return static_cast<std::int64_t>(w); }

// Go's min and max of floats: a NaN operand wins; -0 orders below +0.
inline double go_min(double a, double b) {
    // A value differs from itself only when it is NaN. The result is a fresh NaN, not the
    // operand's own bits.
    if (a != a || b != b) return NAN;
    // Equal operands include +0 and -0, which compare equal, so the sign bit decides: go_min(+0,
    // -0) finds a non-negative and returns b, the -0.
    if (a == b) return std::signbit(a) ? a : b;
    return a < b ? a : b;
}
inline double go_max(double a, double b) {
    if (a != a || b != b) return NAN;
    // The mirror image of go_min: go_max(-0, +0) sees the sign bit on a and returns +0.
    if (a == b) return std::signbit(a) ? b : a;
    return a > b ? a : b;
}

// amd64's truncating conversions: NaN and out-of-range give the "integer
// indefinite" value (the minimum integer), which is what compiled Go yields.
inline std::int64_t trunc_to_i64(double d) {
    // The test is written as a negated range because every comparison with NaN is false, which
    // sends NaN to the INT64_MIN branch. The upper bound is exclusive since 2^63 itself does not
    // fit. It must precede the cast, which C++ leaves undefined outside the range.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<std::int64_t>(d);
}
inline std::int64_t trunc_to_i32(double d) {
    // The bounds lie one outside the int32 range and are exclusive, because truncation happens
    // first: -2147483648.9 still becomes -2147483648, while -2147483649.0 does not fit. The result
    // is returned sign-extended to 64 bits.
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(d);
}
// float -> uint64 as Go's amd64 code computes it: values below 2^63 convert
// as signed; the rest are offset by 2^63 and get the top bit set.
inline Word trunc_to_u64(double d) {
    // Negative values take this path and wrap, so -1.0 becomes all ones. NaN fails the comparison
    // and reaches the second return, giving 1 << 63. For 2^63 + 2048 the offset leaves 2048, and
    // the top bit is then put back.
    if (d < 9223372036854775808.0) return static_cast<Word>(trunc_to_i64(d));
    return static_cast<Word>(trunc_to_i64(d - 9223372036854775808.0)) | (Word{1} << 63);
}

// Working form of a complex number for complex_div. A complex128 occupies two consecutive slots,
// real part first; complex64 operands are widened into this type for division.
struct C128 {
    double re, im;
};

// Complex division by Smith's method, with the C99 Annex G corrections for
// infinite and zero operands that Go applies.
C128 complex_div(C128 n, C128 m) {
    // Dividing through by the larger component keeps ratio within -1..1 and avoids squaring the
    // divisor, which could overflow. For (1+2i)/(3+4i) the second branch runs: ratio 0.75, denom
    // 6.25, e = 2.75/6.25 = 0.44, f = 0.5/6.25 = 0.08.
    double e, f;
    if (std::fabs(m.re) >= std::fabs(m.im)) {
        double ratio = m.im / m.re;
        double denom = m.re + ratio * m.im;
        e = (n.re + n.im * ratio) / denom;
        f = (n.im - n.re * ratio) / denom;
    } else {
        double ratio = m.re / m.im;
        double denom = m.im + ratio * m.re;
        e = (n.re * ratio + n.im) / denom;
        f = (n.im * ratio - n.re) / denom;
    }
    // Special operands are repaired only when both parts came out NaN; a result with one usable
    // part is kept as it is.
    if (std::isnan(e) && std::isnan(f)) {
        double a = n.re, b = n.im, c = m.re, d = m.im;
        const double inf = INFINITY;
        // Zero divisor: the sign of c picks the infinity that scales the numerator. (1+0i)/(0+0i)
        // gives e = Inf and f = Inf * 0 = NaN.
        if (c == 0 && d == 0 && (!std::isnan(a) || !std::isnan(b))) {
            e = std::copysign(inf, c) * a;
            f = std::copysign(inf, c) * b;
        } else if ((std::isinf(a) || std::isinf(b)) && std::isfinite(c) && std::isfinite(d)) {
            // Infinite numerator over a finite divisor: infinities shrink to 1 and finite parts to
            // 0, keeping signs, so the products yield a direction that inf then scales. (Inf+Inf
            // i)/(1+0i) reduces to a = b = 1 and gives Inf+Inf i.
            a = std::copysign(std::isinf(a) ? 1.0 : 0.0, a);
            b = std::copysign(std::isinf(b) ? 1.0 : 0.0, b);
            e = inf * (a * c + b * d);
            f = inf * (b * c - a * d);
        } else if ((std::isinf(c) || std::isinf(d)) && std::isfinite(a) && std::isfinite(b)) {
            // Finite numerator over an infinite divisor: the same reduction on the divisor, scaled
            // by 0, gives zeros with the proper signs. 1/(Inf+Inf i) yields +0 and -0.
            c = std::copysign(std::isinf(c) ? 1.0 : 0.0, c);
            d = std::copysign(std::isinf(d) ? 1.0 : 0.0, d);
            e = 0 * (a * c + b * d);
            f = 0 * (b * c - a * d);
        }
    }
    return {e, f};
}

// A complex64 packs both floats into a single slot, unlike complex128. c64 and w_c64 bit-cast the
// whole word, so the two members must stay exactly 8 bytes together.
struct C64 {
    float re, im;
};
inline C64 c64(Word w) { return std::bit_cast<C64>(w); }
inline Word w_c64(C64 c) { return std::bit_cast<Word>(c); }

// Loads an n-byte value (n <= 8) at p into a slot with the given extension.
inline Word load_small(const void* p, std::uint32_t n, bool sign) {
    // Starting from zero leaves the bytes above n clear, which is the zero extension. memcpy is
    // used so that p need not be aligned.
    Word v = 0;
    std::memcpy(&v, p, n);
    if (sign && n < 8) {
        // Moves the value's sign bit to bit 63 and shifts back arithmetically. For the single byte
        // 0xff the shift is 56: 0xff00000000000000 comes back as all ones, that is -1.
        int shift = 64 - 8 * static_cast<int>(n);
        v = static_cast<Word>(static_cast<std::int64_t>(v << shift) >> shift);
    }
    return v;
}

// Sign-extends a small signed integer received into a zeroed slot.
inline void extend_small(const go::Type* t, Word* r) {
    // A receive writes just the element's own bytes, so an int8 of -1 arrives as 0xff, while the
    // integer handlers compare and add whole 64-bit slots. Unsigned and other kinds are already
    // right when the slot was zeroed beforehand, hence the empty default.
    switch (t->kind) {
        case go::Kind::Int8: r[0] = static_cast<Word>(static_cast<std::int8_t>(r[0])); break;
        case go::Kind::Int16: r[0] = static_cast<Word>(static_cast<std::int16_t>(r[0])); break;
        case go::Kind::Int32: r[0] = static_cast<Word>(static_cast<std::int32_t>(r[0])); break;
        default: break;
    }
}

// s(b) / k for a constant k other than 0 and -1; powers of two by shifting
// (rounding toward zero as Go's division does).
inline std::int64_t div_by_const(std::int64_t b, std::int64_t k) {
    // The test k & (k - 1) is zero for a power of two; k > 0 keeps the minimum integer out.
    // Callers must exclude 0, and also -1, because INT64_MIN / -1 overflows.
    if (k > 0 && (k & (k - 1)) == 0) {
        int sh = std::countr_zero(static_cast<std::uint64_t>(k));
        // b >> 63 is all ones for a negative b, so the bias is k - 1 for negatives and 0
        // otherwise. For -7 / 4 the bias is 3 and (-7 + 3) >> 2 = -1; a plain shift would give -2.
        std::int64_t bias = (b >> 63) & (k - 1);
        return (b + bias) >> sh;
    }
    return b / k;
}

// Clears n slots. Frames are small, so plain stores beat a call of memset;
// the empty asm keeps the compiler from turning the loop back into one.
inline void zero_slots(Word* r, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) {
        r[i] = 0;
        asm("" : "+r"(i));
    }
}

// Copies n words between non-overlapping places (small counts inline).
inline void copy_words(Word* dst, const Word* src, std::uint32_t n) {
    switch (n) {
        case 0: return;
        case 1: dst[0] = src[0]; return;
        case 2: {
            Word a = src[0], b = src[1];
            dst[0] = a;
            dst[1] = b;
            return;
        }
        default: std::memcpy(dst, src, n * sizeof(Word)); return;
    }
}

// A string occupies two slots, the byte pointer and then the length. set_str writes the same
// layout.
inline go::String str_at(const Word* r) {
    return {reinterpret_cast<const std::uint8_t*>(r[0]), s64(r[1])};
}
inline void set_str(Word* r, go::String s) {
    r[0] = reinterpret_cast<Word>(s.ptr);
    r[1] = static_cast<Word>(s.len);
}

// The *runtime.TypeAssertionError for a failed x.(T): have is x's dynamic
// type (nullptr for nil), missing the method the target interface lacks.
[[gnu::noinline]] go::Interface assert_failure(const AssertSite* site, const go::Type* have,
                                               const char* missing, bool to_iface) {
    using go::ErrorCode;
    // The cases are tried in a fixed order because the later ones read have->name: a missing
    // method implies a non-null have, as L_IfaceAssert tests for nil before it looks for methods,
    // and a nil have is dealt with before the two type-mismatch cases.
    const char* want = site->target->name;
    if (missing) return go::make_runtime_error(ErrorCode::AssertMissingMethod, {have->name, want, missing});
    // Assertions to an interface name no static type in their message.
    const char* src = to_iface || !site->source ? "interface" : site->source->name;
    if (!have) return go::make_runtime_error(ErrorCode::AssertNil, {src, want});
    // Two distinct types that print alike (local types of one name).
    if (std::strcmp(have->name, want) == 0)
        return go::make_runtime_error(ErrorCode::AssertWrongTypeSameName, {src, have->name, want});
    return go::make_runtime_error(ErrorCode::AssertWrongType, {src, have->name, want});
}

[[gnu::noinline]] go::Interface uncomparable(const go::Type* t) {
    return go::make_runtime_error(go::ErrorCode::UncomparableCompare, {t->name});
}

// Host code runs behind this guard: a go::Panic it throws becomes a pending
// panic of the stack; go::Fatal passes (no deferred call runs for it).
[[gnu::noinline]] void guarded_host(Stack& st, HostCall& hc) {
    // Returns normally whether or not the host panicked, so the caller must test st.m_pending
    // before it goes on to the next instruction.
    try {
        hc.fn->host(hc);
    } catch (const go::Panic& p) {
        raise(st, p.value);
    }
}

// As guarded_host, but a native gets no frame: args points straight into the calling frame's
// slots.
[[gnu::noinline]] void guarded_native(Stack& st, NativeFn f, Word* args) {
    try {
        f(st, args);
    } catch (const go::Panic& p) {
        raise(st, p.value);
    }
}

// Channel operations behind the same guard; false when they panicked.
[[gnu::noinline]] bool guarded_make_chan(Stack& st, const go::Type* t, std::int64_t n, Word* out) {
    // *out is written only on success, so L_MakeChan can leave its destination slot untouched when
    // the call panics.
    try {
        *out = reinterpret_cast<Word>(go::make_chan(t, n));
        return true;
    } catch (const go::Panic& p) {
        raise(st, p.value);
        return false;
    }
}

[[gnu::noinline]] bool guarded_send(Stack& st, go::Goroutine* g, Word c, const void* v,
                                    go::ChanStatus* cs) {
    // *cs is set only when true is returned. After false the caller has to go to handle_pending
    // without reading it.
    try {
        *cs = go::chan_send(g, reinterpret_cast<go::Chan*>(c), v);
        return true;
    } catch (const go::Panic& p) {
        raise(st, p.value);
        return false;
    }
}

[[gnu::noinline]] bool guarded_close(Stack& st, Word c) {
    try {
        go::chan_close(reinterpret_cast<go::Chan*>(c));
        return true;
    } catch (const go::Panic& p) {
        raise(st, p.value);
        return false;
    }
}

// select over the case triples at cases (see opcodes.def); false when it panicked.
[[gnu::noinline]] bool guarded_select(Stack& st, go::Goroutine* g, Word* R, const Word* cases,
                                      int n, bool has_default, int* chosen, bool* ok,
                                      go::ChanStatus* cs) {
    // Up to 8 cases use the array on the native stack and a larger select takes a vector; sc
    // points at whichever is in use. Both live until go::select returns.
    go::SelectCase small[8];
    std::vector<go::SelectCase> big;
    go::SelectCase* sc = small;
    if (n > 8) {
        big.resize(n);
        sc = big.data();
    }
    for (int i = 0; i < n; ++i) {
        // Each case is three words: channel, element slot, send flag. The triple {ch, 5, 1} sends
        // the value found at R + 5.
        sc[i].chan = reinterpret_cast<go::Chan*>(cases[3 * i]);
        Word slot = cases[3 * i + 1];
        // An all-ones slot number means the case has no element place, for example a receive whose
        // value is dropped.
        sc[i].elem = slot == ~Word{0} ? nullptr : R + slot;
        // Large elements: the slot holds the address of the value to send
        // or of the zeroed image a receive fills.
        if (sc[i].elem && sc[i].chan && in_memory(go::chan_type(sc[i].chan)->elem))
            sc[i].elem = reinterpret_cast<void*>(R[slot]);
        sc[i].send = cases[3 * i + 2] != 0;
    }
    try {
        *cs = go::select(g, sc, n, has_default, chosen, ok);
        return true;
    } catch (const go::Panic& p) {
        raise(st, p.value);
        return false;
    }
}

[[gnu::noinline]] bool guarded_equal(Stack& st, const go::Type* t, const void* a, const void* b) {
    try {
        return t->equal(t, a, b);
    } catch (const go::Panic& p) {
        raise(st, p.value);
        return false;
    }
}

inline bool iface_eq(const Word* a, const Word* b, const go::Type** bad) {
    // An interface is a pair of words, type then data, and identical types share one descriptor,
    // so comparing pointers settles the type. Values of different types are simply unequal, even
    // uncomparable ones; *bad is set only when both sides have the same type and it lacks an equal
    // function.
    auto* t = reinterpret_cast<const go::Type*>(a[0]);
    if (t != reinterpret_cast<const go::Type*>(b[0])) return false;
    if (!t) return true;
    // Uncomparable first: maps and funcs are pointer-shaped too.
    if (!t->equal) {
        *bad = t;
        return false;
    }
    // For a direct type the data word is the value itself. For others it is the address of the
    // value, so the pointed-to contents must be compared.
    if (t->direct()) return a[1] == b[1];
    return t->equal(t, reinterpret_cast<const void*>(a[1]), reinterpret_cast<const void*>(b[1]));
}

}  // namespace

namespace {

// A bytecode function that calls the host function behind the closure it
// runs as, so that a host function can be an entry frame (a goroutine's, a
// nested call's) and still park or panic like any callee:
//   LoadClosure k; CallClosure 0 k; Return 0 nresults
const Function* host_thunk(const Function* host) {
    // The thunk is cached on the host function. This acquire pairs with the release store below,
    // so a thread that sees the pointer also sees the code array filled in before it was
    // published.
    if (const Function* t = host->thunk.load(std::memory_order_acquire)) return t;
    Function* t = new_function(host->name);
    // The closure goes into the slot just past the host's own window, so loading it disturbs no
    // argument. With host->nslots = 3 it sits in slot 3 and the thunk has 4 slots.
    std::uint32_t k = host->nslots;
    t->nparams = host->nparams;
    t->nresults = host->nresults;
    t->nslots = k + 1;
    auto* code = static_cast<Word*>(go::alloc(3 * sizeof(Word)));
    // LoadClosure yields the host's closure, because push_call stores the original closure in the
    // thunk's frame. CallClosure 0 then gives the host a window that starts at the thunk's slot 0,
    // where the arguments already are and where Return 0 expects the results.
    code[0] = encode(Op::LoadClosure, k, 0, 0);
    code[1] = encode(Op::CallClosure, 0, k, 0);
    code[2] = encode(Op::Return, 0, host->nresults, 0);
    t->code = code;
    t->ncode = 3;
    // Two threads racing here make two equal thunks; either serves.
    host->thunk.store(t, std::memory_order_release);
    return t;
}

}  // namespace

// Prepares an entry frame but runs nothing; run() starts in it afterwards. False means the stack
// could not grow and a fatal message is set, with no frame pushed.
bool push_call(Stack& st, const Closure* c, const Word* args, std::uint32_t nargs) {
    const Function* fn = c->fn;
    if (fn->kind == FunctionKind::Host) fn = host_thunk(fn);
    std::uint32_t base = st.top_slot();
    // The arguments are copied whole, so the window must hold all of them even if the function
    // declares fewer slots: nslots 4 with nargs 6 needs 6.
    std::uint32_t need = fn->nslots > nargs ? fn->nslots : nargs;
    // The sum is taken in 64 bits so that a large base cannot wrap around and pass the limit
    // check. Both arrays are grown before a pointer into either is formed, since growing may move
    // them.
    if (!st.ensure_slots(std::uint64_t{base} + need) || !st.ensure_frames(st.depth() + 1ull)) {
        st.set_fatal("stack overflow");
        return false;
    }
    Word* r = st.slots() + base;
    if (nargs) std::memcpy(r, args, nargs * sizeof(Word));
    for (std::uint32_t i = nargs; i < fn->nslots; ++i) r[i] = 0;
    Frame& f = st.frame(st.depth());
    // kBoundary makes L_Return leave run() when this frame returns, instead of continuing in
    // whatever frame lies below it.
    f = Frame{fn, c, fn->code, base, kBoundary, 0, nullptr, 0};
    // The frame becomes part of the stack only now, once its slots and record are filled in.
    st.truncate(st.depth() + 1);
    return true;
}

// Runs the top frame until something ends the loop; at least one frame must be on the stack. floor
// is the lowest frame index whose deferred calls this loop may run. Only a loop with floor 0 and
// nesting 1 may return Parked or Yielded, since nested loops have native host frames beneath them.
// Each way out lowers m_nesting and saves the budget, and a new exit must do both.
Exit Interpreter::run(Stack& st, std::uint32_t floor) {
    // Addresses of the handler labels, in the order of opcodes.def. DISPATCH indexes this table
    // with the low 16 bits of the instruction and no range check, so bytecode must hold valid
    // opcodes only.
    static const void* const kLabels[] = {
#define GOI_OP(name, format, effect) &&L_##name,
#include "interp/vm/opcodes.def"
#undef GOI_OP
    };

    Frame* F = &st.m_frames[st.m_depth - 1];
    Word* R = st.m_slots + F->base;
    const Word* pc = F->pc;
    Word w;
    // An unused budget carries over from the previous run of this stack, so leaving and
    // re-entering the loop does not by itself grant a new slice.
    std::int64_t budget = st.m_budget > 0 ? st.m_budget : kSliceBudget;
    // The flag is dereferenced without a null test, so m_cancel has to be set before the loop
    // starts.
    const std::atomic<bool>* cancel = st.m_cancel;
    // Values handed to the shared paths are declared ahead of the first label because C++ does not
    // let a goto jump over an initialization. They carry meaning only from the jump that sets them
    // to the path that reads them.
    go::Interface pval;          // value of the panic being raised
    const Function* fn;          // callee of the call being made
    const Closure* clo;          // its closure
    std::uint32_t nb;            // its frame base
    Panic* cur_panic;            // after_panic_defer: the panic whose deferred call returned
    std::uint32_t owner;         // after_panic_defer: the frame that deferred it
    ++st.m_nesting;

// Instruction word layout: opcode in bits 0-15, then A, B and C in 16 bits each. A=2, B=5 is
// 0x00000005 in the upper half and 0x0002 above the opcode. SBX takes the place of B and C
// together as one signed 32-bit number.
#define OPA static_cast<std::uint32_t>((w >> 16) & 0xffff)
#define OPB static_cast<std::uint32_t>((w >> 32) & 0xffff)
#define OPC static_cast<std::uint32_t>(w >> 48)
#define OPSC static_cast<std::int16_t>(w >> 48)
#define OPSB static_cast<std::int16_t>((w >> 32) & 0xffff)
#define SBX static_cast<std::int32_t>(w >> 32)
// Words that follow the instruction word. A handler that uses XW must end with NEXT(2), one that
// uses YW with NEXT(3), or an operand would be executed as an instruction.
#define XW (pc[1])
#define YW (pc[2])
// Loads the next instruction into w, so the operand macros describe the new instruction from here
// on.
#define DISPATCH()                  \
    do {                            \
        w = *pc;                    \
        goto* kLabels[w & 0xffff];  \
    } while (0)
#define NEXT(n)      \
    do {             \
        pc += (n);   \
        DISPATCH();  \
    } while (0)
// do_poll dispatches at pc again when it continues, so pc must already name the instruction to run
// next.
#define POLL()                                      \
    do {                                            \
        if (__builtin_expect(--budget < 0, 0)) {    \
            F->pc = pc;                             \
            goto do_poll;                           \
        }                                           \
    } while (0)
// Offsets count words from the jump instruction itself. They are read into o_ before pc moves,
// because XW is relative to pc. Backward and zero offsets poll after the move, so every pass round
// a loop reaches a safe point and resumes at the loop's target.
#define JUMP(off)               \
    do {                        \
        std::int64_t o_ = (off);\
        pc += o_;               \
        if (o_ <= 0) POLL();    \
        DISPATCH();             \
    } while (0)
// Saves pc before evaluating expr and leaves it on the faulting instruction, so it must be used
// before the handler advances pc.
#define THROW(expr)         \
    do {                    \
        F->pc = pc;         \
        pval = (expr);      \
        goto do_panic;      \
    } while (0)
// Expands to a bare if with no braces, so it has to stand as a statement of its own and not
// directly before an else.
#define NILCHECK(p) \
    if (__builtin_expect((p) == 0, 0)) THROW(runtime_error(go::ErrorCode::NilDereference))
// Recomputes the two pointers from indexes after anything that may have moved the arrays or
// changed the depth. pc is not touched, since bytecode does not live in them.
#define RELOAD()                              \
    do {                                      \
        F = &st.m_frames[st.m_depth - 1];     \
        R = st.m_slots + F->base;             \
    } while (0)
// Both operands are read before the result is written, so A may name the same slot as B or C.
// Comparisons store their bool as 0 or 1, which the Not instruction relies on.
#define BIN(name, expr)                                   \
    L_##name : {                                          \
        Word b_ = R[OPB], c_ = R[OPC];                    \
        (void)b_;                                         \
        (void)c_;                                         \
        R[OPA] = (expr);                                  \
        NEXT(1);                                          \
    }
#define UN(name, expr)            \
    L_##name : {                  \
        Word b_ = R[OPB];         \
        R[OPA] = (expr);          \
        NEXT(1);                  \
    }
// Declares g in the handler that uses it. Without a goroutine there is nothing to park, so the
// loop stops with a fatal error that no deferred call can recover.
#define NEED_G(g)                                               \
    go::Goroutine* g = st.m_goroutine;                          \
    if (__builtin_expect(!g, 0)) {                              \
        F->pc = pc;                                             \
        st.m_fatal = "channel operation outside a goroutine";   \
        goto fatal;                                             \
    }

    // The last run left in the middle of a channel operation that has since completed. Dispatching
    // at pc would perform that operation a second time.
    if (st.m_parked) goto resume_parked;
    DISPATCH();

    // ---- moves and constants ----
L_Nop:
    NEXT(1);
L_Move:
    R[OPA] = R[OPB];
    NEXT(1);
L_Move2 : {
    // Both words are read first so that the ranges may overlap. Moving slots 0-1 to 1-2 one at a
    // time would overwrite slot 1 before it was read.
    Word x0 = R[OPB], x1 = R[OPB + 1];
    R[OPA] = x0;
    R[OPA + 1] = x1;
    NEXT(1);
}
L_Move3 : {
    Word x0 = R[OPB], x1 = R[OPB + 1], x2 = R[OPB + 2];
    R[OPA] = x0;
    R[OPA + 1] = x1;
    R[OPA + 2] = x2;
    NEXT(1);
}
L_MoveN:
    // memmove, since source and destination ranges in one frame may overlap.
    std::memmove(R + OPA, R + OPB, OPC * sizeof(Word));
    NEXT(1);
L_LoadInt:
    R[OPA] = static_cast<Word>(static_cast<std::int64_t>(SBX));
    NEXT(1);
L_LoadImm:
    R[OPA] = XW;
    NEXT(2);
// Constants and globals share a handler: both copy B words from the absolute address held in the
// second instruction word.
L_LoadConst:
L_LoadGlobal:
    std::memcpy(R + OPA, reinterpret_cast<const void*>(XW), OPB * sizeof(Word));
    NEXT(2);
L_StoreGlobal:
    std::memcpy(reinterpret_cast<void*>(XW), R + OPA, OPB * sizeof(Word));
    NEXT(2);
L_Zero:
    std::memset(R + OPA, 0, OPB * sizeof(Word));
    NEXT(1);

    // ---- integers ----
    BIN(Add, b_ + c_)
L_AddImm:
    // The immediate is signed, -32768 to 32767, so this also subtracts. Adding as unsigned words
    // gives the wraparound Go requires without signed overflow.
    R[OPA] = R[OPB] + static_cast<Word>(static_cast<std::int64_t>(OPSC));
    NEXT(1);
    BIN(Sub, b_ - c_)
    BIN(Mul, b_ * c_)
L_DivS : {
    std::int64_t b = s64(R[OPB]), c = s64(R[OPC]);
    if (__builtin_expect(c == 0, 0)) THROW(runtime_error(go::ErrorCode::DivideByZero));
    // INT64_MIN / -1 overflows and traps on amd64. Negating in unsigned arithmetic wraps to
    // INT64_MIN again, the result Go defines.
    R[OPA] = c == -1 ? static_cast<Word>(0) - static_cast<Word>(b) : static_cast<Word>(b / c);
    NEXT(1);
}
L_DivU : {
    Word c = R[OPC];
    if (__builtin_expect(c == 0, 0)) THROW(runtime_error(go::ErrorCode::DivideByZero));
    R[OPA] = R[OPB] / c;
    NEXT(1);
}
L_RemS : {
    std::int64_t b = s64(R[OPB]), c = s64(R[OPC]);
    if (__builtin_expect(c == 0, 0)) THROW(runtime_error(go::ErrorCode::DivideByZero));
    // Any value modulo -1 is 0; computing it with % would trap on INT64_MIN just as division does.
    R[OPA] = c == -1 ? 0 : static_cast<Word>(b % c);
    NEXT(1);
}
L_RemU : {
    Word c = R[OPC];
    if (__builtin_expect(c == 0, 0)) THROW(runtime_error(go::ErrorCode::DivideByZero));
    R[OPA] = R[OPB] % c;
    NEXT(1);
}
    // In the shifts below, counts of 64 and up are handled apart because C++ leaves them
    // undefined: Shl and ShrU give 0, and ShrS clamps the count to 63, so -8 shifted by 100 gives
    // -1.
    UN(Neg, Word{0} - b_)
    BIN(And, b_ & c_)
    BIN(Or, b_ | c_)
    BIN(Xor, b_ ^ c_)
    BIN(AndNot, b_ & ~c_)
    UN(Com, ~b_)
    BIN(Shl, c_ < 64 ? b_ << c_ : 0)
    BIN(ShrS, static_cast<Word>(s64(b_) >> (c_ < 63 ? c_ : 63)))
    BIN(ShrU, c_ < 64 ? b_ >> c_ : 0)
L_ShlImm:
    // The mask keeps the C++ shift defined, but a count of 64 would act as 0. Immediate counts
    // must therefore be below 64, and larger ones need the forms that take the count from a slot.
    R[OPA] = R[OPB] << (OPC & 63);
    NEXT(1);
L_ShrSImm:
    R[OPA] = static_cast<Word>(s64(R[OPB]) >> (OPC & 63));
    NEXT(1);
L_ShrUImm:
    R[OPA] = R[OPB] >> (OPC & 63);
    NEXT(1);
L_CheckShift:
    // Has to run before a shift by a signed count: the shift handlers read the count as unsigned
    // and would take -1 for a huge count instead of a panic.
    if (__builtin_expect(s64(R[OPA]) < 0, 0)) THROW(runtime_error(go::ErrorCode::NegativeShift));
    NEXT(1);
    // Arithmetic runs on whole slots, so narrow results need wrapping afterwards: int8 127 + 1
    // leaves 128 in the slot and Sext8 turns it into -128.
    UN(Sext8, static_cast<Word>(static_cast<std::int8_t>(b_)))
    UN(Sext16, static_cast<Word>(static_cast<std::int16_t>(b_)))
    UN(Sext32, static_cast<Word>(static_cast<std::int32_t>(b_)))
    UN(Zext8, b_ & 0xff)
    UN(Zext16, b_ & 0xffff)
    UN(Zext32, b_ & 0xffffffffu)

    // ---- fused forms ----
#define BINK(name, expr)              \
    L_##name : {                      \
        Word b_ = R[OPB], k_ = XW;    \
        R[OPC] = k_;                  \
        R[OPA] = (expr);              \
        NEXT(2);                      \
    }
    BINK(AddK, b_ + k_)
    BINK(SubK, b_ - k_)
    BINK(MulK, b_ * k_)
    BINK(AndK, b_ & k_)
    BINK(OrK, b_ | k_)
    BINK(XorK, b_ ^ k_)
    BINK(DivSK, static_cast<Word>(div_by_const(s64(b_), s64(k_))))
    BINK(RemSK, b_ - static_cast<Word>(div_by_const(s64(b_), s64(k_))) * k_)
    BINK(AddF64K, w64(f64(b_) + f64(k_)))
    BINK(SubF64K, w64(f64(b_) - f64(k_)))
    BINK(MulF64K, w64(f64(b_) * f64(k_)))
    BINK(DivF64K, w64(f64(b_) / f64(k_)))
    BINK(KSubF64, w64(f64(k_) - f64(b_)))
    BINK(KDivF64, w64(f64(k_) / f64(b_)))
#undef BINK
L_MulAddF64 : {
    // XW packs the destination slot in its low 16 bits and the addend slot above them. The product
    // is stored in A before the addend is read, so the outcome matches a separate multiply and add
    // even if those slots coincide.
    double m = f64(R[OPB]) * f64(R[OPC]);
    Word x = XW;
    R[OPA] = w64(m);
    R[x & 0xffff] = w64(f64(R[x >> 16]) + m);
    NEXT(2);
}
L_MulSubF64 : {
    // The product is subtracted from the other operand, not the reverse: with 2, 3 and an addend
    // slot holding 10 the result is 4.
    double m = f64(R[OPB]) * f64(R[OPC]);
    Word x = XW;
    R[OPA] = w64(m);
    R[x & 0xffff] = w64(f64(R[x >> 16]) - m);
    NEXT(2);
}
L_MulAddF64St : {
    // MulAddF64 followed by a store. YW holds the pointer's slot in its low 16 bits and a byte
    // offset above them. Both register results are written before the nil check, so a panic leaves
    // the slots as separate instructions would.
    double m = f64(R[OPB]) * f64(R[OPC]);
    Word x = XW, y = YW;
    R[OPA] = w64(m);
    Word v = w64(f64(R[x >> 16]) + m);
    R[x & 0xffff] = v;
    Word p = R[y & 0xffff];
    NILCHECK(p);
    std::memcpy(reinterpret_cast<char*>(p) + (y >> 16), &v, sizeof(Word));
    NEXT(3);
}
L_MulSubF64St : {
    double m = f64(R[OPB]) * f64(R[OPC]);
    Word x = XW, y = YW;
    R[OPA] = w64(m);
    Word v = w64(f64(R[x >> 16]) - m);
    R[x & 0xffff] = v;
    Word p = R[y & 0xffff];
    NILCHECK(p);
    std::memcpy(reinterpret_cast<char*>(p) + (y >> 16), &v, sizeof(Word));
    NEXT(3);
}
L_LoadCapDeref : {
    // Reads a captured pointer and then one word through it. The pointer is also left in A, and is
    // stored there before the nil check.
    Word p = F->closure->captures()[OPB];
    R[OPA] = p;
    NILCHECK(p);
    std::memcpy(R + OPC, reinterpret_cast<const void*>(p), sizeof(Word));
    NEXT(1);
}
L_IndexLoad64 : {
    // Index, address and load in one step: XW is the element size, YW holds the destination slot
    // in bits 0-15 and a byte offset in bits 32 and up. With 16-byte elements, i = 3 and offset 8
    // the load is at base + 56, while A receives base + 48.
    std::int64_t i = s64(R[OPC]);
    Word* s = R + OPB;
    if (__builtin_expect(static_cast<Word>(i) >= s[1], 0))
        THROW(bounds_error(BoundsCode::Index, i, s64(s[1])));
    Word p = s[0] + static_cast<Word>(i) * XW, y = YW;
    R[OPA] = p;
    NILCHECK(p);
    std::memcpy(R + (y & 0xffff), reinterpret_cast<const char*>(p) + (y >> 32), sizeof(Word));
    NEXT(3);
}
L_IndexStore64 : {
    std::int64_t i = s64(R[OPC]);
    Word* s = R + OPB;
    // The unsigned comparison catches negative indexes too: -1 becomes 2^64 - 1, which is above
    // any length.
    if (__builtin_expect(static_cast<Word>(i) >= s[1], 0))
        THROW(bounds_error(BoundsCode::Index, i, s64(s[1])));
    Word p = s[0] + static_cast<Word>(i) * XW, y = YW;
    R[OPA] = p;
    NILCHECK(p);
    std::memcpy(reinterpret_cast<char*>(p) + (y >> 32), R + (y & 0xffff), sizeof(Word));
    NEXT(3);
}
L_IndexLoadBlk : {
    std::int64_t i = s64(R[OPC]);
    Word* s = R + OPB;
    if (__builtin_expect(static_cast<Word>(i) >= s[1], 0))
        THROW(bounds_error(BoundsCode::Index, i, s64(s[1])));
    Word p = s[0] + static_cast<Word>(i) * XW, y = YW;
    R[OPA] = p;
    NILCHECK(p);
    // YW is split three ways here: destination slot in bits 0-15, byte offset in bits 16-31, byte
    // count from bit 32.
    Word n = y >> 32;
    Word* d = R + (y & 0xffff);
    const char* src = reinterpret_cast<const char*>(p) + ((y >> 16) & 0xffff);
    if (n == 16) {
        std::memcpy(d, src, 16);
    } else {
        // Clears the last, partly filled slot before the copy so its upper bytes do not keep old
        // data. For n = 12, d[1] is zeroed and then its lower half is overwritten.
        if (n % 8) d[n / 8] = 0;
        std::memcpy(d, src, n);
    }
    NEXT(3);
}

    BIN(Eq, b_ == c_)
    BIN(Ne, b_ != c_)
    BIN(LtS, s64(b_) < s64(c_))
    BIN(LeS, s64(b_) <= s64(c_))
    BIN(LtU, b_ < c_)
    BIN(LeU, b_ <= c_)
    UN(Not, b_ ^ 1)

    // ---- jumps ----
L_Jump:
    JUMP(SBX);
L_JumpIf:
    // The offset fits beside the single operand, so this is a one-word instruction. The
    // two-operand comparisons below keep theirs in XW, which is why they fall through with
    // NEXT(2).
    if (R[OPA] != 0) JUMP(SBX);
    NEXT(1);
L_JumpIfNot:
    if (R[OPA] == 0) JUMP(SBX);
    NEXT(1);
L_JumpEq:
    if (R[OPA] == R[OPB]) JUMP(s64(XW));
    NEXT(2);
L_JumpNe:
    if (R[OPA] != R[OPB]) JUMP(s64(XW));
    NEXT(2);
L_JumpLtS:
    if (s64(R[OPA]) < s64(R[OPB])) JUMP(s64(XW));
    NEXT(2);
L_JumpLeS:
    if (s64(R[OPA]) <= s64(R[OPB])) JUMP(s64(XW));
    NEXT(2);
L_JumpLtU:
    if (R[OPA] < R[OPB]) JUMP(s64(XW));
    NEXT(2);
L_JumpLeU:
    if (R[OPA] <= R[OPB]) JUMP(s64(XW));
    NEXT(2);
L_JumpLtSImm:
    if (s64(R[OPA]) < OPSB) JUMP(s64(XW));
    NEXT(2);
L_JumpGeSImm:
    if (s64(R[OPA]) >= OPSB) JUMP(s64(XW));
    NEXT(2);
L_IncJumpLtS : {
    // A loop's increment, test and back edge in one. The new value is stored even when the loop
    // ends: from 9 with step 1 and limit 10 the slot holds 10 and control falls through.
    Word v = R[OPA] + static_cast<Word>(static_cast<std::int64_t>(OPSC));
    R[OPA] = v;
    if (s64(v) < s64(R[OPB])) JUMP(s64(XW));
    NEXT(2);
}
L_IncJumpLtSI : {
    Word v = R[OPA] + static_cast<Word>(static_cast<std::int64_t>(OPSC));
    R[OPA] = v;
    if (s64(v) < OPSB) JUMP(s64(XW));
    NEXT(2);
}
L_IncJumpLtSK : {
    Word k = YW;
    // The constant limit is also written to slot B, so code that reads that slot later finds it
    // there.
    R[OPB] = k;
    Word v = R[OPA] + static_cast<Word>(static_cast<std::int64_t>(OPSC));
    R[OPA] = v;
    if (s64(v) < s64(k)) JUMP(s64(XW));
    NEXT(3);
}
L_IncJumpLtU : {
    Word v = R[OPA] + static_cast<Word>(static_cast<std::int64_t>(OPSC));
    R[OPA] = v;
    // Unsigned test: a negative step that goes below zero wraps to a large value and ends the
    // loop.
    if (v < R[OPB]) JUMP(s64(XW));
    NEXT(2);
}

    // ---- floating point ----
    BIN(AddF64, w64(f64(b_) + f64(c_)))
    BIN(SubF64, w64(f64(b_) - f64(c_)))
    BIN(MulF64, w64(f64(b_) * f64(c_)))
    BIN(DivF64, w64(f64(b_) / f64(c_)))
    UN(NegF64, b_ ^ (Word{1} << 63))
    BIN(EqF64, f64(b_) == f64(c_))
    BIN(NeF64, f64(b_) != f64(c_))
    BIN(LtF64, f64(b_) < f64(c_))
    BIN(LeF64, f64(b_) <= f64(c_))
    BIN(MinF64, w64(go_min(f64(b_), f64(c_))))
    BIN(MaxF64, w64(go_max(f64(b_), f64(c_))))
    UN(SqrtF64, w64(__builtin_sqrt(f64(b_))))
    UN(AbsF64, b_ & ~(Word{1} << 63))
    BIN(AddF32, w32(f32(b_) + f32(c_)))
    BIN(SubF32, w32(f32(b_) - f32(c_)))
    BIN(MulF32, w32(f32(b_) * f32(c_)))
    BIN(DivF32, w32(f32(b_) / f32(c_)))
    BIN(MinF32, w32(static_cast<float>(go_min(f32(b_), f32(c_)))))
    BIN(MaxF32, w32(static_cast<float>(go_max(f32(b_), f32(c_)))))
    UN(NegF32, (b_ ^ 0x80000000u) & 0xffffffffu)
    BIN(EqF32, f32(b_) == f32(c_))
    BIN(NeF32, f32(b_) != f32(c_))
    BIN(LtF32, f32(b_) < f32(c_))
    BIN(LeF32, f32(b_) <= f32(c_))

    // ---- complex ----
L_AddC128 : {
    // Both sums are computed before either is stored, because A may overlap the operands' slot
    // pairs.
    double re = f64(R[OPB]) + f64(R[OPC]), im = f64(R[OPB + 1]) + f64(R[OPC + 1]);
    R[OPA] = w64(re);
    R[OPA + 1] = w64(im);
    NEXT(1);
}
L_SubC128 : {
    double re = f64(R[OPB]) - f64(R[OPC]), im = f64(R[OPB + 1]) - f64(R[OPC + 1]);
    R[OPA] = w64(re);
    R[OPA + 1] = w64(im);
    NEXT(1);
}
L_MulC128 : {
    // All four parts are read first; each result needs every one of them, and storing the real
    // part could overwrite an operand.
    double a = f64(R[OPB]), b = f64(R[OPB + 1]), c = f64(R[OPC]), d = f64(R[OPC + 1]);
    R[OPA] = w64(a * c - b * d);
    R[OPA + 1] = w64(a * d + b * c);
    NEXT(1);
}
L_DivC128 : {
    C128 q = complex_div({f64(R[OPB]), f64(R[OPB + 1])}, {f64(R[OPC]), f64(R[OPC + 1])});
    R[OPA] = w64(q.re);
    R[OPA + 1] = w64(q.im);
    NEXT(1);
}
L_EqC128:
    // A NaN in any part makes the values unequal, and zeros of either sign match, so comparing the
    // raw words would be wrong.
    R[OPA] = f64(R[OPB]) == f64(R[OPC]) && f64(R[OPB + 1]) == f64(R[OPC + 1]);
    NEXT(1);
L_AddC64 : {
    C64 b = c64(R[OPB]), c = c64(R[OPC]);
    R[OPA] = w_c64({b.re + c.re, b.im + c.im});
    NEXT(1);
}
L_SubC64 : {
    C64 b = c64(R[OPB]), c = c64(R[OPC]);
    R[OPA] = w_c64({b.re - c.re, b.im - c.im});
    NEXT(1);
}
L_MulC64 : {
    C64 b = c64(R[OPB]), c = c64(R[OPC]);
    R[OPA] = w_c64({b.re * c.re - b.im * c.im, b.re * c.im + b.im * c.re});
    NEXT(1);
}
L_DivC64 : {
    C64 b = c64(R[OPB]), c = c64(R[OPC]);
    // Works in double precision and narrows afterwards, so the scaling in complex_div and its
    // rules for special operands serve both complex types.
    C128 q = complex_div({b.re, b.im}, {c.re, c.im});
    R[OPA] = w_c64({static_cast<float>(q.re), static_cast<float>(q.im)});
    NEXT(1);
}
L_EqC64 : {
    C64 b = c64(R[OPB]), c = c64(R[OPC]);
    R[OPA] = b.re == c.re && b.im == c.im;
    NEXT(1);
}

    // ---- conversions ----
    UN(CvtS64F64, w64(static_cast<double>(s64(b_))))
    UN(CvtU64F64, w64(static_cast<double>(b_)))
    UN(CvtS64F32, w32(static_cast<float>(s64(b_))))
    UN(CvtU64F32, w32(static_cast<float>(b_)))
    UN(CvtF64S64, static_cast<Word>(trunc_to_i64(f64(b_))))
    UN(CvtF64S32, static_cast<Word>(trunc_to_i32(f64(b_))))
    UN(CvtF64U64, trunc_to_u64(f64(b_)))
    UN(CvtF32S64, static_cast<Word>(trunc_to_i64(f32(b_))))
    UN(CvtF32S32, static_cast<Word>(trunc_to_i32(f32(b_))))
    UN(CvtF32U64, trunc_to_u64(f32(b_)))
    UN(CvtF32F64, w64(static_cast<double>(f32(b_))))
    UN(CvtF64F32, w32(static_cast<float>(f64(b_))))
L_CvtC64C128 : {
    C64 b = c64(R[OPB]);
    R[OPA] = w64(b.re);
    R[OPA + 1] = w64(b.im);
    NEXT(1);
}
L_CvtC128C64:
    R[OPA] = w_c64({static_cast<float>(f64(R[OPB])), static_cast<float>(f64(R[OPB + 1]))});
    NEXT(1);

    // ---- memory ----
#define LOAD(name, T)                                                   \
    L_##name : {                                                        \
        Word p_ = R[OPB];                                               \
        NILCHECK(p_);                                                   \
        T v_;                                                           \
        std::memcpy(&v_, reinterpret_cast<const char*>(p_) + OPC, sizeof(T)); \
        R[OPA] = static_cast<Word>(v_);                                 \
        NEXT(1);                                                        \
    }
// The value is cut down to T, so exactly sizeof(T) bytes of memory change. The nil check applies
// to the base pointer; C is a byte offset of up to 65535. memcpy avoids alignment and aliasing
// assumptions.
#define STORE(name, T)                                                  \
    L_##name : {                                                        \
        Word p_ = R[OPA];                                               \
        NILCHECK(p_);                                                   \
        T v_ = static_cast<T>(R[OPB]);                                  \
        std::memcpy(reinterpret_cast<char*>(p_) + OPC, &v_, sizeof(T)); \
        NEXT(1);                                                        \
    }
L_NilCheck:
    NILCHECK(R[OPA]);
    NEXT(1);
L_CheckIndexU : {
    std::int64_t i = s64(R[OPA]);
    // An unsigned index of 2^63 or more appears negative here, and the final argument makes the
    // error report it as unsigned. B = 0xffff means the length is the constant in XW instead of a
    // slot. Smaller indexes pass through with no comparison against the length.
    if (__builtin_expect(i < 0, 0))
        THROW(bounds_error(BoundsCode::Index, i, OPB == 0xffff ? s64(XW) : s64(R[OPB]), true));
    NEXT(2);
}
    // The type argument chooses the extension: converting a signed T to Word sign-extends and an
    // unsigned T zero-extends, so Load8S reads byte 0x80 as -128 and Load8U as 128.
    LOAD(Load8S, std::int8_t)
    LOAD(Load8U, std::uint8_t)
    LOAD(Load16S, std::int16_t)
    LOAD(Load16U, std::uint16_t)
    LOAD(Load32S, std::int32_t)
    LOAD(Load32U, std::uint32_t)
    LOAD(Load64, std::uint64_t)
L_LoadBlock : {
    Word p = R[OPB];
    NILCHECK(p);
    Word n = XW;
    const char* src = reinterpret_cast<const char*>(p) + OPC;
    if (n == 16) {
        std::memcpy(R + OPA, src, 16);  // a constant size: two moves, no call
        NEXT(2);
    }
    // Zeroes the partly covered last slot first, so bytes past the value read as zero: with n = 20
    // that is the third slot, of which 4 bytes are then filled.
    if (n % 8) R[OPA + n / 8] = 0;
    std::memcpy(R + OPA, src, n);
    NEXT(2);
}
    STORE(Store8, std::uint8_t)
    STORE(Store16, std::uint16_t)
    STORE(Store32, std::uint32_t)
    STORE(Store64, std::uint64_t)
L_StoreBlock : {
    Word p = R[OPA];
    NILCHECK(p);
    std::memcpy(reinterpret_cast<char*>(p) + OPC, R + OPB, XW);
    NEXT(2);
}
L_CopyMem : {
    Word d = R[OPA], s = R[OPB];
    NILCHECK(d);
    NILCHECK(s);
    // Both pointers are checked before a byte is written, and memmove allows the two regions to
    // overlap.
    std::memmove(reinterpret_cast<void*>(d), reinterpret_cast<const void*>(s), XW);
    NEXT(2);
}
L_AddrOff : {
    Word p = R[OPB];
    NILCHECK(p);
    // The nil check above must come first: nil plus an offset is a nonzero address that later nil
    // checks would accept.
    R[OPA] = p + XW;
    NEXT(2);
}
L_New : {
    auto* t = reinterpret_cast<const go::Type*>(XW);
    F->pc = pc;
    void* p = t->pointer_free() ? go::alloc_atomic(t->size) : go::alloc(t->size);
    R[OPA] = reinterpret_cast<Word>(p);
    NEXT(2);
}

    // ---- bytes inside frame slots ----
L_GetLocal : {
    Word x = XW;
    // XW holds the size in its low 32 bits and the sign flag in bit 32. B names a slot and C a
    // byte offset from it, so a signed 2-byte field at byte 2 of a struct in slot 4 is B=4, C=2,
    // n=2 with the flag set.
    auto n = static_cast<std::uint32_t>(x & 0xffffffffu);
    const char* src = reinterpret_cast<const char*>(R + OPB) + OPC;
    if (n <= 8) {
        R[OPA] = load_small(src, n, (x >> 32) & 1);
    } else {
        if (n % 8) R[OPA + n / 8] = 0;
        std::memmove(R + OPA, src, n);
    }
    NEXT(2);
}
L_SetLocal:
    // Writes exactly XW bytes, so neighbouring fields packed into the same slot keep their values.
    std::memmove(reinterpret_cast<char*>(R + OPA) + OPC, R + OPB, XW);
    NEXT(2);
L_LocalIndex : {
    std::int64_t i = s64(R[OPC]);
    // The array lies in the frame itself with its elements packed by bytes, not one per slot. Its
    // length is the constant XW and the element size is in the low half of YW: i = 3 with n = 2
    // reads bytes 6 and 7.
    auto len = static_cast<std::int64_t>(XW);
    if (__builtin_expect(static_cast<Word>(i) >= static_cast<Word>(len), 0))
        THROW(bounds_error(BoundsCode::Index, i, len));
    Word y = YW;
    auto n = static_cast<std::uint32_t>(y & 0xffffffffu);
    const char* src = reinterpret_cast<const char*>(R + OPB) + i * n;
    if (n <= 8) {
        R[OPA] = load_small(src, n, (y >> 32) & 1);
    } else {
        if (n % 8) R[OPA + n / 8] = 0;
        std::memmove(R + OPA, src, n);
    }
    NEXT(3);
}
L_LocalSetIndex : {
    // Operands differ from LocalIndex: A is the array, B the index and C the value to store.
    std::int64_t i = s64(R[OPB]);
    auto len = static_cast<std::int64_t>(XW);
    if (__builtin_expect(static_cast<Word>(i) >= static_cast<Word>(len), 0))
        THROW(bounds_error(BoundsCode::Index, i, len));
    auto n = static_cast<std::uint32_t>(YW & 0xffffffffu);
    std::memmove(reinterpret_cast<char*>(R + OPA) + i * n, R + OPC, n);
    NEXT(3);
}

    // ---- slices and strings ----
L_IndexAddr : {
    std::int64_t i = s64(R[OPC]);
    Word* s = R + OPB;
    if (__builtin_expect(static_cast<Word>(i) >= s[1], 0))
        THROW(bounds_error(BoundsCode::Index, i, s64(s[1])));
    R[OPA] = s[0] + static_cast<Word>(i) * XW;
    NEXT(2);
}
L_ArrayIndexAddr : {
    Word p = R[OPB];
    std::int64_t i = s64(R[OPC]);
    // Nil is tested before the bounds, so a nil array pointer with an index out of range reports
    // the nil dereference.
    NILCHECK(p);
    if (__builtin_expect(static_cast<Word>(i) >= XW, 0))
        THROW(bounds_error(BoundsCode::Index, i, s64(XW)));
    R[OPA] = p + static_cast<Word>(i) * YW;
    NEXT(3);
}
L_SliceLoad64 : {
    std::int64_t i = s64(R[OPC]);
    Word* s = R + OPB;
    if (__builtin_expect(static_cast<Word>(i) >= s[1], 0))
        THROW(bounds_error(BoundsCode::Index, i, s64(s[1])));
    // No nil check is needed: a nil slice has length 0, so every index has already failed the
    // bounds test.
    R[OPA] = reinterpret_cast<const Word*>(s[0])[i];
    NEXT(1);
}
L_SliceLoad8U : {
    std::int64_t i = s64(R[OPC]);
    Word* s = R + OPB;
    if (__builtin_expect(static_cast<Word>(i) >= s[1], 0))
        THROW(bounds_error(BoundsCode::Index, i, s64(s[1])));
    R[OPA] = reinterpret_cast<const std::uint8_t*>(s[0])[i];
    NEXT(1);
}
L_SliceStore64 : {
    std::int64_t i = s64(R[OPB]);
    Word* s = R + OPA;
    if (__builtin_expect(static_cast<Word>(i) >= s[1], 0))
        THROW(bounds_error(BoundsCode::Index, i, s64(s[1])));
    reinterpret_cast<Word*>(s[0])[i] = R[OPC];
    NEXT(1);
}
L_SliceStore8 : {
    std::int64_t i = s64(R[OPB]);
    Word* s = R + OPA;
    if (__builtin_expect(static_cast<Word>(i) >= s[1], 0))
        THROW(bounds_error(BoundsCode::Index, i, s64(s[1])));
    reinterpret_cast<std::uint8_t*>(s[0])[i] = static_cast<std::uint8_t>(R[OPC]);
    NEXT(1);
}
L_SliceToArrayPtr : {
    Word* sl = R + OPB;
    // The length counts here, not the capacity. The base pointer is passed on unchanged, so a nil
    // slice converted to a zero-length array pointer stays nil.
    if (__builtin_expect(sl[1] < XW, 0))
        THROW(go::make_runtime_error(go::ErrorCode::ConvertSliceToArrayPointer,
                                     {static_cast<long long>(sl[1]), static_cast<long long>(XW)}));
    R[OPA] = sl[0];
    NEXT(2);
}
L_SliceClear : {
    Word* sl = R + OPB;
    // The test skips memset for an empty slice, whose pointer may be null; C++ does not allow that
    // even for zero bytes.
    if (sl[1]) std::memset(reinterpret_cast<void*>(sl[0]), 0, sl[1] * XW);
    NEXT(2);
}
L_StrIndex : {
    std::int64_t i = s64(R[OPC]);
    Word* s = R + OPB;
    if (__builtin_expect(static_cast<Word>(i) >= s[1], 0))
        THROW(bounds_error(BoundsCode::Index, i, s64(s[1])));
    R[OPA] = reinterpret_cast<const std::uint8_t*>(s[0])[i];
    NEXT(1);
}
L_Slice : {
    // ix is a group of three slots for lo, hi and max, and the mode bits say which are present;
    // the defaults are 0, the length and the capacity. With cap 10, s[2:5:7] yields base + 2
    // elements, length 3 and capacity 5. The inputs are copied into locals first, since A may be
    // the same slots as B.
    Word mode = XW;
    Word* src = R + OPB;
    Word* ix = R + OPC;
    Word base = src[0], len, cap;
    bool array = slice_mode::source(mode) == slice_mode::kArrayPointer;
    if (array) {
        NILCHECK(base);
        len = cap = slice_mode::array_len(mode);
    } else {
        len = src[1];
        cap = src[2];
    }
    Word lo = (mode & slice_mode::kHasLo) ? ix[0] : 0;
    Word hi = (mode & slice_mode::kHasHi) ? ix[1] : len;
    Word max = cap;
    // The bounds are checked from the outside in, max against cap, hi against max, lo against hi,
    // and the first failure decides which panic is raised. The comparisons are unsigned, so
    // negative values fail as well.
    if (mode & slice_mode::kHasMax) {
        max = ix[2];
        if (max > cap)
            THROW(bounds_error(array ? BoundsCode::Slice3Alen : BoundsCode::Slice3Acap, s64(max),
                               s64(cap), mode & slice_mode::kMaxUnsigned));
        if (hi > max)
            THROW(bounds_error(BoundsCode::Slice3B, s64(hi), s64(max), mode & slice_mode::kHiUnsigned));
        if (lo > hi)
            THROW(bounds_error(BoundsCode::Slice3C, s64(lo), s64(hi), mode & slice_mode::kLoUnsigned));
    } else {
        // The limit is the capacity, not the length, so a slice may be extended: length 3 and
        // capacity 10 permit s[:8].
        if (hi > cap)
            THROW(bounds_error(array ? BoundsCode::SliceAlen : BoundsCode::SliceAcap, s64(hi),
                               s64(cap), mode & slice_mode::kHiUnsigned));
        if (lo > hi)
            THROW(bounds_error(BoundsCode::SliceB, s64(lo), s64(hi), mode & slice_mode::kLoUnsigned));
    }
    Word ncap = max - lo;
    // A result with no capacity keeps the base pointer, never one past the end.
    R[OPA] = ncap == 0 ? base : base + lo * slice_mode::elem_size(mode);
    R[OPA + 1] = hi - lo;
    R[OPA + 2] = ncap;
    NEXT(2);
}
L_StrSlice : {
    Word mode = XW;
    go::String s = str_at(R + OPB);
    Word* ix = R + OPC;
    auto len = static_cast<Word>(s.len);
    Word lo = (mode & slice_mode::kHasLo) ? ix[0] : 0;
    Word hi = (mode & slice_mode::kHasHi) ? ix[1] : len;
    // A string has no capacity, so its length is the limit.
    if (hi > len) THROW(bounds_error(BoundsCode::SliceAlen, s64(hi), s64(len), mode & slice_mode::kHiUnsigned));
    if (lo > hi) THROW(bounds_error(BoundsCode::SliceB, s64(lo), s64(hi), mode & slice_mode::kLoUnsigned));
    // The result shares the original bytes. An empty result keeps the start pointer, so s[len:]
    // does not point past the end.
    R[OPA] = hi == lo ? reinterpret_cast<Word>(s.ptr) : reinterpret_cast<Word>(s.ptr) + lo;
    R[OPA + 1] = hi - lo;
    NEXT(2);
}
L_StrConcat : {
    F->pc = pc;
    go::String s = go::concat(str_at(R + OPB), str_at(R + OPC));
    set_str(R + OPA, s);
    NEXT(1);
}
L_StrEq : {
    Word* b = R + OPB;
    Word* c = R + OPC;
    // Empty strings are equal whatever their pointers (memcmp must not see a
    // null pointer, even for zero bytes).
    R[OPA] = b[1] == c[1] && (b[0] == c[0] || b[1] == 0 ||
                              std::memcmp(reinterpret_cast<const void*>(b[0]),
                                          reinterpret_cast<const void*>(c[0]), b[1]) == 0);
    NEXT(1);
}
L_StrCmp:
    {
        int c = go::compare(str_at(R + OPB), str_at(R + OPC));
        // Any negative or positive result is reduced to -1 or 1, so later code may compare against
        // exact values.
        R[OPA] = static_cast<Word>(static_cast<std::int64_t>(c < 0 ? -1 : (c > 0 ? 1 : 0)));
    }
    NEXT(1);

    // ---- through the runtime (runtime_ops.cpp) ----
#define RT_OP(name, fn, words)                                  \
    L_##name : {                                                \
        F->pc = pc;                                             \
        if (!ops::fn(st, R, w, words > 1 ? XW : 0)) goto handle_pending; \
        NEXT(words);                                            \
    }
    // These operations return false when they leave something pending, and handle_pending then
    // runs with pc still on the instruction. R and F are not reloaded afterwards, so an operation
    // listed here must not move the stack arrays. One-word forms receive 0 in place of XW.
    RT_OP(MakeSlice, make_slice, 2)
    RT_OP(Append, append, 2)
    RT_OP(AppendSlice, append_slice, 2)
    RT_OP(Copy, copy, 2)
    RT_OP(BytesToStr, bytes_to_str, 1)
    RT_OP(StrToBytes, str_to_bytes, 1)
    RT_OP(RunesToStr, runes_to_str, 1)
    RT_OP(StrToRunes, str_to_runes, 1)
    RT_OP(RuneToStr, rune_to_str, 1)
    RT_OP(StrNext, str_next, 1)
    RT_OP(StrConcatN, str_concat_n, 1)
    RT_OP(MakeMap, make_map, 2)
    RT_OP(MapIndex, map_index, 2)
    RT_OP(MapIndexOk, map_index_ok, 2)
    RT_OP(MapIndexStr, map_index_str, 2)
    RT_OP(MapIndex64, map_index64, 2)
    RT_OP(MapAssign, map_assign, 2)
    RT_OP(MapAssignStr, map_assign_str, 2)
    RT_OP(MapAssign64, map_assign64, 2)
    RT_OP(MapDelete, map_delete, 2)
    RT_OP(MapLen, map_len, 1)
    RT_OP(MapClear, map_clear, 1)
    RT_OP(MapIterInit, map_iter_init, 1)
    RT_OP(MapIterNext, map_iter_next, 2)
#undef RT_OP

    // ---- interfaces ----
L_MakeIface : {
    auto* t = reinterpret_cast<const go::Type*>(XW);
    Word data;
    // A direct type keeps its value in the data word. Others are boxed and the word holds the
    // address. Either way the data is ready before A is written, so A may overlap B.
    if (t->direct()) {
        data = R[OPB];
    } else {
        F->pc = pc;
        data = reinterpret_cast<Word>(go::Interface::box(t, value_addr(t, R + OPB)).data);
    }
    R[OPA] = reinterpret_cast<Word>(t);
    R[OPA + 1] = data;
    NEXT(2);
}
L_TypeAssert : {
    auto* site = reinterpret_cast<const AssertSite*>(XW);
    auto* t = reinterpret_cast<const go::Type*>(R[OPB]);
    // A nil interface has a null type, which never equals the target, so it fails here too and
    // assert_failure picks the right message.
    if (__builtin_expect(t != site->target, 0)) THROW(assert_failure(site, t, nullptr, false));
    // The data word is read before the destination is written, because the value may be loaded
    // over the interface's own slots.
    Word data = R[OPB + 1];
    if (t->direct()) R[OPA] = data;
    else load_value(t, reinterpret_cast<const void*>(data), R + OPA);
    NEXT(2);
}
L_TypeAssertOk : {
    auto* want = reinterpret_cast<const go::Type*>(XW);
    auto* t = reinterpret_cast<const go::Type*>(R[OPB]);
    Word data = R[OPB + 1];
    if (t == want) {
        if (t->direct()) R[OPA] = data;
        else load_value(t, reinterpret_cast<const void*>(data), R + OPA);
        R[OPC] = 1;
    } else {
        // On a mismatch the value becomes the zero of the wanted type, as v, ok := x.(T) requires;
        // a nil interface ends up here as well.
        zero_value(want, R + OPA);
        R[OPC] = 0;
    }
    NEXT(2);
}
L_IfaceAssert : {
    auto* site = reinterpret_cast<const AssertSite*>(XW);
    auto* t = reinterpret_cast<const go::Type*>(R[OPB]);
    // Nil fails even when the target has no methods, and it must be caught before missing_method
    // is given the type.
    if (!t) THROW(assert_failure(site, nullptr, nullptr, true));
    if (const char* m = missing_method(t, site->target)) THROW(assert_failure(site, t, m, true));
    Word data = R[OPB + 1];
    // The pair passes through unchanged: method lookup happens at the call from the dynamic type,
    // so there is no table per interface type to swap.
    R[OPA] = reinterpret_cast<Word>(t);
    R[OPA + 1] = data;
    NEXT(2);
}
L_IfaceAssertOk : {
    auto* iface = reinterpret_cast<const go::Type*>(XW);
    auto* t = reinterpret_cast<const go::Type*>(R[OPB]);
    Word data = R[OPB + 1];
    // The null test comes first so that missing_method is not called for a nil interface.
    bool ok = t && !missing_method(t, iface);
    R[OPA] = ok ? reinterpret_cast<Word>(t) : 0;
    R[OPA + 1] = ok ? data : 0;
    R[OPC] = ok;
    NEXT(2);
}
L_IfaceEq : {
    const go::Type* bad = nullptr;
    bool eq = iface_eq(R + OPB, R + OPC, &bad);
    // A false eq may mean that the comparison could not be made, so bad is tested before the
    // result is stored.
    if (__builtin_expect(bad != nullptr, 0)) THROW(uncomparable(bad));
    R[OPA] = eq;
    NEXT(1);
}
L_EqualT : {
    auto* t = reinterpret_cast<const go::Type*>(XW);
    F->pc = pc;
    // The result slot is written even if the comparison panicked; the pending check that follows
    // keeps it from being used.
    R[OPA] = guarded_equal(st, t, value_addr(t, R + OPB), value_addr(t, R + OPC));
    if (st.m_pending != Pending::None) goto handle_pending;
    NEXT(2);
}

    // ---- calls ----
L_Call:
    fn = reinterpret_cast<const Function*>(XW);
    clo = fn->closure;
    // The callee's window overlaps the caller's: arguments sit from slot A on and become the
    // callee's slots 0, 1 and so on without copying. With base 100 and A = 6 the callee starts at
    // slot 106. L_Return puts results at the same place, so the caller finds them from A on.
    nb = F->base + OPA;
    // call_fn takes pc as the return point, so it must move past the call before the jump.
    pc += 2;
    goto call_fn;
L_CallClosure : {
    Word c = R[OPB];
    // Checked while pc is still on the call, so a nil func panics at the call itself.
    NILCHECK(c);
    clo = reinterpret_cast<const Closure*>(c);
    fn = clo->fn;
    nb = F->base + OPA;
    pc += 1;
    goto call_fn;
}
L_CallClosure1 : {
    Word c = R[OPB];
    // The closure was read into c first because A may be the slot that holds it.
    R[OPA] = R[OPC];
    NILCHECK(c);
    clo = reinterpret_cast<const Closure*>(c);
    fn = clo->fn;
    nb = F->base + OPA;
    pc += 1;
    goto call_fn;
}
L_CallIface : {
    auto* t = reinterpret_cast<const go::Type*>(R[OPB]);
    NILCHECK(reinterpret_cast<Word>(t));
    fn = resolve_method(reinterpret_cast<MethodSite*>(XW), t);
    if (__builtin_expect(fn == nullptr, 0)) {
        F->pc = pc;
        st.m_fatal = "interface method missing from the method tables";
        goto fatal;
    }
    clo = fn->closure;
    // The receiver is the callee's first parameter, so the interface's data word goes into slot A,
    // after the type in B has been read.
    R[OPA] = R[OPB + 1];
    nb = F->base + OPA;
    pc += 2;
    goto call_fn;
}
L_CallNative : {
    F->pc = pc;
    // The native works on the caller's slots from A on, for arguments and results alike. Nothing
    // is reloaded afterwards, so it must not cause the stack arrays to move.
    guarded_native(st, reinterpret_cast<NativeFn>(XW), R + OPA);
    if (st.m_pending != Pending::None) goto handle_pending;
    NEXT(2);
}
L_Return : {
    std::uint32_t a = OPA, n = OPB;
    // Results move down to slot 0, where the caller expects them. Copying upward from the lowest
    // index is right for overlapping ranges: with a = 1, n = 2, R[1] is read before it is
    // replaced.
    if (n == 1) R[0] = R[a];
    else if (a != 0)
        for (std::uint32_t i = 0; i < n; ++i) R[i] = R[a + i];
    std::uint16_t flags = F->flags;
    // A frame returning with deferred calls pending is a compiler bug (it
    // must run RunDefers first); running on would attach them to a later frame.
    if (__builtin_expect(st.m_defers != nullptr, 0) && st.m_defers->frame + 1 >= st.m_depth) {
        F->pc = pc;
        st.m_fatal = "function returned with deferred calls pending";
        goto fatal;
    }
    // One test covers both special kinds of frame, and ordinary returns skip the block.
    if (__builtin_expect(flags & (kBoundary | kPanicDefer), 0)) {
        if (flags & kBoundary) {
            --st.m_depth;
            --st.m_nesting;
            st.m_budget = budget;
            return Exit::Returned;
        }
        // These are saved from the frame record before the pop; after_panic_defer needs them once
        // the depth has dropped.
        cur_panic = F->panic;
        owner = F->owner;
        --st.m_depth;
        RELOAD();
        goto after_panic_defer;
    }
    --st.m_depth;
    // Nothing has moved during a return, so stepping F back is enough. The caller's saved pc is
    // already the point after its call, or RunDefers itself for a deferred call.
    --F;
    R = st.m_slots + F->base;
    pc = F->pc;
    DISPATCH();
}
L_MakeClosure : {
    auto* f = reinterpret_cast<const Function*>(XW);
    F->pc = pc;
    R[OPA] = reinterpret_cast<Word>(new_closure(f, R + OPB));
    NEXT(2);
}
L_LoadCapture:
    copy_words(R + OPA, F->closure->captures() + OPB, OPC);
    NEXT(1);
L_LoadClosure:
    R[OPA] = reinterpret_cast<Word>(F->closure);
    NEXT(1);
L_FuncValue:
    R[OPA] = reinterpret_cast<Word>(reinterpret_cast<const Function*>(XW)->closure);
    NEXT(2);

    // ---- defer, panic, recover ----
L_Defer : {
    std::uint32_t n = OPB;
    F->pc = pc;
    // The closure is in slot A and its arguments follow. They are copied into the record because
    // Go fixes them at the defer statement, and the slots may change before the call runs.
    auto* d = static_cast<DeferRecord*>(go::alloc(sizeof(DeferRecord) + n * sizeof(Word)));
    d->fn = reinterpret_cast<const Closure*>(R[OPA]);
    // Ties the record to the deferring frame by index, which stays valid when the frame array
    // moves. RunDefers, Return and next_defer all compare against it.
    d->frame = st.m_depth - 1;
    d->nargs = n;
    if (n) std::memcpy(d->args(), R + OPA + 1, n * sizeof(Word));
    // Pushed at the head, so deferred calls run last in, first out.
    d->next = st.m_defers;
    st.m_defers = d;
    NEXT(1);
}
L_RunDefers : {
    DeferRecord* d = st.m_defers;
    if (!d || d->frame != st.m_depth - 1) {
        F->in_defers = 0;
        NEXT(1);
    }
    // Unlinked before the call is made: should the deferred call panic, next_defer must not find
    // and run it again.
    st.m_defers = d->next;
    F->pc = pc;
    F->in_defers = 1;
    // A nil func deferred panics when it is called, not when deferred.
    if (!d->fn) THROW(runtime_error(go::ErrorCode::NilDereference));
    clo = d->fn;
    fn = clo->fn;
    // Placed above all of this frame's slots, which are still live, since its result values are
    // returned after the deferred calls finish.
    nb = F->base + F->fn->nslots;
    // Makes room just for the arguments; call_fn checks the callee's full window itself. The
    // record is a separate allocation, so d stays valid if the slots move.
    if (!st.ensure_slots(std::uint64_t{nb} + d->nargs)) goto stack_overflow;
    RELOAD();
    std::memcpy(st.m_slots + nb, d->args(), d->nargs * sizeof(Word));
    // pc stays on RunDefers: the deferred call returns here and the next one runs.
    goto call_fn;
}
L_Panic:
    F->pc = pc;
    pval.type = reinterpret_cast<const go::Type*>(R[OPA]);
    pval.data = reinterpret_cast<void*>(R[OPA + 1]);
    goto do_panic;
L_Recover : {
    Panic* p = st.m_panics;
    Word t = 0, d = 0;
    // Only a deferred call that the panic itself started recovers it; the
    // frames of method wrappers between it and the caller of recover do not
    // count (defer i.M(), defer t.M with a method value).
    const Frame* q = F;
    while (!(q->flags & kPanicDefer) && q != st.m_frames && (q - 1)->fn->wrapper) --q;
    // The frame must belong to the newest panic, so a deferred call started by an older one cannot
    // recover it. Goexit is never recoverable, and a second recover for the same panic yields nil.
    if (p && !p->goexit && !p->recovered && (q->flags & kPanicDefer) && q->panic == p) {
        // This merely marks the panic. The frames are unwound in after_panic_defer, once the
        // deferred call has returned normally.
        p->recovered = true;
        t = reinterpret_cast<Word>(p->value.type);
        d = reinterpret_cast<Word>(p->value.data);
    }
    R[OPA] = t;
    R[OPA + 1] = d;
    NEXT(1);
}
L_Goexit:
    F->pc = pc;
    goto do_goexit;
L_Go : {
    // The saved pc is already past the statement, so the frame is resumable while the new
    // goroutine is being set up.
    F->pc = pc + 1;
    Word c = R[OPB];
    if (!c) {
        st.m_fatal = "go of nil func value";
        goto fatal;
    }
    if (!spawn_goroutine(st, reinterpret_cast<const Closure*>(c), R + OPA, OPC)) {
        st.m_fatal = "go statement without a scheduler";
        goto fatal;
    }
    RELOAD();
    NEXT(1);
}
    // ---- channels ----
L_MakeChan : {
    F->pc = pc;
    Word c;
    if (!guarded_make_chan(st, reinterpret_cast<const go::Type*>(XW), s64(R[OPB]), &c))
        goto handle_pending;
    R[OPA] = c;
    NEXT(2);
}
L_Send : {
    NEED_G(g);
    F->pc = pc;
    go::ChanStatus cs;
    auto* ch = reinterpret_cast<go::Chan*>(R[OPA]);
    // Elements kept in memory are sent from the address in slot B, others from the slot itself. ch
    // is tested first because a nil channel has no type to ask.
    const void* v = ch && in_memory(go::chan_type(ch)->elem) ? reinterpret_cast<const void*>(R[OPB]) : R + OPB;
    if (!guarded_send(st, g, R[OPA], v, &cs)) goto handle_pending;
    // If the send did not finish at once, the goroutine is registered as a waiter and
    // resume_parked completes this instruction later.
    if (cs == go::ChanStatus::Done) NEXT(1);
    goto park;
}
L_Recv : {
    NEED_G(g);
    F->pc = pc;
    auto* et = reinterpret_cast<const go::Type*>(XW);
    // Zeroing first matters twice: an element narrower than a slot leaves no old bytes above it,
    // as extend_small requires, and the destination starts as the zero value that a receive from a
    // closed channel yields.
    void* into = zero_value(et, R + OPA);
    bool ok = false;
    // chan_recv raises nothing; a nil channel parks forever.
    go::ChanStatus cs = go::chan_recv(g, reinterpret_cast<go::Chan*>(R[OPB]), into, &ok);
    if (cs == go::ChanStatus::Done) {
        extend_small(et, R + OPA);
        // C = 0xffff marks the single-result form, where no ok is stored.
        if (OPC != 0xffff) R[OPC] = ok;
        NEXT(2);
    }
    goto park;
}
L_Close:
    F->pc = pc;
    if (!guarded_close(st, R[OPA])) goto handle_pending;
    NEXT(1);
L_ChanLen:
    R[OPA] = static_cast<Word>(go::chan_len(reinterpret_cast<go::Chan*>(R[OPB])));
    NEXT(1);
L_ChanCap:
    R[OPA] = static_cast<Word>(go::chan_cap(reinterpret_cast<go::Chan*>(R[OPB])));
    NEXT(1);
L_Select : {
    NEED_G(g);
    F->pc = pc;
    int chosen = -1;
    bool ok = false;
    go::ChanStatus cs;
    // C carries the case count in its low 15 bits and the default flag in bit 15, so 0x8003 is
    // three cases plus a default.
    if (!guarded_select(st, g, R, R + OPB, static_cast<int>(OPC & 0x7fff), (OPC & 0x8000) != 0,
                        &chosen, &ok, &cs))
        goto handle_pending;
    if (cs == go::ChanStatus::Done) {
        R[OPA] = static_cast<Word>(static_cast<std::int64_t>(chosen));
        R[OPA + 1] = ok;
        NEXT(1);
    }
    goto park;
}

L_Poll:
    // When the budget runs out this instruction is dispatched again after the poll. By then the
    // budget is full, so it simply moves on.
    POLL();
    NEXT(1);

    // ---- shared paths ----

    // Pushes a frame for fn/clo at slot nb and continues in it; pc is the
    // caller's resume point.
call_fn : {
    // Saved before anything else: it is the point the callee returns to, and a host call reads pc
    // back from here.
    F->pc = pc;
    std::uint64_t need = std::uint64_t{nb} + fn->nslots;
    // A single test covers both arrays. Only the slow path can move them, so only it reloads.
    if (__builtin_expect(need > st.m_slot_cap || st.m_depth >= st.m_frame_cap, 0)) {
        if (!st.ensure_slots(need) || !st.ensure_frames(st.m_depth + 1ull)) goto stack_overflow;
        RELOAD();
    }
    if (__builtin_expect(fn->kind == FunctionKind::Host, 0)) {
        // Host functions get a frame too, so that code they call back into is placed above their
        // slots. It has no bytecode, hence the null pc.
        Frame* nf = &st.m_frames[st.m_depth++];
        *nf = Frame{fn, clo, nullptr, nb, 0, 0, nullptr, 0};
        HostCall hc{&st, fn, clo, nb};
        // Published so that a nested run() started by the host draws on what is left of this time
        // slice.
        st.m_budget = budget;
        guarded_host(st, hc);
        --st.m_depth;
        RELOAD();
        // The host may have moved the arrays, so the caller's state is rebuilt from its frame
        // record before anything else is read.
        pc = F->pc;
        // A host call may outlast a deadline: stop before any more script code.
        if (__builtin_expect(cancel->load(std::memory_order_relaxed), 0)) {
            --st.m_nesting;
            st.m_budget = budget;
            return Exit::Cancelled;
        }
        if (st.m_pending != Pending::None) goto handle_pending;
        DISPATCH();
    }
    F = &st.m_frames[st.m_depth++];
    // panic and owner are left unset on purpose of speed: they are read only when kPanicDefer is
    // set, and the flags are cleared here.
    F->fn = fn;
    F->closure = clo;
    F->base = nb;
    F->flags = 0;
    F->in_defers = 0;
    R = st.m_slots + nb;
    {
        // Parameters already hold their arguments and slots from nclear on keep old contents, so
        // just the range between is zeroed. With nparams 2, nclear 5 and nslots 9 that is slots 2
        // to 4.
        std::uint32_t end = fn->nclear < fn->nslots ? fn->nclear : fn->nslots;
        if (end > fn->nparams) zero_slots(R + fn->nparams, end - fn->nparams);
    }
    pc = fn->code;
    // Recursion has no backward jump, so function entry polls as well. pc is already the first
    // instruction, and a yield here resumes at the start of the callee.
    POLL();
    DISPATCH();
}

handle_pending : {
    // The request is taken and cleared before it is acted on, so it cannot be seen again by a
    // later check.
    Pending p = st.m_pending;
    st.m_pending = Pending::None;
    if (p == Pending::Raise) {
        pval = st.m_raise_value;
        st.m_raise_value = {};
        goto do_panic;
    }
    if (p == Pending::Goexit) goto do_goexit;
    if (p == Pending::Park) {
        // pc is the host call's return point: nothing to finish on resume.
        F->pc = pc;
        // A nested loop cannot return Parked, because the host's native frames below it would be
        // lost. m_parked stays false here, so the next run dispatches at pc instead of finishing a
        // channel operation.
        if (floor == 0 && st.m_nesting == 1) {
            --st.m_nesting;
            st.m_budget = budget;
            return Exit::Parked;
        }
        st.m_goroutine->sched->park_thread(st.m_goroutine);
        DISPATCH();
    }
    if (p == Pending::Yield) {
        F->pc = pc;
        if (floor == 0 && st.m_nesting == 1) {
            --st.m_nesting;
            st.m_budget = budget;
            return Exit::Yielded;
        }
        // A nested loop cannot hand back its thread, so the request is dropped and execution goes
        // on.
        DISPATCH();
    }
    // The panic is already on st.m_panics, left there by a nested loop, so no new record is
    // pushed; this loop goes on running deferred calls for it.
    goto next_defer;  // Propagate
}

do_poll : {
    // Refilled before the checks, so whichever way this ends the stack continues with a full
    // slice.
    budget = kSliceBudget;
    // A relaxed load suffices, since the flag guards no other data. Straight polling sees a
    // cancellation within one budget of safe points, 20000 at most.
    if (cancel->load(std::memory_order_relaxed)) {
        --st.m_nesting;
        st.m_budget = budget;
        return Exit::Cancelled;
    }
    // Yielding is limited to the goroutine's outermost loop; a nested one carries on with the new
    // budget.
    if (floor == 0 && st.m_nesting == 1 && should_yield(st)) {
        --st.m_nesting;
        st.m_budget = budget;
        return Exit::Yielded;
    }
    DISPATCH();
}

    // The operation at pc registered the goroutine as a waiter. The top-level
    // loop hands the thread back to the scheduler and finishes the operation
    // when it runs again; a nested loop blocks its thread meanwhile.
park : {
    F->pc = pc;
    if (floor == 0 && st.m_nesting == 1) {
        // Tells the next run() to enter resume_parked, which writes the results that the waiting
        // operation still owes.
        st.m_parked = true;
        --st.m_nesting;
        st.m_budget = budget;
        return Exit::Parked;
    }
    st.m_goroutine->sched->park_thread(st.m_goroutine);
    // The thread may have been blocked for long, so cancellation is tested before any more code
    // runs.
    if (cancel->load(std::memory_order_relaxed)) {
        --st.m_nesting;
        st.m_budget = budget;
        return Exit::Cancelled;
    }
    goto resume_parked;
}

    // The parked operation at pc has completed; its outcome is in g->wait.
resume_parked : {
    st.m_parked = false;
    go::Goroutine* g = st.m_goroutine;
    // This path is entered without DISPATCH, so w is loaded by hand; the operand macros below
    // decode it.
    w = *pc;
    switch (word_op(w)) {
        case Op::Send:
            // Waking with ok false means the channel was closed during the wait, which for a
            // sender is a panic.
            if (!g->wait.ok) THROW(runtime_error(go::ErrorCode::SendOnClosed));
            NEXT(1);
        case Op::Recv:
            extend_small(reinterpret_cast<const go::Type*>(XW), R + OPA);
            if (OPC != 0xffff) R[OPC] = g->wait.ok;
            NEXT(2);
        case Op::Select: {
            std::int64_t sel = g->wait.selected;
            R[OPA] = static_cast<Word>(sel);
            R[OPA + 1] = g->wait.ok;
            // The third word of the chosen triple is its send flag: for case 1 that is R[OPB + 5].
            // Only a send turns ok = false into a panic; for a receive it is an ordinary result.
            if (sel >= 0 && R[OPB + 3 * sel + 2] && !g->wait.ok)
                THROW(runtime_error(go::ErrorCode::SendOnClosed));
            NEXT(1);
        }
        default:
            // A host function parked (park_after_host): go on after the call.
            DISPATCH();
    }
}

do_goexit : {
    // Goexit is represented as a panic record without a value, so deferred calls run through the
    // same path, while L_Recover refuses to recover it.
    auto* p = static_cast<Panic*>(go::alloc(sizeof(Panic)));
    p->link = st.m_panics;
    p->defer_frame = kNoFrame;
    p->goexit = true;
    st.m_panics = p;
    goto next_defer;
}

do_panic : {
    // goexit and recovered are not assigned here, so this depends on go::alloc returning zeroed
    // memory. The older panic stays linked beneath the new one.
    auto* p = static_cast<Panic*>(go::alloc(sizeof(Panic)));
    p->value = pval;
    p->link = st.m_panics;
    p->defer_frame = kNoFrame;
    st.m_panics = p;
    pval = {};
    goto next_defer;
}

    // Runs the innermost pending deferred call for the panic on top; the
    // frames of the panicking functions stay below it until a recovery.
next_defer : {
    Panic* p = st.m_panics;
    DeferRecord* d = st.m_defers;
    // Deferred calls of frames below floor belong to an outer loop. The panic and its frames are
    // left in place for it, and the exit code says which kind is under way.
    if (!d || d->frame < floor) {
        --st.m_nesting;
        st.m_budget = budget;
        return p->goexit ? Exit::Goexit : Exit::Panicked;
    }
    // Removed before it runs, so a deferred call that panics in turn is not started twice.
    st.m_defers = d->next;
    if (!d->fn) {
        // The nil func is a new panic on top of the current one, and unwinding continues with the
        // next record.
        pval = runtime_error(go::ErrorCode::NilDereference);
        goto do_panic;
    }
    clo = d->fn;
    fn = clo->fn;
    // The call goes above every existing frame, since the panicking functions have not been popped
    // and their slots must survive.
    nb = st.top_slot();
    std::uint64_t need = std::uint64_t{nb} + (fn->nslots > d->nargs ? fn->nslots : d->nargs);
    if (!st.ensure_slots(need) || !st.ensure_frames(st.m_depth + 1ull)) goto stack_overflow;
    std::memcpy(st.m_slots + nb, d->args(), d->nargs * sizeof(Word));
    // Remembers where this panic's deferred call runs. after_panic_defer compares it with the
    // owner to decide which older panics a recovery cuts off.
    p->defer_frame = st.m_depth;
    // The new frame records the panic and the deferring frame's index; L_Recover checks the first
    // and L_Return hands both to after_panic_defer.
    F = &st.m_frames[st.m_depth++];
    *F = Frame{fn, clo, nullptr, nb, kPanicDefer, 0, p, d->frame};
    R = st.m_slots + nb;
    if (fn->kind == FunctionKind::Host) {
        HostCall hc{&st, fn, clo, nb};
        guarded_host(st, hc);
        // A host function never executes L_Return, so the values that L_Return would pass on are
        // set here.
        cur_panic = p;
        owner = d->frame;
        --st.m_depth;
        RELOAD();
        // A panic raised by the deferred host function itself comes first; treating the call as
        // returned would lose it.
        if (st.m_pending != Pending::None) goto handle_pending;
        goto after_panic_defer;
    }
    for (std::uint32_t i = d->nargs; i < fn->nslots; ++i) R[i] = 0;
    pc = fn->code;
    DISPATCH();
}

    // A deferred call run by cur_panic returned normally.
after_panic_defer : {
    Panic* p = cur_panic;
    // The deferred call's frame is gone, so its index must not be matched against later frames.
    p->defer_frame = kNoFrame;
    if (!p->recovered) goto next_defer;
    // Recovered: drop the panic, and every earlier panic whose deferred call
    // is being unwound with it, and resume the deferring frame at its
    // recovery point, which returns normally to its caller.
    Panic* q = p->link;
    bool goexit = false;
    // An older panic is dropped when its deferred call's frame lies above the owner, because that
    // frame is about to be cut off. With a deferred call at frame 5, recovery in frame 2 ends that
    // panic too, while recovery in frame 6, called from it, leaves it running.
    while (q && q->defer_frame != kNoFrame && q->defer_frame > owner) {
        goexit |= q->goexit;
        q = q->link;
    }
    st.m_panics = q;
    // Discards every frame above the one that deferred the recovering call.
    st.m_depth = owner + 1;
    RELOAD();
    // A panic recovered while runtime.Goexit ran deferred calls does not
    // undo the Goexit: it goes on with the remaining deferred calls.
    if (goexit) {
        // The frame needs a valid pc while the remaining deferred calls run above it; without a
        // recovery point the start of its code serves.
        F->pc = pc = F->fn->code + (F->fn->recover_pc == kNoRecoverPc ? 0 : F->fn->recover_pc);
        goto do_goexit;
    }
    if (F->fn->recover_pc == kNoRecoverPc) {
        st.m_fatal = "recovered in a function without a recovery point";
        goto fatal;
    }
    // recover_pc counts words from the start of the code. Deferred calls of this frame not yet run
    // are still listed, and L_Return insists that they are gone before the frame returns.
    pc = F->fn->code + F->fn->recover_pc;
    DISPATCH();
}

// Falls through into fatal. Neither path pushes a panic, so no deferred call runs and nothing can
// recover.
stack_overflow:
    st.m_fatal = "stack overflow";
fatal:
    --st.m_nesting;
    st.m_budget = budget;
    return Exit::Fatal;

#undef OPA
#undef OPB
#undef OPC
#undef OPSC
#undef OPSB
#undef SBX
#undef XW
#undef YW
#undef DISPATCH
#undef NEXT
#undef POLL
#undef JUMP
#undef THROW
#undef NILCHECK
#undef RELOAD
#undef BIN
#undef UN
#undef LOAD
#undef STORE
#undef NEED_G
}

}  // namespace goi::vm
