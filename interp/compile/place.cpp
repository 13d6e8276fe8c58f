// Addressable locations and the expressions that read through them:
// variables, fields (through embedded fields and pointers), elements of
// arrays, slices, strings and maps, slicing, and type assertions.
#include "interp/compile/natives.h"
#include "interp/compile/unit.h"
#include "interp/types/predicates.h"
#include "interp/types/sizes.h"
#include "interp/vm/slice_mode.h"

namespace goi::compile {

namespace {

using types::TypeKind;

// Only parentheses are removed, so ((x)) yields x. Callers need this before they switch on a
// node's kind or look up its type record, since a wrapped operand would otherwise look like a
// different kind of expression.
const syn::Expr* unparen(const syn::Expr* e) {
    while (auto* p = syn::as<syn::ParenExpr>(e)) e = p->x;
    return e;
}

}  // namespace

// Moves a memory place's offset into its pointer when it is too large for
// an instruction operand.
static void fit_offset(FnCompiler& fc, Place& p) {
    // An offset of 65535 stays in the place and 65536 is moved into the pointer. Places in slots
    // are left alone, because their offset is not added to a pointer.
    if (p.kind == Place::Kind::Mem && p.off >= 65536) {
        std::uint32_t r = fc.tmp(1);
        // The sum goes to a fresh slot because p.reg may be a variable's own slot, which must keep
        // its value. The instruction is emitted while p still holds the old register and offset;
        // both are replaced afterwards.
        fc.b().abx(Op::AddrOff, r, p.reg, p.off);
        p.reg = r;
        p.off = 0;
    }
}

// The value of e in a slot that later assignments of the same statement
// cannot change (a local's own slot is copied): places are evaluated
// before any assignment (p, *p = f()).
std::uint32_t FnCompiler::expr_snapshot(const syn::Expr* e) {
    // The old top of the slot stack separates live slots from temporaries made while evaluating e.
    // With save at 10, a result in slot 4 belongs to something that already existed and is copied,
    // while a result in slot 10 is a new temporary and is returned as it is.
    std::uint32_t save = m_top;
    std::uint32_t r = expr(e);
    if (r < save) {
        const Type* t = type_of(e);
        std::uint32_t c = tmp(words(t));
        move(c, r, words(t));
        return c;
    }
    return r;
}

// True for a non-constant index whose type is unsigned and 8 bytes wide. Such a value can have its
// top bit set and would then read as negative if taken as signed; narrower unsigned types always
// fit. A null expression gives false, so slice_expr can pass absent bounds without testing them
// first.
bool FnCompiler::is_u64_index(const syn::Expr* ie) {
    if (!ie) return false;
    const types::TypeAndValue* iv = tv(unparen(ie));
    // Go requires a constant index to be representable as an int, so it cannot have the top bit
    // set, even if its type is uint64.
    if (iv && iv->mode == types::Mode::Constant) return false;
    const Type* t = type_of(ie);
    return types::is_unsigned(t) && size_bytes(t) == 8;
}

// Emits an extra check ahead of the indexing instruction, and only for indices that is_u64_index
// accepts. The length comes either from a slot, as with s + 1 for slices and strings, or from len
// when len_slot is ~0u. In that second case 0xffff in the operand marks the length as an
// immediate.
void FnCompiler::check_uindex(const syn::Expr* ie, std::uint32_t i, std::uint32_t len_slot, std::int64_t len) {
    if (!is_u64_index(ie)) return;
    if (len_slot == ~0u) m_b.abx(Op::CheckIndexU, i, 0xffff, static_cast<vm::Word>(len));
    else m_b.abx(Op::CheckIndexU, i, len_slot, 0);
}

// Works out where e lives without loading it, emitting code only for the pointers, indices and
// keys on the way. The result is memory (pointer plus byte offset), whole slots, bytes within
// slots, an indexed slot or a map element; load() then reads any of them. Slots taken here stay
// allocated, so the caller must keep them until the place has been used and release them itself.
Place FnCompiler::place(const syn::Expr* e) {
    e = unparen(e);
    const Type* T = type_of(e);
    Place p;
    p.type = T;
    switch (e->kind) {
        case syn::NodeKind::Name: {
            auto* n = static_cast<const syn::Name*>(e);
            // The blank identifier has no storage, so the place comes back with just its type set
            // and no code is emitted.
            if (n->value == "_") return p;
            const types::Var* v = var_of(n);
            if (!v) return p;
            Local l;
            if (find_local(v, &l)) {
                // A boxed local's slot holds a pointer to its cell, so the variable is reached
                // through memory. An unboxed local's value sits in the slots themselves.
                if (l.boxed) {
                    p.kind = Place::Kind::Mem;
                    p.reg = l.slot;
                } else {
                    p.kind = Place::Kind::Slots;
                    p.reg = l.slot;
                }
                return p;
            }
            p.kind = Place::Kind::Mem;
            p.reg = tmp(1);
            // The cell's address is built into the code as an immediate, so the cell must neither
            // move nor be freed while this code can still run.
            m_b.ax(Op::LoadImm, p.reg, reinterpret_cast<vm::Word>(m_unit.global_cell(v)));
            return p;
        }
        case syn::NodeKind::StarExpr: {
            p.kind = Place::Kind::Mem;
            // Without the snapshot, p, *p = q, 1 could write through the new p instead of the old
            // one.
            p.reg = expr_snapshot(static_cast<const syn::StarExpr*>(e)->x);
            return p;
        }
        case syn::NodeKind::SelectorExpr: {
            auto* s = static_cast<const syn::SelectorExpr*>(e);
            auto it = m_info.selections.find(s);
            if (it == m_info.selections.end()) break;
            const types::SelectionInfo& si = it->second;
            if (si.kind == types::SelectionInfo::Kind::Qualified) {
                auto* v = si.sel.obj ? si.sel.obj->as<types::Var>() : nullptr;
                if (!v) break;
                p.kind = Place::Kind::Mem;
                p.reg = tmp(1);
                // Variables of host packages live in storage that the object itself points to,
                // while the others have a cell owned by the unit.
                if (v->pkg() && v->pkg()->is_host())
                    m_b.ax(Op::LoadImm, p.reg, reinterpret_cast<vm::Word>(v->data()));
                else
                    m_b.ax(Op::LoadImm, p.reg, reinterpret_cast<vm::Word>(m_unit.global_cell(v)));
                return p;
            }
            if (si.kind != types::SelectionInfo::Kind::FieldVal) break;
            const Type* xt = type_of(s->x);
            Place cur;
            const Type* ct = xt;
            // For p.f with p a pointer, the walk starts at the pointed-to struct, and ct is moved
            // to the element type to match.
            if (xt->underlying()->kind() == TypeKind::Pointer) {
                cur.kind = Place::Kind::Mem;
                cur.reg = expr_snapshot(s->x);
                ct = xt->underlying()->as<types::Pointer>()->elem();
            } else {
                const types::TypeAndValue* xv = tv(unparen(s->x));
                // A variable operand is resolved as a place rather than loaded, so writing to
                // a.b.c reaches a itself and the offsets of nested selectors add up in one place.
                // Other operands, such as a call result, are evaluated into slots first.
                bool addressable = xv && xv->mode == types::Mode::Variable;
                if (addressable) {
                    cur = place(s->x);
                } else {
                    cur.kind = Place::Kind::Slots;
                    cur.reg = expr(s->x);
                }
            }
            const std::vector<int>& path = si.sel.index;
            for (std::size_t i = 0; i < path.size(); ++i) {
                if (auto* pt = ct->underlying()->as<types::Pointer>()) {
                    // An embedded pointer on the way: follow it.
                    std::uint32_t r = tmp(1);
                    // load() needs the type of the pointer being read, and the steps before this
                    // one have only updated ct. The place is then reset because its offset led to
                    // the pointer field and must not be added again to the address read from it.
                    cur.type = ct;
                    load(cur, r);
                    cur = Place{};
                    cur.kind = Place::Kind::Mem;
                    cur.reg = r;
                    ct = pt->elem();
                }
                auto* st = ct->underlying()->as<types::Struct>();
                if (!st) break;
                std::int64_t off = field_offset(st, path[i]);
                if (off < 0) {
                    m_unit.error("internal error: no layout for " + ct->string() + " in " + std::string(m_b.function()->name));
                    break;
                }
                const Type* ft = sub(st->field(path[i])->type());
                // The first field step turns a whole value in slots into a byte-addressed one,
                // because field offsets count bytes. Later steps find the kind already changed and
                // just add to the offset.
                if (cur.kind == Place::Kind::Slots) {
                    // A big temporary is reached through its image.
                    cur.kind = is_big(ct) ? Place::Kind::Mem : Place::Kind::SlotBytes;
                    cur.off = 0;
                }
                // A plain field step costs no instruction: a struct at offset 16 with the wanted
                // field at 8 inside it gives 24.
                cur.off += static_cast<std::uint32_t>(off);
                ct = ft;
            }
            cur.type = T;
            fit_offset(*this, cur);
            return cur;
        }
        case syn::NodeKind::IndexExpr: {
            auto* ix = static_cast<const syn::IndexExpr*>(e);
            const Type* xt = type_of(ix->x);
            const Type* xu = xt->underlying();
            const syn::Expr* ie = ix->indices.size() ? ix->indices[0] : nullptr;
            if (auto* mt = xu->as<types::Map>()) {
                // A map element has no fixed address, so the place records the map and the key,
                // and the lookup or insertion happens when it is read or written. Both are kept in
                // slots of their own, as a later assignment in the same statement may change the
                // variables they came from. The key is converted to the map's key type, which
                // matters for interface keys.
                p.kind = Place::Kind::MapElem;
                p.map_type = xt;
                p.reg = expr_snapshot(ix->x);
                p.key = tmp(words(mt->key()));
                expr_as(ie, mt->key(), p.key);
                return p;
            }
            if (xu->kind() == TypeKind::Slice) {
                std::int64_t es = size_bytes(xu->as<types::Slice>()->elem());
                // The header is not snapshotted, since IndexAddr turns it into an element address
                // in a fresh slot before any assignment of the statement runs. Slot s holds the
                // data pointer and s + 1 the length.
                std::uint32_t s = expr(ix->x);
                std::uint32_t i = expr(ie);
                check_uindex(ie, i, s + 1);
                std::uint32_t a = tmp(1);
                m_b.abcx(Op::IndexAddr, a, s, i, static_cast<vm::Word>(es));
                p.kind = Place::Kind::Mem;
                p.reg = a;
                return p;
            }
            const types::Array* at = xu->as<types::Array>();
            bool via_ptr = false;
            if (auto* pt = xu->as<types::Pointer>()) {
                at = pt->elem()->underlying()->as<types::Array>();
                via_ptr = true;
            }
            if (!at) break;
            std::int64_t es = size_bytes(at->elem());
            Place base;
            if (via_ptr) {
                base.kind = Place::Kind::Mem;
                base.reg = expr(ix->x);
            } else {
                const types::TypeAndValue* xv = tv(unparen(ix->x));
                // An array variable is indexed where it lies, so a[i] = v changes the variable and
                // not a copy.
                if (xv && xv->mode == types::Mode::Variable) {
                    base = place(ix->x);
                } else {
                    // A big array value is represented by a pointer to its image, so its register
                    // can serve directly as a memory base. A smaller one occupies the slots
                    // themselves.
                    base.kind = is_big(xt) ? Place::Kind::Mem : Place::Kind::Slots;
                    base.reg = expr(ix->x);
                }
            }
            const types::TypeAndValue* iv = tv(unparen(ie));
            // A constant index is folded into the offset: index 3 of a [8]int32 adds 12 bytes. No
            // run-time bounds check is emitted, because Go rejects a constant index outside the
            // array at compile time.
            if (iv && iv->mode == types::Mode::Constant) {
                std::int64_t k = constant::to_int(iv->value).int64_val().value_or(0);
                if (base.kind == Place::Kind::Slots) {
                    base.kind = Place::Kind::SlotBytes;
                    base.off = 0;
                }
                // With no offset yet, base.reg is the array pointer itself. It is tested before k
                // * es is added, as the access would otherwise land at a small non-zero address.
                if (base.kind == Place::Kind::Mem && base.off == 0) m_b.a(Op::NilCheck, base.reg);
                base.off += static_cast<std::uint32_t>(k * es);
                base.type = T;
                fit_offset(*this, base);
                return base;
            }
            std::uint32_t i = expr(ie);
            // An array has no length slot, so ~0u selects the immediate form with the length known
            // from the type.
            check_uindex(ie, i, ~0u, at->len());
            if (base.kind == Place::Kind::Mem) {
                std::uint32_t ptr = base.reg;
                // ArrayIndexAddr takes a plain pointer, so an offset gathered so far is applied
                // first. With offset 16, 8-byte elements and index 2, the element ends up 32 bytes
                // past base.reg.
                if (base.off) {
                    ptr = tmp(1);
                    m_b.abx(Op::AddrOff, ptr, base.reg, base.off);
                }
                std::uint32_t a = tmp(1);
                m_b.abcxy(Op::ArrayIndexAddr, a, ptr, i, static_cast<vm::Word>(at->len()),
                          static_cast<vm::Word>(es));
                p.kind = Place::Kind::Mem;
                p.reg = a;
                return p;
            }
            // Indexed slots are counted in 8-byte words, so an array found at byte offset 16
            // starts two slots after base.reg. The index stays in its own slot and the length
            // travels with the place.
            std::uint32_t reg = base.reg + (base.kind == Place::Kind::SlotBytes ? base.off / 8 : 0);
            p.kind = Place::Kind::SlotIndex;
            p.reg = reg;
            p.key = i;
            p.len = at->len();
            return p;
        }
        default: break;
    }
    // Not addressable: a temporary holding the value.
    p.kind = Place::Kind::Slots;
    p.reg = expr(e);
    return p;
}

// Returns a slot holding a pointer to e. Memory places give their real address, so writes through
// it are seen by the original; values in slots are copied to a new heap object. The returned slot
// may be the place's own register, so callers must not overwrite it.
std::uint32_t FnCompiler::address(const syn::Expr* e) {
    Place p = place(e);
    if (p.kind == Place::Kind::Mem) {
        // &*p, &p.f and &p[i] through a nil pointer panic here, as in Go
        // (a variable's own cell is never nil).
        const syn::Expr* u = e;
        while (auto* q = syn::as<syn::ParenExpr>(u)) u = q->x;
        // The check comes before the offset is added: nil plus 8 would be 8 and no longer look
        // nil.
        if (!syn::as<syn::Name>(u)) m_b.a(Op::NilCheck, p.reg);
        if (p.off == 0) return p.reg;
        std::uint32_t r = tmp(1);
        m_b.abx(Op::AddrOff, r, p.reg, p.off);
        return r;
    }
    // A value in slots (the escape analysis keeps addressed variables in
    // cells, so this is a temporary): copy it to the heap.
    std::uint32_t v = tmp(words(p.type));
    // The value is gathered in slots first, as load() accepts any kind of place while store_mem
    // needs a pointer and a run of slots.
    load(p, v);
    std::uint32_t r = tmp(1);
    m_b.ax(Op::New, r, reinterpret_cast<vm::Word>(rt(p.type)));
    store_mem(p.type, r, 0, v);
    return r;
}

// Puts the value of x.y in dst, choosing by what the selection was recorded as: a package member,
// a field, a bound method or a method expression. Without a record dst is zeroed, so it still
// holds a defined value.
void FnCompiler::selector(const syn::SelectorExpr* e, std::uint32_t dst) {
    auto it = m_info.selections.find(e);
    const Type* T = type_of(e);
    if (it == m_info.selections.end()) {
        zero(dst, T);
        return;
    }
    const types::SelectionInfo& si = it->second;
    switch (si.kind) {
        case types::SelectionInfo::Kind::Qualified: {
            types::Object* o = si.sel.obj;
            if (auto* f = o->as<types::Func>()) {
                std::vector<const Type*> targs;
                // The type arguments of an instantiated function may mention type parameters of
                // the function being compiled, so they are substituted before the unit is asked
                // for that instance.
                if (auto in = m_info.instances.find(e->sel); in != m_info.instances.end())
                    for (const Type* a : in->second.targs) targs.push_back(sub(a));
                m_b.ax(Op::FuncValue, dst, reinterpret_cast<vm::Word>(m_unit.function_for(f, targs)));
                return;
            }
            if (o->as<types::Var>()) {
                load(place(e), dst);
                return;
            }
            zero(dst, T);
            return;
        }
        case types::SelectionInfo::Kind::FieldVal: {
            std::uint32_t save = m_top;
            Place p = place(e);
            load(p, dst);
            // With dst below the old top, the temporaries are dead once the value is loaded and
            // can be reused. Otherwise dst may lie among them, and lowering the top would let
            // later code overwrite it.
            if (dst < save) m_top = save;
            return;
        }
        case types::SelectionInfo::Kind::MethodVal: {
            std::uint32_t r = method_value(e, si);
            // A bound method is a single function value, so one word is moved whatever the
            // method's signature.
            m_b.ab(Op::Move, dst, r);
            return;
        }
        case types::SelectionInfo::Kind::MethodExpr: {
            auto* m = static_cast<const types::Func*>(si.sel.obj);
            const Type* recv = sub(si.recv);
            // An interface receiver has no single target, as the method depends on the value
            // passed at each call, so this must be settled before a concrete method is looked for.
            if (types::is_interface(recv)) {
                m_b.ax(Op::FuncValue, dst, reinterpret_cast<vm::Word>(m_unit.iface_method_expr(m, recv)));
                return;
            }
            // T.M or (*T).M: the method itself when the receiver matches,
            // else a wrapper that reaches it.
            const types::Func* target = m;
            types::Selection msel = si.sel;
            // The recorded selection was made for the generic receiver. Once substitution has put
            // a concrete type in its place, the method and the path to it may differ, so both are
            // looked up again. If nothing is found, the recorded ones stay in use.
            if (types::is_type_param(si.recv) || !m->recv() || recv != si.recv) {
                types::Selection s = types::lookup_field_or_method(m_unit.ctx(), recv, m->name(), m->pkg());
                if (s.obj) {
                    target = static_cast<const types::Func*>(s.obj);
                    msel = s;
                }
            }
            bool recv_ptr = recv->kind() == TypeKind::Pointer;
            // A path of length one means no embedded field lies between the type and the method.
            // The pointer test also has to match: (*T).M with M declared on T expects a pointer
            // where the method takes a value, so it needs the wrapper.
            if (msel.index.size() == 1 && recv_ptr == target->pointer_recv()) {
                m_b.ax(Op::FuncValue, dst, reinterpret_cast<vm::Word>(m_unit.function_for(target)));
                return;
            }
            if (recv_ptr) {
                m_b.ax(Op::FuncValue, dst, reinterpret_cast<vm::Word>(m_unit.method_wrapper(recv, msel)));
                return;
            }
            // A value receiver reached through embedding.
            m_b.ax(Op::FuncValue, dst, reinterpret_cast<vm::Word>(m_unit.value_method_expr(recv, msel)));
            return;
        }
    }
}

// Reads x[i] into dst, trying special cases before the general route through place() and load().
// Strings must come first, because place() has no case for them and would hand the expression back
// to expr().
void FnCompiler::index(const syn::IndexExpr* e, std::uint32_t dst) {
    const Type* xt = type_of(e->x);
    const Type* T = type_of(e);
    const types::TypeAndValue* xv = tv(unparen(e->x));
    (void)xv;
    if (types::is_string(xt)) {
        std::uint32_t save = m_top;
        std::uint32_t s = expr(e->x);
        std::uint32_t i = expr(e->indices[0]);
        check_uindex(e->indices[0], i, s + 1);
        m_b.abc(Op::StrIndex, dst, s, i);
        if (dst < save) m_top = save;
        return;
    }
    const syn::Expr* fx = unparen(e->x);
    // In f[int] the brackets hold a type argument, not an index. The name is compiled as a
    // function value here, before anything below tries to evaluate the brackets as a number.
    if (auto* n = syn::as<syn::Name>(fx)) {
        if (types::Object* o = obj_of(n); o && o->as<types::Func>()) {
            expr_to(fx, dst);
            return;
        }
    }
    if (auto* s = syn::as<syn::SelectorExpr>(fx)) {
        auto it = m_info.selections.find(s);
        if (it != m_info.selections.end() && it->second.kind == types::SelectionInfo::Kind::Qualified &&
            it->second.sel.obj->as<types::Func>()) {
            expr_to(fx, dst);
            return;
        }
    }
    std::uint32_t save = m_top;
    if (xt->underlying()->kind() == TypeKind::Slice && is_scalar(T)) {
        std::int64_t es = size_bytes(T);
        // Elements of 8 bytes and unsigned single bytes have an instruction that checks and loads
        // in one step. So []int and []byte take this path, while []int8 and []int32 go through
        // place() and load(), which deal with their width and sign.
        if (es == 8 || (es == 1 && !is_signed_scalar(T))) {
            std::uint32_t s = expr(e->x);
            std::uint32_t i = expr(e->indices[0]);
            check_uindex(e->indices[0], i, s + 1);
            m_b.abc(es == 8 ? Op::SliceLoad64 : Op::SliceLoad8U, dst, s, i);
            if (dst < save) m_top = save;
            return;
        }
    }
    Place p = place(e);
    load(p, dst);
    if (dst < save) m_top = save;
}

// Compiles x[lo:hi:max] into one instruction. The bounds go in adjacent slots at fixed positions;
// an omitted one leaves its slot unwritten, and the mode word says which are present, so the slots
// must not be read without it. The mode also carries the element size and, for arrays, the length.
void FnCompiler::slice_expr(const syn::SliceExpr* e, std::uint32_t dst) {
    const Type* xt = type_of(e->x);
    const Type* xu = xt->underlying();
    std::uint32_t save = m_top;
    bool lo = e->index[0] != nullptr, hi = e->index[1] != nullptr, mx = e->index[2] != nullptr;
    // One flag per bound, so that a huge uint64 is not mistaken for a negative number. For s[i:j]
    // with i a uint64 and j an int, only kLoUnsigned is set.
    std::uint64_t uns = (is_u64_index(e->index[0]) ? vm::slice_mode::kLoUnsigned : 0) |
                        (is_u64_index(e->index[1]) ? vm::slice_mode::kHiUnsigned : 0) |
                        (is_u64_index(e->index[2]) ? vm::slice_mode::kMaxUnsigned : 0);
    if (types::is_string(xt)) {
        std::uint32_t s = expr(e->x);
        // Go has no three-index form for strings, so two slots are enough, and the element size in
        // the mode is 1.
        std::uint32_t ix = tmp(2);
        if (lo) expr_to(e->index[0], ix);
        if (hi) expr_to(e->index[1], ix + 1);
        m_b.abcx(Op::StrSlice, dst, s, ix, vm::slice_mode::make(lo, hi, false, vm::slice_mode::kSlice, 1) | uns);
        if (dst < save) m_top = save;
        return;
    }
    std::uint32_t src;
    std::uint64_t mode;
    if (auto* sl = xu->as<types::Slice>()) {
        src = expr(e->x);
        mode = vm::slice_mode::make(lo, hi, mx, vm::slice_mode::kSlice, static_cast<std::uint64_t>(size_bytes(sl->elem())));
    } else {
        const types::Array* at = xu->as<types::Array>();
        if (at) {
            // The array's address is taken rather than its value, so the slice shares storage with
            // the array and writes through one show in the other. A pointer operand, handled
            // below, already is that address.
            src = address(e->x);
        } else {
            at = xu->as<types::Pointer>()->elem()->underlying()->as<types::Array>();
            src = expr(e->x);
        }
        mode = vm::slice_mode::make(lo, hi, mx, vm::slice_mode::kArrayPointer,
                                    static_cast<std::uint64_t>(size_bytes(at->elem())),
                                    static_cast<std::uint64_t>(at->len()));
    }
    // The three slots are reserved together before any bound is evaluated, so temporaries used by
    // one bound cannot land on another's slot.
    std::uint32_t ix = tmp(3);
    if (lo) expr_to(e->index[0], ix);
    if (hi) expr_to(e->index[1], ix + 1);
    if (mx) expr_to(e->index[2], ix + 2);
    m_b.abcx(Op::Slice, dst, src, ix, mode | uns);
    if (dst < save) m_top = save;
}

// Compiles x.(T). A negative ok_slot selects the single-value form, which panics on a mismatch;
// otherwise the outcome is written to that slot. The temporaries used for x are not released here.
void FnCompiler::assert_expr(const syn::AssertExpr* e, std::uint32_t dst, int ok_slot) {
    const Type* T = type_of(e);
    const Type* xt = type_of(e->x);
    std::uint32_t x = expr(e->x);
    // An interface target asks whether the dynamic type has the needed methods, while a concrete
    // target asks whether it is exactly T, hence the separate instructions.
    if (types::is_interface(T)) {
        if (ok_slot >= 0) {
            m_b.abcx(Op::IfaceAssertOk, dst, x, static_cast<std::uint32_t>(ok_slot), reinterpret_cast<vm::Word>(rt(T)));
        } else {
            m_b.abx(Op::IfaceAssert, dst, x, reinterpret_cast<vm::Word>(vm::new_assert_site(rt(xt), rt(T))));
        }
        return;
    }
    if (ok_slot >= 0) {
        m_b.abcx(Op::TypeAssertOk, dst, x, static_cast<std::uint32_t>(ok_slot), reinterpret_cast<vm::Word>(rt(T)));
    } else {
        // The panicking form takes a site built from both the static type of x and T, where the ok
        // form passes T alone. Its address is built into the instruction, so it must live as long
        // as the code.
        m_b.abx(Op::TypeAssert, dst, x, reinterpret_cast<vm::Word>(vm::new_assert_site(rt(xt), rt(T))));
    }
}

}  // namespace goi::compile
