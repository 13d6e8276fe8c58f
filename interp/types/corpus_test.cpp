// The checker over the Go 1.19 tree (Debian's golang-1.19-src): the test
// suite's single-file programs marked run/compile/build must check clean,
// errorcheck programs must get their ERROR lines (and only those), and the
// standard library's packages must check clean from source. The figures
// reached are committed in testdata/corpus_expected.txt; a test fails when a
// figure drops below it. Details of every miss go to
// <build>/go_corpus_<part>.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "interp/syntax/parser.h"
#include "interp/types/checker.h"

namespace goi::types {
namespace {

namespace fs = std::filesystem;

// The test programs lie under test/ and the standard library under src/ of this root. CheckRun
// also hands it to the checker as the package root.
const char* const kGoRoot = "/usr/lib/go-1.19";

// Reads in binary mode, so the parser gets the file's bytes unchanged. A file that cannot be
// opened yields an empty string rather than an error.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Reads pairs of a key and a number separated by white space, and stops at the first pair that
// does not parse. The tests look figures up with operator[], so a key that was not read counts as
// 0.
std::map<std::string, long> expected_figures() {
    std::map<std::string, long> m;
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/interp/types/testdata/corpus_expected.txt");
    std::string key;
    long v;
    while (in >> key >> v) m[key] = v;
    return m;
}

// The test action of a file in $GOROOT/test: "run", "errorcheck", ... and
// whether it came with flags; empty when the file has none or its build
// constraint excludes linux/amd64.
struct Action {
    std::string verb;
    bool flags = false;
    bool more_files = false;  // the flags name other .go files of the program
};

// Looks at no more than the first 20 lines. Blank lines and build constraints are stepped over,
// and the first line of another sort decides. "// errorcheck -0 -m" gives the verb errorcheck with
// flags set, while "// run a.go b.go" sets more_files as well.
Action action_of(const Checker& checker, const std::string& src) {
    std::istringstream in(src);
    std::string line;
    Action a;
    int n = 0;
    while (std::getline(in, line) && n++ < 20) {
        if (line.empty()) continue;
        if (line.rfind("//go:build", 0) == 0) {
            // The name x.go is a fixed one without a system or architecture suffix, so the
            // constraint line decides and not the name of the test file.
            if (!checker.file_matches("x.go", line)) return {};
            continue;
        }
        // This has to come before the test for "// " below, which would otherwise take "+build"
        // for the verb.
        if (line.rfind("// +build", 0) == 0) {
            // Old-style constraint: space-separated alternatives of
            // comma-separated (and) tags, ! for not.
            std::istringstream alts(line.substr(9));
            std::string alt;
            bool any = false;
            // For "!windows,cgo darwin" the alternatives are "!windows,cgo" and "darwin". One that
            // holds is enough.
            while (alts >> alt) {
                bool all = true;
                std::istringstream terms(alt);
                std::string t;
                while (std::getline(terms, t, ',')) {
                    bool neg = !t.empty() && t[0] == '!';
                    if (neg) t = t.substr(1);
                    // Each tag is rewritten as a //go:build line, so both styles of constraint are
                    // decided by the same evaluator.
                    bool v = checker.file_matches("x.go", "//go:build " + t);
                    // A term fails when its tag's value equals its negation. For !windows on
                    // linux, v is false and neg is true, so the term holds.
                    if (v == neg) all = false;
                }
                if (all) any = true;
            }
            // Returning here on failure makes several +build lines an "and": the scan goes on only
            // while each of them has held.
            if (!any) return {};
            continue;
        }
        // Code or a directive before any action line means the file has no action of its own.
        if (line.rfind("// ", 0) != 0) return {};
        std::istringstream words(line.substr(3));
        words >> a.verb;
        std::string rest;
        while (words >> rest) {
            a.flags = true;
            if (rest.size() > 3 && rest.ends_with(".go")) a.more_files = true;
        }
        return a;
    }
    return {};
}

// The folders the Go test runner walks (bench/ and stress/ are not tests).
std::vector<fs::path> test_files() {
    // The walk below does not descend into subfolders, so typeparam/mdempsky needs its own entry
    // and "." stands for the files directly in test/.
    static const char* const kDirs[] = {".",       "ken",     "chan",    "interface", "syntax",   "dwarf",
                                        "fixedbugs", "codegen", "runtime", "abi",       "typeparam",
                                        "typeparam/mdempsky"};
    std::vector<fs::path> files;
    // With an error code, a folder that cannot be opened gives an empty range instead of an
    // exception.
    std::error_code ec;
    for (const char* d : kDirs) {
        fs::path dir = fs::path(kGoRoot) / "test" / d;
        for (const auto& e : fs::directory_iterator(dir, ec))
            if (e.is_regular_file() && e.path().extension() == ".go") files.push_back(e.path());
    }
    // Directory order is unspecified. Sorting keeps the reports, and the order in which programs
    // reach the shared checker, the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// Decides by the start of the message, so other parser diagnostics do not keep a program from the
// checker.
bool has_syntax_error(const syntax::Diagnostics& diags) {
    for (const auto& d : diags.list())
        if (d.message.rfind("syntax error", 0) == 0) return true;
    return false;
}

// One context and one checker serve all the files of a test. ctx is declared first so that it
// exists before the checker built on it and is destroyed after it.
struct CheckRun {
    TypeContext ctx;
    std::unique_ptr<Checker> checker;
    CheckRun() {
        CheckOptions opts;
        opts.package_root = kGoRoot;
        checker = std::make_unique<Checker>(ctx, opts);
    }
};

// Replaces the report of an earlier run, so the file describes the latest one.
void write_report(const std::string& part, const std::string& text) {
    std::ofstream out(std::string(CORVANE_BINARY_DIR) + "/go_corpus_" + part + ".txt");
    out << text;
}

TEST(GoCorpus, RunCompileBuildProgramsCheckClean) {
    ASSERT_TRUE(fs::is_directory(fs::path(kGoRoot) / "test")) << "golang-1.19-src is not installed";
    CheckRun run;
    long total = 0, clean = 0, flagged = 0;
    std::string report;
    for (const fs::path& p : test_files()) {
        std::string src = read(p);
        Action a = action_of(*run.checker, src);
        // A file excluded by its build constraint has an empty verb and drops out here too.
        if (a.verb != "run" && a.verb != "compile" && a.verb != "build") continue;
        // Compiler flags do not matter to the type checker; programs made
        // of several files named in the flags are not single-file programs.
        if (a.more_files) {
            flagged++;
            continue;
        }
        total++;
        // The arena and the diagnostics are new for each program, so the diags.empty() test below
        // speaks of this program alone.
        syntax::Arena arena;
        syntax::Diagnostics diags;
        syntax::File* f = syntax::parse_file(arena, p.string(), src, diags);
        std::string path = f->package_name ? std::string(f->package_name->value) : "main";
        Info info;
        if (!has_syntax_error(diags)) run.checker->check_files(path, {f}, &info, diags);
        if (diags.empty()) {
            clean++;
        } else {
            report += "== " + p.string() + "\n" + diags.text();
        }
    }
    write_report("run", report);
    std::printf("run/compile/build: %ld of %ld clean (%ld programs of several files left out)\n", clean, total, flagged);
    EXPECT_GE(clean, expected_figures()["run_compile_build_clean"]);
}

TEST(GoCorpus, ErrorcheckPrograms) {
    ASSERT_TRUE(fs::is_directory(fs::path(kGoRoot) / "test"));
    CheckRun run;
    long total = 0, pass = 0, lines = 0, lines_hit = 0, lines_worded = 0;
    std::string report, wording;
    // ERROR and GC_ERROR count; GCCGO_ERROR is for the other compiler.
    std::regex err_re(R"re((?:^|[^_A-Z]|GC_)ERROR\s+"((?:[^"\\]|\\.)*)"|(?:^|[^_A-Z]|GC_)ERROR\s+`([^`]*)`)re");
    for (const fs::path& p : test_files()) {
        std::string src = read(p);
        Action a = action_of(*run.checker, src);
        // Unlike the test above, any flag leaves the program out, and it is not counted in the
        // total.
        if (a.verb != "errorcheck" || a.flags) continue;
        total++;
        // Expected lines and patterns.
        std::map<int, std::vector<std::string>> want;
        {
            std::istringstream in(src);
            std::string line;
            int n = 0;
            while (std::getline(in, line)) {
                n++;
                auto c = line.find("//");
                if (c == std::string::npos) continue;
                std::string cm = line.substr(c);
                // A line with GCCGO_ERROR alone expects nothing here. A line that also has a plain
                // ERROR goes on, and the expression then passes over its GCCGO_ERROR part.
                if (cm.find("GCCGO_ERROR") != std::string::npos && cm.find(" ERROR") == std::string::npos) continue;
                for (std::sregex_iterator it(cm.begin(), cm.end(), err_re), end; it != end; ++it) {
                    // Group 1 is a double-quoted pattern and group 2 a backquoted one. Just one of
                    // them takes part in a match.
                    std::string pat = (*it)[1].matched ? std::string((*it)[1]) : std::string((*it)[2]);
                    want[n].push_back(pat);
                }
            }
        }
        syntax::Arena arena;
        syntax::Diagnostics diags;
        syntax::File* f = syntax::parse_file(arena, p.string(), src, diags);
        std::string path = f->package_name ? std::string(f->package_name->value) : "main";
        Info info;
        // As the Go compiler: nothing is type-checked after a syntax error
        // (other parser errors, such as misplaced branches, do not stop it).
        if (!has_syntax_error(diags)) run.checker->check_files(path, {f}, &info, diags);
        // Grouped by line like want, so the two maps can be compared in both directions.
        // Diagnostics placed in other files are dropped.
        std::map<int, std::vector<std::string>> have;
        for (const auto& d : diags.list())
            if (d.filename == p.string()) have[static_cast<int>(d.pos.line)].push_back(d.message);
        bool ok = true;
        std::string why;
        for (auto& [line, pats] : want) {
            lines++;
            if (have.count(line)) {
                lines_hit++;
                bool worded = false;
                for (const std::string& pat : pats) {
                    // Patterns are written for Go's regular expressions. One that std::regex
                    // rejects counts as unmatched, and another pattern on the same line may still
                    // match.
                    try {
                        std::regex re(pat);
                        for (const std::string& m : have[line])
                            if (std::regex_search(m, re)) worded = true;
                    } catch (const std::regex_error&) {
                    }
                }
                if (worded) lines_worded++;
                else wording += p.filename().string() + ":" + std::to_string(line) + ": want " + pats[0] + "\n    have " + have[line][0] + "\n";
            } else {
                ok = false;
                why += "  missing error at line " + std::to_string(line) + " (" + pats[0] + ")\n";
            }
        }
        // The opposite direction: an error on a line that expects none fails the file as well.
        for (auto& [line, msgs] : have)
            if (!want.count(line)) {
                ok = false;
                why += "  unexpected at line " + std::to_string(line) + ": " + msgs[0] + "\n";
            }
        if (ok) pass++;
        else report += "== " + p.string() + "\n" + why;
    }
    write_report("errorcheck", report);
    write_report("wording", wording);
    std::printf("errorcheck: %ld of %ld files pass; ERROR lines: %ld of %ld get an error, %ld with matching wording\n",
                pass, total, lines_hit, lines, lines_worded);
    auto exp = expected_figures();
    EXPECT_GE(pass, exp["errorcheck_pass"]);
    EXPECT_GE(lines_worded, exp["errorcheck_worded_lines"]);
}

TEST(GoCorpus, StandardLibraryChecksClean) {
    fs::path src = fs::path(kGoRoot) / "src";
    ASSERT_TRUE(fs::is_directory(src));
    CheckRun run;
    std::vector<std::string> pkgs;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(src, ec); it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_directory()) continue;
        // The path relative to src is also the import path, and it is the key by which diagnostics
        // are matched to packages below.
        std::string rel = fs::relative(it->path(), src).string();
        std::string name = it->path().filename().string();
        // builtin only documents the predeclared names (type int int).
        if (rel == "cmd" || rel == "builtin" || name == "testdata" || rel == "vendor" || name.starts_with(".") || name.starts_with("_")) {
            // Without this call the walk would skip the folder itself but still enter its
            // subfolders.
            it.disable_recursion_pending();
            continue;
        }
        // A folder counts as a package when at least one of its non-test Go files passes its build
        // constraint.
        bool has_go = false;
        for (const auto& e : fs::directory_iterator(it->path(), ec)) {
            std::string fn = e.path().filename().string();
            if (fn.ends_with(".go") && !fn.ends_with("_test.go")) {
                std::string s = read(e.path());
                // A //go:build line decides; files without one count.
                std::string build;
                std::istringstream in(s);
                std::string line;
                // Constraints stand before the package clause, so reading stops there.
                while (std::getline(in, line)) {
                    if (line.rfind("//go:build", 0) == 0) build = line;
                    if (line.rfind("package ", 0) == 0) break;
                }
                if (run.checker->file_matches(fn, build)) has_go = true;
            }
        }
        if (has_go) pkgs.push_back(rel);
    }
    std::sort(pkgs.begin(), pkgs.end());
    syntax::Diagnostics diags;
    // The time covers the imports and not the walk over the folders above.
    auto t0 = std::chrono::steady_clock::now();
    for (const std::string& p : pkgs) run.checker->import_package(p, diags);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::set<std::string> bad;
    std::string report;
    for (const auto& d : diags.list()) {
        std::string f = d.filename;
        std::string prefix = src.string() + "/";
        // A file src/net/http/server.go under the root becomes net/http/server.go and then
        // net/http. A name without a slash gives an empty folder, which matches no package.
        std::string dir = f.rfind(prefix, 0) == 0 ? f.substr(prefix.size()) : f;
        dir = dir.substr(0, dir.rfind('/') == std::string::npos ? 0 : dir.rfind('/'));
        bad.insert(dir);
        report += d.text() + "\n";
    }
    long clean = 0;
    // A package is counted as bad for diagnostics in its own folder, not for those in packages it
    // imports.
    for (const std::string& p : pkgs)
        if (!bad.count(p)) clean++;
    write_report("std", report);
    std::printf("standard library: %ld of %zu packages check clean (%.2f s)\n", clean, pkgs.size(), secs);
    EXPECT_GE(clean, expected_figures()["std_clean"]);
}

}  // namespace
}  // namespace goi::types
