// Underlying types, interface method lookup and the lazy expansion of
// generic instances.
#include "interp/types/type.h"

#include "interp/types/context.h"
#include "interp/types/object.h"

namespace goi::types {

// The result can be null, for a Named type still being declared or a type parameter with no
// constraint yet, so callers test it first, as basic_info() does.
const Type* Type::underlying() const {
    switch (m_kind) {
        case TypeKind::Named:
            return static_cast<const Named*>(this)->resolved_underlying();
        case TypeKind::TypeParam:
            return static_cast<const TypeParam*>(this)->constraint();
        default:
            return this;
    }
}

void Interface::init(std::vector<Func*> explicit_methods, std::vector<const Type*> embeddeds,
                     std::vector<Func*> methods, bool all_types, std::vector<Term> terms,
                     bool comparable) {
    m_explicit = std::move(explicit_methods);
    m_embeddeds = std::move(embeddeds);
    m_methods = std::move(methods);
    m_all_types = all_types;
    m_terms = std::move(terms);
    m_comparable = comparable;
}

Func* Interface::lookup(std::string_view name, const Package* pkg) const {
    for (Func* m : m_methods)
        if (m->same_id(name, pkg)) return m;
    return nullptr;
}

const Type* Named::resolved_underlying() const {
    if (!m_underlying && m_origin && m_ctx) {
        const Type* ou = m_origin->resolved_underlying();
        // The origin is not resolved yet; nothing is cached, so a later call tries again.
        if (!ou) return nullptr;
        // Guard against an instance whose expansion refers to itself.
        m_underlying = m_ctx->invalid();
        // With origin parameters [T] and m_targs [int], struct{v T} becomes struct{v int}. This
        // replaces the placeholder, which a nested call on this instance would have returned
        // instead of recursing without end.
        m_underlying = m_ctx->subst(ou, m_origin->type_params(), m_targs);
    }
    return m_underlying;
}

// An instance shares its origin's Func objects, so methods added to the origin later show up here
// too.
const std::vector<Func*>& Named::methods() const { return m_origin ? m_origin->methods() : m_methods; }

const std::vector<TypeParam*>& Named::type_params() const {
    return m_origin ? m_origin->type_params() : m_tparams;
}

// Finds declared methods only, not those promoted from embedded fields.
Func* Named::lookup_method(std::string_view name, const Package* pkg) const {
    for (Func* m : methods())
        if (m->same_id(name, pkg)) return m;
    return nullptr;
}

}  // namespace goi::types
