// Run-time descriptors (go::Type) of host types, one per described type for
// the whole process, so that a value host code boxes into an interface has
// the very descriptor scripts compare against (one type world).
//
// How the interpreter comes to use the same descriptors: a type's
// descriptor hangs on its checker type (types::Type::runtime()), and the
// compiler only makes one where none hangs yet. The importer (importer.h)
// hangs these on every type it realises, and attach_predeclared hangs them
// on the universe's types (bool, int, string, error, ...) of a fresh type
// context before anything is compiled. Script-declared types keep the
// compiler's own descriptors.
//
// Thread safety: all functions may be called from any thread.
#pragma once

#include <mutex>
#include <string_view>

#include "interp/bind/type_desc.h"
#include "interp/bind/traits.h"
#include "interp/runtime/type.h"
#include "interp/runtime/value.h"

namespace goi::bind {

// The descriptor of d (made on first use; d must be complete: a host type's
// fields and methods registered).
const go::Type* runtime_type(const TypeDesc* d);

// The descriptor object runtime_type(d) will return, for a named d, maybe
// not filled yet: the importer hangs it on the checker type before it
// realises the types d's methods mention (their signature tokens spell d by
// this address), then fills it with runtime_type(d).
const go::Type* runtime_type_shell(const TypeDesc* d);

// The descriptor of the Go type that C++ type T spells.
template <typename T>
const go::Type* runtime_type_of() {
    static const go::Type* t = runtime_type(type_desc<T>());
    return t;
}

// v boxed into an interface with its Go type.
template <typename T>
go::Interface box(const T& v) {
    return go::Interface::box(runtime_type_of<T>(), &v);
}

// Keeps p (an object on the collector's heap) alive for the rest of the
// process: host functions and descriptors are referenced from tables in
// memory the collector does not scan.
void keep_alive(const void* p);

// The lock under which descriptors (and signature tokens) are made.
std::recursive_mutex& descriptor_mutex();

// A Go string value boxed into an interface.
go::Interface box_string(std::string_view s);

// Go's type string of a descriptor (its name), for messages.
inline std::string_view type_name(const go::Type* t) { return t ? t->name : "nil"; }

}  // namespace goi::bind
