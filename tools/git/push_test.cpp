// Push against the test services' Git HTTP server: every branch, no force,
// "already up-to-date", refusals by the remote, bare repositories and the
// credential rules.
#include <gtest/gtest.h>

#include <filesystem>

#include "tools/git/fixture.h"
#include "tools/git/handle.h"

namespace corvane::tools::git {
namespace {

namespace fs = std::filesystem;
using namespace testing;

std::string git_in(const std::string& dir, const std::string& args) {
    return sh_ok("git -C " + quote(dir) + " " + args);
}

class GitPush : public ::testing::Test {
  protected:
    void SetUp() override {
        seed_standard(m_repo);
        m_g.User(git_user())->Email("bot@example.invalid")->Token(git_password());
    }
    std::string server(const std::string& what) const {
        return sh_ok("git --git-dir=" + quote(m_repo.dir) + " rev-parse " + quote(what));
    }
    // A clone made through the handle, with one new commit on master.
    std::string clone_with_commit(const std::string& name, const std::string& text) {
        std::string dir = m_tmp / name;
        goi::Status st = m_g.Clone(m_repo.url, "", dir);
        EXPECT_TRUE(st.ok()) << st.error().message();
        write_file(dir + "/a.txt", text);
        EXPECT_TRUE(m_g.Add(dir, "a.txt").ok());
        EXPECT_TRUE(m_g.Commit(dir, "change " + name).ok());
        return dir;
    }

    ServedRepo m_repo{"push"};
    TempDir m_tmp;
    G m_g;
};

TEST_F(GitPush, PushesEveryBranchThenIsUpToDate) {
    std::string dir = clone_with_commit("c", "pushed\n");
    git_in(dir, "branch topic && git -C " + quote(dir) + " tag local-only");
    goi::Status st = m_g.Push(dir);
    ASSERT_TRUE(st.ok()) << st.error().message();
    EXPECT_EQ(server("master"), git_in(dir, "rev-parse master"));
    EXPECT_EQ(server("topic"), git_in(dir, "rev-parse master"));
    EXPECT_EQ(
        sh("git --git-dir=" + quote(m_repo.dir) + " rev-parse -q --verify refs/tags/local-only")
            .status,
        1);
    // Remote-tracking branches follow what was pushed, as with git.
    EXPECT_EQ(git_in(dir, "rev-parse refs/remotes/origin/master"), git_in(dir, "rev-parse master"));

    st = m_g.Push(dir);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(), "already up-to-date");
}

TEST_F(GitPush, RemoteBranchesMissingLocallyAreKept) {
    std::string dir = clone_with_commit("c", "x\n");
    // The clone has only master locally; "feature" exists only on the server.
    ASSERT_TRUE(m_g.Push(dir).ok());
    EXPECT_EQ(server("feature"), git_in(dir, "rev-parse refs/remotes/origin/feature"));
}

TEST_F(GitPush, NonFastForwardIsRefusedBeforeSending) {
    struct Case {
        const char* name;
        bool fetch_first;  // the remote's new commit is known locally
    } cases[] = {{"unknown-remote-commit", false}, {"known-remote-commit", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string behind = m_tmp / (std::string("b-") + c.name);
        ASSERT_TRUE(m_g.Clone(m_repo.url, "", behind).ok());
        std::string ahead = clone_with_commit(std::string("a-") + c.name, c.name);
        ASSERT_TRUE(m_g.Push(ahead).ok());
        std::string remote_master = server("master");
        if (c.fetch_first)
            sh_ok("git -C " + quote(behind) + " fetch -q " + quote(m_repo.dir) + " master");
        write_file(behind + "/a.txt", "diverged\n");
        ASSERT_TRUE(m_g.Add(behind, "a.txt").ok());
        ASSERT_TRUE(m_g.Commit(behind, "diverge").ok());
        goi::Status st = m_g.Push(behind);
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error().message(), "non-fast-forward update: refs/heads/master");
        EXPECT_EQ(server("master"), remote_master);
    }
}

TEST_F(GitPush, RefusalByServerHookIsAnError) {
    write_file(m_repo.dir + "/hooks/pre-receive",
               "#!/bin/sh\necho 'no pushes today' >&2\nexit 1\n");
    fs::permissions(m_repo.dir + "/hooks/pre-receive", fs::perms::owner_all);
    std::string before = server("master");
    std::string dir = clone_with_commit("c", "declined\n");
    goi::Status st = m_g.Push(dir);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(),
              "command error on refs/heads/master: pre-receive hook declined");
    EXPECT_EQ(server("master"), before);
}

TEST_F(GitPush, BareRepositoryPushes) {
    std::string bare = m_tmp / "local.git";
    sh_ok("git clone -q --bare " + quote(m_repo.dir) + " " + quote(bare));
    sh_ok("git --git-dir=" + quote(bare) + " remote set-url origin " + quote(m_repo.url));
    std::string tree = sh_ok("git --git-dir=" + quote(bare) + " rev-parse master^{tree}");
    std::string next = sh_ok("git --git-dir=" + quote(bare) + " commit-tree " + tree +
                             " -p master -m bare-commit");
    sh_ok("git --git-dir=" + quote(bare) + " update-ref refs/heads/master " + next);

    goi::Status st = m_g.Push(bare);
    ASSERT_TRUE(st.ok()) << st.error().message();
    EXPECT_EQ(server("master"), next);
    // Add and Commit refuse the same repository.
    EXPECT_EQ(m_g.Add(bare, "a.txt").error().message(),
              "worktree not available in a bare repository");
    EXPECT_EQ(m_g.Commit(bare, "m").error().message(),
              "worktree not available in a bare repository");
}

TEST_F(GitPush, RemoteAndPathErrors) {
    std::string lone = m_tmp / "lone";
    sh_ok("git init -q " + quote(lone));
    std::string ssh = m_tmp / "ssh";
    sh_ok("git init -q " + quote(ssh) + " && git -C " + quote(ssh) +
          " remote add origin ssh://git@127.0.0.1:9/x.git");
    std::string sub = clone_with_commit("c", "s\n") + "/sub";
    fs::create_directory(sub);

    struct Case {
        std::string repo, error;
    } cases[] = {
        {lone, "remote not found"},
        {ssh, "ssh transport does not accept HTTP basic authentication: ssh://127.0.0.1:9/x.git"},
        {sub, "repository does not exist"},
        {m_tmp / "missing", "repository does not exist"},
    };
    for (const Case& c : cases) {
        goi::Status st = m_g.Push(c.repo);
        ASSERT_FALSE(st.ok()) << c.repo;
        EXPECT_EQ(st.error().message(), c.error);
    }
}

TEST_F(GitPush, CredentialsComeFromTheHandle) {
    std::string dir = clone_with_commit("c", "cred\n");
    // A wrong token is refused, and the error does not quote any secret.
    G wrong = m_g;
    wrong.Token("not-the-password");
    goi::Status st = wrong.Push(dir);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(), "authentication failed for '" + m_repo.url + "'");

    // A password stored in the origin URL is never presented in place of
    // the token: a right one there does not help a wrong token, and a stale
    // one there does not hurt the right token.
    std::string base = m_repo.url.substr(m_repo.url.find("://") + 3);
    git_in(dir, "remote set-url origin " +
                    quote("http://" + git_user() + ":" + git_password() + "@" + base));
    st = wrong.Push(dir);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message().find(git_password()), std::string::npos) << st.error().message();
    git_in(dir, "remote set-url origin " + quote("http://" + git_user() + ":stale@" + base));
    st = m_g.Push(dir);
    ASSERT_TRUE(st.ok()) << st.error().message();
    EXPECT_EQ(server("master"), git_in(dir, "rev-parse master"));
}

}  // namespace
}  // namespace corvane::tools::git
