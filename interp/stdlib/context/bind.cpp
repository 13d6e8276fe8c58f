// Package context: Background, TODO, WithCancel, WithDeadline, WithTimeout
// and WithValue over one host record. Cancellation closes the context's
// Done channel and cancels its descendants; a deadline is a scheduler
// timer whose callback cancels with DeadlineExceeded. A child of a
// script-implemented cancelable Context is not linked to it (Go watches
// such a parent from a goroutine); it still sees the parent's values and
// deadline.
//
// Register after package time (Deadline returns time.Time).
#include "interp/stdlib/context/bind.h"

#include "interp/bind/dynamic.h"
#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/runtime/chan.h"
#include "interp/runtime/goroutine.h"
#include "interp/runtime/timer.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/strings/host.h"
#include "interp/stdlib/sync/sync.h"
#include "interp/stdlib/time/bind.h"
#include "interp/stdlib/time/time.h"
#include "interp/vm/function.h"

namespace goi::stdlib {

namespace {

namespace tm = stdlib::time;
using bind::Error;

// Contexts form a tree through their parent interfaces, and cancelable ones are also threaded onto
// a child list of their nearest cancelable host ancestor. Canceling sets err and closes done under
// the context's spin word, then stops the timer, walks the detached child list and leaves the
// ancestor's list. Queries go the other way: Value, Deadline and a value context's Done climb
// through the parents and call the script's own method where they meet a context that is not a
// Ctx. A new context must have its done channel before it is linked, since linking may cancel it
// at once.
enum Kind : std::int32_t { kBackground, kTodo, kCancel, kTimer, kValue };

// Records come from new_ctx, which fills in only kind and parent; the remaining fields rely on the
// allocation being zeroed, so a null done, timer or linked_parent means that the feature is
// absent.
struct Ctx {
    std::int32_t kind;
    // Lock word for err and for the head of the children list. The prev and next of a linked child
    // are changed under the ancestor's word, not the child's own.
    std::uint32_t spin;
    go::Interface parent;      // null for Background and TODO
    go::Chan* done;            // cancelable kinds
    Error err;                 // set once, when canceled
    tm::Time deadline;
    std::int64_t has_deadline;
    go::Interface key, val;    // kValue
    Ctx* children;             // cancelable children (intrusive list)
    Ctx* prev;
    Ctx* next;
    // Not always the direct parent: value contexts in between are skipped. Null when there is no
    // cancelable host ancestor or the link has been dropped.
    Ctx* linked_parent;        // the host context this one is linked under
    go::Timer* timer;
};

// context.deadlineExceededError.
struct DeadlineError {
    std::uint8_t unused;
};

struct Sentinels {
    Error canceled, deadline;
};
// deadline stays nil until bind_context fills it, which happens after the deadlineExceededError
// handle has been registered.
Sentinels& sentinels() {
    static Sentinels s = [] {
        Sentinels r{errors::make("context canceled"), Error{}};
        return r;
    }();
    return s;
}

const go::Type* ctx_type() { return bind::runtime_type_of<Ctx*>(); }

// Null for a script-implemented context and also for the nil interface, whose null type does not
// match; loops that climb parents use this as their stop condition.
Ctx* host_ctx(const go::Interface& v) { return v.type == ctx_type() ? static_cast<Ctx*>(v.data) : nullptr; }

Ctx* new_ctx(Kind k, go::Interface parent) {
    auto* c = static_cast<Ctx*>(go::alloc(sizeof(Ctx)));
    c->kind = k;
    c->parent = parent;
    return c;
}

// Unbuffered and never sent on: closing it is the only signal, and that wakes all receivers at
// once.
go::Chan* done_chan() {
    static const go::Type* t = bind::runtime_type(bind::chan_of(bind::struct_of({})));
    return go::make_chan(t, 0);
}

// The first call wins; a later one returns at the err test, so the cause does not change and done
// is closed just once, as closing a closed channel would panic. This lets a CancelFunc be called
// repeatedly, or after the deadline has fired.
void cancel(Ctx* c, Error err) {
    Ctx* kids = nullptr;
    {
        sync::SpinLock l(&c->spin);
        if (!c->err.is_nil()) return;
        // err is set before the channel closes, so a goroutine woken by Done finds a non-nil Err.
        c->err = err;
        go::chan_close(c->done);
        // The list is taken over under the lock and walked after its release, so no context's spin
        // word is held while the descendants take theirs.
        kids = c->children;
        c->children = nullptr;
    }
    // A context canceled early should not leave its timer pending until the deadline.
    if (c->timer && c->timer->sched) c->timer->sched->stop_timer(c->timer);
    for (Ctx* k = kids; k;) {
        Ctx* next = k->next;
        // With the link cleared, the recursive call skips its own unlinking step; this list no
        // longer hangs from c.
        k->linked_parent = nullptr;
        cancel(k, err);
        k = next;
    }
    if (Ctx* p = c->linked_parent) {
        sync::SpinLock l(&p->spin);
        // A child without prev is normally the head. The comparison covers a parent that has
        // already given up its list, in which case the head is left alone.
        if (c->prev) c->prev->next = c->next;
        else if (p->children == c) p->children = c->next;
        if (c->next) c->next->prev = c->prev;
        c->prev = c->next = nullptr;
        c->linked_parent = nullptr;
    }
}

// The nearest cancelable host context among c's ancestors.
Ctx* cancelable_ancestor(go::Interface parent) {
    for (Ctx* p = host_ctx(parent); p; p = host_ctx(p->parent))
        if (p->kind == kCancel || p->kind == kTimer) return p;
    return nullptr;
}

// The ancestor's err is tested and the child inserted under one lock, so a concurrent cancel
// either finds the child on the list or is seen here through perr.
void link(Ctx* child) {
    Ctx* p = cancelable_ancestor(child->parent);
    if (!p) return;
    Error perr;
    {
        sync::SpinLock l(&p->spin);
        perr = p->err;
        if (perr.is_nil()) {
            child->next = p->children;
            if (p->children) p->children->prev = child;
            p->children = child;
            child->linked_parent = p;
        }
    }
    // A child of an already canceled ancestor is born canceled, with that ancestor's error. This
    // runs after p's lock is released.
    if (!perr.is_nil()) cancel(child, perr);
}

Error ctx_err(Ctx* c) {
    if (c->kind == kValue) {
        // A value context has no err of its own and reports that of the nearest cancelable
        // ancestor.
        if (Ctx* p = cancelable_ancestor(c->parent)) return ctx_err(p);
        const go::Method* m = bind::method_of(c->parent.type, "Err");
        return m && !host_ctx(c->parent) ? bind::call_method<Error>(c->parent, m) : Error{};
    }
    // The lock is needed because cancel may be running on another thread, such as the timer's.
    sync::SpinLock l(&c->spin);
    return c->err;
}

void* ctx_done(Ctx* c) {
    // A nil channel blocks forever in a receive, which is how Go shows a context that cannot be
    // canceled.
    if (c->kind == kBackground || c->kind == kTodo) return nullptr;
    if (c->kind == kValue) {
        if (Ctx* p = host_ctx(c->parent)) return ctx_done(p);
        const go::Method* m = bind::method_of(c->parent.type, "Done");
        return m ? bind::call_method<void*>(c->parent, m) : nullptr;
    }
    // Read without the lock: done is assigned before the context is linked or returned, and not
    // changed afterwards.
    return c->done;
}

std::tuple<tm::Time, bool> ctx_deadline(const go::Interface& v) {
    if (Ctx* c = host_ctx(v)) {
        // No need to look further up: with_deadline creates a kTimer context only if no ancestor's
        // deadline is earlier.
        if (c->kind == kTimer) return {c->deadline, true};
        if (c->kind == kBackground || c->kind == kTodo) return {tm::Time{}, false};
        return ctx_deadline(c->parent);
    }
    const go::Method* m = bind::method_of(v.type, "Deadline");
    if (!m) return {tm::Time{}, false};
    return bind::call_method<std::tuple<tm::Time, bool>>(v, m);
}

// Keys match only if both type and value agree, so an int 1 and a script type's 1 are different
// keys. A type without an equality function never matches.
bool same_key(const go::Interface& a, const go::Interface& b) {
    if (a.type != b.type) return false;
    if (!a.type) return true;
    return a.type->equal && a.type->equal(a.type, a.value_ptr(), b.value_ptr());
}

// The climb starts at the innermost context, so a nearer value hides an outer one under the same
// key. A script-implemented context ends the loop, since its Value method answers for everything
// above it.
go::Interface ctx_value(const go::Interface& v, const go::Interface& key) {
    for (go::Interface cur = v;;) {
        Ctx* c = host_ctx(cur);
        if (!c) {
            const go::Method* m = cur.type ? bind::method_of(cur.type, "Value") : nullptr;
            return m ? bind::call_method<go::Interface>(cur, m, key) : go::Interface{};
        }
        if (c->kind == kBackground || c->kind == kTodo) return {};
        if (c->kind == kValue && same_key(c->key, key)) return c->val;
        cur = c->parent;
    }
}

void check_parent(const go::Interface& parent) {
    if (!parent.type) throw bind::HostPanic("cannot create context from nil parent");
}

// The CancelFunc of c: a Go func value whose host function cancels c.
void cancel_thunk(vm::HostCall& call) {
    bind::guarded([&] { cancel(static_cast<Ctx*>(call.fn->host_data), sentinels().canceled); });
}

// The context travels as the closure's host data, which is where cancel_thunk picks it up.
void* cancel_func(Ctx* c) {
    return const_cast<vm::Closure*>(vm::new_host_function("context.WithCancel.func1", &cancel_thunk, 0, 0, c)->closure);
}

std::tuple<go::Interface, void*> with_cancel(go::Interface parent) {
    check_parent(parent);
    Ctx* c = new_ctx(kCancel, parent);
    // Must come before link, which may cancel c immediately and would then close a null channel.
    c->done = done_chan();
    link(c);
    return {bind::box(c), cancel_func(c)};
}

void fire_deadline(go::Timer* t, std::int64_t) { cancel(static_cast<Ctx*>(t->arg), sentinels().deadline); }

std::tuple<go::Interface, void*> with_deadline(go::Interface parent, tm::Time d) {
    check_parent(parent);
    auto [cur, has] = ctx_deadline(parent);
    // An earlier parent deadline makes a timer of its own pointless. With a parent due in 5 s and
    // a request for 10 s, the result is a plain cancel context that reports the parent's 5 s.
    if (has && tm::before(cur, d)) return with_cancel(parent);
    Ctx* c = new_ctx(kTimer, parent);
    c->done = done_chan();
    c->deadline = d;
    c->has_deadline = 1;
    // Linking first lets an already canceled parent's error win over DeadlineExceeded, because the
    // later cancel calls then do nothing.
    link(c);
    std::int64_t wait = tm::sub(d, tm::now());
    // A deadline that has already passed cancels on the spot, without a timer.
    if (wait <= 0) {
        cancel(c, sentinels().deadline);
    } else if (go::Goroutine* g = go::current_goroutine(); g && g->sched) {
        // Not under c's spin word: the timer thread may fire at once and
        // cancel, which takes it.
        c->timer = g->sched->new_timer(fire_deadline, c);
        g->sched->start_timer(c->timer, go::nanotime() + wait);
    }
    return {bind::box(c), cancel_func(c)};
}

go::String ctx_string(Ctx* c) {
    switch (c->kind) {
        case kBackground: return make_string("context.Background");
        case kTodo: return make_string("context.TODO");
        case kCancel: return make_string("context.WithCancel");
        case kTimer: return make_string("context.WithDeadline(" + tm::time_string(c->deadline) + ")");
        default: return make_string("context.WithValue");
    }
}

}  // namespace

void bind_context(bind::SymbolTable& t) {
    bind::Package p(t, "context/context");
    const bind::TypeDesc* err = bind::error_desc();
    const bind::TypeDesc* done = bind::chan_of(bind::struct_of({}), bind::TypeDesc::ChanDir::Recv);
    const bind::TypeDesc* any = bind::any_desc();
    const bind::TypeDesc* time_d = bind::type_desc<tm::Time>();
    const bind::TypeDesc* context = p.interface(
        "Context", {{"Deadline", bind::func_of({}, {time_d, bind::basic(go::Kind::Bool)})},
                    {"Done", bind::func_of({}, {done})},
                    {"Err", bind::func_of({}, {err})},
                    {"Value", bind::func_of({any}, {any})}});
    const bind::TypeDesc* cancel_fn = bind::func_of({}, {});
    p.type_symbol("CancelFunc", cancel_fn);

    p.handle<DeadlineError>("deadlineExceededError")
        .method("Error", [](DeadlineError*) { return make_string("context deadline exceeded"); })
        .method("Timeout", [](DeadlineError*) { return true; })
        .method("Temporary", [](DeadlineError*) { return true; });
    Sentinels& s = sentinels();
    s.deadline = Error(bind::box(static_cast<DeadlineError*>(go::alloc(sizeof(DeadlineError)))));
    p.var("Canceled", &s.canceled);
    p.var("DeadlineExceeded", &s.deadline);

    {
        auto b = p.handle<Ctx>("ctx");
        b.method("Err", &ctx_err)
            .method("Deadline", [](Ctx* c) { return ctx_deadline(bind::box(c)); })
            .method("Value", [](Ctx* c, go::Interface key) { return ctx_value(bind::box(c), key); })
            .method("String", &ctx_string);
        bind::BoundFn d = bind::bind_method<Ctx>(&ctx_done);
        d.signature = bind::func_of({}, {done});
        bind::TypeDesc* desc = bind::mutable_registered(typeid(Ctx));
        // The 4 is the number of methods chained above. Done is appended only on an exact match,
        // so adding a method to that chain without changing this number leaves Done unregistered.
        if (desc && desc->methods.size() == 4) {
            bind::MethodDesc md;
            md.name = "Done";
            md.signature = d.signature;
            md.fn = p.make_function("context.(*ctx).Done", d);
            desc->methods.push_back(md);
        }
    }

    // Made once and shared, so repeated calls of Background return the same pointer and compare
    // equal in scripts.
    static go::Interface background = bind::box(new_ctx(kBackground, {}));
    static go::Interface todo = bind::box(new_ctx(kTodo, {}));
    auto reg = [&](const char* name, bind::BoundFn b, std::vector<const bind::TypeDesc*> params,
                   std::vector<const bind::TypeDesc*> results) {
        b.signature = bind::func_of(std::move(params), std::move(results));
        p.add_function(name, b);
    };
    reg("Background", bind::bind_function([] { return background; }), {}, {context});
    reg("TODO", bind::bind_function([] { return todo; }), {}, {context});
    reg("WithCancel", bind::bind_function(&with_cancel), {context}, {context, cancel_fn});
    reg("WithDeadline", bind::bind_function(&with_deadline), {context, time_d}, {context, cancel_fn});
    reg("WithTimeout", bind::bind_function([](go::Interface parent, bind::Int64 d) {
            // The timeout becomes an absolute time first, so a zero or negative duration takes the
            // already-expired path of with_deadline.
            return with_deadline(parent, tm::add(tm::now(), d));
        }),
        {context, time_duration_desc()}, {context, cancel_fn});
    reg("WithValue", bind::bind_function([](go::Interface parent, go::Interface key, go::Interface val) {
            check_parent(parent);
            if (!key.type) throw bind::HostPanic("nil key");
            // The type is checked here, at creation, because same_key needs its equality function
            // in later lookups.
            if (!key.type->equal) throw bind::HostPanic("key is not comparable");
            // Not linked for cancellation: it has no channel or children, and descendants link
            // past it to the nearest cancelable ancestor.
            Ctx* c = new_ctx(kValue, parent);
            c->key = key;
            c->val = val;
            return bind::box(c);
        }),
        {context, any, any}, {context});
}

}  // namespace goi::stdlib
