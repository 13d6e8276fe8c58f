// Runtime semaphores with direct hand-off to the first waiter.
#include "interp/runtime/sema.h"

#include <atomic>
#include <thread>

#include "interp/runtime/heap.h"
#include "interp/runtime/scheduler.h"

namespace go {

// Parks goroutines in a first-in, first-out list guarded by the semaphore's own spin flag. An
// acquire takes a unit from count or queues its goroutine; a release readies the first waiter and
// raises count only when the list is empty. Free units and waiters therefore never exist together.
struct SemaWaiter {
    Goroutine* g = nullptr;
    SemaWaiter* next = nullptr;
};

namespace {

class SemaLock {
public:
    explicit SemaLock(Sema* s) : m_flag(&s->lock) {
        for (int spins = 0; __atomic_exchange_n(m_flag, 1, __ATOMIC_ACQUIRE);) {
            // Wait on plain reads and retry the exchange only once the flag looks free. After 63
            // pauses, yield the thread instead.
            while (__atomic_load_n(m_flag, __ATOMIC_RELAXED)) {
                if (++spins < 64)
                    __builtin_ia32_pause();
                else
                    std::this_thread::yield();
            }
        }
    }
    ~SemaLock() { __atomic_store_n(m_flag, 0, __ATOMIC_RELEASE); }
    SemaLock(const SemaLock&) = delete;
    SemaLock& operator=(const SemaLock&) = delete;

private:
    std::uint8_t* m_flag;
};

}  // namespace

ChanStatus sema_acquire(Goroutine* g, Sema* s) {
    SemaLock lock(s);
    if (s->count > 0) {
        --s->count;
        return ChanStatus::Done;
    }
    auto* w = new (alloc(sizeof(SemaWaiter))) SemaWaiter();
    w->g = g;
    g->wait = WaitResult{};
    if (s->last)
        s->last->next = w;
    else
        s->first = w;
    s->last = w;
    return ChanStatus::Parked;
}

bool sema_try_acquire(Sema* s) {
    SemaLock lock(s);
    if (s->count == 0) return false;
    --s->count;
    return true;
}

void sema_release(Sema* s) {
    SemaWaiter* w;
    {
        SemaLock lock(s);
        w = s->first;
        if (!w) {
            ++s->count;
            return;
        }
        s->first = w->next;
        // Without this the next acquire would link its waiter behind the removed one, and first
        // would stay null.
        if (!s->first) s->last = nullptr;
    }
    w->g->sched->ready(w->g);
}

std::int64_t sema_waiters(Sema* s) {
    SemaLock lock(s);
    std::int64_t n = 0;
    for (SemaWaiter* w = s->first; w; w = w->next) ++n;
    return n;
}

}  // namespace go
