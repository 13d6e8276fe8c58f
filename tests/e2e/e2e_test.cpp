// Runs the real corvane binary in a fresh folder `run/` beside a job project
// `myjob/`, as a user would, and checks what it prints and leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    std::string out, err;
    int status = -1;
};

class JobFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/corvane-e2e-XXXXXX";
        m_root = mkdtemp(tmpl);
        fs::create_directories(m_root / "run");
    }
    void TearDown() override { fs::remove_all(m_root); }

    void write(const std::string& rel, const std::string& text) {
        fs::path p = m_root / "myjob" / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }

    // Runs corvane in run/ with extra arguments, capturing both streams.
    Outcome run(std::vector<std::string> args = {}) {
        fs::path out = m_root / "stdout", err = m_root / "stderr";
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir((m_root / "run").c_str()) != 0) _exit(127);
            freopen(out.c_str(), "w", stdout);
            freopen(err.c_str(), "w", stderr);
            std::vector<char*> argv{const_cast<char*>(CORVANE_BIN)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(CORVANE_BIN, argv.data());
            _exit(127);
        }
        int st = 0;
        waitpid(pid, &st, 0);
        Outcome o;
        o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        o.out = slurp(out);
        o.err = slurp(err);
        return o;
    }

    static std::string slurp(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // The job id the report names.
    static std::string id_of(const Outcome& o) {
        std::smatch m;
        std::regex re("\nid: ([0-9a-f-]{36})\n");
        return std::regex_search(o.out, m, re) ? m[1].str() : "";
    }

    // The last line of standard error, which the driver writes on failure.
    static std::string final_line(const Outcome& o) {
        std::string e = o.err;
        if (!e.empty() && e.back() == '\n') e.pop_back();
        return e.substr(e.rfind('\n') + 1);
    }

    fs::path m_root;
};

const std::regex kDatePrefix(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )");

TEST_F(JobFolder, MissingSourceIsReportedAndFails) {
    Outcome o = run({"ignored", "--args"});
    EXPECT_EQ(o.status, 1);
    std::string id = id_of(o);
    ASSERT_EQ(id.size(), 36u) << o.out;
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
    for (const auto& c : cases) {
        write("go.mod", c.gomod);
        Outcome o = run();
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.out.find("errors:\n    - "), std::string::npos) << o.out;
        EXPECT_NE(final_line(o).find("0: " + c.error), std::string::npos)
            << "go.mod:\n" << c.gomod << "stderr:\n" << o.err;
        EXPECT_FALSE(fs::exists(m_root / "run" / "workspace")) << c.gomod;
    }
}

TEST_F(JobFolder, StagesNestedModuleWithLinksAndLogsInOrder) {
    write("go.mod", "module example.com/team/deploy // a comment\n\ngo 1.22\n");
    write("main.go", "package main\n\nfunc main() {}\n");
    write("cmd/tool/tool.go", "package main\n");
    fs::create_symlink("/etc/hostname", m_root / "myjob" / "outside-link");
    chmod((m_root / "myjob" / "main.go").c_str(), 04755);  // setuid is not carried over
    Outcome o = run();
    std::string id = id_of(o);
    ASSERT_FALSE(id.empty()) << o.out;
    fs::path staged = m_root / "run" / "workspace" / id / "src" / "example.com" / "team" / "deploy";
    EXPECT_TRUE(fs::is_regular_file(staged / "main.go"));
    EXPECT_TRUE(fs::is_regular_file(staged / "cmd" / "tool" / "tool.go"));
    ASSERT_TRUE(fs::is_symlink(staged / "outside-link"));
    EXPECT_EQ(fs::read_symlink(staged / "outside-link"), "/etc/hostname");
    struct stat st{};
    ASSERT_EQ(stat((staged / "main.go").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_NE(o.out.find("module: example.com/team/deploy\n"), std::string::npos) << o.out;
    auto creating = o.out.find("'info: Creating workspace...'");
    auto setup = o.out.find("'info: Setting up new interpreter...'");
    EXPECT_NE(creating, std::string::npos);
    EXPECT_LT(creating, setup);
}

}  // namespace
