// The os cores: FileMode strings, Expand and errno texts against
// testdata/golden.txt (made by testdata/gen_golden.go with the Go
// toolchain); MkdirAll, RemoveAll, ReadDir and the temporary names on a
// scratch directory; the process environment off any goroutine.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "interp/stdlib/os/os.h"

namespace goi::stdlib::os {
namespace {

// Checks the os cores by calling them directly and comparing results with golden rows or with what
// a scratch directory then holds. rows() opens the golden file anew on each call, keeps the lines
// whose first tab-separated field equals the kind, and drops that field, so r[0] in a test is the
// line's second column. The directory test is one sequence: its later steps depend on the files
// that earlier ones left under base, and it ends by removing them.
std::vector<std::vector<std::string>> rows(const std::string& kind) {
    std::ifstream in(CORVANE_SOURCE_DIR "/interp/stdlib/os/testdata/golden.txt");
    std::vector<std::vector<std::string>> out;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> r;
        std::size_t at = 0;
        for (;;) {
            std::size_t tab = line.find('\t', at);
            // The last field runs to the end of the line, so a line without a tab still gives one
            // field and r[0] exists even for an empty line.
            r.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
            if (tab == std::string::npos) break;
            at = tab + 1;
        }
        if (r[0] == kind) out.push_back({r.begin() + 1, r.end()});
    }
    return out;
}

TEST(Os, FileModeExpandErrno) {
    auto modes = rows("mode");
    // rows() returns nothing when the golden file cannot be opened; without this check the loop
    // would pass having compared nothing.
    ASSERT_GT(modes.size(), 10u);
    for (const auto& r : modes) {
        auto m = static_cast<std::uint32_t>(std::stoul(r[0]));
        EXPECT_EQ(file_mode_string(m), r[1]) << r[0];
        EXPECT_EQ((m & kModeDir) != 0 ? "true" : "false", r[2]) << r[0];
        EXPECT_EQ((m & kModeType) == 0 ? "true" : "false", r[3]) << r[0];
    }
    auto mapping = [](std::string_view k) -> std::string {
        if (k == "HOME") return "/home/x";
        if (k == "1") return "one";
        if (k == "*") return "all";
        // Other names come back in angle brackets, so a mismatch shows exactly which name expand
        // cut out of the text.
        return "<" + std::string(k) + ">";
    };
    auto ex = rows("expand");
    ASSERT_GT(ex.size(), 15u);
    for (const auto& r : ex) EXPECT_EQ(expand(r[0], mapping), r.size() > 1 ? r[1] : "") << r[0];
    for (const auto& r : rows("errno")) EXPECT_EQ(errno_text(std::stoi(r[0])), r[1]);
}

TEST(Os, DirectoriesAndTemporaryNames) {
    std::string base;
    ASSERT_EQ(mkdir_temp("", "goi-os-test-*", &base), 0);
    EXPECT_NE(base.find("/goi-os-test-"), std::string::npos);
    std::string failed;
    EXPECT_EQ(mkdir_all(base + "/a/b/c", 0755, &failed), 0);
    EXPECT_EQ(mkdir_all(base + "/a/b/c", 0755, &failed), 0);  // existing: fine
    EXPECT_EQ(write_file(base + "/a/f.txt", "hello", 0644), 0);
    EXPECT_EQ(mkdir_all(base + "/a/f.txt/x", 0755, &failed), ENOTDIR);
    // The path reported is the component that blocked the descent, a regular file, and not the
    // full path asked for.
    EXPECT_EQ(failed, base + "/a/f.txt");
    std::string data;
    EXPECT_EQ(read_file(base + "/a/f.txt", &data), 0);
    EXPECT_EQ(data, "hello");
    std::vector<DirEntry> entries;
    EXPECT_EQ(read_dir(base + "/a", &entries), 0);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "b");
    EXPECT_EQ(entries[0].type, kModeDir);
    EXPECT_EQ(entries[1].name, "f.txt");
    EXPECT_EQ(remove(base + "/a"), ENOTEMPTY);
    std::string name;
    int fd = -1;
    EXPECT_EQ(create_temp(base, "t-*.log", &name, &fd), 0);
    // The random part replaces the star and leaves the suffix alone: the last ".log" has to start
    // four characters before the end.
    EXPECT_EQ(name.rfind(".log"), name.size() - 4);
    close(fd);
    EXPECT_EQ(create_temp(base, "a/b", &name, &fd), kPatternSeparator);
    EXPECT_EQ(remove_all(base, &failed), 0);
    FileStat st;
    EXPECT_EQ(stat(base, true, &st), ENOENT);
    EXPECT_EQ(remove_all(base, &failed), 0);  // missing: fine
    EXPECT_EQ(remove_all(".", &failed), EINVAL);
}

// Off any goroutine there is no interpreter: the process environment is
// used; Setenv rejects what Go's does.
TEST(Os, ProcessEnvironment) {
    EXPECT_EQ(set_env("GOI_OS_TEST", "v1"), 0);
    EXPECT_EQ(lookup_env("GOI_OS_TEST").value_or("?"), "v1");
    EXPECT_EQ(set_env("", "x"), EINVAL);
    EXPECT_EQ(set_env("A=B", "x"), EINVAL);
    unset_env("GOI_OS_TEST");
    // An unset variable has to read as absent, which is different from one set to an empty value.
    EXPECT_FALSE(lookup_env("GOI_OS_TEST").has_value());
}

}  // namespace
}  // namespace goi::stdlib::os
