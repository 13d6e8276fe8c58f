// reflect.Value's core: making Values from interfaces and memory, boxing
// them back, and the navigation steps (Elem, Field, Index) with Go's
// read-only and addressability rules.
#include "interp/stdlib/reflect/value.h"

#include <cstring>

#include "interp/bind/host_error.h"
#include "interp/bind/rtype.h"
#include "interp/runtime/chan.h"
#include "interp/runtime/errors.h"
#include "interp/runtime/heap.h"
#include "interp/runtime/map.h"

namespace goi::stdlib::reflect {

namespace {

// Indexed by Kind, so the order must follow the enum.
const char* const kKindNames[] = {
    "invalid", "bool",      "int",        "int8",   "int16",  "int32",          "int64",
    "uint",    "uint8",     "uint16",     "uint32", "uint64", "uintptr",        "float32",
    "float64", "complex64", "complex128", "array",  "chan",   "func",           "interface",
    "map",     "ptr",       "slice",      "string", "struct", "unsafe.Pointer",
};

// The read-only bit a derived value inherits (Go folds both into sticky).
std::uint64_t ro_of(const Value& v) {
    // Either read-only bit becomes the sticky one, which field() passes on to everything below it.
    return v.flag & kRO ? std::uint64_t{kStickyRO} : std::uint64_t{0};
}

}  // namespace

std::string_view kind_name(Kind k) {
    auto i = static_cast<std::size_t>(k);
    if (i < sizeof kKindNames / sizeof kKindNames[0]) return kKindNames[i];
    return "invalid";
}

// Throws and so does not return; callers rely on this and carry on as if the condition held.
void panic_text(const std::string& text) { throw bind::HostPanic(text); }

void must_be(const Value& v, Kind k, std::string_view method) {
    if (v.kind() != k) value_error(method, v.kind());
}

void must_be_exported(const Value& v, std::string_view method) {
    if (!v.valid()) value_error(method, Kind::Invalid);
    if (v.flag & kRO)
        panic_text("reflect: " + std::string(method) +
                   " using value obtained using unexported field");
}

// Stricter than must_be_exported: the value must also refer to a real variable (kAddr). The
// read-only test comes first, so an unexported field that is also unaddressable reports the
// former.
void must_be_assignable(const Value& v, std::string_view method) {
    if (!v.valid()) value_error(method, Kind::Invalid);
    if (v.flag & kRO)
        panic_text("reflect: " + std::string(method) +
                   " using value obtained using unexported field");
    if (!(v.flag & kAddr))
        panic_text("reflect: " + std::string(method) + " using unaddressable value");
}

Value value_of_bytes(const Type* t, const void* src, std::uint64_t flag) {
    Value v;
    v.typ = t;
    v.flag = flag;
    // Direct types are one pointer-shaped word kept in ptr itself. Nothing is allocated, and
    // kIndir is not added.
    if (t->direct()) {
        std::memcpy(&v.ptr, src, sizeof(void*));
        return v;
    }
    // alloc_atomic is used only for types without pointers, so the choice has to follow
    // pointer_free(). A zero-size type still gets one byte and thus an address.
    void* copy = t->pointer_free() ? go::alloc_atomic(t->size ? t->size : 1)
                                   : go::alloc(t->size ? t->size : 1);
    if (t->size) std::memcpy(copy, src, t->size);
    v.ptr = copy;
    v.flag |= kIndir;
    return v;
}

Value value_of(go::Interface i) {
    Value v;
    if (!i.type) return v;
    v.typ = i.type;
    // Shares the interface's data instead of copying it. kAddr stays clear, so the result cannot
    // be assigned through.
    v.ptr = i.data;
    if (!i.type->direct()) v.flag = kIndir;
    return v;
}

Value value_at(const Type* t, void* p, std::uint64_t ro) {
    Value v;
    v.typ = t;
    v.ptr = p;
    // p is the address of a variable, so kIndir is set even for pointer-shaped types, unlike in
    // value_of. kAddr lets later writes reach that variable.
    v.flag = kIndir | kAddr | ro;
    return v;
}

go::Interface to_interface(const Value& v) {
    if (!v.valid()) return {};
    // An interface-kinded Value already holds an interface, which is returned as it is rather than
    // boxed a second time.
    if (v.typ->kind == Kind::Interface) return *static_cast<const go::Interface*>(v.data());
    return go::Interface::box(v.typ, v.data());
}

Value zero_of(const Type* t) {
    Value v;
    v.typ = t;
    if (t->direct()) return v;
    v.ptr = t->pointer_free() ? go::alloc_atomic(t->size ? t->size : 1)
                              : go::alloc(t->size ? t->size : 1);
    // The block is cleared explicitly, so the result does not depend on what the allocator
    // returns.
    std::memset(v.ptr, 0, t->size);
    v.flag = kIndir;
    return v;
}

Value elem(const Value& v) {
    switch (v.kind()) {
        case Kind::Interface: {
            Value x = value_of(*static_cast<const go::Interface*>(v.data()));
            // A nil interface gives the invalid Value, which must stay free of flags.
            if (x.valid()) x.flag |= ro_of(v);
            return x;
        }
        case Kind::Pointer: {
            void* p = *static_cast<void* const*>(v.data());
            if (!p) return {};
            // Passes both read-only bits on unchanged, unlike the interface case. An embedded *T
            // of unexported type therefore keeps kEmbedRO, and its exported fields remain usable.
            return value_at(v.typ->elem, p, v.flag & kRO);
        }
        default:
            value_error("reflect.Value.Elem", v.kind());
    }
}

Value field(const Value& v, std::int64_t i) {
    must_be(v, Kind::Struct, "reflect.Value.Field");
    const go::StructInfo* info = struct_info(v.typ);
    if (i < 0 || i >= info->num_fields) panic_text("reflect: Field index out of range");
    const go::FieldInfo& f = info->fields[i];
    // kEmbedRO is dropped here and kStickyRO is kept. An exported field inside an embedded
    // unexported struct is therefore writable when addressable, while anything below a plain
    // unexported field stays read-only.
    std::uint64_t fl = v.flag & (kStickyRO | kIndir | kAddr);
    if (f.pkg_path && f.pkg_path[0]) fl |= f.embedded ? kEmbedRO : kStickyRO;
    const char* base = static_cast<const char*>(v.data());
    Value out;
    out.typ = f.type;
    if (fl & kIndir) {
        // Points into the parent's memory, so a write through the field changes the parent.
        out.ptr = const_cast<char*>(base + f.offset);
        out.flag = fl;
        if (!(v.flag & kIndir)) out.flag &= ~(kIndir | kAddr);
        return out;
    }
    // A struct held directly is one pointer-shaped field: the word itself.
    return value_of_bytes(f.type, base + f.offset, fl & kRO);
}

std::int64_t value_len(const Value& v) {
    switch (v.kind()) {
        case Kind::Array:
            return v.typ->len;
        case Kind::Slice:
            return static_cast<const go::Slice<char>*>(v.data())->len;
        case Kind::String:
            return static_cast<const go::String*>(v.data())->len;
        case Kind::Map:
            return go::map_len(*static_cast<const go::Map*>(v.data()));
        case Kind::Chan:
            return go::chan_len(*static_cast<go::Chan* const*>(v.data()));
        case Kind::Pointer:
            // The length comes from the type and the pointer is not followed, so a null pointer to
            // an array has a length too.
            if (v.typ->elem->kind == Kind::Array) return v.typ->elem->len;
            [[fallthrough]];
        default:
            value_error("reflect.Value.Len", v.kind());
    }
}

Value index(const Value& v, std::int64_t i) {
    switch (v.kind()) {
        case Kind::Array: {
            if (i < 0 || i >= v.typ->len) panic_text("reflect: array index out of range");
            const Type* et = v.typ->elem;
            const char* base = static_cast<const char*>(v.data());
            // Elements of an array share its memory and are addressable only if the array is. With
            // 8-byte elements, index 3 lies 24 bytes from the base.
            if (v.flag & kIndir) {
                Value out;
                out.typ = et;
                out.ptr = const_cast<char*>(base + i * et->size);
                out.flag = (v.flag & (kIndir | kAddr)) | ro_of(v);
                return out;
            }
            return value_of_bytes(et, base + i * et->size, ro_of(v));
        }
        case Kind::Slice: {
            auto* s = static_cast<const go::Slice<char>*>(v.data());
            if (i < 0 || i >= s->len) panic_text("reflect: slice index out of range");
            const Type* et = v.typ->elem;
            // Slice elements are addressable even when the slice value is not, since they live in
            // the backing array.
            return value_at(et, s->ptr + i * et->size, ro_of(v));
        }
        case Kind::String: {
            auto* s = static_cast<const go::String*>(v.data());
            if (i < 0 || i >= s->len) panic_text("reflect: string index out of range");
            Value out;
            out.typ = bind::runtime_type(bind::basic(Kind::Uint8));
            out.ptr = const_cast<std::uint8_t*>(s->ptr + i);
            // No kAddr: string bytes are immutable, so must_be_assignable refuses them. The
            // const_cast only fits the type of ptr.
            out.flag = kIndir | ro_of(v);
            return out;
        }
        default:
            value_error("reflect.Value.Index", v.kind());
    }
}

void store(const Value& x, void* dst) {
    // Copies exactly the size of x's type, so dst must have room for it and the types must already
    // agree.
    if (x.typ->size) std::memcpy(dst, x.data(), x.typ->size);
}

const go::StructInfo* struct_info(const Type* t) {
    // A shared empty record stands in for a null extra, so callers can loop over its counts
    // without a null check. The cast does not look at the kind, so the caller must.
    static const go::StructInfo empty;
    auto* i = static_cast<const go::StructInfo*>(t->extra);
    return i ? i : &empty;
}

const go::FuncInfo* func_info(const Type* t) {
    static const go::FuncInfo empty;
    auto* i = static_cast<const go::FuncInfo*>(t->extra);
    return i ? i : &empty;
}

const go::InterfaceInfo* interface_info(const Type* t) {
    static const go::InterfaceInfo empty;
    auto* i = static_cast<const go::InterfaceInfo*>(t->extra);
    return i ? i : &empty;
}

bool is_exported(std::string_view name) {
    if (name.empty()) return false;
    unsigned char c = static_cast<unsigned char>(name[0]);
    if (c < 0x80) return c >= 'A' && c <= 'Z';
    // Upper-case letters beyond ASCII: treat Latin-1/Greek/Cyrillic capitals
    // by their UTF-8 decoding.
    std::uint32_t r = 0;
    // Decodes two-byte sequences only; for longer ones r stays 0 and the name counts as
    // unexported. É is C3 89: 3 shifted left by 6, combined with 9, gives 0xC9, which is in the
    // first range.
    if ((c & 0xe0) == 0xc0 && name.size() >= 2) r = ((c & 0x1f) << 6) | (name[1] & 0x3f);
    // 0xD7 is the multiplication sign, which sits among the Latin-1 capitals without being a
    // letter.
    return (r >= 0xc0 && r <= 0xde && r != 0xd7) || (r >= 0x391 && r <= 0x3a9) ||
           (r >= 0x410 && r <= 0x42f);
}

}  // namespace goi::stdlib::reflect
