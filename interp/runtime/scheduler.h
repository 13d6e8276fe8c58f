// The M:N goroutine scheduler of one interpreter instance: many goroutines on
// a few worker threads, timers, deadlock detection and the program's ending.
//
// The contract with the VM
// ------------------------
// The VM installs one entry point, SchedulerOptions::run. A worker thread
// calls run(g) to let goroutine g execute "for a while"; run returns why it
// stopped:
//
//   RunResult::Done     g finished (its last frame returned, or it ended the
//                       program). The scheduler marks it Dead.
//   RunResult::Yielded  g wants to give others a turn (runtime.Gosched, or the
//                       VM's time slice ran out: should_yield). It goes to the
//                       back of the run queue.
//   RunResult::Parked   an operation of g returned a "parked" status (chan_send
//                       and friends returned ChanStatus::Parked, sleep returned
//                       true, or the VM called a park of its own after
//                       registering g somewhere ready() will find it). The VM
//                       has saved g's state so that, when run(g) is called again,
//                       g continues AFTER the operation, which by then has
//                       completed: the goroutine that woke g did the transfer and
//                       left the outcome in g->wait (see goroutine.h).
//
// Parking is cooperative and race-free: an operation registers g as a waiter
// while g is still Running; a ready(g) that arrives before the VM has returned
// to the scheduler is remembered and the scheduler resumes g at once. So the VM
// must return RunResult::Parked promptly after an operation says it parked,
// running no script code in between, and must not touch the operation's
// destination slots until g runs again (another thread may be writing them).
//
// Nested loops: a goroutine running a nested dispatch loop (C++ called back
// into a script function) cannot return to the scheduler. When an operation
// parks there, the VM calls park_thread(g) instead, which blocks the thread
// until the wake-up (letting another worker run the rest) and then returns;
// the operation has completed as above. Host functions that must block on
// a runtime object (a channel, a Sema) use the same call.
//
// Before run(g) resumes a goroutine that parked in select, the scheduler has
// already unlinked its other waiters (select_unlink); the VM does nothing.
//
// Blocking host calls (files, processes, HTTP, Git) are bracketed by
// enter_blocking()/leave_blocking() (or a BlockingCall guard): the goroutine
// keeps its thread and the scheduler makes sure other goroutines keep running.
//
// Ending: the program ends once, with the first Outcome given to end(): when
// main returns (the VM calls end(Returned) and returns Done), on an
// unrecovered panic (end(Panicked, text)), a fatal error (a go::Fatal thrown
// out of run(), or end(Fatal, text)), os.Exit (end(Exited, "os.Exit(N)", N)),
// a deadline (cancel()), or when every goroutine is parked with nothing that
// could wake it (Fatal "all goroutines are asleep - deadlock!"). After the
// end, cancel_flag() is set: the VM polls it at backward jumps and calls and
// returns RunResult::Done when it is set; parked goroutines never run again.
// wait() returns the outcome without waiting for goroutines still inside host
// calls. Dropping the last shared_ptr ends the program (as cancel()) and
// retires the scheduler rather than freeing it: queues and timers are
// dropped and a tombstone of a few hundred bytes stays, so worker threads
// still finishing a host call, and a late ready() (a channel shared with
// another interpreter holding one of its parked goroutines), are harmless.
//
// Threads: every member function is thread-safe. Worker threads and the timer
// thread are registered with the collector.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "interp/runtime/goroutine.h"

namespace go {

struct Timer;
struct SchedulerState;

// Why run(g) returned; see the contract above.
enum class RunResult : std::uint8_t { Done, Yielded, Parked };

// The VM's entry point: run goroutine g for a while.
using RunFn = RunResult (*)(Goroutine* g);

// How the program ended.
enum class Ending : std::uint8_t {
    Running,    // not ended yet
    Returned,   // main returned
    Panicked,   // an unrecovered panic; message is what Go prints after "panic: "
    Fatal,      // a fatal error; message is what Go prints after "fatal error: "
    Exited,     // os.Exit; message "os.Exit(N)", exit_code N
    Cancelled,  // cancel(): message is the reason ("context deadline exceeded")
};

struct Outcome {
    Ending ending = Ending::Running;
    std::string message;
    int exit_code = 0;
};

struct SchedulerOptions {
    RunFn run = nullptr;  // required: the VM's entry point
    int workers = 0;      // goroutines running at once (GOMAXPROCS); 0: the CPU count
};

// Text of the deadlock fatal error (without "fatal error: ").
inline constexpr const char* kDeadlockText = "all goroutines are asleep - deadlock!";

class Scheduler {
public:
    static std::shared_ptr<Scheduler> create(const SchedulerOptions& options);
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Makes a runnable goroutine whose VM state is vm (the VM fills it before
    // or after; it must be set before the goroutine can run, i.e. before this
    // call when workers are running). The first goroutine spawned with
    // is_main is the main goroutine (id 1). Thread-safe, callable from host
    // threads and timer callbacks. Returns nullptr after the program ended.
    enum class Role : std::uint8_t { Plain, Main };
    Goroutine* spawn(void* vm, Role role = Role::Plain);

    // Wakes a goroutine parked by a runtime operation or by the VM. Each park
    // takes exactly one ready(); a ready() for a goroutine that is not parked
    // or about to park is an internal error.
    void ready(Goroutine* g);

    // Parks the calling thread's goroutine g (already registered as a waiter)
    // by blocking the thread; for nested dispatch loops. Returns when ready(g)
    // was called, or when the program ended (then cancelled() is true).
    void park_thread(Goroutine* g);

    // Sleeps g for ns nanoseconds: returns true when g has been parked (the VM
    // returns RunResult::Parked), false when ns <= 0 (nothing to wait for).
    bool sleep(Goroutine* g, std::int64_t ns);

    // Bracket a host call that may block, so other goroutines keep running.
    void enter_blocking();
    void leave_blocking();

    // A host source that will call ready() later (a network poller, a host
    // thread): while any is registered, parked goroutines are not a deadlock.
    void add_external_waker();
    void remove_external_waker();

    // True when goroutines are waiting for a worker: the VM yields at the end
    // of its time slice only then.
    bool has_runnable_work() const;

    // Time slicing for the VM: true when g has been running for a whole slice
    // (10ms, Go's) and other goroutines wait; the VM then returns
    // RunResult::Yielded. Costs a clock read: call it every few thousand
    // backward jumps or calls, not at each.
    bool should_yield(Goroutine* g) const;
    static constexpr std::int64_t kTimeSliceNs = 10000000;

    // Ends the program with o unless it has already ended; sets the cancel
    // flag and wakes wait(). The first call wins.
    void end(Outcome o);
    void cancel(std::string reason) { end({Ending::Cancelled, std::move(reason), 0}); }

    // Blocks until the program ended; returns how.
    Outcome wait();
    // As wait, but gives up at the deadline (returns nullopt).
    std::optional<Outcome> wait_until(std::chrono::steady_clock::time_point deadline);

    // After the program ended: waits until no worker runs a goroutine any
    // more (each stops at its next safe point; one inside a host call when
    // the call returns), or until limit. True when all have stopped, so no
    // script code runs and its values can be read without a race.
    bool wait_stopped(std::chrono::steady_clock::time_point limit) const;

    bool cancelled() const { return m_cancel.load(std::memory_order_relaxed); }
    // The flag the VM polls; stays valid as long as the Scheduler.
    const std::atomic<bool>* cancel_flag() const { return &m_cancel; }

    // Live goroutines (runtime.NumGoroutine).
    std::int64_t goroutine_count() const;
    int workers() const;

    // Timers (timer.h): fn runs on the timer thread at or after `when` (a
    // nanotime() value); period > 0 repeats. The callback must not block (it may
    // call ready, spawn, and non-blocking channel operations).
    using TimerFn = void (*)(Timer* t, std::int64_t now);
    Timer* new_timer(TimerFn fn, void* arg);
    void start_timer(Timer* t, std::int64_t when, std::int64_t period = 0);
    // Stops t: true when it was pending (so it will not fire).
    bool stop_timer(Timer* t);
    // Stops and restarts t; returns whether it was pending.
    bool reset_timer(Timer* t, std::int64_t when, std::int64_t period = 0);

    SchedulerState* state() const { return m_state; }  // for the runtime's own files

private:
    explicit Scheduler(const SchedulerOptions& options);
    ~Scheduler() = default;  // never runs: see retire()
    // Called when the last shared_ptr goes: ends the program if it still
    // runs, drops every goroutine and timer reference, keeps the memory.
    void retire();
    friend struct SchedulerState;

    std::atomic<bool> m_cancel{false};
    SchedulerState* m_state;  // queues, workers, timers; uncollectable so the GC scans it
};

// Brackets a blocking host call: enter_blocking in the constructor,
// leave_blocking in the destructor; no effect off a worker thread.
class BlockingCall {
public:
    BlockingCall();
    ~BlockingCall();
    BlockingCall(const BlockingCall&) = delete;
    BlockingCall& operator=(const BlockingCall&) = delete;

private:
    Scheduler* m_sched;
};

// Monotonic clock in nanoseconds (the time base of timers).
std::int64_t nanotime();

}  // namespace go
