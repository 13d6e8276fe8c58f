// Descriptors of host types from their descriptions: sizes and alignments
// as Go lays them out, reflect-style names, kind-specific extras, hash and
// equality, and the method tables of pointers to host named types.
#include "interp/bind/rtype.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include "interp/bind/signature.h"
#include "interp/bind/thunk.h"
#include "interp/compile/rtype.h"
#include "interp/runtime/errors.h"
#include "interp/runtime/heap.h"
#include "interp/vm/function.h"
#include "interp/vm/methods.h"

namespace goi::bind {

namespace {

// Gives each TypeDesc one go::Type for the life of the process. runtime_type looks a description
// up in g_types, tries g_by_string for unnamed structs and interfaces, and otherwise calls make,
// which goes back into runtime_type for the component types. runtime_type_shell can hand out a
// descriptor's address early, and make later fills that same object. These maps are read and
// changed under descriptor_mutex, which is recursive because of this re-entry. The functions at
// the end build boxed strings and runtime errors, and track the stack a thread is calling on.
std::unordered_map<const TypeDesc*, go::Type*> g_types;
std::map<std::string, go::Type*> g_by_string;  // unnamed structs and interfaces

const char* dup(const std::string& s) { return vm::gc_strdup(s.c_str()); }

const TypeDesc* under(const TypeDesc* d) {
    while (d->kind == TypeDesc::Kind::Named) d = d->underlying;
    return d;
}

// A zero-length array stores no element, so [0]string counts as pointer-free while [1]string does
// not. A struct without fields is pointer-free too, because all_of is true on an empty range.
bool pointer_free(const TypeDesc* d) {
    const TypeDesc* u = under(d);
    switch (u->kind) {
        case TypeDesc::Kind::Basic: return u->basic != go::Kind::String && u->basic != go::Kind::UnsafePointer;
        case TypeDesc::Kind::Array: return u->len == 0 || pointer_free(u->elem);
        case TypeDesc::Kind::Struct:
            return std::all_of(u->fields.begin(), u->fields.end(),
                               [](const FieldDesc& f) { return pointer_free(f.type); });
        default: return false;
    }
}

// Works on the static type alone: an interface falls to the default and is comparable, even though
// the value inside it may not be. Unlike in pointer_free, array length plays no part, so [0]func()
// is not comparable.
bool comparable(const TypeDesc* d) {
    const TypeDesc* u = under(d);
    switch (u->kind) {
        case TypeDesc::Kind::Slice:
        case TypeDesc::Kind::Map:
        case TypeDesc::Kind::Func: return false;
        case TypeDesc::Kind::Array: return comparable(u->elem);
        case TypeDesc::Kind::Struct:
            return std::all_of(u->fields.begin(), u->fields.end(),
                               [](const FieldDesc& f) { return comparable(f.type); });
        default: return true;
    }
}

// Expects a description already passed through under(); a Named one would come out as Invalid.
go::Kind kind_of(const TypeDesc* u) {
    switch (u->kind) {
        case TypeDesc::Kind::Basic: return u->basic;
        case TypeDesc::Kind::Error:
        case TypeDesc::Kind::Interface: return go::Kind::Interface;
        case TypeDesc::Kind::Pointer: return go::Kind::Pointer;
        case TypeDesc::Kind::Slice: return go::Kind::Slice;
        case TypeDesc::Kind::Array: return go::Kind::Array;
        case TypeDesc::Kind::Map: return go::Kind::Map;
        case TypeDesc::Kind::Chan: return go::Kind::Chan;
        case TypeDesc::Kind::Func: return go::Kind::Func;
        case TypeDesc::Kind::Struct: return go::Kind::Struct;
        default: return go::Kind::Invalid;
    }
}

const TypeDesc* error_method_sig() {
    static const TypeDesc* s = func_of({}, {basic(go::Kind::String)});
    return s;
}

void fill_interface(go::Type* t, const std::vector<MethodDesc>& methods) {
    auto n = static_cast<std::int32_t>(methods.size());
    // Reserves room for one entry even when there are no methods, so the size asked for is never
    // zero.
    auto* ms = static_cast<go::InterfaceMethod*>(go::alloc(sizeof(go::InterfaceMethod) * (n ? n : 1)));
    for (std::int32_t i = 0; i < n; ++i) {
        ms[i].name = dup(methods[i].name);
        ms[i].pkg_path = "";
        ms[i].func = signature_token(methods[i].signature);
    }
    // fill_methods sorts with the same strcmp order, so interface method sets and method tables
    // list names alike, by bytes: "Close", "Read", "close".
    std::sort(ms, ms + n, [](const go::InterfaceMethod& a, const go::InterfaceMethod& b) {
        return std::strcmp(a.name, b.name) < 0;
    });
    auto* info = static_cast<go::InterfaceInfo*>(go::alloc(sizeof(go::InterfaceInfo)));
    info->methods = ms;
    info->num_methods = n;
    t->extra = info;
}

// The method table of *N for a host named type N: every host method
// (value methods through their pointer entries); with values_only, the
// table of N itself: its value methods.
void fill_methods(go::Type* ptr, const TypeDesc* named, bool values_only = false) {
    // Scanned memory: the names are on the collector's heap.
    std::vector<go::Method, go::GcAllocator<go::Method>> table;
    for (const MethodDesc& m : named->methods) {
        if (values_only && m.pointer_receiver) continue;
        go::Method gm;
        gm.name = dup(m.name);
        gm.pkg_path = "";
        gm.func = signature_token(m.signature);
        // Only a value method that has a table_fn uses it; pointer-receiver methods, and value
        // methods without one, go in with fn.
        gm.fn = !m.pointer_receiver && m.table_fn ? m.table_fn : m.fn;
        table.push_back(gm);
    }
    std::sort(table.begin(), table.end(),
              [](const go::Method& a, const go::Method& b) { return std::strcmp(a.name, b.name) < 0; });
    // With no methods to list, the descriptor's methods field is left untouched.
    if (!table.empty()) ptr->methods = vm::make_method_table(table.data(), static_cast<std::int32_t>(table.size()));
}

// Named descriptors handed out before they are filled (runtime_type_shell).
std::unordered_map<const TypeDesc*, go::Type*> g_shells;

// Builds and registers the descriptor of d. The caller must hold descriptor_mutex and have found
// no entry for d in g_types.
go::Type* make(const TypeDesc* d) {
    go::Type* t;
    // A shell's address may already be stored elsewhere, so that object is filled in place and a
    // second one is never made for d.
    if (auto it = g_shells.find(d); it != g_shells.end()) {
        t = it->second;
        g_shells.erase(it);
    } else {
        t = new (go::alloc(sizeof(go::Type))) go::Type();
        keep_alive(t);
    }
    // Registered before any component is resolved, so that recursive types end. For a named struct
    // Node with a *Node field, making *Node asks for Node again and gets this t, still partly
    // filled. Registering later would recurse without end.
    g_types[d] = t;
    const TypeDesc* u = under(d);
    t->size = d->size();
    t->align = static_cast<std::uint32_t>(d->align());
    t->name = dup(d->string());
    t->kind = kind_of(u);
    std::uint8_t flags = 0;
    // The predeclared error has its own description kind, so it is marked as named here but gets
    // no package path.
    if (d->kind == TypeDesc::Kind::Named || d->kind == TypeDesc::Kind::Error) flags |= go::kNamed;
    if (d->kind == TypeDesc::Kind::Named) t->pkg_path = dup(d->pkg_path);
    if (comparable(d)) flags |= go::kComparable;
    if (pointer_free(d)) flags |= go::kPointerFree;
    t->flags = flags;
    // Switches on the underlying description, so a named slice or struct gets the same element or
    // field data as its unnamed form.
    switch (u->kind) {
        case TypeDesc::Kind::Pointer:
        case TypeDesc::Kind::Slice:
        case TypeDesc::Kind::Chan: t->elem = runtime_type(u->elem); break;
        case TypeDesc::Kind::Array:
            t->elem = runtime_type(u->elem);
            t->len = u->len;
            break;
        case TypeDesc::Kind::Map:
            t->key = runtime_type(u->key);
            t->elem = runtime_type(u->elem);
            break;
        case TypeDesc::Kind::Struct: {
            auto n = static_cast<std::int32_t>(u->fields.size());
            auto* fields = static_cast<go::FieldInfo*>(go::alloc(sizeof(go::FieldInfo) * (n ? n : 1)));
            for (std::int32_t i = 0; i < n; ++i) {
                const FieldDesc& f = u->fields[i];
                fields[i].name = dup(f.name);
                fields[i].type = runtime_type(f.type);
                fields[i].offset = f.offset;
                fields[i].tag = dup(f.tag);
                fields[i].pkg_path = dup(f.pkg_path);
                fields[i].embedded = f.embedded;
            }
            auto* info = static_cast<go::StructInfo*>(go::alloc(sizeof(go::StructInfo)));
            info->fields = fields;
            info->num_fields = n;
            t->extra = info;
            break;
        }
        case TypeDesc::Kind::Func: {
            auto np = static_cast<std::int32_t>(u->params.size());
            auto nr = static_cast<std::int32_t>(u->results.size());
            // Parameters and results share one array, and the extra slot keeps it non-empty for
            // func(). With two parameters and one result, four slots are reserved: parameters at 0
            // and 1, the result at 2.
            auto* ps = static_cast<const go::Type**>(go::alloc(sizeof(void*) * (np + nr + 1)));
            for (std::int32_t i = 0; i < np; ++i) ps[i] = runtime_type(u->params[i]);
            for (std::int32_t i = 0; i < nr; ++i) ps[np + i] = runtime_type(u->results[i]);
            auto* info = static_cast<go::FuncInfo*>(go::alloc(sizeof(go::FuncInfo)));
            info->params = ps;
            info->results = ps + np;
            info->num_params = np;
            info->num_results = nr;
            info->variadic = u->variadic;
            t->extra = info;
            break;
        }
        case TypeDesc::Kind::Interface: fill_interface(t, u->methods); break;
        // The error description is handled apart from Interface, so its single method is put
        // together here.
        case TypeDesc::Kind::Error: {
            MethodDesc m;
            m.name = "Error";
            m.signature = error_method_sig();
            fill_interface(t, {m});
            break;
        }
        default: break;
    }
    // t has its own size, flags and extras by now, but a component reached through a cycle may
    // still be unfilled.
    go::install_hash_equal(t);
    // reflect's PtrTo, SliceOf, ... find host composites as compiled ones.
    if (d->kind != TypeDesc::Kind::Named)
        compile::record_composite(t, d->dir == TypeDesc::ChanDir::Recv ? 1 : d->dir == TypeDesc::ChanDir::Send ? 2 : 3);
    // Tests d and not its underlying type, so a named type whose underlying type is a pointer gets
    // no method table from this step.
    if (d->kind == TypeDesc::Kind::Pointer && d->elem->kind == TypeDesc::Kind::Named)
        fill_methods(t, d->elem);
    // The value type gets a table of its own only if it is not direct and at least one value
    // method has a table_fn.
    if (d->kind == TypeDesc::Kind::Named && !t->direct() &&
        std::any_of(d->methods.begin(), d->methods.end(),
                    [](const MethodDesc& m) { return !m.pointer_receiver && m.table_fn; }))
        fill_methods(t, d, true);
    return t;
}

}  // namespace

// d must be named. An unnamed struct or interface may resolve through g_by_string to another
// description's descriptor, and the address given out here would then not be the one runtime_type
// returns.
const go::Type* runtime_type_shell(const TypeDesc* d) {
    std::lock_guard lock(descriptor_mutex());
    if (auto it = g_types.find(d); it != g_types.end()) return it->second;
    if (auto it = g_shells.find(d); it != g_shells.end()) return it->second;
    auto* t = new (go::alloc(sizeof(go::Type))) go::Type();
    keep_alive(t);
    g_shells[d] = t;
    return t;
}

const go::Type* runtime_type(const TypeDesc* d) {
    if (!d) return nullptr;
    // Held until make returns, so another thread asking for the same type waits for the filled
    // descriptor.
    std::lock_guard lock(descriptor_mutex());
    if (auto it = g_types.find(d); it != g_types.end()) return it->second;
    if (d->kind == TypeDesc::Kind::Struct || d->kind == TypeDesc::Kind::Interface) {
        // Not interned as descriptions: identical ones share one descriptor.
        std::string key = d->string();
        // Offsets, package paths and tags join the key, so structs that differ only in these stay
        // apart. A field at offset 8 with package path "p" and tag "t" adds "|8p`t".
        for (const FieldDesc& f : d->fields) key += "|" + std::to_string(f.offset) + f.pkg_path + "`" + f.tag;
        if (auto it = g_by_string.find(key); it != g_by_string.end()) {
            // Remembers this description too, so its next lookup ends at g_types without building
            // the key.
            g_types[d] = it->second;
            return it->second;
        }
        go::Type* t = make(d);
        g_by_string[key] = t;
        return t;
    }
    return make(d);
}

namespace {
thread_local vm::Stack* t_calling = nullptr;
}

// An override set by CallingStack on this thread wins; without one, or with a null one, the VM's
// current stack is used.
vm::Stack* calling_stack() { return t_calling ? t_calling : vm::current_stack(); }

// Saves the previous override for the destructor to restore, so guards can nest. A guard must be
// destroyed on the thread that made it, in reverse order of creation, because t_calling is per
// thread.
CallingStack::CallingStack(vm::Stack* s) : m_prev(t_calling) { t_calling = s; }
CallingStack::~CallingStack() { t_calling = m_prev; }

// Entries are never removed, and a pointer passed twice is stored twice. make calls this with the
// descriptor lock already held.
void keep_alive(const void* p) {
    static auto* roots = new std::vector<const void*, go::GcAllocator<const void*>>();
    std::lock_guard lock(descriptor_mutex());
    roots->push_back(p);
}

// Recursive because make, while holding it, calls runtime_type, keep_alive and signature_token,
// which lock it again. The mutex is never deleted, so it stays usable while static objects are
// destroyed at exit.
std::recursive_mutex& descriptor_mutex() {
    static auto* m = new std::recursive_mutex();
    return *m;
}

go::Interface box_string(std::string_view s) {
    go::String str = go::String::from(s);
    return go::Interface::box(runtime_type(basic(go::Kind::String)), &str);
}

go::Interface string_panic_value(std::string_view text) { return box_string(text); }

// Adds the prefix itself, so callers pass the bare text: "index out of range" becomes "runtime
// error: index out of range". The type comes from the runtime and not from a TypeDesc, so type and
// data are set by hand.
go::Interface runtime_error_value(std::string_view text) {
    // The runtime's plain runtime.Error type: its value is the full Error() text.
    auto* s = static_cast<go::String*>(go::alloc(sizeof(go::String)));
    *s = go::String::from("runtime error: " + std::string(text));
    go::Interface v;
    v.type = go::runtime_error_type(go::ErrorClass::Runtime);
    v.data = s;
    return v;
}

}  // namespace goi::bind
