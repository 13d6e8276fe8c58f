/*
 * Exercises a job without running any script: its defaults, setters, error list and log capture.
 * Log entries pass from the logger through the job's hook into the captured lines, which logs()
 * copies out; a recorded error takes that same path before it joins the list that error() folds.
 * Each test makes its own job, and the jobs share just one log descriptor. The last test drives
 * the capture from many threads and must close and await its line writers before it reads the
 * lines.
 */
#include "pkg/job/job.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <thread>

namespace corvane::job {
namespace {

// Jobs in tests log to /dev/null: only the captured lines matter here.
std::shared_ptr<Job> quiet_job() {
    // Opened on the first call and kept open for the rest of the process, as later jobs write to
    // it too.
    static int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    return Job::make(devnull);
}

TEST(Job, NewJobDefaults) {
    auto a = quiet_job(), b = quiet_job();
    EXPECT_NE(a->id(), b->id());
    EXPECT_EQ(a->id(), a->state()->id());
    EXPECT_EQ(a->id().size(), 36u);
    // The timeout counts nanoseconds: 10 times 1,000,000,000 is 10 s.
    EXPECT_EQ(a->timeout_value(), 10'000'000'000);
    EXPECT_FALSE(a->auto_import_value());
    EXPECT_TRUE(a->files().empty());
    EXPECT_TRUE(a->logs().empty());
    EXPECT_FALSE(a->error().has_value());
    EXPECT_FALSE(a->workspace_created());
}

TEST(Job, SettersChainAndOverwrite) {
    auto j = quiet_job();
    // The second source_dir replaces the first, and a negative timeout is stored unchecked.
    j->source_dir("a").source_dir("b").module("m").timeout(-5).auto_import().auto_import();
    EXPECT_EQ(j->source_dir_value(), "b");
    EXPECT_EQ(j->module_value(), "m");
    EXPECT_EQ(j->timeout_value(), -5);
    EXPECT_TRUE(j->auto_import_value());
    j->timeout(0);
    EXPECT_EQ(j->timeout_value(), 0);
}

TEST(Job, ErrorFoldsTheList) {
    auto j = quiet_job();
    j->record(goi::Error("boom"));
    ASSERT_TRUE(j->error().has_value());
    EXPECT_EQ(j->error()->message(), "0: boom");
    j->record(goi::Error("second\nline"));
    // A newline inside a message is kept as it is, so two errors give four lines here, header
    // included.
    EXPECT_EQ(j->error()->message(), "!!! 2: errors in stack !!!\n0: boom\n1: second\nline");
}

// Sees the job's error list at the moment the error entry is captured.
struct ErrorCountAtFire : logx::Hook {
    // A plain pointer: the job's logger holds this hook, so a shared one would form a cycle.
    Job* job = nullptr;
    std::vector<std::size_t> counts;
    std::vector<logx::Level> levels() const override { return {logx::Level::Error}; }
    std::string fire(const logx::Entry&) override {
        counts.push_back(job->errors().size());
        return {};
    }
};

TEST(Job, RecordedErrorsAreCapturedBeforeTheyAreListed) {
    auto j = quiet_job();
    auto hook = std::make_shared<ErrorCountAtFire>();
    hook->job = j.get();
    j->logger()->add_hook(hook);
    j->record(goi::Error("bad thing"));
    // One element of value 0, not an empty list: the hook fired once, while the error list was
    // still empty.
    EXPECT_EQ(hook->counts, std::vector<std::size_t>{0});
    EXPECT_EQ(j->logs(), std::vector<std::string>{"error: bad thing"});
    EXPECT_EQ(j->errors().size(), 1u);
}

TEST(Job, CapturesLevelNameAndWholeMessage) {
    auto j = quiet_job();
    j->logger()->info("Starting job...");
    // The job's hook asks for every level, but the logger's info threshold still keeps this entry
    // and the trace one from it.
    j->logger()->debug("not at info threshold");
    j->logger()->log(logx::Level::Trace, "nor this");
    j->logger()->warning("");
    j->logger()->info("two\nlines");
    EXPECT_EQ(j->logs(), (std::vector<std::string>{"info: Starting job...", "warning: ",
                                                   "info: two\nlines"}));
}

TEST(Job, CapturesFromManyThreadsAndLineWritersAtOnce) {
    auto j = quiet_job();
    constexpr int kThreads = 6, kLines = 500;
    auto out = j->logger()->writer(logx::Level::Info);
    auto err = j->logger()->writer(logx::Level::Warning);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                j->logger()->info("t" + std::to_string(t) + " " + std::to_string(i));
        });
    std::thread wo([&] {
        for (int i = 0; i < kLines; ++i) out->write("out " + std::to_string(i) + "\n");
        out->close();
    });
    std::thread we([&] {
        for (int i = 0; i < kLines; ++i) err->write("err " + std::to_string(i) + "\n");
        err->close();
    });
    for (auto& t : threads) t.join();
    wo.join();
    we.join();
    // Joining the writing threads does not mean their text has been logged yet; the wait lets the
    // readers finish before logs() is taken.
    ASSERT_TRUE(out->wait(std::chrono::seconds(10)));
    ASSERT_TRUE(err->wait(std::chrono::seconds(10)));
    auto logs = j->logs();
    // Six logging threads and two writers with 500 lines each make 4000.
    EXPECT_EQ(logs.size(), static_cast<std::size_t>((kThreads + 2) * kLines));
    std::set<std::string> unique(logs.begin(), logs.end());
    // Each text occurs once by construction, so a smaller set would mean a duplicated or garbled
    // line.
    EXPECT_EQ(unique.size(), logs.size());
    EXPECT_TRUE(unique.count("info: out 499"));
    EXPECT_TRUE(unique.count("warning: err 0"));
    EXPECT_TRUE(unique.count("info: t5 499"));
    // Each writer's lines keep their order.
    int last = -1;
    for (const auto& l : logs)
        if (l.rfind("info: out ", 0) == 0) {
            // The prefix "info: out " is 10 characters long, so the number starts at index 10.
            int n = std::stoi(l.substr(10));
            EXPECT_EQ(n, last + 1);
            last = n;
        }
}

}  // namespace
}  // namespace corvane::job
