// The M:N scheduler: worker threads running goroutines through the VM's entry
// point, a global run queue plus a one-slot "run next" per worker (so a
// goroutine woken by the running one runs on the same thread, as a channel
// ping-pong wants), blocking host calls handed off to extra threads, and
// deadlock detection.
//
// Invariants:
//  - A goroutine is in at most one run queue or runnext slot, and only while
//    Runnable.
//  - m_counts packs (alive << 32 | waiting); both change atomically together
//    with the state transitions, so one load is a consistent snapshot for the
//    deadlock check.
//  - Everything that points to goroutines or timers (queues, runnext slots,
//    the timer heap) lives in uncollectable memory, which the collector scans.
#include "interp/runtime/scheduler.h"

#include <time.h>

#include <algorithm>
#include <exception>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "interp/runtime/chan.h"
#include "interp/runtime/errors.h"
#include "interp/runtime/heap.h"
#include "interp/runtime/scheduler_state.h"
#include "interp/runtime/timer.h"

namespace go {

namespace {

thread_local Worker* t_worker = nullptr;
thread_local Goroutine* t_current = nullptr;

constexpr std::uint64_t kAliveOne = std::uint64_t{1} << 32;
constexpr std::uint64_t kWaitingMask = 0xFFFFFFFFu;

template <typename T, typename... Args>
T* new_uncollectable(Args&&... args) {
    return new (alloc_uncollectable(sizeof(T))) T(std::forward<Args>(args)...);
}

template <typename T>
void delete_uncollectable(T* p) {
    p->~T();
    free_uncollectable(p);
}

}  // namespace

Goroutine* current_goroutine() { return t_current; }

std::int64_t nanotime() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// --- construction and ending -------------------------------------------------

std::shared_ptr<Scheduler> Scheduler::create(const SchedulerOptions& options) {
    heap_init();
    // Uncollectable memory, never freed (see retire); the collector scans it.
    auto* s = new (alloc_uncollectable(sizeof(Scheduler))) Scheduler(options);
    return std::shared_ptr<Scheduler>(s, [](Scheduler* p) { p->retire(); });
}

Scheduler::Scheduler(const SchedulerOptions& options) {
    m_state = new_uncollectable<SchedulerState>();
    m_state->self = this;
    m_state->run = options.run;
    int n = options.workers;
    if (n <= 0) n = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    m_state->max_workers = n;
}

void Scheduler::retire() {
    SchedulerState* st = m_state;
    end({Ending::Cancelled, "interpreter released", 0});
    {
        std::lock_guard<std::mutex> lock(st->mu);
        st->head = st->tail = nullptr;
        st->queued.store(0);
    }
    {
        std::lock_guard<std::mutex> lock(st->timer_mu);
        for (Timer* t : st->timer_heap) t->heap_index = -1;
        st->timer_heap.clear();
        st->timer_heap.shrink_to_fit();
    }
    st->retired.store(true);
}

int Scheduler::workers() const { return m_state->max_workers; }

bool Scheduler::wait_stopped(std::chrono::steady_clock::time_point limit) const {
    std::atomic_thread_fence(std::memory_order_seq_cst);  // pairs with run_goroutine's
    for (;;) {
        bool busy = false;
        {
            std::lock_guard<std::mutex> lock(m_state->mu);
            for (const Worker* w : m_state->workers)
                if (w->running.load(std::memory_order_acquire)) busy = true;
        }
        if (!busy) return true;
        if (std::chrono::steady_clock::now() >= limit) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void Scheduler::end(Outcome o) {
    SchedulerState* st = m_state;
    {
        std::lock_guard<std::mutex> lock(st->end_mu);
        if (st->ending != Ending::Running) return;
        st->ending = o.ending;
        st->message = String::from(o.message);
        st->exit_code = o.exit_code;
        m_cancel.store(true);
    }
    st->end_cv.notify_all();
    {
        std::lock_guard<std::mutex> lock(st->mu);
        st->work_cv.notify_all();
        st->park_cv.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(st->timer_mu);
        st->timer_cv.notify_all();
    }
}

Outcome Scheduler::wait() {
    SchedulerState* st = m_state;
    std::unique_lock<std::mutex> lock(st->end_mu);
    st->end_cv.wait(lock, [&] { return st->ending != Ending::Running; });
    return st->outcome_locked();
}

std::optional<Outcome> Scheduler::wait_until(std::chrono::steady_clock::time_point deadline) {
    SchedulerState* st = m_state;
    std::unique_lock<std::mutex> lock(st->end_mu);
    if (!st->end_cv.wait_until(lock, deadline, [&] { return st->ending != Ending::Running; }))
        return std::nullopt;
    return st->outcome_locked();
}

std::int64_t Scheduler::goroutine_count() const {
    // A wake-up may borrow from the alive half for an instant (ready() counts
    // down before the parker counted up); undo the borrow.
    std::uint64_t c = m_state->counts.load();
    std::uint64_t alive = c >> 32;
    if ((c & kWaitingMask) > 0x7FFFFFFFu) ++alive;
    return static_cast<std::int64_t>(alive);
}

// --- run queues ---------------------------------------------------------------

void SchedulerState::push_global_locked(Goroutine* g) {
    g->next = nullptr;
    if (tail)
        tail->next = g;
    else
        head = g;
    tail = g;
    queued.fetch_add(1, std::memory_order_relaxed);
}

Goroutine* SchedulerState::pop_global_locked() {
    Goroutine* g = head;
    if (!g) return nullptr;
    head = g->next;
    if (!head) tail = nullptr;
    g->next = nullptr;
    queued.fetch_sub(1, std::memory_order_relaxed);
    return g;
}

// Makes sure some thread will look at the global queue: wakes an idle worker,
// or starts one while fewer than max_workers threads are running goroutines.
void SchedulerState::wake_worker_locked() {
    if (idle > 0) {
        work_cv.notify_one();
        return;
    }
    if (nthreads - blocked < max_workers) start_worker_locked();
}

void SchedulerState::push_global(Goroutine* g) {
    std::lock_guard<std::mutex> lock(mu);
    push_global_locked(g);
    wake_worker_locked();
}

// A runnable goroutine goes to the calling worker's runnext slot when the
// caller is one of our workers (the previous occupant moves to the global
// queue), else to the global queue.
void SchedulerState::push(Goroutine* g) {
    Worker* w = t_worker;
    if (w && w->st == this && !w->in_blocking) {
        Goroutine* old = w->runnext.exchange(g, std::memory_order_acq_rel);
        if (!old) {
            // Until every worker thread exists, start one for the new work, so
            // it can run in parallel (idle workers steal from runnext).
            if (!all_started.load(std::memory_order_relaxed)) {
                std::lock_guard<std::mutex> lock(mu);
                if (idle == 0 && nthreads - blocked < max_workers) start_worker_locked();
            }
            return;
        }
        g = old;
    }
    push_global(g);
}

void SchedulerState::start_worker_locked() {
    auto* w = new_uncollectable<Worker>();
    w->st = this;
    workers.push_back(w);
    if (++nthreads >= max_workers) all_started.store(true, std::memory_order_relaxed);
    // Threads use the scheduler's memory without owning it: it is never freed
    // (Scheduler::retire), so a worker finishing after the last reference went
    // is safe.
    std::thread([w] { w->st->worker_main(w); }).detach();
}

Goroutine* SchedulerState::find_work(Worker* w) {
    if (Goroutine* g = w->runnext.exchange(nullptr, std::memory_order_acq_rel)) return g;
    std::unique_lock<std::mutex> lock(mu);
    for (;;) {
        if (self->cancelled()) return nullptr;
        if (Goroutine* g = pop_global_locked()) return g;
        // Steal a goroutine that waits in a busy worker's runnext slot.
        bool busy_others = false;
        for (Worker* o : workers) {
            if (o == w) continue;
            if (Goroutine* g = o->runnext.exchange(nullptr, std::memory_order_acq_rel)) return g;
            if (o->running) busy_others = true;
        }
        // Too many threads since blocking calls returned: this one retires.
        if (nthreads - blocked > max_workers) return nullptr;
        ++idle;
        if (busy_others)
            work_cv.wait_for(lock, std::chrono::milliseconds(1));
        else
            work_cv.wait(lock);
        --idle;
    }
}

void SchedulerState::worker_main(Worker* w) {
    GcThread gc_thread;
    t_worker = w;
    while (Goroutine* g = find_work(w)) run_goroutine(w, g);
    t_worker = nullptr;
    std::lock_guard<std::mutex> lock(mu);
    // Hand back anything left in our slot.
    if (Goroutine* g = w->runnext.exchange(nullptr)) {
        push_global_locked(g);
        if (!self->cancelled()) wake_worker_locked();
    }
    workers.erase(std::find(workers.begin(), workers.end(), w));
    --nthreads;
    delete_uncollectable(w);
}

// --- running a goroutine ------------------------------------------------------

void SchedulerState::run_goroutine(Worker* w, Goroutine* g) {
    t_current = g;
    w->running = true;
    // Once cancelled, no more script code runs: wait_stopped may already
    // have found this worker idle (it fences after the cancel, we after
    // setting running, so one of the two sees the other).
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (self->cancelled()) {
        // Parked for good, like a goroutine that stops at a safe point.
        g->state.store(GState::Waiting, std::memory_order_release);
        counts.fetch_add(1, std::memory_order_acq_rel);
        w->running = false;
        t_current = nullptr;
        return;
    }
    g->state.store(GState::Running, std::memory_order_release);
    g->slice_start = nanotime();
    for (;;) {
        if (g->num_waiters) select_unlink(g);
        RunResult r = RunResult::Done;
        try {
            r = run(g);
        } catch (const Fatal& f) {
            self->end({Ending::Fatal, f.message, 2});
        } catch (const Panic& p) {
            // The VM unwinds panics itself; this is a last line of defence.
            std::string text;
            if (!runtime_error_text(p.value, &text)) text = "(unrecovered panic)";
            self->end({Ending::Panicked, text, 2});
        } catch (const std::exception& e) {
            // A host exception that escaped its binding: end the program, not the process.
            self->end({Ending::Fatal, std::string("unexpected host exception: ") + e.what(), 2});
        } catch (...) {
            self->end({Ending::Fatal, "unexpected host exception", 2});
        }
        if (r == RunResult::Parked) {
            GState expect = GState::Running;
            if (g->state.compare_exchange_strong(expect, GState::Waiting, std::memory_order_acq_rel)) {
                counts.fetch_add(1, std::memory_order_acq_rel);
                check_deadlock();
                break;
            }
            // ready() came first: continue at once.
            g->state.store(GState::Running, std::memory_order_release);
            if (self->cancelled()) {
                // Leave it parked for good; it never runs again.
                g->state.store(GState::Waiting, std::memory_order_release);
                counts.fetch_add(1, std::memory_order_acq_rel);
                break;
            }
            continue;
        }
        if (r == RunResult::Yielded && !self->cancelled()) {
            g->state.store(GState::Runnable, std::memory_order_release);
            push_global(g);
            break;
        }
        g->state.store(GState::Dead, std::memory_order_release);
        std::uint64_t c = counts.fetch_sub(kAliveOne, std::memory_order_acq_rel) - kAliveOne;
        if ((c >> 32) == 0)
            self->end({Ending::Returned, "", 0});
        else
            check_deadlock();
        break;
    }
    w->running = false;
    t_current = nullptr;
}

// Every live goroutine parked, no timer pending and no outside source of
// wake-ups: nothing can ever run again.
void SchedulerState::check_deadlock() {
    if (self->cancelled()) return;
    if (external.load() > 0) return;
    if (timers_pending.load() > 0) return;
    std::uint64_t c = counts.load();
    std::uint64_t alive = c >> 32, waiting = c & kWaitingMask;
    if (alive > 0 && alive == waiting) self->end({Ending::Fatal, kDeadlockText, 2});
}

Goroutine* Scheduler::spawn(void* vm, Role role) {
    if (cancelled()) return nullptr;
    SchedulerState* st = m_state;
    auto* g = new (alloc(sizeof(Goroutine))) Goroutine();
    g->sched = this;
    g->vm = vm;
    {
        std::lock_guard<std::mutex> lock(st->mu);
        if (role == Role::Main && !st->main_spawned) {
            st->main_spawned = true;
            g->id = 1;
            g->main = true;
        } else {
            g->id = st->next_id++;
        }
    }
    st->counts.fetch_add(kAliveOne, std::memory_order_acq_rel);
    st->push(g);
    return g;
}

void Scheduler::ready(Goroutine* g) {
    SchedulerState* st = m_state;
    if (st->retired.load(std::memory_order_relaxed)) return;
    // The waiting count drops before the goroutine can run again, so no
    // snapshot ever counts it twice (a false deadlock); it is restored if
    // the state changed under us.
    for (;;) {
        GState s = g->state.load(std::memory_order_acquire);
        switch (s) {
        case GState::Running:
            if (g->state.compare_exchange_strong(s, GState::Woken, std::memory_order_acq_rel)) return;
            break;
        case GState::Waiting:
            st->counts.fetch_sub(1, std::memory_order_acq_rel);
            if (g->state.compare_exchange_strong(s, GState::Runnable, std::memory_order_acq_rel)) {
                st->push(g);
                return;
            }
            st->counts.fetch_add(1, std::memory_order_acq_rel);
            break;
        case GState::ThreadWaiting:
            st->counts.fetch_sub(1, std::memory_order_acq_rel);
            if (g->state.compare_exchange_strong(s, GState::Running, std::memory_order_acq_rel)) {
                std::lock_guard<std::mutex> lock(st->mu);
                st->park_cv.notify_all();
                return;
            }
            st->counts.fetch_add(1, std::memory_order_acq_rel);
            break;
        default:
            return;  // Woken, Runnable or Dead: nothing to do
        }
    }
}

void Scheduler::park_thread(Goroutine* g) {
    SchedulerState* st = m_state;
    enter_blocking();
    GState expect = GState::Running;
    if (g->state.compare_exchange_strong(expect, GState::ThreadWaiting, std::memory_order_acq_rel)) {
        st->counts.fetch_add(1, std::memory_order_acq_rel);
        st->check_deadlock();
        std::unique_lock<std::mutex> lock(st->mu);
        st->park_cv.wait(lock, [&] {
            return g->state.load(std::memory_order_acquire) != GState::ThreadWaiting || cancelled();
        });
    }
    g->state.store(GState::Running, std::memory_order_release);
    leave_blocking();
    if (g->num_waiters) select_unlink(g);
}

bool Scheduler::has_runnable_work() const {
    if (m_state->queued.load(std::memory_order_relaxed) > 0) return true;
    Worker* w = t_worker;
    return w && w->st == m_state && w->runnext.load(std::memory_order_relaxed) != nullptr;
}

bool Scheduler::should_yield(Goroutine* g) const {
    if (nanotime() - g->slice_start < kTimeSliceNs) return false;
    if (has_runnable_work()) return true;
    g->slice_start = nanotime();  // nobody waits: a fresh slice
    return false;
}

// --- blocking host calls -----------------------------------------------------

void Scheduler::enter_blocking() {
    SchedulerState* st = m_state;
    Worker* w = t_worker;
    if (!w || w->st != st) return;
    if (w->in_blocking++) return;  // nested
    std::lock_guard<std::mutex> lock(st->mu);
    ++st->blocked;
    if (Goroutine* g = w->runnext.exchange(nullptr)) st->push_global_locked(g);
    if (st->head) st->wake_worker_locked();
}

void Scheduler::leave_blocking() {
    SchedulerState* st = m_state;
    Worker* w = t_worker;
    if (!w || w->st != st) return;
    if (--w->in_blocking) return;
    std::lock_guard<std::mutex> lock(st->mu);
    --st->blocked;
}

void Scheduler::add_external_waker() { m_state->external.fetch_add(1); }

void Scheduler::remove_external_waker() {
    m_state->external.fetch_sub(1);
    m_state->check_deadlock();
}

BlockingCall::BlockingCall() : m_sched(nullptr) {
    if (Goroutine* g = current_goroutine()) {
        m_sched = g->sched;
        m_sched->enter_blocking();
    }
}

BlockingCall::~BlockingCall() {
    if (m_sched) m_sched->leave_blocking();
}

}  // namespace go
