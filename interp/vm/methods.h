// Method lookup behind interface calls and assertions to interface types.
//
// A type's methods are its descriptor's MethodTable (type.h), sorted by name
// then package path; Method::fn is a vm::Function. A function reached through
// an interface takes the interface's data word as its receiver (one slot):
// for a pointer-shaped dynamic type that is the value itself, for any other
// type a pointer to the boxed copy, so the maker of the table puts there a
// small wrapper that loads the value and calls the value-receiver method.
//
// Call sites cache the last (type, function) pair they saw, so the table is
// searched only when a site meets a new dynamic type.
//
// Threads: all functions are thread-safe (tables are immutable once
// installed; caches are replaced atomically).
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "interp/runtime/itab.h"
#include "interp/runtime/type.h"
#include "interp/vm/function.h"

namespace goi::vm {

// The method of t named name (pkg_path "" for exported names), or nullptr.
const Function* find_method(const go::Type* t, std::string_view name,
                            std::string_view pkg_path = "");

// The first method of the interface type iface (Type::extra is its
// InterfaceInfo) that t lacks, or nullptr when t implements iface (through
// the runtime's itab cache).
const char* missing_method(const go::Type* t, const go::Type* iface);

// One (type, function) pair a call site saw last.
struct MethodCacheEntry {
    const go::Type* type;
    const Function* fn;
};

// The operand of CallIface: the method (by the interface's itab slot, or by
// name when iface is null) and the site's cache.
struct MethodSite {
    const char* name;
    const char* pkg_path;
    const go::Type* iface = nullptr;  // the static interface type, when known
    std::int32_t index = 0;           // the method's position in iface's sorted set
    std::atomic<const MethodCacheEntry*> cache;  // sites by name: the last type seen
    // Sites with an interface type: the itabs of the last two dynamic types
    // (immutable runtime objects, so a miss allocates nothing; two entries
    // keep a site that alternates between two types on the fast path).
    std::atomic<const go::Itab*> itabs[2] = {};
    std::atomic<std::uint32_t> victim{0};  // which entry the next miss replaces
};
// A site calling method index of the interface type iface (the compiler's
// form: found through the runtime's itab of the dynamic type).
MethodSite* new_method_site(const go::Type* iface, std::int32_t index);
// A site calling a method by name (host code, tests).
MethodSite* new_method_site(const char* name, const char* pkg_path = "");

// The operand of TypeAssert and IfaceAssert.
struct AssertSite {
    const go::Type* source;   // the operand's static interface type (named in messages)
    const go::Type* target;   // the asserted type (concrete, or an interface)
};
AssertSite* new_assert_site(const go::Type* source, const go::Type* target);

// The method for a site and dynamic type, through the site's cache; nullptr
// when t lacks it.
const Function* resolve_method_slow(MethodSite* site, const go::Type* t);
inline const Function* resolve_method(MethodSite* site, const go::Type* t) {
    if (site->iface) {
        for (const auto& slot : site->itabs) {
            const go::Itab* it = slot.load(std::memory_order_acquire);
            if (it && it->type == t) return static_cast<const Function*>(it->fns[site->index]);
        }
        return resolve_method_slow(site, t);
    }
    const MethodCacheEntry* e = site->cache.load(std::memory_order_acquire);
    if (e && e->type == t) return e->fn;
    return resolve_method_slow(site, t);
}

// Builds a MethodTable (on the collector's heap, sorted) from n methods;
// for makers of descriptors that have no table of their own yet.
const go::MethodTable* make_method_table(const go::Method* methods, std::int32_t n);

}  // namespace goi::vm
