// The staging tree copy, directory creation and path cleaning, on real
// temporary directories.
#include "pkg/job/staging.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace corvane::job {
namespace {

namespace fs = std::filesystem;

TEST(PathClean, Table) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", "."},
        {".", "."},
        {"a/b", "a/b"},
        {"a//b/", "a/b"},
        {"./a/./b", "a/b"},
        {"a/../b", "b"},
        {"a/..", "."},
        {"../a", "../a"},
        {"../../a/..", "../.."},
        {"/../a", "/a"},
        {"/", "/"},
        {"//a//", "/a"},
        {"workspace/x/src/example.com/m", "workspace/x/src/example.com/m"},
    };
    for (const Case& c : cases) EXPECT_EQ(clean_path(c.in), c.out) << c.in;
    EXPECT_EQ(join_path("../myjob", "go.mod"), "../myjob/go.mod");
    EXPECT_EQ(join_path("../myjob/", "./go.mod"), "../myjob/go.mod");
    EXPECT_EQ(join_path("", "go.mod"), "go.mod");
    EXPECT_EQ(join_path("a", ""), "a");
}

class Staging : public ::testing::Test {
  protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() /
                 ("staging_test_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    std::string p(const std::string& rel) const { return (m_root / rel).string(); }

    void write(const std::string& rel, const std::string& text, mode_t mode = 0644) {
        fs::create_directories(fs::path(p(rel)).parent_path());
        std::ofstream(p(rel)) << text;
        ASSERT_EQ(::chmod(p(rel).c_str(), mode), 0);
    }

    std::string read(const std::string& rel) const {
        std::ifstream in(p(rel));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    mode_t mode_of(const std::string& rel) const {
        struct stat st;
        EXPECT_EQ(::lstat(p(rel).c_str(), &st), 0) << rel;
        return st.st_mode;
    }

    fs::path m_root;
};

TEST_F(Staging, CopiesTheTree) {
    mode_t old_umask = ::umask(022);
    write("src/go.mod", "module m\n");
    write("src/main.go", "package main\n", 0640);
    write("src/.hidden/config", "x", 0600);
    write("src/cmd/deploy/main.go", "package main // deploy\n");
    write("src/bin/run.sh", "#!/bin/sh\n", 04755);  // setuid bit: not carried over
    write("outside.txt", "secret outside the tree");
    fs::create_directory_symlink("../outside.txt", p("src/link_out"));
    fs::create_symlink("main.go", p("src/link_in"));
    fs::create_symlink("does/not/exist", p("src/dangling"));
    ASSERT_EQ(::mkfifo(p("src/pipe").c_str(), 0600), 0);
    ASSERT_EQ(::chmod(p("src/pipe").c_str(), 0620), 0);
    fs::create_directories(p("src/shared"));
    ASSERT_EQ(::chmod(p("src/shared").c_str(), 01777), 0);  // sticky: not carried over
    fs::create_directories(p("src/readonly"));
    write("src/readonly/file", "ro", 0444);
    ASSERT_EQ(::chmod(p("src/readonly").c_str(), 0555), 0);
    // A socket stands in for the entries that are not copied (devices too).
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string sock_path = p("src/sock");
    ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, sock_path.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(sock);

    auto s = copy_tree(p("src"), p("ws/src/example.com/a/m"));
    ::umask(old_umask);
    ASSERT_TRUE(s.ok()) << s.error().message();

    const std::string d = "ws/src/example.com/a/m/";
    EXPECT_EQ(read(d + "go.mod"), "module m\n");
    EXPECT_EQ(read(d + "cmd/deploy/main.go"), "package main // deploy\n");
    EXPECT_EQ(read(d + ".hidden/config"), "x");
    EXPECT_EQ(mode_of(d + "main.go") & 07777, 0640u);
    EXPECT_EQ(mode_of(d + ".hidden/config") & 07777, 0600u);
    EXPECT_EQ(mode_of(d + "bin/run.sh") & 07777, 0755u);
    EXPECT_EQ(mode_of(d + "shared") & 07777, 0777u);
    EXPECT_EQ(mode_of(d + "readonly") & 07777, 0555u);
    EXPECT_EQ(read(d + "readonly/file"), "ro");
    EXPECT_EQ(mode_of(d + "readonly/file") & 07777, 0444u);
    // Links keep their target text and are not followed.
    EXPECT_TRUE(S_ISLNK(mode_of(d + "link_out")));
    EXPECT_EQ(fs::read_symlink(p(d + "link_out")), "../outside.txt");
    EXPECT_EQ(fs::read_symlink(p(d + "link_in")), "main.go");
    EXPECT_EQ(fs::read_symlink(p(d + "dangling")), "does/not/exist");
    EXPECT_TRUE(S_ISFIFO(mode_of(d + "pipe")));
    EXPECT_EQ(mode_of(d + "pipe") & 0777, 0620u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(p(d + "sock"))));
    // The parents that the copy made get 0770 less the umask (022 here).
    EXPECT_EQ(mode_of("ws/src/example.com") & 0777, 0750u);
    ::chmod(p(d + "readonly").c_str(), 0755);
    ::chmod(p("src/readonly").c_str(), 0755);
}

TEST_F(Staging, SourceThatIsALinkIsCopiedAsItsTree) {
    write("real/go.mod", "module m\n");
    fs::create_symlink("go.mod", p("real/alias"));
    fs::create_directory_symlink("real", p("job"));
    auto s = copy_tree(p("job"), p("ws/m"));
    ASSERT_TRUE(s.ok()) << s.error().message();
    EXPECT_TRUE(S_ISDIR(mode_of("ws/m")));
    EXPECT_EQ(read("ws/m/go.mod"), "module m\n");
    EXPECT_TRUE(S_ISLNK(mode_of("ws/m/alias")));
    // Writing into the staged copy leaves the source alone.
    write("ws/m/new.go", "package main\n");
    EXPECT_FALSE(fs::exists(p("real/new.go")));
}

TEST_F(Staging, WorkspaceInsideTheSourceIsLeftOut) {
    write("job/go.mod", "module m\n");
    write("job/sub/a.go", "package sub\n");
    fs::create_directories(p("job/workspace/other-job"));
    write("job/workspace/other-job/file", "x");
    std::string ws = p("job/workspace");
    auto s = copy_tree(p("job"), ws + "/id1/src/m", {ws, p("job/no-such-dir")});
    ASSERT_TRUE(s.ok()) << s.error().message();
    EXPECT_EQ(read("job/workspace/id1/src/m/sub/a.go"), "package sub\n");
    EXPECT_FALSE(fs::exists(p("job/workspace/id1/src/m/workspace")));

    // Even without the exclusion, the destination is never copied into itself.
    auto again = copy_tree(p("job"), p("job/inner/m"));
    ASSERT_TRUE(again.ok()) << again.error().message();
    EXPECT_TRUE(fs::exists(p("job/inner/m/sub/a.go")));
    EXPECT_FALSE(fs::exists(p("job/inner/m/inner/m")));
}

TEST_F(Staging, CopyOverAPartialCopyReplacesLinks) {
    write("src/go.mod", "module m\n");
    write("src/sub/file.go", "new content\n");
    write("src/pipe_or_file", "now a file");
    write("victim.txt", "must stay");
    fs::create_directories(p("victim_dir"));
    // The earlier copy left links where the source has a file and a folder.
    fs::create_directories(p("dst"));
    fs::create_symlink(p("victim.txt"), p("dst/go.mod"));
    fs::create_directory_symlink(p("victim_dir"), p("dst/sub"));
    ASSERT_EQ(::mkfifo(p("dst/pipe_or_file").c_str(), 0600), 0);
    write("dst/stale.txt", "left from before");

    auto s = copy_tree(p("src"), p("dst"));
    ASSERT_TRUE(s.ok()) << s.error().message();
    EXPECT_EQ(read("victim.txt"), "must stay");
    EXPECT_TRUE(fs::is_empty(p("victim_dir")));
    EXPECT_TRUE(S_ISREG(mode_of("dst/go.mod")));
    EXPECT_EQ(read("dst/go.mod"), "module m\n");
    EXPECT_TRUE(S_ISDIR(mode_of("dst/sub")));
    EXPECT_EQ(read("dst/sub/file.go"), "new content\n");
    EXPECT_EQ(read("dst/pipe_or_file"), "now a file");
    EXPECT_EQ(read("dst/stale.txt"), "left from before");

    // The destination folder itself being a link is replaced too.
    fs::create_directory_symlink(p("victim_dir"), p("dst2"));
    ASSERT_TRUE(copy_tree(p("src"), p("dst2")).ok());
    EXPECT_TRUE(S_ISDIR(mode_of("dst2")));
    EXPECT_TRUE(fs::is_empty(p("victim_dir")));
}

TEST_F(Staging, MakeDirsUsesTheUmask) {
    mode_t old = ::umask(027);
    auto s = make_dirs(p("workspace/id/src"));
    ::umask(old);
    ASSERT_TRUE(s.ok()) << s.error().message();
    EXPECT_EQ(mode_of("workspace") & 0777, 0750u);
    EXPECT_EQ(mode_of("workspace/id/src") & 0777, 0750u);
    EXPECT_TRUE(make_dirs(p("workspace/id/src")).ok());  // exists already: fine

    write("file", "x");
    auto under_file = make_dirs(p("file/sub"));
    ASSERT_FALSE(under_file.ok());
    EXPECT_EQ(under_file.error().message(), "mkdir " + p("file") + ": not a directory");
}

TEST_F(Staging, Errors) {
    auto missing = copy_tree(p("nothing"), p("dst"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message(), "stat " + p("nothing") + ": no such file or directory");

    write("plain", "x");
    auto not_dir = copy_tree(p("plain"), p("dst"));
    ASSERT_FALSE(not_dir.ok());
    EXPECT_EQ(not_dir.error().message(), "copy " + p("plain") + ": not a directory");

    // A destination whose parent is a file cannot be made.
    write("src/a", "a");
    auto bad_dst = copy_tree(p("src"), p("plain/m"));
    ASSERT_FALSE(bad_dst.ok());
    EXPECT_EQ(bad_dst.error().message(), "mkdir " + p("plain") + ": not a directory");

    auto read_missing = read_file(p("src/none"));
    ASSERT_FALSE(read_missing.ok());
    EXPECT_EQ(read_missing.error().message(),
              "open " + p("src/none") + ": no such file or directory");
}

}  // namespace
}  // namespace corvane::job
