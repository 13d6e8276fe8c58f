// The scheduler's internals, shared by scheduler.cpp and timer.cpp; not for
// use outside the runtime. Allocated uncollectable, so the collector scans
// the goroutine and timer pointers it holds.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "interp/runtime/heap.h"
#include "interp/runtime/scheduler.h"
#include "interp/runtime/value.h"

namespace go {

struct SchedulerState;

// One worker thread's own data.
struct Worker {
    SchedulerState* st = nullptr;
    std::atomic<Goroutine*> runnext{nullptr};  // runs next on this thread; others may steal it
    std::atomic<bool> running{false};          // executing a goroutine now
    int in_blocking = 0;                       // depth of enter_blocking (this thread only)
};

struct SchedulerState {
    Scheduler* self = nullptr;
    RunFn run = nullptr;
    int max_workers = 1;

    // Run queue and workers, under mu.
    std::mutex mu;
    std::condition_variable work_cv;  // idle workers wait here
    std::condition_variable park_cv;  // goroutines parked by park_thread wait here
    Goroutine* head = nullptr;        // global run queue (FIFO through Goroutine::next)
    Goroutine* tail = nullptr;
    std::atomic<std::int64_t> queued{0};  // length of the global queue
    std::vector<Worker*, GcAllocator<Worker*>> workers;
    int nthreads = 0;  // worker threads alive
    std::atomic<bool> all_started{false};  // nthreads reached max_workers once
    int idle = 0;      // waiting for work
    int blocked = 0;   // inside a blocking host call
    std::uint64_t next_id = 2;
    bool main_spawned = false;
    std::atomic<bool> retired{false};  // the last reference went (Scheduler::retire)

    // Goroutine accounting: alive << 32 | waiting (parked).
    std::atomic<std::uint64_t> counts{0};
    std::atomic<std::int64_t> external{0};        // registered outside wakers
    std::atomic<std::int64_t> timers_pending{0};  // timers in the heap or firing

    // The ending, under end_mu.
    std::mutex end_mu;
    std::condition_variable end_cv;
    // The outcome, kept on the collector's heap (this state outlives its
    // scheduler as a tombstone, so nothing here may own malloc memory).
    Ending ending = Ending::Running;
    String message;
    int exit_code = 0;
    Outcome outcome_locked() const { return {ending, message.str(), exit_code}; }

    // Timers, under timer_mu.
    std::mutex timer_mu;
    std::condition_variable timer_cv;
    std::vector<Timer*, GcAllocator<Timer*>> timer_heap;  // min-heap on Timer::when
    bool timer_thread = false;                           // started

    void push(Goroutine* g);
    void push_global(Goroutine* g);
    void push_global_locked(Goroutine* g);
    Goroutine* pop_global_locked();
    void wake_worker_locked();
    void start_worker_locked();
    Goroutine* find_work(Worker* w);
    void worker_main(Worker* w);
    void run_goroutine(Worker* w, Goroutine* g);
    void check_deadlock();

    // timer.cpp
    void timer_main();
    void heap_up(std::size_t i);
    void heap_down(std::size_t i);
    void heap_remove(std::size_t i);
};

}  // namespace go
