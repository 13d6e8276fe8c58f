// A goroutine: the VM's frame stack (opaque here) and a little scheduling
// state. Goroutines live on the collector's heap; the scheduler, channel wait
// queues and timers reach them, and a goroutine keeps its VM state alive.
//
// Life cycle (see scheduler.h for the full contract with the VM):
//
//   spawn ──> Runnable ──worker picks──> Running ──RunResult::Done──> Dead
//                ^                          │
//                │ ready()                  │ an operation returned Parked and
//                │                          │ the VM returned RunResult::Parked
//                └──────── Waiting <────────┘
//
// A wake-up that arrives while the goroutine is still Running (between the
// operation that registered it as a waiter and the VM's return to the
// scheduler) is remembered (state Woken), so no wake-up is ever lost.
#pragma once

#include <atomic>
#include <cstdint>

namespace go {

class Scheduler;
struct Waiter;

// Scheduling states; transitions are atomic compare-and-swaps (scheduler.cpp).
enum class GState : std::uint32_t {
    Runnable,       // in a run queue, or about to be
    Running,        // on a worker thread
    Woken,          // Running, and ready() already arrived for the pending park
    Waiting,        // parked; only ready() makes it Runnable again
    ThreadWaiting,  // parked by blocking its thread (Scheduler::park_thread)
    Dead,           // finished; never runs again
};

// What a parked operation reports when the goroutine runs again. Channel
// operations, select and sleep complete while the goroutine is parked: the
// goroutine that wakes it has already done the transfer, so the VM only reads
// these fields and continues after the instruction that parked.
struct WaitResult {
    std::int32_t selected = -1;  // select: index of the case that ran
    bool ok = true;              // receive: false when the value is the zero value of a
                                 // closed channel; send: false when the channel was
                                 // closed while waiting (the VM panics "send on closed channel")
};

// One goroutine. Fields marked (VM) are the VM's; the rest belong to the
// runtime and are read-only outside it.
struct Goroutine {
    std::uint64_t id = 0;                 // Go's goroutine id: main is 1
    Scheduler* sched = nullptr;           // the scheduler (interpreter instance) it runs under
    void* vm = nullptr;                   // (VM) frame stack, pc, panics, ...; scanned by the GC
    std::atomic<GState> state{GState::Runnable};
    WaitResult wait;                      // result of the last parked operation
    Goroutine* next = nullptr;            // run-queue link
    Waiter* waiters = nullptr;            // select: the waiter records to unlink after a wake
    std::int32_t num_waiters = 0;         // select: how many
    std::uint32_t select_done = 0;        // select: set (atomically) by the case that wins
    Waiter* own_waiter = nullptr;         // reused waiter record for plain send/receive
    void* timer = nullptr;                // the sleep timer while sleeping
    std::int64_t slice_start = 0;         // nanotime() when its current turn began
    bool main = false;                    // the program's main goroutine
};

// The goroutine the calling thread is running (nullptr outside a worker, e.g.
// on the timer thread or a host thread).
Goroutine* current_goroutine();

}  // namespace go
