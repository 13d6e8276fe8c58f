// Hash and equality for every comparable kind, driven by the type descriptor,
// and the byte hash under strings and map keys.
//
// Go rules followed: +0 and -0 are equal and hash alike; NaN is unequal to
// everything, itself included, and hashes randomly (so NaN map keys never
// collide into one entry); struct comparison skips blank (_) fields; two
// interfaces are equal when their dynamic types are identical and the values
// are equal, and comparing or hashing an uncomparable dynamic type panics.
#include <cmath>
#include <cstring>
#include <random>

#include "interp/runtime/errors.h"
#include "interp/runtime/hash_impl.h"
#include "interp/runtime/rand.h"
#include "interp/runtime/strings.h"
#include "interp/runtime/type.h"
#include "interp/runtime/value.h"

namespace go {

// Chooses hash and equality functions for a type by its kind and runs them through its descriptor.
// install_hash_equal stores two function pointers, which type_equal and type_hash call; arrays,
// structs and interfaces recurse through the pointers of their element, field or dynamic type. An
// element or field type must therefore be installed before the array or struct that holds it. A
// null pointer marks an uncomparable type and makes the caller raise. Composite hashes pass each
// part's result on as the next part's seed, so order counts. The random source for NaN keeps its
// state per thread and needs no lock.
std::uint64_t fastrand64() {
    thread_local std::uint64_t state = [] {
        std::random_device rd;
        std::uint64_t s = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
        return s | 1;
    }();
    // wyrand step: an additive Weyl sequence through a multiply-fold.
    state += 0xa0761d6478bd642fULL;
    unsigned __int128 r = static_cast<unsigned __int128>(state) * (state ^ 0xe7037ed1a0b428dbULL);
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

namespace {

using hash_impl::hash_word;
using hash_impl::kK0;
using hash_impl::kK1;
using hash_impl::kK2;
using hash_impl::kK3;
using hash_impl::mix;

// Goes through memcpy because p may have any alignment; a direct 64-bit load through a cast
// pointer would be undefined.
inline std::uint64_t read64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline std::uint64_t read32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// --- equality and hash per kind -------------------------------------------

template <typename T>
bool eq_mem(const Type*, const void* p, const void* q) {
    T a, b;
    std::memcpy(&a, p, sizeof(T));
    std::memcpy(&b, q, sizeof(T));
    return a == b;
}

template <typename T>
std::uint64_t hash_mem(const Type*, const void* p, std::uint64_t seed) {
    T a;
    std::memcpy(&a, p, sizeof(T));
    // T is unsigned in every installation, so values are zero-extended: an int8 of -1 is hashed as
    // 255. Code that calls hash_word directly for the same key must widen it the same way.
    return hash_word(static_cast<std::uint64_t>(a), seed);
}

// Valid only for regular memory, where equal values have identical bytes: no padding, floats,
// strings or blank fields.
bool eq_bytes(const Type* t, const void* p, const void* q) { return std::memcmp(p, q, t->size) == 0; }
std::uint64_t hash_bytes(const Type* t, const void* p, std::uint64_t seed) {
    return mem_hash(p, t->size, seed);
}

template <typename F>
bool eq_float(const Type*, const void* p, const void* q) {
    F a, b;
    std::memcpy(&a, p, sizeof(F));
    std::memcpy(&b, q, sizeof(F));
    return a == b;
}

template <typename F>
std::uint64_t float_hash(F f, std::uint64_t seed) {
    if (f == 0) return hash_word(0, seed);  // +0 and -0
    if (f != f) return hash_word(fastrand64(), seed);  // NaN: random
    // Widening a float to double is exact, so equal floats still give equal bits.
    double d = static_cast<double>(f);
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return hash_word(bits, seed);
}

template <typename F>
std::uint64_t hash_float(const Type*, const void* p, std::uint64_t seed) {
    F a;
    std::memcpy(&a, p, sizeof(F));
    return float_hash(a, seed);
}

template <typename F>
bool eq_complex(const Type*, const void* p, const void* q) {
    F a[2], b[2];
    std::memcpy(a, p, sizeof a);
    std::memcpy(b, q, sizeof b);
    return a[0] == b[0] && a[1] == b[1];
}

template <typename F>
std::uint64_t hash_complex(const Type*, const void* p, std::uint64_t seed) {
    F a[2];
    std::memcpy(a, p, sizeof a);
    // The real part's hash seeds the imaginary part's, so swapping the parts of 1+2i gives a
    // different chain.
    return float_hash(a[1], float_hash(a[0], seed));
}

bool eq_string(const Type*, const void* p, const void* q) {
    return equal(*static_cast<const String*>(p), *static_cast<const String*>(q));
}

std::uint64_t hash_string(const Type*, const void* p, std::uint64_t seed) {
    return string_hash(*static_cast<const String*>(p), seed);
}

bool eq_interface(const Type*, const void* p, const void* q) {
    const auto* a = static_cast<const Interface*>(p);
    const auto* b = static_cast<const Interface*>(q);
    // Type identity is pointer identity, so one Go type must have one descriptor. This test comes
    // before the check for a missing equal function, so values of different types compare unequal
    // even when one is uncomparable.
    if (a->type != b->type) return false;
    if (!a->type) return true;
    const Type* t = a->type;
    if (!t->equal) raise(ErrorCode::UncomparableCompare, {t->name});
    return t->equal(t, a->value_ptr(), b->value_ptr());
}

std::uint64_t hash_interface(const Type*, const void* p, std::uint64_t seed) {
    const auto* a = static_cast<const Interface*>(p);
    if (!a->type) return hash_word(0, seed ^ kK0);
    const Type* t = a->type;
    if (!t->hash) raise(ErrorCode::UnhashableHash, {t->name});
    // The dynamic type is not mixed in: an int32 7 and an int64 7 held in interfaces hash alike
    // and are told apart by eq_interface. The changed seed separates an interface's hash from that
    // of the bare value.
    return t->hash(t, a->value_ptr(), seed ^ kK0);
}

bool eq_array(const Type* t, const void* p, const void* q) {
    const Type* e = t->elem;
    auto* a = static_cast<const std::uint8_t*>(p);
    auto* b = static_cast<const std::uint8_t*>(q);
    // A zero-length array runs no iteration and is equal to any other of its type. Elements lie
    // e->size apart with no gap.
    for (std::int64_t i = 0; i < t->len; ++i)
        if (!e->equal(e, a + i * e->size, b + i * e->size)) return false;
    return true;
}

std::uint64_t hash_array(const Type* t, const void* p, std::uint64_t seed) {
    const Type* e = t->elem;
    auto* a = static_cast<const std::uint8_t*>(p);
    std::uint64_t h = seed;
    for (std::int64_t i = 0; i < t->len; ++i) h = e->hash(e, a + i * e->size, h);
    return h;
}

// Matches exactly "_", not "_x". The second character is read only when the first is an
// underscore, so an empty name is not read past its end.
bool blank(const FieldInfo& f) { return f.name[0] == '_' && f.name[1] == 0; }

bool eq_struct(const Type* t, const void* p, const void* q) {
    const auto* info = static_cast<const StructInfo*>(t->extra);
    auto* a = static_cast<const std::uint8_t*>(p);
    auto* b = static_cast<const std::uint8_t*>(q);
    // Fields are compared in order and the first difference ends the loop, so a later interface
    // field with an uncomparable value raises only if all fields before it were equal.
    for (std::int32_t i = 0; i < info->num_fields; ++i) {
        const FieldInfo& f = info->fields[i];
        if (blank(f)) continue;
        if (!f.type->equal(f.type, a + f.offset, b + f.offset)) return false;
    }
    return true;
}

std::uint64_t hash_struct(const Type* t, const void* p, std::uint64_t seed) {
    const auto* info = static_cast<const StructInfo*>(t->extra);
    auto* a = static_cast<const std::uint8_t*>(p);
    std::uint64_t h = seed;
    for (std::int32_t i = 0; i < info->num_fields; ++i) {
        const FieldInfo& f = info->fields[i];
        // Must skip the same fields as eq_struct; otherwise two structs that differ only in a
        // blank field would be equal but hash differently.
        if (blank(f)) continue;
        h = f.type->hash(f.type, a + f.offset, h);
    }
    return h;
}

// Sizes of one machine word or less that are a power of two use a single load, whatever the kind:
// [2]int32 is compared as one uint64, while the 12 bytes of [3]int32 go to memcmp. The flag lets
// enclosing arrays and structs qualify in turn.
void install_regular(Type* t) {
    t->flags |= kRegularMem;
    switch (t->size) {
    case 1: t->equal = eq_mem<std::uint8_t>; t->hash = hash_mem<std::uint8_t>; return;
    case 2: t->equal = eq_mem<std::uint16_t>; t->hash = hash_mem<std::uint16_t>; return;
    case 4: t->equal = eq_mem<std::uint32_t>; t->hash = hash_mem<std::uint32_t>; return;
    case 8: t->equal = eq_mem<std::uint64_t>; t->hash = hash_mem<std::uint64_t>; return;
    default: t->equal = eq_bytes; t->hash = hash_bytes; return;
    }
}

}  // namespace

std::uint64_t mem_hash(const void* data, std::size_t n, std::uint64_t seed) {
    auto* p = static_cast<const std::uint8_t*>(data);
    std::uint64_t h = seed ^ mix(n ^ kK0, kK1);
    std::uint64_t a = 0, b = 0;
    std::size_t len = n;
    // Strictly more than 16, so a non-empty input always leaves 1 to 16 bytes for the tail. With n
    // = 40 the loop runs twice and leaves 8.
    while (len > 16) {
        h = mix(read64(p) ^ kK1, read64(p + 8) ^ h);
        p += 16;
        len -= 16;
    }
    // The two reads may overlap, which covers every length without leaving the buffer: 11
    // remaining bytes are read as bytes 0 to 7 and 3 to 10.
    if (len > 8) {
        a = read64(p);
        b = read64(p + len - 8);
    } else if (len >= 4) {
        a = read32(p);
        b = read32(p + len - 4);
    } else if (len > 0) {
        // For 1 to 3 bytes the first, middle and last are taken, repeating some: one byte gives
        // p[0] three times, two give p[0], p[1], p[1]. Mixing in n keeps "a" and "aa" apart.
        a = (static_cast<std::uint64_t>(p[0]) << 16) | (static_cast<std::uint64_t>(p[len / 2]) << 8) |
            p[len - 1];
    }
    return mix(mix(a ^ kK1, b ^ h ^ kK2), n ^ kK3);
}

std::uint64_t string_hash(String s, std::uint64_t seed) {
    // With a length of 0 mem_hash reads no memory, so the pointer does not matter.
    return mem_hash(s.ptr, static_cast<std::size_t>(s.len), seed);
}

void install_hash_equal(Type* t) {
    // Starts out as uncomparable, so every early return below leaves null functions and no
    // kComparable flag. Other flags, such as kNamed, are kept.
    t->hash = nullptr;
    t->equal = nullptr;
    t->flags &= static_cast<std::uint8_t>(~(kRegularMem | kComparable));
    switch (t->kind) {
    case Kind::Bool: case Kind::Int: case Kind::Int8: case Kind::Int16: case Kind::Int32:
    case Kind::Int64: case Kind::Uint: case Kind::Uint8: case Kind::Uint16: case Kind::Uint32:
    case Kind::Uint64: case Kind::Uintptr: case Kind::Pointer: case Kind::Chan:
    case Kind::UnsafePointer:
        install_regular(t);
        break;
    case Kind::Float32: t->equal = eq_float<float>; t->hash = hash_float<float>; break;
    case Kind::Float64: t->equal = eq_float<double>; t->hash = hash_float<double>; break;
    case Kind::Complex64: t->equal = eq_complex<float>; t->hash = hash_complex<float>; break;
    case Kind::Complex128: t->equal = eq_complex<double>; t->hash = hash_complex<double>; break;
    case Kind::String: t->equal = eq_string; t->hash = hash_string; break;
    case Kind::Interface: t->equal = eq_interface; t->hash = hash_interface; break;
    case Kind::Array:
        if (!t->elem || !t->elem->equal) return;
        if (t->elem->flags & kRegularMem) {
            install_regular(t);
        } else {
            t->equal = eq_array;
            t->hash = hash_array;
        }
        break;
    case Kind::Struct: {
        const auto* info = static_cast<const StructInfo*>(t->extra);
        std::size_t end = 0;
        bool regular = true;
        for (std::int32_t i = 0; info && i < info->num_fields; ++i) {
            const FieldInfo& f = info->fields[i];
            if (!f.type->equal) return;  // uncomparable field
            // An offset beyond the end of the previous field means padding, whose bytes must not
            // take part: in {int8, int64} the second field starts at 8 while end is 1.
            if (!(f.type->flags & kRegularMem) || f.offset != end || blank(f)) regular = false;
            end = f.offset + f.type->size;
        }
        // Comparing end with the size catches padding after the last field: {int64, int8} ends at
        // 9 but occupies 16. An empty struct passes with both at 0 and compares zero bytes.
        if (regular && end == t->size) {
            install_regular(t);
        } else {
            t->equal = eq_struct;
            t->hash = hash_struct;
        }
        break;
    }
    default:
        return;  // slices, maps, funcs: not comparable
    }
    t->flags |= kComparable;
}

std::uint64_t type_hash(const Type* t, const void* p, std::uint64_t seed) {
    if (!t->hash) raise(ErrorCode::UnhashableHash, {t->name});
    return t->hash(t, p, seed);
}

bool type_equal(const Type* t, const void* p, const void* q) {
    if (!t->equal) raise(ErrorCode::UncomparableCompare, {t->name});
    return t->equal(t, p, q);
}

}  // namespace go
