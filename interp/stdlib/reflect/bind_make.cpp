// reflect's package functions: TypeOf and ValueOf, the makers of values
// (New, Zero, MakeSlice, MakeMap, MakeChan, MakeFunc, Append, Copy,
// Swapper) and of types (PtrTo, SliceOf, MapOf, ChanOf, ArrayOf, FuncOf),
// DeepEqual and Indirect.
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/runtime/chan.h"
#include "interp/runtime/map.h"
#include "interp/runtime/slice.h"
#include "interp/stdlib/reflect/bind_internal.h"
#include "interp/stdlib/reflect/call.h"
#include "interp/stdlib/reflect/type.h"

namespace goi::stdlib::reflect {

namespace {

using go::Int;

// Turns a script-side type argument into the runtime Type the makers work on. A nil type panics
// with the maker's name in the text, e.g. "reflect: SliceOf(nil)", so callers below can use the
// result without a null check.
const Type* type_arg(const TypeI& t, const char* what) {
    const Type* d = from_type_i(t);
    if (!d) panic_text(std::string("reflect: ") + what + "(nil)");
    return d;
}

// Grows the slice in v (a slice Value) by n elements, as append does.
Value extend(const Value& v, Int n) {
    go::AnySlice s;
    std::memcpy(&s, v.data(), sizeof s);
    const Type* et = v.typ->elem;
    // With len 3 and cap 4, n = 1 gives 4 and stays in the same backing array, so the result
    // shares memory with v; n = 2 gives 5 and moves to a grown array. Either way only the local
    // copy of the header changes, and v keeps its old length. The new elements are not filled in
    // here; callers write them.
    if (s.len + n > s.cap)
        s = go::grow_slice(et, s, s.len + n);
    else
        s.len += n;
    return value_of_bytes(v.typ, &s);
}

// There is no bounds check on i. Append only passes indexes from the old length up to the new one,
// which extend has made room for.
Value slice_elem_at(const Value& s, Int i) {
    auto* h = static_cast<const go::Slice<char>*>(s.data());
    return value_at(s.typ->elem, h->ptr + i * static_cast<Int>(s.typ->elem->size), 0);
}

// The value is converted to the slot's type before it is stored, so a concrete value can go into a
// slice of interfaces. A value read from an unexported field is refused first.
void set_elem(const Value& dst_slot, const Value& x) {
    must_be_exported(x, "reflect.Value.Set");
    Value y = assign_to(x, dst_slot.typ, "reflect.Set");
    store(y, dst_slot.ptr);
}

bool valid_field_name(const std::string& n) {
    for (std::size_t i = 0; i < n.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(n[i]);
        bool letter = c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
        // A digit is accepted only after the first byte: "x1" passes, "1x" does not. Bytes from
        // 0x80 up count as letters, so UTF-8 names pass without being decoded.
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return !n.empty();
}

const Type* func_type_of_swapper() {
    // Built on the first call and kept for later ones.
    static const Type* t = bind::runtime_type_of<bind::Func<void(Int, Int)>>();
    return t;
}

}  // namespace

void bind_makers(bind::Package& p) {
    p.func("TypeOf", [](go::Interface i) { return type_i(i.type); });
    p.func("ValueOf", [](go::Interface i) { return value_of(i); });
    p.func("DeepEqual", [](go::Interface x, go::Interface y) {
        // Nil interfaces are settled before the types are compared: two nils are equal, and a nil
        // never equals a non-nil. Past this line both sides have a type, and different types are
        // unequal without looking at the data.
        if (x.is_nil() || y.is_nil()) return x.is_nil() && y.is_nil();
        if (x.type != y.type) return false;
        return deep_equal(value_of(x), value_of(y));
    });
    p.func("Indirect", [](Value v) { return v.kind() == Kind::Pointer ? elem(v) : v; });
    p.func("New", [](TypeI t) {
        const Type* d = type_arg(t, "New");
        Value v;
        v.typ = pointer_to(d);
        // A zero-size type still gets one byte, so the new pointer has storage of its own to point
        // at. Types without pointers go through the atomic allocator, which is chosen by
        // pointer_free. The address itself is kept in v.ptr, as the pointer Value's content.
        v.ptr = d->pointer_free() ? go::alloc_atomic(d->size ? d->size : 1)
                                  : go::alloc(d->size ? d->size : 1);
        std::memset(v.ptr, 0, d->size);
        return v;
    });
    p.func("NewAt", [](TypeI t, void* ptr) {
        Value v;
        v.typ = pointer_to(type_arg(t, "NewAt"));
        v.ptr = ptr;
        return v;
    });
    p.func("Zero", [](TypeI t) { return zero_of(type_arg(t, "Zero")); });
    p.func("MakeSlice", [](TypeI t, Int len, Int cap) {
        const Type* d = type_arg(t, "MakeSlice");
        if (d->kind != Kind::Slice) panic_text("reflect.MakeSlice of non-slice type");
        if (len < 0) panic_text("reflect.MakeSlice: negative len");
        if (cap < 0) panic_text("reflect.MakeSlice: negative cap");
        // Runs after both sign checks, so len and cap are known to be non-negative here and 0 <=
        // len <= cap holds for make_slice.
        if (len > cap) panic_text("reflect.MakeSlice: len > cap");
        go::AnySlice s = go::make_slice(d->elem, len, cap);
        return value_of_bytes(d, &s);
    });
    // Size hint n goes to make_map as given. MakeMap below is the same maker with a hint of 0 and
    // panics with the same MakeMapWithSize texts.
    auto make_map = [](TypeI t, Int n) {
        const Type* d = type_arg(t, "MakeMapWithSize");
        if (d->kind != Kind::Map) panic_text("reflect.MakeMapWithSize of non-map type");
        go::Map m = go::make_map(d, n);
        return value_of_bytes(d, &m);
    };
    p.func("MakeMapWithSize", make_map);
    p.func("MakeMap", [](TypeI t) {
        const Type* d = type_arg(t, "MakeMapWithSize");
        if (d->kind != Kind::Map) panic_text("reflect.MakeMapWithSize of non-map type");
        go::Map m = go::make_map(d, 0);
        return value_of_bytes(d, &m);
    });
    p.func("MakeChan", [](TypeI t, Int n) {
        const Type* d = type_arg(t, "MakeChan");
        if (d->kind != Kind::Chan) panic_text("reflect.MakeChan of non-chan type");
        if (n < 0) panic_text("reflect.MakeChan: negative buffer size");
        // Only a bidirectional type can be made, since a channel that could be used from one end
        // alone would be of no use to its maker.
        if (chan_dir(d) != ChanDirection::Both)
            panic_text("reflect.MakeChan: unidirectional channel type");
        go::Chan* c = go::make_chan(d, n);
        return value_of_bytes(d, &c);
    });
    p.func("MakeFunc", [](TypeI t, bind::Func<go::Slice<Value>(go::Slice<Value>)> fn) {
        const Type* d = type_arg(t, "MakeFunc");
        if (d->kind != Kind::Func) panic_text("reflect: call of MakeFunc with non-Func type");
        return make_func(d, fn.closure());
    });
    p.variadic("Append", [](Value s, go::Slice<Value> xs) {
        must_be(s, Kind::Slice, "reflect.Append");
        // The old length is taken before extend, because the new elements start there: appending 2
        // values to a slice of 3 fills indexes 3 and 4. Each value is checked and converted on its
        // own, so a bad one panics after earlier ones were stored.
        Int n = value_len(s);
        Value out = extend(s, xs.len);
        for (Int i = 0; i < xs.len; ++i) set_elem(slice_elem_at(out, n + i), xs[i]);
        return out;
    });
    p.func("AppendSlice", [](Value s, Value t) {
        must_be(s, Kind::Slice, "reflect.AppendSlice");
        must_be(t, Kind::Slice, "reflect.AppendSlice");
        // Element types are compared by pointer and must be the same type, not merely assignable,
        // because the elements are then copied as raw bytes with no conversion.
        if (s.typ->elem != t.typ->elem)
            panic_text("reflect.AppendSlice: " + std::string(s.typ->name) + " != " + t.typ->name);
        Int ns = value_len(s), nt = value_len(t);
        Value out = extend(s, nt);
        auto* src = static_cast<const go::Slice<char>*>(t.data());
        auto* dst = static_cast<const go::Slice<char>*>(out.data());
        // Writes nt elements after the first ns. memmove is needed because the two slices can
        // share a backing array, for instance when a slice is appended to itself.
        std::memmove(dst->ptr + ns * static_cast<Int>(s.typ->elem->size), src->ptr,
                     static_cast<std::size_t>(nt) * s.typ->elem->size);
        return out;
    });
    p.func("Copy", [](Value dst, Value src) {
        Kind dk = dst.kind();
        if (dk != Kind::Array && dk != Kind::Slice) value_error("reflect.Copy", dk);
        // An array's elements live inside the Value's own storage, so it must be assignable. A
        // slice only points at its elements, so a slice Value that cannot be set can still be
        // copied into.
        if (dk == Kind::Array) must_be_assignable(dst, "reflect.Copy");
        must_be_exported(dst, "reflect.Copy");
        Kind sk = src.kind();
        const Type* de = dst.typ->elem;
        // A string may be the source only when the destination holds bytes, as with Go's copy
        // built-in. It has no element type, so the comparison of element types below is skipped
        // for it.
        bool string_src = sk == Kind::String && de->kind == Kind::Uint8;
        if (sk != Kind::Array && sk != Kind::Slice && !string_src) value_error("reflect.Copy", sk);
        must_be_exported(src, "reflect.Copy");
        if (!string_src && de != src.typ->elem)
            panic_text("reflect.Copy: " + std::string(de->name) + " != " + src.typ->elem->name);
        char* dp;
        Int dn;
        if (dk == Kind::Array) {
            dp = static_cast<char*>(dst.ptr);
            dn = dst.typ->len;
        } else {
            auto* h = static_cast<const go::Slice<char>*>(dst.data());
            dp = h->ptr;
            dn = h->len;
        }
        const char* sp;
        Int sn;
        if (sk == Kind::Array) {
            sp = static_cast<const char*>(src.data());
            sn = src.typ->len;
        } else if (sk == Kind::String) {
            auto* s = static_cast<const go::String*>(src.data());
            sp = reinterpret_cast<const char*>(s->ptr);
            sn = s->len;
        } else {
            auto* h = static_cast<const go::Slice<char>*>(src.data());
            sp = h->ptr;
            sn = h->len;
        }
        // The shorter side decides the count: 5 slots and 3 source elements copy 3 and return 3.
        // With n = 0 memmove is not called, so null data pointers of nil slices never reach it.
        Int n = dn < sn ? dn : sn;
        if (n > 0) std::memmove(dp, sp, static_cast<std::size_t>(n) * de->size);
        return n;
    });
    p.func("Swapper", [](go::Interface slice) {
        Value v = value_of(slice);
        if (v.kind() != Kind::Slice) value_error("Swapper", v.kind());
        // The slice header is read once here, so the swap function works on that array and length
        // even if the script later changes its slice variable.
        Value f = swapper(v.typ->elem, *static_cast<const go::Slice<char>*>(v.data()),
                          func_type_of_swapper());
        return bind::Func<void(Int, Int)>(static_cast<const vm::Closure*>(f.ptr));
    });

    auto ptr_to = [](TypeI t) { return type_i(pointer_to(type_arg(t, "PtrTo"))); };
    p.func("PtrTo", ptr_to);
    p.func("PointerTo", ptr_to);
    p.func("SliceOf", [](TypeI t) { return type_i(slice_of(type_arg(t, "SliceOf"))); });
    p.func("ArrayOf", [](Int n, TypeI t) {
        if (n < 0) panic_text("reflect: negative length passed to ArrayOf");
        return type_i(array_of(type_arg(t, "ArrayOf"), n));
    });
    p.func("MapOf", [](TypeI k, TypeI e) {
        const Type* kt = type_arg(k, "MapOf");
        // Map keys must be comparable, so a slice, map or func type is refused when the type is
        // built instead of at the first insert.
        if (!kt->comparable())
            panic_text("reflect.MapOf: invalid key type " + std::string(kt->name));
        return type_i(map_of(kt, type_arg(e, "MapOf")));
    });
    p.func("ChanOf", [](ChanDirT dir, TypeI t) {
        // The range check comes before the cast, so the enum never holds a value outside 1 to 3.
        if (dir.d < 1 || dir.d > 3) panic_text("reflect.ChanOf: invalid dir");
        return type_i(chan_of(static_cast<ChanDirection>(dir.d), type_arg(t, "ChanOf")));
    });
    p.func("StructOf", [](go::Slice<StructField> fields) {
        std::vector<StructFieldSpec> specs;
        std::set<std::string> seen;
        for (Int i = 0; i < fields.len; ++i) {
            const StructField& f = fields[i];
            std::string n = f.name.str();
            if (n.empty())
                panic_text("reflect.StructOf: field " + std::to_string(i) + " has no name");
            if (!valid_field_name(n))
                panic_text("reflect.StructOf: field " + std::to_string(i) + " has invalid name");
            const Type* ft = from_type_i(f.type);
            if (!ft) panic_text("reflect.StructOf: field " + std::to_string(i) + " has no type");
            if (f.anonymous && f.pkg_path.len)
                panic_text("reflect.StructOf: field \"" + n +
                           "\" is anonymous but has PkgPath set");
            // Exported and unexported fields are told apart by name, and an unexported one must
            // say which package it belongs to. The check above already refused a package path on
            // an embedded field.
            if (!is_exported(n) && !f.pkg_path.len)
                panic_text("reflect.StructOf: field \"" + n +
                           "\" is unexported but missing PkgPath");
            // The blank name may repeat; any other name may appear once. insert reports false for
            // a name already in the set, which is what triggers the panic.
            if (n != "_" && !seen.insert(n).second)
                panic_text("reflect.StructOf: duplicate field " + n);
            specs.push_back({n, f.tag.s.str(), f.pkg_path.str(), ft, f.anonymous});
        }
        return type_i(struct_of(specs));
    });
    p.func("VisibleFields", [](TypeI t) {
        const Type* st = from_type_i(t);
        if (!st) panic_text("reflect: VisibleFields(nil)");
        if (st->kind != Kind::Struct) panic_text("reflect.VisibleFields of non-struct type");
        // Depth first in declaration order, promoted fields right after
        // their embedded field; a name is visible at its shallowest depth
        // when it is alone there.
        struct Found {
            const go::FieldInfo* f;
            std::vector<Int> index;
        };
        std::vector<Found> all;
        std::set<const Type*> visiting;
        std::function<void(const Type*, std::vector<Int>&)> walk = [&](const Type* s,
                                                                       std::vector<Int>& index) {
            // Holds the types on the current path only and is erased on the way out. This stops a
            // struct that embeds a pointer to itself from recursing forever, while a type embedded
            // through two separate branches is still walked twice, so its names are counted twice
            // and become ambiguous.
            if (!visiting.insert(s).second) return;
            const go::StructInfo* info = struct_info(s);
            for (std::int32_t i = 0; i < info->num_fields; ++i) {
                const go::FieldInfo& f = info->fields[i];
                index.push_back(i);
                all.push_back({&f, index});
                if (f.embedded) {
                    const Type* ft = f.type;
                    // An embedded *T promotes T's fields, so one unnamed pointer level is removed
                    // before the struct test.
                    if (ft->kind == Kind::Pointer && !ft->named()) ft = ft->elem;
                    if (ft->kind == Kind::Struct) walk(ft, index);
                }
                index.pop_back();
            }
            visiting.erase(s);
        };
        std::vector<Int> index;
        walk(st, index);
        std::map<std::string, std::pair<std::size_t, int>> best;  // name: depth, count there
        for (const Found& x : all) {
            // The length of the index path is the depth. If X is found at {0,0} and {1,0}, its
            // entry becomes depth 2 with count 2 and X is dropped. If the outer struct also has
            // its own X at {2}, the entry restarts at depth 1 with count 0 and ends at 1, so only
            // that X is visible.
            auto [it, fresh] = best.try_emplace(x.f->name, x.index.size(), 0);
            if (!fresh && x.index.size() > it->second.first) continue;
            if (x.index.size() < it->second.first) it->second = {x.index.size(), 0};
            ++it->second.second;
        }
        GcVector<StructField> out;
        // A second pass over the same list keeps declaration order, which the map, sorted by name,
        // would lose.
        for (const Found& x : all) {
            auto& b = best[x.f->name];
            if (b.first == x.index.size() && b.second == 1)
                out.push_back(struct_field(*x.f, x.index));
        }
        go::Slice<StructField> r;
        if (out.empty()) return r;
        r.ptr = static_cast<StructField*>(go::alloc(sizeof(StructField) * out.size()));
        for (std::size_t i = 0; i < out.size(); ++i) r.ptr[i] = out[i];
        r.len = r.cap = static_cast<Int>(out.size());
        return r;
    });
    p.func("FuncOf", [](go::Slice<TypeI> in, go::Slice<TypeI> out, bool variadic) {
        std::vector<const Type*> ins, outs;
        for (const TypeI& t : in) ins.push_back(type_arg(t, "FuncOf"));
        for (const TypeI& t : out) outs.push_back(type_arg(t, "FuncOf"));
        // The last parameter of a variadic func is the slice that collects the extra arguments, so
        // it has to exist and be a slice.
        if (variadic && (ins.empty() || ins.back()->kind != Kind::Slice))
            panic_text("reflect.FuncOf: last arg of variadic func must be slice");
        return type_i(func_of(ins, outs, variadic));
    });
}

}  // namespace goi::stdlib::reflect
