// Run-time type descriptors (go::Type) made from the checker's types. Each
// checker type gets one descriptor, attached through its runtime() slot, so
// identical types share a descriptor and type identity at run time is a
// pointer comparison. Descriptors live on the collector's heap for as long as
// any code or value refers to them.
#pragma once

#include <string>
#include <vector>

#include "interp/runtime/heap.h"

#include "interp/runtime/type.h"
#include "interp/types/context.h"
#include "interp/types/lookup.h"
#include "interp/vm/function.h"

namespace goi::compile {

// Supplies the functions of method tables: for a dynamic type t (a defined
// type or a pointer to one, or a struct with promoted methods) and one entry
// of its method set, the function that takes the interface's data word as
// its receiver (see vm/methods.h).
class MethodSource {
public:
    virtual ~MethodSource() = default;
    virtual const vm::Function* method_entry(const types::Type* t, const types::Selection& sel) = 0;
};

// Unnamed composite types (pointer, slice, array, map, chan, func, struct) by their
// components' descriptors: reflect's PtrTo, New, SliceOf, FuncOf, method
// types ... hand out the descriptor compiled code uses (with its method
// set) when the program has one. Held weakly; the last one made wins.
struct CompositeKey {
    go::Kind kind = go::Kind::Invalid;
    const go::Type* elem = nullptr;     // pointer, slice, array, chan, map value
    const go::Type* key = nullptr;      // map key
    std::int64_t len = 0;               // array length; chan: 1 recv, 2 send, 3 both
    const go::FuncInfo* func = nullptr; // func: parameters and results
    const go::StructInfo* fields = nullptr;  // struct: names, types, tags, packages
};
std::string composite_key(const CompositeKey& k);
const go::Type* compiled_composite(const CompositeKey& k);
// Records t, an unnamed composite descriptor (chan_dir as in CompositeKey::len
// for channels), for compiled_composite; other kinds are ignored. Makers of
// descriptors (this compiler, the host bindings) call it for each they make.
void record_composite(const go::Type* t, std::int64_t chan_dir = 3);

class TypeDescriptors {
public:
    TypeDescriptors(types::TypeContext& ctx, MethodSource& methods);

    // The descriptor of t (made on first use). t must have a size (no type
    // parameters left).
    const go::Type* get(const types::Type* t);

    // Builds the method tables of descriptors made since the last call (the
    // method functions may need descriptors themselves, so tables come last).
    void finish_methods();

    // The token standing for signature sig in method tables (Method::func,
    // InterfaceMethod::func): identical signatures share one.
    const go::Type* token(const types::Type* sig);

private:
    std::string key(const types::Type* t);
    go::Type* make(const types::Type* t);

    types::TypeContext& m_ctx;
    MethodSource& m_methods;
    std::vector<std::pair<const types::Type*, go::Type*>> m_pending_methods;
    // Pointer descriptors made only for host lookups (finish_methods): no
    // compiled code refers to them, so this scanned list keeps them alive as
    // long as the compiler.
    std::vector<const go::Type*, go::GcAllocator<const go::Type*>> m_lookup_pointers;
};

}  // namespace goi::compile
