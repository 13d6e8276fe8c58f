// The scheduler and channels together, driven by VM-less tasks: hand-off,
// parking and wake-up races, deadlock detection, blocking host calls,
// timers, cancellation, and scale (100,000 parked goroutines).
#include "interp/runtime/scheduler.h"

#include <gc/gc.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "interp/runtime/chan.h"
#include "interp/runtime/errors.h"
#include "interp/runtime/test_tasks.h"
#include "interp/runtime/timer.h"

namespace go {
namespace {

using testing::make_scheduler;
using testing::make_task;
using testing::run_main;
using testing::Task;

const Type* int_type() {
    static Type t = [] {
        Type x;
        x.size = 8;
        x.align = 8;
        x.kind = Kind::Int64;
        x.flags = kPointerFree;
        x.name = "int";
        install_hash_equal(&x);
        return x;
    }();
    return &t;
}

const Type* chan_int() {
    static Type t = [] {
        Type x;
        x.size = 8;
        x.align = 8;
        x.kind = Kind::Chan;
        x.name = "chan int";
        x.elem = int_type();
        install_hash_equal(&x);
        return x;
    }();
    return &t;
}

// Sends from, from+1, ..., from+n-1 on c, then closes c when asked.
struct Sender : Task {
    Chan* c;
    std::int64_t from, n, i = 0, v = 0;
    bool close_after, parked = false;
    Sender(Chan* ch, std::int64_t f, std::int64_t count, bool close = false)
        : c(ch), from(f), n(count), close_after(close) {}
    RunResult step(Goroutine* g) override {
        if (parked) {
            parked = false;
            EXPECT_TRUE(g->wait.ok);
            ++i;
        }
        for (; i < n; ++i) {
            v = from + i;
            if (chan_send(g, c, &v) == ChanStatus::Parked) {
                parked = true;
                return RunResult::Parked;
            }
        }
        if (close_after) chan_close(c);
        return RunResult::Done;
    }
};

// Receives until c is closed (or n values), summing what it gets.
struct Receiver : Task {
    Chan* c;
    std::int64_t limit, got = 0, sum = 0, v = 0;
    bool parked = false, saw_close = false;
    Receiver(Chan* ch, std::int64_t n = -1) : c(ch), limit(n) {}
    RunResult step(Goroutine* g) override {
        for (;;) {
            bool ok = true;
            if (parked) {
                parked = false;
                ok = g->wait.ok;
            } else {
                if (limit >= 0 && got == limit) return RunResult::Done;
                if (chan_recv(g, c, &v, &ok) == ChanStatus::Parked) {
                    parked = true;
                    return RunResult::Parked;
                }
            }
            if (!ok) {
                EXPECT_EQ(v, 0);  // the zero value of a closed channel
                saw_close = true;
                return RunResult::Done;
            }
            ++got;
            sum += v;
        }
    }
};

// Main: spawns the given tasks, then receives `expect` values from c.
struct Collector : Task {
    Chan* c;
    Task** spawn_list;
    int nspawn;
    Receiver inner;
    bool started = false;
    Collector(Chan* ch, Task** tasks, int n, std::int64_t expect)
        : c(ch), spawn_list(tasks), nspawn(n), inner(ch, expect) {}
    RunResult step(Goroutine* g) override {
        if (!started) {
            started = true;
            for (int i = 0; i < nspawn; ++i) g->sched->spawn(spawn_list[i]);
        }
        return inner.step(g);
    }
};

TEST(Scheduler, UnbufferedAndBufferedHandOff) {
    for (std::int64_t cap : {0, 1, 7, 100}) {
        for (int workers : {1, 4}) {
            SCOPED_TRACE(::testing::Message() << "cap " << cap << " workers " << workers);
            auto s = make_scheduler(workers);
            Chan* c = make_chan(chan_int(), cap);
            constexpr int kSenders = 8, kEach = 2000;
            auto** list = static_cast<Task**>(alloc_uncollectable(sizeof(Task*) * kSenders));
            for (int i = 0; i < kSenders; ++i) list[i] = make_task<Sender>(c, i * kEach, kEach);
            auto* main = make_task<Collector>(c, list, kSenders, kSenders * kEach);
            Outcome o = run_main(*s, main);
            EXPECT_EQ(o.ending, Ending::Returned);
            std::int64_t n = kSenders * kEach;
            EXPECT_EQ(main->inner.got, n);
            EXPECT_EQ(main->inner.sum, n * (n - 1) / 2);
        }
    }
}

TEST(Scheduler, CloseReleasesReceiversWithZeroValues) {
    auto s = make_scheduler(3);
    Chan* c = make_chan(chan_int(), 4);
    auto** list = static_cast<Task**>(alloc_uncollectable(sizeof(Task*) * 1));
    list[0] = make_task<Sender>(c, 1, 10, /*close=*/true);
    auto* main = make_task<Collector>(c, list, 1, -1);
    EXPECT_EQ(run_main(*s, main).ending, Ending::Returned);
    EXPECT_EQ(main->inner.sum, 55);
    EXPECT_TRUE(main->inner.saw_close);
}

// Main blocks on a channel nobody will send on.
struct Blocker : Task {
    Chan* c;
    std::int64_t v = 0;
    explicit Blocker(Chan* ch) : c(ch) {}
    RunResult step(Goroutine* g) override {
        bool ok;
        if (chan_recv(g, c, &v, &ok) == ChanStatus::Parked) return RunResult::Parked;
        return RunResult::Done;
    }
};

TEST(Scheduler, DeadlockIsDetected) {
    struct Case {
        const char* what;
        bool nil_chan;
        int helpers;  // other goroutines also blocked
    };
    for (Case c : {Case{"unbuffered", false, 0}, Case{"nil channel", true, 0}, Case{"with helpers", false, 50}}) {
        SCOPED_TRACE(c.what);
        auto s = make_scheduler(4);
        Chan* ch = c.nil_chan ? nullptr : make_chan(chan_int(), 0);
        for (int i = 0; i < c.helpers; ++i) s->spawn(make_task<Blocker>(ch));
        Outcome o = run_main(*s, make_task<Blocker>(ch));
        EXPECT_EQ(o.ending, Ending::Fatal);
        EXPECT_EQ(o.message, "all goroutines are asleep - deadlock!");
    }
}

// Sleeps, then sends one value.
struct SleepThenSend : Task {
    Chan* c;
    std::int64_t ns, v = 42;
    int pc = 0;
    SleepThenSend(Chan* ch, std::int64_t d) : c(ch), ns(d) {}
    RunResult step(Goroutine* g) override {
        if (pc == 0) {
            pc = 1;
            if (g->sched->sleep(g, ns)) return RunResult::Parked;
        }
        if (pc == 1) {
            pc = 2;
            if (chan_send(g, c, &v) == ChanStatus::Parked) return RunResult::Parked;
        }
        return RunResult::Done;
    }
};

TEST(Scheduler, SleepingGoroutineIsNotADeadlock) {
    auto s = make_scheduler(2);
    Chan* c = make_chan(chan_int(), 0);
    auto** list = static_cast<Task**>(alloc_uncollectable(sizeof(Task*) * 3));
    for (int i = 0; i < 3; ++i) list[i] = make_task<SleepThenSend>(c, 2000000 * (i + 1));
    auto* main = make_task<Collector>(c, list, 3, 3);
    auto t0 = nanotime();
    EXPECT_EQ(run_main(*s, main).ending, Ending::Returned);
    EXPECT_EQ(main->inner.sum, 126);
    EXPECT_GE(nanotime() - t0, 6000000);  // the longest sleep did pass
}

// Timers: callbacks run; a stopped timer does not; pending ones keep the
// program alive and a deadlock is reported once none is left.
TEST(Scheduler, TimersFireStopAndReset) {
    auto s = make_scheduler(1);
    static std::atomic<int> fired;
    fired = 0;
    auto fn = [](Timer*, std::int64_t) { fired.fetch_add(1); };
    Timer* a = s->new_timer(fn, nullptr);
    Timer* b = s->new_timer(fn, nullptr);
    Timer* tick = s->new_timer(fn, nullptr);
    s->start_timer(a, nanotime() + 1000000);
    s->start_timer(b, nanotime() + 1000000000);
    EXPECT_TRUE(s->stop_timer(b));
    EXPECT_FALSE(s->stop_timer(b));
    s->start_timer(tick, nanotime(), 1000000);
    while (fired.load() < 5) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(s->stop_timer(tick));
    EXPECT_FALSE(s->reset_timer(a, nanotime() + 1000000));  // had fired already
    // Main parks forever: deadlock only after the reset timer fired.
    Outcome o = run_main(*s, make_task<Blocker>(nullptr));
    EXPECT_EQ(o.ending, Ending::Fatal);
    EXPECT_GE(fired.load(), 6);
}

// Receives n ticks from a ticker's channel, then stops the ticker.
struct TickReceiver : Task {
    ChannelTimer* ticker;
    int n, got = 0;
    bool parked = false;
    std::int64_t v = 0, last = 0;
    TickReceiver(ChannelTimer* t, int count) : ticker(t), n(count) {}
    RunResult step(Goroutine* g) override {
        for (;;) {
            if (parked) {
                parked = false;
                EXPECT_GT(v, last);  // the value made at firing time
                last = v;
                ++got;
            }
            if (got == n) {
                g->sched->stop_timer(&ticker->timer);
                return RunResult::Done;
            }
            bool ok;
            if (chan_recv(g, ticker->chan, &v, &ok) == ChanStatus::Parked) {
                parked = true;
                return RunResult::Parked;
            }
            EXPECT_GT(v, last);
            last = v;
            ++got;
        }
    }
};

TEST(Scheduler, ChannelTimersDeliverTicks) {
    auto s = make_scheduler(2);
    Chan* c = make_chan(chan_int(), 1);
    ChannelTimer* t = new_channel_timer(*s, c, [](std::int64_t now, void* out) {
        std::memcpy(out, &now, sizeof now);
    });
    s->start_timer(&t->timer, nanotime() + 1000000, 1000000);
    auto* main = make_task<TickReceiver>(t, 4);
    EXPECT_EQ(run_main(*s, main).ending, Ending::Returned);
    EXPECT_EQ(main->got, 4);
}

// A goroutine inside a blocking host call keeps its thread; with one worker
// the other goroutine must still run, or the call never returns.
struct BlockingWaiter : Task {
    std::atomic<bool>* flag;
    explicit BlockingWaiter(std::atomic<bool>* f) : flag(f) {}
    RunResult step(Goroutine*) override {
        BlockingCall call;
        while (!flag->load()) std::this_thread::sleep_for(std::chrono::microseconds(100));
        return RunResult::Done;
    }
};

struct FlagSetter : Task {
    std::atomic<bool>* flag;
    explicit FlagSetter(std::atomic<bool>* f) : flag(f) {}
    RunResult step(Goroutine*) override {
        flag->store(true);
        return RunResult::Done;
    }
};

struct BlockingMain : Task {
    std::atomic<bool> flag{false};
    int pc = 0;
    RunResult step(Goroutine* g) override {
        if (pc++ == 0) {
            g->sched->spawn(make_task<FlagSetter>(&flag));
            return BlockingWaiter(&flag).step(g);
        }
        return RunResult::Done;
    }
};

TEST(Scheduler, BlockingCallLetsOthersRun) {
    auto s = make_scheduler(1);
    auto* main = make_task<BlockingMain>();
    main->is_main = true;
    s->spawn(main, Scheduler::Role::Main);
    auto o = s->wait_until(std::chrono::steady_clock::now() + std::chrono::seconds(20));
    ASSERT_TRUE(o.has_value()) << "the blocked goroutine held the only worker";
    EXPECT_EQ(o->ending, Ending::Returned);
}

// Eight goroutines in blocking calls at once with a single worker slot:
// each waits inside its call until all eight are inside theirs, which only
// works when every blocking call gets a thread of its own.
struct Rendezvous : Task {
    std::atomic<int>* inside;
    std::atomic<bool>* failed;
    int n;
    Rendezvous(std::atomic<int>* in, std::atomic<bool>* f, int count) : inside(in), failed(f), n(count) {}
    RunResult step(Goroutine*) override {
        BlockingCall call;
        inside->fetch_add(1);
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (inside->load() < n) {
            if (std::chrono::steady_clock::now() > give_up) {
                failed->store(true);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return RunResult::Done;
    }
};

struct RendezvousMain : Task {
    std::atomic<int> inside{0};
    std::atomic<bool> failed{false};
    int n = 8;
    bool started = false;
    RunResult step(Goroutine* g) override {
        if (!started) {
            started = true;
            for (int i = 0; i < n - 1; ++i) g->sched->spawn(make_task<Rendezvous>(&inside, &failed, n));
        }
        return Rendezvous(&inside, &failed, n).step(g);
    }
};

TEST(Scheduler, EveryBlockingCallGetsAThread) {
    auto s = make_scheduler(1);
    auto* main = make_task<RendezvousMain>();
    EXPECT_EQ(run_main(*s, main).ending, Ending::Returned);
    EXPECT_FALSE(main->failed.load());
    EXPECT_EQ(main->inside.load(), 8);
}

// A nested loop parks by blocking its thread; a sender on the only other
// worker slot wakes it.
struct NestedReceiver : Task {
    Chan* c;
    std::int64_t v = 0;
    explicit NestedReceiver(Chan* ch) : c(ch) {}
    RunResult step(Goroutine* g) override {
        g->sched->spawn(make_task<Sender>(c, 7, 1));
        bool ok = false;
        if (chan_recv(g, c, &v, &ok) == ChanStatus::Parked) {
            g->sched->park_thread(g);
            ok = g->wait.ok;
        }
        EXPECT_TRUE(ok);
        EXPECT_EQ(v, 7);
        return RunResult::Done;
    }
};

TEST(Scheduler, ParkThreadForNestedLoops) {
    auto s = make_scheduler(1);
    Chan* c = make_chan(chan_int(), 0);
    auto* main = make_task<NestedReceiver>(c);
    EXPECT_EQ(run_main(*s, main).ending, Ending::Returned);
    EXPECT_EQ(main->v, 7);
}

// Spins until cancelled, polling the flag as the VM does.
struct Spinner : Task {
    RunResult step(Goroutine* g) override {
        while (!g->sched->cancel_flag()->load()) std::this_thread::yield();
        return RunResult::Done;
    }
};

// A nested loop parked for good (a nil channel) comes back when the program
// is cancelled, so the VM can unwind it.
struct NestedForever : Task {
    std::atomic<bool> returned{false};
    std::int64_t v = 0;
    RunResult step(Goroutine* g) override {
        if (chan_recv(g, nullptr, &v, nullptr) == ChanStatus::Parked) g->sched->park_thread(g);
        returned = g->sched->cancelled();
        return RunResult::Done;
    }
};

TEST(Scheduler, CancelReleasesThreadParkedGoroutines) {
    auto s = make_scheduler(2);
    auto* main = make_task<NestedForever>();
    main->is_main = true;
    s->spawn(main, Scheduler::Role::Main);
    s->spawn(make_task<Spinner>());  // keeps the program from being a deadlock
    EXPECT_FALSE(s->wait_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(10)));
    s->cancel("context deadline exceeded");
    EXPECT_EQ(s->wait().ending, Ending::Cancelled);
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!main->returned.load() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(main->returned.load());
}


TEST(Scheduler, CancelEndsAtOnceAndStopsGoroutines) {
    auto s = make_scheduler(2);
    auto* main = make_task<Spinner>();
    main->is_main = true;
    s->spawn(main, Scheduler::Role::Main);
    s->spawn(make_task<Spinner>());
    EXPECT_FALSE(s->wait_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
    s->cancel("context deadline exceeded");
    Outcome o = s->wait();
    EXPECT_EQ(o.ending, Ending::Cancelled);
    EXPECT_EQ(o.message, "context deadline exceeded");
    EXPECT_EQ(s->spawn(make_task<Spinner>()), nullptr);
    // The first ending wins.
    s->end({Ending::Returned, "", 0});
    EXPECT_EQ(s->wait().ending, Ending::Cancelled);
}

// Two CPU-bound goroutines on one worker take turns through time slicing:
// each waits (spinning) until the other has run, which needs a yield.
struct TurnTaker : Task {
    std::atomic<int>* turns;
    int me, rounds = 0;
    TurnTaker(std::atomic<int>* t, int m) : turns(t), me(m) {}
    RunResult step(Goroutine* g) override {
        while (rounds < 3) {
            if (turns->load() % 2 == me) {
                turns->fetch_add(1);
                ++rounds;
                continue;
            }
            if (g->sched->should_yield(g)) return RunResult::Yielded;
        }
        return RunResult::Done;
    }
};

TEST(Scheduler, TimeSlicingLetsSpinningGoroutinesAlternate) {
    auto s = make_scheduler(1);
    static std::atomic<int> turns;
    turns = 0;
    s->spawn(make_task<TurnTaker>(&turns, 1));
    auto* main = make_task<TurnTaker>(&turns, 0);
    EXPECT_EQ(run_main(*s, main).ending, Ending::Returned);
    EXPECT_GE(turns.load(), 5);
}

// Spawns a goroutine that parks on a channel the test keeps, then returns.
struct LeaveParked : Task {
    Chan* c;
    bool spawned = false;
    explicit LeaveParked(Chan* ch) : c(ch) {}
    RunResult step(Goroutine* g) override {
        if (!spawned) {
            spawned = true;
            g->sched->spawn(make_task<Blocker>(c));
        }
        // Done once the other one has parked.
        if (g->sched->goroutine_count() < 2 || g->sched->has_runnable_work()) return RunResult::Yielded;
        return RunResult::Done;
    }
};

TEST(Scheduler, DroppingTheLastReferenceEndsAndRetires) {
    Chan* c = make_chan(chan_int(), 0);
    const std::atomic<bool>* flag;
    {
        auto s = make_scheduler(2);
        flag = s->cancel_flag();
        EXPECT_EQ(run_main(*s, make_task<LeaveParked>(c)).ending, Ending::Returned);
    }
    EXPECT_TRUE(flag->load());  // the tombstone stays readable
    // A late send finds the dead program's parked receiver: harmless.
    std::int64_t v = 1;
    EXPECT_TRUE(chan_try_send(c, &v));
    auto s2 = make_scheduler(1);
    auto* spin = make_task<Spinner>();
    s2->spawn(spin, Scheduler::Role::Main);
    const std::atomic<bool>* flag2 = s2->cancel_flag();
    s2.reset();  // still running: dropping it cancels
    EXPECT_TRUE(flag2->load());
}

struct Thrower : Task {
    bool fatal;
    explicit Thrower(bool f) : fatal(f) {}
    RunResult step(Goroutine*) override {
        if (fatal) raise(ErrorCode::ConcurrentMapWrites);
        raise(ErrorCode::DivideByZero);
    }
};

TEST(Scheduler, PanicsAndFatalErrorsEscapingTheVmEndTheProgram) {
    auto s = make_scheduler(2);
    Outcome o = run_main(*s, make_task<Thrower>(true));
    EXPECT_EQ(o.ending, Ending::Fatal);
    EXPECT_EQ(o.message, "concurrent map writes");
    auto s2 = make_scheduler(2);
    o = run_main(*s2, make_task<Thrower>(false));
    EXPECT_EQ(o.ending, Ending::Panicked);
    EXPECT_EQ(o.message, "runtime error: integer divide by zero");
}

// 100,000 goroutines parked on one channel at once, then released by close.
struct ManyMain : Task {
    Chan* c;
    Chan* done;
    int n, pc = 0, finished = 0;
    std::int64_t v = 0;
    std::size_t heap_when_parked = 0;
    ManyMain(Chan* ch, Chan* d, int count) : c(ch), done(d), n(count) {}
    RunResult step(Goroutine* g) override;
};

struct ParkedOne : Task {
    Chan* c;
    Chan* done;
    std::int64_t v = 0;
    int pc = 0;
    ParkedOne(Chan* ch, Chan* d) : c(ch), done(d) {}
    RunResult step(Goroutine* g) override {
        bool ok;
        if (pc == 0) {
            pc = 1;
            if (chan_recv(g, c, &v, &ok) == ChanStatus::Parked) return RunResult::Parked;
        }
        if (pc == 1) {
            pc = 2;
            v = 1;
            if (chan_send(g, done, &v) == ChanStatus::Parked) return RunResult::Parked;
        }
        return RunResult::Done;
    }
};

RunResult ManyMain::step(Goroutine* g) {
    if (pc == 0) {
        for (int i = 0; i < n; ++i) g->sched->spawn(make_task<ParkedOne>(c, done));
        pc = 1;
        return RunResult::Yielded;
    }
    if (pc == 1) {
        // Wait until all are parked (each counted once).
        if (g->sched->goroutine_count() != n + 1 || g->sched->has_runnable_work()) return RunResult::Yielded;
        heap_when_parked = GC_get_heap_size();
        chan_close(c);
        pc = 2;
    }
    for (;;) {
        if (pc == 3) {
            pc = 2;
            ++finished;
        }
        if (finished == n) return RunResult::Done;
        bool ok;
        pc = 3;
        if (chan_recv(g, done, &v, &ok) == ChanStatus::Parked) return RunResult::Parked;
    }
}

TEST(Scheduler, HundredThousandParkedGoroutines) {
    auto s = make_scheduler(4);
    // The collector-stress run collects every few allocations: a smaller
    // crowd keeps it quick there.
    const int kN = std::getenv("GOI_GC_STRESS") ? 20000 : 100000;
    auto* main = make_task<ManyMain>(make_chan(chan_int(), 0), make_chan(chan_int(), 0), kN);
    Outcome o = run_main(*s, main);
    EXPECT_EQ(o.ending, Ending::Returned);
    EXPECT_EQ(main->finished, kN);
    EXPECT_LT(main->heap_when_parked, std::size_t{1} << 30);
}

}  // namespace
}  // namespace go

namespace go::testing {
namespace {

// Spins until the program is cancelled (as the VM does at a safe point),
// then keeps going for `extra` more, standing in for a host call that has
// not returned yet.
struct Spinner : Task {
    std::chrono::milliseconds extra;
    std::atomic<bool> started{false};
    explicit Spinner(std::chrono::milliseconds e) : extra(e) {}
    RunResult step(Goroutine* g) override {
        started = true;
        while (!g->sched->cancelled()) std::this_thread::yield();
        std::this_thread::sleep_for(extra);
        return RunResult::Done;
    }
};

TEST(Scheduler, WaitStoppedWaitsForRunningGoroutinesToReachASafePoint) {
    for (auto extra : {std::chrono::milliseconds(0), std::chrono::milliseconds(300)}) {
        auto s = make_scheduler(2);
        auto* spinner = make_task<Spinner>(extra);
        s->spawn(spinner, Scheduler::Role::Main);
        // Cancel only once it runs (a loaded machine may start it late).
        while (!spinner->started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        s->cancel("context deadline exceeded");
        auto now = std::chrono::steady_clock::now();
        if (extra.count() == 0) {
            EXPECT_TRUE(s->wait_stopped(now + std::chrono::seconds(5)));
        } else {
            // Still inside its "host call": the wait gives up at its limit,
            // then succeeds once the call has returned.
            EXPECT_FALSE(s->wait_stopped(now + std::chrono::milliseconds(50)));
            EXPECT_TRUE(s->wait_stopped(now + std::chrono::seconds(5)));
        }
    }
}

}  // namespace
}  // namespace go::testing
