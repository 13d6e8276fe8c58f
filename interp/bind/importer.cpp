// Realising symbol tables in a type context.
#include "interp/bind/importer.h"

#include "interp/bind/rtype.h"
#include "interp/runtime/heap.h"

namespace goi::bind {

namespace {

// Turns type descriptors and symbol tables into the checker's own packages, types and objects, one
// set per type context. An import finds or creates the package object, then realises each symbol's
// type and enters an object for it in the package scope. Realising recurses through element,
// field, parameter and method types, and may import further packages on the way. The per-context
// World remembers packages, filled scopes and named types, which is what ends that recursion when
// types or packages refer to each other.
types::BasicKind basic_kind(go::Kind k) {
    using BK = types::BasicKind;
    switch (k) {
        case go::Kind::String: return BK::String;
        case go::Kind::UnsafePointer: return BK::UnsafePointer;
        default:
            // Bool .. Complex128 share their numbering with reflect's kinds.
            if (k >= go::Kind::Bool && k <= go::Kind::Complex128)
                return static_cast<BK>(static_cast<int>(k));
            return BK::Invalid;
    }
}

types::ChanDir chan_dir(TypeDesc::ChanDir d) {
    switch (d) {
        case TypeDesc::ChanDir::Send: return types::ChanDir::Send;
        case TypeDesc::ChanDir::Recv: return types::ChanDir::Recv;
        default: return types::ChanDir::Both;
    }
}

// A constant's value cannot tell a rune from an integer, so import tests the symbol's untyped_rune
// flag before coming here.
const types::Type* untyped_for(const types::TypeContext& ctx, const constant::Value& v) {
    using BK = types::BasicKind;
    switch (v.kind()) {
        case constant::Kind::Bool: return ctx.basic(BK::UntypedBool);
        case constant::Kind::String: return ctx.basic(BK::UntypedString);
        case constant::Kind::Int: return ctx.basic(BK::UntypedInt);
        case constant::Kind::Float: return ctx.basic(BK::UntypedFloat);
        case constant::Kind::Complex: return ctx.basic(BK::UntypedComplex);
        default: return ctx.invalid();
    }
}

// The first descriptor attached stays: the context can hand out the same type object for several
// descriptions, and later calls leave it untouched.
void attach(const types::Type* t, const TypeDesc* d) {
    if (t && !t->runtime()) t->set_runtime(runtime_type(d));
}

}  // namespace

void attach_predeclared(types::TypeContext& ctx) {
    for (int k = static_cast<int>(go::Kind::Bool); k <= static_cast<int>(go::Kind::UnsafePointer); ++k) {
        auto gk = static_cast<go::Kind>(k);
        types::BasicKind bk = basic_kind(gk);
        // The loop also crosses the composite kinds numbered between Complex128 and UnsafePointer,
        // such as Array and Map, which have no basic type.
        if (bk == types::BasicKind::Invalid) continue;
        attach(ctx.basic(bk), basic(gk));
    }
    attach(ctx.error_type(), error_desc());
    attach(ctx.empty_interface(), any_desc());
}

types::Package* HostImporter::package_for(types::TypeContext& ctx, const std::string& path,
                                          const std::string& name) {
    World& w = world(ctx);
    // An existing package is returned as it is, and the name passed in is then ignored; import
    // sets the table's name later.
    if (auto it = w.packages.find(path); it != w.packages.end()) return it->second;
    types::Package* p = ctx.new_package(path, name);
    p->set_host();
    w.packages.emplace(path, p);
    return p;
}

types::Package* HostImporter::import(types::TypeContext& ctx, std::string_view path) {
    // The checker may run on a thread of its own (a large stack) that the
    // collector does not know; realising types allocates descriptors.
    go::GcThread gc_thread;
    const SymbolTable::Package* src = m_table ? m_table->find(path) : nullptr;
    if (!src) return nullptr;
    types::Package* pkg = package_for(ctx, src->path, src->name);
    World& w = world(ctx);
    if (w.filled[src->path]) return pkg;
    // Set before the symbols are realised, because a foreign type among them can lead back to this
    // package. The nested import then returns the same, partly filled object instead of starting
    // over.
    w.filled[src->path] = true;
    // The object may already exist under a name derived from its path, made for a struct field's
    // package, so the table's name replaces it.
    pkg->set_name(src->name);
    types::Scope* scope = pkg->scope();
    for (const auto& [name, sym] : src->symbols) {
        std::string_view n = ctx.intern(name);
        types::Object* obj = nullptr;
        switch (sym.kind) {
            case Symbol::Kind::Func: {
                auto* sig = static_cast<const types::Signature*>(realise(ctx, sym.type));
                auto* f = ctx.make<types::Func>(pkg, n, sig);
                f->set_data(const_cast<vm::Function*>(sym.fn));
                obj = f;
                break;
            }
            case Symbol::Kind::Type: {
                const types::Type* t = realise(ctx, sym.type);
                // A type declared by this package under this very name uses the TypeName that
                // realise_named made, so object and type point at each other. Any other entry is
                // an alias: a symbol A whose descriptor is named B, or belongs to another path,
                // gets a new TypeName that refers to the existing type.
                if (sym.type->kind == TypeDesc::Kind::Named && sym.type->pkg_path == src->path &&
                    sym.type->name == name) {
                    obj = t->as<types::Named>()->obj();
                } else {
                    auto* tn = ctx.make<types::TypeName>(pkg, n, t);
                    tn->set_alias();
                    obj = tn;
                }
                break;
            }
            case Symbol::Kind::Const: {
                // An explicit type wins, then the rune flag, and only then the kind of the value:
                // an untyped 'a' becomes an untyped rune, an untyped 97 an untyped int.
                const types::Type* t = sym.type           ? realise(ctx, sym.type)
                                       : sym.untyped_rune ? ctx.basic(types::BasicKind::UntypedRune)
                                                          : untyped_for(ctx, sym.value);
                obj = ctx.make<types::Const>(pkg, n, t, sym.value);
                break;
            }
            case Symbol::Kind::Var: {
                auto* v = ctx.make<types::Var>(pkg, n, realise(ctx, sym.type));
                v->set_global();
                v->set_data(sym.addr);
                obj = v;
                break;
            }
        }
        // A name already in the scope keeps its first object; the parent is set only on the object
        // that is really inserted.
        if (obj && !scope->lookup_local(n)) {
            obj->set_parent(scope);
            scope->insert(obj);
        }
    }
    pkg->set_complete();
    return pkg;
}

const types::Type* HostImporter::realise_named(types::TypeContext& ctx, const TypeDesc* d) {
    World& w = world(ctx);
    // Keyed by the descriptor's address, so one descriptor gives one Named per context.
    if (auto it = w.types.find(d); it != w.types.end()) return it->second;
    types::Package* pkg = package_for(ctx, d->pkg_path, d->pkg_name);
    auto* obj = ctx.make<types::TypeName>(pkg, ctx.intern(d->name), nullptr);
    types::Named* n = ctx.new_named(obj);
    // Registered before anything below is realised: a struct holding a pointer to itself, or a
    // method taking its own type, then finds n here instead of recursing without end.
    w.types.emplace(d, n);
    // The descriptor first: realising the underlying type and the methods
    // may need the signature tokens of types that mention this one, and
    // those must spell it by its process-wide descriptor.
    if (!n->runtime()) n->set_runtime(runtime_type_shell(d));
    // Taking underlying() of the realised type strips a name, so a type described over another
    // named type gets that type's structure. A descriptor with no underlying type gets the invalid
    // type.
    n->set_underlying(d->underlying ? realise(ctx, d->underlying)->underlying() : ctx.invalid());
    const types::Type* ptr = ctx.pointer(n);
    for (const MethodDesc& m : d->methods) {
        auto* sig = static_cast<const types::Signature*>(realise(ctx, m.signature));
        auto* f = ctx.make<types::Func>(pkg, ctx.intern(m.name), sig);
        // The receiver has an empty name and is typed *T or T as the method's descriptor says; the
        // pointer flag set below must agree with it.
        auto* recv = ctx.make<types::Var>(pkg, std::string_view(), m.pointer_receiver ? ptr : n);
        recv->set_param();
        f->set_recv(recv);
        if (m.pointer_receiver) f->set_pointer_recv();
        f->set_data(const_cast<vm::Function*>(m.fn));
        n->add_method(f);
    }
    runtime_type(d);  // fills the descriptor hung on n
    attach(ptr, pointer_to(d));
    return n;
}

// Composite types are rebuilt from their realised parts through the context's constructors and get
// their descriptor at the end. A null descriptor yields the invalid type, which also stands in for
// a foreign name that does not resolve.
const types::Type* HostImporter::realise(types::TypeContext& ctx, const TypeDesc* d) {
    if (!d) return ctx.invalid();
    const types::Type* t = nullptr;
    switch (d->kind) {
        case TypeDesc::Kind::Basic: t = ctx.basic(basic_kind(d->basic)); break;
        case TypeDesc::Kind::Error: t = ctx.error_type(); break;
        case TypeDesc::Kind::Pointer: t = ctx.pointer(realise(ctx, d->elem)); break;
        case TypeDesc::Kind::Slice: t = ctx.slice(realise(ctx, d->elem)); break;
        case TypeDesc::Kind::Array: t = ctx.array(d->len, realise(ctx, d->elem)); break;
        case TypeDesc::Kind::Map: t = ctx.map(realise(ctx, d->key), realise(ctx, d->elem)); break;
        case TypeDesc::Kind::Chan: t = ctx.chan(chan_dir(d->dir), realise(ctx, d->elem)); break;
        case TypeDesc::Kind::Func: {
            std::vector<const types::Type*> ps, rs;
            for (auto* p : d->params) ps.push_back(realise(ctx, p));
            for (auto* r : d->results) rs.push_back(realise(ctx, r));
            t = ctx.signature(ctx.tuple(std::move(ps)), ctx.tuple(std::move(rs)), d->variadic);
            break;
        }
        case TypeDesc::Kind::Interface: {
            std::vector<types::Func*> ms;
            for (const MethodDesc& m : d->methods) {
                auto* sig = static_cast<const types::Signature*>(realise(ctx, m.signature));
                ms.push_back(ctx.new_method(nullptr, m.name, sig));
            }
            // An interface without methods must be the context's own empty interface, the one
            // attach_predeclared gives the descriptor of any.
            t = ms.empty() ? ctx.empty_interface() : ctx.interface_type(std::move(ms), {});
            break;
        }
        case TypeDesc::Kind::Struct: {
            std::vector<types::FieldSpec> fs;
            std::vector<const types::Type*> ftypes;
            // Field types are collected in field order, so ftypes[i] belongs to d->fields[i] in
            // the loop below.
            for (const FieldDesc& f : d->fields) ftypes.push_back(realise(ctx, f.type));
            for (std::size_t i = 0; i < d->fields.size(); ++i) {
                const FieldDesc& f = d->fields[i];
                types::FieldSpec s;
                s.name = ctx.intern(f.name);
                s.type = ftypes[i];
                s.embedded = f.embedded;
                s.tag = ctx.intern(f.tag);
                // The package name is taken from the last path element: for "encoding/json" rfind
                // gives 8 and substr(9) is "json". A path without a slash, such as "os", makes
                // rfind return npos, and npos + 1 wraps to 0, keeping the whole path.
                if (!f.pkg_path.empty()) s.pkg = package_for(ctx, f.pkg_path, f.pkg_path.substr(f.pkg_path.rfind('/') + 1));
                fs.push_back(s);
            }
            t = ctx.struct_type(fs);
            break;
        }
        // Returns without the attach below, since realise_named hangs the descriptor on the type
        // itself.
        case TypeDesc::Kind::Named: return realise_named(ctx, d);
        case TypeDesc::Kind::Foreign: {
            // A foreign type is known only by path and name, so its package is imported, filling
            // it if needed, and the name looked up in its scope. The descriptor d is not attached
            // to the result.
            types::Package* p = import(ctx, d->pkg_path);
            types::Object* o = p ? p->scope()->lookup_local(d->name) : nullptr;
            return o && o->kind() == types::ObjKind::TypeName ? o->type() : ctx.invalid();
        }
    }
    attach(t, d);
    return t;
}

}  // namespace goi::bind
