// Package sync/atomic: the functions over *int32 ... *uintptr (sequentially
// consistent, as Go's are), and the types Int32, Int64, Uint32, Uint64,
// Uintptr, Bool and Value.
#include <atomic>

#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/runtime/errors.h"
#include "interp/stdlib/sync/bind.h"
#include "interp/stdlib/sync/sync.h"

namespace goi::stdlib {

namespace {

// Gives atomic access to Go memory in place, without state of its own. The null check comes first,
// so a nil pointer raises Go's nil dereference error instead of being read. Operations through the
// result use the default order, sequential consistency.
template <typename T>
std::atomic_ref<T> at(void* p) {
    if (!p) go::raise(go::ErrorCode::NilDereference);
    return std::atomic_ref<T>(*static_cast<T*>(p));
}

// The C++ spelling of each Go integer type the functions cover.
template <typename T>
void integer_functions(bind::Package& p, const char* suffix, go::Kind kind) {
    // The lambdas below take void*, which does not say what it points to, so the Go signature is
    // built from these two descriptors instead.
    const bind::TypeDesc* v = bind::basic(kind);
    const bind::TypeDesc* ptr = bind::pointer_to(v);
    auto add = [&](std::string name, bind::BoundFn b, std::vector<const bind::TypeDesc*> params,
                   std::vector<const bind::TypeDesc*> results) {
        // The descriptors must follow the order of the lambda's parameters. The suffix completes
        // the Go name: "Add" and "Int32" give AddInt32.
        b.signature = bind::func_of(std::move(params), std::move(results));
        p.add_function(name + suffix, b);
    };
    // fetch_add returns the value before the addition while Go's Add returns the one after it, so
    // d is added once more: with 5 stored and d = 3, 8 is stored and 5 + 3 = 8 returned.
    add("Add", bind::bind_function([](void* a, T d) { return static_cast<T>(at<T>(a).fetch_add(d) + d); }), {ptr, v}, {v});
    add("Load", bind::bind_function([](void* a) { return at<T>(a).load(); }), {ptr}, {v});
    add("Store", bind::bind_function([](void* a, T x) { at<T>(a).store(x); }), {ptr, v}, {});
    add("Swap", bind::bind_function([](void* a, T x) { return at<T>(a).exchange(x); }), {ptr, v}, {v});
    // On failure compare_exchange_strong writes the value it found into old, which is this call's
    // own copy, so the caller sees just the bool. The strong form does not fail while the values
    // are equal, so no retry loop is needed.
    add("CompareAndSwap", bind::bind_function([](void* a, T old, T x) { return at<T>(a).compare_exchange_strong(old, x); }),
        {ptr, v, v}, {bind::basic(go::Kind::Bool)});
}

template <typename T>
struct Cell {
    T v;
};

template <typename T>
void integer_type(bind::Package& p, const char* name) {
    p.type<Cell<T>>(name)
        .method("Load", [](Cell<T>* c) { return std::atomic_ref<T>(c->v).load(); })
        .method("Store", [](Cell<T>* c, T x) { std::atomic_ref<T>(c->v).store(x); })
        .method("Swap", [](Cell<T>* c, T x) { return std::atomic_ref<T>(c->v).exchange(x); })
        .method("Add", [](Cell<T>* c, T d) { return static_cast<T>(std::atomic_ref<T>(c->v).fetch_add(d) + d); })
        .method("CompareAndSwap",
                [](Cell<T>* c, T old, T x) { return std::atomic_ref<T>(c->v).compare_exchange_strong(old, x); });
}

// The word holds 0 or 1: Store, Swap and CompareAndSwap convert their bool before writing.
// CompareAndSwap relies on this, since it compares the whole word.
struct Bool {
    std::uint32_t v;
};

// atomic.Value: the first Store fixes the dynamic type.
struct Value {
    // Guards v, which holds a type and a value. Without the lock a Load could pair the type of one
    // Store with the value of another.
    std::uint32_t spin;
    std::uint32_t unused;
    go::Interface v;
};

// A null type is a nil interface, which may not be stored. While nothing has been stored
// val->v.type is null and any other type passes; from then on the descriptor must be the same
// pointer.
void value_check(const Value* val, const go::Interface& x) {
    if (!x.type) throw bind::HostPanic("sync/atomic: store of nil value into Value");
    if (val->v.type && val->v.type != x.type)
        throw bind::HostPanic("sync/atomic: store of inconsistently typed value into Value");
}

}  // namespace

// Each C++ type argument must have the size and signedness of the Kind next to it, because at<T>
// reads and writes the Go variable as a T.
void bind_atomic(bind::SymbolTable& t) {
    bind::Package p(t, "sync/atomic/atomic");
    integer_functions<int>(p, "Int32", go::Kind::Int32);
    integer_functions<long long>(p, "Int64", go::Kind::Int64);
    integer_functions<unsigned int>(p, "Uint32", go::Kind::Uint32);
    integer_functions<unsigned long long>(p, "Uint64", go::Kind::Uint64);
    integer_functions<std::uintptr_t>(p, "Uintptr", go::Kind::Uintptr);
    integer_type<int>(p, "Int32");
    integer_type<long long>(p, "Int64");
    integer_type<unsigned int>(p, "Uint32");
    integer_type<unsigned long long>(p, "Uint64");
    p.type<Bool>("Bool")
        .method("Load", [](Bool* b) { return std::atomic_ref<std::uint32_t>(b->v).load() != 0; })
        .method("Store", [](Bool* b, bool x) { std::atomic_ref<std::uint32_t>(b->v).store(x ? 1 : 0); })
        .method("Swap", [](Bool* b, bool x) { return std::atomic_ref<std::uint32_t>(b->v).exchange(x ? 1 : 0) != 0; })
        .method("CompareAndSwap", [](Bool* b, bool old, bool x) {
            // A named variable is needed because compare_exchange_strong takes the expected value
            // by reference and overwrites it on failure.
            std::uint32_t o = old ? 1 : 0;
            return std::atomic_ref<std::uint32_t>(b->v).compare_exchange_strong(o, x ? 1 : 0);
        });
    p.type<Value>("Value")
        .method("Load", [](Value* v) {
            // The returned copy is made before l is destroyed, so it is still read under the lock.
            sync::SpinLock l(&v->spin);
            return v->v;
        })
        .method("Store", [](Value* v, go::Interface x) {
            value_check(v, x);
            sync::SpinLock l(&v->spin);
            v->v = x;
        })
        .method("Swap", [](Value* v, go::Interface x) {
            value_check(v, x);
            sync::SpinLock l(&v->spin);
            // Reading the old value and writing the new one under a single lock keeps another
            // Store from slipping in between and being lost.
            go::Interface old = v->v;
            v->v = x;
            return old;
        })
        .method("CompareAndSwap", [](Value* v, go::Interface old, go::Interface x) {
            value_check(v, x);
            sync::SpinLock l(&v->spin);
            // Types are compared first, so the equality function gets two values of its own type.
            // Two nil interfaces count as equal, which lets a swap from nil fill a Value that has
            // had no Store. A type without an equality function never matches, and the result is
            // false.
            bool same = v->v.type == old.type &&
                        (!old.type || (old.type->equal && old.type->equal(old.type, v->v.value_ptr(), old.value_ptr())));
            if (!same) return false;
            v->v = x;
            return true;
        });
}

}  // namespace goi::stdlib
