// Go's linux/amd64 layout of values.
#include "interp/types/sizes.h"

#include "interp/types/object.h"

namespace goi::types {

namespace {

// Computes the size and alignment of a type by walking its structure. The public functions enter
// through layout, which answers from the cache held in the type or asks compute, and compute comes
// back to layout for element, field and underlying types, with depth counting the nesting. A size
// of -1 means no layout and spreads outwards, so an array or struct holding such a part has none
// either. field_offsets runs the struct walk directly, because the cache holds no offsets.
constexpr std::int64_t kWord = 8;

// Rounds x up to a multiple of a, which must be positive: x = 9 and a = 8 give 16 / 8 * 8 = 16,
// while x = 8 gives 15 / 8 * 8 = 8.
std::int64_t round_up(std::int64_t x, std::int64_t a) { return (x + a - 1) / a * a; }

struct Layout {
    std::int64_t size;
    std::int64_t align;
};

Layout basic_layout(BasicKind k) {
    switch (k) {
        case BasicKind::Bool:
        case BasicKind::Int8:
        case BasicKind::Uint8:
            return {1, 1};
        case BasicKind::Int16:
        case BasicKind::Uint16:
            return {2, 2};
        case BasicKind::Int32:
        case BasicKind::Uint32:
        case BasicKind::Float32:
            return {4, 4};
        case BasicKind::Complex64:
            return {8, 4};
        case BasicKind::Complex128:
            return {16, 8};
        case BasicKind::String:
            return {16, 8};
        case BasicKind::Int:
        case BasicKind::Int64:
        case BasicKind::Uint:
        case BasicKind::Uint64:
        case BasicKind::Uintptr:
        case BasicKind::Float64:
        case BasicKind::UnsafePointer:
            return {8, 8};
        default:
            return {-1, 1};
    }
}

Layout layout(const Type* t, int depth);

// Places the fields in declaration order. For fields int8, int64, int8 the offsets are 0, 8 and
// 16, off ends at 17, and rounding to the alignment 8 gives size 24.
Layout struct_layout(const Struct* s, int depth, std::vector<std::int64_t>* offsets) {
    std::int64_t off = 0, align = 1, last = 0;
    for (Var* f : s->fields()) {
        Layout l = layout(f->type(), depth + 1);
        // On this early exit offsets keeps the entries pushed so far, so it can be shorter than
        // the field list.
        if (l.size < 0) return {-1, 1};
        off = round_up(off, l.align);
        if (offsets) offsets->push_back(off);
        if (off > INT64_MAX - l.size) return {-1, 1};
        off += l.size;
        last = l.size;
        if (l.align > align) align = l.align;
    }
    // Keeps the address of a trailing zero-size field inside the struct: int32 followed by
    // struct{} ends at 4, grows to 5 and rounds to 8. A struct of nothing but zero-size fields has
    // off 0 and stays at size 0.
    if (off > 0 && !s->fields().empty() && last == 0) off++;
    return {round_up(off, align), align};
}

Layout compute(const Type* t, int depth) {
    switch (t->kind()) {
        case TypeKind::Basic:
            return basic_layout(t->as<Basic>()->basic_kind());
        case TypeKind::Pointer:
        case TypeKind::Map:
        case TypeKind::Chan:
        case TypeKind::Signature:
            return {kWord, kWord};
        case TypeKind::Slice:
            return {3 * kWord, kWord};
        case TypeKind::Interface:
            return {2 * kWord, kWord};
        case TypeKind::Array: {
            const Array* a = t->as<Array>();
            Layout e = layout(a->elem(), depth + 1);
            if (e.size < 0) return {-1, 1};
            // Dividing tests for overflow without overflowing. The test on e.size also avoids a
            // division by zero for arrays of zero-size elements.
            if (e.size > 0 && a->len() > INT64_MAX / e.size) return {-1, e.align};
            return {e.size * a->len(), e.align};
        }
        case TypeKind::Struct:
            return struct_layout(t->as<Struct>(), depth, nullptr);
        case TypeKind::Named: {
            const Type* u = t->underlying();
            // A named type whose underlying type is unset or is itself has nothing to measure.
            if (!u || u == t) return {-1, 1};
            return layout(u, depth + 1);
        }
        default:
            return {-1, 1};
    }
}

Layout layout(const Type* t, int depth) {
    if (!t || depth > 1000) return {-1, 1};  // invalid recursive types have no size
    // A pair of -1 values means that nothing has been cached yet.
    if (t->cached_size() != -1 || t->cached_align() != -1) return {t->cached_size(), t->cached_align()};
    Layout l = compute(t, depth);
    // Failures are not cached, since they can depend on the depth of this walk or on an underlying
    // type that is not set yet.
    if (l.size >= 0) t->cache_layout(l.size, l.align);
    return l;
}

}  // namespace

std::int64_t size_of(const Type* t) { return layout(t, 0).size; }

std::int64_t align_of(const Type* t) { return layout(t, 0).align; }

std::vector<std::int64_t> field_offsets(const Struct* s) {
    std::vector<std::int64_t> offs;
    struct_layout(s, 0, &offs);
    return offs;
}

}  // namespace goi::types
