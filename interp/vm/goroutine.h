// Goroutines on the runtime's scheduler: the VM's entry point
// (SchedulerOptions::run), go statements, and time-slice yields.
#pragma once

#include <cstdint>

#include "interp/runtime/scheduler.h"
#include "interp/vm/stack.h"

namespace goi::vm {

// The scheduler's RunFn: runs g's stack until it finishes, parks or yields.
// When the main goroutine returns the program ends (Ending::Returned); an
// unrecovered panic ends it with the panic's text; a fatal error with its.
go::RunResult run_goroutine(go::Goroutine* g);

// A stack whose first frame calls c with the nargs words at args; null on
// stack overflow.
Stack* new_stack_for_call(const Closure* c, const Word* args, std::uint32_t nargs);

// Spawns the main goroutine of sched calling c (main.main, or an entry that
// runs init and main) with no arguments.
go::Goroutine* start_main(go::Scheduler& sched, const Closure* c);

// The go statement: a goroutine of st's scheduler calling c with args.
// False when st runs without a scheduler.
bool spawn_goroutine(Stack& st, const Closure* c, const Word* args, std::uint32_t nargs);

// For host functions that parked the goroutine (registered it where a
// ready() will find it, e.g. Scheduler::sleep returned true): once the host
// function returns, the VM parks and resumes after the call.
void park_after_host(Stack& st);

// For runtime.Gosched: once the host function returns, the VM yields.
void yield_after_host(Stack& st);

// At the end of a time slice: whether others wait for a worker.
bool should_yield(Stack& st);

}  // namespace goi::vm
