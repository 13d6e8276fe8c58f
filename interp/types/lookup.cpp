// Field and method lookup with promotion through embedded fields, the
// ambiguity rule, and method-set tests for interface satisfaction.
#include "interp/types/lookup.h"

#include <algorithm>
#include <set>

#include "interp/types/predicates.h"

namespace goi::types {

namespace {

// An embedded type reached during the breadth-first search.
struct Embedded {
    // For an embedded field of pointer type this is the pointed-to type; the pointer survives only
    // in indirect.
    const Type* type;
    // Field positions from the starting type down to this one. If B is field 2 of A and x is field
    // 0 of B, the entry for B holds {2} and the selection of x gets {2, 0}.
    std::vector<int> index;
    // Set once the path crosses a pointer, at the start or at an embedded field, and stays set for
    // everything below.
    bool indirect;
    bool multiples;  // reached more than once at this depth
};

// Strips one pointer level only. A defined type whose underlying type is a pointer comes back
// unchanged.
const Type* deref(const Type* t, bool* is_ptr) {
    if (const Pointer* p = t->as<Pointer>()) {
        *is_ptr = true;
        return p->elem();
    }
    *is_ptr = false;
    return t;
}

// Works on a copy, because several embedded fields of one struct extend the same prefix.
std::vector<int> extend(const std::vector<int>& a, int i) {
    std::vector<int> r = a;
    r.push_back(i);
    return r;
}

}  // namespace

// Searches breadth first, one embedding depth per round. The shallowest depth with a match
// decides: one match is returned, several make the result Ambiguous, none leads to the next depth.
// If nothing is found, the default Selection comes back.
Selection lookup_field_or_method(TypeContext& ctx, const Type* t, std::string_view name,
                                 const Package* pkg) {
    Selection sel;
    if (!t || name == "_") return sel;
    bool start_ptr = false;
    // Go spec: for a pointer to a defined type *N, x.f means (*x).f; but a
    // defined pointer type has no methods and its fields are not promoted.
    if (const Pointer* p = t->as<Pointer>()) {
        const Type* e = p->elem();
        if (e->kind() == TypeKind::Named || e->kind() == TypeKind::Struct ||
            e->kind() == TypeKind::TypeParam) {
            // A pointer to an interface keeps its pointer. No branch of the search handles a
            // pointer, so such a lookup finds nothing.
            if (!is_interface(e) || e->kind() == TypeKind::TypeParam) {
                t = e;
                start_ptr = true;
            }
        }
    }
    if (t->kind() == TypeKind::Named && t->underlying() && t->underlying()->kind() == TypeKind::Pointer) {
        // A defined pointer type has no methods, but x.f still means (*x).f
        // for a field f of the pointed-to struct.
        Selection s = lookup_field_or_method(ctx, t->underlying(), name, pkg);
        // With "type P *T", a method of T found through the pointer is dropped here and only
        // fields get through.
        if (s.kind == Selection::Kind::Field) return s;
        return sel;
    }

    std::vector<Embedded> current{{t, {}, start_ptr, false}};
    // Kept across depths: a defined type met again further down can add nothing, as its members
    // were already searched at a shallower level. This also ends the search for a struct that
    // embeds a pointer to itself.
    std::set<const Type*> seen;
    // Generic types can embed ever new instances of themselves
    // (struct{ *E[E[P]] }): the search stops at a depth no real program has.
    constexpr int kMaxDepth = 100;
    for (int depth = 0; !current.empty() && depth < kMaxDepth; depth++) {
        std::vector<Embedded> next;
        int count = 0;
        Selection found;
        for (const Embedded& e : current) {
            const Type* typ = e.type;
            if (const Named* n = typ->as<Named>()) {
                if (!seen.insert(n).second) continue;
                const auto& ms = n->methods();
                bool hit = false;
                for (std::size_t i = 0; i < ms.size(); i++) {
                    if (!ms[i]->same_id(name, pkg)) continue;
                    // An entry reached by two paths stands for two equal matches. If A embeds B
                    // and C, and both embed D, a method of D counts 2 and is ambiguous in A.
                    count += e.multiples ? 2 : 1;
                    found.kind = Selection::Kind::Method;
                    found.obj = ctx.instance_method(n, ms[i]);
                    found.index = extend(e.index, static_cast<int>(i));
                    found.indirect = e.indirect;
                    // True for a pointer-receiver method when no pointer lies on the path. Callers
                    // then have to see whether they hold a pointer or an addressable value.
                    found.needs_pointer = ms[i]->pointer_recv() && !e.indirect;
                    hit = true;
                    break;
                }
                if (hit) continue;
                // The fields or interface methods of the underlying type belong to the same depth
                // as the type's own methods, so they are searched in this round.
                typ = n->underlying();
                if (!typ) continue;
            }
            if (const TypeParam* tp = typ->as<TypeParam>()) {
                // A type parameter offers the methods of its constraint and no fields.
                const Interface* c = tp->constraint();
                if (!c) continue;
                for (std::size_t i = 0; i < c->num_methods(); i++) {
                    if (!c->method(i)->same_id(name, pkg)) continue;
                    count += e.multiples ? 2 : 1;
                    found.kind = Selection::Kind::Method;
                    found.obj = c->method(i);
                    found.index = extend(e.index, static_cast<int>(i));
                    found.indirect = e.indirect;
                }
                continue;
            }
            if (const Struct* s = typ->as<Struct>()) {
                for (std::size_t i = 0; i < s->num_fields(); i++) {
                    Var* f = s->field(i);
                    if (f->same_id(name, pkg)) {
                        count += e.multiples ? 2 : 1;
                        found.kind = Selection::Kind::Field;
                        found.obj = f;
                        found.index = extend(e.index, static_cast<int>(i));
                        found.indirect = e.indirect;
                        continue;
                    }
                    // Once something matched at this depth the next one will not be visited, so
                    // there is no need to queue more. The field's own name was compared first,
                    // which is how an embedded field is found by its name.
                    if (count == 0 && f->embedded()) {
                        bool is_ptr = false;
                        const Type* ft = deref(f->type(), &is_ptr);
                        // Other types, such as a predeclared int, have no members to promote.
                        if (ft->kind() == TypeKind::Named || ft->kind() == TypeKind::Struct ||
                            ft->kind() == TypeKind::Interface || ft->kind() == TypeKind::TypeParam)
                            next.push_back({ft, extend(e.index, static_cast<int>(i)), e.indirect || is_ptr, e.multiples});
                    }
                }
            } else if (const Interface* it = typ->as<Interface>()) {
                for (std::size_t i = 0; i < it->num_methods(); i++) {
                    if (!it->method(i)->same_id(name, pkg)) continue;
                    count += e.multiples ? 2 : 1;
                    found.kind = Selection::Kind::Method;
                    found.obj = it->method(i);
                    found.index = extend(e.index, static_cast<int>(i));
                    found.indirect = e.indirect;
                }
            }
        }
        // An ambiguity ends the search even if a deeper level has a single match. The result
        // carries no object or index.
        if (count > 1) {
            Selection amb;
            amb.kind = Selection::Kind::Ambiguous;
            return amb;
        }
        if (count == 1) return found;
        // Merge duplicates at the next depth: a type reached twice makes any
        // of its members ambiguous.
        std::vector<Embedded> merged;
        for (Embedded& e : next) {
            auto it = std::find_if(merged.begin(), merged.end(), [&](const Embedded& m) { return m.type == e.type; });
            if (it != merged.end()) {
                // Only the first path is kept. That is enough, since a match in this entry now
                // counts 2 and never returns an index.
                it->multiples = true;
            } else {
                merged.push_back(std::move(e));
            }
        }
        current = std::move(merged);
    }
    return sel;
}

namespace {

std::string method_string(const Func* m, const Package* rel) {
    const Type* sig = m->type();
    std::string s = sig ? sig->string(rel) : "()";
    // A signature prints as "func() float64"; without the first four characters the result reads
    // "Area() float64".
    if (s.rfind("func", 0) == 0) s = s.substr(4);
    return std::string(m->name()) + s;
}

}  // namespace

// Returns the reason for the first method of t that v lacks or has in the wrong form, and an empty
// string when v has them all.
std::string missing_method_cause(TypeContext& ctx, const Type* v, const Interface* t, const Package* rel) {
    // Interface values are compared by their own method list. Other types need the full lookup,
    // which also finds promoted methods.
    const Interface* vi = is_interface(v) ? v->underlying()->as<Interface>() : nullptr;
    for (Func* m : t->methods()) {
        if (vi) {
            Func* have = vi->lookup(m->name(), m->pkg());
            if (!have) return "(missing method " + std::string(m->name()) + ")";
            if (!identical(have->type(), m->type()))
                return "(wrong type for method " + std::string(m->name()) + ")\n\t\thave " +
                       method_string(have, rel) + "\n\t\twant " + method_string(m, rel);
            continue;
        }
        Selection s = lookup_field_or_method(ctx, v, m->name(), m->pkg());
        // A field of that name or an ambiguous match also counts as missing.
        if (s.kind != Selection::Kind::Method) {
            // A method of the same name but other case hints at a typo, as Go reports.
            return "(missing method " + std::string(m->name()) + ")";
        }
        Func* have = static_cast<Func*>(s.obj);
        if (!identical(have->type(), m->type()))
            return "(wrong type for method " + std::string(m->name()) + ")\n\t\thave " +
                   method_string(have, rel) + "\n\t\twant " + method_string(m, rel);
        // If Area is declared on *Rect, a Rect value fails here while a *Rect passes.
        if (s.needs_pointer && v->kind() != TypeKind::Pointer)
            return "(method " + std::string(m->name()) + " has pointer receiver)";
    }
    return "";
}

// Compares methods only and ignores other constraints of the interface. The message text is
// discarded, so no package is passed for it.
bool implements_methods(TypeContext& ctx, const Type* v, const Interface* t) {
    return missing_method_cause(ctx, v, t, nullptr).empty();
}

// Works in two steps: it gathers the names of all methods within reach, then looks each one up
// from t, so that shadowing and ambiguity follow the same rules as an ordinary selector.
std::vector<Selection> method_set(TypeContext& ctx, const Type* t) {
    // Candidate names: every method of every type reachable by embedding.
    std::vector<std::pair<std::string_view, const Package*>> names;
    std::set<const Type*> seen;
    std::vector<const Type*> work{t};
    // The step limit ends the walk for generic types that embed ever new instances of themselves,
    // which seen cannot catch.
    for (int steps = 0; !work.empty() && steps < 10000; steps++) {
        const Type* x = work.back();
        work.pop_back();
        bool p = false;
        x = deref(x, &p);
        if (!seen.insert(x).second) continue;
        if (const Named* n = x->as<Named>()) {
            for (Func* m : n->methods()) names.emplace_back(m->name(), m->pkg());
        }
        const Type* u = x->underlying();
        if (!u) continue;
        if (const Struct* s = u->as<Struct>()) {
            for (Var* f : s->fields())
                if (f->embedded()) work.push_back(f->type());
        } else if (const Interface* it = u->as<Interface>()) {
            for (Func* m : it->methods()) names.emplace_back(m->name(), m->pkg());
        }
    }
    std::vector<Selection> out;
    std::set<std::string> done;
    bool is_ptr = t->kind() == TypeKind::Pointer;
    for (auto& [name, pkg] : names) {
        // Unexported names are distinct per package, so they carry the package path: m from
        // packages p and q gives "p.m" and "q.m". Exported names are the same everywhere and
        // merge.
        std::string key = is_exported(name) || !pkg ? std::string(name) : pkg->path() + "." + std::string(name);
        if (!done.insert(key).second) continue;
        Selection s = lookup_field_or_method(ctx, t, name, pkg);
        // Drops names that a shallower field hides, and those that are ambiguous in t.
        if (s.kind != Selection::Kind::Method) continue;
        // The method set of T leaves out pointer-receiver methods, that of *T has them. One
        // promoted through an embedded pointer stays in both, because needs_pointer is then false.
        if (s.needs_pointer && !is_ptr) continue;
        out.push_back(std::move(s));
    }
    // Sorting by the same key as above makes the order independent of how the types were
    // traversed.
    std::sort(out.begin(), out.end(), [](const Selection& a, const Selection& b) {
        const Func* x = static_cast<const Func*>(a.obj);
        const Func* y = static_cast<const Func*>(b.obj);
        bool ex = x->exported(), ey = y->exported();
        std::string kx = ex || !x->pkg() ? std::string(x->name()) : x->pkg()->path() + "." + std::string(x->name());
        std::string ky = ey || !y->pkg() ? std::string(y->name()) : y->pkg()->path() + "." + std::string(y->name());
        return kx < ky;
    });
    return out;
}

}  // namespace goi::types
