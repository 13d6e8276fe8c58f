// Benchmarks against the private engine, each next to the docker command
// line doing the same work in the same run. Disabled by default; run with
//   corvane_tools_docker_test --gtest_also_run_disabled_tests --gtest_filter='*Bench*'
// They print the ratio (ours / docker CLI) and assert only that the work
// was done.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tools/docker/docker_containers.h"
#include "tools/docker/test_support.h"

namespace corvane::tools::docker {
namespace {

using Seconds = std::chrono::duration<double>;

// Times listing containers and fetching a large log through the toolbox, then the same through the
// docker command line, and prints the ratio. best_of runs each piece of work several times and
// keeps the shortest time, which dampens noise from the machine. made prepares the containers, and
// CountingWriter discards log data while counting it, so storing the output does not weigh on the
// result.
template <typename F>
double best_of(int n, F&& f) {
    double best = 1e9;
    for (int i = 0; i < n; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, Seconds(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

class CountingWriter : public Writer {
  public:
    goi::Result<std::size_t> write(std::string_view d) override {
        bytes += d.size();
        return d.size();
    }
    std::size_t bytes = 0;
};

// Only configures the container; the caller still has to call create, and start where the script
// should run. The script goes to sh -c as one argument, so it may hold pipes.
Container* made(Docker* d, const char* script) {
    Container* c = container_new(d, test::unique_name("bench"));
    c->config->Image = go::String::from(test::base_image());
    go::Slice<go::String> cmd;
    for (const char* a : {"sh", "-c", script}) append(cmd, go::String::from(a));
    c->config->Cmd = cmd;
    c->config->StopSignal = go::String::from("SIGKILL");
    return c;
}

TEST(DockerBench, DISABLED_ContainerListOf50AndLogsOf100MB) {
    test::EnvGuard env;
    test::use_test_engine();
    Docker* d = new_docker();
    test::GcVector<Container*> cs;
    for (int i = 0; i < 50; ++i) {
        cs.push_back(made(d, "true"));
        ASSERT_TRUE(cs.back()->create().ok());
    }
    std::size_t listed = 0;
    double ours = best_of(3, [&] {
        auto l = container_list(d);
        // A failed ASSERT returns from the lambda only, so best_of still goes on with its
        // remaining runs.
        ASSERT_TRUE(l.ok());
        listed = static_cast<std::size_t>(l.value().len);
    });
    // At least 50 and not exactly 50, since the engine may hold other containers too.
    EXPECT_GE(listed, 50u);
    double cli = best_of(3, [&] {
        ASSERT_EQ(std::system("docker ps -aq --no-trunc | xargs docker inspect >/dev/null"), 0);
    });
    std::printf(
        "ContainerList of %zu containers: %.3f s, docker ps + inspect: %.3f s, ratio %.2f\n",
        listed, ours, cli, ours / cli);
    for (Container* c : cs) (void)c->remove();

    Container* big =
        made(d,
             "yes 0123456789012345678901234567890123456789012345678901234567890123456789 | "
             "head -c 100000000");
    ASSERT_TRUE(big->create().ok());
    ASSERT_TRUE(big->start().ok());
    // Waiting for the exit puts the whole output in place before timing starts, so each run reads
    // a finished log.
    ASSERT_EQ(big->wait(120'000'000'000).status, 0);
    CountingWriter out, err;
    double logs = best_of(3, [&] {
        // Reset for each run; otherwise three runs would add up to 300000000 bytes and the check
        // below would fail.
        out.bytes = 0;
        ASSERT_TRUE(big->logs(out, err).ok());
    });
    EXPECT_EQ(out.bytes, 100000000u);
    std::string cmd = "docker logs " + big->id.str() + " >/dev/null 2>&1";
    double cli_logs = best_of(3, [&] { ASSERT_EQ(std::system(cmd.c_str()), 0); });
    std::printf("Logs of %zu bytes: %.3f s, docker logs: %.3f s, ratio %.2f\n", out.bytes, logs,
                cli_logs, logs / cli_logs);
    ASSERT_TRUE(big->remove().ok());
}

}  // namespace
}  // namespace corvane::tools::docker
