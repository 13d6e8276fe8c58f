// One job that uses every script package at once, run by the real corvane
// binary against the test services: the toolbox's Docker and Git handles,
// the command-execution, UUID, struct-merging, JSON, YAML and
// Terraform-driving packages and the job's state, with the report showing
// what the script left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/test_env.h"

namespace fs = std::filesystem;

namespace {

// Runs one script against live Docker and Git services and a fake Terraform program, then checks
// the traces it leaves. The test lays out the job project, creates an empty bare repository, and
// passes service addresses and names to the child through its environment. The script stores its
// results in globals and the state, which the report then prints. The last checks go round the
// report: they read the fake program's call record and query the bare repository directly.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Returns only standard output and drops the exit status. A command that fails shows up as text
// that differs from what the caller expects.
std::string sh(const std::string& cmd) {
    std::string out;
    FILE* f = ::popen(cmd.c_str(), "r");
    if (!f) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    ::pclose(f);
    return out;
}

// must() turns an error into a panic, so a failed step fails the job and the globals after it keep
// their zero values. Merge fills only empty fields, so Name stays "web" and Replicas becomes 3.
// With sh -c the first argument after the command is $0, which gives "hi from sh". The 100 ms
// context kills the 5 second sleep, hence "signal: killed".
const char* kScript = R"(package main

import (
	"context"
	"encoding/json"
	"fmt"
	"os"
	"os/exec"
	"strings"
	"time"

	"corvane/state"
	"corvane/tools"
	"dario.cat/mergo"
	"github.com/google/uuid"
	"github.com/hashicorp/terraform-exec/tfexec"
	"gopkg.in/yaml.v3"
)

type Settings struct {
	Name     string            `json:"name" yaml:"name"`
	Replicas int               `json:"replicas" yaml:"replicas"`
	Labels   map[string]string `json:"labels,omitempty" yaml:"labels,omitempty"`
}

var (
	Merged    Settings
	IDLength  int
	Echo      string
	Cancelled string
	Container string
	Status    int64
	Pushed    bool
	FromYAML  Settings
	TfVersion string
)

func must(err error) {
	if err != nil {
		panic(err)
	}
}

func main() {
	IDLength = len(uuid.NewString())

	Merged = Settings{Name: "web"}
	must(mergo.Merge(&Merged, Settings{Name: "ignored", Replicas: 3}))

	b, err := json.Marshal(Merged)
	must(err)
	var back map[string]interface{}
	must(json.Unmarshal(b, &back))
	fmt.Println("json:", string(b), back["replicas"])

	y, err := yaml.Marshal(map[string]interface{}{"settings": Merged, "tags": []string{"a", "b"}})
	must(err)
	var doc struct{ Settings Settings }
	must(yaml.Unmarshal(y, &doc))
	FromYAML = doc.Settings
	fmt.Print("yaml:\n", string(y))

	path, err := exec.LookPath("sh")
	must(err)
	out, err := exec.Command(path, "-c", "echo $0 from sh", "hi").Output()
	must(err)
	Echo = strings.TrimSpace(string(out))
	ctx, cancel := context.WithTimeout(context.Background(), 100*time.Millisecond)
	defer cancel()
	Cancelled = fmt.Sprint(exec.CommandContext(ctx, "sleep", "5").Run())

	tf, err := tfexec.NewTerraform(".", os.Getenv("FAKE_TERRAFORM"))
	must(err)
	v, _, err := tf.Version(context.Background(), true)
	must(err)
	TfVersion = v.String()

	state.Set("settings", Merged)
	state.Set("echo", Echo)

	c := tools.Docker().ContainerNew(os.Getenv("CT_NAME"))
	c.Config().Image = os.Getenv("DOCKER_BASE_IMAGE")
	c.Config().Cmd = []string{"echo", "from the container"}
	must(c.Create())
	defer c.Remove()
	var logs strings.Builder
	Status, err = c.Run(&logs, &logs, 60*time.Second)
	must(err)
	Container = strings.TrimSpace(logs.String())

	g := tools.Git().User(os.Getenv("GIT_USER")).Token(os.Getenv("GIT_PASSWORD")).Email("bot@example.com")
	must(g.Clone(os.Getenv("REPO_URL"), "", "repo"))
	must(os.WriteFile("repo/job.txt", []byte(Echo+"\n"), 0o644))
	must(g.Add("repo", "job.txt"))
	must(g.Commit("repo", "written by the job"))
	must(g.Push("repo"))
	Pushed = true
}
)";

// A stand-in for the Terraform program: answers `version -json` as
// Terraform 1.5.7 does and records each call's arguments.
const char* kFakeTerraform = R"(#!/bin/sh
echo "$@" >> "$0.calls"
case "$1" in
version) printf '{"terraform_version":"1.5.7","platform":"linux_amd64","provider_selections":{},"terraform_outdated":false}\n' ;;
*) echo "unexpected: $*" >&2; exit 1 ;;
esac
)";

TEST(ToolboxJob, EveryPackageInOneJob) {
    char tmpl[] = "/tmp/corvane-toolbox-XXXXXX";
    fs::path root = mkdtemp(tmpl);
    fs::create_directories(root / "run");
    fs::create_directories(root / "myjob");
    std::ofstream(root / "myjob" / "go.mod") << "module example.com/toolbox\n\ngo 1.22\n";
    std::ofstream(root / "myjob" / "main.go") << kScript;
    fs::path tf = root / "terraform";
    std::ofstream(tf) << kFakeTerraform;
    // A newly written file is not executable, and the script has to start this one as a program.
    fs::permissions(tf, fs::perms::owner_all);

    // The process id keeps two test runs on the same machine from using the same container and
    // repository names.
    const std::string name = "cvtoolbox-" + std::to_string(::getpid());
    // This is the repository's path on disk. The script reaches the same repository by its URL,
    // built below from GIT_BASE and the same name.
    const std::string bare = corvane::testing::service_env("GIT_REPOS") + "/" + name + ".git";
    // The clone in the script needs this repository, so the test stops here without it. The branch
    // is named explicitly because the checks at the end read master.
    ASSERT_EQ(std::system(("git init -q --bare -b master '" + bare + "'").c_str()), 0);

    fs::path out = root / "stdout", err = root / "stderr";
    pid_t pid = fork();
    // The variables are set in the child only, so the test process keeps its own environment.
    // execl passes the child's environment on to the program.
    if (pid == 0) {
        using corvane::testing::service_env;
        ::setenv("DOCKER_HOST", service_env("DOCKER_HOST").c_str(), 1);
        ::setenv("DOCKER_API_VERSION", "1.41", 1);
        ::setenv("DOCKER_BASE_IMAGE", service_env("DOCKER_BASE_IMAGE").c_str(), 1);
        ::setenv("GIT_USER", service_env("GIT_USER").c_str(), 1);
        ::setenv("GIT_PASSWORD", service_env("GIT_PASSWORD").c_str(), 1);
        ::setenv("REPO_URL", (service_env("GIT_BASE") + "/" + name + ".git").c_str(), 1);
        ::setenv("CT_NAME", name.c_str(), 1);
        ::setenv("FAKE_TERRAFORM", tf.c_str(), 1);
        if (chdir((root / "run").c_str()) != 0) _exit(127);
        if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
        // execl takes a variable number of arguments, so the null that ends the list is cast to
        // the pointer type it reads.
        execl(CORVANE_BIN, CORVANE_BIN, static_cast<char*>(nullptr));
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    std::string report = slurp(out);
    // Stops the test after a death by signal, when there is no exit status to read.
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0) << report << slurp(err);

    // Each fragment is looked up separately, so a failure names the one that is missing. Four
    // leading spaces mark an entry of the globals. Labels is nil and tagged omitempty, so it
    // appears nowhere. The printed YAML arrives as one log entry per line, with its indentation
    // kept.
    for (const char* want : {
             "errors: []\n",
             "    Cancelled: 'signal: killed'\n",
             "    Container: from the container\n",
             "    Echo: hi from sh\n",
             "    FromYAML:\n        name: web\n        replicas: 3\n",
             "    IDLength: 36\n",
             "    Merged:\n        name: web\n        replicas: 3\n",
             "    Pushed: true\n",
             "    Status: 0\n",
             "    TfVersion: 1.5.7\n",
             "state:\n    echo: hi from sh\n    settings:\n        name: web\n        replicas: 3\n",
             "'info: json: {\"name\":\"web\",\"replicas\":3} 3'",
             "'info: yaml:'",
             "'info: settings:'",
             "'info:     name: web'",
         })
        EXPECT_NE(report.find(want), std::string::npos) << "missing " << want << " in\n" << report;

    // The fake program appends a line per call, so comparing the whole file also shows that it was
    // called exactly once.
    EXPECT_EQ(slurp(fs::path(tf.string() + ".calls")), "version -json\n");
    // Reading the bare repository proves that the push arrived, not just the local commit. The
    // author's name comes from User() and the address from Email().
    EXPECT_EQ(sh("git --git-dir='" + bare + "' log -1 --format='%an <%ae> %s' master"),
              corvane::testing::service_env("GIT_USER") + " <bot@example.com> written by the job\n");
    EXPECT_EQ(sh("git --git-dir='" + bare + "' show master:job.txt"), "hi from sh\n");
    // The container is removed by the script's deferred call.
    fs::remove_all(root);
    // The bare repository lies under GIT_REPOS and not under the temporary root, so it is removed
    // separately.
    fs::remove_all(bare);
}

}  // namespace
