// Nested dispatch loops for calls from C++ into script functions.
#include "interp/vm/call.h"

#include "interp/vm/panic.h"

namespace goi::vm {

namespace {
thread_local Stack* t_current_stack = nullptr;
}  // namespace

Stack* current_stack() { return t_current_stack; }

Stack* exchange_current_stack(Stack* s) {
    Stack* old = t_current_stack;
    t_current_stack = s;
    return old;
}

// Stack internals the nested call needs.
struct CallAccess {
    static Pending& pending(Stack& s) { return s.m_pending; }
    static Panic*& panics(Stack& s) { return s.m_panics; }
    // Drops deferred calls of frames at or above floor (their frames are gone).
    static void drop_defers(Stack& s, std::uint32_t floor) {
        while (s.m_defers && s.m_defers->frame >= floor) s.m_defers = s.m_defers->next;
    }
};

Exit call_function(Stack& st, const Closure* c, const Word* args, std::uint32_t nargs,
                   Word* results, std::uint32_t nresults, PanicMode mode) {
    if (st.cancel_flag()->load(std::memory_order_relaxed)) return Exit::Cancelled;
    std::uint32_t floor = st.depth();
    Panic* outer_panics = st.panics();
    if (!push_call(st, c, args, nargs)) return Exit::Fatal;
    Stack* saved = t_current_stack;
    t_current_stack = &st;
    Exit e = Interpreter::run(st, floor);
    t_current_stack = saved;
    switch (e) {
        case Exit::Returned: {
            const Word* r = st.slots() + st.frame(floor).base;
            for (std::uint32_t i = 0; i < nresults; ++i) results[i] = r[i];
            break;
        }
        case Exit::Panicked:
        case Exit::Goexit:
            // The panicking frames above the call go; the deferred calls of
            // the frames below run when the host function returns to the VM.
            st.truncate(floor);
            if (mode == PanicMode::Propagate) {
                CallAccess::pending(st) = Pending::Propagate;
            } else {
                CallAccess::panics(st) = outer_panics;
            }
            break;
        default:
            st.truncate(floor);
            CallAccess::drop_defers(st, floor);
            break;
    }
    return e;
}

}  // namespace goi::vm
