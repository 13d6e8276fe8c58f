// The type context: interning of composite types, interface type sets, the
// universe and package unsafe, and substitution for generics.
#include "interp/types/context.h"

#include <algorithm>

namespace goi::types {

namespace {

using Key = std::vector<std::uintptr_t>;

// Turns an address into a key word. An address can stand for a type's identity because component
// types are themselves unique objects, owned by the context until it is destroyed.
std::uintptr_t u(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Go's method order: by name, an unexported name after its package path.
bool method_less(const Func* a, const Func* b) {
    // Two exported methods compare by bare name. If either is unexported, that one is compared as
    // path.name, so close in package a/b sorts as "a/b.close". Interface keys list methods in this
    // order, so the order in which the source declares them makes no difference.
    bool ea = a->exported(), eb = b->exported();
    if (ea && eb) return a->name() < b->name();
    std::string ka = ea || !a->pkg() ? std::string(a->name()) : a->pkg()->path() + "." + std::string(a->name());
    std::string kb = eb || !b->pkg() ? std::string(b->name()) : b->pkg()->path() + "." + std::string(b->name());
    return ka < kb;
}

// The intersection of two terms, or a term with a null type when empty.
Term intersect(const Term& x, const Term& y) {
    // Two tilde terms meet when their underlying types are the same object: ~int with ~int gives
    // ~int, while ~int with ~string gives the null term.
    if (x.tilde && y.tilde) return x.type->underlying() == y.type->underlying() ? x : Term{};
    // A tilde term and an exact term leave the exact one. With type MyInt int, ~int and MyInt give
    // MyInt. The tilde type is compared directly, so it must be its own underlying type.
    if (x.tilde) return y.type->underlying() == x.type ? y : Term{};
    if (y.tilde) return x.type->underlying() == y.type ? x : Term{};
    return x.type == y.type ? x : Term{};
}

// A type set: all types, or the union of terms (empty: no type at all).
struct TermSet {
    // A default set admits all types, which makes it the neutral starting value for meet. While
    // this is true, terms has no meaning.
    bool all = true;
    std::vector<Term> terms;
};

// Intersects every pair of terms. {~int, string} with {MyInt, string} gives {MyInt, string} if
// MyInt's underlying type is int. When no pair meets, the result has all false and no terms, which
// means no type at all, not every type.
TermSet meet(const TermSet& a, const TermSet& b) {
    if (a.all) return b;
    if (b.all) return a;
    TermSet r;
    r.all = false;
    for (const Term& x : a.terms)
        for (const Term& y : b.terms) {
            Term t = intersect(x, y);
            // Different pairs can give the same term: {~int, MyInt} with {MyInt} yields MyInt
            // twice, and it is kept once.
            if (t.type && std::find(r.terms.begin(), r.terms.end(), t) == r.terms.end())
                r.terms.push_back(t);
        }
    return r;
}

}  // namespace

// Mixes the running hash into each step, so the same words in another order normally hash
// differently. The map still compares whole keys, so a collision costs time but never merges two
// types.
std::size_t TypeContext::KeyHash::operator()(const Key& k) const {
    std::size_t h = 1469598103934665603ull;
    for (std::uintptr_t x : k) {
        h ^= x + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    }
    return h;
}

TypeContext::TypeContext() {
    // The universe comes first: package unsafe takes it as its parent scope and uses its basic
    // types.
    make_universe();
    make_unsafe();
}

TypeContext::~TypeContext() = default;

std::string_view TypeContext::intern(std::string_view s) {
    // Elements of an unordered_set stay in place when it grows, so the view and its data pointer
    // last as long as the context. Equal strings share one address, and the struct and interface
    // keys rely on that to compare names.
    auto it = m_strings.emplace(s).first;
    return *it;
}

Scope* TypeContext::new_scope(Scope* parent, Scope::Kind kind) {
    m_scopes.push_back(std::make_unique<Scope>(parent, kind));
    return m_scopes.back().get();
}

Package* TypeContext::new_package(std::string path, std::string name, Scope* parent) {
    Scope* s = new_scope(parent ? parent : m_universe, Scope::Kind::Package);
    m_packages.push_back(std::make_unique<Package>(std::move(path), std::move(name), s));
    return m_packages.back().get();
}

const Type* TypeContext::default_type(const Type* t) const {
    // A null or non-basic type comes back unchanged. Untyped nil has no default type and also
    // falls through, so a caller can still get an untyped type here.
    const Basic* b = t ? t->as<Basic>() : nullptr;
    if (!b) return t;
    switch (b->basic_kind()) {
        case BasicKind::UntypedBool: return basic(BasicKind::Bool);
        case BasicKind::UntypedInt: return basic(BasicKind::Int);
        case BasicKind::UntypedRune: return basic(BasicKind::Int32);
        case BasicKind::UntypedFloat: return basic(BasicKind::Float64);
        case BasicKind::UntypedComplex: return basic(BasicKind::Complex128);
        case BasicKind::UntypedString: return basic(BasicKind::String);
        default: return t;
    }
}

// ---- interning ----------------------------------------------------------

const Pointer* TypeContext::pointer(const Type* elem) {
    // The first word of a key tells the kinds of type apart: *int is {1, int} and []int is {2,
    // int}. slot creates a null entry on first use; the reference stays valid while the type is
    // made, since own adds to another container.
    Type*& s = slot({1, u(elem)});
    if (!s) s = own(std::make_unique<Pointer>(elem));
    return static_cast<const Pointer*>(s);
}

const Slice* TypeContext::slice(const Type* elem) {
    Type*& s = slot({2, u(elem)});
    if (!s) s = own(std::make_unique<Slice>(elem));
    return static_cast<const Slice*>(s);
}

const Array* TypeContext::array(std::int64_t len, const Type* elem) {
    // The length is part of the identity: [3]int and [4]int get different keys.
    Type*& s = slot({3, static_cast<std::uintptr_t>(len), u(elem)});
    if (!s) s = own(std::make_unique<Array>(len, elem));
    return static_cast<const Array*>(s);
}

const Map* TypeContext::map(const Type* key, const Type* elem) {
    Type*& s = slot({4, u(key), u(elem)});
    if (!s) s = own(std::make_unique<Map>(key, elem));
    return static_cast<const Map*>(s);
}

const Chan* TypeContext::chan(ChanDir dir, const Type* elem) {
    Type*& s = slot({5, static_cast<std::uintptr_t>(dir), u(elem)});
    if (!s) s = own(std::make_unique<Chan>(dir, elem));
    return static_cast<const Chan*>(s);
}

const Tuple* TypeContext::tuple(std::vector<const Type*> types) {
    // The key is built before types is moved into the new Tuple. The tuple holds types without
    // parameter names, so signatures that differ just in names share it.
    Key k{6, types.size()};
    for (const Type* t : types) k.push_back(u(t));
    Type*& s = slot(k);
    if (!s) s = own(std::make_unique<Tuple>(std::move(types)));
    return static_cast<const Tuple*>(s);
}

const Signature* TypeContext::signature(const Tuple* params, const Tuple* results, bool variadic) {
    // The flag is in the key because two signatures with equal parameter and result tuples are
    // still different types when one of them is variadic.
    Type*& s = slot({7, u(params), u(results), variadic ? 1u : 0u});
    if (!s) s = own(std::make_unique<Signature>(params, results, variadic));
    return static_cast<const Signature*>(s);
}

const Struct* TypeContext::struct_type(const std::vector<FieldSpec>& fields) {
    Key k{8, fields.size()};
    // The key holds what makes Go struct types identical: field order, names, types, embedding and
    // tags. File and position are left out, so a struct written twice is one type.
    for (const FieldSpec& f : fields) {
        std::string_view name = intern(f.name);
        k.push_back(u(name.data()));
        // Go treats an unexported field name from two packages as two names, so the package joins
        // the key there. For an exported name it is 0, and the same struct from both packages
        // matches.
        k.push_back(is_exported(f.name) ? 0 : u(f.pkg));
        k.push_back(u(f.type));
        k.push_back(f.embedded);
        k.push_back(u(intern(f.tag).data()));
    }
    Type*& s = slot(k);
    // Field objects are made for the first such struct. A later identical one gets those same Var
    // objects, along with the package and positions of the first.
    if (!s) {
        std::vector<Var*> vars;
        std::vector<std::string_view> tags;
        for (const FieldSpec& f : fields) {
            Var* v = make<Var>(f.pkg, intern(f.name), f.type);
            v->set_field(f.embedded);
            v->set_pos(intern(f.file), f.pos);
            vars.push_back(v);
            tags.push_back(intern(f.tag));
        }
        s = own(std::make_unique<Struct>(std::move(vars), std::move(tags)));
    }
    return static_cast<const Struct*>(s);
}

const Union* TypeContext::union_type(std::vector<Term> terms) {
    // Tilde is stored beside the type, so int and ~int give different unions.
    Key k{9, terms.size()};
    for (const Term& t : terms) {
        k.push_back(t.tilde);
        k.push_back(u(t.type));
    }
    Type*& s = slot(k);
    if (!s) s = own(std::make_unique<Union>(std::move(terms)));
    return static_cast<const Union*>(s);
}

namespace {

struct TypeSetResult {
    std::vector<Func*> all;
    TermSet set;
    bool comparable = false;
};

}  // namespace

// Go spec: the method set of an interface is the union of its explicit and
// embedded methods; its type set the intersection of its elements'.
static TypeSetResult compute_type_set(const std::vector<Func*>& methods, const std::vector<const Type*>& embeddeds,
                                      std::string* error) {
    TypeSetResult r;
    // Adds a method unless one with the same id is there. Explicit methods go in first, and a
    // repeat among them is an error even with the same signature. A repeat from an embedded
    // interface merges silently if the signature types are the same object. The first method stays
    // in either case, and only the first error is stored.
    auto add = [&](Func* m, bool explicit_method) {
        for (Func* have : r.all) {
            if (have->same_id(m->name(), m->pkg())) {
                if (have->type() != m->type() || explicit_method) {
                    if (error && error->empty()) *error = "duplicate method " + std::string(m->name());
                }
                return;
            }
        }
        r.all.push_back(m);
    };
    for (Func* m : methods) add(m, true);
    for (const Type* e : embeddeds) {
        // A type already found invalid is passed over; as a term it would narrow the set to a type
        // that does not exist.
        if (is_invalid(e)) continue;
        const Type* ut = e->underlying();
        // A type parameter is kept out of this branch even if its underlying type is an interface;
        // it ends up as a single term below.
        if (const Interface* ei = ut ? ut->as<Interface>() : nullptr; ei && e->kind() != TypeKind::TypeParam) {
            for (Func* m : ei->methods()) add(m, false);
            // The set is an intersection, so one element that demands comparable types makes the
            // whole interface demand them.
            r.comparable = r.comparable || ei->comparable_only();
            TermSet es{ei->all_types(), ei->terms()};
            r.set = meet(r.set, es);
        } else if (const Union* un = e->as<Union>()) {
            // The default set admits all types, so a union has to start from the empty set and
            // grow.
            TermSet us;
            us.all = false;
            for (const Term& t : un->terms()) {
                // An interface inside a union contributes its terms: with Signed as ~int | ~int8,
                // the union Signed | string has three. If the interface admits all types, so does
                // the union, and the remaining terms cannot add anything.
                const Interface* ti = t.type->underlying() ? t.type->underlying()->as<Interface>() : nullptr;
                if (ti && !t.tilde && t.type->kind() != TypeKind::TypeParam) {
                    if (ti->all_types()) {
                        us.all = true;
                        us.terms.clear();
                        break;
                    }
                    for (const Term& x : ti->terms()) us.terms.push_back(x);
                } else {
                    us.terms.push_back(t);
                }
            }
            r.set = meet(r.set, us);
        } else {
            // Any other element stands for itself alone: interface{ int } has the one term int,
            // without tilde.
            r.set = meet(r.set, TermSet{false, {Term{false, e}}});
        }
    }
    std::sort(r.all.begin(), r.all.end(), method_less);
    return r;
}

Interface* TypeContext::new_pending_interface() { return own(std::make_unique<Interface>()); }

void TypeContext::complete_interface(Interface* it, std::vector<Func*> methods, std::vector<const Type*> embeddeds,
                                     std::string* error) {
    TypeSetResult r = compute_type_set(methods, embeddeds, error);
    // This must run before methods is moved from. A method that already has an interface keeps it,
    // as when subst passes on an unchanged method.
    for (Func* m : methods)
        if (!m->iface()) m->set_iface(it);
    it->init(std::move(methods), std::move(embeddeds), std::move(r.all), r.set.all, std::move(r.set.terms),
             r.comparable);
}

const Interface* TypeContext::interface_type(std::vector<Func*> methods,
                                             std::vector<const Type*> embeddeds, std::string* error) {
    // The type set is computed before the lookup because it is the identity: embedding an
    // interface with method M and writing M out give the same key. It also means that a duplicate
    // is reported even when the interface already exists.
    TypeSetResult r = compute_type_set(methods, embeddeds, error);
    TermSet& set = r.set;
    std::vector<Func*>& all = r.all;
    bool comparable = r.comparable;
    // The counts before the terms and before the methods mark where each list ends, so a long list
    // of one cannot be read as part of the other.
    Key k{10, set.all, comparable, set.terms.size()};
    for (const Term& t : set.terms) {
        k.push_back(t.tilde);
        k.push_back(u(t.type));
    }
    k.push_back(all.size());
    for (const Func* m : all) {
        k.push_back(u(intern(m->name()).data()));
        k.push_back(m->exported() ? 0 : u(m->pkg()));
        k.push_back(u(m->type()));
    }
    Type*& s = slot(k);
    if (!s) {
        // The methods take the raw pointer before own receives the interface; moving a unique_ptr
        // leaves the object where it is. On a hit the methods passed in are not used, and the
        // result keeps those of the first call.
        auto iface = std::make_unique<Interface>();
        for (Func* m : methods)
            if (!m->iface()) m->set_iface(iface.get());
        iface->init(std::move(methods), std::move(embeddeds), std::move(all), set.all,
                    std::move(set.terms), comparable);
        s = own(std::move(iface));
    }
    return static_cast<const Interface*>(s);
}

const Interface* TypeContext::implicit_interface(const Type* elem) { return interface_type({}, {elem}); }

Named* TypeContext::new_named(TypeName* obj) {
    // Not interned: two declarations with the same underlying type are different types in Go. The
    // object gets the new type only if it has none yet.
    Named* n = own(std::make_unique<Named>(obj));
    if (obj && !obj->type()) obj->set_type(n);
    return n;
}

TypeParam* TypeContext::new_type_param(TypeName* obj, std::size_t index) {
    TypeParam* t = own(std::make_unique<TypeParam>(obj, index));
    if (obj && !obj->type()) obj->set_type(t);
    return t;
}

// ---- generics -----------------------------------------------------------

const Named* TypeContext::instantiate(const Named* generic, const std::vector<const Type*>& targs) {
    // Going to the origin first gives one key whether the caller passes the generic type or one of
    // its instances.
    generic = generic->origin();
    Key k{11, u(generic), targs.size()};
    for (const Type* t : targs) k.push_back(u(t));
    Type*& s = slot(k);
    if (!s) {
        // Made directly and not with new_named, since it shares the generic's TypeName. The slot
        // is filled before the body is expanded, so a type such as List[T] that holds a *List[T]
        // finds its own instance again instead of expanding forever.
        auto inst = std::make_unique<Named>(generic->obj());
        inst->set_instance(generic, targs, this);
        s = own(std::move(inst));
    }
    return static_cast<const Named*>(s);
}

const Type* TypeContext::subst(const Type* t, const std::vector<TypeParam*>& tparams,
                               const std::vector<const Type*>& targs) {
    // Each case below returns t itself when nothing inside changed. Callers depend on this: they
    // compare addresses to decide whether to build a new type.
    if (!t || tparams.empty()) return t;
    auto sub = [&](const Type* x) { return subst(x, tparams, targs); };
    switch (t->kind()) {
        case TypeKind::Basic:
            return t;
        case TypeKind::TypeParam: {
            // A parameter without a matching argument stays as it is. The argument is returned
            // without further substitution, so all replacements happen at once: T to U together
            // with U to T swaps them.
            for (std::size_t i = 0; i < tparams.size() && i < targs.size(); i++)
                if (tparams[i] == t) return targs[i];
            return t;
        }
        case TypeKind::Pointer: {
            const Type* e = sub(t->as<Pointer>()->elem());
            return e == t->as<Pointer>()->elem() ? t : pointer(e);
        }
        case TypeKind::Slice: {
            const Type* e = sub(t->as<Slice>()->elem());
            return e == t->as<Slice>()->elem() ? t : slice(e);
        }
        case TypeKind::Array: {
            const Array* a = t->as<Array>();
            const Type* e = sub(a->elem());
            return e == a->elem() ? t : array(a->len(), e);
        }
        case TypeKind::Map: {
            const Map* m = t->as<Map>();
            const Type* key = sub(m->key());
            const Type* e = sub(m->elem());
            // For map[K][]V with K = string and V = int, key becomes string and e becomes []int,
            // and the result is the interned map[string][]int.
            return key == m->key() && e == m->elem() ? t : map(key, e);
        }
        case TypeKind::Chan: {
            const Chan* c = t->as<Chan>();
            const Type* e = sub(c->elem());
            return e == c->elem() ? t : chan(c->dir(), e);
        }
        case TypeKind::Tuple: {
            const Tuple* tu = t->as<Tuple>();
            std::vector<const Type*> ts;
            bool changed = false;
            for (const Type* x : tu->types()) {
                ts.push_back(sub(x));
                changed = changed || ts.back() != x;
            }
            return changed ? tuple(std::move(ts)) : t;
        }
        case TypeKind::Signature: {
            const Signature* sg = t->as<Signature>();
            const Type* p = sub(sg->params());
            const Type* r = sub(sg->results());
            if (p == sg->params() && r == sg->results()) return t;
            return signature(p->as<Tuple>(), r->as<Tuple>(), sg->variadic());
        }
        case TypeKind::Struct: {
            const Struct* st = t->as<Struct>();
            std::vector<FieldSpec> fs;
            bool changed = false;
            for (std::size_t i = 0; i < st->num_fields(); i++) {
                Var* f = st->field(i);
                // Just the type is replaced; tag, package and position carry over, so the new
                // struct has the same names and its fields still point to their source.
                FieldSpec spec{f->name(), sub(f->type()), f->embedded(), st->tag(i), f->pkg(), f->file(), f->pos()};
                changed = changed || spec.type != f->type();
                fs.push_back(spec);
            }
            return changed ? struct_type(fs) : t;
        }
        case TypeKind::Union: {
            std::vector<Term> terms;
            bool changed = false;
            for (const Term& x : t->as<Union>()->terms()) {
                terms.push_back(Term{x.tilde, sub(x.type)});
                changed = changed || terms.back().type != x.type;
            }
            return changed ? union_type(std::move(terms)) : t;
        }
        case TypeKind::Interface: {
            const Interface* it = t->as<Interface>();
            bool changed = false;
            std::vector<Func*> ms;
            for (Func* m : it->explicit_methods()) {
                const Type* sg = sub(m->type());
                if (sg != m->type()) {
                    changed = true;
                    // The generic interface still uses m, so a changed signature needs a new Func.
                    // It has no interface yet; interface_type sets that if it creates the
                    // interface.
                    Func* nm = new_method(m->pkg(), m->name(), sg->as<Signature>());
                    nm->set_pos(m->file(), m->pos());
                    ms.push_back(nm);
                } else {
                    ms.push_back(m);
                }
            }
            std::vector<const Type*> es;
            for (const Type* e : it->embeddeds()) {
                es.push_back(sub(e));
                changed = changed || es.back() != e;
            }
            // The type set is computed anew from the substituted elements: ~[]E with E = int gives
            // the term ~[]int.
            return changed ? interface_type(std::move(ms), std::move(es)) : t;
        }
        case TypeKind::Named: {
            const Named* n = t->as<Named>();
            // A named type that is not an instance has no arguments to replace. Its underlying
            // type is not entered, nor is that of an instance, which is what ends the recursion on
            // self-referring types.
            if (!n->is_instance()) return t;
            std::vector<const Type*> as;
            bool changed = false;
            for (const Type* a : n->type_args()) {
                as.push_back(sub(a));
                changed = changed || as.back() != a;
            }
            return changed ? instantiate(n->origin(), as) : t;
        }
    }
    return t;
}

Func* TypeContext::instance_method(const Named* inst, Func* m) {
    if (!inst->is_instance()) return m;
    // The entry is keyed by method and instance, so repeated lookups give the same Func and can be
    // compared by address. The reference stays valid during subst because unordered_map elements
    // do not move.
    Func*& f = m_inst_methods[m][inst];
    if (f) return f;
    const Named* origin = inst->origin();
    // The substitution replaces the origin's own type parameters, so the method's signature has to
    // be written in terms of those.
    const Type* sig = subst(m->type(), origin->type_params(), inst->type_args());
    f = make<Func>(m->pkg(), m->name(), sig->as<Signature>());
    f->set_pos(m->file(), m->pos());
    // The link to the generic method and its declaration is kept: the instance has its own
    // signature but no source of its own.
    f->set_origin(m);
    f->set_decl(m->decl());
    if (m->pointer_recv()) f->set_pointer_recv();
    if (m->recv()) {
        // A method declared on *List[T] gets the receiver type *List[int] in the instance
        // List[int], and one declared on List[T] gets List[int].
        const Type* rt = m->pointer_recv() ? static_cast<const Type*>(pointer(inst)) : inst;
        Var* r = make<Var>(m->pkg(), m->recv()->name(), rt);
        r->set_param();
        f->set_recv(r);
    }
    return f;
}

// ---- the universe -------------------------------------------------------

void TypeContext::make_universe() {
    m_universe = new_scope(nullptr, Scope::Kind::Universe);
    struct B {
        BasicKind k;
        std::uint16_t info;
        const char* name;
    };
    static const B kBasics[] = {
        {BasicKind::Invalid, 0, "invalid type"},
        {BasicKind::Bool, kIsBoolean, "bool"},
        {BasicKind::Int, kIsInteger, "int"},
        {BasicKind::Int8, kIsInteger, "int8"},
        {BasicKind::Int16, kIsInteger, "int16"},
        {BasicKind::Int32, kIsInteger, "int32"},
        {BasicKind::Int64, kIsInteger, "int64"},
        {BasicKind::Uint, kIsInteger | kIsUnsigned, "uint"},
        {BasicKind::Uint8, kIsInteger | kIsUnsigned, "uint8"},
        {BasicKind::Uint16, kIsInteger | kIsUnsigned, "uint16"},
        {BasicKind::Uint32, kIsInteger | kIsUnsigned, "uint32"},
        {BasicKind::Uint64, kIsInteger | kIsUnsigned, "uint64"},
        {BasicKind::Uintptr, kIsInteger | kIsUnsigned, "uintptr"},
        {BasicKind::Float32, kIsFloat, "float32"},
        {BasicKind::Float64, kIsFloat, "float64"},
        {BasicKind::Complex64, kIsComplex, "complex64"},
        {BasicKind::Complex128, kIsComplex, "complex128"},
        {BasicKind::String, kIsString, "string"},
        {BasicKind::UnsafePointer, 0, "unsafe.Pointer"},
        {BasicKind::UntypedBool, kIsBoolean | kIsUntyped, "untyped bool"},
        {BasicKind::UntypedInt, kIsInteger | kIsUntyped, "untyped int"},
        {BasicKind::UntypedRune, kIsInteger | kIsUntyped, "untyped rune"},
        {BasicKind::UntypedFloat, kIsFloat | kIsUntyped, "untyped float"},
        {BasicKind::UntypedComplex, kIsComplex | kIsUntyped, "untyped complex"},
        {BasicKind::UntypedString, kIsString | kIsUntyped, "untyped string"},
        {BasicKind::UntypedNil, kIsUntyped, "untyped nil"},
    };
    for (const B& b : kBasics) {
        const Basic* t = own(std::make_unique<Basic>(b.k, b.info, b.name));
        // The enum value is the index, and the array ends at UntypedNil, so a kind added after
        // that one would fall outside it.
        m_basics[static_cast<int>(b.k)] = t;
        // This range depends on the enum order. The invalid type, unsafe.Pointer and the untyped
        // kinds lie outside it, so programs cannot name them through the universe.
        if (b.k >= BasicKind::Bool && b.k <= BasicKind::String)
            m_universe->insert(make<TypeName>(nullptr, intern(b.name), t));
    }
    auto alias = [&](const char* name, const Type* t) {
        TypeName* tn = make<TypeName>(nullptr, intern(name), t);
        tn->set_alias();
        m_universe->insert(tn);
    };
    alias("byte", basic(BasicKind::Uint8));
    alias("rune", basic(BasicKind::Int32));

    // Interned under the usual key, so every interface{} written in a program is this same object
    // as any.
    m_empty_iface = interface_type({}, {});
    alias("any", m_empty_iface);

    // type error interface { Error() string }
    TypeName* err = make<TypeName>(nullptr, intern("error"), nullptr);
    // err was made without a type, so new_named links the two. The underlying interface follows
    // later, once its method exists.
    Named* errn = new_named(err);
    const Signature* errsig = signature(empty_tuple(), tuple({basic(BasicKind::String)}), false);
    Func* errm = new_method(nullptr, "Error", errsig);
    errn->set_underlying(interface_type({errm}, {}));
    m_error = errn;
    m_universe->insert(err);

    // type comparable interface{ comparable }
    TypeName* cmp = make<TypeName>(nullptr, intern("comparable"), nullptr);
    Named* cmpn = new_named(cmp);
    // Built by hand because interface_type can take the comparable flag only from an embedded
    // element. This interface is where the flag starts: it has no methods, admits all types and
    // sets the flag.
    auto ci = std::make_unique<Interface>();
    ci->init({}, {}, {}, true, {}, true);
    cmpn->set_underlying(own(std::move(ci)));
    m_comparable = cmpn;
    m_universe->insert(cmp);

    m_universe->insert(make<Const>(nullptr, intern("true"), basic(BasicKind::UntypedBool),
                                   constant::Value::make_bool(true)));
    m_universe->insert(make<Const>(nullptr, intern("false"), basic(BasicKind::UntypedBool),
                                   constant::Value::make_bool(false)));
    m_universe->insert(make<Const>(nullptr, intern("iota"), basic(BasicKind::UntypedInt),
                                   constant::Value::make_int64(0)));
    m_nil = make<Nil>(basic(BasicKind::UntypedNil));
    m_universe->insert(m_nil);

    struct Bi {
        const char* name;
        BuiltinId id;
    };
    static const Bi kBuiltins[] = {
        {"append", BuiltinId::Append}, {"cap", BuiltinId::Cap},         {"clear", BuiltinId::Clear},
        {"close", BuiltinId::Close},   {"complex", BuiltinId::Complex}, {"copy", BuiltinId::Copy},
        {"delete", BuiltinId::Delete}, {"imag", BuiltinId::Imag},       {"len", BuiltinId::Len},
        {"make", BuiltinId::Make},     {"max", BuiltinId::Max},         {"min", BuiltinId::Min},
        {"new", BuiltinId::New},       {"panic", BuiltinId::Panic},     {"print", BuiltinId::Print},
        {"println", BuiltinId::Println}, {"real", BuiltinId::Real},     {"recover", BuiltinId::Recover},
    };
    // Builtins such as append have no single Go signature, so they carry the invalid type and are
    // told apart by their id.
    for (const Bi& b : kBuiltins) m_universe->insert(make<Builtin>(nullptr, intern(b.name), b.id, invalid()));
}

void TypeContext::make_unsafe() {
    m_unsafe = new_package("unsafe", "unsafe");
    m_unsafe->set_complete();
    // The universe loop left this type out, so it is reachable by name just through this package.
    m_unsafe->scope()->insert(make<TypeName>(m_unsafe, intern("Pointer"), basic(BasicKind::UnsafePointer)));
    struct Bi {
        const char* name;
        BuiltinId id;
    };
    static const Bi kBuiltins[] = {
        {"Add", BuiltinId::Add},           {"Alignof", BuiltinId::Alignof},
        {"Offsetof", BuiltinId::Offsetof}, {"Sizeof", BuiltinId::Sizeof},
        {"Slice", BuiltinId::SliceOf},     {"SliceData", BuiltinId::SliceData},
        {"String", BuiltinId::StringOf},   {"StringData", BuiltinId::StringData},
    };
    // These go into the package's scope and not the universe, so a bare Sizeof or Slice in a
    // program does not find them there.
    for (const Bi& b : kBuiltins)
        m_unsafe->scope()->insert(make<Builtin>(m_unsafe, intern(b.name), b.id, invalid()));
}

}  // namespace goi::types
