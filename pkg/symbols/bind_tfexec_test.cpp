// The Terraform-driving package through Go scripts run by an interpreter
// with the system table, against the stand-in terraform of
// testdata/tfexec (it records each command line and its environment and
// answers as Terraform does). Checked: the flags each option gives, the
// records the JSON answers decode into, the error values and texts, the
// environment the runner builds, and what the checker accepts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "interp/interp.h"
#include "pkg/symbols/symbols.h"

namespace corvane::symbols {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class TfexecScript : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time in separate
        // processes out of each other's directories.
        m_dir = fs::temp_directory_path() /
                ("corvane-tfexec-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left, so old call records
        // cannot mix with new ones.
        fs::remove_all(m_dir);
        // Creates m_dir as well as work, so it has to come before the copy.
        fs::create_directories(m_dir / "work");
        // The macro must expand to a string literal, since it is joined to the path by literal
        // concatenation.
        fs::copy_file(CORVANE_SOURCE_DIR "/pkg/symbols/testdata/tfexec/terraform",
                      m_dir / "terraform");
        // The copy has to be executable for its owner whatever mode the source tree gave the file.
        fs::permissions(m_dir / "terraform", fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void touch(const char* name, const std::string& content = "") {
        // Creates the file or replaces its content. The stream is a temporary, so the file is
        // closed before the script starts.
        std::ofstream(m_dir / name) << content;
    }
    std::string slurp(const char* name) {
        // A missing file is no failure here: the stream yields nothing and the result is empty.
        // calls() thus returns an empty list when no command has run.
        std::ifstream in(m_dir / name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::vector<std::string> calls() {
        std::vector<std::string> out;
        std::istringstream in(slurp("calls"));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // The recorded environment as a map. A line is split at its first '=', so A=b=c gives the
    // value "b=c"; a line without '=' is skipped, and a repeated name keeps its last value.
    std::map<std::string, std::string> env() {
        std::map<std::string, std::string> e;
        std::istringstream in(slurp("env"));
        for (std::string line; std::getline(in, line);)
            if (auto eq = line.find('='); eq != std::string::npos)
                e[line.substr(0, eq)] = line.substr(eq + 1);
        return e;
    }

    // Runs src with TF and DIR standing for the stand-in and the working
    // directory; the error (empty on success) and what it printed.
    std::pair<std::string, std::string> run(std::string src) {
        // Both replacements are paths inside m_dir, known only at run time, which is why the
        // scripts carry placeholders.
        for (auto [from, to] :
             {std::pair<std::string, std::string>{"TF", (m_dir / "terraform").string()},
              {"DIR", (m_dir / "work").string()}}) {
            // The quotes are part of what is searched, so only the whole literals "TF" and "DIR"
            // are replaced. "TF_LOG" and the variable tf in the same script stay as they are.
            std::string quoted = "\"" + from + "\"";
            // The search resumes one character after the replaced position, so it moves on even
            // though the new text also begins with a quote.
            for (auto at = src.find(quoted); at != std::string::npos; at = src.find(quoted, at + 1))
                src.replace(at, quoted.size(), "\"" + to + "\"");
        }
        // Both output streams go into one string in the order they arrive, so println, which
        // writes to standard error, is caught along with fmt.Println.
        std::string out;
        goi::InterpreterOptions o;
        o.stdout = [&out](std::string_view s) { out += s; };
        o.stderr = [&out](std::string_view s) { out += s; };
        // A new interpreter for each run, so no package state passes from one script to the next.
        auto in = goi::NewInterpreter(o);
        // The standard packages and this project's symbols are both needed: the scripts import
        // context and fmt as well as tfexec.
        EXPECT_TRUE(in->AddSymbols(goi::builtin_symbols()).ok());
        EXPECT_TRUE(in->AddSymbols(init_symbols()).ok());
        // A script that hangs is ended after 60 seconds, well above the longest wait a test here
        // asks for.
        auto r = in->EvalText(std::chrono::steady_clock::now() + 60s, src);
        return {r.error, out};
    }

    // Set in SetUp and removed with its content in TearDown; what a test needs from it must be
    // read before the body ends.
    fs::path m_dir;
};

// One script calls the commands in turn, and the test then compares two things: what the script
// printed, which covers results and error texts, and the command lines recorded, which cover the
// flags. The last calls of the script are meant to be rejected, so they show up in the output but
// add no command line.
TEST_F(TfexecScript, EachCommandRunsWithTheFlagsOfItsOptions) {
    auto [err, out] = run(R"(package main

import (
	"bytes"
	"context"
	"fmt"

	"github.com/hashicorp/terraform-exec/tfexec"
)

func check(err error) {
	if err != nil {
		panic(err)
	}
}

func main() {
	ctx := context.Background()
	tf, err := tfexec.NewTerraform("DIR", "TF")
	check(err)
	v, providers, err := tf.Version(ctx, false)
	fmt.Println(v, providers["registry.terraform.io/hashicorp/null"].String(), err)
	check(tf.Init(ctx, tfexec.Upgrade(true), tfexec.BackendConfig("a=1"), tfexec.BackendConfig("b=2"),
		tfexec.Reconfigure(true), tfexec.Dir("sub")))
	changes, err := tf.Plan(ctx, tfexec.Var("region=eu"), tfexec.Out("p.tfplan"), tfexec.Target("null_resource.web"),
		tfexec.Parallelism(3), tfexec.Refresh(false), tfexec.Lock(false))
	fmt.Println(changes, err)
	check(tf.Apply(ctx, tfexec.DirOrPlan("p.tfplan"), tfexec.Backup("b.tfstate"), tfexec.Replace("null_resource.web"),
		tfexec.LockTimeout("5s")))
	check(tf.Destroy(ctx, tfexec.VarFile("x.tfvars"), tfexec.State("s.tfstate")))
	check(tf.Import(ctx, "null_resource.web", "4321", tfexec.Config("cfg"), tfexec.AllowMissingConfig(true)))
	check(tf.Refresh(ctx, tfexec.Target("x"), tfexec.DisableBackup()))
	check(tf.Get(ctx, tfexec.Update(true)))
	check(tf.ForceUnlock(ctx, "lock-1"))
	check(tf.StateMv(ctx, "a.b", "a.c", tfexec.DryRun(true), tfexec.BackupOut("bo")))
	check(tf.StateRm(ctx, "a.c"))
	check(tf.StatePush(ctx, "s.json", tfexec.Force(true)))
	state, err := tf.StatePull(ctx)
	fmt.Printf("%q %v\n", state, err)
	check(tf.Taint(ctx, "a.b", tfexec.AllowMissing(true)))
	check(tf.Untaint(ctx, "a.b", tfexec.State("s")))
	check(tf.WorkspaceNew(ctx, "qa", tfexec.CopyState("c.tfstate"), tfexec.LockTimeout("3s")))
	check(tf.WorkspaceSelect(ctx, "qa"))
	check(tf.WorkspaceDelete(ctx, "qa", tfexec.Force(true), tfexec.Lock(false)))
	names, current, err := tf.WorkspaceList(ctx)
	fmt.Println(names, len(names), current, err)
	ws, err := tf.WorkspaceShow(ctx)
	fmt.Printf("%q %v\n", ws, err)
	g, err := tf.Graph(ctx, tfexec.GraphType("plan"), tfexec.DrawCycles(true))
	fmt.Printf("%q %v\n", g, err)
	formatted, err := tf.FormatString(ctx, "a  =  1\n")
	fmt.Printf("%q %v\n", formatted, err)
	ok, files, err := tf.FormatCheck(ctx, tfexec.Recursive(true), tfexec.Dir("mods"))
	fmt.Println(ok, files, err)
	check(tf.FormatWrite(ctx))
	check(tf.ProvidersLock(ctx, tfexec.Platform("linux_amd64"), tfexec.Platform("darwin_arm64"),
		tfexec.Provider("hashicorp/null")))
	check(tf.ProvidersMirror(ctx, "mirror", tfexec.LockFile(false)))
	var jsonOut, testOut bytes.Buffer
	check(tf.ApplyJSON(ctx, &jsonOut))
	check(tf.Test(ctx, &testOut, tfexec.TestsDirectory("tests")))
	fmt.Printf("%q %q\n", jsonOut.String(), testOut.String())
	raw, err := tf.ShowPlanFileRaw(ctx, "p.tfplan")
	fmt.Printf("%q %v\n", raw, err)
	var opt tfexec.PlanOption = tfexec.GenerateConfigOut("gen.tf")
	var w bytes.Buffer
	changes, err = tf.PlanJSON(ctx, &w, opt, tfexec.Destroy(true), tfexec.RefreshOnly(true))
	fmt.Printf("%v %v %q\n", changes, err, w.String())
	seq, err := tf.QueryJSON(ctx, tfexec.Var("a=1"), tfexec.Dir("q"))
	check(err)
	seq(func(m tfexec.NextMessage) bool {
		fmt.Printf("%+v %v\n", m.Msg, m.Err)
		return true
	})
	n := 0
	seq(func(tfexec.NextMessage) bool { n++; return false })
	fmt.Println(n)
	check(tf.Init(ctx, tfexec.Backend(false), tfexec.Get(false), tfexec.ForceCopy(true), tfexec.FromModule("m"),
		tfexec.PluginDir("p1"), tfexec.PluginDir("p2")))
	check(tf.ProvidersLock(ctx, tfexec.FSMirror("fs"), tfexec.NetMirror("https://mirror")))
	_, err = tf.Graph(ctx, tfexec.GraphPlan("p.tfplan"))
	check(err)
	check(tf.Apply(ctx, tfexec.StateOut("so"), tfexec.State("si"), tfexec.VarFile("a.tfvars"), tfexec.Var("x=1"), tfexec.Var("y=2")))
	fmt.Println(tf.Apply(ctx, tfexec.AllowDeferral(true)))
	fmt.Println(tf.Init(ctx, tfexec.GetPlugins(true)))
	fmt.Println(tf.Plan(ctx, tfexec.RefreshOnly(true), tfexec.Refresh(false)))
	fmt.Println(tf.ProvidersMirror(ctx, ""))
	fmt.Println(tf.FormatWrite(ctx, tfexec.Dir("-")))
	fmt.Println(tf.ExecPath() == "TF", tf.WorkingDir() == "DIR")
}
)");
    // Stops here if the script failed, since the comparisons below would only repeat that failure.
    // The output so far shows how far it got before the panic.
    ASSERT_EQ(err, "") << out;
    // The lines follow the script's prints. The first walk over the query sequence gives two
    // decoded messages and then "<nil> <nil>", the closing message of a run without error. The
    // second walk returns false at once, so its counter prints 1. After it come five rejected
    // calls with their texts, and "true true" for the two path getters.
    EXPECT_EQ(out,
              "1.14.0 3.2.1 <nil>\n"
              "false <nil>\n"
              "\"{\\\"version\\\":4,\\\"serial\\\":3}\\n\" <nil>\n"
              "[default dev prod] 3 dev <nil>\n"
              "\"dev\" <nil>\n"
              "\"digraph {\\n}\\n\" <nil>\n"
              "\"a = 1\\n\" <nil>\n"
              "true [] <nil>\n"
              "\"{\\\"@level\\\":\\\"info\\\",\\\"@message\\\":\\\"Apply "
              "complete!\\\",\\\"type\\\":\\\"change_summary\\\"}\\n\" "
              "\"{\\\"@level\\\":\\\"info\\\",\\\"@message\\\":\\\"Success! 1 passed, 0 "
              "failed.\\\",\\\"type\\\":\\\"test_summary\\\"}\\n\"\n"
              "\"Terraform will perform the following actions:\\n  # null_resource.web will be "
              "created\\n\" <nil>\n"
              "false <nil> \"{\\\"@level\\\":\\\"info\\\",\\\"@message\\\":\\\"Terraform "
              "1.14.0\\\",\\\"type\\\":\\\"version\\\"}\\n\"\n"
              "&{Level:info Message:Terraform 1.14.0 Module:terraform.ui "
              "Timestamp:2026-01-02T03:04:05Z Type:version} <nil>\n"
              "&{Level:info Message:list.null.all: found 2 results Module:terraform.ui "
              "Timestamp:2026-01-02T03:04:06Z Type:list_complete} <nil>\n"
              "<nil> <nil>\n"
              "1\n"
              "-allow-deferral is only available in experimental Terraform builds\n"
              "-lock, -lock-timeout, -verify-plugins, and -get-plugins options are no longer "
              "available as of "
              "Terraform 0.15: unexpected version 1.14.0 (min: -, max: 0.15.0)\n"
              "false you cannot set refresh to false with refresh-only\n"
              "targetDir argument needs to be set\n"
              "a path of \"-\" is not supported for this method, please use FormatString\n"
              "true true\n");
    // Flags come in the order of the runner, not of the script: Plan is given Var first, yet "-var
    // region=eu" stands last. Defaults are written out when an option is missing, as with
    // -parallelism=10 for apply, while repeated options such as the two BackendConfig values keep
    // their order. "version -json" appears once although later calls are checked against the
    // version, so the answer is reused.
    std::vector<std::string> want = {
        "version -json",
        "init -no-color -input=false -backend=true -get=true -upgrade=true -reconfigure "
        "-backend-config=a=1 "
        "-backend-config=b=2 sub",
        "plan -no-color -input=false -detailed-exitcode -lock-timeout=0s -out=p.tfplan -lock=false "
        "-parallelism=3 "
        "-refresh=false -target=null_resource.web -var region=eu",
        "apply -no-color -auto-approve -input=false -backup=b.tfstate -lock-timeout=5s -lock=true "
        "-parallelism=10 "
        "-refresh=true -replace=null_resource.web p.tfplan",
        "destroy -no-color -auto-approve -input=false -lock-timeout=0s -state=s.tfstate "
        "-var-file=x.tfvars -lock=true "
        "-parallelism=10 -refresh=true",
        "import -no-color -input=false -config=cfg -lock-timeout=0s -lock=true "
        "-allow-missing-config "
        "null_resource.web 4321",
        "refresh -no-color -input=false -backup=- -lock-timeout=0s -lock=true -target=x",
        "get -no-color -update=true",
        "force-unlock -no-color -force lock-1",
        "state mv -no-color -backup-out=bo -lock-timeout=0s -lock=true -dry-run a.b a.c",
        "state rm -no-color -lock-timeout=0s -lock=true a.c",
        "state push -force -lock=false -lock-timeout=0s s.json",
        "state pull",
        "taint -no-color -lock=true -allow-missing a.b",
        "untaint -no-color -state=s -lock=true a.b",
        "workspace new -no-color -lock-timeout=3s -state=c.tfstate qa",
        "workspace select -no-color qa",
        "workspace delete -no-color -force -lock=false qa",
        "workspace list -no-color",
        "workspace show -no-color",
        "graph -draw-cycles -type=plan",
        "fmt -no-color -",
        "fmt -no-color -write=false -list=true -diff=false -check=true -recursive mods",
        "fmt -no-color -write=true -list=false -diff=false",
        "providers lock -platform=linux_amd64 -platform=darwin_arm64 hashicorp/null",
        "providers mirror -lock-file=false mirror",
        "apply -no-color -auto-approve -input=false -lock=true -parallelism=10 -refresh=true -json",
        "test -json",
        "show -no-color p.tfplan",
        "plan -no-color -input=false -detailed-exitcode -generate-config-out=gen.tf "
        "-lock-timeout=0s -lock=true "
        "-parallelism=10 -refresh=true -refresh-only -destroy -json",
        "query -no-color -var a=1 -json q",
        "init -no-color -input=false -from-module=m -backend=false -get=false -upgrade=false "
        "-force-copy "
        "-plugin-dir=p1 -plugin-dir=p2",
        "providers lock -fs-mirror=fs -net-mirror=https://mirror",
        "graph -plan=p.tfplan",
        "apply -no-color -auto-approve -input=false -state=si -state-out=so -var-file=a.tfvars "
        "-lock=true "
        "-parallelism=10 -refresh=true -var x=1 -var y=2",
    };
    // Whole lists are compared, so a missing, extra or reordered command fails the test. That also
    // proves the five rejected calls started nothing, for the list ends with the last successful
    // apply.
    EXPECT_EQ(calls(), want);
}

// Reads fields at several depths of each record, so a wrong field name or type in the decoding
// shows up as a wrong value or a failed script.
TEST_F(TfexecScript, JsonAnswersDecodeIntoTheirRecords) {
    auto [err, out] = run(R"(package main

import (
	"context"
	"encoding/json"
	"fmt"

	"github.com/hashicorp/terraform-exec/tfexec"
)

func main() {
	ctx := context.Background()
	tf, _ := tfexec.NewTerraform("DIR", "TF")
	outputs, err := tf.Output(ctx, tfexec.State("s.tfstate"))
	fmt.Println(len(outputs), outputs["port"].Sensitive, string(outputs["port"].Value), string(outputs["name"].Type), err)
	var meta tfexec.OutputMeta = outputs["name"]
	b, _ := json.Marshal(meta)
	fmt.Println(string(b))

	st, err := tf.Show(ctx)
	r := st.Values.RootModule.Resources[0]
	fmt.Println(st.FormatVersion, st.TerraformVersion, r.Address, r.Mode, r.AttributeValues["id"], err)
	port := st.Values.Outputs["port"].Value
	fmt.Printf("%T %v\n", port, port)
	st, err = tf.ShowStateFile(ctx, "other.tfstate", tfexec.JSONNumber(false))
	port = st.Values.Outputs["port"].Value
	fmt.Printf("%T %v %v\n", port, port, err)
	plan, err := tf.ShowPlanFile(ctx, "p.tfplan")
	rc := plan.ResourceChanges[0]
	fmt.Println(plan.FormatVersion, rc.Address, rc.Change.Actions, len(rc.Change.Actions), plan.Variables["region"].Value, plan.Errored, err)

	vo, err := tf.Validate(ctx)
	fmt.Println(vo.Valid, vo.ErrorCount, vo.Diagnostics[0].Severity, vo.Diagnostics[0].Summary, err)
	ps, err := tf.ProvidersSchema(ctx)
	id := ps.Schemas["registry.terraform.io/hashicorp/null"].ResourceSchemas["null_resource"].Block.Attributes["id"]
	fmt.Println(id.Computed, id.Required, id.Description, err)
	mf, err := tf.MetadataFunctions(ctx)
	fmt.Println(mf.FormatVersion, mf.Signatures["abs"].Parameters[0].Name, mf.Signatures["abs"].Description, err)

	_, err = tf.ShowStateFile(ctx, "")
	fmt.Println(err)
	_, err = tf.ShowPlanFile(ctx, "")
	fmt.Println(err)
}
)");
    ASSERT_EQ(err, "") << out;
    // The same port is printed twice: Show gives json.Number by default, and ShowStateFile with
    // JSONNumber(false) gives float64. The output's type prints with its quotes because it is kept
    // as raw JSON. Validate reports false with one diagnostic and a nil error, as an invalid
    // configuration is an answer and not a failure.
    EXPECT_EQ(out,
              "2 true 8080 \"string\" <nil>\n"
              "{\"sensitive\":false,\"type\":\"string\",\"value\":\"web\"}\n"
              "1.0 1.14.0 null_resource.web managed 4321 <nil>\n"
              "json.Number 8080\n"
              "float64 8080 <nil>\n"
              "1.2 null_resource.web [create] 1 eu-west-1 false <nil>\n"
              "false 1 error Unsupported argument <nil>\n"
              "true false This is set to a random value at create time. <nil>\n"
              "1.0 num Returns the absolute value. <nil>\n"
              "statePath cannot be blank: use Show() if not passing statePath\n"
              "planPath cannot be blank: use Show() if not passing planPath\n");
    // "version -json" comes second because Output runs without asking for the version; Show is the
    // first that needs it, and later commands use the known answer. The two calls with a blank
    // path are refused before a process starts, so they have no line here.
    std::vector<std::string> want = {"output -no-color -json -state=s.tfstate",
                                     "version -json",
                                     "show -json -no-color",
                                     "show -json -no-color other.tfstate",
                                     "show -json -no-color p.tfplan",
                                     "validate -no-color -json",
                                     "providers schema -json -no-color",
                                     "metadata functions -json"};
    // The order matters in this comparison too, as it shows when the version was asked for.
    EXPECT_EQ(calls(), want);
}

// Covers the forms an error can take: plain text, one of the package's types bare, such a type
// wrapped under a prefix, an exit error with its code, and the context's own error. The scripts
// test them as Go code would, with errors.As, errors.Is and ==.
TEST_F(TfexecScript, ErrorsAreThePackagesValuesWithTheirTexts) {
    touch("version", "0.14.2");
    auto [err, out] = run(R"(package main

import (
	"context"
	"errors"
	"fmt"
	"os"
	"path/filepath"
	"time"

	"github.com/hashicorp/terraform-exec/tfexec"
)

// mark creates or removes one of the stand-in's switch files.
func mark(name string, on bool) {
	path := filepath.Join(filepath.Dir("TF"), name)
	if on {
		os.WriteFile(path, nil, 0o644)
	} else {
		os.Remove(path)
	}
}

func main() {
	ctx := context.Background()
	_, err := tfexec.NewTerraform("", "TF")
	fmt.Println(err)
	_, err = tfexec.NewTerraform(filepath.Join("DIR", "missing"), "TF")
	fmt.Println(err)
	_, err = tfexec.NewTerraform("DIR", "")
	var nsb *tfexec.ErrNoSuitableBinary
	fmt.Println(errors.As(err, &nsb), errors.Unwrap(err))

	tf, _ := tfexec.NewTerraform("DIR", "TF")
	err = tf.SetEnv(map[string]string{"HOME": "/h", "TF_LOG": "debug"})
	var manual *tfexec.ErrManualEnvVar
	fmt.Println(err, errors.As(err, &manual), manual.Name)

	// Version gates: *ErrVersionMismatch, wrapped under the command's text.
	err = tf.ApplyJSON(ctx, nil)
	var mismatch *tfexec.ErrVersionMismatch
	fmt.Println(err)
	fmt.Println(errors.As(err, &mismatch), mismatch.MinInclusive, mismatch.MaxExclusive, mismatch.Actual)
	fmt.Println(tf.Upgrade013(ctx))
	fmt.Println(tf.SetLog("DEBUG"))
	fmt.Println(tf.ForceUnlock(ctx, "id", tfexec.Dir("d")))

	// A failed run: the exit error wrapped with Terraform's standard error.
	mark("fail", true)
	err = tf.Get(ctx)
	fmt.Printf("%q\n", err.Error())
	var coder interface{ ExitCode() int }
	fmt.Println(errors.As(err, &coder), coder.ExitCode())
	mark("fail", false)

	// The context ends the run: SIGINT, then the context's errors.
	mark("slow", true)
	ctx2, cancel := context.WithTimeout(ctx, 300*time.Millisecond)
	defer cancel()
	start := time.Now()
	err = tf.Apply(ctx2)
	fmt.Printf("%q %v %v %v\n", err.Error(), errors.Is(err, context.DeadlineExceeded), errors.Is(err, context.Canceled),
		time.Since(start) < 20*time.Second)
	// Ended before the start: ctx.Err() itself, nothing runs.
	err = tf.Apply(ctx2)
	fmt.Println(err, err == context.DeadlineExceeded)
}
)");
    // The script expects many errors and prints them; an error here means it panicked or did not
    // compile.
    ASSERT_EQ(err, "") << out;
    // Two of the texts contain the work directory, so the expected output is put together at run
    // time.
    const std::string dir = (m_dir / "work").string();
    // "true 0.15.3 - 0.14.2" shows the fields of the mismatch found inside the wrapped error, with
    // "-" for the absent upper bound. SetLog gives the same kind of error without a prefix. The
    // interrupted Apply keeps the text "exit status 1" but matches both context errors; the one
    // after it, with the context already over, is DeadlineExceeded itself, so == holds.
    EXPECT_EQ(out,
              "Terraform cannot be initialised with empty workdir\n"
              "error initialising Terraform with workdir " +
                  dir + "/missing: stat " + dir +
                  "/missing: no such file or directory\n"
                  "true NewTerraform: please supply the path to a Terraform executable using "
                  "execPath, e.g. using "
                  "the github.com/hashicorp/hc-install module.\n"
                  "manual setting of env var \"TF_LOG\" detected true TF_LOG\n"
                  "terraform apply -json was added in 0.15.3: unexpected version 0.14.2 (min: "
                  "0.15.3, max: -)\n"
                  "true 0.15.3 - 0.14.2\n"
                  "terraform 0.13upgrade is only supported in 0.13 releases: unexpected version "
                  "0.14.2 (min: "
                  "0.13.0, max: 0.14.0)\n"
                  "unexpected version 0.14.2 (min: 0.15.0, max: -)\n"
                  "<nil>\n"
                  "\"exit status 1\\nError: Inconsistent dependency lock file\\n\"\n"
                  "true 1\n"
                  "\"exit status 1\" true true true\n"
                  "context deadline exceeded true\n");
    // ForceUnlock with a Dir before 0.15 passes it on.
    std::vector<std::string> want = {
        "version -json", "force-unlock -no-color -force id d", "get -no-color -update=false",
        "apply -no-color -auto-approve -input=false -lock=true -parallelism=10 -refresh=true"};
    // Apply is called twice with the same context but listed once, since the second call ends
    // before a process starts. The version gates leave no line either: ApplyJSON and Upgrade013
    // are absent. The failed get is listed, because it did run.
    EXPECT_EQ(calls(), want);
}

// Checks the helpers for environment maps first, then what the setters put into a child's
// environment. Plan runs last and is the one command given Reattach, so the values read back below
// must include its settings.
TEST_F(TfexecScript, TheEnvironmentEachCommandGets) {
    auto [err, out] = run(R"(package main

import (
	"context"
	"fmt"
	"os"

	"github.com/hashicorp/terraform-exec/tfexec"
)

type logger struct{ lines []string }

func (l *logger) Printf(format string, v ...interface{}) { l.lines = append(l.lines, fmt.Sprintf(format, v...)) }

func main() {
	env := map[string]string{"TF_VAR_region": "eu", "TF_CLI_ARGS_plan": "-x", "HOME": "/h", "TF_WORKSPACE": "w"}
	prohibited := map[string]bool{}
	for _, k := range tfexec.ProhibitedEnv(env) {
		prohibited[k] = true
	}
	fmt.Println(prohibited, tfexec.ProhibitedEnv(map[string]string{"A": "1"}) == nil)
	clean := tfexec.CleanEnv(env)
	fmt.Println(len(env), len(clean), clean["HOME"])

	tf, _ := tfexec.NewTerraform("DIR", "TF")
	fmt.Println(tf.SetEnv(map[string]string{"FOO": "bar", "PATH": "/usr/bin:/bin"}))
	fmt.Println(tf.SetAppendUserAgent("corvane-job"), tf.SetDisablePluginTLS(true), tf.SetLogPath("tf.log"))
	// The script's own standard output as the child's (beside what the
	// method reads).
	tf.SetStdout(os.Stdout)
	pulled, err := tf.StatePull(context.Background())
	fmt.Printf("%q %v\n", pulled, err)
	tf.SetStdout(nil)
	var l logger
	tf.SetLogger(&l)
	info := tfexec.ReattachInfo{"registry.terraform.io/hashicorp/null": {Protocol: "grpc", ProtocolVersion: 6, Pid: 42,
		Test: true, Addr: tfexec.ReattachConfigAddr{Network: "unix", String: "/tmp/p.sock"}}}
	_, err = tf.Plan(context.Background(), tfexec.Reattach(info))
	fmt.Println(err, len(l.lines), l.lines[len(l.lines)-1] != "")
}
)");
    // Needed before reading the environment: a script that stopped early may not have reached the
    // Plan whose environment is checked.
    ASSERT_EQ(err, "") << out;
    // The prohibited names are gathered in a map because their order is not fixed, and fmt prints
    // maps sorted by key. "1 1 /h" shows that CleanEnv edits the map it is given: of 4 entries 3
    // are prohibited, and both lengths read 1 afterwards. The state appears twice, once written by
    // the child to the script's standard output and once as the method's result. The logger was
    // set after that, so it holds one line, from Plan.
    EXPECT_EQ(out,
              "map[TF_CLI_ARGS_plan:true TF_VAR_region:true TF_WORKSPACE:true] true\n"
              "1 1 /h\n"
              "<nil>\n"
              "<nil> <nil> <nil>\n"
              "{\"version\":4,\"serial\":3}\n"
              "\"{\\\"version\\\":4,\\\"serial\\\":3}\\n\" <nil>\n"
              "<nil> 1 true\n");
    // Read once into a local copy. Indexing it adds an empty entry for a missing name, so absence
    // is tested with count instead.
    auto e = env();
    EXPECT_EQ(e["FOO"], "bar");
    EXPECT_EQ(e.count("HOME"), 0u);  // SetEnv replaced the process's environment
    // The script's text goes in front and the package's own agent string follows after a space.
    EXPECT_EQ(e["TF_APPEND_USER_AGENT"], "corvane-job HashiCorp-terraform-exec/0.25.2");
    EXPECT_EQ(e["TF_DISABLE_PLUGIN_TLS"], "1");
    // The script sets a log path but no level, so this value comes from the runner.
    EXPECT_EQ(e["TF_LOG"], "TRACE");
    EXPECT_EQ(e["TF_LOG_PATH"], "tf.log");
    EXPECT_EQ(e["TF_IN_AUTOMATION"], "1");
    // The reattach map is passed as compact JSON with the Go field names as keys and the address
    // as a nested object.
    EXPECT_EQ(e["TF_REATTACH_PROVIDERS"],
              "{\"registry.terraform.io/hashicorp/"
              "null\":{\"Protocol\":\"grpc\",\"ProtocolVersion\":6,\"Pid\":42,"
              "\"Test\":true,\"Addr\":{\"Network\":\"unix\",\"String\":\"/tmp/p.sock\"}}}");
}

// Two halves: assignments that must be accepted, and programs that must be refused. The first
// guards against option interfaces that are too narrow, the second against ones that are too wide.
TEST_F(TfexecScript, TheCheckerAcceptsOnlyThePackagesOwnOptions) {
    // The declared types are the test. Lock is assigned to an ApplyOption, a PlanOption and its
    // own pointer type, so one option serves several commands. ReattachInfo and NextMessage are
    // used without a value to check that their zero forms compare equal to nil where Go says so.
    auto [ok_err, ok_out] = run(R"(package main

import "github.com/hashicorp/terraform-exec/tfexec"

var (
	a tfexec.ApplyOption  = tfexec.Lock(true)
	b tfexec.PlanOption   = tfexec.Lock(false)
	c tfexec.ShowOption   = tfexec.Reattach(nil)
	d *tfexec.LockOption  = tfexec.Lock(true)
	e tfexec.InitOption   = tfexec.Dir("x")
	f *tfexec.BackupOption = tfexec.DisableBackup()
	g tfexec.ReattachInfo
	h tfexec.NextMessage
)

func main() { println(a != nil, b != nil, c != nil, d != nil, e != nil, f != nil, g == nil, h.Msg == nil) }
)");
    EXPECT_EQ(ok_err, "") << ok_out;
    // println writes to standard error, which run() collects in the same string; eight comparisons
    // give eight times true.
    EXPECT_EQ(ok_out, "true true true true true true true true\n");
    // These programs name no placeholder; the first passes its paths directly, and the other three
    // have an empty main, so an error there can only come from the declarations.
    for (const char* bad : {
             // An option of another command.
             "package main\nimport (\"context\"; \"github.com/hashicorp/terraform-exec/tfexec\")\n"
             "func main() { tf, _ := tfexec.NewTerraform(\"/\", \"/bin/true\"); "
             "tf.Graph(context.Background(), tfexec.Lock(true)) }\n",
             // No option implements StatePullOption.
             "package main\nimport \"github.com/hashicorp/terraform-exec/tfexec\"\nvar o "
             "tfexec.StatePullOption = tfexec.Reattach(nil)\nfunc main() {}\n",
             // A script type cannot implement an option interface.
             "package main\nimport \"github.com/hashicorp/terraform-exec/tfexec\"\ntype mine "
             "struct{}\nvar o tfexec.ApplyOption = mine{}\nfunc main() {}\n",
             // Unexported names stay hidden.
             "package main\nimport \"github.com/hashicorp/terraform-exec/tfexec\"\nvar c "
             "tfexec.applyConfig\nfunc main() {}\n",
         }) {
        // A new interpreter takes each program, so one refusal cannot affect the next.
        auto [err, out] = run(bad);
        // Only the presence of an error is required, not its wording. The source is printed on
        // failure because the loop would not show otherwise which program was accepted.
        EXPECT_NE(err, "") << bad;
    }
}

}  // namespace
}  // namespace corvane::symbols
