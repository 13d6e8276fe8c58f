// Mutex, RWMutex and WaitGroup over runtime semaphores. Ownership is handed
// over: the unlocker releases a unit that the longest waiter takes, so a
// woken goroutine already holds what it waited for.
#include "interp/stdlib/sync/sync.h"

#include <atomic>
#include <thread>

#include "interp/bind/host_error.h"
#include "interp/bind/values.h"
#include "interp/runtime/errors.h"
#include "interp/runtime/scheduler.h"
#include "interp/vm/goroutine.h"

namespace goi::stdlib::sync {

// Builds the locks from counters that say who holds or waits, and semaphores that deliver each
// hand-over. A call that can proceed updates the counters and returns; otherwise it counts itself
// as waiting and ends in acquire, which parks a goroutine or polls when there is none. RWMutex and
// WaitGroup change their counters under a SpinLock and drop it before touching a semaphore, while
// Mutex needs only one atomic count.
void acquire(go::Sema* s, Wait w) {
    go::Goroutine* g = go::current_goroutine();
    if (!g || !g->sched) {
        while (!go::sema_try_acquire(s)) std::this_thread::yield();
        return;
    }
    // Any other status means the unit was taken at once, so there is nothing to wait for.
    if (go::sema_acquire(g, s) != go::ChanStatus::Parked) return;
    if (w == Wait::AfterCall) {
        vm::park_after_host(*bind::calling_stack());
    } else {
        g->sched->park_thread(g);
    }
}

SpinLock::SpinLock(std::uint32_t* word) : m_word(word) {
    std::atomic_ref<std::uint32_t> a(*m_word);
    std::uint32_t expected = 0;
    while (!a.compare_exchange_weak(expected, 1, std::memory_order_acquire)) {
        // A failed exchange writes the value it saw into expected, so it must be reset before the
        // next try.
        expected = 0;
        std::this_thread::yield();
    }
}

SpinLock::~SpinLock() { std::atomic_ref<std::uint32_t>(*m_word).store(0, std::memory_order_release); }

void Mutex::lock(Wait w) {
    // The old value tells who came first: 0 means the lock is now ours, while 2 means one holder
    // and one waiter are ahead.
    if (std::atomic_ref<std::int32_t>(state).fetch_add(1, std::memory_order_acquire) == 0) return;
    acquire(&sema, w);
}

bool Mutex::try_lock() {
    std::int32_t expected = 0;
    return std::atomic_ref<std::int32_t>(state).compare_exchange_strong(expected, 1, std::memory_order_acquire);
}

void Mutex::unlock() {
    std::atomic_ref<std::int32_t> a(state);
    std::int32_t prev = a.fetch_sub(1, std::memory_order_release);
    if (prev <= 0) {
        // Takes back the decrement before reporting the misuse.
        a.fetch_add(1);
        throw go::Fatal{"sync: unlock of unlocked mutex"};
    }
    // With prev 3, one holder and two waiters, state is now 2 and one unit passes the lock on. It
    // never drops to 0 in between, so a newcomer cannot slip in.
    if (prev > 1) go::sema_release(&sema);
}

void RWMutex::rlock() {
    {
        SpinLock l(&spin);
        // A waiting writer also holds back new readers, so a steady stream of them cannot starve
        // it.
        if (!writer && waiting_writers == 0) {
            ++readers;
            return;
        }
        ++waiting_readers;
    }
    acquire(&reader_sema, Wait::AfterCall);
}

bool RWMutex::try_rlock() {
    SpinLock l(&spin);
    if (writer || waiting_writers > 0) return false;
    ++readers;
    return true;
}

void RWMutex::runlock() {
    bool wake = false;
    {
        SpinLock l(&spin);
        if (readers <= 0) throw go::Fatal{"sync: RUnlock of unlocked RWMutex"};
        if (--readers == 0 && waiting_writers > 0) {
            --waiting_writers;
            // Set on the writer's behalf before it wakes, so nobody can take the lock in the gap.
            writer = 1;
            wake = true;
        }
    }
    if (wake) go::sema_release(&writer_sema);
}

void RWMutex::lock() {
    {
        SpinLock l(&spin);
        if (!writer && readers == 0) {
            writer = 1;
            return;
        }
        ++waiting_writers;
    }
    acquire(&writer_sema, Wait::AfterCall);
}

bool RWMutex::try_lock() {
    SpinLock l(&spin);
    if (writer || readers > 0) return false;
    writer = 1;
    return true;
}

void RWMutex::unlock() {
    int wake_readers = 0;
    bool wake_writer = false;
    {
        SpinLock l(&spin);
        if (!writer) throw go::Fatal{"sync: Unlock of unlocked RWMutex"};
        writer = 0;
        // Readers that queued behind this writer go first, then the next writer.
        if (waiting_readers > 0) {
            wake_readers = waiting_readers;
            // Four queued readers become readers = 4 here, before any of them runs.
            readers += waiting_readers;
            waiting_readers = 0;
        } else if (waiting_writers > 0) {
            --waiting_writers;
            writer = 1;
            wake_writer = true;
        }
    }
    for (int i = 0; i < wake_readers; ++i) go::sema_release(&reader_sema);
    if (wake_writer) go::sema_release(&writer_sema);
}

void WaitGroup::add(std::int64_t delta) {
    int wake = 0;
    {
        SpinLock l(&spin);
        counter += delta;
        if (counter < 0) {
            // Undone before the throw, so a refused Add leaves the counter as it was.
            counter -= delta;
            throw bind::HostPanic("sync: negative WaitGroup counter");
        }
        if (counter == 0) {
            wake = waiters;
            waiters = 0;
        }
    }
    for (int i = 0; i < wake; ++i) go::sema_release(&sema);
}

void WaitGroup::wait() {
    {
        SpinLock l(&spin);
        if (counter == 0) return;
        ++waiters;
    }
    acquire(&sema, Wait::AfterCall);
}

}  // namespace goi::stdlib::sync
