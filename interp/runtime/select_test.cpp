// select: uniform choice among ready cases, default, closed and nil
// channels, parking on several channels, and a many-thread stress run where
// selects race with each other on shared channels.
#include <gtest/gtest.h>

#include <atomic>

#include "interp/runtime/chan.h"
#include "interp/runtime/errors.h"
#include "interp/runtime/scheduler.h"
#include "interp/runtime/test_tasks.h"
#include "interp/runtime/test_types.h"

namespace go {
namespace {

using testing::make_scheduler;
using testing::make_task;
using testing::run_main;
using testing::Task;

// Exercises select in two settings: with a null goroutine, where it has to finish at once, and
// inside scheduled tasks, where it may park. Each task is a small state machine whose step runs
// again after a park, so progress, receive slots and values to send are members, while the case
// arrays can be locals because select copies them into its waiters. After a park the outcome is
// read from g->wait, as select has not filled chosen and ok. In the stress run the main task
// closes quit once all producers have reported, and then adds up the consumers' sums.
const Type* chan_int() {
    // Both statics are built once and live until the program ends, so all channels made here share
    // one Type.
    static testing::TestTypes T;
    static const Type* t = [] {
        const Type* i64 = T.int64();
        Type* c = const_cast<Type*>(T.basic(Kind::Chan, 8, "chan int64"));
        c->elem = i64;
        c->flags = 0;
        install_hash_equal(c);
        return c;
    }();
    return t;
}

// Outside any scheduler: non-parking selects need no goroutine.
TEST(Select, ChoosesUniformlyAmongReadyCases) {
    // Each channel is filled with 40000 values, one per round, so even a channel picked every time
    // cannot run empty and all four cases stay ready.
    constexpr int kCases = 4, kRounds = 40000;
    Chan* chans[kCases];
    for (auto& c : chans) c = make_chan(chan_int(), kRounds);
    std::int64_t v = 1;
    for (auto* c : chans)
        for (int i = 0; i < kRounds; ++i) ASSERT_TRUE(chan_try_send(c, &v));
    int counts[kCases] = {};
    std::int64_t dst[kCases];
    SelectCase cases[kCases];
    for (int i = 0; i < kCases; ++i) cases[i] = {chans[i], &dst[i], false};
    for (int r = 0; r < kRounds; ++r) {
        int chosen = -2;
        bool ok = false;
        // The null goroutine is allowed because a case is ready in each round; otherwise select,
        // having no default here, would reach blocking_without_goroutine.
        ASSERT_EQ(select(nullptr, cases, kCases, false, &chosen, &ok), ChanStatus::Done);
        ASSERT_GE(chosen, 0);
        EXPECT_TRUE(ok);
        ++counts[chosen];
    }
    // Each case should get a quarter: 10000 +- 5 standard deviations (~87 each).
    for (int c : counts) {
        EXPECT_GT(c, 10000 - 450);
        EXPECT_LT(c, 10000 + 450);
    }
}

TEST(Select, DefaultClosedAndNilCases) {
    Chan* empty = make_chan(chan_int(), 1);
    Chan* closed = make_chan(chan_int(), 0);
    chan_close(closed);
    std::int64_t d = 99;
    int chosen = -2;
    bool ok = true;

    // The nil channel's case is skipped while polling, and the empty channel has neither a value
    // nor a waiting sender, so only the default is left.
    SelectCase only_empty[] = {{empty, &d, false}, {nullptr, &d, true}};
    ASSERT_EQ(select(nullptr, only_empty, 2, true, &chosen, &ok), ChanStatus::Done);
    EXPECT_EQ(chosen, -1);  // default

    // A receive from a closed, empty channel counts as ready and so beats the default: d goes from
    // 99 to 0 and ok turns false.
    SelectCase with_closed[] = {{empty, &d, false}, {closed, &d, false}};
    ASSERT_EQ(select(nullptr, with_closed, 2, true, &chosen, &ok), ChanStatus::Done);
    EXPECT_EQ(chosen, 1);
    EXPECT_FALSE(ok);
    EXPECT_EQ(d, 0);  // zero value

    std::int64_t v = 5;
    SelectCase send_closed[] = {{closed, &v, true}};
    try {
        // A default does not prevent the panic: the polling loop raises as soon as it meets the
        // closed channel, before has_default is looked at.
        select(nullptr, send_closed, 1, true, &chosen, &ok);
        ADD_FAILURE() << "no panic";
    } catch (const Panic& p) {
        std::string text;
        ASSERT_TRUE(runtime_error_text(p.value, &text));
        EXPECT_EQ(text, "send on closed channel");
    }
    // The locks were released: the channels still work.
    EXPECT_TRUE(chan_try_send(empty, &v));
    EXPECT_EQ(chan_len(empty), 1);
    // The single buffer slot now holds v and nobody is receiving, so the send is not ready and the
    // default is taken.
    SelectCase send_full[] = {{empty, &v, true}};
    ASSERT_EQ(select(nullptr, send_full, 1, true, &chosen, &ok), ChanStatus::Done);
    EXPECT_EQ(chosen, -1);
}

TEST(Select, SameChannelInSeveralCases) {
    // Each channel is locked once even when several cases name it.
    Chan* c = make_chan(chan_int(), 1);
    std::int64_t v = 8, d1 = 0, d2 = 0;
    ASSERT_TRUE(chan_try_send(c, &v));
    SelectCase cases[] = {{c, &d1, false}, {c, &d2, false}, {c, &v, true}};
    int chosen = -2;
    bool ok = false;
    ASSERT_EQ(select(nullptr, cases, 3, false, &chosen, &ok), ChanStatus::Done);
    // The buffer was full: only the receive cases were ready.
    ASSERT_TRUE(chosen == 0 || chosen == 1) << chosen;
    // The winning receive writes only its own slot, so chosen decides whether the 8 is expected in
    // d1 or d2.
    EXPECT_EQ(chosen == 0 ? d1 : d2, 8);
    // Now empty: only the send case is ready.
    ASSERT_EQ(select(nullptr, cases, 3, false, &chosen, &ok), ChanStatus::Done);
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(chan_len(c), 1);
}

// Main parks in a select on three channels; a helper sends on the second.
// The waiters on the other two channels must be gone afterwards.
struct SelectMain : Task {
    Chan* c[3];
    // These are members because parked waiters keep their addresses after step has returned. A
    // slot still at -1 was never written.
    std::int64_t dst[3] = {-1, -1, -1};
    int pc = 0, chosen = -2;
    bool ok = false;
    Task* helper = nullptr;
    RunResult step(Goroutine* g) override {
        if (pc == 0) {
            pc = 1;
            // The helper may send before or after this select queues its waiters. If it comes
            // first, select takes the value at once and returns Done; if not, main parks and is
            // woken by the send. Both orders must end with case 1.
            g->sched->spawn(helper);
            SelectCase cases[3] = {{c[0], &dst[0], false}, {c[1], &dst[1], false}, {c[2], &dst[2], false}};
            if (select(g, cases, 3, false, &chosen, &ok) == ChanStatus::Parked) return RunResult::Parked;
            return RunResult::Done;
        }
        chosen = g->wait.selected;
        ok = g->wait.ok;
        return RunResult::Done;
    }
};

struct OneSend : Task {
    Chan* c;
    std::int64_t v;
    bool parked = false;
    OneSend(Chan* ch, std::int64_t x) : c(ch), v(x) {}
    RunResult step(Goroutine* g) override {
        if (parked) return RunResult::Done;
        // Set before the send, so that a step resumed after a park ends the task instead of
        // sending the value again.
        parked = true;
        return chan_send(g, c, &v) == ChanStatus::Parked ? RunResult::Parked : RunResult::Done;
    }
};

TEST(Select, ParksOnAllChannelsAndUnlinksTheOthers) {
    for (int round = 0; round < 50; ++round) {
        auto s = make_scheduler(2);
        auto* main = make_task<SelectMain>();
        for (auto& c : main->c) c = make_chan(chan_int(), 0);
        main->helper = make_task<OneSend>(main->c[1], 42);
        EXPECT_EQ(run_main(*s, main).ending, Ending::Returned);
        EXPECT_EQ(main->chosen, 1);
        EXPECT_TRUE(main->ok);
        EXPECT_EQ(main->dst[1], 42);
        EXPECT_EQ(main->dst[0], -1);
        // No stale waiter: a non-blocking send finds no receiver.
        std::int64_t v = 1;
        EXPECT_FALSE(chan_try_send(main->c[0], &v));
        EXPECT_FALSE(chan_try_send(main->c[2], &v));
    }
}

// Stress: producers select-send onto K shared unbuffered channels; consumers
// select-receive from all K plus a quit channel. Every value arrives once.
struct Producer : Task {
    Chan** chans;
    int k;
    // While the select is parked, the waiters on all k channels point to v, so it cannot be a
    // local of step. One variable serves all the cases because only one of them completes.
    std::int64_t from, n, i = 0, v = 0;
    bool parked = false;
    Producer(Chan** c, int kk, std::int64_t f, std::int64_t count) : chans(c), k(kk), from(f), n(count) {}
    RunResult step(Goroutine* g) override {
        // Being resumed means the pending value was sent, so step past it; otherwise it would go
        // out twice.
        if (parked) {
            parked = false;
            ++i;
        }
        SelectCase cases[8];
        for (; i < n; ++i) {
            v = from + i;
            for (int j = 0; j < k; ++j) cases[j] = {chans[j], &v, true};
            int chosen;
            bool ok;
            if (select(g, cases, k, false, &chosen, &ok) == ChanStatus::Parked) {
                parked = true;
                return RunResult::Parked;
            }
            if (i % 64 == 0) {
                // Returning skips the loop's own increment, so the value just sent is counted
                // here. This happens at i = 0, 64, 128 and so on, when the select did not park.
                ++i;
                return RunResult::Yielded;  // let others interleave
            }
        }
        return RunResult::Done;
    }
};

struct Consumer : Task {
    Chan** chans;
    int k;
    Chan* quit;
    Chan* results;
    std::int64_t sum = 0, count = 0, v = 0;
    int pc = 0;
    Consumer(Chan** c, int kk, Chan* q, Chan* r) : chans(c), k(kk), quit(q), results(r) {}
    RunResult step(Goroutine* g) override {
        for (;;) {
            if (pc == 2) return RunResult::Done;
            int chosen;
            bool ok;
            // After a park v already holds the received value, so only the case index and ok are
            // fetched before joining the path of an immediate receive.
            if (pc == 1) {
                pc = 0;
                chosen = g->wait.selected;
                ok = g->wait.ok;
            } else {
                SelectCase cases[9];
                for (int j = 0; j < k; ++j) cases[j] = {chans[j], &v, false};
                // quit comes last, so its index is k. It is only closed, never sent on, and
                // therefore needs no receive slot.
                cases[k] = {quit, nullptr, false};
                if (select(g, cases, k + 1, false, &chosen, &ok) == ChanStatus::Parked) {
                    pc = 1;
                    return RunResult::Parked;
                }
            }
            if (chosen == k) {
                // quit closed: every producer has finished, but values they
                // left in buffered channels may still be there (the select
                // chooses among ready cases at random): take them, then
                // report our sum.
                for (int j = 0; j < k; ++j)
                    while (chan_try_recv(chans[j], &v, &ok) && ok) {
                        sum += v;
                        ++count;
                    }
                // The state changes before the send, so a wake-up after a park ends the task. The
                // sum goes through v because the sent value must outlive this call.
                pc = 2;
                v = sum;
                if (chan_send(g, results, &v) == ChanStatus::Parked) return RunResult::Parked;
                return RunResult::Done;
            }
            sum += v;
            ++count;
        }
    }
};

struct StressMain : Task {
    static constexpr int kK = 4, kProducers = 16, kConsumers = 8;
    static constexpr std::int64_t kEach = 3000;
    Chan** chans;
    Chan* quit;
    Chan* results;
    Chan* done;
    int pc = 0, finished = 0, reported = 0;
    std::int64_t total = 0, v = 0;
    RunResult step(Goroutine* g) override {
        for (;;) {
            switch (pc) {
            case 0:
                for (int i = 0; i < kConsumers; ++i) g->sched->spawn(make_task<Consumer>(chans, kK, quit, results));
                for (int i = 0; i < kProducers; ++i) g->sched->spawn(make_task<ProducerDone>(this, i));
                pc = 1;
                break;
            case 1:  // wait for producers
                if (finished == kProducers) {
                    // Closing makes quit ready for all eight consumers, while a value sent on it
                    // would reach just one.
                    chan_close(quit);
                    pc = 3;
                    break;
                }
                // Set before the receive, so state 2 counts the report whether it arrives at once
                // or after a park. States 3 and 4 work the same way for the sums.
                pc = 2;
                if (chan_recv(g, done, &v, nullptr) == ChanStatus::Parked) return RunResult::Parked;
                break;
            case 2:
                ++finished;
                pc = 1;
                break;
            case 3:  // collect consumer sums
                if (reported == kConsumers) return RunResult::Done;
                pc = 4;
                if (chan_recv(g, results, &v, nullptr) == ChanStatus::Parked) return RunResult::Parked;
                break;
            case 4:
                total += v;
                ++reported;
                pc = 3;
                break;
            }
        }
    }
    // A producer that reports on `done` when finished.
    struct ProducerDone : Task {
        Producer p;
        StressMain* m;
        std::int64_t one = 1;
        int pc = 0;
        // Ranges do not overlap: producer 0 sends 0 to 2999, producer 1 sends 3000 to 5999.
        ProducerDone(StressMain* mm, int i) : p(mm->chans, kK, i * kEach, kEach), m(mm) {}
        RunResult step(Goroutine* g) override {
            if (pc == 0) {
                // Parks and yields of the inner producer are passed up, and the next step enters
                // it again. pc moves to 1 only when it is done, so a parked report is not
                // repeated.
                RunResult r = p.step(g);
                if (r != RunResult::Done) return r;
                pc = 1;
                if (chan_send(g, m->done, &one) == ChanStatus::Parked) return RunResult::Parked;
            }
            return RunResult::Done;
        }
    };
};

TEST(Select, StressManySelectorsOnSharedChannels) {
    auto s = make_scheduler(8);
    auto* main = make_task<StressMain>();
    main->chans = static_cast<Chan**>(alloc_uncollectable(sizeof(Chan*) * StressMain::kK));
    // Channels 0 and 2 are unbuffered, 1 and 3 hold one value, so selects meet both direct
    // hand-offs and buffers.
    for (int i = 0; i < StressMain::kK; ++i) main->chans[i] = make_chan(chan_int(), i % 2);
    main->quit = make_chan(chan_int(), 0);
    main->results = make_chan(chan_int(), 0);
    main->done = make_chan(chan_int(), 0);
    Outcome o = run_main(*s, main);
    ASSERT_EQ(o.ending, Ending::Returned) << o.message;
    // 16 * 3000 = 48000 values from 0 to 47999 add up to 48000 * 47999 / 2 = 1151976000. A single
    // lost or repeated value other than 0 would change the total.
    std::int64_t n = StressMain::kProducers * StressMain::kEach;
    EXPECT_EQ(main->total, n * (n - 1) / 2);
}

}  // namespace
}  // namespace go
