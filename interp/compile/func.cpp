// The per-function compiler's frame: prologue (parameters, results,
// captures, heap cells), slot allocation, variables, places (assignable
// locations) with their loads and stores, constants and zero values.
#include <cstring>

#include "interp/compile/natives.h"
#include "interp/compile/unit.h"
#include "interp/types/sizes.h"

namespace goi::compile {

// Emits no code. The slot counters, the substituted signature and the body facts that the other
// methods read are filled in by compile(), so code emission has to start there.
FnCompiler::FnCompiler(Unit& unit, types::Info& info, const Subst& subst, vm::FunctionBuilder& b,
                       types::Package* pkg)
    : m_unit(unit), m_info(info), m_subst(subst), m_b(b), m_pkg(pkg) {}

// A bump allocator: m_top is the next free slot and m_max the highest value it has reached, which
// compile() turns into the frame size. With m_top at 5, tmp(3) returns 5 and leaves m_top at 8.
// The slots are consecutive and keep whatever they held before.
std::uint32_t FnCompiler::tmp(std::uint32_t n) {
    std::uint32_t r = m_top;
    m_top += n;
    if (m_top > m_max) m_max = m_top;
    return r;
}

// Replaces type parameters by this instance's type arguments. Slot counts and runtime types must
// come from the substituted type, since a bare type parameter has no fixed size. Null passes
// through.
const Type* FnCompiler::sub(const Type* t) {
    if (!t || m_subst.empty()) return t;
    return m_unit.ctx().subst(t, m_subst.params, m_subst.args);
}

// The recorded type is the checker's own, before substitution; type_of() is the variant that
// applies sub(). Null means the checker recorded nothing for this expression.
const types::TypeAndValue* FnCompiler::tv(const syn::Expr* e) {
    auto it = m_info.types.find(e);
    return it == m_info.types.end() ? nullptr : &it->second;
}

// Falls back in steps when the checker kept no entry: a parenthesised expression takes its
// operand's type, a name its object's type, and anything else yields the invalid type instead of
// null.
const Type* FnCompiler::type_of(const syn::Expr* e) {
    const types::TypeAndValue* t = tv(e);
    if (!t) {
        if (auto* p = syn::as<syn::ParenExpr>(e)) return type_of(p->x);
        if (auto* n = syn::as<syn::Name>(e))
            if (auto* o = obj_of(n)) return sub(o->type());
        return m_unit.ctx().invalid();
    }
    const Type* r = sub(t->type);
    // Untyped constants that reach code take their default type (untyped
    // types have no size).
    if (r && types::is_untyped(r) && !types::is_basic_kind(r, types::BasicKind::UntypedNil))
        return m_unit.ctx().default_type(r);
    return r;
}

const go::Type* FnCompiler::rt(const Type* t) { return m_unit.rt(t); }

types::Object* FnCompiler::obj_of(const syn::Name* n) {
    if (auto it = m_info.uses.find(n); it != m_info.uses.end()) return it->second;
    if (auto it = m_info.defs.find(n); it != m_info.defs.end()) return it->second;
    return nullptr;
}

const types::Var* FnCompiler::var_of(const syn::Name* n) {
    types::Object* o = obj_of(n);
    return o ? o->as<types::Var>() : nullptr;
}

// Leaves *out untouched when the variable has no slot in this frame, so callers must test the
// result or preset it.
bool FnCompiler::find_local(const types::Var* v, Local* out) const {
    auto it = m_locals.find(v);
    if (it == m_locals.end()) return false;
    *out = it->second;
    return true;
}

// The runtime type's address is embedded in the instruction as an immediate, so that type object
// must live as long as the bytecode.
void FnCompiler::load_type(std::uint32_t dst, const Type* t) {
    m_b.ax(Op::LoadImm, dst, reinterpret_cast<vm::Word>(rt(t)));
}

// Slot `at` starts the call's window: the callee finds its arguments from there on and leaves its
// results in the same place, overwriting them.
void FnCompiler::native(void (*fn)(vm::Stack&, vm::Word*), std::uint32_t at) {
    m_b.ax(Op::CallNative, at, reinterpret_cast<vm::Word>(fn));
}

// A new variable: its slots, or a slot with a fresh zeroed heap cell.
Local FnCompiler::declare(const types::Var* v) {
    const Type* t = sub(v->type());
    Local l;
    auto it = m_facts.boxed.find(v);
    // Big values always live in cells, so that no two variables share an
    // image and stores copy into it.
    l.boxed = (it != m_facts.boxed.end() && it->second) || is_big(t);
    if (l.boxed) {
        l.slot = tmp(1);
        m_b.ax(Op::New, l.slot, reinterpret_cast<vm::Word>(rt(t)));
    } else {
        // These slots aren't cleared, unlike a heap cell, so the caller has to write them before
        // the first read; define_var() does so.
        l.slot = tmp(words(t));
    }
    if (v) m_locals[v] = l;
    return l;
}

// src is the first slot of the initial value, or ~0u for none. A boxed variable without a value
// needs no extra code because Op::New already gave it a zeroed cell.
void FnCompiler::define_var(const types::Var* v, std::uint32_t src) {
    const Type* t = sub(v->type());
    Local l = declare(v);
    if (l.boxed) {
        if (src != ~0u) store_mem(t, l.slot, 0, src);
    } else if (src != ~0u) {
        move(l.slot, src, words(t));
    } else {
        zero(l.slot, t);
    }
}

void FnCompiler::compile(const types::Var* recv, const types::Signature* sig, const syn::FuncType* ftype,
                         const syn::Field* recv_field, const syn::BlockStmt* body,
                         const std::vector<const types::Var*>& captured) {
    m_sig = sub(sig)->as<types::Signature>();
    // Has to precede every declaration: which variables are boxed and whether the body defers both
    // steer the slot layout below.
    m_facts = analyse_body(m_info, recv_field, ftype, body);
    // Parameters occupy the first slots in order.
    std::uint32_t at = 0;
    std::vector<std::pair<const types::Var*, std::uint32_t>> params;
    if (recv) {
        const types::Var* rv = recv_field && recv_field->name ? var_of(recv_field->name) : recv;
        if (!rv) rv = recv;
        const Type* rt_ = sub(rv->type());
        params.push_back({rv, at});
        // A receiver passed by pointer takes one slot whatever its size; by value it takes all its
        // words.
        at += m_recv_via_pointer ? 1 : words(rt_);
    }
    std::size_t pi = 0;
    for (const syn::Field* f : ftype->params) {
        const Type* pt = pi < m_sig->params()->size() ? m_sig->params()->at(pi) : nullptr;
        const types::Var* pv = f->name ? var_of(f->name) : nullptr;
        params.push_back({pv, at});
        // Unnamed parameters advance the position too, because the caller passes them regardless.
        // A one-word receiver, a two-word and a one-word parameter start at slots 0, 1 and 3.
        at += pt ? words(pt) : 0;
        ++pi;
    }
    // Temporaries start right above the parameters, so no tmp() call can overwrite an argument.
    m_top = at;
    m_max = at;
    // Reserve room so results can be returned from slot 0.
    for (const Type* r : m_sig->results()->types()) m_result_words += words(r);
    // Captured variables: each a heap cell's address.
    if (!captured.empty()) {
        std::uint32_t c = tmp(static_cast<std::uint32_t>(captured.size()));
        m_b.abc(Op::LoadCapture, c, 0, static_cast<std::uint32_t>(captured.size()));
        // Marked as boxed so that reads and writes go through the cell's address, which keeps the
        // variable shared with the function that declared it.
        for (std::size_t i = 0; i < captured.size(); ++i) m_locals[captured[i]] = Local{c + static_cast<std::uint32_t>(i), true};
    }
    if (m_recv_via_pointer && recv) {
        // Reached through an interface: slot 0 holds a pointer to the
        // receiver value; copy it into slots of its own.
        const types::Var* rv = params[0].first;
        const Type* t = sub(rv->type());
        std::uint32_t r = tmp(words(t));
        // The method works on this copy, so its assignments to the receiver don't reach the value
        // behind the pointer.
        load_mem(t, 0, 0, r);
        params[0].second = r;
    }
    for (auto& [v, slot] : params) {
        // Nothing in the body can refer to these, so they get no entry in m_locals.
        if (!v || v->name() == "_") continue;
        auto it = m_facts.boxed.find(v);
        const Type* t = sub(v->type());
        if ((it != m_facts.boxed.end() && it->second) || is_big(t)) {
            Local l{tmp(1), true};
            m_b.ax(Op::New, l.slot, reinterpret_cast<vm::Word>(rt(t)));
            // The argument is copied out of its incoming slots into the cell. For a big value the
            // slot holds an image address, and copying the image keeps the callee's writes away
            // from the caller's value.
            store_mem(t, l.slot, 0, slot);
            m_locals[v] = l;
        } else {
            m_locals[v] = Local{slot, false};
        }
    }
    // Result variables (named or not), zeroed.
    std::size_t ri = 0;
    std::vector<const types::Var*> rvars;
    for (const syn::Field* f : ftype->results) {
        (void)f;
        rvars.push_back(f->name ? var_of(f->name) : nullptr);
        ++ri;
    }
    // Go names either all results or none, so the first one decides.
    bool named = !rvars.empty() && rvars[0] != nullptr;
    // With defers even unnamed results need a home: the returned values must survive while the
    // deferred calls run, and the epilogue reads them from m_results.
    if (named || m_facts.has_defer) {
        for (std::size_t i = 0; i < m_sig->results()->size(); ++i) {
            const types::Var* v = i < rvars.size() ? rvars[i] : nullptr;
            const Type* t = m_sig->results()->at(i);
            Local l;
            if (v && v->name() != "_") {
                define_var(v, ~0u);
                find_local(v, &l);
            } else {
                l = Local{tmp(words(t)), false};
                zero(l.slot, t);
            }
            m_results.push_back({v, l});
        }
    }
    // Created before the body so that returns inside it can jump forward to code emitted later.
    m_epilogue = m_b.new_label();
    block(body);
    // Falling off the end: a function without results (or one ending in a
    // panic) returns; deferred calls run at the closing brace.
    line(body->rbrace);
    emit_return_sequence();
    if (m_uses_epilogue || m_facts.has_defer) {
        m_b.bind(m_epilogue);
        // A recovered panic resumes here, so the function then returns whatever its result
        // variables hold at that moment.
        m_b.recover_point();
        if (m_facts.has_defer) m_b.op(Op::RunDefers);
        // Op::Return wants the results side by side, while the variables may be scattered or
        // boxed. Results of one and two words with r = 10 go to slots 10 and 11-12.
        std::uint32_t r = tmp(m_result_words);
        std::uint32_t off = r;
        for (std::size_t i = 0; i < m_results.size(); ++i) {
            const Type* t = m_sig->results()->at(i);
            const Local& l = m_results[i].second;
            if (l.boxed) load_mem(t, l.slot, 0, off);
            else move(off, l.slot, words(t));
            off += words(t);
        }
        m_b.ab(Op::Return, r, m_result_words);
    }
    // Must come last, since every tmp() up to here, including those in the epilogue, may have
    // raised m_max.
    m_b.slots(m_max + 1);
}

// A return from the end of the body (or a bare return): results come from
// the result variables.
void FnCompiler::emit_return_sequence() {
    if (m_facts.has_defer || !m_results.empty()) {
        // Results that add up to zero words have nothing to gather, so without defers they skip
        // the epilogue.
        if (m_facts.has_defer || m_result_words) {
            // Deferred calls run here, so that they see this return's line
            // (the epilogue's RunDefers then finds none left, unless a
            // recovered panic resumes there).
            if (m_facts.has_defer) m_b.op(Op::RunDefers);
            // Tells compile() to emit and bind the epilogue; without it this jump would target a
            // label that is never bound.
            m_uses_epilogue = true;
            m_b.jump(m_epilogue);
            return;
        }
    }
    m_b.ab(Op::Return, 0, 0);
}

// Copies slots only and follows no pointer. Moving a big value therefore copies its image address
// and leaves both slots on one image; load_mem() and store_mem() are the ones that copy contents.
void FnCompiler::move(std::uint32_t dst, std::uint32_t src, std::uint32_t n) {
    if (dst == src || n == 0) return;
    switch (n) {
        case 1: m_b.ab(Op::Move, dst, src); break;
        case 2: m_b.ab(Op::Move2, dst, src); break;
        case 3: m_b.ab(Op::Move3, dst, src); break;
        default: m_b.abc(Op::MoveN, dst, src, n); break;
    }
}

// A big value's slot must hold an image address, so its zero value is a newly allocated image and
// not a zero word. A type of zero words emits nothing.
void FnCompiler::zero(std::uint32_t dst, const Type* t) {
    if (is_big(t)) {
        m_b.ax(Op::New, dst, reinterpret_cast<vm::Word>(rt(t)));
        return;
    }
    std::uint32_t n = words(t);
    if (n == 1) m_b.load_int(dst, 0);
    else if (n) m_b.ab(Op::Zero, dst, n);
}

void FnCompiler::load_mem(const Type* t, std::uint32_t ptr, std::uint32_t off, std::uint32_t dst) {
    std::int64_t size = size_bytes(t);
    if (size == 0) {
        // There is nothing to read, but Go still requires a panic when a nil pointer is
        // dereferenced.
        m_b.a(Op::NilCheck, ptr);
        return;
    }
    if (is_big(t)) {
        // A fresh image, copied memory to memory.
        std::uint32_t src = ptr;
        if (off) {
            src = tmp(1);
            m_b.abx(Op::AddrOff, src, ptr, off);
        } else if (ptr == dst) {
            // Op::New is about to overwrite dst, which here is also the source pointer, so the
            // pointer is saved first.
            src = tmp(1);
            m_b.ab(Op::Move, src, ptr);
        }
        m_b.ax(Op::New, dst, reinterpret_cast<vm::Word>(rt(t)));
        m_b.abx(Op::CopyMem, dst, src, static_cast<vm::Word>(size));
        return;
    }
    if (is_scalar(t)) {
        // Narrow integers must fill the whole slot: a signed byte 0xFF has to load as -1, an
        // unsigned one as 255. Eight-byte values need no extension.
        bool s = is_signed_scalar(t);
        Op op = size == 1 ? (s ? Op::Load8S : Op::Load8U)
                : size == 2 ? (s ? Op::Load16S : Op::Load16U)
                : size == 4 ? (s ? Op::Load32S : Op::Load32U) : Op::Load64;
        m_b.abc(op, dst, ptr, off);
        return;
    }
    // An aggregate of exactly eight bytes, such as a struct with one such field, fits one slot and
    // avoids the block load.
    if (size == 8) {
        m_b.abc(Op::Load64, dst, ptr, off);
        return;
    }
    m_b.abcx(Op::LoadBlock, dst, ptr, off, static_cast<vm::Word>(size));
}

void FnCompiler::store_mem(const Type* t, std::uint32_t ptr, std::uint32_t off, std::uint32_t src) {
    std::int64_t size = size_bytes(t);
    if (size == 0) {
        m_b.a(Op::NilCheck, ptr);
        return;
    }
    if (is_big(t)) {
        std::uint32_t d = ptr;
        if (off) {
            d = tmp(1);
            m_b.abx(Op::AddrOff, d, ptr, off);
        }
        // Copies into the existing memory and leaves its address alone, so other pointers to that
        // location see the new value.
        m_b.abx(Op::CopyMem, d, src, static_cast<vm::Word>(size));
        return;
    }
    // Chosen by size alone, as signedness doesn't matter when storing: the low bytes of the slot
    // are written as they are.
    switch (size) {
        case 1: m_b.abc(Op::Store8, ptr, src, off); return;
        case 2: m_b.abc(Op::Store16, ptr, src, off); return;
        case 4: m_b.abc(Op::Store32, ptr, src, off); return;
        case 8: m_b.abc(Op::Store64, ptr, src, off); return;
        default: m_b.abcx(Op::StoreBlock, ptr, src, off, static_cast<vm::Word>(size)); return;
    }
}

void FnCompiler::load(const Place& p, std::uint32_t dst) {
    switch (p.kind) {
        case Place::Kind::Slots: move(dst, p.reg, words(p.type)); return;
        case Place::Kind::SlotBytes: {
            std::int64_t size = size_bytes(p.type);
            // Whole words on a word boundary are ordinary slots: offset 16 is simply p.reg + 2.
            if (p.off % 8 == 0 && (size % 8 == 0)) {
                move(dst, p.reg + p.off / 8, words(p.type));
                return;
            }
            if (size <= 8) {
                // The low bits carry the byte count and 0x100 asks for sign extension, so a signed
                // two-byte field encodes as 0x102.
                vm::Word x = static_cast<vm::Word>(size) | (is_signed_scalar(p.type) ? 0x100 : 0);
                m_b.abcx(Op::GetLocal, dst, p.reg, p.off, x);
                return;
            }
            // A misaligned multi-word field: assemble by pieces of 8 bytes.
            std::uint32_t n = words(p.type);
            for (std::uint32_t i = 0; i < n; ++i) {
                // A 12-byte field at offset 4 takes two pieces: 8 bytes from offset 4, then the
                // remaining 4 from offset 12.
                std::int64_t rem = size - 8 * i;
                vm::Word x = static_cast<vm::Word>(rem >= 8 ? 8 : rem);
                m_b.abcx(Op::GetLocal, dst + i, p.reg, p.off + 8 * i, x);
            }
            return;
        }
        case Place::Kind::Mem: load_mem(p.type, p.reg, p.off, dst); return;
        case Place::Kind::MapElem: {
            std::uint32_t kw = words(p.map_type->underlying()->as<types::Map>()->key());
            std::uint32_t vw = words(p.type);
            // The window holds the map type, the map and the key on entry, and the value from slot
            // a on return, so it is sized for the larger need. With a one-word key and a five-word
            // value that is max(3, 6) = 6 slots.
            std::uint32_t a = tmp(std::max(2 + kw, vw + 1));
            load_type(a, p.map_type);
            m_b.ab(Op::Move, a + 1, p.reg);
            move(a + 2, p.key, kw);
            native(native::map_index, a);
            move(dst, a, vw);
            return;
        }
        case Place::Kind::SlotIndex: {
            std::int64_t es = size_bytes(p.type);
            // The element size sits in the low 32 bits and bit 32 requests sign extension.
            vm::Word y = static_cast<vm::Word>(es) | (is_signed_scalar(p.type) ? (vm::Word{1} << 32) : 0);
            m_b.abcxy(Op::LocalIndex, dst, p.reg, p.key, static_cast<vm::Word>(p.len), y);
            return;
        }
        case Place::Kind::Blank: return;
    }
}

void FnCompiler::store(const Place& p, std::uint32_t src) {
    switch (p.kind) {
        case Place::Kind::Slots: move(p.reg, src, words(p.type)); return;
        case Place::Kind::SlotBytes: {
            std::int64_t size = size_bytes(p.type);
            if (p.off % 8 == 0 && size % 8 == 0) {
                move(p.reg + p.off / 8, src, words(p.type));
                return;
            }
            std::uint32_t n = words(p.type);
            // Also serves small fields: a two-byte field is one word, hence a single piece of 2
            // bytes. Only those bytes are replaced, so neighbouring fields in the same slot
            // survive.
            for (std::uint32_t i = 0; i < n; ++i) {
                std::int64_t rem = size - 8 * i;
                m_b.abcx(Op::SetLocal, p.reg, src + i, p.off + 8 * i, static_cast<vm::Word>(rem >= 8 ? 8 : rem));
            }
            return;
        }
        case Place::Kind::Mem: store_mem(p.type, p.reg, p.off, src); return;
        case Place::Kind::MapElem: {
            std::uint32_t kw = words(p.map_type->underlying()->as<types::Map>()->key());
            std::uint32_t a = tmp(2 + kw);
            load_type(a, p.map_type);
            m_b.ab(Op::Move, a + 1, p.reg);
            move(a + 2, p.key, kw);
            // map_assign leaves the address of the element's storage in slot a, and the value is
            // then written through it. src must already be computed, because nothing between the
            // two steps may disturb that address.
            native(native::map_assign, a);
            store_mem(p.type, a, 0, src);
            return;
        }
        case Place::Kind::SlotIndex:
            m_b.abcxy(Op::LocalSetIndex, p.reg, p.key, src, static_cast<vm::Word>(p.len),
                      static_cast<vm::Word>(size_bytes(p.type)));
            return;
        case Place::Kind::Blank: return;
    }
}

// Picks the representation from the target type t, not from the constant's own kind: the integer
// constant 1 becomes float bits when t is a float type.
void FnCompiler::constant_to(const constant::Value& v, const Type* t, std::uint32_t dst) {
    const Type* u = t->underlying();
    if (types::is_interface(t)) {
        // A constant assigned to an interface: box it with its default type.
        const Type* dt = nullptr;
        switch (v.kind()) {
            case constant::Kind::Bool: dt = m_unit.ctx().basic(types::BasicKind::Bool); break;
            case constant::Kind::String: dt = m_unit.ctx().basic(types::BasicKind::String); break;
            case constant::Kind::Int: dt = m_unit.ctx().basic(types::BasicKind::Int); break;
            case constant::Kind::Float: dt = m_unit.ctx().basic(types::BasicKind::Float64); break;
            case constant::Kind::Complex: dt = m_unit.ctx().basic(types::BasicKind::Complex128); break;
            default: zero(dst, t); return;
        }
        std::uint32_t r = tmp(words(dt));
        constant_to(v, dt, r);
        // The recursion ends after one level because dt is always a basic type; the conversion
        // then wraps that value for the interface.
        convert_value(dt, t, r, dst);
        return;
    }
    auto* b = u->as<types::Basic>();
    if (!b) {
        // Non-basic targets such as pointers, slices and maps have no constants of their own, so
        // they get their zero value.
        zero(dst, t);
        return;
    }
    switch (v.kind()) {
        case constant::Kind::Bool: m_b.load_int(dst, v.bool_val() ? 1 : 0); return;
        case constant::Kind::String: m_b.load_string(dst, v.string_val()); return;
        default: break;
    }
    if (types::is_integer(t)) {
        constant::Value iv = constant::to_int(v);
        if (auto s = iv.int64_val()) m_b.load_int(dst, *s);
        else if (auto u64 = iv.uint64_val()) m_b.load_int(dst, static_cast<std::int64_t>(*u64));
        else m_b.load_int(dst, 0);
        return;
    }
    if (types::is_float(t)) {
        double d = v.kind() == constant::Kind::Complex ? v.real().float64_val() : v.float64_val();
        if (b->basic_kind() == types::BasicKind::Float32) {
            // Rounds to single precision and keeps the 32 bits in the slot's low half, so 1.0
            // becomes 0x3F800000 and not the bits of a double.
            float f = static_cast<float>(d);
            m_b.ax(Op::LoadImm, dst, std::bit_cast<std::uint32_t>(f));
        } else {
            m_b.load_f64(dst, d);
        }
        return;
    }
    if (types::is_complex(t)) {
        double re = v.real().float64_val(), im = v.imag().float64_val();
        if (b->basic_kind() == types::BasicKind::Complex64) {
            // Both halves share one slot, real part low and imaginary part high: 1+2i becomes
            // 0x400000003F800000. The wider complex type takes two slots instead.
            vm::Word w = std::bit_cast<std::uint32_t>(static_cast<float>(re)) |
                         (static_cast<vm::Word>(std::bit_cast<std::uint32_t>(static_cast<float>(im))) << 32);
            m_b.ax(Op::LoadImm, dst, w);
        } else {
            m_b.load_f64(dst, re);
            m_b.load_f64(dst + 1, im);
        }
        return;
    }
    if (b->basic_kind() == types::BasicKind::UnsafePointer || b->basic_kind() == types::BasicKind::Uintptr) {
        constant::Value iv = constant::to_int(v);
        m_b.load_int(dst, iv.int64_val().value_or(0));
        return;
    }
    zero(dst, t);
}

// The label is created at the first mention of the name, whether by the goto or by the labelled
// statement, so forward and backward jumps end up sharing one label. It comes back unbound at
// first; binding is up to the caller.
vm::Label FnCompiler::goto_label(std::string_view name) {
    auto it = m_goto_labels.find(name);
    if (it != m_goto_labels.end()) return it->second;
    vm::Label l = m_b.new_label();
    m_goto_labels[name] = l;
    return l;
}

}  // namespace goi::compile
