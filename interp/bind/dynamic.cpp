// Method lookup and calls on dynamic types.
#include "interp/bind/dynamic.h"

#include <cstring>

#include "interp/bind/signature.h"
#include "interp/vm/methods.h"

namespace goi::bind {

// Looks up methods on a value's dynamic type by scanning its method table from the start and
// taking the first exported name that matches. The overload with a signature narrows that result,
// and error_text then calls the method it gets.
const go::Method* method_of(const go::Type* t, std::string_view name) {
    if (!t || !t->methods) return nullptr;
    const go::MethodTable* mt = t->methods;
    for (std::int32_t i = 0; i < mt->num_methods; ++i) {
        const go::Method& m = mt->methods[i];
        if (name == m.name && m.pkg_path[0] == '\0') return &m;
    }
    return nullptr;
}

const go::FuncInfo* signature_of(const go::Method* m) {
    return m && m->func ? static_cast<const go::FuncInfo*>(m->func->extra) : nullptr;
}

const go::Method* method_of(const go::Type* t, std::string_view name, const TypeDesc* sig) {
    const go::Method* m = method_of(t, name);
    return has_signature(m, sig) ? m : nullptr;
}

bool assignable(const go::Type* t, const go::Type* target) {
    if (!t || !target) return false;
    // Identity is pointer equality of descriptors; a different concrete target is refused, and an
    // interface target needs no method missing.
    if (t == target) return true;
    if (target->kind != go::Kind::Interface) return false;
    return vm::missing_method(t, target) == nullptr;
}

go::String error_text(const Error& e) {
    static const TypeDesc* sig = func_of({}, {basic(go::Kind::String)});
    const go::Method* m = method_of(e.value.type, "Error", sig);
    // Without an Error method of type func() string, the text falls back to the type's name.
    if (!m) return go::String::from(e.value.type ? e.value.type->name : "<nil>");
    return call_method<go::String>(e.value, m);
}

}  // namespace goi::bind
