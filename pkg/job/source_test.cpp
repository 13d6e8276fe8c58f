// Git sources against the test Git server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "pkg/job/job.h"
#include "testing/test_env.h"

namespace corvane::job {
namespace {

namespace fs = std::filesystem;
using corvane::testing::service_env;

int sh(const std::string& cmd) { return std::system(cmd.c_str()); }

// A temporary working directory for the job, restored afterwards.
class SourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/corvane-src-XXXXXX";
        m_dir = mkdtemp(tmpl);
        m_old = fs::current_path();
        fs::current_path(m_dir);
    }
    void TearDown() override {
        fs::current_path(m_old);
        fs::remove_all(m_dir);
    }

    // A bare repository on the server holding go.mod and main.go on master.
    std::string make_remote(const std::string& name) {
        std::string bare = service_env("GIT_REPOS") + "/" + name + ".git";
        fs::remove_all(bare);
        std::string work = (m_dir / "seed").string();
        EXPECT_EQ(sh("git init -q --bare -b master " + bare), 0);
        EXPECT_EQ(sh("git init -q -b master " + work), 0);
        std::ofstream(work + "/go.mod") << "module example.com/fromgit\n\ngo 1.22\n";
        std::ofstream(work + "/main.go") << "package main\n\nfunc main() {}\n";
        EXPECT_EQ(sh("cd " + work + " && git add . && git -c user.name=t -c user.email=t@t commit -qm seed && git push -q " + bare + " master"), 0);
        return service_env("GIT_BASE") + "/" + name + ".git";
    }

    std::shared_ptr<Job> quiet_job() {
        static int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        return Job::make(devnull);
    }

    fs::path m_dir, m_old;
};

TEST_F(SourceTest, ClonesThenStagesTheRepository) {
    std::string url = make_remote("job-source-ok");
    auto j = quiet_job();
    j->user(service_env("GIT_USER")).password(service_env("GIT_PASSWORD")).source(url, "");
    ASSERT_TRUE(j->errors().empty()) << j->errors()[0].message();
    EXPECT_EQ(j->source_dir_value(), "workspace/" + j->id() + "/repo");
    EXPECT_TRUE(fs::is_regular_file(j->source_dir_value() + "/main.go"));
    auto logs = j->logs();
    EXPECT_EQ(logs, std::vector<std::string>{"info: Cloning..."});  // no progress at info
    j->run("main.go");
    EXPECT_EQ(j->module_value(), "example.com/fromgit");
    // The staged copy carries the clone's Git metadata too.
    // (run() left the process in the staged module.)
    EXPECT_TRUE(fs::exists(m_dir / "workspace" / j->id() / "src/example.com/fromgit/.git"));

    j->source(url, "");
    EXPECT_EQ(j->errors().back().message(), "source has already been set");
}

TEST_F(SourceTest, FailedCloneIsRecordedAndRunFailsOnGoMod) {
    auto j = quiet_job();
    j->user(service_env("GIT_USER")).password("wrong").source(service_env("GIT_BASE") + "/nope.git", "");
    ASSERT_EQ(j->errors().size(), 1u);
    EXPECT_EQ(j->source_dir_value(), "workspace/" + j->id() + "/repo");
    j->run("main.go");
    ASSERT_EQ(j->errors().size(), 2u);
    EXPECT_NE(j->errors()[1].message().find("go.mod"), std::string::npos);
    // The password never shows in what the job recorded.
    for (const auto& l : j->logs()) EXPECT_EQ(l.find("wrong"), std::string::npos) << l;
}

TEST(RedactUrl, HidesPasswordsAndLoneUserNames) {
    EXPECT_EQ(redact_url("https://alice:s3cret@host/x.git"), "https://alice:xxxxx@host/x.git");
    EXPECT_EQ(redact_url("https://ghp_token@host/x.git"), "https://xxxxx@host/x.git");
    EXPECT_EQ(redact_url("https://host/a@b.git"), "https://host/a@b.git");
    EXPECT_EQ(redact_url("http://host:8080/x.git"), "http://host:8080/x.git");
    EXPECT_EQ(redact_url(""), "");
}

}  // namespace
}  // namespace corvane::job
