// Interface method tables ("itabs"): for a dynamic type T and an interface
// type I, the functions of T's methods in I's method order, so that a call
// through an interface is an indexed load. Built on first use by one merge
// walk over both sorted method lists, then cached on T (lock-free list), so
// later lookups compare a few pointers. Compiled call sites may cache the
// itab of the last dynamic type they saw on top of this.
//
// Descriptors passed here must live where the collector looks (go::alloc,
// uncollectable or static memory, or a stack), as the makers' do: the itabs
// hang off them on the collected heap.
//
// Also the type-assertion panics with Go's texts.
#pragma once

#include <cstdint>

#include "interp/runtime/type.h"

namespace go {

struct Itab {
    const Type* iface = nullptr;   // the interface type (Kind::Interface, InterfaceInfo in extra)
    const Type* type = nullptr;    // the dynamic type
    const Itab* next = nullptr;    // next in type->itab_cache
    const char* missing = nullptr; // non-null: T does not implement I; the first missing method
    std::int32_t num_methods = 0;
    const void* const* fns = nullptr;  // Method::fn per interface method, in I's order
};

// The itab of t for iface; never null for non-null t (check missing). Thread-safe.
const Itab* get_itab(const Type* iface, const Type* t);

// t implements iface (t == nullptr: false).
bool implements(const Type* iface, const Type* t);

// A failed x.(want) where x has static (interface) type `iface` and dynamic
// type `have` (nullptr for a nil x). For an interface `want`, the missing
// method is looked up. Raises the *runtime.TypeAssertionError panic.
[[noreturn]] void raise_assertion(const Type* iface, const Type* have, const Type* want);

}  // namespace go
