// Package sync as scripts see it: Mutex, RWMutex, WaitGroup, Once, Cond,
// Map, Pool and the Locker interface. Script functions (Once.Do's f, Map's
// Range callback, Pool's New) are called with no lock held.
#include "interp/stdlib/sync/bind.h"

#include <vector>

#include "interp/bind/dynamic.h"
#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/runtime/map.h"
#include "interp/stdlib/sync/sync.h"

namespace goi::stdlib {

namespace {

namespace sy = stdlib::sync;

// Pairs plain structs with free functions that bind_sync registers as the script-visible types and
// methods of package sync. Cond, Map and Pool guard their fields with a spin word held only around
// short state changes, and drop it before they wait or call a script function. Once instead holds
// its Mutex for the whole run of f, so later callers wait until f has finished. Cond reaches the
// lock it was given through call_locker, in the fixed order register, unlock, wait, relock.
struct Once {
    std::uint32_t done;
    std::uint32_t unused;
    sy::Mutex m;
};

struct Locker {
    go::Interface value;
};

struct Cond {
    Locker l;
    std::uint32_t spin;
    // Goroutines that have entered Wait and have not yet been picked by Signal or Broadcast;
    // guarded by spin.
    std::int32_t waiters;
    go::Sema sema;
};

// sync.Map: a map[any]any under the value's spin word.
struct SyncMap {
    std::uint32_t spin;
    std::uint32_t unused;
    // Null until the first store; the reading functions treat null as an empty map.
    go::Map m;
};

struct Pool {
    std::uint32_t spin;
    std::uint32_t unused;
    // Used as a stack: Put appends and Get takes the last item.
    go::Slice<go::Interface> items;
    bind::Func<go::Interface()> new_fn;
};

// Calls a script func of no parameters with nres result words. (Func's
// own call operator does not compile warning-free for zero parameters.)
void call0(const vm::Closure* c, vm::Word* res, std::uint32_t nres) {
    // Calling a nil script func raises the same error as a nil dereference in Go.
    if (!c) go::raise(go::ErrorCode::NilDereference);
    vm::Stack* stack = bind::calling_stack();
    if (!stack) throw bind::HostPanic("sync: script function called outside a goroutine");
    // Stands in for the argument block, and for the result block when the caller wants no results.
    vm::Word none[1] = {};
    // Any exit other than a plain return becomes a C++ exception, so guards such as OnceDone still
    // run while the host frames unwind.
    if (vm::call_function(*stack, c, none, 0, res ? res : none, nres) != vm::Exit::Returned) throw bind::CallbackExit{};
}

// Unlocks a Once's mutex and marks it done however f ends (a panic too).
struct OnceDone {
    Once* o;
    ~OnceDone() {
        // The flag must be set before the unlock, or the next goroutine to get the mutex would
        // find done still 0 and run f again. The release store pairs with the acquire load in
        // once_do, so a caller on the fast path sees what f wrote.
        std::atomic_ref<std::uint32_t>(o->done).store(1, std::memory_order_release);
        o->m.unlock();
    }
};

// f runs with o->m held, so an f that calls Do on the same Once waits for itself.
void once_do(Once* o, bind::Func<void()> f) {
    if (std::atomic_ref<std::uint32_t>(o->done).load(std::memory_order_acquire)) return;
    // Blocks here because f is called later in this same host call; with AfterCall the code would
    // run on before it owned the mutex.
    o->m.lock(sy::Wait::Here);
    // Another goroutine may have finished f while this one waited for the mutex.
    if (o->done) {
        o->m.unlock();
        return;
    }
    OnceDone guard{o};
    call0(f.closure(), nullptr, 0);
}

// name must be "Lock" or "Unlock", as only its first letter is tested. A Mutex is called directly
// so that last_step can choose where the wait happens; other types go through their bound or
// script method.
void call_locker(const Locker& l, const char* name, bool last_step) {
    const go::Type* t = l.value.type;
    if (t == bind::runtime_type_of<sy::Mutex*>()) {
        auto* m = static_cast<sy::Mutex*>(l.value.data);
        if (name[0] == 'L') m->lock(last_step ? sy::Wait::AfterCall : sy::Wait::Here);
        else m->unlock();
        return;
    }
    // Only Unlock takes this shortcut; an RWMutex's Lock goes on to the method lookup below.
    if (t == bind::runtime_type_of<sy::RWMutex*>() && name[0] == 'U') {
        static_cast<sy::RWMutex*>(l.value.data)->unlock();
        return;
    }
    const go::Method* m = bind::method_of(t, name);
    if (!m) go::raise(go::ErrorCode::NilDereference);
    bind::call_method<void>(l.value, m);
}

void cond_wait(Cond* c) {
    {
        sy::SpinLock s(&c->spin);
        // Counted before the lock is released, so a Signal that comes between the unlock and the
        // acquire leaves a unit that the acquire then takes.
        ++c->waiters;
    }
    call_locker(c->l, "Unlock", false);
    sy::acquire(&c->sema, sy::Wait::Here);
    // Relocking is the last step, so a Mutex may park after the host call returns.
    call_locker(c->l, "Lock", true);
}

void cond_signal(Cond* c, bool all) {
    int wake = 0;
    {
        sy::SpinLock s(&c->spin);
        // With 3 waiters, Signal wakes 1 and leaves 2, and Broadcast wakes 3 and leaves 0. With no
        // waiters nothing is released, so a signal is not saved for a later Wait.
        wake = all ? c->waiters : (c->waiters > 0 ? 1 : 0);
        c->waiters -= wake;
    }
    for (int i = 0; i < wake; ++i) go::sema_release(&c->sema);
}

const go::Type* any_map_type() {
    static const go::Type* t = bind::runtime_type(bind::map_of(bind::any_desc(), bind::any_desc()));
    return t;
}

std::tuple<go::Interface, bool> map_load(SyncMap* m, go::Interface k) {
    // Checked before the spin word is taken, so a key that cannot be hashed is refused with no
    // lock held.
    go::map_check_key(bind::runtime_type_of<go::Interface>(), &k);
    sy::SpinLock s(&m->spin);
    if (!m->m) return {go::Interface{}, false};
    const void* v = go::map_lookup(m->m, &k);
    if (!v) return {go::Interface{}, false};
    // The value is copied out while the spin word is held, because v points into the map's own
    // storage.
    return {*static_cast<const go::Interface*>(v), true};
}

void map_store(SyncMap* m, go::Interface k, go::Interface v) {
    go::map_check_key(bind::runtime_type_of<go::Interface>(), &k);
    sy::SpinLock s(&m->spin);
    if (!m->m) m->m = go::make_map(any_map_type());
    *static_cast<go::Interface*>(go::map_assign(m->m, &k)) = v;
}

std::tuple<go::Interface, bool> map_load_or_store(SyncMap* m, go::Interface k, go::Interface v) {
    go::map_check_key(bind::runtime_type_of<go::Interface>(), &k);
    sy::SpinLock s(&m->spin);
    if (!m->m) m->m = go::make_map(any_map_type());
    // An existing entry wins: it is returned with true and the new value is dropped.
    if (const void* old = go::map_lookup(m->m, &k)) return {*static_cast<const go::Interface*>(old), true};
    *static_cast<go::Interface*>(go::map_assign(m->m, &k)) = v;
    return {v, false};
}

std::tuple<go::Interface, bool> map_load_and_delete(SyncMap* m, go::Interface k) {
    go::map_check_key(bind::runtime_type_of<go::Interface>(), &k);
    sy::SpinLock s(&m->spin);
    if (!m->m) return {go::Interface{}, false};
    const void* v = go::map_lookup(m->m, &k);
    if (!v) return {go::Interface{}, false};
    // Copied before the delete, which may clear the slot v points to.
    go::Interface old = *static_cast<const go::Interface*>(v);
    go::map_delete(m->m, &k);
    return {old, true};
}

void map_range(SyncMap* m, bind::FunctionRef<bool(go::Interface, go::Interface)> f) {
    // The callback runs on a snapshot, so it may call any method of the same Map. Entries added or
    // deleted during the walk do not change what it is given.
    std::vector<std::pair<go::Interface, go::Interface>, go::GcAllocator<std::pair<go::Interface, go::Interface>>> snap;
    {
        sy::SpinLock s(&m->spin);
        if (!m->m) return;
        go::MapIter it;
        go::map_iter_init(&it, m->m);
        while (go::map_iter_next(&it))
            snap.emplace_back(*static_cast<const go::Interface*>(it.key), *static_cast<const go::Interface*>(it.value));
    }
    for (const auto& [k, v] : snap)
        if (!f(k, v)) return;
}

go::Interface pool_get(Pool* p) {
    {
        sy::SpinLock s(&p->spin);
        if (p->items.len > 0) {
            go::Interface v = p->items[p->items.len - 1];
            // Clears the vacated slot, so the pool's array no longer keeps the item reachable.
            p->items.ptr[--p->items.len] = go::Interface{};
            return v;
        }
    }
    if (p->new_fn.is_nil()) return go::Interface{};
    // An interface value fills two words, its type and its data.
    vm::Word res[2] = {};
    call0(p->new_fn.closure(), res, 2);
    return bind::read_slots<go::Interface>(res);
}

void pool_put(Pool* p, go::Interface v) {
    // A nil interface is not stored, so Get never hands one out from items.
    if (!v.type) return;
    sy::SpinLock s(&p->spin);
    if (p->items.len == p->items.cap) {
        // Capacity grows 0, 8, 16, 32, which keeps the copying cheap per Put.
        go::Int cap = p->items.cap ? p->items.cap * 2 : 8;
        auto* a = static_cast<go::Interface*>(go::alloc(sizeof(go::Interface) * static_cast<std::size_t>(cap)));
        for (go::Int i = 0; i < p->items.len; ++i) a[i] = p->items[i];
        p->items = {a, p->items.len, cap};
    }
    p->items.ptr[p->items.len++] = v;
}

}  // namespace

void bind_sync(bind::SymbolTable& t) {
    bind::Package p(t, "sync/sync");
    const bind::TypeDesc* unit = bind::func_of({}, {});
    {
        bind::MethodDesc lock, unlock;
        lock.name = "Lock";
        lock.signature = unit;
        lock.pointer_receiver = false;
        unlock.name = "Unlock";
        unlock.signature = unit;
        unlock.pointer_receiver = false;
        p.type<Locker>("Locker", bind::interface_of({lock, unlock}));
    }
    p.type<sy::Mutex>("Mutex")
        .method("Lock", [](sy::Mutex* m) { m->lock(); })
        .method("Unlock", [](sy::Mutex* m) { m->unlock(); })
        .method("TryLock", [](sy::Mutex* m) { return m->try_lock(); });
    p.type<sy::RWMutex>("RWMutex")
        .method("Lock", [](sy::RWMutex* m) { m->lock(); })
        .method("Unlock", [](sy::RWMutex* m) { m->unlock(); })
        .method("RLock", [](sy::RWMutex* m) { m->rlock(); })
        .method("RUnlock", [](sy::RWMutex* m) { m->runlock(); })
        .method("TryLock", [](sy::RWMutex* m) { return m->try_lock(); })
        .method("TryRLock", [](sy::RWMutex* m) { return m->try_rlock(); });
    p.type<sy::WaitGroup>("WaitGroup")
        .method("Add", [](sy::WaitGroup* w, go::Int d) { w->add(d); })
        .method("Done", [](sy::WaitGroup* w) { w->add(-1); })
        .method("Wait", [](sy::WaitGroup* w) { w->wait(); });
    p.type<Once>("Once").method("Do", &once_do);
    p.type<Cond>("Cond")
        .field("L", &Cond::l)
        .method("Wait", &cond_wait)
        .method("Signal", [](Cond* c) { cond_signal(c, false); })
        .method("Broadcast", [](Cond* c) { cond_signal(c, true); });
    p.type<SyncMap>("Map")
        .method("Load", &map_load)
        .method("Store", &map_store)
        .method("LoadOrStore", &map_load_or_store)
        .method("LoadAndDelete", &map_load_and_delete)
        .method("Delete", [](SyncMap* m, go::Interface k) { map_load_and_delete(m, k); })
        .method("Swap", [](SyncMap* m, go::Interface k, go::Interface v) {
            auto [old, loaded] = map_load(m, k);
            map_store(m, k, v);
            return std::make_tuple(old, loaded);
        })
        .method("Range", &map_range);
    p.type<Pool>("Pool").field("New", &Pool::new_fn).method("Get", &pool_get).method("Put", &pool_put);
    p.func("NewCond", [](Locker l) {
        auto* c = static_cast<Cond*>(go::alloc(sizeof(Cond)));
        c->l = l;
        return c;
    });
}

}  // namespace goi::stdlib
