// The Methods hook of the binding: MarshalJSON, MarshalText, UnmarshalJSON
// and UnmarshalText of script (and host) types, found in the descriptors'
// method tables by name and signature and called through the VM. A panic
// in a method unwinds through the codec to the script's caller.
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "interp/bind/dynamic.h"
#include "interp/bind/rtype.h"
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
struct PointerIndex {
    std::mutex mu;
    std::unordered_map<const go::Type*, const go::Type*> by_elem;
    std::unordered_set<const go::Type*> walked;

    void walk(const go::Type* t) {
        while (t && walked.insert(t).second) {
            switch (t->kind) {
                case go::Kind::Pointer:
                    by_elem.emplace(t->elem, t);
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
    auto it = ix.by_elem.find(t);
    return it == ix.by_elem.end() ? nullptr : it->second;
}

const go::Method* find(const go::Type* t, json::Method m) {
    return t ? bind::method_of(t, method_name(m), signature(m)) : nullptr;
}

class ScriptMethods final : public json::Methods {
  public:
    bool has(const go::Type* t, json::Method m) override {
        // Pointers met inside values (behind interfaces too) lead to the
        // pointer types of the values they reach.
        if (t->kind == go::Kind::Pointer) learn_pointers(t);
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

void learn_pointers(const go::Type* t) {
    PointerIndex& ix = pointers();
    std::lock_guard<std::mutex> lock(ix.mu);
    ix.walk(t);
}

}  // namespace goi::stdlib::json_bind
