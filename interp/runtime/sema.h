// A counting semaphore that parks goroutines: the primitive under the sync
// package (Mutex, RWMutex, WaitGroup, Cond), as Go's runtime semaphore is.
//
// sema_acquire takes one unit or parks the goroutine (scheduler.h contract:
// the VM returns RunResult::Parked; when the goroutine runs again it holds
// the unit). sema_release hands its unit straight to the longest waiter, or
// keeps it when nobody waits. Host code that cannot return to the scheduler
// blocks instead:
//
//   if (go::sema_acquire(g, &s) == go::ChanStatus::Parked) g->sched->park_thread(g);
//
// A goroutine parked here with nobody left to release counts toward the
// deadlock check, as in Go (e.g. WaitGroup.Wait that never ends).
#pragma once

#include <cstdint>

#include "interp/runtime/chan.h"
#include "interp/runtime/goroutine.h"

namespace go {

struct SemaWaiter;

// Zero-initialised memory is a valid semaphore with count 0; it may be
// embedded in Go values (it holds pointers: allocate with go::alloc).
struct Sema {
    std::uint8_t lock = 0;         // spin lock
    std::uint32_t count = 0;       // units available
    SemaWaiter* first = nullptr;   // FIFO of parked goroutines
    SemaWaiter* last = nullptr;
};

ChanStatus sema_acquire(Goroutine* g, Sema* s);
bool sema_try_acquire(Sema* s);
void sema_release(Sema* s);

// Goroutines parked on s (for tests and diagnostics).
std::int64_t sema_waiters(Sema* s);

}  // namespace go
