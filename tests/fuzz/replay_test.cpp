// Replays the fuzzer's reproducers (crashes/) and seeds (seeds/) through the
// harness in the ordinary builds, so an input that once crashed the
// interpreter stays fixed, and checks the sandbox itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "interp/runtime/heap.h"
#include "tests/fuzz/harness.h"

namespace goi::fuzz {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<fs::path> files_in(const char* sub) {
    std::vector<fs::path> out;
    fs::path dir = fs::path(CORVANE_SOURCE_DIR) / "tests/fuzz" / sub;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Every reproducer and seed runs to an end (any end: an error is fine) and
// leaves the process and the sandbox folder as they were.
TEST(FuzzReplay, ReproducersAndSeedsRunToAnEnd) {
    std::vector<fs::path> inputs = files_in("crashes");
    for (const fs::path& p : files_in("seeds")) inputs.push_back(p);
    ASSERT_FALSE(inputs.empty());
    for (const fs::path& p : inputs) {
        SCOPED_TRACE(p.string());
        RunOutcome o = run_input(read_file(p));
        EXPECT_TRUE(o.stopped);
        EXPECT_TRUE(fs::is_empty(sandbox_dir()));
    }
}

TEST(FuzzSandbox, RefusesChangesAndRunsInItsFolder) {
    RunOutcome o = run_input(read_file(fs::path(CORVANE_SOURCE_DIR) / "tests/fuzz/seeds/refused.go"));
    EXPECT_EQ(o.result.error, "");
    // Each refused call saw an error (Clearenv, without an error result, panicked).
    EXPECT_EQ(o.output, "true\ntrue\ntrue\ntrue true\nrecovered: true\n");
    EXPECT_TRUE(fs::is_empty(sandbox_dir()));
    EXPECT_EQ(fs::current_path(), fs::path(sandbox_dir()));

    const std::string cwd = R"(package main
import ("fmt"; "os")
func main() { d, _ := os.Getwd(); fmt.Print(d); fmt.Print(os.Chdir("/") != nil) })";
    o = run_input(cwd);
    EXPECT_EQ(o.output, sandbox_dir() + "true");

    // os/exec is not offered at all.
    o = run_input("package main\nimport \"os/exec\"\nfunc main() { exec.Command(\"true\").Run() }\n");
    EXPECT_NE(o.result.error, "");
    EXPECT_EQ(o.result.exit_code, 1);
}

// Goroutines that print while the program ends keep their streams until
// they stop (the interpreter is destroyed right after each run).
TEST(FuzzReplay, PrintingGoroutinesOutliveNoStreams) {
    std::string prog = read_file(fs::path(CORVANE_SOURCE_DIR) / "tests/fuzz/crashes/print_after_end.go");
    for (int i = 0; i < 10; ++i) {
        RunOutcome o = run_input(prog, std::chrono::seconds(5));
        EXPECT_EQ(o.result.error, "");
        EXPECT_NE(o.output.find("spam"), std::string::npos);
    }
}

// An allocation the heap cannot satisfy ends the program, not the process.
TEST(FuzzReplay, OutOfMemoryIsTheProgramsFatalError) {
    RunOutcome o = run_input(read_file(fs::path(CORVANE_SOURCE_DIR) / "tests/fuzz/crashes/huge_make.go"),
                             std::chrono::seconds(5));
    EXPECT_TRUE(o.result.fatal);
    EXPECT_EQ(o.result.error, "runtime: out of memory");
    EXPECT_EQ(o.result.exit_code, 2);
}

// The sandbox found the functions it must refuse in the standard table (a
// name that moved elsewhere would otherwise slip through unrefused).
TEST(FuzzSandbox, RefusesTheChangingFunctionsOfOs) {
    const std::vector<std::string>& refused = refused_names();
    for (const char* name : {"os.Remove", "os.RemoveAll", "os.Rename", "os.Mkdir", "os.MkdirAll", "os.Create",
                             "os.CreateTemp", "os.MkdirTemp", "os.WriteFile", "os.OpenFile", "os.Chmod",
                             "os.Chdir", "os.Setenv", "os.Unsetenv", "os.Clearenv", "os.Symlink", "os.Link",
                             "os.Truncate"})
        EXPECT_NE(std::find(refused.begin(), refused.end(), name), refused.end()) << name;
    EXPECT_EQ(sandbox_symbols().find("os/exec"), nullptr);
    ASSERT_NE(sandbox_symbols().find("os"), nullptr);
    EXPECT_TRUE(sandbox_symbols().find("os")->symbols.count("Exit"));
}

TEST(FuzzSandbox, ReadOnlyOpensStillWork) {
    const std::string prog = R"(package main
import ("fmt"; "os")
func main() {
	f, err := os.OpenFile("/proc/self/status", os.O_RDONLY, 0)
	if err != nil { fmt.Print(err); return }
	b := make([]byte, 5)
	n, _ := f.Read(b)
	fmt.Print(string(b[:n]))
	f.Close()
})";
    RunOutcome o = run_input(prog);
    EXPECT_EQ(o.output, "Name:");
}

TEST(FuzzSandbox, DeadlineStopsEveryGoroutine) {
    RunOutcome o = run_input(read_file(fs::path(CORVANE_SOURCE_DIR) / "tests/fuzz/seeds/spin.go"),
                             std::chrono::milliseconds(100));
    EXPECT_EQ(o.result.error, "context deadline exceeded");
    EXPECT_TRUE(o.stopped);
    // The standard descriptors survive a script that closes them.
    o = run_input("package main\nimport \"os\"\nfunc main() { os.Stdin.Close(); os.Stdout.Close() }\n");
    struct stat st;
    EXPECT_EQ(::fstat(0, &st), 0);
    EXPECT_EQ(::fstat(1, &st), 0);
}

}  // namespace
}  // namespace goi::fuzz

namespace goi::fuzz {
namespace {

// Interpreters come and go in one process: a cache keyed by a type
// descriptor must not hand a later program the fields of a collected
// interpreter's type that had the same address.
TEST(FuzzReplay, JsonFieldsOfCollectedTypesAreNotReused) {
    const std::string a = R"(package main
import ("encoding/json"; "fmt")
type T struct { A string `json:"a"`; B int `json:"b"` }
func main() { var t T; err := json.Unmarshal([]byte(`{"a":"x","b":2}`), &t); fmt.Print(t.A, t.B, err) })";
    const std::string b = R"(package main
import ("encoding/json"; "fmt")
type U struct { B int `json:"b"`; Z [3]int; A string `json:"a"` }
func main() { var u U; err := json.Unmarshal([]byte(`{"a":"x","b":2}`), &u); fmt.Print(u.A, u.B, err) })";
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(run_input(i % 2 ? b : a, std::chrono::seconds(5)).output, "x2 <nil>") << "run " << i;
        go::collect();
    }
}

}  // namespace
}  // namespace goi::fuzz
