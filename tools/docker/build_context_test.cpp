// The build context archive: contents, and no thread or descriptor left
// behind when its reader stops early.
#include "tools/docker/build_context.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "tools/docker/docker_images.h"
#include "tools/docker/test_support.h"

namespace corvane::tools::docker {
namespace {

namespace fs = std::filesystem;

std::size_t count_entries(const char* dir) {
    std::size_t n = 0;
    for (auto& e : fs::directory_iterator(dir)) (void)e, ++n;
    return n;
}

// The count of entries in dir once it has come down to `want` (a joined
// thread's task entry can outlive the join for a moment), or after 2 s.
std::size_t settled(const char* dir, std::size_t want) {
    std::size_t n = count_entries(dir);
    for (int i = 0; i < 200 && n > want; ++i) {
        ::usleep(10000);
        n = count_entries(dir);
    }
    return n;
}

// Reads the whole archive and lists entry name -> contents.
std::map<std::string, std::string> unpack(BuildContext& ctx) {
    std::string tar;
    char buf[4096];
    for (;;) {
        auto n = ctx.read(buf, sizeof buf);
        EXPECT_TRUE(n.ok());
        if (!n.ok() || n.value() == 0) break;
        tar.append(buf, n.value());
    }
    std::map<std::string, std::string> out;
    archive* a = archive_read_new();
    archive_read_support_format_tar(a);
    EXPECT_EQ(archive_read_open_memory(a, tar.data(), tar.size()), ARCHIVE_OK);
    archive_entry* e;
    while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
        std::string data;
        char b[4096];
        la_ssize_t k;
        while ((k = archive_read_data(a, b, sizeof b)) > 0)
            data.append(b, static_cast<std::size_t>(k));
        out[archive_entry_pathname(e)] = archive_entry_filetype(e) == AE_IFDIR ? "<dir>" : data;
    }
    archive_read_free(a);
    return out;
}

class BuildContextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / test::unique_name("tar");
        fs::create_directories(m_dir / "sub");
        std::ofstream(m_dir / "a.txt") << "alpha";
        std::ofstream(m_dir / "sub" / "b.txt") << "beta";
        std::ofstream(m_dir / ".dockerignore") << "a.txt\n";
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_F(BuildContextTest, DirectoryFileAndMissingPath) {
    auto dir = BuildContext::start(m_dir.string()).value();
    auto all = unpack(*dir);
    std::map<std::string, std::string> want = {
        {".dockerignore", "a.txt\n"}, {"a.txt", "alpha"}, {"sub", "<dir>"}, {"sub/b.txt", "beta"}};
    // libarchive may write directories with a trailing slash.
    if (all.count("sub/")) {
        all["sub"] = all["sub/"];
        all.erase("sub/");
    }
    EXPECT_EQ(all, want);

    auto file = BuildContext::start((m_dir / "sub" / "b.txt").string()).value();
    EXPECT_EQ(unpack(*file), (std::map<std::string, std::string>{{"b.txt", "beta"}}));

    auto missing = BuildContext::start((m_dir / "nope").string()).value();
    EXPECT_TRUE(unpack(*missing).empty());
}

TEST_F(BuildContextTest, ReaderThatStopsEarlyLeavesNothingBehind) {
    // Big enough that the producer is still writing when the reader leaves.
    std::ofstream(m_dir / "big.bin") << std::string(8 << 20, 'z');
    go::heap_init();  // the collector's own threads start with the heap
    std::size_t fds = count_entries("/proc/self/fd");
    std::size_t threads = count_entries("/proc/self/task");
    {
        auto ctx = BuildContext::start(m_dir.string()).value();
        char buf[1024];
        ASSERT_TRUE(ctx->read(buf, sizeof buf).ok());
    }
    EXPECT_EQ(settled("/proc/self/fd", fds), fds);
    EXPECT_EQ(settled("/proc/self/task", threads), threads);

    // The same through Build, when the engine is unreachable or refuses.
    test::EnvGuard env;
    test::use_test_engine();
    test::GcVector<Docker*> roots{new_docker()};
    Image* img = docker_image(roots[0]);
    auto refused = img->build("x:1", m_dir.string(), "Nope", nullptr);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(),
              "Error response from daemon: Cannot locate specified Dockerfile: Nope");
    ::setenv("DOCKER_HOST", "unix:///nonexistent/docker.sock", 1);
    EXPECT_FALSE(img->build("x:1", m_dir.string(), "", nullptr).ok());
    EXPECT_EQ(settled("/proc/self/fd", fds), fds);
    EXPECT_EQ(settled("/proc/self/task", threads), threads);
}

}  // namespace
}  // namespace corvane::tools::docker
