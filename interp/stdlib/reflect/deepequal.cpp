// reflect.DeepEqual: Go's deep equality. Cycles end through a set of the
// (address, address, type) triples under comparison; nil and empty slices
// and maps differ; NaN is unequal to itself; funcs are equal only when both
// are nil; pointers, maps and slices equal by identity are equal at once.
#include <cstring>
#include <set>
#include <tuple>

#include "interp/runtime/map.h"
#include "interp/stdlib/reflect/numeric.h"
#include "interp/stdlib/reflect/type.h"

namespace goi::stdlib::reflect {

namespace {

using Visit = std::tuple<const void*, const void*, const Type*>;

bool hard(Kind k) {
    return k == Kind::Map || k == Kind::Slice || k == Kind::Pointer || k == Kind::Interface;
}

// Pairs still to compare. The walk keeps its own stack, so a long linked
// structure needs no deep C++ recursion; the answer does not depend on the
// order in which pairs are compared.
using Work = GcVector<std::pair<Value, Value>>;

// Compares the pair's own bytes and queues its parts; false when they differ.
bool step(const Value& x, const Value& y, std::set<Visit>& seen, Work& work) {
    if (!x.valid() || !y.valid()) return x.valid() == y.valid();
    if (x.typ != y.typ) return false;
    const Type* t = x.typ;
    const void* p = x.data();
    const void* q = y.data();
    if (hard(t->kind)) {
        // Identity of the referenced memory: for interfaces the value's own
        // addresses (only addressable ones can form cycles).
        const void* a = t->kind == Kind::Interface ? p : *static_cast<const void* const*>(p);
        const void* b = t->kind == Kind::Interface ? q : *static_cast<const void* const*>(q);
        if (t->kind != Kind::Interface || ((x.flag & kAddr) && (y.flag & kAddr))) {
            if (a > b) std::swap(a, b);
            Visit v{a, b, t};
            if (seen.count(v)) return true;
            seen.insert(v);
        }
    }
    switch (t->kind) {
        case Kind::Array:
            for (std::int64_t i = 0; i < t->len; ++i) work.emplace_back(index(x, i), index(y, i));
            return true;
        case Kind::Slice: {
            auto* a = static_cast<const go::Slice<char>*>(p);
            auto* b = static_cast<const go::Slice<char>*>(q);
            if ((a->ptr == nullptr) != (b->ptr == nullptr)) return false;
            if (a->len != b->len) return false;
            if (a->ptr == b->ptr) return true;
            for (std::int64_t i = 0; i < a->len; ++i) work.emplace_back(index(x, i), index(y, i));
            return true;
        }
        case Kind::Interface: {
            auto* a = static_cast<const go::Interface*>(p);
            auto* b = static_cast<const go::Interface*>(q);
            if (a->is_nil() || b->is_nil()) return a->is_nil() == b->is_nil();
            work.emplace_back(elem(x), elem(y));
            return true;
        }
        case Kind::Pointer: {
            void* a = *static_cast<void* const*>(p);
            void* b = *static_cast<void* const*>(q);
            if (a == b) return true;
            work.emplace_back(elem(x), elem(y));
            return true;
        }
        case Kind::Struct: {
            const go::StructInfo* info = struct_info(t);
            for (std::int32_t i = 0; i < info->num_fields; ++i)
                work.emplace_back(field(x, i), field(y, i));
            return true;
        }
        case Kind::Map: {
            go::Map a = *static_cast<const go::Map*>(p);
            go::Map b = *static_cast<const go::Map*>(q);
            if ((a == nullptr) != (b == nullptr)) return false;
            if (go::map_len(a) != go::map_len(b)) return false;
            if (a == b) return true;
            go::MapIter it;
            go::map_iter_init(&it, a);
            while (go::map_iter_next(&it)) {
                const void* other = go::map_lookup(b, it.key);
                if (!other) return false;
                work.emplace_back(value_of_bytes(t->elem, it.value),
                                  value_of_bytes(t->elem, other));
            }
            return true;
        }
        case Kind::Func:
            return *static_cast<void* const*>(p) == nullptr &&
                   *static_cast<void* const*>(q) == nullptr;
        case Kind::Float32:
        case Kind::Float64:
            return load_float(t, p) == load_float(t, q);
        case Kind::Complex64:
        case Kind::Complex128:
            return load_complex(t, p) == load_complex(t, q);
        case Kind::String:
            return *static_cast<const go::String*>(p) == *static_cast<const go::String*>(q);
        default:
            return t->size == 0 || std::memcmp(p, q, t->size) == 0;
    }
}

}  // namespace

bool deep_equal(const Value& x, const Value& y) {
    std::set<Visit> seen;
    Work work;
    work.emplace_back(x, y);
    while (!work.empty()) {
        auto [a, b] = work.back();
        work.pop_back();
        if (!step(a, b, seen, work)) return false;
    }
    return true;
}

}  // namespace goi::stdlib::reflect
