// Interned type descriptions and their Go type strings and sizes.
#include "interp/bind/type_desc.h"

#include <deque>
#include <map>
#include <mutex>
#include <tuple>

namespace goi::bind {

namespace {

// Builds and hands out the descriptions of Go types, and derives their type strings, sizes and
// alignments from them. Constructors take g_mutex, look for an existing description where the kind
// is interned, and otherwise append one to a shared store. Because component types are identified
// by address, basic, composite and function types built from the same parts come back as the same
// pointer. Structs, interfaces with methods and named types get a new description on each call.
// The string, size and align methods walk these descriptions recursively without taking the lock.
std::mutex g_mutex;                // guards the tables below
// A deque, because emplace_back leaves references to existing elements valid. The pointers handed
// out and the addresses used in keys depend on that.
std::deque<TypeDesc> g_descs;      // every description; never freed or moved
// Keyed by kind, first operand, second operand and number: [4]int is (Array, int's description,
// null, 4).
std::map<std::tuple<int, const void*, const void*, std::int64_t>, const TypeDesc*> g_composites;
std::map<std::string, const TypeDesc*> g_by_key;  // funcs and foreign types

// The caller must hold g_mutex. The mutex is not recursive, so nothing that already holds it may
// call a constructor that locks it again.
TypeDesc& fresh() { return g_descs.emplace_back(); }

// Interns pointer, slice, array, map and channel types. What a, b and n mean depends on kind, and
// unused operands must be passed as null or 0 so that equal types give equal keys.
const TypeDesc* composite(TypeDesc::Kind kind, const TypeDesc* a, const TypeDesc* b,
                          std::int64_t n) {
    std::lock_guard lock(g_mutex);
    auto key = std::make_tuple(static_cast<int>(kind), static_cast<const void*>(a),
                               static_cast<const void*>(b), n);
    // Lookup and insertion happen under one lock, so two threads asking for the same new type get
    // a single description.
    if (auto it = g_composites.find(key); it != g_composites.end()) return it->second;
    TypeDesc& d = fresh();
    d.kind = kind;
    switch (kind) {
        case TypeDesc::Kind::Map: d.key = a; d.elem = b; break;
        case TypeDesc::Kind::Array: d.elem = a; d.len = n; break;
        // The direction travels in n, which gives each channel direction its own entry in the
        // table.
        case TypeDesc::Kind::Chan: d.elem = a; d.dir = static_cast<TypeDesc::ChanDir>(n); break;
        default: d.elem = a; break;
    }
    g_composites.emplace(key, &d);
    return &d;
}

const char* basic_name(go::Kind k) {
    switch (k) {
        case go::Kind::Bool: return "bool";
        case go::Kind::Int: return "int";
        case go::Kind::Int8: return "int8";
        case go::Kind::Int16: return "int16";
        case go::Kind::Int32: return "int32";
        case go::Kind::Int64: return "int64";
        case go::Kind::Uint: return "uint";
        case go::Kind::Uint8: return "uint8";
        case go::Kind::Uint16: return "uint16";
        case go::Kind::Uint32: return "uint32";
        case go::Kind::Uint64: return "uint64";
        case go::Kind::Uintptr: return "uintptr";
        case go::Kind::Float32: return "float32";
        case go::Kind::Float64: return "float64";
        case go::Kind::Complex64: return "complex64";
        case go::Kind::Complex128: return "complex128";
        case go::Kind::String: return "string";
        case go::Kind::UnsafePointer: return "unsafe.Pointer";
        default: return "invalid type";
    }
}

// The default covers the 8-byte kinds, among them Int, Uint, Float64, Complex64 and UnsafePointer,
// but also any kind not listed here.
std::size_t basic_size(go::Kind k) {
    switch (k) {
        case go::Kind::Bool: case go::Kind::Int8: case go::Kind::Uint8: return 1;
        case go::Kind::Int16: case go::Kind::Uint16: return 2;
        case go::Kind::Int32: case go::Kind::Uint32: case go::Kind::Float32: return 4;
        case go::Kind::Complex128: case go::Kind::String: return 16;
        default: return 8;
    }
}

std::string params_string(const std::vector<const TypeDesc*>& ps, bool variadic) {
    std::string s;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        if (i) s += ", ";
        // Only a last parameter that is a slice is written with dots: a variadic (string, []int)
        // gives "string, ...int". Otherwise the flag has no effect on the text.
        if (variadic && i + 1 == ps.size() && ps[i]->kind == TypeDesc::Kind::Slice)
            s += "..." + ps[i]->elem->string();
        else
            s += ps[i]->string();
    }
    return s;
}

// Leaves out the word func, so that interface methods can put their name in front. One result
// stands bare and several are parenthesised, as in "(string) (int, error)".
std::string signature_string(const TypeDesc& d) {
    std::string s = "(" + params_string(d.params, d.variadic) + ")";
    if (d.results.size() == 1) s += " " + d.results[0]->string();
    if (d.results.size() > 1) s += " (" + params_string(d.results, false) + ")";
    return s;
}

}  // namespace

// The table is filled once and only read afterwards, so lookups need no lock. Kind 0 and kinds
// above UnsafePointer yield null, and the value must stay below 32 to index the table.
const TypeDesc* basic(go::Kind kind) {
    static TypeDesc* table[32] = {};
    static std::once_flag once;
    std::call_once(once, [] {
        // call_once protects only this table; the lock is still needed because fresh() appends to
        // the store shared with the other constructors.
        std::lock_guard lock(g_mutex);
        for (int k = 1; k <= static_cast<int>(go::Kind::UnsafePointer); ++k) {
            TypeDesc& d = fresh();
            d.kind = TypeDesc::Kind::Basic;
            d.basic = static_cast<go::Kind>(k);
            table[k] = &d;
        }
    });
    return table[static_cast<int>(kind)];
}

const TypeDesc* error_desc() {
    static const TypeDesc* d = [] {
        std::lock_guard lock(g_mutex);
        TypeDesc& e = fresh();
        e.kind = TypeDesc::Kind::Error;
        return &e;
    }();
    return d;
}

// One shared description of the empty interface. Calling interface_of with no methods gives a
// different pointer that prints the same.
const TypeDesc* any_desc() {
    static const TypeDesc* d = [] {
        std::lock_guard lock(g_mutex);
        TypeDesc& e = fresh();
        e.kind = TypeDesc::Kind::Interface;
        return &e;
    }();
    return d;
}

const TypeDesc* pointer_to(const TypeDesc* e) { return composite(TypeDesc::Kind::Pointer, e, nullptr, 0); }
const TypeDesc* slice_of(const TypeDesc* e) { return composite(TypeDesc::Kind::Slice, e, nullptr, 0); }
const TypeDesc* array_of(const TypeDesc* e, std::int64_t n) { return composite(TypeDesc::Kind::Array, e, nullptr, n); }
const TypeDesc* map_of(const TypeDesc* k, const TypeDesc* v) { return composite(TypeDesc::Kind::Map, k, v, 0); }
const TypeDesc* chan_of(const TypeDesc* e, TypeDesc::ChanDir dir) {
    return composite(TypeDesc::Kind::Chan, e, nullptr, static_cast<std::int64_t>(dir));
}

const TypeDesc* func_of(std::vector<const TypeDesc*> params, std::vector<const TypeDesc*> results,
                        bool variadic) {
    // The key spells out the identity of each part by address: a non-variadic func(int) string
    // becomes "F0:<int>|:<string>". It must be built before the vectors are moved from below.
    std::string key = "F" + std::to_string(variadic);
    for (auto* p : params) key += ":" + std::to_string(reinterpret_cast<std::uintptr_t>(p));
    // Separates parameters from results; without it func(int) string and func(int, string) would
    // share a key.
    key += "|";
    for (auto* r : results) key += ":" + std::to_string(reinterpret_cast<std::uintptr_t>(r));
    std::lock_guard lock(g_mutex);
    if (auto it = g_by_key.find(key); it != g_by_key.end()) return it->second;
    TypeDesc& d = fresh();
    d.kind = TypeDesc::Kind::Func;
    d.params = std::move(params);
    d.results = std::move(results);
    d.variadic = variadic;
    g_by_key.emplace(key, &d);
    return &d;
}

const TypeDesc* foreign(const std::string& pkg_path, const std::string& pkg_name,
                        const std::string& name) {
    // The prefix keeps these keys apart from the "F" keys in the same map. The package name is not
    // part of the key, so the first one given for a path and name is kept.
    std::string key = "T" + pkg_path + "." + name;
    std::lock_guard lock(g_mutex);
    if (auto it = g_by_key.find(key); it != g_by_key.end()) return it->second;
    TypeDesc& d = fresh();
    d.kind = TypeDesc::Kind::Foreign;
    d.pkg_path = pkg_path;
    d.pkg_name = pkg_name;
    d.name = name;
    g_by_key.emplace(key, &d);
    return &d;
}

// Not interned: equal field lists passed twice give two distinct descriptions.
const TypeDesc* struct_of(std::vector<FieldDesc> fields) {
    std::lock_guard lock(g_mutex);
    TypeDesc& d = fresh();
    d.kind = TypeDesc::Kind::Struct;
    d.fields = std::move(fields);
    return &d;
}

const TypeDesc* interface_of(std::vector<MethodDesc> methods) {
    std::lock_guard lock(g_mutex);
    TypeDesc& d = fresh();
    d.kind = TypeDesc::Kind::Interface;
    d.methods = std::move(methods);
    return &d;
}

// Makes a new type on each call, even for a repeated name, and returns it mutable so the caller
// can complete it. Until underlying is set, its size is 0 and its alignment 1.
TypeDesc* declare_named(const std::string& pkg_path, const std::string& pkg_name,
                        const std::string& name) {
    std::lock_guard lock(g_mutex);
    TypeDesc& d = fresh();
    d.kind = TypeDesc::Kind::Named;
    d.pkg_path = pkg_path;
    d.pkg_name = pkg_name;
    d.name = name;
    return &d;
}

std::string TypeDesc::string() const {
    switch (kind) {
        case Kind::Basic: return basic_name(basic);
        case Kind::Error: return "error";
        case Kind::Pointer: return "*" + elem->string();
        case Kind::Slice: return "[]" + elem->string();
        case Kind::Array: return "[" + std::to_string(len) + "]" + elem->string();
        case Kind::Map: return "map[" + key->string() + "]" + elem->string();
        case Kind::Chan:
            return (dir == ChanDir::Recv ? "<-chan " : dir == ChanDir::Send ? "chan<- " : "chan ") +
                   elem->string();
        case Kind::Func: return "func" + signature_string(*this);
        case Kind::Interface: {
            if (methods.empty()) return "interface {}";
            std::string s = "interface { ";
            for (std::size_t i = 0; i < methods.size(); ++i) {
                if (i) s += "; ";
                s += methods[i].name + signature_string(*methods[i].signature);
            }
            return s + " }";
        }
        case Kind::Struct: {
            if (fields.empty()) return "struct {}";
            std::string s = "struct { ";
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (i) s += "; ";
                s += fields[i].embedded ? fields[i].type->string()
                                        : fields[i].name + " " + fields[i].type->string();
            }
            return s + " }";
        }
        // Stops at the name and does not descend into underlying, so a type that refers to itself
        // still prints.
        case Kind::Named:
        case Kind::Foreign: return pkg_name + "." + name;
    }
    return "?";
}

std::size_t TypeDesc::size() const {
    switch (kind) {
        case Kind::Basic: return basic_size(basic);
        case Kind::Error: case Kind::Interface: return 16;
        case Kind::Slice: return 24;
        case Kind::Array: return elem->size() * static_cast<std::size_t>(len);
        case Kind::Struct: {
            std::size_t end = 0;
            // Takes the furthest field end, so the order of fields does not matter, then rounds up
            // to the alignment. Fields of 8 bytes at offset 0 and 1 byte at offset 8 end at 9,
            // giving (9 + 7) / 8 * 8 = 16.
            for (const auto& f : fields) end = std::max(end, f.offset + f.type->size());
            std::size_t a = align();
            return (end + a - 1) / a * a;
        }
        case Kind::Named: return underlying ? underlying->size() : 0;
        case Kind::Foreign: return 0;  // known only once realised
        default: return 8;             // pointer, map, chan, func
    }
}

// The result is at least 1, which the division in size() relies on, even for an empty struct or an
// incomplete named type.
std::size_t TypeDesc::align() const {
    switch (kind) {
        // Complex and string values align to their halves rather than their full size: Complex128
        // and String take 16 bytes but align to 8, Complex64 takes 8 and aligns to 4.
        case Kind::Basic: return basic == go::Kind::Complex128 || basic == go::Kind::String ? 8
                                 : basic == go::Kind::Complex64 ? 4 : basic_size(basic);
        case Kind::Array: return elem->align();
        case Kind::Struct: {
            std::size_t a = 1;
            for (const auto& f : fields) a = std::max(a, f.type->align());
            return a;
        }
        case Kind::Named: return underlying ? underlying->align() : 1;
        case Kind::Foreign: return 1;
        default: return 8;
    }
}

}  // namespace goi::bind
