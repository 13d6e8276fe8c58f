// Descriptors from checker types: sizes and alignments from sizes.h, names in
// reflect style ("main.T", "[]int", "struct { X int }"), kind-specific extras
// (fields, signatures, interface method sets), hash and equality, and method
// tables built once the functions behind them exist.
#include "interp/compile/rtype.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "interp/runtime/heap.h"
#include "interp/types/object.h"
#include "interp/types/predicates.h"
#include "interp/types/sizes.h"
#include "interp/vm/methods.h"
#include "interp/vm/panic.h"
#include "interp/runtime/errors.h"

#include <gc/gc.h>

#include <mutex>
#include <unordered_map>

namespace goi::compile {

namespace {

using types::BasicKind;
using types::TypeKind;

// Untyped constants take the kind of their default type, so an untyped rune becomes Int32 and an
// untyped float Float64. Untyped nil has no default type and shares UnsafePointer's kind; a kind
// not listed gives Invalid.
go::Kind basic_go_kind(BasicKind k) {
    switch (k) {
        case BasicKind::Bool:
        case BasicKind::UntypedBool: return go::Kind::Bool;
        case BasicKind::Int:
        case BasicKind::UntypedInt: return go::Kind::Int;
        case BasicKind::Int8: return go::Kind::Int8;
        case BasicKind::Int16: return go::Kind::Int16;
        case BasicKind::Int32:
        case BasicKind::UntypedRune: return go::Kind::Int32;
        case BasicKind::Int64: return go::Kind::Int64;
        case BasicKind::Uint: return go::Kind::Uint;
        case BasicKind::Uint8: return go::Kind::Uint8;
        case BasicKind::Uint16: return go::Kind::Uint16;
        case BasicKind::Uint32: return go::Kind::Uint32;
        case BasicKind::Uint64: return go::Kind::Uint64;
        case BasicKind::Uintptr: return go::Kind::Uintptr;
        case BasicKind::Float32: return go::Kind::Float32;
        case BasicKind::Float64:
        case BasicKind::UntypedFloat: return go::Kind::Float64;
        case BasicKind::Complex64: return go::Kind::Complex64;
        case BasicKind::Complex128:
        case BasicKind::UntypedComplex: return go::Kind::Complex128;
        case BasicKind::String:
        case BasicKind::UntypedString: return go::Kind::String;
        case BasicKind::UnsafePointer:
        case BasicKind::UntypedNil: return go::Kind::UnsafePointer;
        default: return go::Kind::Invalid;
    }
}

// Descriptor fields hold bare char pointers, while the strings come from temporaries, so each text
// needs a copy of its own that outlives the call.
const char* dup(const std::string& s) { return vm::gc_strdup(s.c_str()); }

// Recurses through the underlying type. A struct qualifies when all its fields do, so an empty
// struct qualifies too, and a zero-length array qualifies before its element is looked at: struct
// { A int; B [0]string } is pointer-free. Slices, maps, channels, funcs, pointers and interfaces
// fall to the default and do not.
bool pointer_free(const types::Type* t) {
    const types::Type* u = t->underlying();
    switch (u->kind()) {
        case TypeKind::Basic: {
            auto k = u->as<types::Basic>()->basic_kind();
            return k != BasicKind::String && k != BasicKind::UnsafePointer && k != BasicKind::UntypedString;
        }
        case TypeKind::Array: return u->as<types::Array>()->len() == 0 || pointer_free(u->as<types::Array>()->elem());
        case TypeKind::Struct:
            for (auto* f : u->as<types::Struct>()->fields())
                if (!pointer_free(f->type())) return false;
            return true;
        default: return false;
    }
}

// Exported names match across packages, so they carry an empty path; unexported names match only
// within their package and carry its path. The result feeds field and method records, where the
// path tells apart two names spelled alike.
std::string pkg_path_of(const types::Object* o) {
    if (o->exported() || !o->pkg()) return "";
    return o->pkg()->path();
}

// Method matching compares signatures by pointer: each distinct signature
// gets one token, process-wide, keyed by a spelling in which defined types
// appear by descriptor address (so equal spellings mean identical types).
// A token also reads as a func type: its FuncInfo lists the parameter and
// result descriptors (filled by the first maker that knows them).
const go::Type* signature_token(const std::string& key, const go::FuncInfo* info = nullptr) {
    // The map is allocated once and never deleted, so tokens stay valid until the process ends.
    // The mutex is not recursive: a caller must not come back here while holding it, which is why
    // token() gathers its descriptors between two calls.
    static std::mutex mu;
    static auto* tokens = new std::unordered_map<std::string, go::Type*>();
    std::lock_guard<std::mutex> lock(mu);
    auto it = tokens->find(key);
    if (it != tokens->end()) {
        // A token made without a FuncInfo accepts the first one offered. Once extra is set it is
        // not replaced, so pointers already read from it stay good.
        if (!it->second->extra && info) it->second->extra = info;
        return it->second;
    }
    // The only lasting reference may be the map, whose nodes come from the standard allocator and
    // are not scanned by the collector; ordinary collected memory could be reclaimed while still
    // listed.
    auto* t = new (go::alloc_uncollectable(sizeof(go::Type))) go::Type();
    t->kind = go::Kind::Func;
    t->size = 8;
    t->align = 8;
    t->flags = go::kComparable;
    t->name = vm::gc_strdup(key.c_str());
    t->extra = info;
    (*tokens)[key] = t;
    return t;
}

// Composite descriptors by composite_key. Entries are links the collector
// clears when the descriptor they name is freed (an interpreter's
// descriptors die with it), in memory it does not scan.
std::mutex g_composite_mu;
// Both users take g_composite_mu before calling this, and new users must do the same. The map
// stores the address of a link cell, not the descriptor itself, so a key can be found and still
// lead to null once the collector has cleared the cell.
std::unordered_map<std::string, void**>& composite_index() {
    static auto* m = new std::unordered_map<std::string, void**>();
    return *m;
}

// Points the key's link cell at t, replacing whatever descriptor was recorded under an equal key.
// The key is spelled before the lock is taken, which keeps the string work outside it.
void record_key(const CompositeKey& k, const go::Type* t) {
    std::string key = composite_key(k);
    std::lock_guard lock(g_composite_mu);
    void**& slot = composite_index()[key];
    // Atomic memory is not scanned, so the cell does not keep its descriptor alive; uncollectable
    // keeps the cell itself, which only the unscanned map refers to. When the key already has a
    // cell, the registration tied to its old descriptor is dropped before the cell is reused, so
    // that the old one's death cannot clear a link to the new one.
    if (!slot) slot = static_cast<void**>(GC_malloc_atomic_uncollectable(sizeof(void*)));
    else GC_unregister_disappearing_link(slot);
    *slot = const_cast<go::Type*>(t);
    // GC_base gives null for memory outside the collector's heap. Such a descriptor is not freed
    // by the collector, so its link needs no registration. Otherwise the link is registered
    // against the start of the object, which is what the collector expects.
    if (void* base = GC_base(*slot)) GC_general_register_disappearing_link(slot, base);
}

}  // namespace

// Components are spelled by address, so two keys are equal when they name the same component
// descriptors, and the makers of both must have used shared ones. The prefix is kind, element, key
// and length, with unused parts left at null or 0: two arrays of one element type with lengths 3
// and 4 differ only in the last number.
std::string composite_key(const CompositeKey& k) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d:%p:%p:%lld", static_cast<int>(k.kind), static_cast<const void*>(k.elem),
                  static_cast<const void*>(k.key), static_cast<long long>(k.len));
    std::string s = buf;
    if (k.func) {
        s += k.func->variadic ? "v(" : "(";
        // Walks parameters and results as one array through params, so results must lie directly
        // behind the parameters, as make() and token() lay them out. With p for a descriptor
        // address, func(p) gives "(p,)" and func() p gives "()(p,)", so the two cannot be
        // confused.
        for (std::int32_t i = 0; i < k.func->num_params + k.func->num_results; ++i) {
            if (i == k.func->num_params) s += ")(";
            std::snprintf(buf, sizeof buf, "%p,", static_cast<const void*>(k.func->params[i]));
            s += buf;
        }
        s += ")";
    }
    if (k.fields) {
        s += "{";
        for (std::int32_t i = 0; i < k.fields->num_fields; ++i) {
            const go::FieldInfo& f = k.fields->fields[i];
            std::snprintf(buf, sizeof buf, "%p", static_cast<const void*>(f.type));
            // The tag's length comes before its text because a tag may itself hold spaces, colons
            // or semicolons. A field X with the eight-character tag json:"x" reads as X, a space,
            // the type address, then 8:json:"x". An embedded field has "!" in place of the first
            // space. Name, tag and package path must be non-null here; make() stores empty strings
            // for absent ones.
            s += std::string(f.name) + (f.embedded ? "!" : " ") + buf + " " + std::to_string(std::strlen(f.tag)) + ":" +
                 f.tag + " " + f.pkg_path + ";";
        }
        s += "}";
    }
    return s;
}

// Fills in only the key parts that matter for d's kind and leaves the others at their defaults. A
// lookup has to build its CompositeKey the same way, or the spellings differ and the descriptor is
// not found.
void record_composite(const go::Type* d, std::int64_t chan_dir) {
    CompositeKey k;
    k.kind = d->kind;
    switch (d->kind) {
        case go::Kind::Pointer: case go::Kind::Slice: k.elem = d->elem; break;
        case go::Kind::Array: k.elem = d->elem; k.len = d->len; break;
        case go::Kind::Map: k.elem = d->elem; k.key = d->key; break;
        case go::Kind::Chan: k.elem = d->elem; k.len = chan_dir; break;
        case go::Kind::Func: k.func = static_cast<const go::FuncInfo*>(d->extra); break;
        case go::Kind::Struct: k.fields = static_cast<const go::StructInfo*>(d->extra); break;
        default: return;
    }
    // Without its extra record a func or struct would be keyed by its kind alone, and every other
    // such descriptor would share that entry.
    if ((d->kind == go::Kind::Func && !k.func) || (d->kind == go::Kind::Struct && !k.fields)) return;
    record_key(k, d);
}

// Returns null both when no such type was recorded and when the recorded descriptor has since been
// collected, so callers need a way to go on without one.
const go::Type* compiled_composite(const CompositeKey& k) {
    std::string key = composite_key(k);
    std::lock_guard lock(g_composite_mu);
    auto it = composite_index().find(key);
    if (it == composite_index().end()) return nullptr;
    // Read under the collector's lock: a link it is about to clear must not
    // be made reachable again.
    void* args[2] = {it->second, nullptr};
    // The callback takes a single pointer, so args carries the link cell in and the descriptor
    // out. args lives on the stack, which the collector scans, so the copied descriptor is held
    // from the moment the allocation lock is released.
    GC_call_with_alloc_lock(
        [](void* a) -> void* {
            auto* v = static_cast<void**>(a);
            v[1] = *static_cast<void**>(v[0]);
            return nullptr;
        },
        args);
    return static_cast<const go::Type*>(args[1]);
}

// Spells a type for signature_token. Equal strings must mean identical types, so everything that
// takes part in identity has to appear: direction, length, variadic mark, tags, embedding and the
// packages of unexported fields.
std::string TypeDescriptors::key(const types::Type* t) {
    char buf[32];
    switch (t->kind()) {
        case TypeKind::Named:
            // Calls get(), so spelling a type can create descriptors. Stopping at the address also
            // ends the recursion for self-referring types: type T func(T) spells its parameter as
            // an address instead of descending into T again.
            std::snprintf(buf, sizeof buf, "N%p", static_cast<const void*>(get(t)));
            return buf;
        case TypeKind::Basic: return std::string(t->as<types::Basic>()->name());
        case TypeKind::Pointer: return "*" + key(t->as<types::Pointer>()->elem());
        case TypeKind::Slice: return "[]" + key(t->as<types::Slice>()->elem());
        case TypeKind::Array:
            return "[" + std::to_string(t->as<types::Array>()->len()) + "]" + key(t->as<types::Array>()->elem());
        case TypeKind::Map: return "map[" + key(t->as<types::Map>()->key()) + "]" + key(t->as<types::Map>()->elem());
        case TypeKind::Chan:
            return "chan" + std::to_string(static_cast<int>(t->as<types::Chan>()->dir())) + " " +
                   key(t->as<types::Chan>()->elem());
        // Each type is followed by a comma, including the last: func(int) string gives
        // "func(int,)(string,)". The constructor writes two such keys by hand, so a change to this
        // format must be repeated there.
        case TypeKind::Signature: {
            auto* sig = t->as<types::Signature>();
            std::string k = "func(";
            for (const types::Type* p : sig->params()->types()) k += key(p) + ",";
            k += sig->variadic() ? "...)(" : ")(";
            for (const types::Type* r : sig->results()->types()) k += key(r) + ",";
            return k + ")";
        }
        case TypeKind::Struct: {
            auto* st = t->as<types::Struct>();
            std::string k = "struct{";
            for (std::size_t i = 0; i < st->num_fields(); ++i) {
                types::Var* f = st->field(i);
                k += std::string(f->name()) + (f->embedded() ? "!" : "") + " " + key(f->type()) + " " +
                     std::string(st->tag(i)) + ";";
                // Unexported fields of different packages are different even when spelled alike,
                // so the path follows the tag: struct { x int } in a package with path main gives
                // "struct{x int ;main;}".
                if (!f->exported() && f->pkg()) k += f->pkg()->path() + ";";
            }
            return k + "}";
        }
        case TypeKind::Interface: {
            auto* it = t->as<types::Interface>();
            std::string k = "interface{";
            for (types::Func* m : it->methods()) k += std::string(m->name()) + key(m->type()) + ";";
            return k + "}";
        }
        default: return t->string(nullptr, types::TypeStyle::Reflect);
    }
}

// Asks for the token twice. The first call finds or creates it; if it still lacks a FuncInfo, one
// is built and offered in the second. Type t must be a signature for the info to be filled in; any
// other type gets the bare token.
const go::Type* TypeDescriptors::token(const types::Type* sig) {
    auto* s = sig->as<types::Signature>();
    std::string k = key(sig);
    const go::Type* existing = signature_token(k);
    if (existing->extra || !s) return existing;
    go::FuncInfo* info = nullptr;
    {
        // The token is shared by the whole process and never freed, so the record it points to
        // must last as long and cannot come from ordinary collected memory.
        info = static_cast<go::FuncInfo*>(go::alloc_uncollectable(sizeof(go::FuncInfo)));
        auto np = static_cast<std::int32_t>(s->params()->size());
        auto nr = static_cast<std::int32_t>(s->results()->size());
        // The extra element keeps the allocation from being empty for func().
        auto* ps = static_cast<const go::Type**>(go::alloc_uncollectable(sizeof(void*) * (np + nr + 1)));
        // get() may reach an interface type, whose methods call token() again. No lock is held at
        // this point, so that nested call can take the token mutex.
        for (std::int32_t i = 0; i < np; ++i) ps[i] = get(s->params()->at(i));
        for (std::int32_t i = 0; i < nr; ++i) ps[np + i] = get(s->results()->at(i));
        info->params = ps;
        info->results = ps + np;
        info->num_params = np;
        info->num_results = nr;
        info->variadic = s->variadic();
    }
    // If another caller attached its info in the meantime, the token keeps that one and this one
    // goes unused; the token returned is the same either way.
    return signature_token(k, info);
}

TypeDescriptors::TypeDescriptors(types::TypeContext& ctx, MethodSource& methods) : m_ctx(ctx), m_methods(methods) {
    // The VM's own error types carry Error() string and RuntimeError():
    // give their methods the same signature tokens compiled code uses.
    static std::once_flag once;
    // The error descriptors are shared by every TypeDescriptors, so they are completed once; a
    // constructor running at the same time waits here until that is finished.
    std::call_once(once, [] {
        vm::install_error_methods();
        for (go::ErrorClass cls : {go::ErrorClass::Bounds, go::ErrorClass::Runtime, go::ErrorClass::Plain,
                                   go::ErrorClass::TypeAssertion}) {
            go::Type* t = go::runtime_error_type(cls);
            if (!t || !t->methods) continue;
            for (std::int32_t i = 0; i < t->methods->num_methods; ++i) {
                auto& m = const_cast<go::Method&>(t->methods->methods[i]);
                // The literals must equal what key() produces for Error() string and
                // RuntimeError(). Were they to differ, the methods would get other tokens than
                // compiled interfaces use and would no longer match them. Only an unset func is
                // filled in.
                if (!m.func) m.func = signature_token(std::strcmp(m.name, "Error") == 0 ? "func()(string,)" : "func()()");
            }
        }
    });
}

// The descriptor is cached in the type's runtime slot, so the address is stable for that type; a
// null type gives null. During make() the slot already holds a descriptor that is not finished, so
// nested calls may rely on its address but not on its contents.
const go::Type* TypeDescriptors::get(const types::Type* t) {
    if (!t) return nullptr;
    if (t->runtime()) return static_cast<const go::Type*>(t->runtime());
    return make(t);
}

go::Type* TypeDescriptors::make(const types::Type* t) {
    auto* d = new (go::alloc(sizeof(go::Type))) go::Type();
    // Published before any component is visited, so recursive types terminate: for type T struct {
    // next *T }, making T asks for *T, which asks for T and gets this unfinished d back instead of
    // starting over.
    t->set_runtime(d);
    const types::Type* u = t->underlying();
    std::int64_t size = types::size_of(t);
    // A negative size from size_of is stored as 0, since the field is unsigned and would otherwise
    // turn it into a huge value.
    d->size = size < 0 ? 0 : static_cast<std::size_t>(size);
    d->align = static_cast<std::uint32_t>(types::align_of(t));
    d->name = dup(t->string(nullptr, types::TypeStyle::Reflect));
    std::uint8_t flags = 0;
    if (t->kind() == TypeKind::Named) {
        flags |= go::kNamed;
        // Types of the universe scope, such as error, have no package and keep an unset path.
        const types::TypeName* obj = t->as<types::Named>()->obj();
        if (obj && obj->pkg()) d->pkg_path = dup(obj->pkg()->path());
    }
    if (t->kind() == TypeKind::Basic && t->as<types::Basic>()->basic_kind() != BasicKind::UnsafePointer &&
        t != u)
        flags |= go::kNamed;
    if (types::comparable(t)) flags |= go::kComparable;
    if (pointer_free(t)) flags |= go::kPointerFree;
    d->flags = flags;
    switch (u->kind()) {
        case TypeKind::Basic: d->kind = basic_go_kind(u->as<types::Basic>()->basic_kind()); break;
        case TypeKind::Pointer:
            d->kind = go::Kind::Pointer;
            d->elem = get(u->as<types::Pointer>()->elem());
            break;
        case TypeKind::Slice:
            d->kind = go::Kind::Slice;
            d->elem = get(u->as<types::Slice>()->elem());
            break;
        case TypeKind::Array:
            d->kind = go::Kind::Array;
            d->elem = get(u->as<types::Array>()->elem());
            d->len = u->as<types::Array>()->len();
            break;
        case TypeKind::Map:
            d->kind = go::Kind::Map;
            d->key = get(u->as<types::Map>()->key());
            d->elem = get(u->as<types::Map>()->elem());
            break;
        case TypeKind::Chan:
            d->kind = go::Kind::Chan;
            d->elem = get(u->as<types::Chan>()->elem());
            break;
        case TypeKind::Struct: {
            d->kind = go::Kind::Struct;
            auto* s = u->as<types::Struct>();
            auto offs = types::field_offsets(s);
            auto n = static_cast<std::int32_t>(s->num_fields());
            // At least one element is allocated, so struct{} has a non-null field array with
            // num_fields 0.
            auto* fields = static_cast<go::FieldInfo*>(go::alloc(sizeof(go::FieldInfo) * (n ? n : 1)));
            for (std::int32_t i = 0; i < n; ++i) {
                types::Var* f = s->field(i);
                fields[i].name = dup(std::string(f->name()));
                fields[i].type = get(f->type());
                fields[i].offset = static_cast<std::size_t>(offs[i]);
                fields[i].tag = dup(std::string(s->tag(i)));
                fields[i].pkg_path = dup(pkg_path_of(f));
                fields[i].embedded = f->embedded();
            }
            auto* info = static_cast<go::StructInfo*>(go::alloc(sizeof(go::StructInfo)));
            info->fields = fields;
            info->num_fields = n;
            d->extra = info;
            break;
        }
        case TypeKind::Signature: {
            d->kind = go::Kind::Func;
            auto* sig = u->as<types::Signature>();
            auto* info = static_cast<go::FuncInfo*>(go::alloc(sizeof(go::FuncInfo)));
            auto np = static_cast<std::int32_t>(sig->params()->size());
            auto nr = static_cast<std::int32_t>(sig->results()->size());
            // Parameters and results share one array because composite_key reads on from params
            // into the results; separate arrays would break it.
            auto* ps = static_cast<const go::Type**>(go::alloc(sizeof(void*) * (np + nr + 1)));
            for (std::int32_t i = 0; i < np; ++i) ps[i] = get(sig->params()->at(i));
            for (std::int32_t i = 0; i < nr; ++i) ps[np + i] = get(sig->results()->at(i));
            info->params = ps;
            info->results = ps + np;
            info->num_params = np;
            info->num_results = nr;
            info->variadic = sig->variadic();
            d->extra = info;
            break;
        }
        case TypeKind::Interface: {
            d->kind = go::Kind::Interface;
            auto* it = u->as<types::Interface>();
            auto n = static_cast<std::int32_t>(it->num_methods());
            auto* ms = static_cast<go::InterfaceMethod*>(go::alloc(sizeof(go::InterfaceMethod) * (n ? n : 1)));
            for (std::int32_t i = 0; i < n; ++i) {
                types::Func* f = it->method(i);
                ms[i].name = dup(std::string(f->name()));
                ms[i].pkg_path = dup(pkg_path_of(f));
                // The token stands in for the method's signature, so matching an interface method
                // against a method table needs only a name, a package and a pointer comparison.
                ms[i].func = token(f->type());
            }
            // Go sorts an interface's methods by name, then package.
            std::sort(ms, ms + n, [](const go::InterfaceMethod& a, const go::InterfaceMethod& b) {
                int c = std::strcmp(a.name, b.name);
                return c != 0 ? c < 0 : std::strcmp(a.pkg_path, b.pkg_path) < 0;
            });
            auto* info = static_cast<go::InterfaceInfo*>(go::alloc(sizeof(go::InterfaceInfo)));
            info->methods = ms;
            info->num_methods = n;
            d->extra = info;
            break;
        }
        default: d->kind = go::Kind::Invalid; break;
    }
    // Runs after the switch so that kind, components and extras are already in place.
    go::install_hash_equal(d);
    // Only an unnamed type equals its own underlying type. A defined type such as type IDs []int
    // must not be recorded, or a lookup of []int could return the descriptor of IDs.
    if (t == u) {
        std::int64_t dir = 3;
        // The direction is spelled as CompositeKey::len expects: 1 receive, 2 send, 3 both. For
        // other kinds the cast gives null and the value is ignored.
        if (auto* c = u->as<types::Chan>())
            dir = c->dir() == types::ChanDir::Recv ? 1 : c->dir() == types::ChanDir::Send ? 2 : 3;
        record_composite(d, dir);
    }
    // Method sets: defined types, pointers to them, and structs that promote
    // methods of embedded fields.
    if (t->kind() == TypeKind::Named || t->kind() == TypeKind::Pointer || u->kind() == TypeKind::Struct) {
        // Queued rather than built here, because method tables need function entries that may
        // themselves ask for descriptors. Interfaces are left out: their methods are already in
        // the InterfaceInfo.
        if (!types::is_interface(t)) m_pending_methods.push_back({t, d});
    }
    return d;
}

// Works the list as a stack until it is empty. Building one table can make new descriptors, which
// push further entries, so an iterator over the list would not survive; the entry is copied and
// popped before any such call.
void TypeDescriptors::finish_methods() {
    while (!m_pending_methods.empty()) {
        auto [t, d] = m_pending_methods.back();
        m_pending_methods.pop_back();
        std::vector<types::Selection> ms = types::method_set(m_ctx, t);
        // A defined type with pointer-receiver methods also gets its pointer
        // type's descriptor, so that host code holding a T (a JSON or YAML
        // decoder at a field of type T) finds *T's UnmarshalJSON or
        // UnmarshalYAML through compiled_composite even when the program
        // never spells *T.
        if (t->kind() == types::TypeKind::Named && !types::is_interface(t)) {
            const types::Type* pt = m_ctx.pointer(t);
            // The method set of *T contains that of T, so a larger size means some methods have
            // pointer receivers. With a String on T and an UnmarshalJSON on *T the sizes are 1 and
            // 2, and *T gets its descriptor. get() queues it, and this same loop builds its table.
            if (types::method_set(m_ctx, pt).size() > ms.size()) m_lookup_pointers.push_back(get(pt));
        }
        if (ms.empty()) continue;
        // Names and functions made here are reachable only from the table
        // until it is copied into collector memory: the collector scans it.
        std::vector<go::Method, go::GcAllocator<go::Method>> table;
        for (const types::Selection& s : ms) {
            auto* f = static_cast<types::Func*>(s.obj);
            go::Method m;
            m.name = dup(std::string(f->name()));
            m.pkg_path = dup(pkg_path_of(f));
            m.func = token(f->type());
            m.fn = m_methods.method_entry(t, s);
            // A method for which the source supplies no function is left out, so the table can be
            // shorter than the method set.
            if (m.fn) table.push_back(m);
        }
        d->methods = vm::make_method_table(table.data(), static_cast<std::int32_t>(table.size()));
    }
}

}  // namespace goi::compile
