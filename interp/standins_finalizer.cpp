// runtime.SetFinalizer. A finalizer runs once the collector finds its object
// unreachable, on a goroutine of the evaluation that set it, one finalizer at
// a time in the order they became ready, as Go's single finalizer goroutine
// runs them. The collector's ordering is Go's: when a finalizable object
// points to another, the pointer's target is finalized in a later cycle, and
// a cycle of finalizable objects is never finalized.
//
// The collector runs in finalize-on-demand mode: it tells a process-wide
// thread that objects are ready; that thread invokes the collector's
// finalization callbacks, which append each object to its scheduler's queue
// and start that queue's drain goroutine when none runs.
#include <gc/gc.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "interp/bind/package.h"
#include "interp/runtime/errors.h"
#include "interp/runtime/goroutine.h"
#include "interp/runtime/heap.h"
#include "interp/runtime/itab.h"
#include "interp/runtime/scheduler.h"
#include "interp/standins_runtime.h"
#include "interp/vm/call.h"
#include "interp/vm/goroutine.h"
#include "interp/vm/stack.h"

namespace goi {

namespace {

using vm::Word;

// What SetFinalizer recorded; the collector keeps it (client data) alive
// until the finalizer is ready.
struct Finalizer {
    go::Scheduler* sched;
    const vm::Closure* fn;
    const void* first;  // an interface parameter: its type word; else null
    std::uint32_t nargs;
    std::uint32_t nresults;
};

// A ready object (collected memory, reachable from its queue until run).
struct Ready {
    Ready* next;
    Finalizer* f;
    void* obj;
};

// One per scheduler, in scanned memory that is never freed (schedulers are
// never freed either).
struct Queue {
    std::mutex mu;
    Ready* head = nullptr;
    Ready* tail = nullptr;
    bool draining = false;
    go::Scheduler* sched = nullptr;
};

std::mutex g_queues_mu;

Queue* queue_for(go::Scheduler* s) {
    static auto* queues = new std::map<go::Scheduler*, Queue*>();
    std::lock_guard lock(g_queues_mu);
    Queue*& q = (*queues)[s];
    if (!q) {
        q = new (go::alloc_uncollectable(sizeof(Queue))) Queue();
        q->sched = s;
    }
    return q;
}

// The drain goroutine: runs the queue's finalizers until it is empty.
void drain(vm::HostCall& call) {
    auto* q = reinterpret_cast<Queue*>(call.args()[0]);
    vm::Stack& st = *call.stack;
    std::vector<Word> results;
    for (;;) {
        Finalizer* f = nullptr;
        Word args[2] = {};
        {
            std::lock_guard lock(q->mu);
            Ready* r = q->head;
            if (!r) {
                q->draining = false;
                return;
            }
            q->head = r->next;
            if (!q->head) q->tail = nullptr;
            f = r->f;
            if (f->first) {
                args[0] = reinterpret_cast<Word>(f->first);
                args[1] = reinterpret_cast<Word>(r->obj);
            } else {
                args[0] = reinterpret_cast<Word>(r->obj);
            }
        }
        results.assign(f->nresults, 0);  // results are dropped, as Go drops them
        // A panic ends the evaluation (it is left pending for the VM); a
        // cancelled evaluation runs no more finalizers.
        if (vm::call_function(st, f->fn, args, f->nargs, results.data(), f->nresults) != vm::Exit::Returned) return;
    }
}

const vm::Closure* drain_closure() {
    static const vm::Closure* c = vm::new_host_function("runtime.runfinq", &drain, 1, 0)->closure;
    return c;
}

// Called by the collector (from GC_invoke_finalizers on the pump thread).
void on_ready(void* obj, void* data) {
    auto* f = static_cast<Finalizer*>(data);
    Queue* q = queue_for(f->sched);
    auto* r = static_cast<Ready*>(go::alloc(sizeof(Ready)));
    *r = Ready{nullptr, f, obj};
    bool start = false;
    {
        std::lock_guard lock(q->mu);
        if (q->tail) q->tail->next = r;
        else q->head = r;
        q->tail = r;
        start = !q->draining;
        q->draining = true;
    }
    if (!start) return;
    Word arg = reinterpret_cast<Word>(q);
    vm::Stack* st = vm::new_stack_for_call(drain_closure(), &arg, 1);
    if (!st) {
        std::lock_guard lock(q->mu);
        q->draining = false;
        return;
    }
    st->set_cancel_flag(q->sched->cancel_flag());
    q->sched->spawn(st);
}

// Never destroyed: the pump thread waits on it until the process ends.
struct Pump {
    std::mutex mu;
    std::condition_variable cv;
    bool pending = false;
};
Pump& pump() {
    static auto* p = new Pump();
    return *p;
}

void notify_pump() {
    Pump& p = pump();
    {
        std::lock_guard lock(p.mu);
        p.pending = true;
    }
    p.cv.notify_one();
}

void start_pump() {
    static std::once_flag once;
    std::call_once(once, [] {
        Pump& p = pump();
        GC_set_finalize_on_demand(1);
        GC_set_finalizer_notifier(&notify_pump);
        std::thread([&p] {
            go::GcThread gc_thread;
            for (;;) {
                {
                    std::unique_lock lock(p.mu);
                    p.cv.wait(lock, [&p] { return p.pending; });
                    p.pending = false;
                }
                GC_invoke_finalizers();
            }
        }).detach();
    });
}

[[noreturn]] void fail(const std::string& what) { go::raise_fatal("runtime.SetFinalizer: " + what); }

bool empty_interface(const go::Type* t) {
    const auto* info = static_cast<const go::InterfaceInfo*>(t->extra);
    return !info || info->num_methods == 0;
}

void set_finalizer(go::Interface obj, go::Interface fin) {
    const go::Type* et = obj.type;
    if (!et) fail("first argument is nil");
    if (et->kind != go::Kind::Pointer) fail(std::string("first argument is ") + et->name + ", not pointer");
    void* base = obj.data ? GC_base(obj.data) : nullptr;
    // Memory the collector does not own (zero-sized values, host records)
    // never becomes garbage: nothing to finalize.
    if (!base) return;
    if (base != obj.data) {
        // Small pointer-free objects may share a block, as in Go.
        if (et->elem && et->elem->pointer_free() && et->elem->size < 16) return;
        fail("pointer not at beginning of allocated block");
    }
    if (!fin.type) {
        GC_register_finalizer_ignore_self(base, nullptr, nullptr, nullptr, nullptr);
        return;
    }
    const go::Type* ft = fin.type;
    if (ft->kind != go::Kind::Func) fail(std::string("second argument is ") + ft->name + ", not a function");
    const auto* sig = static_cast<const go::FuncInfo*>(ft->extra);
    std::string cannot = std::string("cannot pass ") + et->name + " to finalizer " + ft->name;
    if (sig->variadic) fail(cannot + " because dotdotdot");
    if (sig->num_params != 1) fail(cannot);
    const go::Type* pt = sig->params[0];
    const void* first = nullptr;
    std::uint32_t nargs = 1;
    if (pt == et || (pt->kind == go::Kind::Pointer && pt->elem == et->elem && (!pt->named() || !et->named()))) {
        nargs = 1;
    } else if (pt->kind == go::Kind::Interface) {
        // Interface values hold their dynamic type in the first word.
        if (!empty_interface(pt) && go::get_itab(pt, et)->missing) fail(cannot);
        nargs = 2;
        first = et;
    } else {
        fail(cannot);
    }
    auto* closure = static_cast<const vm::Closure*>(fin.data);
    if (!closure) return;  // a nil func of func type: Go treats it as removing nothing
    vm::Stack* st = vm::current_stack();
    go::Goroutine* g = st ? st->goroutine() : nullptr;
    if (!g || !g->sched) return;
    start_pump();
    auto* rec = static_cast<Finalizer*>(go::alloc(sizeof(Finalizer)));
    *rec = Finalizer{g->sched, closure, first, nargs, closure->fn->nresults};
    GC_finalization_proc old_fn = nullptr;
    void* old_data = nullptr;
    GC_register_finalizer_ignore_self(base, &on_ready, rec, &old_fn, &old_data);
    if (old_fn == &on_ready) {
        GC_register_finalizer_ignore_self(base, old_fn, old_data, nullptr, nullptr);
        fail("finalizer already set");
    }
}

}  // namespace

void bind_set_finalizer(bind::Package& p) { p.func("SetFinalizer", &set_finalizer); }

}  // namespace goi
