// Add and Commit on local repositories made by the git client: staging rules,
// the stored identity and time, the empty-commit refusal and the path rules.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "tools/git/fixture.h"
#include "tools/git/handle.h"

namespace corvane::tools::git {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// args reaches the shell unquoted, so callers can chain commands with "&&". The -C covers only the
// first command, which is why chained calls spell out "git -C" again; otherwise the second command
// would run in the test's own directory.
std::string git_in(const std::string& dir, const std::string& args) {
    return sh_ok("git -C " + quote(dir) + " " + args);
}

// A working tree with one commit holding a.txt, d/b.txt and .gitignore
// (ignoring "*.log"), and a configured identity that must never be used.
class GitAddCommit : public ::testing::Test {
  protected:
    // The identity is configured only after the base commit, so just the commits a test makes
    // could pick it up.
    void SetUp() override {
        m_dir = m_tmp / "w";
        // Naming the branch here keeps the tests independent of the user's init.defaultBranch;
        // later checks compare with refs/heads/master and ask for master by name.
        sh_ok("git init -q -b master " + quote(m_dir));
        write_file(m_dir + "/a.txt", "a\n");
        write_file(m_dir + "/d/b.txt", "b\n");
        write_file(m_dir + "/.gitignore", "*.log\n");
        git_in(m_dir, "add . && git -C " + quote(m_dir) + " commit -qm base");
        git_in(m_dir, "config user.name Configured && git -C " + quote(m_dir) +
                          " config user.email c@example.invalid");
    }
    // "A<tab>path" lines of what the index holds against HEAD.
    std::string staged() const { return git_in(m_dir, "diff --cached --name-status"); }
    // The index is replaced by renaming a finished lock file over it, so a rewrite gives the path
    // a new inode even when the bytes are the same. An equal inode before and after therefore
    // means no write took place. With no index file the result is 0.
    ino_t index_inode() const {
        struct stat st {};
        stat((m_dir + "/.git/index").c_str(), &st);
        return st.st_ino;
    }

    TempDir m_tmp;
    std::string m_dir;
};

TEST_F(GitAddCommit, CommitStoresCleanedIdentityAtTimeZero) {
    // Angle brackets and line feeds are removed, while spaces stay: "A<nn>\nX" becomes "AnnX" and
    // "<a\n@b>" becomes "a@b". The name " pad " keeps both blanks next to the separators, hence
    // the doubled spaces in its expected line, and an empty name leaves two spaces before "<>".
    struct Case {
        const char* user;
        const char* email;
        const char* author;  // the expected author (and committer) line
    } cases[] = {
        {"", "", "author  <> 0 +0000"},
        {"Ann Lee", "ann@example.com", "author Ann Lee <ann@example.com> 0 +0000"},
        {"A<nn>\nX", "<a\n@b>", "author AnnX <a@b> 0 +0000"},
        {" pad ", " ", "author  pad  < > 0 +0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.author);
        // The expected line doubles as file content, so a.txt differs in each round. With the same
        // content twice, the second Commit would be refused as empty.
        write_file(m_dir + "/a.txt", std::string("changed by ") + c.author + "\n");
        G g = Git();
        g.User(c.user)->Email(c.email);
        ASSERT_TRUE(g.Add(m_dir, "a.txt").ok());
        goi::Status st = g.Commit(m_dir, "msg");
        ASSERT_TRUE(st.ok()) << st.error().message();
        std::string object = git_in(m_dir, "cat-file commit HEAD");
        // The line feeds on both sides force a match of the whole header line, so leftover text
        // before or after the identity fails the check.
        EXPECT_NE(object.find(std::string("\n") + c.author + "\n"), std::string::npos) << object;
        std::string committer = std::string("committer") + (c.author + 6);
        EXPECT_NE(object.find("\n" + committer + "\n"), std::string::npos) << object;
    }
    // All rounds commit to the same repository: the base commit plus four cases makes five.
    EXPECT_EQ(git_in(m_dir, "rev-list --count HEAD"), "5");
}

TEST_F(GitAddCommit, CommitKeepsMessageAndParent) {
    std::string base = git_in(m_dir, "rev-parse HEAD");
    write_file(m_dir + "/new.txt", "n\n");
    G g = Git();
    ASSERT_TRUE(g.Add(m_dir, "new.txt").ok());
    // Leading blanks, trailing blanks and the extra line feed must all survive, unlike with the
    // git client, whose default cleanup would trim them.
    ASSERT_TRUE(g.Commit(m_dir, "  subject\n\nbody  \n\n").ok());
    EXPECT_EQ(git_in(m_dir, "rev-parse HEAD^"), base);
    EXPECT_EQ(git_in(m_dir, "symbolic-ref HEAD"), "refs/heads/master");
    std::string object = git_in(m_dir, "cat-file commit HEAD");
    // The first blank line ends the commit headers, so everything after it is the message. The
    // message has a blank line of its own, but find stops at the earlier one.
    EXPECT_EQ(object.substr(object.find("\n\n") + 2),
              "  subject\n\nbody  \n");  // sh_ok drops one line feed
    // The empty format suppresses the commit header, leaving only the paths that differ from the
    // parent.
    EXPECT_EQ(git_in(m_dir, "show --name-only --format= HEAD"), "new.txt");
}

TEST_F(GitAddCommit, UnchangedFileIsNoErrorAndCommitIsRefused) {
    // Taken before the first Add, so it covers all three forms below: a file, the whole tree and a
    // directory.
    ino_t before = index_inode();
    G g = Git();
    ASSERT_TRUE(g.Add(m_dir, "a.txt").ok());
    ASSERT_TRUE(g.Add(m_dir, ".").ok());
    ASSERT_TRUE(g.Add(m_dir, "d").ok());
    EXPECT_EQ(index_inode(), before) << "the index was rewritten although nothing was staged";
    goi::Status st = g.Commit(m_dir, "nothing");
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(), "cannot create empty commit: clean working tree");

    // A changed file that is not staged does not count either.
    write_file(m_dir + "/a.txt", "unstaged\n");
    // Commit judges the index against HEAD, not the working tree, so the edit changes nothing and
    // the error text stays the same.
    st = g.Commit(m_dir, "nothing");
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(), "cannot create empty commit: clean working tree");
}

TEST_F(GitAddCommit, AddStagingRules) {
    write_file(m_dir + "/d/new.txt", "n\n");
    write_file(m_dir + "/d/skip.log", "l\n");
    write_file(m_dir + "/d/b.txt", "b2\n");
    write_file(m_dir + "/outside.txt", "o\n");
    write_file(m_dir + "/named.log", "explicit\n");
    G g = Git();

    // A directory: new and changed files beneath it, ignored ones left out.
    ASSERT_TRUE(g.Add(m_dir, "d").ok());
    // The diff lists paths in sorted order, so the expected strings here and below follow path
    // order rather than the order of the Add calls. outside.txt is missing because it does not lie
    // beneath d.
    EXPECT_EQ(staged(), "M\td/b.txt\nA\td/new.txt");
    // A file named explicitly is staged although ignored.
    ASSERT_TRUE(g.Add(m_dir, "named.log").ok());
    EXPECT_EQ(staged(), "M\td/b.txt\nA\td/new.txt\nA\tnamed.log");
    // A deleted tracked file: its removal is staged, by name or through ".".
    fs::remove(m_dir + "/a.txt");
    ASSERT_TRUE(g.Add(m_dir, "a.txt").ok());
    EXPECT_EQ(staged(), "D\ta.txt\nM\td/b.txt\nA\td/new.txt\nA\tnamed.log");
    // Neither in the tree nor in the index.
    goi::Status st = g.Add(m_dir, "ghost.txt");
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(), "entry not found");
    // "." takes the rest, still without ignored files.
    ASSERT_TRUE(g.Add(m_dir, "./").ok());
    // named.log stays staged: adding the whole tree skips untracked ignored files but does not
    // drop one that is already in the index.
    EXPECT_EQ(staged(), "D\ta.txt\nM\td/b.txt\nA\td/new.txt\nA\tnamed.log\nA\toutside.txt");
    ASSERT_TRUE(g.Commit(m_dir, "all").ok());
    // Only the ignored file is left to report, so everything staged above went into the commit.
    // named.log matches the ignore pattern too, but being tracked it is not listed.
    EXPECT_EQ(git_in(m_dir, "status --porcelain --ignored"), "!! d/skip.log");
}

TEST_F(GitAddCommit, AddDotStagesDeletionsAndDirectoriesGone) {
    fs::remove(m_dir + "/a.txt");
    fs::remove_all(m_dir + "/d");
    G g = Git();
    ASSERT_TRUE(g.Add(m_dir, ".").ok());
    EXPECT_EQ(staged(), "D\ta.txt\nD\td/b.txt");
    // A whole directory gone, named as such.
    sh_ok("git -C " + quote(m_dir) + " reset -q");
    // The reset puts the index back to HEAD without restoring files, so both deletions are pending
    // again. Naming d must stage only its own file and leave the removal of a.txt alone.
    ASSERT_TRUE(g.Add(m_dir, "d").ok());
    EXPECT_EQ(staged(), "D\td/b.txt");
}

TEST_F(GitAddCommit, FirstCommitOnUnbornBranch) {
    std::string fresh = m_tmp / "fresh";
    sh_ok("git init -q -b trunk " + quote(fresh));
    G g = Git();
    // There is no HEAD commit to compare with here; an empty index on an unborn branch must still
    // count as nothing to commit.
    goi::Status st = g.Commit(fresh, "empty");
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(), "cannot create empty commit: clean working tree");
    write_file(fresh + "/x", "x\n");
    ASSERT_TRUE(g.Add(fresh, "x").ok());
    ASSERT_TRUE(g.Commit(fresh, "root").ok());
    EXPECT_EQ(git_in(fresh, "rev-list --count --parents trunk"), "1");
    // sh is used instead of sh_ok because failure is the expected result: with -q --verify,
    // rev-parse exits with 1 when the name does not resolve.
    EXPECT_EQ(sh("git -C " + quote(fresh) + " rev-parse -q --verify trunk^").status,
              1);  // no parent
}

TEST_F(GitAddCommit, DetachedHeadMovesItself) {
    git_in(m_dir, "checkout -q --detach");
    write_file(m_dir + "/a.txt", "detached\n");
    G g = Git();
    ASSERT_TRUE(g.Add(m_dir, "a.txt").ok());
    ASSERT_TRUE(g.Commit(m_dir, "on detached").ok());
    EXPECT_EQ(git_in(m_dir, "log -1 --format=%s HEAD"), "on detached");
    // The new commit moves HEAD alone; the branch it was detached from stays at the base commit.
    EXPECT_EQ(git_in(m_dir, "log -1 --format=%s master"), "base");
}

TEST_F(GitAddCommit, RepositoryPathRules) {
    std::string bare = m_tmp / "bare.git";
    sh_ok("git init -q --bare " + quote(bare));
    fs::create_directory(m_tmp / "plain");
    git_in(m_dir, "worktree add -q " + quote(m_tmp / "linked"));
    std::string gitfile_tree = m_tmp / "gf";
    sh_ok("git init -q --separate-git-dir " + quote(m_tmp / "gf.git") + " " + quote(gitfile_tree));

    G g = Git();
    // Being inside a repository is not enough: the subdirectory d is refused, so there is no
    // search upwards. A linked worktree is refused although it also has a ".git" file, whereas the
    // separate git directory further down is accepted.
    struct Case {
        std::string repo, error;
    } cases[] = {
        {m_dir + "/d", "repository does not exist"},
        {m_tmp / "plain", "repository does not exist"},
        {m_tmp / "missing", "repository does not exist"},
        {m_dir + "/a.txt", "repository does not exist"},
        {"", "repository does not exist"},
        {m_tmp / "linked", "repository does not exist"},
        {bare, "worktree not available in a bare repository"},
        {"~nosuchuser-cvgit/x", "user: unknown user nosuchuser-cvgit"},
    };
    // Add and Commit must report the same error, so the repository is judged before the file name
    // or the staged content matters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repo);
        goi::Status st = g.Add(c.repo, "a.txt");
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error().message(), c.error);
        st = g.Commit(c.repo, "m");
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error().message(), c.error);
    }

    // A ".git" file pointing elsewhere is a repository top.
    write_file(gitfile_tree + "/g.txt", "g\n");
    ASSERT_TRUE(g.Add(gitfile_tree, "g.txt").ok());
    ASSERT_TRUE(g.Commit(gitfile_tree, "via gitfile").ok());
    EXPECT_EQ(git_in(gitfile_tree, "log -1 --format=%s"), "via gitfile");
}

TEST_F(GitAddCommit, TildeAndRelativePaths) {
    const char* old_home = std::getenv("HOME");
    // The value is copied before setenv, which may invalidate the pointer from getenv. Afterwards
    // old_home serves only to tell an unset HOME from an empty one.
    std::string saved = old_home ? old_home : "";
    setenv("HOME", m_tmp.path().c_str(), 1);
    write_file(m_dir + "/t.txt", "t\n");
    G g = Git();
    goi::Status st = g.Add("~/w", "t.txt");
    // HOME is restored before the first assertion, because a failing ASSERT returns from the test
    // and would leave the changed value to later tests.
    if (old_home)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
    ASSERT_TRUE(st.ok()) << st.error().message();
    EXPECT_EQ(staged(), "A\tt.txt");

    ScopedChdir cd(m_tmp.path());
    ASSERT_TRUE(g.Commit("w", "relative").ok());
    EXPECT_EQ(git_in(m_dir, "log -1 --format=%s"), "relative");
    // "~" without a slash is an ordinary name.
    st = g.Add("~", "x");
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(), "repository does not exist");
}

TEST_F(GitAddCommit, PathOutsideTheWorkingTreeIsRefused) {
    // The file really exists beside the working tree, so the refusal comes from the path rule and
    // not from a missing entry.
    write_file(m_tmp / "escape.txt", "e\n");
    // The last path starts inside the tree but resolves to "../escape.txt", so checking only its
    // beginning would let it through. The error quotes each path as it was given.
    for (const char* file : {"../escape.txt", "/etc/passwd", "d/../../escape.txt"}) {
        goi::Status st = Git().Add(m_dir, file);
        ASSERT_FALSE(st.ok()) << file;
        EXPECT_EQ(st.error().message(), std::string("path is outside the working tree: ") + file);
    }
    EXPECT_EQ(staged(), "");
}

}  // namespace
}  // namespace corvane::tools::git
