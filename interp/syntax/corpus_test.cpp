// Whole-corpus tests on the Go 1.19 tree Debian installs (golang-1.19-src):
// every .go file of $GOROOT/src outside testdata folders, and every test/
// file meant to compile, parses without error; in the errorcheck files of
// test/, every error we report sits on a line whose ERROR comment expects
// one. Skipped when the tree is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "interp/syntax/parser.h"

namespace goi::syntax {
namespace {

namespace fs = std::filesystem;

const char* kGoroot = "/usr/lib/go-1.19";

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<fs::path> go_files(const fs::path& root, bool skip_testdata) {
    std::vector<fs::path> out;
    std::error_code ec;
    auto opts = fs::directory_options::follow_directory_symlink |
                fs::directory_options::skip_permission_denied;
    for (auto it = fs::recursive_directory_iterator(root, opts, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (skip_testdata && it->is_directory() && it->path().filename() == "testdata") {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && it->path().extension() == ".go") out.push_back(it->path());
    }
    return out;
}

std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

TEST(Corpus, GoSourceTreeParsesWithoutErrors) {
    fs::path src = fs::path(kGoroot) / "src";
    if (!fs::exists(src)) GTEST_SKIP() << "Go 1.19 source tree not installed";
    auto files = go_files(src, true);
    ASSERT_GT(files.size(), 4000u);
    size_t bad = 0;
    for (const auto& f : files) {
        Arena arena;
        Diagnostics diags;
        parse_file(arena, f.string(), read(f), diags);
        if (!diags.empty() && bad++ < 10) ADD_FAILURE() << diags.text();
    }
    EXPECT_EQ(bad, 0u) << "of " << files.size() << " files";
}

TEST(Corpus, GoTestFolder) {
    fs::path test = fs::path(kGoroot) / "test";
    if (!fs::exists(test)) GTEST_SKIP() << "Go 1.19 test folder not installed";
    auto files = go_files(test, false);
    ASSERT_GT(files.size(), 2500u);
    size_t checked = 0, rejected = 0, bad = 0;
    for (const auto& f : files) {
        std::string text = read(f);
        std::string head = first_line(text);
        Arena arena;
        Diagnostics diags;
        parse_file(arena, f.string(), text, diags);
        if (head.starts_with("// errorcheck") && !head.ends_with("dir")) {
            if (diags.empty()) continue;
            rejected++;
            // Line numbers of ERROR comments (lines split at \n only).
            std::vector<bool> expect(1, false);
            for (size_t i = 0, line = 1; i <= text.size(); line++) {
                size_t e = text.find('\n', i);
                if (e == std::string::npos) e = text.size();
                expect.resize(line + 1);
                expect[line] = text.substr(i, e - i).find("ERROR") != std::string::npos;
                i = e + 1;
            }
            for (const auto& d : diags.list()) {
                // Errors sit on the lines their ERROR comments name (the
                // reported line, after //line directives, as Go's harness).
                if (d.pos.line >= expect.size() || !expect[d.pos.line]) {
                    if (bad++ < 10) ADD_FAILURE() << "unexpected: " << d.text();
                }
            }
            continue;
        }
        checked++;
        if (head.ends_with("dir")) {
            // Placeholders of directory tests may hold no Go at all.
            if (text.find("\npackage ") == std::string::npos) continue;
        }
        if (!diags.empty() && bad++ < 10) ADD_FAILURE() << diags.text();
    }
    EXPECT_EQ(bad, 0u);
    EXPECT_GT(checked, 2000u);
    // errorcheck files with syntax errors that we reject (73 hold syntax
    // errors by the Go compiler's judgement).
    EXPECT_GE(rejected, 60u);
}

}  // namespace
}  // namespace goi::syntax
