// Channels under racing close: senders, receivers (plain and in select) and
// several closers on many threads. Every value sent is received exactly
// once or its send panicked; exactly one close succeeds; nobody hangs.
#include "interp/runtime/chan.h"

#include <gtest/gtest.h>

#include <atomic>

#include "interp/runtime/errors.h"
#include "interp/runtime/heap.h"
#include "interp/runtime/test_tasks.h"
#include "interp/runtime/test_types.h"

namespace go {
namespace {

using testing::make_scheduler;
using testing::make_task;
using testing::Task;

// Drives channels in two ways: from tasks on a scheduler that race sends, receives and closes, and
// directly from host code with no goroutine. A racing task does the VM's part by hand: step
// returns Parked when an operation blocks, and the next step reads the outcome from g->wait. The
// tasks share one Tally, and the main task spawns them and polls its finished count. Only when all
// have finished are the totals compared.
const Type* chan_int() {
    static testing::TestTypes T;
    static const Type* t = [] {
        Type* c = const_cast<Type*>(T.basic(Kind::Chan, 8, "chan int64"));
        // make_chan takes the slot size from elem, so it must be set before the descriptor is
        // used; int64 gives 8-byte slots.
        c->elem = T.int64();
        c->flags = 0;
        install_hash_equal(c);
        return c;
    }();
    return t;
}

// Updated by tasks on several threads, hence the atomics. Each racing task raises finished once,
// as its last use of the tally.
struct Tally {
    std::atomic<std::int64_t> sent_sum{0}, recv_sum{0};
    std::atomic<int> send_panics{0}, close_ok{0}, close_panics{0}, finished{0};
};

// True only when the panic value converts to a runtime error text that matches exactly, so a
// different panic fails the expectation.
bool is_panic(const Panic& p, const char* text) {
    std::string t;
    return runtime_error_text(p.value, &t) && t == text;
}

// Sends v, v + 1, up to v + n - 1. Progress lives in fields because step returns whenever a send
// parks and later starts again from the top. With v = 2000000 and n = 300 the last value is
// 2000299.
struct RacySender : Task {
    Chan* c;
    Tally* tally;
    std::int64_t v, n, i = 0;
    bool parked = false;
    RacySender(Chan* ch, Tally* t, std::int64_t base, std::int64_t count) : c(ch), tally(t), v(base), n(count) {}
    RunResult step(Goroutine* g) override {
        for (;;) {
            // The parked send has already been settled by another task, so it is only accounted
            // for here; calling chan_send again would send the value twice.
            if (parked) {
                parked = false;
                if (!g->wait.ok) {  // closed while waiting: the VM would panic here
                    tally->send_panics.fetch_add(1);
                    break;
                }
                tally->sent_sum.fetch_add(v + i);
                ++i;
            }
            if (i == n) break;
            try {
                value = v + i;  // stays put while parked
                if (chan_send(g, c, &value) == ChanStatus::Parked) {
                    parked = true;
                    return RunResult::Parked;
                }
            } catch (const Panic& p) {
                EXPECT_TRUE(is_panic(p, "send on closed channel"));
                // The refused value is not added to sent_sum, so the two sums can still balance.
                tally->send_panics.fetch_add(1);
                break;
            }
            tally->sent_sum.fetch_add(v + i);
            ++i;
        }
        tally->finished.fetch_add(1);
        return RunResult::Done;
    }
    std::int64_t value = 0;
};

// Receives until ok is false, by plain receive or by a two-case select. got is a field because a
// sender may write to it while this task is parked.
struct RacyReceiver : Task {
    Chan* c;
    Chan* never;  // a second select case that never fires
    Tally* tally;
    bool use_select;
    std::int64_t got = 0;
    bool parked = false;
    RacyReceiver(Chan* ch, Chan* nv, Tally* t, bool sel) : c(ch), never(nv), tally(t), use_select(sel) {}
    RunResult step(Goroutine* g) override {
        for (;;) {
            bool ok;
            if (parked) {
                parked = false;
                // The ok passed to the earlier call is gone with that step's stack; after parking,
                // the result is found in g->wait.
                ok = g->wait.ok;
                if (use_select) {
                    // Checked only for select, since a plain waiter carries case_index -1 and
                    // reports that as selected.
                    EXPECT_EQ(g->wait.selected, 0);
                }
            } else {
                ChanStatus s;
                if (use_select) {
                    // The array may sit on the stack because select copies it. Nothing sends on or
                    // closes never, so a parked select always leaves a waiter there for
                    // select_unlink to remove.
                    SelectCase cases[2] = {{c, &got, false}, {never, nullptr, false}};
                    int chosen;
                    s = select(g, cases, 2, false, &chosen, &ok);
                    if (s == ChanStatus::Done) {
                        EXPECT_EQ(chosen, 0);
                    }
                } else {
                    s = chan_recv(g, c, &got, &ok);
                }
                if (s == ChanStatus::Parked) {
                    parked = true;
                    return RunResult::Parked;
                }
            }
            // ok turns false only once the channel is closed and its buffer is empty, so no
            // buffered value is left uncounted.
            if (!ok) break;
            tally->recv_sum.fetch_add(got);
        }
        tally->finished.fetch_add(1);
        return RunResult::Done;
    }
};

struct Closer : Task {
    Chan* c;
    Tally* tally;
    int delay;
    Closer(Chan* ch, Tally* t, int d) : c(ch), tally(t), delay(d) {}
    RunResult step(Goroutine*) override {
        // Yields delay times before closing: with delay 50 the first 50 steps yield and the 51st
        // closes.
        if (delay-- > 0) return RunResult::Yielded;
        try {
            chan_close(c);
            tally->close_ok.fetch_add(1);
        } catch (const Panic& p) {
            EXPECT_TRUE(is_panic(p, "close of closed channel"));
            tally->close_panics.fetch_add(1);
        }
        tally->finished.fetch_add(1);
        return RunResult::Done;
    }
};

// Spawns the tasks on its first step, then checks finished on every later one. If sleep returns
// false the task yields and checks again.
struct RaceMain : Task {
    Tally* tally;
    int total;
    Task** tasks;
    bool started = false;
    RunResult step(Goroutine* g) override {
        if (!started) {
            started = true;
            for (int i = 0; i < total; ++i) g->sched->spawn(tasks[i]);
        }
        if (tally->finished.load() == total) return RunResult::Done;
        return g->sched->sleep(g, 100000) ? RunResult::Parked : RunResult::Yielded;
    }
};

TEST(Chan, RacingCloseSendAndReceive) {
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        auto s = make_scheduler(8);
        auto* tally = new (alloc_uncollectable(sizeof(Tally))) Tally();
        // Capacities cycle through 0, 1 and 2, giving each ten of the 30 rounds.
        Chan* c = make_chan(chan_int(), round % 3);  // unbuffered and small buffers
        Chan* never = make_chan(chan_int(), 0);
        constexpr int kSenders = 12, kReceivers = 12, kClosers = 3;
        int total = kSenders + kReceivers + kClosers;
        auto** tasks = static_cast<Task**>(alloc_uncollectable(sizeof(Task*) * total));
        int k = 0;
        // Bases a million apart with 300 values per sender keep the ranges from overlapping.
        for (int i = 0; i < kSenders; ++i) tasks[k++] = make_task<RacySender>(c, tally, i * 1000000, 300);
        // Even indexes use select, so six receivers select and six receive plainly on the same
        // queue.
        for (int i = 0; i < kReceivers; ++i) tasks[k++] = make_task<RacyReceiver>(c, never, tally, i % 2 == 0);
        // The three closers of a round share one delay so that they contend. It grows from 50 in
        // round 0 to 340 in round 29, moving the close to a different point in the traffic.
        for (int i = 0; i < kClosers; ++i) tasks[k++] = make_task<Closer>(c, tally, 50 + round * 10);
        auto* main = make_task<RaceMain>();
        main->tally = tally;
        main->total = total;
        main->tasks = tasks;
        Outcome o = testing::run_main(*s, main);
        ASSERT_EQ(o.ending, Ending::Returned) << o.message;
        EXPECT_EQ(tally->close_ok.load(), 1);
        EXPECT_EQ(tally->close_panics.load(), kClosers - 1);
        // Sends cut off by the close were left out of sent_sum, so what was sent must equal what
        // was received.
        EXPECT_EQ(tally->sent_sum.load(), tally->recv_sum.load());
        std::int64_t v = 0;
        bool ok = true;
        EXPECT_TRUE(chan_try_recv(c, &v, &ok));  // closed and drained
        EXPECT_FALSE(ok);
    }
}

// Runs without a scheduler, so it keeps to calls that cannot block.
TEST(Chan, NilAndClosedBasics) {
    std::int64_t v = 3;
    bool ok = true;
    EXPECT_FALSE(chan_try_send(nullptr, &v));
    EXPECT_FALSE(chan_try_recv(nullptr, &v, &ok));
    EXPECT_EQ(chan_len(nullptr), 0);
    EXPECT_EQ(chan_cap(nullptr), 0);
    try {
        chan_close(nullptr);
        ADD_FAILURE() << "no panic";
    } catch (const Panic& p) {
        EXPECT_TRUE(is_panic(p, "close of nil channel"));
    }
    try {
        make_chan(chan_int(), -1);
        ADD_FAILURE() << "no panic";
    } catch (const Panic& p) {
        EXPECT_TRUE(is_panic(p, "makechan: size out of range"));
    }
    // Buffered values survive the close, then zero values with ok == false.
    Chan* c = make_chan(chan_int(), 2);
    std::int64_t a = 10, b = 20;
    ASSERT_TRUE(chan_try_send(c, &a));
    ASSERT_TRUE(chan_try_send(c, &b));
    // The buffer is full and no receiver waits, so the send is refused and the length stays 2.
    EXPECT_FALSE(chan_try_send(c, &a));
    EXPECT_EQ(chan_len(c), 2);
    chan_close(c);
    for (std::int64_t want : {10, 20}) {
        ASSERT_TRUE(chan_try_recv(c, &v, &ok));
        EXPECT_TRUE(ok);
        EXPECT_EQ(v, want);
    }
    ASSERT_TRUE(chan_try_recv(c, &v, &ok));
    EXPECT_FALSE(ok);
    // v held 20 from the last receive, so this shows that the closed receive writes the zero
    // value.
    EXPECT_EQ(v, 0);
}

TEST(ChanDeathTest, BlockingOutsideAGoroutineIsAnInternalError) {
    // The threadsafe style runs the death test in a freshly executed process rather than
    // continuing from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Chan* c = make_chan(chan_int(), 0);
    std::int64_t v = 0;
    // An open, empty channel reaches the goroutine check at the end of chan_recv; the nil channel
    // below reaches the one at the start of chan_send.
    EXPECT_DEATH(chan_recv(nullptr, c, &v, nullptr), "outside a goroutine");
    EXPECT_DEATH(chan_send(nullptr, nullptr, &v), "outside a goroutine");
}

}  // namespace
}  // namespace go
