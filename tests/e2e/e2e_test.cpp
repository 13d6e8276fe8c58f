// Runs the real corvane binary in a fresh folder `run/` beside a job project
// `myjob/`, as a user would, and checks what it prints and leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Runs the program as a child process and hands back its exit status and both streams as one
// Outcome. A test usually writes a Go module with write(), calls run(), then searches the YAML
// report on standard output and the log lines on standard error. The files must be in place before
// run(), which blocks until the child ends. Every test gets its own temporary root, so tests share
// nothing, but repeated runs inside one test share the job project and the working folder.
struct Outcome {
    std::string out, err;
    // Stays -1 unless the child exited by itself, so death by a signal matches no status a test
    // expects.
    int status = -1;
};

class JobFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/corvane-e2e-XXXXXX";
        m_root = mkdtemp(tmpl);
        // Only run/ is made here. myjob/ appears with the first write(), so a test that writes
        // nothing runs without a job project.
        fs::create_directories(m_root / "run");
    }
    // remove_all deletes a symbolic link itself and does not follow it, so the link to
    // /etc/hostname made by one test leaves its target alone.
    void TearDown() override { fs::remove_all(m_root); }

    void write(const std::string& rel, const std::string& text) {
        fs::path p = m_root / "myjob" / rel;
        fs::create_directories(p.parent_path());
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before run() starts the child. An existing file is replaced, which the table-driven
        // tests rely on.
        std::ofstream(p) << text;
    }

    // Runs corvane in run/ with extra arguments, capturing both streams.
    Outcome run(std::vector<std::string> args = {}) {
        // These paths are absolute, so they still hold after the child's chdir, and they lie
        // beside run/ so that the captures do not appear in the program's working folder.
        fs::path out = m_root / "stdout", err = m_root / "stderr";
        pid_t pid = fork();
        if (pid == 0) {
            // _exit ends the child without running the exit handlers or flushing the stdio buffers
            // it inherited from the test process. Status 127 differs from the 0 and 1 the tests
            // expect, so a failed start cannot pass for a result.
            if (chdir((m_root / "run").c_str()) != 0) _exit(127);
            // Mode "w" empties the file, so a second run in the same test does not see the first
            // one's output.
            freopen(out.c_str(), "w", stdout);
            freopen(err.c_str(), "w", stderr);
            std::vector<char*> argv{const_cast<char*>(CORVANE_BIN)};
            // The pointers refer to the strings in args, which stay alive until execv replaces the
            // process image.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(CORVANE_BIN, argv.data());
            // Reached only when execv fails, since it does not return on success.
            _exit(127);
        }
        int st = 0;
        waitpid(pid, &st, 0);
        Outcome o;
        // WEXITSTATUS has a meaning only after a normal exit, hence the test first.
        o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        o.out = slurp(out);
        o.err = slurp(err);
        return o;
    }

    // A file that cannot be opened gives an empty string, so the failure shows up in the checks on
    // the text.
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // The job id the report names.
    static std::string id_of(const Outcome& o) {
        std::smatch m;
        // The newlines on both sides make the id fill a whole line that is not the report's first.
        // The 36 characters are the length of a UUID in text form.
        std::regex re("\nid: ([0-9a-f-]{36})\n");
        return std::regex_search(o.out, m, re) ? m[1].str() : "";
    }

    // The last line of standard error, which the driver writes on failure.
    static std::string final_line(const Outcome& o) {
        std::string e = o.err;
        if (!e.empty() && e.back() == '\n') e.pop_back();
        // For "a\nb\n" the last newline is dropped, rfind gives 1 and the result is "b". Without a
        // newline rfind gives npos, and adding 1 wraps to 0, so the whole text is returned.
        return e.substr(e.rfind('\n') + 1);
    }

    fs::path m_root;
};

// The prefix is 20 characters long: 10 for the date, a space, 8 for the time and a space. The
// substr(20) calls in the tests depend on that length.
const std::regex kDatePrefix(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )");

TEST_F(JobFolder, MissingSourceIsReportedAndFails) {
    Outcome o = run({"ignored", "--args"});
    EXPECT_EQ(o.status, 1);
    std::string id = id_of(o);
    ASSERT_EQ(id.size(), 36u) << o.out;
    // The whole report is compared, which pins the order of its keys and the form of empty values.
    // Only the id changes between runs, so it is spliced in. The arguments passed above leave no
    // trace in it.
    EXPECT_EQ(o.out, "module: \"\"\nid: " + id +
                         "\nsource: \"\"\nfiles: []\nglobals: {}\nstate: {}\nerrors:\n"
                         "    - 'open ../myjob/go.mod: no such file or directory'\nlogs:\n"
                         "    - 'error: open ../myjob/go.mod: no such file or directory'\n");
    std::string last = final_line(o);
    EXPECT_TRUE(std::regex_search(last, kDatePrefix)) << last;
    EXPECT_EQ(last.substr(20), "0: open ../myjob/go.mod: no such file or directory");
    EXPECT_FALSE(fs::exists(m_root / "run" / "workspace"));
}

TEST_F(JobFolder, BadGoModStopsBeforeTheWorkspace) {
    struct Case {
        std::string gomod, error;
    } cases[] = {
        {"module example.com/x\nmodul y\n", "go.mod:2: unknown directive: modul"},
        {"go 1.22\n", "go.mod: missing module directive"},
        {"module ../escape\n", "go.mod:1: invalid module path \"../escape\": "},
    };
    // Each round overwrites go.mod in the same project, so no case may leave a workspace behind
    // for the next one's check.
    for (const auto& c : cases) {
        write("go.mod", c.gomod);
        Outcome o = run();
        EXPECT_EQ(o.status, 1);
        // An empty list is written as "errors: []", so this text is found only when there is at
        // least one entry.
        EXPECT_NE(o.out.find("errors:\n    - "), std::string::npos) << o.out;
        // A search and not an equality, because the third case gives just the start of its
        // message, up to the reason.
        EXPECT_NE(final_line(o).find("0: " + c.error), std::string::npos)
            << "go.mod:\n" << c.gomod << "stderr:\n" << o.err;
        EXPECT_FALSE(fs::exists(m_root / "run" / "workspace")) << c.gomod;
    }
}

TEST_F(JobFolder, StagesNestedModuleWithLinksAndLogsInOrder) {
    write("go.mod", "module example.com/team/deploy // a comment\n\ngo 1.22\n");
    write("main.go", "package main\n\nfunc main() {}\n");
    write("cmd/tool/tool.go", "package main\n");
    // Needs myjob/ to exist already, which the write() calls above see to. The target is absolute
    // and lies outside the project.
    fs::create_symlink("/etc/hostname", m_root / "myjob" / "outside-link");
    chmod((m_root / "myjob" / "main.go").c_str(), 04755);  // setuid is not carried over
    Outcome o = run();
    std::string id = id_of(o);
    ASSERT_FALSE(id.empty()) << o.out;
    // The module path becomes one folder per segment under src, without the comment that follows
    // it in go.mod.
    fs::path staged = m_root / "run" / "workspace" / id / "src" / "example.com" / "team" / "deploy";
    EXPECT_TRUE(fs::is_regular_file(staged / "main.go"));
    EXPECT_TRUE(fs::is_regular_file(staged / "cmd" / "tool" / "tool.go"));
    // is_symlink looks at the link and not at its target, so a staged copy of the target's
    // contents would fail here. The stored target must also come through unchanged.
    ASSERT_TRUE(fs::is_symlink(staged / "outside-link"));
    EXPECT_EQ(fs::read_symlink(staged / "outside-link"), "/etc/hostname");
    struct stat st{};
    ASSERT_EQ(stat((staged / "main.go").c_str(), &st), 0);
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so a mode of
    // 04755 would be seen as different from 0755.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_NE(o.out.find("module: example.com/team/deploy\n"), std::string::npos) << o.out;
    auto creating = o.out.find("'info: Creating workspace...'");
    auto setup = o.out.find("'info: Setting up new interpreter...'");
    EXPECT_NE(creating, std::string::npos);
    EXPECT_LT(creating, setup);
}

TEST_F(JobFolder, RunsTheScriptAndReportsItsOutputAndGlobals) {
    write("go.mod", "module example.com/hello\n\ngo 1.22\n");
    write("main.go", R"(package main

import (
	"fmt"
	"time"
)

type Target struct {
	Name  string
	Ports []int
}

var (
	Name   = "demo"
	Ratio  = 0.25
	Where  = &Target{Name: "web", Ports: []int{80, 443}}
	Labels = map[string]string{"b": "2", "a": "1"}
	Notes  = "line one\nline two\n"
	Wait   = 90 * time.Second
	When   = time.Date(2024, 3, 1, 12, 30, 0, 500000000, time.UTC)
)

const Limit = 10

func main() {
	fmt.Println("hello")
	println("to stderr")
	fmt.Print("no newline at the end")
}
)");
    Outcome o = run();
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_NE(o.out.find("files:\n    - main.go\n"), std::string::npos) << o.out;
    // Globals come sorted by name, constants included, and pointers are followed to their struct.
    // "1" is quoted because it is a string that would otherwise read as a number, 90 seconds
    // becomes 1m30s, and 500000000 nanoseconds becomes the .5 in the time.
    EXPECT_NE(o.out.find("globals:\n    Labels:\n        a: \"1\"\n        b: \"2\"\n"
                         "    Limit: 10\n    Name: demo\n    Notes: |\n        line one\n"
                         "        line two\n    Ratio: 0.25\n    Wait: 1m30s\n"
                         "    When: 2024-03-01T12:30:00.5Z\n    Where:\n        name: web\n"
                         "        ports:\n            - 80\n            - 443\n"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("errors: []\n"), std::string::npos);
    auto info = o.out.find("'info: hello'");
    // The built-in println writes to standard error, which is logged as a warning, while fmt
    // output is logged as info.
    auto warn = o.out.find("'warning: to stderr'");
    auto last = o.out.find("'info: no newline at the end'");
    auto finished = o.out.find("'info: Job finished in: ");
    EXPECT_NE(info, std::string::npos) << o.out;
    EXPECT_NE(warn, std::string::npos);
    EXPECT_LT(last, finished);  // the unfinished last line is captured before the end
    EXPECT_NE(o.err.find("level=info msg=hello\n"), std::string::npos) << o.err;
}

TEST_F(JobFolder, TheScriptSharesTheStateWithTheReport) {
    write("go.mod", "module example.com/state\n");
    write("main.go", R"(package main

import (
	"fmt"

	"corvane/state"
)

func main() {
	fmt.Println(state.Keys() != nil, len(state.Keys()))
	for _, k := range []string{"item10", "item2", "Item1"} {
		state.Set(k, len(k))
	}
	m := map[string]int{"x": 1}
	state.Set("shared", m)
	m["y"] = 2 // visible through the state: maps are shared
	state.Set("gone", true)
	state.Delete("gone")
	n := 0
	state.Range(func(k string, v interface{}) bool { n++; return true })
	fmt.Println(n, state.Get("item2"), state.Get("missing") == nil, len(state.ID()))
	defer func() { fmt.Println("recovered:", recover()) }()
	state.Range(nil)
}
)");
    Outcome o = run();
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    // item2 comes before item10 because digits compare as numbers; plain byte order would swap
    // them. "y" is quoted since YAML 1.1 reads a bare y as a boolean.
    EXPECT_NE(o.out.find("state:\n    Item1: 5\n    item2: 5\n    item10: 6\n    shared:\n"
                         "        x: 1\n        \"y\": 2\n"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("'info: true 0'"), std::string::npos) << o.out;
    // Four keys remain, the three items and "shared", because "gone" was deleted. Then come the 5
    // stored for item2, the nil for a missing key and the length of the job id.
    EXPECT_NE(o.out.find("'info: 4 5 true 36'"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("'info: recovered: runtime error: invalid memory address or nil pointer "
                         "dereference'"),
              std::string::npos)
        << o.out;
}

TEST_F(JobFolder, ValuesYamlCannotShowAreNullAndLogged) {
    write("go.mod", "module example.com/odd\n");
    write("main.go", R"(package main

type Node struct {
	Name string
	Next *Node
}

var (
	Fn   = func() {}
	Ch   = make(chan int)
	Z    = complex(1, -2)
	Loop = &Node{Name: "a"}
	Fine = "still here"
)

func main() { Loop.Next = Loop }
)");
    Outcome o = run();
    EXPECT_EQ(o.status, 0) << o.err;
    // Loop points to itself, so its name is shown once and the pointer back becomes null. The
    // complex number is written as text.
    EXPECT_NE(o.out.find("    Ch: null\n    Fine: still here\n    Fn: null\n    Loop:\n"
                         "        name: a\n        next: null\n    Z: (1-2i)\n"),
              std::string::npos)
        << o.out;
    // Logged while the report is built: on standard error, after the copy of
    // the captured lines that the report holds.
    for (const char* g : {"global Fn", "global Ch", "global Loop"})
        EXPECT_NE(o.err.find(std::string("level=error msg=\"cannot report ") + g), std::string::npos)
            << g << "\n" << o.err;
}

TEST_F(JobFolder, ScriptFailuresAreRecorded) {
    struct Case {
        std::string body, error;
    } cases[] = {
        {"func main() { panic(\"boom\") }", "0: boom"},
        {"func main() { x := 1 }", "declared and not used: x"},
        {"import \"os\"\n\nfunc main() { defer println(\"not run\"); os.Exit(3) }", "0: os.Exit(3)"},
        {"func main() { var a []int; _ = a[5] }", "0: runtime error: index out of range [5] with length 0"},
    };
    write("go.mod", "module example.com/fail\n");
    for (const auto& c : cases) {
        // The body follows the package clause directly, so a case can begin with its own import.
        write("main.go", "package main\n\n" + c.body + "\n");
        Outcome o = run();
        // The script's os.Exit(3) also ends in status 1; the 3 survives only in the message.
        EXPECT_EQ(o.status, 1) << c.body;
        EXPECT_NE(final_line(o).find(c.error), std::string::npos) << c.body << "\n" << o.err;
        EXPECT_NE(o.out.find("'info: Job finished in: "), std::string::npos) << c.body;
        // os.Exit skips deferred calls, so the println deferred in the third case must leave no
        // output.
        EXPECT_EQ(o.out.find("not run"), std::string::npos);
    }
}

TEST_F(JobFolder, AScriptThatNeverEndsHitsTheDeadline) {
    write("go.mod", "module example.com/loop\n");
    // It keeps changing a map stored in the state after its deadline, while
    // the report is written.
    write("main.go", R"(package main

import "corvane/state"

type Secret struct{ Value string }

// Never called: after the deadline no script code runs for the report.
func (s Secret) MarshalYAML() (interface{}, error) { return "***", nil }

var (
	Spins int
	Shown = Secret{Value: "by its fields"}
)

func main() {
	m := map[int]int{}
	state.Set("busy", m)
	for {
		Spins++
		m[Spins%1000] = Spins
		if Spins%5000 == 0 {
			delete(m, Spins%1000)
		}
	}
}
)");
    auto t0 = std::chrono::steady_clock::now();
    Outcome o = run();
    auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(o.status, 1);
    EXPECT_GE(took, std::chrono::seconds(10));
    EXPECT_NE(o.out.find("'error: context deadline exceeded'"), std::string::npos) << o.out;
    std::smatch m;
    // Takes whole seconds with an optional fraction, so "10.02s" matches and yields 10, while a
    // duration of a minute or more, such as "1m5s", does not match.
    std::regex re("Job finished in: (\\d+)(\\.\\d+)?s'");
    ASSERT_TRUE(std::regex_search(o.out, m, re)) << o.out;
    EXPECT_GE(std::stoi(m[1].str()), 10);
    EXPECT_EQ(final_line(o).substr(20), "0: context deadline exceeded");
    // The map the script kept changing is read once the script has stopped.
    EXPECT_TRUE(std::regex_search(o.out, std::regex("state:\n    busy:\n        [0-9]+: [0-9]+\n")))
        << o.out;
    EXPECT_NE(o.out.find("    Shown:\n        value: by its fields\n"), std::string::npos) << o.out;
}

TEST_F(JobFolder, ValuesAreReportedByTheirOwnMarshallingMethods) {
    write("go.mod", "module example.com/marshal\n");
    write("main.go", R"(package main

import (
	"corvane/state"
	"errors"
	"fmt"
)

type Secret struct{ Value string }

func (s Secret) MarshalYAML() (interface{}, error) {
	fmt.Println("marshalling a secret")
	return "***", nil
}

type Level int

func (l Level) MarshalText() ([]byte, error) { return []byte([]string{"low", "high"}[l]), nil }

type Broken struct{ A int }

func (Broken) MarshalYAML() (interface{}, error) { return nil, errors.New("not today") }

type Config struct {
	Owner  string
	Access Secret
	Levels []Level
}

var (
	Password = Secret{Value: "hunter2"}
	Settings = &Config{Owner: "ops", Access: Secret{Value: "x"}, Levels: []Level{0, 1}}
	Bad      = Broken{A: 5}
)

func main() {
	state.Set("level", Level(1))
	state.Set("secret", Secret{Value: "y"})
}
)");
    Outcome o = run();
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    // Bad's method returns an error, so its fields are written instead and the job still succeeds.
    // The methods also apply inside Settings, where levels 0 and 1 become low and high. Struct
    // fields keep their declared order, owner before access.
    EXPECT_NE(o.out.find("globals:\n    Bad:\n        a: 5\n    Password: '***'\n    Settings:\n"
                         "        owner: ops\n        access: '***'\n        levels:\n"
                         "            - low\n            - high\n"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("state:\n    level: high\n    secret: '***'\n"), std::string::npos) << o.out;
    // The plain value would appear if Password were written by its fields.
    EXPECT_EQ(o.out.find("hunter2"), std::string::npos) << o.out;
    EXPECT_NE(o.err.find("cannot report global Bad by its own method: not today; written by its fields"),
              std::string::npos)
        << o.err;
}

}  // namespace
