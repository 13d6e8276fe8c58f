// Benchmark, not a unit test (disabled unless asked for): clones a served
// repository of 5,000 files and 1,000 commits with clone_repository and with
// the git command-line client, in the same run, and prints both times and
// their ratio. Run it with
//   corvane_tools_git_test --gtest_also_run_disabled_tests --gtest_filter='GitCloneBench*'
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/git/clone.h"
#include "tools/git/fixture.h"

namespace corvane::tools::git {
namespace {

namespace fs = std::filesystem;
using namespace testing;

constexpr int kCommits = 1000;
constexpr int kFilesPerCommit = 5;

// Writes a fast-import stream: commit i adds five files of its own to a
// tree that keeps everything before, so the tip holds 5,000 files.
void write_history(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < kCommits; ++i) {
        std::string msg = "commit " + std::to_string(i);
        out << "commit refs/heads/master\n"
            << "committer bench <bench@example.invalid> " << 1000000 + i << " +0000\n"
            << "data " << msg.size() << "\n"
            << msg << "\n";
        for (int f = 0; f < kFilesPerCommit; ++f) {
            int n = i * kFilesPerCommit + f;
            std::string body =
                "file " + std::to_string(n) + "\n" + std::string(200 + n % 300, 'x') + "\n";
            out << "M 100644 inline dir" << n % 50 << "/file" << n << ".txt\n"
                << "data " << body.size() << "\n"
                << body << "\n";
        }
    }
    out << "done\n";
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

TEST(GitCloneBench, DISABLED_FiveThousandFilesThousandCommits) {
    ServedRepo repo("bench");
    TempDir tmp;
    write_history(tmp / "stream");
    sh_ok("git --git-dir=" + quote(repo.dir) + " fast-import --quiet --done < " +
          quote(tmp / "stream"));
    sh_ok("git --git-dir=" + quote(repo.dir) + " repack -adq");

    constexpr int kRounds = 3;
    std::vector<double> ours, theirs;
    for (int r = 0; r < kRounds; ++r) {
        std::string a = tmp / ("ours" + std::to_string(r));
        auto t0 = std::chrono::steady_clock::now();
        goi::Status st = clone_repository(repo.url, "", git_user(), git_password(), a);
        ours.push_back(seconds_since(t0));
        ASSERT_TRUE(st.ok()) << st.error().message();

        std::string b = tmp / ("git" + std::to_string(r));
        t0 = std::chrono::steady_clock::now();
        sh_ok("git clone -q " + quote(repo.url_with_credentials()) + " " + quote(b));
        theirs.push_back(seconds_since(t0));

        ASSERT_EQ(sh_ok("git -C " + quote(a) + " rev-list --count HEAD"), std::to_string(kCommits));
        ASSERT_EQ(sh_ok("git -C " + quote(a) + " ls-files | wc -l"),
                  std::to_string(kCommits * kFilesPerCommit));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    double o = ours[kRounds / 2], t = theirs[kRounds / 2];
    std::printf(
        "clone of %d files, %d commits (median of %d): clone_repository %.3f s, git clone %.3f s, "
        "ratio %.2f\n",
        kCommits * kFilesPerCommit, kCommits, kRounds, o, t, o / t);
}

}  // namespace
}  // namespace corvane::tools::git
