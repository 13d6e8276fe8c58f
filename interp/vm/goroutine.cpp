// The VM side of the scheduler contract (scheduler.h).
#include "interp/vm/goroutine.h"

#include <string>

#include "interp/vm/call.h"
#include "interp/vm/interpreter.h"
#include "interp/vm/panic.h"

namespace goi::vm {

namespace {
// Connects VM stacks to the scheduler. A new goroutine starts as a stack holding one pushed call,
// which is handed to spawn; run_goroutine later executes that stack and turns its exit into
// Parked, Yielded or Done. Exits that finish the program also call the scheduler's end before
// returning Done. Host functions ask for a park or yield by leaving a pending mark on the stack.
constexpr const char* kMainGoexitText = "no goroutines (main called runtime.Goexit) - deadlock!";
}  // namespace

Stack* new_stack_for_call(const Closure* c, const Word* args, std::uint32_t nargs) {
    Stack* st = Stack::create();
    if (!push_call(*st, c, args, nargs)) return nullptr;
    return st;
}

go::RunResult run_goroutine(go::Goroutine* g) {
    auto* st = static_cast<Stack*>(g->vm);
    st->set_goroutine(g);
    st->set_cancel_flag(g->sched->cancel_flag());
    // The previous current stack is put back as soon as execute returns, so this thread's setting
    // does not outlast the slice.
    Stack* saved = exchange_current_stack(st);
    Exit e = execute(*st);
    exchange_current_stack(saved);
    switch (e) {
        case Exit::Parked: return go::RunResult::Parked;
        case Exit::Yielded: return go::RunResult::Yielded;
        case Exit::Returned:
            // Only main's return ends the program; any other goroutine is simply Done.
            if (g->main) g->sched->end({go::Ending::Returned, "", 0});
            return go::RunResult::Done;
        case Exit::Goexit:
            // main called runtime.Goexit: the others run on; with none left
            // the program can never end normally.
            if (g->main && g->sched->goroutine_count() <= 1)
                g->sched->end({go::Ending::Fatal, kMainGoexitText, 2});
            return go::RunResult::Done;
        case Exit::Panicked:
            g->sched->end({go::Ending::Panicked, panic_chain_text(*st), 2});
            return go::RunResult::Done;
        case Exit::Fatal:
            g->sched->end({go::Ending::Fatal, st->fatal_text(), 2});
            return go::RunResult::Done;
        // Reports no ending from here, unlike a panic or fatal error.
        case Exit::Cancelled:
            return go::RunResult::Done;
    }
    return go::RunResult::Done;
}

go::Goroutine* start_main(go::Scheduler& sched, const Closure* c) {
    install_error_methods();
    Stack* st = new_stack_for_call(c, nullptr, 0);
    if (!st) return nullptr;
    return sched.spawn(st, go::Scheduler::Role::Main);
}

bool spawn_goroutine(Stack& st, const Closure* c, const Word* args, std::uint32_t nargs) {
    go::Goroutine* g = st.goroutine();
    // Checked before the stack is built, so false means nothing was spawned.
    if (!g || !g->sched) return false;
    Stack* ns = new_stack_for_call(c, args, nargs);
    if (!ns) return false;
    ns->set_cancel_flag(g->sched->cancel_flag());
    g->sched->spawn(ns);
    return true;
}

void park_after_host(Stack& st) { st.m_pending = Pending::Park; }

void yield_after_host(Stack& st) { st.m_pending = Pending::Yield; }

bool should_yield(Stack& st) {
    go::Goroutine* g = st.goroutine();
    return g && g->sched && g->sched->has_runnable_work();
}

}  // namespace goi::vm
