// Run-time type descriptors (go::Type) made from the checker's types. Each
// checker type gets one descriptor, attached through its runtime() slot, so
// identical types share a descriptor and type identity at run time is a
// pointer comparison. Descriptors live on the collector's heap for as long as
// any code or value refers to them.
#pragma once

#include <string>
#include <vector>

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
};

}  // namespace goi::compile
