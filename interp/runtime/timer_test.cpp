// Timers at scale: many sleepers with different deadlines all wake, none
// early, in deadline order (one worker, so the run queue keeps the order the
// timer heap fired them in); stopping and resetting many timers keeps the
// heap consistent.
#include "interp/runtime/timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "interp/runtime/heap.h"
#include "interp/runtime/test_tasks.h"

namespace go {
namespace {

using testing::make_scheduler;
using testing::make_task;
using testing::Task;

struct WakeLog {
    std::atomic<int> next{0};
    std::int64_t order[2000];  // deadline of the i-th goroutine to wake
    std::atomic<int> early{0};
};

struct Sleeper : Task {
    WakeLog* log;
    std::int64_t ns, deadline = 0;
    bool slept = false;
    Sleeper(WakeLog* l, std::int64_t d) : log(l), ns(d) {}
    RunResult step(Goroutine* g) override {
        if (!slept) {
            slept = true;
            if (g->sched->sleep(g, ns)) {
                deadline = static_cast<Timer*>(g->timer)->when;  // as the heap orders it
                return RunResult::Parked;
            }
        }
        if (nanotime() < deadline) log->early.fetch_add(1);
        log->order[log->next.fetch_add(1)] = deadline;
        return RunResult::Done;
    }
};

struct SleepMain : Task {
    WakeLog* log;
    int n;
    bool started = false;
    SleepMain(WakeLog* l, int count) : log(l), n(count) {}
    RunResult step(Goroutine* g) override {
        if (!started) {
            started = true;
            std::mt19937 rng(3);
            std::vector<std::int64_t> ds;
            for (int i = 0; i < n; ++i) ds.push_back(std::int64_t{i % 40} * 500000 + 1000000);
            std::shuffle(ds.begin(), ds.end(), rng);
            for (auto d : ds) g->sched->spawn(make_task<Sleeper>(log, d));
        }
        if (log->next.load() == n) return RunResult::Done;
        if (g->sched->sleep(g, 1000000)) return RunResult::Parked;
        return RunResult::Yielded;
    }
};

TEST(Timers, ManySleepersWakeInDeadlineOrder) {
    auto s = make_scheduler(1);
    auto* log = new (alloc_uncollectable(sizeof(WakeLog))) WakeLog();
    constexpr int kN = 2000;
    auto* main = make_task<SleepMain>(log, kN);
    EXPECT_EQ(testing::run_main(*s, main).ending, Ending::Returned);
    ASSERT_EQ(log->next.load(), kN);
    EXPECT_EQ(log->early.load(), 0);
    // The timer heap fires in deadline order and the run queue keeps it.
    int inversions = 0;
    for (int i = 1; i < kN; ++i)
        if (log->order[i] < log->order[i - 1]) {
            ++inversions;
            ADD_FAILURE() << "wake " << i << " deadline " << log->order[i] << " before " << log->order[i - 1]
                          << " (" << log->order[i - 1] - log->order[i] << "ns)";
        }
    EXPECT_EQ(inversions, 0);
}

TEST(Timers, StopAndResetKeepTheHeapConsistent) {
    auto s = make_scheduler(1);
    static std::atomic<int> fired;
    fired = 0;
    constexpr int kN = 500;
    std::vector<Timer*, GcAllocator<Timer*>> ts;
    std::int64_t now = nanotime();
    for (int i = 0; i < kN; ++i) {
        ts.push_back(s->new_timer([](Timer*, std::int64_t) { fired.fetch_add(1); }, nullptr));
        s->start_timer(ts.back(), now + 3600 * std::int64_t{1000000000} + i);  // an hour away
    }
    std::mt19937 rng(5);
    int stopped = 0;
    for (int i = 0; i < kN; ++i) {
        if (i % 3 == 0) {
            EXPECT_TRUE(s->stop_timer(ts[i]));
            ++stopped;
        } else if (i % 3 == 1) {
            EXPECT_TRUE(s->reset_timer(ts[i], now + static_cast<std::int64_t>(rng() % 2000000)));  // soon
        }
    }
    int soon = kN / 3 + (kN % 3 > 1 ? 1 : 0);
    while (fired.load() < soon) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(fired.load(), soon);  // none of the hour-away ones, none of the stopped
    for (int i = 0; i < kN; ++i) {
        bool pending = s->stop_timer(ts[i]);
        EXPECT_EQ(pending, i % 3 == 2) << i;
    }
    s->cancel("done");
}

}  // namespace
}  // namespace go
