// Clone against the test services' Git HTTP server: reference resolution,
// tracking branches, credentials, destination rules and the ssh refusal.
#include "tools/git/clone.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <git2.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "testing/test_env.h"
#include "tools/git/fixture.h"
#include "tools/git/handle.h"

namespace corvane::tools::git {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// The token takes the password's place in basic authentication. Tests about credentials start from
// a plain Git() instead, so that nothing set here can hide the result.
G authorised() {
    G g = Git();
    g.User(git_user())->Token(git_password());
    return g;
}

std::string git_in(const std::string& dir, const std::string& args) {
    return sh_ok("git -C " + quote(dir) + " " + args);
}

// One served repository is shared by the whole suite, while each test gets its own m_tmp to clone
// into. The tests only read the shared repository; one that pushed to it would upset the commit
// counts, tag lists and contents the others expect.
class GitClone : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_repo = new ServedRepo("clone");
        seed_standard(*s_repo);
        // "dual" is both a branch (at the feature commit) and a tag (at the
        // first commit), so the two choices differ.
        std::string d = quote(s_repo->dir);
        // "v1^{}" peels the tag down to its commit, so the tag dual points at the commit directly
        // and not at another tag object.
        sh_ok("git --git-dir=" + d + " branch dual feature && git --git-dir=" + d +
              " tag dual v1^{}");
        // A commit reachable only from a reference outside refs/heads and
        // refs/tags, which the clone's fetch rules do not cover.
        sh_ok("git --git-dir=" + d + " update-ref refs/pull/1/head $(git --git-dir=" + d +
              " commit-tree master^{tree} -p master -m pull-request)");
    }
    static void TearDownTestSuite() {
        delete s_repo;
        s_repo = nullptr;
    }
    // Resolves a name in the served repository itself, giving an expected id that does not depend
    // on the clone. Quoting keeps the shell away from suffixes such as "^{commit}".
    static std::string rev(const std::string& what) {
        return sh_ok("git --git-dir=" + quote(s_repo->dir) + " rev-parse " + quote(what));
    }

    static ServedRepo* s_repo;
    TempDir m_tmp;
};
ServedRepo* GitClone::s_repo = nullptr;

TEST_F(GitClone, DefaultBranchTracksOriginWithFullHistoryAndAllTags) {
    std::string dir = m_tmp / "c";
    goi::Status st = authorised().Clone(s_repo->url, "", dir);
    ASSERT_TRUE(st.ok()) << st.error().message();

    EXPECT_EQ(git_in(dir, "symbolic-ref HEAD"), "refs/heads/master");
    EXPECT_EQ(git_in(dir, "config branch.master.remote"), "origin");
    EXPECT_EQ(git_in(dir, "config branch.master.merge"), "refs/heads/master");
    EXPECT_EQ(git_in(dir, "config --get-all remote.origin.url"), s_repo->url);
    EXPECT_EQ(git_in(dir, "config --get-all remote.origin.fetch"),
              "+refs/heads/*:refs/remotes/origin/*");
    EXPECT_EQ(git_in(dir, "remote"), "origin");
    // Both commits of master must arrive; a shallow clone would count one.
    EXPECT_EQ(git_in(dir, "rev-list --count HEAD"), "2");
    EXPECT_EQ(git_in(dir, "rev-parse refs/remotes/origin/feature"), rev("feature"));
    EXPECT_EQ(git_in(dir, "tag --list"), "dual\nv1\nv2");
    EXPECT_EQ(git_in(dir, "status --porcelain"), "");
    EXPECT_EQ(read_file(dir + "/a.txt"), "two\n");
    // f.txt belongs to the feature branch, which is fetched but must not be checked out.
    EXPECT_FALSE(fs::exists(dir + "/f.txt"));
}

TEST_F(GitClone, RefChoosesBranchOrDetachedCommit) {
    // The cases walk the pattern list. "heads/feature" and "pull/1/head" match through "refs/%s",
    // while "v1" and "dual" first match through "refs/tags/%s", ahead of any branch. "HEAD"
    // matches as it stands and is then replaced by the branch it names. "pull/1/head" is neither
    // branch nor tag, so it needs an extra fetch rule and leaves HEAD detached.
    struct Case {
        const char* ref;
        const char* branch;  // local branch HEAD names; null: HEAD detached
        const char* commit;  // what HEAD must resolve to (rev-parse on the server)
    } cases[] = {
        {"feature", "refs/heads/feature", "feature"},
        {"refs/heads/feature", "refs/heads/feature", "feature"},
        {"heads/feature", "refs/heads/feature", "feature"},
        {"v1", nullptr, "v1^{commit}"},
        {"v2", nullptr, "v2"},
        {"refs/tags/v1", nullptr, "v1^{commit}"},
        {"dual", nullptr, "v1^{commit}"},  // the tag wins over the branch
        {"HEAD", "refs/heads/master", "master"},
        {"pull/1/head", nullptr, "refs/pull/1/head"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref);
        // The offset of c in the array is its index, so the cases clone into separate directories,
        // r0 to r8.
        std::string dir = m_tmp / ("r" + std::to_string(&c - cases));
        goi::Status st = authorised().Clone(s_repo->url, c.ref, dir);
        ASSERT_TRUE(st.ok()) << st.error().message();
        EXPECT_EQ(git_in(dir, "rev-parse HEAD"), rev(c.commit));
        // symbolic-ref fails on a detached HEAD, which some cases expect, so the call goes through
        // sh and its status is read. The text keeps its line feed, unlike the results of git_in.
        Output head = sh("git -C " + quote(dir) + " symbolic-ref -q HEAD");
        if (c.branch) {
            EXPECT_EQ(head.text, std::string(c.branch) + "\n");
            // 11 is the length of "refs/heads/", so "refs/heads/feature" leaves "feature", the
            // name used in the branch's configuration keys.
            std::string name = std::string(c.branch).substr(11);
            EXPECT_EQ(git_in(dir, "config branch." + name + ".merge"), c.branch);
            EXPECT_EQ(git_in(dir, "config branch." + name + ".remote"), "origin");
        } else {
            EXPECT_NE(head.status, 0) << "HEAD should be detached, is " << head.text;
        }
        EXPECT_EQ(git_in(dir, "status --porcelain"), "");
    }
}

TEST_F(GitClone, FullTagNameFetchesThatTagAlone) {
    std::string dir = m_tmp / "t";
    goi::Status st = authorised().Clone(s_repo->url, "refs/tags/v2", dir);
    ASSERT_TRUE(st.ok()) << st.error().message();
    // The list covers every reference in the clone, so it also shows that no remote-tracking
    // branch and no local branch was made.
    EXPECT_EQ(git_in(dir, "for-each-ref --format='%(refname)'"), "refs/tags/v2");
    // The narrow rule is stored as well, so a later fetch from origin stays limited to this tag.
    EXPECT_EQ(git_in(dir, "config --get-all remote.origin.fetch"), "+refs/tags/v2:refs/tags/v2");
    EXPECT_EQ(git_in(dir, "rev-parse HEAD"), rev("v2"));
}

TEST_F(GitClone, UnknownRefFailsAndLeavesNothing) {
    std::string dir = m_tmp / "n";
    goi::Status st = authorised().Clone(s_repo->url, "nosuch", dir);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(), "reference 'nosuch' not found");
    // The directory is created and initialised before the remote's references are known, so its
    // absence shows that the cleanup ran.
    EXPECT_FALSE(fs::exists(dir));

    // An empty directory given by the caller stays, emptied again.
    fs::create_directory(m_tmp / "e");
    // Here the clone did not create the directory, so the cleanup takes its other path and deletes
    // only the entries inside.
    st = authorised().Clone(s_repo->url, "nosuch", m_tmp / "e");
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(fs::is_directory(m_tmp / "e"));
    EXPECT_TRUE(fs::is_empty(m_tmp / "e"));
}

TEST_F(GitClone, Credentials) {
    std::string password = git_password();
    // Without credentials, and with a wrong password, the server refuses.
    for (const char* token : {"", "wrong-password"}) {
        G g = Git();
        // The empty token goes with an empty user name, the wrong one with the real user name, so
        // both missing and bad credentials are covered.
        g.User(token[0] ? git_user() : "")->Token(token);
        std::string dir = m_tmp / (std::string("x") + token);
        goi::Status st = g.Clone(s_repo->url, "", dir);
        ASSERT_FALSE(st.ok()) << token;
        EXPECT_EQ(st.error().message(), "authentication failed for '" + s_repo->url + "'");
        EXPECT_FALSE(fs::exists(dir));
    }

    // Credentials inside the URL are used through the credential callback,
    // and the stored URL keeps the user name only.
    std::string dir = m_tmp / "u";
    // The handle has no credentials of its own, so success shows that those in the URL were used.
    goi::Status st = Git().Clone(s_repo->url_with_credentials(), "", dir);
    ASSERT_TRUE(st.ok()) << st.error().message();
    std::string stored = git_in(dir, "config remote.origin.url");
    EXPECT_EQ(stored.find(password), std::string::npos) << stored;
    EXPECT_NE(stored.find(git_user() + "@"), std::string::npos) << stored;
    // grep exits with 1 for no match and with 2 for an error, so comparing with 1 also fails when
    // the directory could not be searched.
    EXPECT_EQ(sh("grep -r -F " + quote(password) + " " + quote(dir + "/.git")).status, 1);

    // An error about such a URL does not quote the password.
    std::string bad = s_repo->url_with_credentials() + "-missing";
    st = Git().Clone(bad, "", m_tmp / "m");
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message().find(password), std::string::npos) << st.error().message();
}

TEST_F(GitClone, UnreachableRemoteGivesTheClientErrorAndLeavesNothing) {
    std::string dir = m_tmp / "down";
    // Nothing is expected to listen on port 1 of the loopback address, so the connection is
    // refused at once. By then the repository has been initialised, so the cleanup has something
    // to remove.
    goi::Status st = clone_repository("http://127.0.0.1:1/git/x.git", "", "u", "p", dir);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(), "failed to connect to 127.0.0.1: Connection refused");
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(GitClone, HttpsWithTestCertificateAuthority) {
    git_libgit2_init();  // options need a started library; the count keeps it started
    // This option belongs to the whole process, not to one repository or handle, so it stays in
    // force for tests that run later.
    ASSERT_EQ(git_libgit2_opts(GIT_OPT_SET_SSL_CERT_LOCATIONS,
                               corvane::testing::service_env("GIT_CA_FILE").c_str(), nullptr),
              0);
    // The same repository is reached through the TLS address, so the seeded feature branch can be
    // expected here too.
    std::string url = corvane::testing::service_env("GIT_TLS_BASE") + "/" + s_repo->name;
    std::string dir = m_tmp / "tls";
    goi::Status st = authorised().Clone(url, "feature", dir);
    ASSERT_TRUE(st.ok()) << st.error().message();
    EXPECT_EQ(read_file(dir + "/f.txt"), "feature\n");
}

TEST_F(GitClone, DestinationRules) {
    fs::create_directory(m_tmp / "full");
    write_file(m_tmp / "full/keep.txt", "mine");
    write_file(m_tmp / "afile", "x");

    // The order of the checks shows in the last two cases. With an empty URL and a full directory
    // the destination error wins; with a free destination the URL error is returned before any
    // directory is made.
    struct Case {
        std::string url, path, error;
    } cases[] = {
        {s_repo->url, m_tmp / "full",
         "destination path already exists and is not empty " + (m_tmp / "full")},
        {s_repo->url, m_tmp / "afile", "path is not a directory: " + (m_tmp / "afile")},
        {"", m_tmp / "nourl", "URL field is required"},
        {"", m_tmp / "full",
         "destination path already exists and is not empty " + (m_tmp / "full")},
    };
    for (const Case& c : cases) {
        goi::Status st = authorised().Clone(c.url, "", c.path);
        ASSERT_FALSE(st.ok()) << c.path;
        EXPECT_EQ(st.error().message(), c.error);
    }
    EXPECT_EQ(read_file(m_tmp / "full/keep.txt"), "mine");
    // A count of one means keep.txt is still the only entry, so the refused clones added nothing
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_tmp / "full"), fs::directory_iterator()), 1);
    EXPECT_EQ(read_file(m_tmp / "afile"), "x");
    EXPECT_FALSE(fs::exists(m_tmp / "nourl"));

    // An existing empty directory is fine, and missing parents are made.
    fs::create_directory(m_tmp / "empty");
    ASSERT_TRUE(authorised().Clone(s_repo->url, "", m_tmp / "empty").ok());
    EXPECT_EQ(read_file(m_tmp / "empty/a.txt"), "two\n");
    ASSERT_TRUE(authorised().Clone(s_repo->url, "", m_tmp / "p/q/r").ok());
    EXPECT_EQ(read_file(m_tmp / "p/q/r/a.txt"), "two\n");
}

TEST_F(GitClone, RelativePathResolvesAgainstWorkingDirectory) {
    fs::create_directory(m_tmp / "cwd");
    {
        ScopedChdir cd(m_tmp / "cwd");
        // Neither sub nor rel exists yet, so the relative path is both resolved against the
        // current directory and created with its parent.
        goi::Status st = authorised().Clone(s_repo->url, "", "sub/rel");
        ASSERT_TRUE(st.ok()) << st.error().message();
    }
    EXPECT_EQ(read_file(m_tmp / "cwd/sub/rel/a.txt"), "two\n");
}

TEST_F(GitClone, LocalPathAndFileSchemeIgnoreCredentials) {
    for (const std::string& url : {s_repo->dir, "file://" + s_repo->dir}) {
        std::string dir = m_tmp / ("l" + std::to_string(url.size()));
        goi::Status st = authorised().Clone(url, "v1", dir);
        ASSERT_TRUE(st.ok()) << url << ": " << st.error().message();
        EXPECT_EQ(read_file(dir + "/a.txt"), "one\n");
    }
}

// A listening socket that records whether anything connected to it.
class Listener {
  public:
    Listener() {
        // The socket is non-blocking so that accept in connected() returns at once when nobody has
        // called, instead of hanging the test.
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero here, which lets the system choose a free one; getsockname then
        // reads back the number for port().
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_fd, 4);
        socklen_t len = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~Listener() { close(m_fd); }
    int port() const { return m_port; }
    // The system queues incoming connections by itself once listen was called, so asking after the
    // fact is enough. Each call takes one connection off the queue, so a second call reports only
    // a further one.
    bool connected() const {
        int c = accept(m_fd, nullptr, nullptr);
        if (c < 0) return false;
        close(c);
        return true;
    }

  private:
    int m_fd = -1;
    int m_port = 0;
};

TEST_F(GitClone, SshUrlsAreRefusedWithoutConnecting) {
    Listener l;
    std::string port = std::to_string(l.port());
    // The first two URLs carry the listener's port, so an attempt to connect would be noticed. The
    // short form has no place for a port; for it the error text and the missing directory are what
    // is checked.
    for (std::string url :
         {"ssh://git@127.0.0.1:" + port + "/x.git", "ssh://127.0.0.1:" + port + "/x.git",
          std::string("git@127.0.0.1:x.git")}) {
        goi::Status st = authorised().Clone(url, "", m_tmp / "ssh");
        ASSERT_FALSE(st.ok()) << url;
        // rfind with position 0 can match only at the start, so this tests the prefix and leaves
        // the quoted URL open.
        EXPECT_EQ(st.error().message().rfind(
                      "ssh transport does not accept HTTP basic authentication: ", 0),
                  0u)
            << st.error().message();
        // The refusal comes before the destination is created, so there is nothing to clean up.
        EXPECT_FALSE(fs::exists(m_tmp / "ssh"));
    }
    EXPECT_FALSE(l.connected());
}

TEST_F(GitClone, EmptyRemoteGivesAnEmptyRepository) {
    ServedRepo empty("empty");
    std::string dir = m_tmp / "e";
    // With no references on the remote, the clone stops successfully after recording origin:
    // nothing is fetched, HEAD is not moved and no files are checked out.
    goi::Status st = authorised().Clone(empty.url, "", dir);
    ASSERT_TRUE(st.ok()) << st.error().message();
    EXPECT_TRUE(fs::is_directory(dir + "/.git"));
    EXPECT_EQ(git_in(dir, "config remote.origin.url"), empty.url);

    // The first commit of the empty clone pushes as a new branch.
    write_file(dir + "/first.txt", "1\n");
    G g = authorised();
    ASSERT_TRUE(g.Add(dir, "first.txt").ok());
    ASSERT_TRUE(g.Commit(dir, "first").ok());
    st = g.Push(dir);
    ASSERT_TRUE(st.ok()) << st.error().message();
    // The clone does not choose a branch name for an empty remote, so the test asks HEAD for it
    // instead of assuming one.
    std::string branch = git_in(dir, "symbolic-ref HEAD");
    EXPECT_EQ(sh_ok("git --git-dir=" + quote(empty.dir) + " rev-parse " + branch),
              git_in(dir, "rev-parse HEAD"));
}

TEST_F(GitClone, ProgressArrivesAsLinesWithoutSecrets) {
    std::vector<std::string> lines;
    std::string dir = m_tmp / "p";
    goi::Status st = clone_repository(s_repo->url, "", git_user(), git_password(), dir,
                                      [&](std::string_view line) { lines.emplace_back(line); });
    ASSERT_TRUE(st.ok()) << st.error().message();
    // Without at least one line the loop below would pass without having checked anything.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_FALSE(line.empty());
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        EXPECT_EQ(line.find(git_password()), std::string::npos) << line;
    }

    // A sink that throws ends the clone with its text, and nothing is left.
    st = clone_repository(s_repo->url, "", git_user(), git_password(), m_tmp / "q",
                          [](std::string_view) { throw std::runtime_error("sink broke"); });
    ASSERT_FALSE(st.ok());
    // clone_repository catches the exception and turns its what() into the status, so the caller
    // sees an ordinary error. The cleanup then removes the directory, as after any other failed
    // clone.
    EXPECT_EQ(st.error().message(), "sink broke");
    EXPECT_FALSE(fs::exists(m_tmp / "q"));
}

}  // namespace
}  // namespace corvane::tools::git
