// The Terraform driver against a fake `terraform` (a shell script the test
// writes) that records its arguments and environment and answers as
// Terraform does: version texts, JSON for output/show/validate, exit codes.
#include "pkg/symbols/tfexec.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "interp/runtime/test_types.h"

namespace corvane::symbols::tfexec {
namespace {

namespace fs = std::filesystem;

// Files beside the script steer it and record its runs. It overwrites last_args and last_env on
// each run but appends to log, and does so before it looks at fail, so failing runs are recorded
// too. The fail check comes before the case, so even version fails once that file exists. The
// files nojson, plan_exit, unformatted and slow change single commands. The slow apply uses exec,
// so sleep takes over the shell's process and a signal sent to that process reaches it directly.
constexpr const char* kFake = R"(#!/bin/sh
d=$(dirname "$0")
printf '%s\n' "$@" > "$d/last_args"
env > "$d/last_env"
echo "$1 $2" >> "$d/log"
v=$(cat "$d/version")
if [ -e "$d/fail" ]; then echo "Error: boom" >&2; exit 1; fi
case "$1" in
version)
  if [ "$2" = "-json" ] && [ ! -e "$d/nojson" ]; then
    printf '{"terraform_version":"%s","platform":"linux_amd64","provider_selections":{"registry.terraform.io/hashicorp/null":"3.2.1"},"terraform_outdated":false}\n' "$v"
  else
    printf 'Terraform v%s\n+ provider registry.terraform.io/hashicorp/null v3.1.0\n' "$v"
  fi ;;
output) echo '{"name":{"sensitive":false,"type":"string","value":"web"},"port":{"sensitive":true,"type":"number","value":8080}}' ;;
show) echo '{"format_version":"1.0","terraform_version":"'"$v"'","values":{}}' ;;
validate) echo '{"format_version":"1.0","valid":false,"error_count":1}'; exit 1 ;;
plan) exit $(cat "$d/plan_exit" 2>/dev/null || echo 0) ;;
fmt)
  if [ "$2" = "-" ] || [ "$3" = "-" ]; then tr a-z A-Z; exit 0; fi
  if [ -e "$d/unformatted" ]; then printf 'main.tf\n\nvars.tf\n'; exit 3; fi ;;
workspace)
  case "$2" in list) printf '  default\n* dev\n  prod\n' ;; show) printf 'dev\n' ;; esac ;;
graph) echo 'digraph {}' ;;
metadata) echo '{"format_version":"1.0","function_signatures":{}}' ;;
apply) if [ -e "$d/slow" ]; then exec sleep 30; fi ;;
esac
exit 0
)";

// Gives each test its own directory holding the fake program, its steering files and an empty work
// directory. A test sets the scene with set_version and touch, runs a driver from make, then reads
// back what the script recorded.
class Tfexec : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps concurrent test processes apart, and the test name keeps tests
        // within one process apart.
        m_dir = fs::temp_directory_path() /
                ("tbx-tf-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a run that died before TearDown may have left a directory of
        // this name. A stale switch file in it, such as fail, would change the script's answers.
        fs::remove_all(m_dir);
        // Creates m_dir as well, as the parent of work, so it has to come before the first file is
        // written.
        fs::create_directories(m_dir / "work");
        { std::ofstream(m_dir / "terraform") << kFake; }
        // A new file is not executable by default, and the driver has to run this one. The stream
        // above sits in a statement of its own, so the script is written out and closed by now.
        fs::permissions(m_dir / "terraform", fs::perms::owner_all);
        set_version("1.5.7");
    }
    // The framework calls this even after a fatal assertion has ended the test body early, so the
    // directory goes away in that case too.
    void TearDown() override { fs::remove_all(m_dir); }

    // The script reads this file on each run, but a driver that has already asked for the version
    // keeps the old answer. To see a change, a test needs a driver that has not asked yet.
    void set_version(const std::string& v) { std::ofstream(m_dir / "version") << v; }
    // The switches are tested for existence only, so empty content is enough for them; plan_exit
    // is the one whose content counts. No helper removes a switch, so it stays on until the test
    // ends.
    void touch(const char* name, const std::string& content = "") {
        std::ofstream(m_dir / name) << content;
    }
    // Uses EXPECT because the ASSERT macros return without a value and do not compile in a
    // function with a result. The test therefore carries on after a failed construction, with the
    // failure already reported.
    Terraform* make() {
        auto [tf, f] = NewTerraform((m_dir / "work").string(), (m_dir / "terraform").string());
        EXPECT_TRUE(f.ok()) << f.message;
        return tf;
    }
    // A file that does not exist yields an empty string, not an error, so a script that never ran
    // shows up as a mismatch in the comparison that follows.
    std::string slurp(const char* name) {
        std::ifstream in(m_dir / name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The last command line, arguments joined by single spaces.
    std::string last_args() {
        // The script prints one argument per line. After joining, a space inside an argument looks
        // like a separator: "-var", "a=b c" and "d" come out as "-var a=b c d".
        std::string s = slurp("last_args"), out;
        std::istringstream in(s);
        for (std::string line; std::getline(in, line);) out += (out.empty() ? "" : " ") + line;
        return out;
    }
    // Splits each line at its first '=', so values may contain more of them. A variable set to
    // nothing gets an entry with an empty value, while an unset one has no entry. Lines without
    // '=' are dropped, so a value that spans lines is cut to its first.
    std::map<std::string, std::string> last_env() {
        std::map<std::string, std::string> env;
        std::istringstream in(slurp("last_env"));
        for (std::string line; std::getline(in, line);) {
            auto eq = line.find('=');
            if (eq != std::string::npos) env[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return env;
    }

    fs::path m_dir;
};

// Options as a command takes them.
std::vector<const Option*> opts(std::initializer_list<const Option*> o) { return o; }

// Each bad call has one wrong argument and one usable one, which ties the message to a single
// cause: /bin/true goes with the bad directories, and /tmp with the empty program path.
TEST_F(Tfexec, NewTerraformChecksItsArguments) {
    auto [a, fa] = NewTerraform("", "/bin/true");
    EXPECT_EQ(fa.message, "Terraform cannot be initialised with empty workdir");
    auto [b, fb] = NewTerraform("/nonexistent", "/bin/true");
    EXPECT_EQ(fb.message,
              "error initialising Terraform with workdir /nonexistent: stat /nonexistent: no such "
              "file or directory");
    auto [c, fc] = NewTerraform("/tmp", "");
    EXPECT_EQ(fc.kind, Failure::Kind::NoSuitableBinary);
    EXPECT_EQ(
        fc.message,
        "no suitable terraform binary could be found: NewTerraform: please supply the path to a "
        "Terraform executable using execPath, e.g. using the github.com/hashicorp/hc-install "
        "module.");
    // The counterpart with good arguments: both paths must come back just as they were given.
    Terraform* tf = make();
    EXPECT_EQ(tf->WorkingDir().str(), (m_dir / "work").string());
    EXPECT_EQ(tf->ExecPath().str(), (m_dir / "terraform").string());
}

// Runs the commands one by one against the fake and compares the full command line, which pins the
// order of the flags as well as their presence. The rows named "defaults" show which flags are
// passed with no options at all.
TEST_F(Tfexec, CommandLinesOfEachOption) {
    // All rows share this driver and so one version, which has to lie within the limits of every
    // command and option in the table.
    set_version("1.10.2");
    Terraform* tf = make();
    // Rows of different methods fit one signature by reducing each result to its Failure; methods
    // that return a pair do so through std::get<1>. The lambdas refer to tf, so they must run
    // while it is in scope.
    struct Case {
        const char* what;
        std::function<Failure()> run;
        const char* args;
    } cases[] = {
        {"init defaults", [&] { return tf->Init(nullptr, {}); },
         "init -no-color -input=false -backend=true -get=true -upgrade=false"},
        {"init options",
         [&] {
             // The options are given in a mixed order on purpose. The flags come out in the
             // command's own order, for example -from-module before -upgrade, while the two
             // BackendConfig values are both kept in the order given. Dir has no flag and ends the
             // line as a bare argument.
             return tf->Init(nullptr,
                             opts({Upgrade(true), Backend(false), BackendConfig("a=1"),
                                   BackendConfig("b=2"), PluginDir("/p"), Reconfigure(true),
                                   FromModule("git::x"), ForceCopy(true), Dir("sub")}));
         },
         "init -no-color -input=false -from-module=git::x -backend=false -get=true -upgrade=true "
         "-force-copy "
         "-reconfigure -backend-config=a=1 -backend-config=b=2 -plugin-dir=/p sub"},
        {"plan defaults", [&] { return std::get<1>(tf->Plan(nullptr, {})); },
         "plan -no-color -input=false -detailed-exitcode -lock-timeout=0s -lock=true "
         "-parallelism=10 -refresh=true"},
        {"plan options",
         [&] {
             // Target repeats, one flag per option. Var is passed as two arguments, -var and then
             // its text, unlike the flags joined by '='. Lock(false) and Parallelism(3) replace
             // the defaults true and 10, while refresh keeps its default.
             return std::get<1>(tf->Plan(
                 nullptr, opts({Var("a=b c"), VarFile("x.tfvars"), Out("p.out"), Target("t1"),
                                Target("t2"), Lock(false), Parallelism(3), Destroy(true),
                                Replace("r"), State("s"), LockTimeout("5s"), Dir("d")})));
         },
         "plan -no-color -input=false -detailed-exitcode -lock-timeout=5s -out=p.out -state=s "
         "-var-file=x.tfvars "
         "-lock=false -parallelism=3 -refresh=true -replace=r -destroy -target=t1 -target=t2 -var "
         "a=b c d"},
        {"apply defaults", [&] { return tf->Apply(nullptr, {}); },
         "apply -no-color -auto-approve -input=false -lock=true -parallelism=10 -refresh=true"},
        {"apply options",
         [&] {
             // Apply passes -lock-timeout only when it is given, whereas plan passes 0s by
             // default. RefreshOnly(true) goes together with the default -refresh=true; only an
             // explicit false conflicts with it.
             return tf->Apply(nullptr,
                              opts({DisableBackup(), StateOut("so"), RefreshOnly(true), Var("v=1"),
                                    DirOrPlan("plan.out"), LockTimeout("1s")}));
         },
         "apply -no-color -auto-approve -input=false -backup=- -lock-timeout=1s -state-out=so "
         "-lock=true "
         "-parallelism=10 -refresh=true -refresh-only -var v=1 plan.out"},
        {"destroy",
         [&] {
             return tf->Destroy(nullptr, opts({Target("x"), Refresh(false), Dir("d")}));
         },
         "destroy -no-color -auto-approve -input=false -lock-timeout=0s -lock=true -parallelism=10 "
         "-refresh=false "
         "-target=x d"},
        {"destroy without lock timeout",
         [&] { return tf->Destroy(nullptr, opts({LockTimeout("")})); },
         "destroy -no-color -auto-approve -input=false -lock=true -parallelism=10 -refresh=true"},
        {"refresh",
         [&] {
             return tf->Refresh(nullptr, opts({Backup("b"), Var("k=v")}));
         },
         "refresh -no-color -input=false -backup=b -lock-timeout=0s -lock=true -var k=v"},
        {"import",
         [&] {
             // The address and the id are required arguments of the method and follow all flags,
             // in that order.
             return tf->Import(nullptr, "aws_instance.a", "i-1",
                               opts({Config("c"), AllowMissingConfig(true)}));
         },
         "import -no-color -input=false -config=c -lock-timeout=0s -lock=true "
         "-allow-missing-config aws_instance.a i-1"},
        {"output", [&] { return std::get<1>(tf->Output(nullptr, opts({State("st")}))); },
         "output -no-color -json -state=st"},
        {"show", [&] { return std::get<1>(tf->Show(nullptr, {})); }, "show -json -no-color"},
        {"show state file",
         [&] { return std::get<1>(tf->ShowStateFile(nullptr, "t.tfstate", {})); },
         "show -json -no-color t.tfstate"},
        {"show plan raw", [&] { return std::get<1>(tf->ShowPlanFileRaw(nullptr, "p.out", {})); },
         "show -no-color p.out"},
        {"get", [&] { return tf->Get(nullptr, opts({Update(true)})); },
         "get -no-color -update=true"},
        {"graph",
         [&] {
             // On this version the plan file goes into a -plan= flag. On 0.14.0 the same option
             // yields a bare argument, which the version gate test checks.
             return std::get<1>(
                 tf->Graph(nullptr, opts({GraphPlan("p"), DrawCycles(true), GraphType("plan")})));
         },
         "graph -plan=p -draw-cycles -type=plan"},
        {"fmt write",
         [&] {
             return tf->FormatWrite(nullptr, opts({Recursive(true), Dir("m")}));
         },
         "fmt -no-color -write=true -list=false -diff=false -recursive m"},
        {"state push", [&] { return tf->StatePush(nullptr, "s.json", opts({Force(true)})); },
         "state push -force -lock=false -lock-timeout=0s s.json"},
        {"state mv",
         [&] {
             return tf->StateMv(nullptr, "a.b", "a.c", opts({DryRun(true), BackupOut("bo")}));
         },
         "state mv -no-color -backup-out=bo -lock-timeout=0s -lock=true -dry-run a.b a.c"},
        {"state rm", [&] { return tf->StateRm(nullptr, "a.b", {}); },
         "state rm -no-color -lock-timeout=0s -lock=true a.b"},
        {"state pull", [&] { return std::get<1>(tf->StatePull(nullptr, {})); }, "state pull"},
        {"taint", [&] { return tf->Taint(nullptr, "a.b", opts({AllowMissing(true)})); },
         "taint -no-color -lock=true -allow-missing a.b"},
        {"untaint", [&] { return tf->Untaint(nullptr, "a.b", opts({LockTimeout("2s")})); },
         "untaint -no-color -lock-timeout=2s -lock=true a.b"},
        {"force-unlock", [&] { return tf->ForceUnlock(nullptr, "lock-1", {}); },
         "force-unlock -no-color -force lock-1"},
        {"providers lock",
         [&] {
             // Platform may repeat, and each one becomes a flag. Provider becomes a bare argument,
             // so it moves behind the flags.
             return tf->ProvidersLock(
                 nullptr, opts({Platform("linux_amd64"), Platform("darwin_arm64"), FSMirror("/m"),
                                Provider("hashicorp/null")}));
         },
         "providers lock -fs-mirror=/m -platform=linux_amd64 -platform=darwin_arm64 "
         "hashicorp/null"},
        {"providers mirror",
         [&] { return tf->ProvidersMirror(nullptr, "/mirror", opts({LockFile(false)})); },
         "providers mirror -lock-file=false /mirror"},
        {"workspace new",
         [&] {
             // CopyState is named differently on the command line: its text goes out as -state=.
             return tf->WorkspaceNew(nullptr, "dev", opts({CopyState("s"), Lock(false)}));
         },
         "workspace new -no-color -lock=false -state=s dev"},
        {"workspace delete",
         [&] {
             // A lock timeout of 0s is left out here although it was given, while state rm and
             // others print that same value as their default.
             return tf->WorkspaceDelete(nullptr, "dev", opts({Force(true), LockTimeout("0s")}));
         },
         "workspace delete -no-color -force dev"},
        {"workspace select", [&] { return tf->WorkspaceSelect(nullptr, "prod", {}); },
         "workspace select -no-color prod"},
        {"test", [&] { return tf->Test(nullptr, nullptr, opts({TestsDirectory("t")})); },
         "test -json"},
    };
    // last_args holds only the latest run, so it is compared before the next row starts. EXPECT
    // lets the remaining rows run after a mismatch, and the row's label tells which one it was.
    for (auto& c : cases) {
        Failure f = c.run();
        EXPECT_TRUE(f.ok()) << c.what << ": " << f.message;
        EXPECT_EQ(last_args(), c.args) << c.what;
    }
    // The version was asked once and kept.
    std::string log = slurp("log");
    // Position 0 means the version was asked before the first command. The second search starts at
    // 1 to skip that hit, so finding nothing proves there was just one such call over the whole
    // table.
    EXPECT_EQ(log.find("version -json"), 0u);
    EXPECT_EQ(log.find("version -json", 1), std::string::npos);
}

// Checks both directions of a version limit, an old program lacking a feature and a new one that
// dropped it, along with options that are refused in combination.
TEST_F(Tfexec, VersionGatesAndOldTerraform) {
    set_version("0.14.0");
    Terraform* tf = make();
    Failure f = tf->ApplyJSON(nullptr, nullptr, {});
    EXPECT_TRUE(f.ok());  // a null writer is plain Apply
    // A non-null writer is what asks for -json output and so brings the minimum version into play.
    // The program reports 0.14.0 and the minimum is 0.15.3. The "-" in the message stands for a
    // side with no limit.
    exec::BufferWriter w;
    f = tf->ApplyJSON(nullptr, &w, {});
    EXPECT_EQ(f.kind, Failure::Kind::VersionMismatch);
    EXPECT_EQ(f.message,
              "terraform apply -json was added in 0.15.3: unexpected version 0.14.0 (min: 0.15.3, "
              "max: -)");
    // Fatal because the next line reads through the pointer.
    ASSERT_NE(f.version, nullptr);
    EXPECT_EQ(f.version->Actual.view(), "0.14.0");

    // Before 0.15 init passes the lock and plugin flags.
    ASSERT_TRUE(tf->Init(nullptr, opts({Lock(false), VerifyPlugins(false)})).ok());
    // Giving two of these flags brings out the whole group: -lock-timeout=0s and -get-plugins=true
    // appear with their defaults although the test did not set them.
    EXPECT_EQ(last_args(),
              "init -no-color -input=false -lock-timeout=0s -backend=true -get=true -upgrade=false "
              "-lock=false -get-plugins=true -verify-plugins=false");
    EXPECT_TRUE(std::get<1>(tf->Graph(nullptr, opts({GraphPlan("p")}))).ok());
    EXPECT_EQ(last_args(), "graph p");

    // The first driver has kept 0.14.0, so a new one is needed. Changing the version after make
    // still works, because the program is first asked when Init needs the answer.
    Terraform* modern = make();
    set_version("1.5.7");
    // true is the default value of Lock, and it is refused all the same: being given counts, not
    // the value. Init without these options passes on a modern version.
    f = modern->Init(nullptr, opts({Lock(true)}));
    EXPECT_EQ(f.message,
              "-lock, -lock-timeout, -verify-plugins, and -get-plugins options are no longer "
              "available as "
              "of Terraform 0.15: unexpected version 1.5.7 (min: -, max: 0.15.0)");
    f = modern->Upgrade012(nullptr, {});
    EXPECT_EQ(
        f.message,
        "terraform 0.12upgrade is only supported in 0.12 releases: unexpected version 1.5.7 (min: "
        "0.12.0, max: 0.13.0)");
    // ForceUnlock itself works on this version, so the refusal comes from the Dir option alone and
    // carries its own text instead of the version range.
    f = modern->ForceUnlock(nullptr, "id", opts({Dir("d")}));
    EXPECT_EQ(f.message, "[DIR] option was removed in Terraform v0.15.0");
    // Here the clash is between two options, not with the version. Each of them is accepted by
    // itself.
    f = modern->Apply(nullptr, opts({RefreshOnly(true), Refresh(false)}));
    EXPECT_EQ(f.message, "you cannot set refresh to false with refresh-only");

    // Without -json the plain text is read.
    touch("nojson");
    // Another new driver, since the previous one already holds an answer obtained through JSON and
    // need not run version again.
    Terraform* plain = make();
    auto [v, providers, vf] = plain->GetVersion(nullptr, false);
    ASSERT_TRUE(vf.ok()) << vf.message;
    EXPECT_EQ(v->String().view(), "1.5.7");
    ASSERT_EQ(providers.count("registry.terraform.io/hashicorp/null"), 1u);
    // The script names provider version 3.2.1 in its JSON and 3.1.0 in its plain text, so this
    // value proves which of the two replies was parsed.
    EXPECT_EQ(providers["registry.terraform.io/hashicorp/null"]->String().view(), "3.1.0");
}

// out is the full normal form and core the three numbers alone. A leading "v" is dropped, "0.12"
// is padded to 0.12.0, and 1.10.0-beta1+abc keeps both suffixes in the full form but has core
// 1.10.0.
TEST_F(Tfexec, VersionTexts) {
    struct Case {
        const char* in;
        const char* out;
        const char* core;
    } cases[] = {{"1.5.7", "1.5.7", "1.5.7"},
                 {"v1.9.0-alpha20240404", "1.9.0-alpha20240404", "1.9.0"},
                 {"1.10.0-beta1+abc", "1.10.0-beta1+abc", "1.10.0"},
                 {"0.12", "0.12.0", "0.12.0"}};
    for (auto& c : cases) {
        auto v = parse_version(c.in);
        ASSERT_TRUE(v.ok()) << c.in;
        EXPECT_EQ(v.value().String().view(), c.out);
        EXPECT_EQ(v.value().Core().view(), c.core);
    }
    // Two ways to fail: text that does not begin as a version, and a good version followed by
    // something else. The whole input has to match.
    EXPECT_FALSE(parse_version("x1").ok());
    EXPECT_FALSE(parse_version("1.2.3 junk").ok());
}

// Follows the program's output and exit status back to the returned values. Switch files are added
// along the way, so each block depends on those touched before it.
TEST_F(Tfexec, ResultsOfCommands) {
    Terraform* tf = make();
    auto [outputs, of] = tf->Output(nullptr, {});
    ASSERT_TRUE(of.ok()) << of.message;
    // Fatal because the checks below index both entries.
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].first.view(), "name");
    EXPECT_FALSE(outputs[0].second.Sensitive);
    // Value and Type hold raw JSON, not decoded values, so the quotes are part of the expected
    // text. The length is passed along because the bytes are a slice, not a terminated string.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(outputs[0].second.Value.ptr),
                          outputs[0].second.Value.len),
              "\"web\"");
    EXPECT_EQ(outputs[1].first.view(), "port");
    EXPECT_TRUE(outputs[1].second.Sensitive);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(outputs[1].second.Type.ptr),
                          outputs[1].second.Type.len),
              "\"number\"");

    // The script puts the content of the version file into this JSON, so 1.5.7 here is the value
    // from SetUp.
    auto [state, sf] = tf->Show(nullptr, {});
    ASSERT_TRUE(sf.ok()) << sf.message;
    EXPECT_EQ(state->FormatVersion.view(), "1.0");
    EXPECT_EQ(state->TerraformVersion.view(), "1.5.7");

    auto [changes, pf] = tf->Plan(nullptr, {});
    EXPECT_TRUE(pf.ok());
    EXPECT_FALSE(changes);
    // With -detailed-exitcode, status 0 means no changes and 2 means there are some; neither is a
    // failure. Status 1 is one, as the test with the fail switch shows.
    touch("plan_exit", "2");
    std::tie(changes, pf) = tf->Plan(nullptr, {});
    EXPECT_TRUE(pf.ok());
    EXPECT_TRUE(changes);

    // The script marks the current workspace as "* dev" and indents the others by two blanks.
    // Names come back without marker or blanks, and dev is both in the list and reported as
    // current.
    auto [names, current, wf] = tf->WorkspaceList(nullptr, {});
    ASSERT_TRUE(wf.ok());
    EXPECT_EQ(names, (std::vector<std::string>{"default", "dev", "prod"}));
    EXPECT_EQ(current, "dev");
    // The program prints "dev" with a newline, which is trimmed here. Graph, further down, returns
    // its output with the newline kept.
    auto [shown, wsf] = tf->WorkspaceShow(nullptr, {});
    EXPECT_EQ(shown.view(), "dev");

    // The fake formatter upper-cases its standard input. A changed result thus shows that the text
    // went in through the pipe and that the answer was read back from standard output.
    auto [formatted, ff] = tf->FormatString(nullptr, "resource \"x\" {}\n");
    ASSERT_TRUE(ff.ok()) << ff.message;
    EXPECT_EQ(formatted.view(), "RESOURCE \"X\" {}\n");
    EXPECT_EQ(last_args(), "fmt -no-color -");
    // The free function takes the program's path directly and needs no driver.
    auto [pkg_formatted, pff] = FormatString(nullptr, (m_dir / "terraform").string(), "abc");
    EXPECT_EQ(pkg_formatted.view(), "ABC");

    auto [ok, files, cf] = tf->FormatCheck(nullptr, {});
    EXPECT_TRUE(ok && files.empty() && cf.ok());
    // From here on fmt exits with 3 and lists two files with a blank line between them. That
    // status means "not formatted" rather than failure, and the blank line must not become a file
    // name.
    touch("unformatted");
    std::tie(ok, files, cf) = tf->FormatCheck(nullptr, {});
    EXPECT_TRUE(cf.ok()) << cf.message;
    EXPECT_FALSE(ok);
    EXPECT_EQ(files, (std::vector<std::string>{"main.tf", "vars.tf"}));
    EXPECT_EQ(last_args(), "fmt -no-color -write=false -list=true -diff=false -check=true");
    // For fmt a lone "-" means standard input, which makes no sense when checking files, so the
    // method refuses it.
    std::tie(ok, files, cf) = tf->FormatCheck(nullptr, opts({Dir("-")}));
    EXPECT_EQ(cf.message,
              "a path of \"-\" is not supported for this method, please use FormatString");

    auto [validation, vf] = tf->Validate(nullptr);
    ASSERT_TRUE(vf.ok()) << vf.message;  // exit status 1 with JSON is an answer
    EXPECT_NE(validation.view().find("\"valid\":false"), std::string_view::npos);

    // Returned as printed, final newline included.
    auto [graph, gf] = tf->Graph(nullptr, {});
    EXPECT_EQ(graph.view(), "digraph {}\n");
    auto [functions, mf] = tf->MetadataFunctions(nullptr);
    ASSERT_TRUE(mf.ok()) << mf.message;
    EXPECT_EQ(last_args(), "metadata functions -json");
    EXPECT_NE(functions.view().find("function_signatures"), std::string_view::npos);

    // A JSON method's writer stays the value's stdout writer afterwards.
    exec::BufferWriter w;
    ASSERT_TRUE(tf->ApplyJSON(nullptr, &w, {}).ok());
    EXPECT_EQ(last_args(),
              "apply -no-color -auto-approve -input=false -lock=true -parallelism=10 -refresh=true "
              "-json");
    // The fake apply prints nothing, so w is still empty at this point. The text it holds two
    // lines later can come only from the Graph call.
    EXPECT_EQ(w.text(), "");
    auto [graph2, gf2] = tf->Graph(nullptr, {});
    EXPECT_EQ(graph2.view(), "digraph {}\n");
    EXPECT_EQ(w.text(), "digraph {}\n");
}

// Checks that a failing run reports its exit status together with what the program wrote to
// standard error, and that bad arguments are turned down with a message of their own.
TEST_F(Tfexec, FailuresCarryStandardError) {
    Terraform* tf = make();
    // The version has to be fetched before the switch is set, because with it the script fails on
    // version too. The kept answer lets Apply get as far as its own run.
    ASSERT_TRUE(std::get<2>(tf->GetVersion(nullptr, false)).ok());
    touch("fail");
    exec::BufferWriter err;
    // With a writer set, the error text must arrive in both places, the failure's message and the
    // writer.
    tf->SetStderr(&err);
    Failure f = tf->Apply(nullptr, {});
    EXPECT_EQ(f.kind, Failure::Kind::Exit);
    EXPECT_EQ(f.message, "exit status 1\nError: boom\n");
    ASSERT_NE(f.exit, nullptr);
    EXPECT_EQ(f.exit->ExitCode(), 1);
    // Read before Plan runs, while the text of a single failure is all the writer can hold.
    EXPECT_EQ(err.text(), "Error: boom\n");

    auto [changes, pf] = tf->Plan(nullptr, {});
    EXPECT_FALSE(changes);
    EXPECT_EQ(pf.message, "exit status 1\nError: boom\n");

    // The fail switch is still on, so a run would have ended in "Error: boom". Getting these
    // messages instead shows that the empty argument is refused first.
    EXPECT_EQ(tf->ProvidersMirror(nullptr, "", {}).message, "targetDir argument needs to be set");
    EXPECT_EQ(std::get<1>(tf->ShowStateFile(nullptr, "", {})).message,
              "statePath cannot be blank: use Show() if not passing statePath");
}

// A context that expires by itself after a given time, which lets the test end a command without a
// second thread.
class Deadline : public exec::Context {
  public:
    // The time starts to count at construction, not at the first use. The steady clock keeps
    // changes of the system time from moving the deadline.
    explicit Deadline(std::chrono::milliseconds d) : m_at(std::chrono::steady_clock::now() + d) {}
    // An empty string means the context is still live. Once the moment has passed the answer stays
    // the same, so an expired context can be used again to test the refusal of a new run.
    std::string err() const override {
        return std::chrono::steady_clock::now() >= m_at ? "context deadline exceeded" : "";
    }

  private:
    std::chrono::steady_clock::time_point m_at;
};

TEST_F(Tfexec, ContextInterruptsTheRun) {
    Terraform* tf = make();
    // Fetching the version up front leaves the 200 ms below to apply alone; otherwise the deadline
    // could pass during the version call.
    ASSERT_TRUE(std::get<2>(tf->GetVersion(nullptr, false)).ok());
    touch("slow");
    Deadline ctx(std::chrono::milliseconds(200));
    auto t0 = std::chrono::steady_clock::now();
    Failure f = tf->Apply(&ctx, {});
    EXPECT_EQ(f.kind, Failure::Kind::Context);
    EXPECT_EQ(f.message, "signal: interrupt");  // the exec error alone
    // The fake apply sleeps for 30 seconds, so finishing in under 20 shows it was cut short, with
    // ample slack for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
    // This context has already expired, so the failure carries the context's own text and not the
    // signal of an interrupted process.
    Failure again = tf->Apply(&ctx, {});
    EXPECT_EQ(again.kind, Failure::Kind::Context);
    EXPECT_EQ(again.message, "context deadline exceeded");
}

// Checks what the child process sees: first with the environment of the test process, then with
// one set on the driver, and last the helpers that find and strip the variables users may not set.
TEST_F(Tfexec, EnvironmentOfTheChild) {
    ::setenv("TF_WORKSPACE", "leaked", 1);
    ::setenv("TF_APPEND_USER_AGENT", "outer", 1);
    Terraform* tf = make();
    ASSERT_TRUE(tf->SetAppendUserAgent("mine").ok());
    ASSERT_TRUE(tf->Init(nullptr, {}).ok());
    auto env = last_env();
    ::unsetenv("TF_WORKSPACE");
    ::unsetenv("TF_APPEND_USER_AGENT");
    // Set in the test process above, and expected to be held back from the child.
    EXPECT_EQ(env.count("TF_WORKSPACE"), 0u);
    EXPECT_EQ(env["TF_IN_AUTOMATION"], "1");
    // Three parts joined by blanks: the value from the process, the one set on the driver, and the
    // package's own.
    EXPECT_EQ(env["TF_APPEND_USER_AGENT"], std::string("outer mine ") + kUserAgent);
    EXPECT_EQ(env["TF_LOG"], "");
    EXPECT_EQ(env.count("TF_LOG"), 1u);
    EXPECT_EQ(env.count("PATH"), 1u);  // inherited

    // TF_LOG is under the driver's control, so setting it by hand is refused, and the message
    // names the variable.
    Failure f = tf->SetEnv(EnvMap{{"A", "1"}, {"TF_LOG", "DEBUG"}});
    EXPECT_EQ(f.kind, Failure::Kind::ManualEnvVar);
    EXPECT_EQ(f.message, "manual setting of env var \"TF_LOG\" detected");
    ASSERT_TRUE(tf->SetEnv(EnvMap{{"A", "1"}}).ok());
    ASSERT_TRUE(tf->SetLogPath("/tmp/tf.log").ok());
    ASSERT_TRUE(tf->SetDisablePluginTLS(true).ok());

    // A reattach description goes into the environment as JSON.
    go::testing::TestTypes tt;
    const go::Type* str_t = tt.string();
    // A hand-made descriptor for the map's values, with just size, alignment and kind filled in.
    // It is static, so its address stays good for as long as the map type refers to it.
    static go::Type cfg_t;
    cfg_t.size = sizeof(ReattachConfig);
    cfg_t.align = 8;
    cfg_t.kind = go::Kind::Struct;
    const go::Type* map_t = tt.map_of(str_t, &cfg_t, "tfexec.ReattachInfo");
    ReattachInfo info{go::make_map(map_t, 0)};
    // Returns the place in the map where the value for this key lives, so the assignments below
    // fill in the entry itself and no second store is needed.
    auto* c =
        static_cast<ReattachConfig*>(go::map_assign_str(info.map, go::String::from("registry/x")));
    c->Protocol = go::String::from("grpc");
    c->ProtocolVersion = 6;
    c->Pid = 1234;
    c->Test = true;
    c->Addr = {go::String::from("unix"), go::String::from("/tmp/p.sock")};
    ASSERT_TRUE(tf->Init(nullptr, opts({Reattach(info)})).ok());
    env = last_env();
    EXPECT_EQ(env["A"], "1");
    EXPECT_EQ(env.count("PATH"), 0u);  // the set environment replaces the process's
    // No one set this directly: it follows from SetLogPath. Before a path was set, the same
    // variable was expected to be empty.
    EXPECT_EQ(env["TF_LOG"], "TRACE");
    EXPECT_EQ(env["TF_LOG_PATH"], "/tmp/tf.log");
    EXPECT_EQ(env["TF_DISABLE_PLUGIN_TLS"], "1");
    // The comparison is on exact text, so the order of the fields, the absence of blanks and the
    // nested Addr object all count.
    EXPECT_EQ(
        env["TF_REATTACH_PROVIDERS"],
        "{\"registry/x\":{\"Protocol\":\"grpc\",\"ProtocolVersion\":6,\"Pid\":1234,\"Test\":true,"
        "\"Addr\":{\"Network\":\"unix\",\"String\":\"/tmp/p.sock\"}}}");

    // Three names are prohibited and two are not. TF_VARX is the near miss: it lacks the
    // underscore that ends the TF_VAR_ prefix, so it has to survive.
    EnvMap dirty{{"HOME", "/h"},
                 {"TF_VAR_x", "1"},
                 {"TF_CLI_ARGS_plan", "-x"},
                 {"TF_INPUT", "0"},
                 {"TF_VARX", "k"}};
    EXPECT_EQ(ProhibitedEnv(dirty),
              (std::vector<std::string>{"TF_CLI_ARGS_plan", "TF_INPUT", "TF_VAR_x"}));
    // The map is cleaned in place and the same object is returned, which is why the addresses are
    // compared and dirty is checked afterwards.
    EXPECT_EQ(&CleanEnv(dirty), &dirty);
    EXPECT_EQ(dirty, (EnvMap{{"HOME", "/h"}, {"TF_VARX", "k"}}));
    EXPECT_TRUE(ProhibitedEnv(dirty).empty());
}

TEST(TfexecOptions, TableMatchesThePackage) {
    // option_type uses the kind as an index, so each row must sit at the position of its own kind.
    // One row out of place would give wrong names and sets for the kinds around it.
    for (int i = 0; i < kNumOptionKinds; ++i) EXPECT_EQ(static_cast<int>(kOptionTypes[i].kind), i);
    // Implementers per option interface, as the package has them.
    int want[kNumOptionSets] = {16, 12, 1, 2, 2, 3, 10, 14, 1, 16, 4, 2, 5, 10, 2,
                                7,  0,  3, 7, 4, 1, 4,  3,  2, 4,  1, 4, 1, 1};
    for (int s = 0; s < kNumOptionSets; ++s) {
        int n = 0;
        // Adds up one column of the table, each true counting as 1. Giving an option another set
        // means raising that set's number in want; StatePull, at index 16, stays at 0.
        for (auto& t : kOptionTypes) n += implements(t.kind, static_cast<OptionSet>(s));
        EXPECT_EQ(n, want[s]) << kOptionSetNames[s];
    }
    EXPECT_EQ(DisableBackup()->text.view(), "-");
    // The two bool constructors whose names differ from their kinds are checked one by one, since
    // a mix-up in the lists could still compile.
    EXPECT_EQ(Destroy(true)->kind, OptionKind::DestroyFlag);
    EXPECT_EQ(JSONNumber(true)->kind, OptionKind::UseJSONNumber);
    EXPECT_EQ(std::string(option_type(OptionKind::UseJSONNumber).go_name), "UseJSONNumberOption");
}

}  // namespace
}  // namespace corvane::symbols::tfexec
