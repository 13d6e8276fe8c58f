// Comparability, core types, assignability, convertibility and constraint
// satisfaction between types.
#include "interp/types/predicates.h"

#include "interp/types/lookup.h"

namespace goi::types {

namespace {

// Answers the questions about types that Go's rules for operators, assignments, conversions and
// type arguments turn on. A type parameter is judged through the terms of its constraint, mostly
// by way of each_term, while other types are judged by their underlying type. Conversion tries
// assignability first and then adds its own rules; assignability to an interface and constraint
// satisfaction both end in missing_method_cause, whose empty result means success. identical
// compares structure and keeps a list of interface pairs in progress, so that interfaces referring
// to each other do not recurse forever. The functions keep no state between calls.
bool comparable_rec(const Type* t, bool strict, int depth) {
    // The depth cap ends the recursion on a type that keeps nesting; beyond 100 levels the answer
    // is no, as it is for a null type.
    if (!t || depth > 100) return false;
    if (const TypeParam* tp = t->as<TypeParam>()) {
        const Interface* c = tp->constraint();
        if (!c) return false;
        // A constraint marked comparable settles the question before its terms are looked at, in
        // strict mode too.
        if (c->comparable_only()) return true;
        if (c->all_types()) return false;
        for (const Term& term : c->terms())
            if (!comparable_rec(term.type, strict, depth + 1)) return false;
        // An empty term list has nothing that could be compared, so it counts as not comparable.
        // With terms int | string the loop passes and this returns true; with int | []byte the
        // slice falls to the default case and the loop has already returned false.
        return !c->terms().empty();
    }
    const Type* u = t->underlying();
    if (!u) return false;
    switch (u->kind()) {
        case TypeKind::Basic:
            return u->as<Basic>()->basic_kind() != BasicKind::UntypedNil;
        case TypeKind::Pointer:
        case TypeKind::Chan:
            return true;
        case TypeKind::Interface:
            // Comparing two interface values compiles but can panic at run time when their dynamic
            // type is not comparable, hence the strict mode. The flag is passed down, so struct{ x
            // any } is comparable but not strictly comparable.
            return !strict;
        case TypeKind::Struct:
            for (Var* f : u->as<Struct>()->fields())
                if (!comparable_rec(f->type(), strict, depth + 1)) return false;
            return true;
        case TypeKind::Array:
            return comparable_rec(u->as<Array>()->elem(), strict, depth + 1);
        default:
            return false;
    }
}

// Expects an underlying type: a defined type passed directly would miss the cases below.
bool nil_kind(const Type* u) {
    if (!u) return false;
    switch (u->kind()) {
        case TypeKind::Pointer:
        case TypeKind::Signature:
        case TypeKind::Slice:
        case TypeKind::Map:
        case TypeKind::Chan:
        case TypeKind::Interface:
            return true;
        case TypeKind::Basic:
            // unsafe.Pointer is represented as a basic type, yet nil is one of its values.
            return u->as<Basic>()->basic_kind() == BasicKind::UnsafePointer;
        default:
            return false;
    }
}

// Calls f for each term type of a type parameter's constraint; false when
// the type set is unrestricted (then there is nothing to iterate).
template <typename F>
bool each_term(const TypeParam* tp, F f) {
    const Interface* c = tp->constraint();
    if (!c || c->all_types() || c->terms().empty()) return false;
    for (const Term& t : c->terms())
        if (!f(t)) break;
    // True means only that there were terms to visit, even if f stopped the loop early. Callers
    // therefore keep their verdict in a captured variable and must check both.
    return true;
}

}  // namespace

bool comparable(const Type* t) { return comparable_rec(t, false, 0); }
bool strictly_comparable(const Type* t) { return comparable_rec(t, true, 0); }

bool has_nil(const Type* t) {
    if (!t) return false;
    // A type parameter has nil only if each of its terms does: ~[]int | ~map[string]int qualifies,
    // ~[]int | ~int does not, and an unrestricted parameter never does.
    if (const TypeParam* tp = t->as<TypeParam>()) {
        bool all = true;
        if (!each_term(tp, [&](const Term& term) {
                all = all && nil_kind(term.type->underlying());
                return all;
            }))
            return false;
        return all;
    }
    return nil_kind(t->underlying());
}

// Returns the single underlying type that operations can rely on, or null when the terms disagree
// or there are none. For a type that is neither a type parameter nor an interface with terms this
// is simply its underlying type.
const Type* core_type(const Type* t) {
    if (!t) return nullptr;
    const TypeParam* tp = t->as<TypeParam>();
    if (!tp) {
        const Type* u = t->underlying();
        const Interface* it = u ? u->as<Interface>() : nullptr;
        if (!it || it->all_types()) return u;
        // An interface with type terms (only as a constraint).
        const Type* core = nullptr;
        for (const Term& term : it->terms()) {
            const Type* tu = term.type->underlying();
            if (core && core != tu) return nullptr;
            core = tu;
        }
        return core;
    }
    const Type* core = nullptr;
    bool ok = true;
    if (!each_term(tp, [&](const Term& term) {
            const Type* tu = term.type->underlying();
            // The terms are folded one by one into core. For chan int | <-chan int, core starts as
            // chan int and is replaced by <-chan int. A further chan<- int would then fail, since
            // neither side is bidirectional any more, and the result is null.
            if (core && core != tu) {
                // Channels of one element type but different directions
                // have the directed one as core type.
                const Chan* a = core->as<Chan>();
                const Chan* b = tu ? tu->as<Chan>() : nullptr;
                if (a && b && a->elem() == b->elem() && (a->dir() == ChanDir::Both || b->dir() == ChanDir::Both)) {
                    if (a->dir() == ChanDir::Both) core = tu;
                    return true;
                }
                ok = false;
                return false;
            }
            core = tu;
            return true;
        }))
        return nullptr;
    return ok ? core : nullptr;
}

// Applies pred to the term types themselves, not to their underlying types, and returns false for
// an unrestricted type parameter. Any other t goes straight to pred, a null one included, so pred
// has to accept null.
bool all_terms(const Type* t, bool (*pred)(const Type*)) {
    if (const TypeParam* tp = t ? t->as<TypeParam>() : nullptr) {
        const Interface* c = tp->constraint();
        if (!c || c->all_types() || c->terms().empty()) return false;
        for (const Term& term : c->terms())
            if (!pred(term.type)) return false;
        return true;
    }
    return pred(t);
}

// A looser form of core_type for when the terms merely share a kind. ~[]int | ~[]string has no
// core type but yields []int here, whereas string | int yields null because the string and numeric
// bits differ. Only the kind of the result holds for all terms; its element type may be that of
// the first term alone.
const Type* shape_type(const Type* t) {
    if (const Type* c = core_type(t)) return c;
    const TypeParam* tp = t ? t->as<TypeParam>() : nullptr;
    if (!tp) return nullptr;
    const Interface* c = tp->constraint();
    if (!c || c->all_types() || c->terms().empty()) return nullptr;
    const Type* first = c->terms()[0].type->underlying();
    if (!first) return nullptr;
    for (const Term& term : c->terms()) {
        const Type* u = term.type->underlying();
        if (!u || u->kind() != first->kind()) return nullptr;
        if (u->kind() == TypeKind::Basic && (basic_info(u) & (kIsString | kIsNumeric)) != (basic_info(first) & (kIsString | kIsNumeric)))
            return nullptr;
    }
    return first;
}

namespace {

// Walks both types in step. The pointer test comes first because types that end in the default
// case, such as defined types, can match in no other way. assumed holds the interface pairs whose
// comparison is still under way further up the call stack.
bool identical_rec(const Type* a, const Type* b, std::vector<std::pair<const Type*, const Type*>>& assumed, int depth) {
    if (a == b) return true;
    if (!a || !b || a->kind() != b->kind() || depth > 64) return false;
    switch (a->kind()) {
        case TypeKind::Pointer:
            return identical_rec(a->as<Pointer>()->elem(), b->as<Pointer>()->elem(), assumed, depth + 1);
        case TypeKind::Slice:
            return identical_rec(a->as<Slice>()->elem(), b->as<Slice>()->elem(), assumed, depth + 1);
        case TypeKind::Array:
            return a->as<Array>()->len() == b->as<Array>()->len() &&
                   identical_rec(a->as<Array>()->elem(), b->as<Array>()->elem(), assumed, depth + 1);
        case TypeKind::Map:
            return identical_rec(a->as<Map>()->key(), b->as<Map>()->key(), assumed, depth + 1) &&
                   identical_rec(a->as<Map>()->elem(), b->as<Map>()->elem(), assumed, depth + 1);
        case TypeKind::Chan:
            return a->as<Chan>()->dir() == b->as<Chan>()->dir() &&
                   identical_rec(a->as<Chan>()->elem(), b->as<Chan>()->elem(), assumed, depth + 1);
        case TypeKind::Tuple: {
            const Tuple* x = a->as<Tuple>();
            const Tuple* y = b->as<Tuple>();
            if (x->size() != y->size()) return false;
            for (std::size_t i = 0; i < x->size(); i++)
                if (!identical_rec(x->at(i), y->at(i), assumed, depth + 1)) return false;
            return true;
        }
        case TypeKind::Signature: {
            const Signature* x = a->as<Signature>();
            const Signature* y = b->as<Signature>();
            // The variadic flag is compared apart from the parameters, since func(...int) and
            // func([]int) are different types in Go.
            return x->variadic() == y->variadic() && identical_rec(x->params(), y->params(), assumed, depth + 1) &&
                   identical_rec(x->results(), y->results(), assumed, depth + 1);
        }
        case TypeKind::Struct: {
            const Struct* x = a->as<Struct>();
            const Struct* y = b->as<Struct>();
            if (x->num_fields() != y->num_fields()) return false;
            for (std::size_t i = 0; i < x->num_fields(); i++) {
                Var* f = x->field(i);
                Var* g = y->field(i);
                // Field names go through same_id, so an unexported x from one package differs from
                // an x declared in another. Embedding and tags are part of a struct's identity as
                // well.
                if (f->embedded() != g->embedded() || !f->same_id(g->name(), g->pkg()) || x->tag(i) != y->tag(i) ||
                    !identical_rec(f->type(), g->type(), assumed, depth + 1))
                    return false;
            }
            return true;
        }
        case TypeKind::Interface: {
            const Interface* x = a->as<Interface>();
            const Interface* y = b->as<Interface>();
            if (x->num_methods() != y->num_methods() || x->all_types() != y->all_types() ||
                x->comparable_only() != y->comparable_only() || x->terms() != y->terms())
                return false;
            // Meeting a pair again while it is being compared adds no new evidence, so it is taken
            // as equal; any real difference still shows up elsewhere in the walk. Both orders are
            // tested because the two sides may come back swapped.
            for (auto& [p, q] : assumed)
                if ((p == a && q == b) || (p == b && q == a)) return true;
            assumed.emplace_back(a, b);
            bool ok = true;
            // The method counts are already known to be equal, so finding each method of x in y
            // with an identical type proves the two sets equal, whatever their order.
            for (std::size_t i = 0; i < x->num_methods() && ok; i++) {
                Func* m = x->method(i);
                Func* n = y->lookup(m->name(), m->pkg());
                ok = n && identical_rec(m->type(), n->type(), assumed, depth + 1);
            }
            // The assumption holds only while this pair is being compared. The loop leaves through
            // ok instead of returning, so that this pop is always reached.
            assumed.pop_back();
            return ok;
        }
        default:
            return false;  // distinct named types, type parameters, basic types
    }
}

}  // namespace

bool identical(const Type* a, const Type* b) {
    if (a == b) return true;
    std::vector<std::pair<const Type*, const Type*>> assumed;
    return identical_rec(a, b, assumed, 0);
}

// Follows identical but leaves struct tags out, at nested levels too, because each component is
// compared by this same function. Conversion needs this: Go lets struct types that differ only in
// tags convert to each other.
bool identical_ignore_tags(const Type* a, const Type* b) {
    if (a == b) return true;
    if (!a || !b || a->kind() != b->kind()) return false;
    switch (a->kind()) {
        case TypeKind::Struct: {
            const Struct* x = a->as<Struct>();
            const Struct* y = b->as<Struct>();
            if (x->num_fields() != y->num_fields()) return false;
            for (std::size_t i = 0; i < x->num_fields(); i++) {
                Var* f = x->field(i);
                Var* g = y->field(i);
                if (f->embedded() != g->embedded() || !f->same_id(g->name(), g->pkg()) ||
                    !identical_ignore_tags(f->type(), g->type()))
                    return false;
            }
            return true;
        }
        case TypeKind::Pointer:
            return identical_ignore_tags(a->as<Pointer>()->elem(), b->as<Pointer>()->elem());
        case TypeKind::Slice:
            return identical_ignore_tags(a->as<Slice>()->elem(), b->as<Slice>()->elem());
        case TypeKind::Array:
            return a->as<Array>()->len() == b->as<Array>()->len() &&
                   identical_ignore_tags(a->as<Array>()->elem(), b->as<Array>()->elem());
        case TypeKind::Map:
            return identical_ignore_tags(a->as<Map>()->key(), b->as<Map>()->key()) &&
                   identical_ignore_tags(a->as<Map>()->elem(), b->as<Map>()->elem());
        case TypeKind::Chan:
            return a->as<Chan>()->dir() == b->as<Chan>()->dir() &&
                   identical_ignore_tags(a->as<Chan>()->elem(), b->as<Chan>()->elem());
        case TypeKind::Tuple: {
            const Tuple* x = a->as<Tuple>();
            const Tuple* y = b->as<Tuple>();
            if (x->size() != y->size()) return false;
            for (std::size_t i = 0; i < x->size(); i++)
                if (!identical_ignore_tags(x->at(i), y->at(i))) return false;
            return true;
        }
        case TypeKind::Signature: {
            const Signature* x = a->as<Signature>();
            const Signature* y = b->as<Signature>();
            return x->variadic() == y->variadic() && identical_ignore_tags(x->params(), y->params()) &&
                   identical_ignore_tags(x->results(), y->results());
        }
        default:
            return false;
    }
}

// Tries the rules in turn, from identity to type parameters. cause is written only when v lacks
// something the interface t asks for; on other failures it is left untouched, so the caller needs
// its own wording for those.
bool assignable_type(TypeContext& ctx, const Type* v, const Type* t, const Package* rel,
                     std::string* cause) {
    if (v == t) return true;
    if (is_invalid(v) || is_invalid(t)) return true;  // already reported
    const Type* vu = v->underlying();
    const Type* tu = t->underlying();
    // Type parameters are kept out of the rules on underlying types and are handled term by term
    // at the end.
    bool v_tp = is_type_param(v), t_tp = is_type_param(t);
    // Identical underlying types and at least one side not named.
    if (vu == tu && !v_tp && !t_tp && (!is_named(v) || !is_named(t))) return true;
    // A bidirectional channel to a directed channel of the same element.
    if (const Chan* vc = vu ? vu->as<Chan>() : nullptr) {
        const Chan* tc = tu ? tu->as<Chan>() : nullptr;
        // One side must be unnamed: a plain chan int can be assigned to a defined type R whose
        // underlying type is <-chan int, but a defined channel type cannot.
        if (tc && vc->dir() == ChanDir::Both && vc->elem() == tc->elem() && !v_tp && !t_tp &&
            (!is_named(v) || !is_named(t)))
            return true;
    }
    // An interface that v implements.
    if (!t_tp && tu && tu->kind() == TypeKind::Interface) {
        const Interface* ti = tu->as<Interface>();
        // An interface that is more than a set of methods can serve only as a constraint, so no
        // value is assignable to it.
        if (!ti->is_method_set()) return false;
        std::string c = missing_method_cause(ctx, v, ti, rel);
        if (c.empty()) return true;
        if (cause) *cause = c;
        return false;
    }
    // Type parameters: assignable to / from each type of the type set.
    if (const TypeParam* vp = v->as<TypeParam>(); vp && !is_named(t)) {
        bool ok = true;
        // Every term of v must be assignable to t. The nested calls pass no cause, since a reason
        // about one term would not describe v itself.
        if (!each_term(vp, [&](const Term& term) {
                ok = ok && assignable_type(ctx, term.type, t, rel, nullptr);
                return ok;
            }))
            return false;
        return ok;
    }
    if (const TypeParam* tp = t->as<TypeParam>(); tp && !is_named(v)) {
        bool ok = true;
        // The mirror case: v must fit every type that t may stand for. A chan int value fits the
        // terms chan int | <-chan int, the first by identity and the second by the channel rule.
        if (!each_term(tp, [&](const Term& term) {
                ok = ok && assignable_type(ctx, v, term.type, rel, nullptr);
                return ok;
            }))
            return false;
        return ok;
    }
    return false;
}

// The conversion rules are not symmetric, so v and t must not be swapped. This looks at types
// alone and knows nothing of constant values.
bool convertible_type(TypeContext& ctx, const Type* v, const Type* t, const Package* rel) {
    if (assignable_type(ctx, v, t, rel)) return true;
    const TypeParam* vp = v->as<TypeParam>();
    const TypeParam* tp = t->as<TypeParam>();
    if (vp || tp) {
        // Each pair of types from the type sets must convert.
        auto terms_of = [](const TypeParam* p, const Type* self) {
            std::vector<const Type*> ts;
            if (!p) {
                ts.push_back(self);
                return ts;
            }
            if (!each_term(p, [&](const Term& term) {
                    ts.push_back(term.type);
                    return true;
                }))
                ts.clear();
            return ts;
        };
        auto vs = terms_of(vp, v), tsx = terms_of(tp, t);
        // An empty list comes from an unrestricted type parameter, about which nothing can be
        // promised. Converting such a T to int is refused here, while T to T has already passed as
        // assignable.
        if (vs.empty() || tsx.empty()) return false;
        // One failing pair refuses the whole conversion: int | string to float64 fails on string,
        // though int alone would convert.
        for (const Type* a : vs)
            for (const Type* b : tsx)
                if (!convertible_type(ctx, a, b, rel)) return false;
        return true;
    }
    const Type* vu = v->underlying();
    const Type* tu = t->underlying();
    if (!vu || !tu) return false;
    if (identical_ignore_tags(vu, tu)) return true;
    const Pointer* vptr = vu->as<Pointer>();
    const Pointer* tptr = tu->as<Pointer>();
    // This tests the kinds of v and t themselves, not of their underlying types, so it applies to
    // plain pointer types only. *A converts to *B when the structs beneath A and B match apart
    // from tags.
    if (v->kind() == TypeKind::Pointer && t->kind() == TypeKind::Pointer && vptr && tptr &&
        identical_ignore_tags(vptr->elem()->underlying(), tptr->elem()->underlying()))
        return true;
    // Integers and floats convert freely among themselves, but complex types only to other complex
    // types.
    if ((is_integer(vu) || is_float(vu)) && (is_integer(tu) || is_float(tu))) return true;
    if (is_complex(vu) && is_complex(tu)) return true;
    auto bytes_or_runes = [](const Type* u) {
        const Slice* s = u->as<Slice>();
        if (!s) return false;
        return is_basic_kind(s->elem(), BasicKind::Uint8) || is_basic_kind(s->elem(), BasicKind::Int32);
    };
    // An integer converts to the string holding that code point, but there is no way back, so the
    // next line accepts only byte and rune slices as targets.
    if (is_string(tu) && (is_integer(vu) || bytes_or_runes(vu))) return true;
    if (is_string(vu) && bytes_or_runes(tu)) return true;
    bool v_unsafe = is_basic_kind(vu, BasicKind::UnsafePointer);
    bool t_unsafe = is_basic_kind(tu, BasicKind::UnsafePointer);
    // unsafe.Pointer converts to and from any pointer type and uintptr. A pointer does not convert
    // to uintptr directly; that takes two conversions.
    if ((v_unsafe && (tptr || is_basic_kind(tu, BasicKind::Uintptr))) ||
        (t_unsafe && (vptr || is_basic_kind(vu, BasicKind::Uintptr))))
        return true;
    // A slice to an array or array pointer of the same element type.
    if (const Slice* vs = vu->as<Slice>()) {
        // The array length plays no part here, because Go checks it at run time and panics when
        // the slice is too short.
        if (const Array* ta = tu->as<Array>()) return vs->elem() == ta->elem();
        if (tptr) {
            // Taking the underlying type lets a pointer to a defined array type through as well.
            const Type* pe = tptr->elem()->underlying();
            if (const Array* pa = pe ? pe->as<Array>() : nullptr) return vs->elem() == pa->elem();
        }
    }
    return false;
}

// Tests type terms, then comparability, then methods, and reports the first failure. The caller
// must read *ok rather than test for empty text, since a comparability failure returns an empty
// string. ok must not be null.
std::string satisfies_cause(TypeContext& ctx, const Type* v, const Interface* c, const Package* rel,
                            bool* ok) {
    *ok = true;
    if (is_invalid(v)) return "";
    // The type set: v must be one of the terms.
    if (!c->all_types()) {
        auto in_terms = [&](const Type* x) {
            for (const Term& term : c->terms()) {
                // A tilde term matches by underlying type and a plain one by identity: a defined
                // type MyInt based on int satisfies ~int but not int.
                if (term.tilde ? x->underlying() == term.type : x == term.type) return true;
            }
            return false;
        };
        bool fits = true;
        if (const TypeParam* vp = v->as<TypeParam>()) {
            bool any = each_term(vp, [&](const Term& term) {
                // A type parameter fits only if its whole type set does. Its term ~int needs a
                // ~int in the constraint, as a plain int there would leave out defined types based
                // on int; its plain term int fits either form.
                fits = fits && (term.tilde ? [&] {
                    for (const Term& ct : c->terms())
                        if (ct.tilde && ct.type == term.type) return true;
                    return false;
                }()
                                           : in_terms(term.type));
                return fits;
            });
            // Without terms v could be any type, which no list of terms can cover.
            if (!any) fits = false;
        } else {
            fits = in_terms(v);
        }
        if (!fits) {
            *ok = false;
            std::string terms;
            for (std::size_t i = 0; i < c->terms().size(); i++) {
                if (i) terms += " | ";
                if (c->terms()[i].tilde) terms += "~";
                terms += c->terms()[i].type->string(rel);
            }
            return "(" + v->string(rel) + " missing in " + terms + ")";
        }
    }
    // The non-strict test is used, so an interface type such as any satisfies comparable.
    if (c->comparable_only() && !comparable(v)) {
        *ok = false;
        return "";
    }
    std::string m = missing_method_cause(ctx, v, c, rel);
    if (!m.empty()) {
        *ok = false;
        return m;
    }
    return "";
}

}  // namespace goi::types
