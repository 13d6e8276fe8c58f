// Test support: goroutines without a VM. A Task is a small resumable state
// machine standing in for a goroutine's frames; run_task is the entry point a
// test installs in SchedulerOptions. Tasks live in uncollectable memory so the
// channels they hold stay visible to the collector.
#pragma once

#include <memory>
#include <utility>

#include "interp/runtime/heap.h"
#include "interp/runtime/scheduler.h"

namespace go::testing {

struct Task {
    virtual ~Task() = default;
    // Runs until the task parks, yields or finishes (the VM's run(g)).
    virtual RunResult step(Goroutine* g) = 0;
    bool is_main = false;  // ends the program when it finishes
};

inline RunResult run_task(Goroutine* g) {
    auto* t = static_cast<Task*>(g->vm);
    RunResult r = t->step(g);
    if (r == RunResult::Done && t->is_main) g->sched->end({Ending::Returned, "", 0});
    return r;
}

template <typename T, typename... Args>
T* make_task(Args&&... args) {
    return new (alloc_uncollectable(sizeof(T))) T(std::forward<Args>(args)...);
}

inline std::shared_ptr<Scheduler> make_scheduler(int workers) {
    SchedulerOptions o;
    o.run = run_task;
    o.workers = workers;
    return Scheduler::create(o);
}

// Spawns t as the main goroutine and waits for the program to end.
inline Outcome run_main(Scheduler& s, Task* t) {
    t->is_main = true;
    s.spawn(t, Scheduler::Role::Main);
    return s.wait();
}

}  // namespace go::testing
