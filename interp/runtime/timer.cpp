// Timers: a binary min-heap on expiry time, served by one thread per
// scheduler that sleeps until the earliest timer and runs the callbacks.
//
// timers_pending counts timers in the heap plus those whose callback is
// running; it drops only after the callback returned, so the deadlock check
// never sees "no timers" before a firing timer's wake-up has happened.
#include <algorithm>
#include <cstring>
#include <thread>

#include "interp/runtime/chan.h"
#include "interp/runtime/errors.h"
#include "interp/runtime/scheduler_state.h"
#include "interp/runtime/timer.h"

namespace go {

void SchedulerState::heap_up(std::size_t i) {
    auto& h = timer_heap;
    while (i > 0) {
        std::size_t p = (i - 1) / 2;
        if (h[p]->when <= h[i]->when) break;
        std::swap(h[p], h[i]);
        h[p]->heap_index = static_cast<std::int32_t>(p);
        h[i]->heap_index = static_cast<std::int32_t>(i);
        i = p;
    }
}

void SchedulerState::heap_down(std::size_t i) {
    auto& h = timer_heap;
    for (;;) {
        std::size_t l = 2 * i + 1, r = l + 1, m = i;
        if (l < h.size() && h[l]->when < h[m]->when) m = l;
        if (r < h.size() && h[r]->when < h[m]->when) m = r;
        if (m == i) break;
        std::swap(h[m], h[i]);
        h[m]->heap_index = static_cast<std::int32_t>(m);
        h[i]->heap_index = static_cast<std::int32_t>(i);
        i = m;
    }
}

void SchedulerState::heap_remove(std::size_t i) {
    auto& h = timer_heap;
    h[i]->heap_index = -1;
    if (i + 1 != h.size()) {
        h[i] = h.back();
        h[i]->heap_index = static_cast<std::int32_t>(i);
        h.pop_back();
        heap_down(i);
        heap_up(i);
    } else {
        h.pop_back();
    }
}

void SchedulerState::timer_main() {
    GcThread gc_thread;
    std::unique_lock<std::mutex> lock(timer_mu);
    while (!self->cancelled()) {
        if (timer_heap.empty()) {
            timer_cv.wait(lock);
            continue;
        }
        Timer* t = timer_heap.front();
        std::int64_t now = nanotime();
        if (t->when > now) {
            timer_cv.wait_for(lock, std::chrono::nanoseconds(t->when - now));
            continue;
        }
        bool periodic = t->period > 0;
        if (periodic) {
            // Skip the ticks already missed, as Go's tickers do.
            t->when += t->period * (1 + (now - t->when) / t->period);
            heap_down(0);
            timers_pending.fetch_add(1);  // the firing below counts once more
        } else {
            heap_remove(0);
        }
        Scheduler::TimerFn fn = t->fn;
        lock.unlock();
        try {
            fn(t, now);
        } catch (const Fatal& f) {
            self->end({Ending::Fatal, f.message, 2});
        } catch (...) {
            self->end({Ending::Fatal, "unexpected exception in a timer", 2});
        }
        timers_pending.fetch_sub(1);
        check_deadlock();
        lock.lock();
    }
}

Timer* Scheduler::new_timer(TimerFn fn, void* arg) {
    auto* t = new (alloc(sizeof(Timer))) Timer();
    t->fn = fn;
    t->arg = arg;
    t->sched = this;
    return t;
}

void Scheduler::start_timer(Timer* t, std::int64_t when, std::int64_t period) {
    SchedulerState* st = m_state;
    if (cancelled()) return;  // nothing fires after the end (and a retired one has no thread)
    std::lock_guard<std::mutex> lock(st->timer_mu);
    if (t->heap_index >= 0) st->heap_remove(static_cast<std::size_t>(t->heap_index));
    else st->timers_pending.fetch_add(1);
    t->when = when;
    t->period = period;
    st->timer_heap.push_back(t);
    t->heap_index = static_cast<std::int32_t>(st->timer_heap.size() - 1);
    st->heap_up(st->timer_heap.size() - 1);
    if (!st->timer_thread) {
        st->timer_thread = true;
        std::thread([st] { st->timer_main(); }).detach();
    }
    if (t->heap_index == 0) st->timer_cv.notify_one();
}

bool Scheduler::stop_timer(Timer* t) {
    SchedulerState* st = m_state;
    bool pending;
    {
        std::lock_guard<std::mutex> lock(st->timer_mu);
        pending = t->heap_index >= 0;
        if (pending) {
            st->heap_remove(static_cast<std::size_t>(t->heap_index));
            st->timers_pending.fetch_sub(1);
        }
    }
    if (pending) st->check_deadlock();
    return pending;
}

bool Scheduler::reset_timer(Timer* t, std::int64_t when, std::int64_t period) {
    SchedulerState* st = m_state;
    bool pending;
    {
        std::lock_guard<std::mutex> lock(st->timer_mu);
        pending = t->heap_index >= 0;
    }
    start_timer(t, when, period);
    return pending;
}

namespace {

void wake_sleeper(Timer* t, std::int64_t) {
    auto* g = static_cast<Goroutine*>(t->arg);
    g->sched->ready(g);
}

void fire_channel_timer(Timer* t, std::int64_t now) {
    auto* ct = static_cast<ChannelTimer*>(t->arg);
    // Room for any element: channel elements are limited to 64 KiB by the
    // compiler, as in Go.
    alignas(16) std::uint8_t value[1 << 16];
    std::size_t size = chan_type(ct->chan)->elem->size;
    std::memset(value, 0, size);
    if (ct->make_value) ct->make_value(now, value);
    try {
        (void)chan_try_send(ct->chan, value);
    } catch (const Panic&) {
        // Closed by host code: nothing to deliver to.
    }
}

}  // namespace

ChannelTimer* new_channel_timer(Scheduler& sched, Chan* c, void (*make_value)(std::int64_t now, void* out)) {
    auto* ct = new (alloc(sizeof(ChannelTimer))) ChannelTimer();
    ct->timer.fn = fire_channel_timer;
    ct->timer.arg = ct;
    ct->timer.sched = &sched;
    ct->chan = c;
    ct->make_value = make_value;
    return ct;
}

bool Scheduler::sleep(Goroutine* g, std::int64_t ns) {
    if (ns <= 0) return false;
    auto* t = static_cast<Timer*>(g->timer);
    if (!t) {
        t = new_timer(wake_sleeper, g);
        g->timer = t;
    }
    std::int64_t when = nanotime() + ns;
    if (when < 0) when = INT64_MAX;  // overflow: practically forever
    start_timer(t, when);
    return true;
}

}  // namespace go
