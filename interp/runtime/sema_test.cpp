// Semaphores: mutual exclusion for many goroutines on many threads (a mutex
// built from one), hand-off order, and deadlock detection for a wait that
// nobody ends.
#include "interp/runtime/sema.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "interp/runtime/heap.h"
#include "interp/runtime/scheduler.h"
#include "interp/runtime/test_tasks.h"

namespace go {
namespace {

using testing::make_scheduler;
using testing::make_task;
using testing::run_main;
using testing::Task;

struct Shared {
    Sema mutex;  // starts with one unit: a lock
    Sema done;   // released once per finished worker
    std::int64_t counter = 0;  // guarded by mutex, deliberately not atomic
    std::atomic<int> inside{0};
    bool overlap = false;
};

// Increments the shared counter n times under the semaphore lock.
struct Incrementer : Task {
    Shared* sh;
    int n, i = 0;
    bool parked = false;
    Incrementer(Shared* s, int count) : sh(s), n(count) {}
    RunResult step(Goroutine* g) override {
        for (; i < n; ++i) {
            if (!parked && sema_acquire(g, &sh->mutex) == ChanStatus::Parked) {
                parked = true;
                return RunResult::Parked;
            }
            parked = false;
            if (sh->inside.fetch_add(1) != 0) sh->overlap = true;
            std::int64_t c = sh->counter;
            if (i % 16 == 0) std::this_thread::yield();  // widen the window a race would need
            sh->counter = c + 1;
            sh->inside.fetch_sub(1);
            sema_release(&sh->mutex);
        }
        sema_release(&sh->done);
        return RunResult::Done;
    }
};

struct LockMain : Task {
    Shared* sh;
    int workers, each, waited = 0;
    bool started = false, parked = false;
    LockMain(Shared* s, int w, int e) : sh(s), workers(w), each(e) {}
    RunResult step(Goroutine* g) override {
        if (!started) {
            started = true;
            for (int i = 0; i < workers; ++i) g->sched->spawn(make_task<Incrementer>(sh, each));
        }
        for (;;) {
            if (parked) {
                parked = false;
                ++waited;
            }
            if (waited == workers) return RunResult::Done;
            if (sema_acquire(g, &sh->done) == ChanStatus::Parked) {
                parked = true;
                return RunResult::Parked;
            }
            ++waited;
        }
    }
};

TEST(Sema, MutualExclusionUnderContention) {
    auto s = make_scheduler(8);
    auto* sh = new (alloc_uncollectable(sizeof(Shared))) Shared();
    sh->mutex.count = 1;
    auto* main = make_task<LockMain>(sh, 32, 2000);
    EXPECT_EQ(run_main(*s, main).ending, Ending::Returned);
    EXPECT_EQ(sh->counter, 32 * 2000);
    EXPECT_FALSE(sh->overlap);
    EXPECT_EQ(sh->mutex.count, 1u);
    EXPECT_EQ(sema_waiters(&sh->mutex), 0);
}

TEST(Sema, CountsWithoutWaiters) {
    Sema s;
    EXPECT_FALSE(sema_try_acquire(&s));
    sema_release(&s);
    sema_release(&s);
    EXPECT_TRUE(sema_try_acquire(&s));
    EXPECT_TRUE(sema_try_acquire(&s));
    EXPECT_FALSE(sema_try_acquire(&s));
}

// Waits on a semaphore nobody will release (a WaitGroup never done).
struct Forever : Task {
    Sema* s;
    explicit Forever(Sema* x) : s(x) {}
    RunResult step(Goroutine* g) override {
        return sema_acquire(g, s) == ChanStatus::Parked ? RunResult::Parked : RunResult::Done;
    }
};

TEST(Sema, WaitNobodyEndsIsADeadlock) {
    auto s = make_scheduler(2);
    auto* sem = new (alloc_uncollectable(sizeof(Sema))) Sema();
    Outcome o = run_main(*s, make_task<Forever>(sem));
    EXPECT_EQ(o.ending, Ending::Fatal);
    EXPECT_EQ(o.message, "all goroutines are asleep - deadlock!");
}

}  // namespace
}  // namespace go
