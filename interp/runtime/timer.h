// Timers of a scheduler: a heap ordered by expiry, served by one timer thread
// per scheduler. time.Sleep parks the goroutine on a timer that readies it;
// time.After, time.NewTimer, time.Ticker and time.AfterFunc are built on the
// callback: a non-blocking send on a channel, or a spawn.
//
// A pending timer keeps the program from being reported as deadlocked, as in
// Go. Timers live on the collector's heap; a pending one is reachable from its
// scheduler, so its arg stays alive.
#pragma once

#include <cstdint>

#include "interp/runtime/scheduler.h"

namespace go {

struct Timer {
    std::int64_t when = 0;               // nanotime() at which it fires
    std::int64_t period = 0;             // > 0: fires again every period
    Scheduler::TimerFn fn = nullptr;     // runs on the timer thread; must not block
    void* arg = nullptr;                 // the callback's data (channel, goroutine, ...)
    Scheduler* sched = nullptr;          // owner
    std::int32_t heap_index = -1;        // position in the heap; -1 when not pending
};

struct Chan;

// A timer that sends on a channel when it fires (time.After, time.NewTimer,
// time.Ticker): the value is made by make_value(now, out) and sent without
// blocking; when the channel is full the tick is dropped, as in Go.
struct ChannelTimer {
    Timer timer;                                         // arg points back here
    Chan* chan = nullptr;
    void (*make_value)(std::int64_t now, void* out) = nullptr;  // fills one element
};

// A stopped channel timer; start it with Scheduler::start_timer(&t->timer, ...).
ChannelTimer* new_channel_timer(Scheduler& sched, Chan* c, void (*make_value)(std::int64_t now, void* out));

}  // namespace go
