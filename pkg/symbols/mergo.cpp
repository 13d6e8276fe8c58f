// Merging by type descriptor. A Value here is what reflect.Value is to the
// package: a type, the address of the value's bytes, and whether it may be
// set (addressable, and not reached through an unexported field). Values
// that reflect cannot address (an interface's content, a map entry) are
// copies, so writes to them are never seen, exactly as in Go.
#include "pkg/symbols/mergo.h"

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "interp/runtime/heap.h"
#include "interp/runtime/map.h"
#include "interp/runtime/slice.h"

namespace corvane::symbols::mergo {

// The options raise flags and clear none, so the order in which they are given does not matter.
void WithOverride(Config* c) { c->Overwrite = true; }
void WithoutDereference(Config* c) { c->ShouldNotDereference = true; }
// Both flags are needed for plain values: Overwrite lets a non-empty destination be replaced, and
// the second flag lets an empty source do it.
void WithOverwriteWithEmptyValue(Config* c) {
    c->Overwrite = true;
    c->overwriteWithEmptyValue = true;
}
// Overwrite is left alone, so in merge_slice an empty source slice replaces a non-empty one only
// when WithOverride is given too.
void WithOverrideEmptySlice(Config* c) { c->overwriteSliceWithEmptyValue = true; }
void WithAppendSlice(Config* c) { c->AppendSlice = true; }
void WithTypeCheck(Config* c) { c->TypeCheck = true; }
// Overwrite is set so that non-empty fields inside the paired elements are replaced. When
// WithAppendSlice is given as well, appending wins, since AppendSlice is tested first.
void WithSliceDeepCopy(Config* c) {
    c->sliceDeepCopy = true;
    c->Overwrite = true;
}

namespace {

using go::Kind;

// Copying a Value copies the reference, not the bytes: two Values with the same ptr see each
// other's writes. For an interface type, ptr leads to the interface itself, not to its content.
struct Value {
    const go::Type* type = nullptr;  // nullptr: the invalid (zero) Value
    void* ptr = nullptr;             // the value's bytes
    bool addressable = false;
    bool read_only = false;  // reached through an unexported field

    bool valid() const { return type != nullptr; }
    Kind kind() const { return type ? type->kind : Kind::Invalid; }
    bool can_set() const { return addressable && !read_only; }
    // The accessors from here on reinterpret the bytes without looking at the kind, so the caller
    // must have checked it. word() suits kinds stored as one pointer, such as pointers, maps,
    // channels and functions.
    void* word() const { return *static_cast<void* const*>(ptr); }
    const go::Interface& iface() const { return *static_cast<const go::Interface*>(ptr); }
    const go::AnySlice& slice() const { return *static_cast<const go::AnySlice*>(ptr); }
    go::Map map() const { return *static_cast<const go::Map*>(ptr); }
};

// reflect's names of kinds, for its panic texts.
const char* kind_name(Kind k) {
    // Indexed by the number of the Kind, so the entries must stay in the order of the go::Kind
    // enumeration.
    static const char* const names[] = {
        "invalid", "bool",      "int",        "int8",   "int16",  "int32",         "int64",
        "uint",    "uint8",     "uint16",     "uint32", "uint64", "uintptr",       "float32",
        "float64", "complex64", "complex128", "array",  "chan",   "func",          "interface",
        "map",     "ptr",       "slice",      "string", "struct", "unsafe.Pointer"};
    return names[static_cast<int>(k)];
}

[[noreturn]] void reflect_panic(const std::string& text) { goi::stdlib::panic_value(text); }

// A shallow copy: pointers inside still lead to shared data. Types without pointers go to memory
// the collector need not scan. A zero-size type gets one byte of storage, and nothing is copied
// into it.
void* copy_bytes(const go::Type* t, const void* p) {
    std::size_t n = t->size ? t->size : 1;
    void* q = t->pointer_free() ? go::alloc_atomic(n) : go::alloc(n);
    if (t->size) std::memcpy(q, p, t->size);
    return q;
}

// A non-addressable copy of v (what reflect.ValueOf(v.Interface()) gives,
// for a v that is not an interface).
Value detached(const Value& v) { return {v.type, copy_bytes(v.type, v.ptr), false, false}; }

// v.Elem() of a pointer or an interface; invalid when nil.
Value elem(const Value& v) {
    if (v.kind() == Kind::Pointer) {
        void* p = v.word();
        if (!p) return {};
        // The pointee is addressable even when the pointer itself was a copy, which is why writes
        // through a pointer reach the real value. The read-only mark stays, so an unexported field
        // cannot be changed through its pointer.
        return {v.type->elem, p, true, v.read_only};
    }
    // Anything that is not a pointer is read as an interface here, so callers must pass one of the
    // two.
    const go::Interface& i = v.iface();
    if (i.is_nil()) return {};
    return {i.type, copy_bytes(i.type, i.value_ptr()), false, v.read_only};
}

// reflect.ValueOf(v.Interface()): an interface's content, else a copy.
Value concrete(const Value& v) {
    // A nil interface gives an invalid Value, of kind Invalid. The content of any other is a fresh
    // copy that cannot be set, with the read-only mark dropped; merge_map skips read-only entries
    // before it relies on this.
    if (v.kind() == Kind::Interface) {
        Value e = elem(v);
        e.read_only = false;
        return e;
    }
    return detached(v);
}

// Sees through an interface: for an interface holding a []int this is Slice, for a nil interface
// Invalid, and for a plain int Int.
Kind dynamic_kind(const Value& v) { return concrete(v).kind(); }

Value field(const Value& v, int i) {
    const auto* info = static_cast<const go::StructInfo*>(v.type->extra);
    const go::FieldInfo& f = info->fields[i];
    // A non-empty package path marks the field as unexported. The mark is inherited downwards, so
    // everything below an unexported field is read-only too, while addressability is simply that
    // of the struct.
    bool unexported = f.pkg_path && f.pkg_path[0];
    return {f.type, static_cast<char*>(v.ptr) + f.offset, v.addressable, v.read_only || unexported};
}

int num_fields(const go::Type* t) {
    return static_cast<const go::StructInfo*>(t->extra)->num_fields;
}

// reflect's IsNil for the kinds that have nil; false for the others.
bool is_nil(const Value& v) {
    // An invalid Value falls to the default and counts as not nil, so callers that may hold one
    // test valid() as well. A slice is judged by its pointer, not by its length.
    switch (v.kind()) {
        case Kind::Interface:
            return v.iface().is_nil();
        case Kind::Slice:
            return v.slice().ptr == nullptr;
        case Kind::Chan:
        case Kind::Func:
        case Kind::Map:
        case Kind::Pointer:
        case Kind::UnsafePointer:
            return v.word() == nullptr;
        default:
            return false;
    }
}

go::Int length(const Value& v) {
    switch (v.kind()) {
        case Kind::Array:
            return v.type->len;
        case Kind::Map:
            return go::map_len(v.map());
        case Kind::Slice:
            return v.slice().len;
        case Kind::String:
            return static_cast<const go::String*>(v.ptr)->len;
        default:
            return 0;
    }
}

template <typename T>
T load(const Value& v) {
    // Copying the bytes avoids reading them through an unrelated pointer type. T must have the
    // size of the value's type.
    T x;
    std::memcpy(&x, v.ptr, sizeof x);
    return x;
}

// The package's notion of an empty value.
bool is_empty(const Value& v, bool dereference) {
    // An array counts by its length, so [0 0] is not empty, and a struct never is. With
    // dereference, a pointer to 0 or an interface holding "" is empty; without it, being non-nil
    // is enough to be non-empty.
    switch (v.kind()) {
        case Kind::Invalid:
            return true;
        case Kind::Array:
        case Kind::Map:
        case Kind::Slice:
        case Kind::String:
            return length(v) == 0;
        case Kind::Bool:
            return !load<bool>(v);
        case Kind::Int8:
        case Kind::Uint8:
            // Signed and unsigned integers share a case, since zero is all zero bits in both.
            return load<std::uint8_t>(v) == 0;
        case Kind::Int16:
        case Kind::Uint16:
            return load<std::uint16_t>(v) == 0;
        case Kind::Int32:
        case Kind::Uint32:
            return load<std::uint32_t>(v) == 0;
        case Kind::Int:
        case Kind::Int64:
        case Kind::Uint:
        case Kind::Uint64:
        case Kind::Uintptr:
            return load<std::uint64_t>(v) == 0;
        case Kind::Float32:
            return load<float>(v) == 0;  // -0 is 0
        case Kind::Float64:
            return load<double>(v) == 0;
        case Kind::Interface:
        case Kind::Pointer:
            if (is_nil(v)) return true;
            return dereference ? is_empty(elem(v), dereference) : false;
        case Kind::Func:
            return is_nil(v);
        default:
            return false;  // struct, chan, complex, unsafe.Pointer
    }
}

// The bytes of src as a value of type t (an interface type boxes them).
void store(const go::Type* t, void* to, const Value& src) {
    // An interface put into an interface is copied as it is, so boxes do not nest. In the other
    // branch t->size bytes are read from src, so its value must be at least that large. memmove
    // allows the two places to overlap.
    if (t->kind == Kind::Interface && src.type->kind != Kind::Interface) {
        go::Interface boxed = go::Interface::box(src.type, src.ptr);
        std::memcpy(to, &boxed, sizeof boxed);
    } else {
        std::memmove(to, src.ptr, t->size);
    }
}

// dst.Set(src), with reflect's panics for a value that cannot be set.
void set(const Value& dst, const Value& src) {
    // A value that is both read-only and unaddressable gets the text about unexported fields,
    // because that test comes first.
    if (dst.read_only)
        reflect_panic("reflect: reflect.Value.Set using value obtained using unexported field");
    if (!dst.addressable) reflect_panic("reflect: reflect.Value.Set using unaddressable value");
    store(dst.type, dst.ptr, src);
}

Value make_map_value(const go::Type* t) {
    go::Map m = go::make_map(t, 0);
    // A Value needs the address of the map word, not the map, so the word is moved out of the
    // local variable into memory that outlives this call.
    return {t, copy_bytes(t, &m), false, false};
}

// m.SetMapIndex(key, v); an invalid v deletes the key.
void set_map_index(const Value& m, const void* key, const Value& v) {
    // Addressability is not required: a map is a reference, so assigning through a copied map
    // Value still changes the shared map. This is how nested maps inside interfaces are merged in
    // place.
    if (m.read_only)
        reflect_panic(
            "reflect: reflect.Value.SetMapIndex using value obtained using unexported field");
    if (!v.valid()) {
        go::map_delete(m.map(), key);
        return;
    }
    Value held = v;
    held.ptr = copy_bytes(v.type, v.ptr);  // the map may move while we assign
    store(m.type->elem, go::map_assign(m.map(), key), held);
}

// m.MapIndex(key): a copy of the entry, or invalid when absent.
Value map_index(const Value& m, const void* key) {
    const void* p = go::map_lookup(m.map(), key);
    // An absent key gives an invalid Value, while an entry that holds nil gives a valid one;
    // merge_map treats the two differently. The copy cannot be set, so a changed entry has to go
    // back through set_map_index.
    if (!p) return {};
    return {m.type->elem, copy_bytes(m.type->elem, p), false, m.read_only};
}

// The map's keys, copied out before anything changes the map (in memory
// the collector scans: the copies live only here).
using KeyList = std::vector<void*, go::GcAllocator<void*>>;
KeyList map_keys(const Value& m) {
    KeyList keys;
    go::MapIter it;
    for (go::map_iter_init(&it, m.map()); go::map_iter_next(&it);)
        keys.push_back(copy_bytes(m.type->key, it.key));
    return keys;
}

bool exported_name(const go::FieldInfo& f) {
    // Two tests are made, the package path and then the first character. Of the characters, just
    // ASCII lower case and the underscore count as unexported.
    if (f.pkg_path && f.pkg_path[0]) return false;
    char c = f.name[0];
    return !((c >= 'a' && c <= 'z') || c == '_');
}

// A struct is merged field by field when it has an exported field of its
// own or in an embedded struct; otherwise it is one opaque value.
bool has_mergeable_fields(const go::Type* t) {
    const auto* info = static_cast<const go::StructInfo*>(t->extra);
    for (int i = 0; i < info->num_fields; ++i) {
        const go::FieldInfo& f = info->fields[i];
        // An embedded struct does not count by its own name, only by what it contains. A struct
        // with nothing but unexported fields, such as {wall, ext}, gives false and is merged as a
        // single value.
        if (f.embedded && f.type->kind == Kind::Struct) {
            if (has_mergeable_fields(f.type)) return true;
        } else if (exported_name(f)) {
            return true;
        }
    }
    return false;
}

Value slice_value(const go::Type* t, go::AnySlice s) {
    return {t, copy_bytes(t, &s), false, false};
}

// The type of a is printed first. Callers pass the source there, so appending []string to []int
// reads "([]string, []int)".
goi::Error type_error(const char* what, const Value& a, const Value& b) {
    return goi::Error(std::string(what) + " (" + a.type->name + ", " + b.type->name + ")");
}

// One object serves one call of merge_with. merge() chooses a helper by the destination's kind,
// and the helpers come back to merge() for the parts. The first error ends the walk, and changes
// made before it stay in the destination.
class Merger {
  public:
    explicit Merger(const Config& c) : m_c(c), m_deref(!c.ShouldNotDereference) {}

    goi::Status merge(Value dst, Value src) {
        // Reached with the content of a nil pointer or nil interface in the source: there is
        // nothing to take from it.
        if (!src.valid()) return {};
        // The type belongs to the key because a struct and its first field have the same address.
        // With the address alone, that field would count as already visited and be skipped. Copies
        // are not recorded.
        if (dst.addressable) {
            // Each addressable destination is visited once per type, so
            // self-referencing values end.
            if (!m_visited.insert({dst.ptr, dst.type}).second) return {};
        }
        // Only the destination's kind is looked at, so the source may be of another kind and the
        // helpers must check it. An invalid destination, for a map key that is absent, takes the
        // default branch and changes nothing.
        switch (dst.kind()) {
            case Kind::Struct:
                return merge_struct(dst, src);
            case Kind::Map:
                return merge_map(dst, src);
            case Kind::Slice:
                return merge_slice(dst, src);
            case Kind::Pointer:
            case Kind::Interface:
                return merge_indirect(dst, src);
            default: {
                // With destination 1 and source 2, 1 stays unless Overwrite is set. With
                // destination 1 and source 0, 1 stays even then, unless overwriteWithEmptyValue is
                // set too. A destination that cannot be set is passed over without an error.
                bool must =
                    (empty(dst) || m_c.Overwrite) && (!empty(src) || m_c.overwriteWithEmptyValue);
                if (must && dst.can_set() && dst.type == src.type) set(dst, src);
                return {};
            }
        }
    }

  private:
    bool empty(const Value& v) const { return is_empty(v, m_deref); }

    goi::Status merge_struct(const Value& dst, const Value& src) {
        if (has_mergeable_fields(dst.type)) {
            if (src.kind() != Kind::Struct)
                reflect_panic(std::string("reflect: call of reflect.Value.Field on ") +
                              kind_name(src.kind()) + " Value");
            // Fields are paired by index. Unexported ones are walked as well, but their Values are
            // read-only, so the can_set tests further down leave them unchanged.
            for (int i = 0, n = num_fields(dst.type); i < n; ++i)
                GOI_TRY(merge(field(dst, i), field(src, i)));
            return {};
        }
        // An opaque struct is never empty, so it is not filled without Overwrite; with Overwrite
        // even an all-zero source replaces it.
        if (dst.can_set() && m_c.Overwrite && (!empty(src) || m_c.overwriteWithEmptyValue) &&
            dst.type == src.type)
            set(dst, src);
        return {};
    }

    goi::Status merge_slice(const Value& dst, const Value& src) {
        // This comes before the type test, so a slice that cannot be set is left alone even where
        // appending would report different types.
        if (!dst.can_set()) return {};
        bool src_counts =
            !empty(src) || m_c.overwriteWithEmptyValue || m_c.overwriteSliceWithEmptyValue;
        // Plain replacement copies the slice header, so both sides share one array afterwards. It
        // is ruled out when appending or pairing elements was asked for.
        if (src_counts && (m_c.Overwrite || empty(dst)) && !m_c.AppendSlice && !m_c.sliceDeepCopy) {
            set(dst, src);
        } else if (m_c.AppendSlice) {
            if (src.type != dst.type)
                return type_error("cannot append two slice with different type", src, dst);
            // The result has a new length and may have a new array, so the header must be stored
            // back: [a] with [b c] appended becomes [a b c].
            go::AnySlice s =
                go::append_slice(dst.type->elem, dst.slice(), src.slice().ptr, src.slice().len);
            set(dst, slice_value(dst.type, s));
        } else if (m_c.sliceDeepCopy) {
            GOI_TRY(merge_elements(dst, src));
        }
        return {};
    }

    // WithSliceDeepCopy: the elements both slices have, in pairs.
    goi::Status merge_elements(const Value& dst, const Value& src) {
        if (dst.kind() != Kind::Slice || src.kind() != Kind::Slice) return {};
        const go::Type* de = dst.type->elem;
        const go::Type* se = src.type->elem;
        // Stops at the shorter slice: with one destination element and two source elements, one
        // pair is merged and the second source element is ignored. Elements are addressable even
        // if the slice header is a copy, so writes reach the shared array.
        for (go::Int i = 0; i < src.slice().len && i < dst.slice().len; ++i) {
            Value d{de, static_cast<char*>(dst.slice().ptr) + i * de->size, true, dst.read_only};
            Value s{se, static_cast<char*>(src.slice().ptr) + i * se->size, true, src.read_only};
            // The content of an interface is a copy, so a number inside a []interface{} stays as
            // it was; changes show only through pointers, maps or shared arrays. A nil source
            // element ends in merge() at once.
            if (s.kind() == Kind::Interface) s = elem(s);
            if (d.kind() == Kind::Interface) d = elem(d);
            GOI_TRY(merge(d, s));
        }
        return {};
    }

    goi::Status merge_indirect(const Value& dst, const Value& src) {
        // A nil source clears the destination only with overwriteWithEmptyValue. Below this point
        // the source is not nil.
        if (is_nil(src)) {
            if (m_c.overwriteWithEmptyValue && dst.can_set() && src.type == dst.type) set(dst, src);
            return {};
        }
        if (src.kind() != Kind::Interface) {
            if (is_nil(dst) || (src.kind() != Kind::Pointer && m_c.Overwrite)) {
                // Here the destination is nil, and so empty, or Overwrite is set. What remains to
                // decide is whether it can be set.
                if (dst.can_set() && (m_c.Overwrite || empty(dst))) set(dst, src);
            } else if (src.kind() == Kind::Pointer) {
                // With dereferencing, the destination keeps its pointer and the pointees are
                // merged: 0 behind its *int becomes the source's 3. Without it, pointers are
                // swapped as a whole under an overwrite flag, and a struct pointee is left
                // untouched.
                if (m_deref) {
                    GOI_TRY(merge(elem(dst), elem(src)));
                } else if (elem(src).kind() != Kind::Struct) {
                    // Not guarded by can_set in the package: reflect panics then.
                    if (m_c.overwriteWithEmptyValue || m_c.Overwrite || is_nil(dst)) set(dst, src);
                }
            } else {
                // A plain source value against a non-nil destination, without Overwrite. An
                // interface holding an int and a string source, for example, end in the error
                // about different types.
                Value de = elem(dst);
                if (de.type != src.type) return goi::Error(kErrDifferentArgumentsTypes);
                GOI_TRY(merge(de, src));
            }
            return {};
        }
        // Both are interfaces. Under Overwrite the content is replaced whole, even by an empty
        // value such as 0 and even when both hold maps.
        if (is_nil(dst) || m_c.Overwrite) {
            if (dst.can_set() && (m_c.Overwrite || empty(dst))) set(dst, src);
            return {};
        }
        Value de = elem(dst), se = elem(src);
        // Contents of different kinds leave the destination as it is, without an error. For equal
        // kinds the copies are merged, which shows only in what they refer to, such as a shared
        // map.
        if (de.kind() == se.kind()) GOI_TRY(merge(de, se));
        return {};
    }

    goi::Status merge_map(Value dst, const Value& src) {
        // The new map is stored through dst.ptr, so the variable that held nil receives it, and
        // the source's map itself is not shared. It must exist before the entries are assigned.
        if (is_nil(dst) && !is_nil(src)) {
            if (!dst.can_set()) return {};
            set(dst, make_map_value(dst.type));
        }
        if (src.kind() != Kind::Map) {
            if (m_c.Overwrite && dst.can_set() && dst.type == src.type) set(dst, src);
            return {};
        }
        for (void* key : map_keys(src)) {
            Value se = map_index(src, key);
            // A key that is not equal to itself, as a floating-point NaN is, cannot be looked up
            // again and is passed over.
            if (!se.valid()) continue;
            Value de = map_index(dst, key);
            switch (se.kind()) {
                case Kind::Chan:
                case Kind::Func:
                case Kind::Map:
                case Kind::Interface:
                case Kind::Slice:
                    // Without Overwrite a nil entry is not even added under a new key. A nil
                    // pointer is not in this group and goes on to the general rule below.
                    if (is_nil(se)) {
                        if (m_c.Overwrite) set_map_index(dst, key, se);
                        continue;
                    }
                    break;
                default:
                    break;
            }
            if (se.read_only) continue;  // reflect cannot hand out such a value
            switch (dynamic_kind(se)) {
                case Kind::Struct:
                case Kind::Pointer:
                case Kind::Map: {
                    // Both sides are copies. Changes to maps and pointees still arrive, but a
                    // struct's fields cannot be set this way, so a struct entry is later kept or
                    // replaced whole.
                    Value sm = concrete(se);
                    Value dm = de.valid() ? concrete(de) : Value{};
                    GOI_TRY(merge(dm, sm));
                    break;
                }
                case Kind::Slice:
                    GOI_TRY(merge_map_slice(dst, src, key, se, de));
                    break;
                default:
                    break;
            }
            // These entries are finished: merge_map_slice has stored the slice, and maps were
            // merged in place. Going on under Overwrite would put the source's own value over the
            // result.
            if (de.valid() && !empty(de)) {
                if (dynamic_kind(se) == Kind::Slice) continue;
                if (dynamic_kind(se) == Kind::Map && dynamic_kind(de) == Kind::Map) continue;
            }
            // Without options, {a:1 z:0} with {a:2 b:3 z:9} becomes {a:1 b:3 z:9}; Overwrite gives
            // a:2. Unlike for a struct field, an empty source entry also overrides. For a pointer,
            // emptiness is read after its pointee was merged, so a pointee that was just filled
            // keeps its pointer.
            if ((se.kind() != Kind::Pointer && m_c.Overwrite) || !de.valid() || empty(de)) {
                if (is_nil(dst)) set(dst, make_map_value(dst.type));
                set_map_index(dst, key, se);
            }
        }
        // Keys missing from the source are removed: {a:1 only:7} with {a:0} ends as {a:0}. Walking
        // a copied key list makes it possible to delete during the loop.
        if (m_c.overwriteWithEmptyValue) {
            for (void* key : map_keys(dst))
                if (!go::map_lookup(src.map(), key)) set_map_index(dst, key, Value{});
        }
        return {};
    }

    // A slice entry of a map. The package judges emptiness by the maps
    // themselves here, not by the entries.
    goi::Status merge_map_slice(const Value& dst, const Value& src, const void* key,
                                const Value& se, const Value& de) {
        Value ss = concrete(se);
        Value ds;
        // An absent or nil entry starts as an empty slice of the source's type, so the type tests
        // pass and appending yields the source's elements.
        if (!de.valid() || is_nil(de)) {
            ds = slice_value(ss.type, go::make_slice(ss.type->elem, 0, ss.slice().len));
        } else {
            ds = concrete(de);
        }
        bool src_counts =
            !empty(src) || m_c.overwriteWithEmptyValue || m_c.overwriteSliceWithEmptyValue;
        if (src_counts && (m_c.Overwrite || empty(dst)) && !m_c.AppendSlice && !m_c.sliceDeepCopy) {
            // Entries of a map[string]interface{} can hold slices of different types; without
            // TypeCheck the source's slice simply takes the place of the other.
            if (m_c.TypeCheck && ss.type != ds.type)
                return type_error("cannot override two slices with different type", ss, ds);
            ds = ss;
        } else if (m_c.AppendSlice) {
            if (ss.type != ds.type)
                return type_error("cannot append two slices with different type", ss, ds);
            ds = slice_value(ds.type, go::append_slice(ds.type->elem, ds.slice(), ss.slice().ptr,
                                                       ss.slice().len));
        } else if (m_c.sliceDeepCopy) {
            GOI_TRY(merge_elements(ds, ss));
        }
        // Stored in every case that did not fail, also when ds is unchanged. If the entry was
        // absent or empty before, merge_map then puts the source's value over it.
        set_map_index(dst, key, ds);
        return {};
    }

    // A reference, so the Config must live as long as the Merger; merge_with uses both within one
    // call.
    const Config& m_c;
    bool m_deref;
    std::set<std::pair<void*, const go::Type*>> m_visited;
};

}  // namespace

goi::Status merge_with(go::Interface dst, go::Interface src, const Config& config) {
    // The order of the tests decides the message: a destination that is not a pointer is reported
    // even when the source is nil.
    if (!dst.is_nil() && dst.type->kind != Kind::Pointer) return goi::Error(kErrNonPointerArgument);
    if (dst.is_nil() || src.is_nil()) return goi::Error(kErrNilArguments);
    Value vdst;
    // A typed nil pointer passes the nil test above but leaves vdst invalid, so it is reported as
    // an unsupported kind.
    if (dst.data) vdst = {dst.type->elem, dst.data, true, false};
    Kind k = vdst.kind();
    if (k != Kind::Struct && k != Kind::Map && k != Kind::Slice)
        return goi::Error(kErrNotSupported);
    Value vsrc{src.type, copy_bytes(src.type, src.value_ptr()), false, false};
    // One level of pointer is removed from the source, so both S and *S can be merged into *S. A
    // nil pointer leaves no value and panics on the next line.
    if (vsrc.kind() == Kind::Pointer) vsrc = elem(vsrc);
    if (!vsrc.valid()) reflect_panic("reflect: call of reflect.Value.Type on zero Value");
    // Types are equal when they are the same descriptor; two descriptors with the same name and
    // layout do not match.
    if (vdst.type != vsrc.type) return goi::Error(kErrDifferentArgumentsTypes);
    return Merger(config).merge(vdst, vsrc);
}

goi::Status Merge(go::Interface dst, go::Interface src, std::span<const Option> opts) {
    // The pointer check comes before the options run, as in the package.
    if (!dst.is_nil() && dst.type->kind != Kind::Pointer) return goi::Error(kErrNonPointerArgument);
    Config config;
    for (const Option& opt : opts) opt(&config);
    return merge_with(dst, src, config);
}

goi::Status Merge(go::Interface dst, go::Interface src, std::initializer_list<Option> opts) {
    // The span refers to the list's array, which lives until the caller's full expression ends,
    // and so through this call.
    return Merge(dst, src, std::span<const Option>(opts.begin(), opts.size()));
}

}  // namespace corvane::symbols::mergo
