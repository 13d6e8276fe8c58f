// Runs of jobs through the Job API, for what the fixed driver cannot reach:
// Module, entries by path, a second run of one job.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "pkg/job/job.h"

namespace corvane::job {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh temporary directory as current directory, with the job's source tree in
// "src" below it. The current directory matters because run() creates "workspace" relative to it
// and then changes into the staged module, so a test that runs a job twice must change back first.
class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/corvane-run-XXXXXX";
        // mkdtemp replaces the X's in the array and returns an absolute path here, so m_dir stays
        // valid after run() changes directory.
        m_dir = mkdtemp(tmpl);
        m_old = fs::current_path();
        fs::current_path(m_dir);
        fs::create_directories("src");
    }
    void TearDown() override {
        // Leaves the temporary tree before deleting it, since a run may have ended deep inside.
        fs::current_path(m_old);
        fs::remove_all(m_dir);
    }
    void write(const std::string& rel, const std::string& text) {
        fs::path p = m_dir / "src" / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    std::shared_ptr<Job> job() {
        static int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        auto j = Job::make(devnull);
        j->source_dir((m_dir / "src").string());
        return j;
    }
    bool logged(const Job& j, const std::string& line) {
        for (const auto& l : j.logs())
            if (l == line) return true;
        return false;
    }
    fs::path m_dir, m_old;
};

TEST_F(RunTest, ModuleSetByTheCallerNeedsNoGoMod) {
    write("main.go", "package main\n\nimport \"fmt\"\n\nfunc main() { fmt.Println(\"no go.mod\") }\n");
    auto j = job();
    j->module("example.com/given").run("main.go");
    // The streamed message is evaluated just when the check fails, so indexing the empty list does
    // no harm on success.
    EXPECT_TRUE(j->errors().empty()) << j->errors()[0].message();
    EXPECT_TRUE(logged(*j, "info: no go.mod"));
    EXPECT_TRUE(fs::is_regular_file(m_dir / "workspace" / j->id() / "src/example.com/given/main.go"));
}

TEST_F(RunTest, ModuleSetByTheCallerIsCheckedToo) {
    write("main.go", "package main\n\nfunc main() {}\n");
    auto j = job();
    // A module path set by the caller skips go.mod but still goes through check_module_path.
    j->module("/etc").run("main.go");
    ASSERT_EQ(j->errors().size(), 1u);
    EXPECT_NE(j->errors()[0].message().find("invalid module path \"/etc\""), std::string::npos)
        << j->errors()[0].message();
    // The check comes before any directory is made, so a refused path leaves no workspace.
    EXPECT_FALSE(fs::exists(m_dir / "workspace"));
}

TEST_F(RunTest, EntriesByPathAndTheCaseOfTheSuffix) {
    write("go.mod", "module example.com/paths\n\ngo 1.22\n");
    write("cmd/deploy/deploy.go",
          "package main\n\nimport \"fmt\"\n\nfunc main() { fmt.Println(\"deploying\") }\n");
    write("main.GO", "package main\n\nfunc main() {}\n");
    auto j = job();
    // Without the ".go" ending the entry is joined to the module path, giving
    // "example.com/paths/cmd/deploy" to evaluate.
    j->run("cmd/deploy");
    EXPECT_TRUE(j->errors().empty()) << j->errors()[0].message();
    EXPECT_TRUE(logged(*j, "info: deploying"));
    EXPECT_EQ(j->files(), std::vector<std::string>{"cmd/deploy"});

    // "main.GO" does not end in ".go": it is taken as a package path, which
    // does not exist, so the evaluation fails (and the run goes on).
    fs::current_path(m_dir);
    j->run("main.GO");
    // The entry is listed before it is evaluated, so one that fails still appears.
    EXPECT_EQ(j->files(), (std::vector<std::string>{"cmd/deploy", "main.GO"}));
    ASSERT_EQ(j->errors().size(), 1u);
}

TEST_F(RunTest, ASecondRunReusesTheStagedCopy) {
    write("go.mod", "module example.com/twice\n");
    write("main.go", "package main\n\nimport \"fmt\"\n\nvar Round = 1\n\nfunc main() { fmt.Println(\"run\") }\n");
    auto j = job();
    j->run("main.go");
    ASSERT_TRUE(j->errors().empty()) << j->errors()[0].message();
    write("extra.go", "package main\n");  // added after staging: never seen
    // The first run left the process in the staged module; "workspace" resolves again only from
    // here.
    fs::current_path(m_dir);
    j->run("main.go");
    EXPECT_TRUE(j->errors().empty()) << j->errors()[0].message();
    int creating = 0, finished = 0;
    for (const auto& l : j->logs()) {
        // The comparison adds 1 for a match and 0 otherwise.
        creating += l == "info: Creating workspace...";
        finished += l.rfind("info: Job finished in: ", 0) == 0;
    }
    // The staging step, with its log line, is skipped once m_workspace_created is set, while both
    // runs reach the finish line.
    EXPECT_EQ(creating, 1);
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(fs::exists(m_dir / "workspace" / j->id() / "src/example.com/twice/extra.go"));

    // Without changing back, the relative workspace does not resolve and the
    // change of directory fails: recorded, files unchanged.
    j->run("main.go");
    EXPECT_EQ(j->errors().size(), 1u);
    // An entry joins the list only after the change of directory succeeds, so the third one is
    // missing.
    EXPECT_EQ(j->files().size(), 2u);
}

TEST_F(RunTest, ZeroTimeoutFailsTheEvaluationAtOnce) {
    write("go.mod", "module example.com/zero\n");
    write("main.go", "package main\n\nfunc main() { for {} }\n");
    auto j = job();
    auto t0 = std::chrono::steady_clock::now();
    // The deadline is the current time plus 0, so it has already been reached when evaluation
    // starts, and the endless loop cannot hold up the run.
    j->timeout(0).run("main.go");
    // After a missed deadline run() may wait up to 1 s for the script to stop; 3 s leaves room for
    // that and the staging.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
    ASSERT_EQ(j->errors().size(), 1u);
    EXPECT_EQ(j->errors()[0].message(), "context deadline exceeded");
}

}  // namespace
}  // namespace corvane::job
