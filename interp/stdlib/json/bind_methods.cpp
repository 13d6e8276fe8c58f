// The Methods hook of the binding: MarshalJSON, MarshalText, UnmarshalJSON
// and UnmarshalText of script (and host) types, found in the descriptors'
// method tables by name and signature and called through the VM. A panic
// in a method unwinds through the codec to the script's caller.
#include <gc/gc.h>

#include <mutex>
#include <unordered_map>

#include "interp/bind/dynamic.h"
#include "interp/compile/rtype.h"
#include "interp/bind/rtype.h"
#include "interp/runtime/heap.h"
#include "interp/stdlib/json/bind_internal.h"
#include "interp/stdlib/strings/host.h"
#include "interp/vm/function.h"

namespace goi::stdlib::json_bind {

namespace {

using bind::Error;

const char* method_name(json::Method m) {
    switch (m) {
        case json::Method::kMarshalJSON: return "MarshalJSON";
        case json::Method::kMarshalText: return "MarshalText";
        case json::Method::kUnmarshalJSON: return "UnmarshalJSON";
        case json::Method::kUnmarshalText: return "UnmarshalText";
    }
    return "";
}

bool is_marshal(json::Method m) { return m == json::Method::kMarshalJSON || m == json::Method::kMarshalText; }

// func() ([]byte, error) and func([]byte) error.
const bind::TypeDesc* signature(json::Method m) {
    static const bind::TypeDesc* bytes = bind::slice_of(bind::basic(go::Kind::Uint8));
    static const bind::TypeDesc* marshal = bind::func_of({}, {bytes, bind::error_desc()});
    static const bind::TypeDesc* unmarshal = bind::func_of({bytes}, {bind::error_desc()});
    return is_marshal(m) ? marshal : unmarshal;
}

// Pointer types by element type, learnt from the types handed in.
//
// Script descriptors die with their interpreter and their memory is
// reused, so the index holds them weakly: each entry's two words are links
// the collector clears when the descriptor they name is freed (they live
// in memory it does not scan, so they keep nothing alive). An entry whose
// key word no longer names the type looked up is stale and dropped.
struct WeakPair {
    void* key;
    void* ptr;  // the pointer type (by_elem); unused in walked

    bool names(const go::Type* t) const { return key == static_cast<const void*>(t); }
    // The pointer type, read under the collector's lock: between deciding
    // that it is garbage and clearing the link, the collector must not see
    // it made reachable again.
    const go::Type* pointer() const {
        void* args[2] = {const_cast<WeakPair*>(this), nullptr};
        GC_call_with_alloc_lock(
            [](void* a) -> void* {
                auto* v = static_cast<void**>(a);
                v[1] = static_cast<WeakPair*>(v[0])->ptr;
                return nullptr;
            },
            args);
        return static_cast<const go::Type*>(args[1]);
    }
};

void link(void** slot, const go::Type* t) {
    *slot = const_cast<go::Type*>(t);
    // Static descriptors (not on the collector's heap) never die.
    if (void* base = GC_base(*slot)) GC_general_register_disappearing_link(slot, base);
}

WeakPair* make_pair(const go::Type* key, const go::Type* ptr) {
    auto* e = static_cast<WeakPair*>(GC_malloc_atomic_uncollectable(sizeof(WeakPair)));
    e->key = e->ptr = nullptr;
    link(&e->key, key);
    if (ptr) link(&e->ptr, ptr);
    return e;
}

void drop(WeakPair* e) {
    GC_unregister_disappearing_link(&e->key);
    GC_unregister_disappearing_link(&e->ptr);
    GC_free(e);
}

class WeakMap {
  public:
    // The live entry for t, or null (a stale one is dropped).
    WeakPair* find(const go::Type* t) {
        auto it = m_map.find(t);
        if (it == m_map.end()) return nullptr;
        if (it->second->names(t)) return it->second;
        drop(it->second);
        m_map.erase(it);
        return nullptr;
    }
    // Adds t (with ptr) unless a live entry exists (for a pointer type:
    // one whose pointer is live too); whether it was added.
    bool add(const go::Type* t, const go::Type* ptr) {
        if (WeakPair* e = find(t)) {
            if (!ptr || e->ptr) return false;
            drop(e);
            m_map.erase(t);
        }
        if (m_map.size() >= m_sweep_at) sweep();
        m_map[t] = make_pair(t, ptr);
        return true;
    }

  private:
    void sweep() {
        for (auto it = m_map.begin(); it != m_map.end();) {
            if (it->second->names(it->first)) {
                ++it;
            } else {
                drop(it->second);
                it = m_map.erase(it);
            }
        }
        m_sweep_at = 2 * m_map.size() + 1024;
    }

    std::unordered_map<const go::Type*, WeakPair*> m_map;
    std::size_t m_sweep_at = 1024;
};

struct PointerIndex {
    std::mutex mu;
    WeakMap by_elem;
    WeakMap walked;

    void walk(const go::Type* t) {
        while (t && walked.add(t, nullptr)) {
            switch (t->kind) {
                case go::Kind::Pointer:
                    by_elem.add(t->elem, t);
                    t = t->elem;
                    break;
                case go::Kind::Slice:
                case go::Kind::Array: t = t->elem; break;
                case go::Kind::Map:
                    walk(t->key);
                    t = t->elem;
                    break;
                case go::Kind::Struct: {
                    auto* info = static_cast<const go::StructInfo*>(t->extra);
                    for (std::int32_t i = 0; info && i < info->num_fields; ++i) walk(info->fields[i].type);
                    return;
                }
                default: return;
            }
        }
    }
};

PointerIndex& pointers() {
    static auto* index = new PointerIndex;
    return *index;
}

const go::Type* pointer_type(const go::Type* t) {
    PointerIndex& ix = pointers();
    std::lock_guard<std::mutex> lock(ix.mu);
    if (WeakPair* e = ix.by_elem.find(t))
        if (const go::Type* p = e->pointer()) return p;
    // The compiler describes *T for every defined T with pointer methods,
    // even when the values met so far never led to it.
    compile::CompositeKey k;
    k.kind = go::Kind::Pointer;
    k.elem = t;
    return t ? compile::compiled_composite(k) : nullptr;
}

const go::Method* find(const go::Type* t, json::Method m) {
    return t ? bind::method_of(t, method_name(m), signature(m)) : nullptr;
}

class ScriptMethods final : public json::Methods {
  public:
    bool has(const go::Type* t, json::Method m) override {
        // Pointers met inside values (behind interfaces too) lead to the
        // pointer types of the values they reach.
        // (The last type learnt, per thread, until the next collection,
        // which alone can free it and reuse its address.)
        thread_local const go::Type* last = nullptr;
        thread_local std::uint64_t last_gc = 0;
        if (t->kind == go::Kind::Pointer && (t != last || last_gc != go::collections())) {
            learn_pointers(t);
            last = t;
            last_gc = go::collections();
        }
        return find(t, m) != nullptr;
    }

    bool has_on_pointer(const go::Type* t, json::Method m) override { return find(pointer_type(t), m) != nullptr; }

    json::MethodResult call(json::Method m, const go::Type* t, void* recv, bool on_pointer,
                            std::string_view arg) override {
        const go::Method* me = find(on_pointer ? pointer_type(t) : t, m);
        json::MethodResult r;
        if (!me) return r;
        // The receiver word a method table's entry takes: the pointer
        // itself, a pointer-shaped value itself, else the value's address.
        void* word = on_pointer || !t->direct() ? recv : *static_cast<void**>(recv);
        const vm::Closure* fn = static_cast<const vm::Function*>(me->fn)->closure;
        if (is_marshal(m)) {
            auto [out, err] = bind::Func<std::tuple<Bytes, Error>(void*)>(fn)(word);
            r.out.assign(view(out));
            r.err = err.value;
        } else {
            // A copy: the method may keep what it is given.
            Error err = bind::Func<Error(void*, Bytes)>(fn)(word, make_bytes(arg));
            r.err = err.value;
        }
        return r;
    }

    std::string error_text(go::Error err) override { return bind::error_text(Error(err)).str(); }
};

}  // namespace

json::Env& env() {
    static ScriptMethods methods;
    static json::Env e{&methods, {}};
    return e;
}

void set_types(const json::Types& types) { env().types = types; }

const go::Type* known_pointer(const go::Type* t) { return pointer_type(t); }

void learn_pointers(const go::Type* t) {
    PointerIndex& ix = pointers();
    std::lock_guard<std::mutex> lock(ix.mu);
    ix.walk(t);
}

}  // namespace goi::stdlib::json_bind
