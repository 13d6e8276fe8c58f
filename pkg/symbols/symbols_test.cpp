// The system table as a job's interpreter sees it: the standard library's
// table, then Symbols. Its keys and symbol counts, the command-execution
// package's three names (with CommandContext ending commands), and the
// JSON re-export with its own wrapper types.
#include "pkg/symbols/symbols.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>

#include "interp/interp.h"

namespace corvane::symbols {
namespace {

using namespace std::chrono_literals;

// What one script run left behind: the interpreter's result, whose error the tests read as a
// string that is empty on success, and the text the script printed.
struct Outcome {
    goi::EvalResult result;
    std::string out;
};

// Runs src in an interpreter with the standard table and then Symbols, as
// the runner makes it.
Outcome eval(const std::string& src, bool import_all = false) {
    // Declared before the interpreter because both output callbacks hold a reference to it; locals
    // are destroyed in reverse order, so it outlives the interpreter that may call them.
    Outcome r;
    goi::InterpreterOptions o;
    o.stdout = [&r](std::string_view s) { r.out += s; };
    // Both streams append to the same string, so a test sees the text in the order it arrived and
    // need not care which stream a print used.
    o.stderr = [&r](std::string_view s) { r.out += s; };
    auto in = goi::NewInterpreter(o);
    EXPECT_TRUE(in->AddSymbols(goi::builtin_symbols()).ok());
    // Both tables hold the key "encoding/json/json", so this call meets a package the first one
    // already added and must still succeed.
    EXPECT_TRUE(in->AddSymbols(init_symbols()).ok());
    if (import_all) in->ImportAll();
    // The absolute deadline gives the script 60 seconds from here, which bounds a script that
    // hangs. It is well above the 30-second sleeps used below.
    r.result = in->EvalText(std::chrono::steady_clock::now() + 60s, src);
    return r;
}

// Collects a package's symbol names into a sorted set, so a comparison ignores the table's own
// order. A missing key makes at() throw, so check for the package first where a clearer failure is
// wanted.
std::set<std::string> names(const goi::bind::SymbolTable& t, const std::string& key) {
    std::set<std::string> got;
    for (const auto& [name, sym] : t.packages().at(key).symbols) got.insert(name);
    return got;
}

TEST(Symbols, PackagesInOrderWithTheirSymbols) {
    const auto& t = init_symbols();
    // Compares addresses, not contents: both accessors must hand out the one table, or a reader of
    // Symbols() would miss what init_symbols() filled in.
    EXPECT_EQ(&t, &Symbols());
    std::map<std::string, std::set<std::string>> want = {
        {"os/exec/exec", {"Command", "CommandContext", "LookPath"}},
        {"corvane/tools/tools",
         {"AWS", "CloudFormation", "Docker", "Git", "SetLogger", "Terraform"}},
        {"github.com/google/uuid/uuid", {"New", "NewString"}},
        {"dario.cat/mergo/mergo", {"Merge", "WithOverride", "WithoutDereference"}},
    };
    for (const auto& [key, syms] : want) {
        // Stops the test here with the key in the message; otherwise names() would throw on the
        // missing package.
        ASSERT_TRUE(t.packages().count(key)) << key;
        EXPECT_EQ(names(t, key), syms) << key;
    }
    const auto& tools = t.packages().at("corvane/tools/tools").symbols;
    // The signatures mention handle types such as tools.docker, yet the exact set of names checked
    // above contains none of them: a script can hold the returned pointer but cannot write its
    // type.
    EXPECT_EQ(tools.at("Docker").type->string(), "func() *tools.docker");
    EXPECT_EQ(tools.at("Git").type->string(), "func() *tools.g");
    EXPECT_EQ(tools.at("AWS").type->string(), "func() *tools.aws");
    EXPECT_EQ(tools.at("CloudFormation").type->string(), "func() *tools.cloudformation");
    EXPECT_EQ(tools.at("Terraform").type->string(), "func() *tools.terraform");
    EXPECT_EQ(tools.at("SetLogger").type->string(), "func(io.Writer)");
    const auto& ex = t.packages().at("os/exec/exec").symbols;
    EXPECT_EQ(ex.at("Command").type->string(), "func(string, ...string) *exec.Cmd");
    EXPECT_EQ(ex.at("CommandContext").type->string(),
              "func(context.Context, string, ...string) *exec.Cmd");
    EXPECT_EQ(ex.at("LookPath").type->string(), "func(string) (string, error)");
}

TEST(Symbols, KeysAndSymbolCounts) {
    const auto& t = init_symbols();
    std::map<std::string, std::size_t> want = {
        {"os/exec/exec", 3},
        {"corvane/tools/tools", 6},
        {"github.com/google/uuid/uuid", 2},
        {"dario.cat/mergo/mergo", 3},
        {"encoding/json/json", 28},
        {"github.com/hashicorp/terraform-exec/tfexec/tfexec", 168},
        {"gopkg.in/yaml.v3/yaml", 27},
    };
    // An equal package count, together with the lookup of each wanted key below, proves that the
    // table has exactly these keys and no extra one.
    EXPECT_EQ(t.packages().size(), want.size());
    for (const auto& [key, n] : want) {
        ASSERT_TRUE(t.packages().count(key)) << key;
        EXPECT_EQ(t.packages().at(key).symbols.size(), n) << key;
    }
    // Here size() counts symbols, not packages: 3 + 6 + 2 + 3 + 28 + 168 + 27 = 237. A binding
    // added or removed changes this sum as well as its package's entry above.
    EXPECT_EQ(t.size(), 237u);
    EXPECT_TRUE(t.check_keys().ok());
}

TEST(Symbols, TfexecHasItsFunctionsTypesAndIValueWrappers) {
    const auto& syms =
        init_symbols().packages().at("github.com/hashicorp/terraform-exec/tfexec/tfexec").symbols;
    // Functions, types and wrappers split the package without overlap, so their totals must add up
    // to its symbol count: 53 + 86 + 29 = 168. The interfaces are a subset of the types and are
    // not added again.
    int funcs = 0, types = 0, wrappers = 0, interfaces = 0;
    for (const auto& [name, sym] : syms) {
        if (sym.kind == goi::bind::Symbol::Kind::Func) {
            ++funcs;
            continue;
        }
        // Anything that is not a function must be a type, so a variable or constant bound into
        // this package would stop the test.
        ASSERT_EQ(sym.kind, goi::bind::Symbol::Kind::Type) << name;
        // The leading underscore marks a wrapper. An exported Go name starts with an upper-case
        // letter, so a wrapper's key cannot clash with a real one.
        if (!name.starts_with("_")) {
            ++types;
            const goi::bind::TypeDesc* u = sym.type->underlying;
            // A type without an underlying description still counts as a type; the null check just
            // keeps it out of the interface branch.
            if (u && u->kind == goi::bind::TypeDesc::Kind::Interface) {
                ++interfaces;
                // Each option interface has its wrapper, with IValue alone.
                ASSERT_TRUE(syms.count("_" + name)) << name;
                const goi::bind::TypeDesc* w = syms.at("_" + name).type;
                // The wrapper's type name is longer than its table key: it carries the import path
                // with dots, slashes and hyphens turned into underscores, then the interface's
                // name.
                EXPECT_EQ(w->name, "_github_com_hashicorp_terraform_exec_tfexec_" + name);
                // Must stop the test on a mismatch, since the next line indexes the first field.
                ASSERT_EQ(w->underlying->fields.size(), 1u) << name;
                EXPECT_EQ(w->underlying->fields[0].name, "IValue");
                EXPECT_TRUE(w->methods.empty()) << name;
            }
            continue;
        }
        ++wrappers;
    }
    EXPECT_EQ(funcs, 53);
    EXPECT_EQ(types, 86);
    EXPECT_EQ(interfaces, 29);
    // The loop showed that each interface has a wrapper; equal totals of 29 add the converse, that
    // no wrapper stands without its interface.
    EXPECT_EQ(wrappers, 29);
    // Samples the shapes a signature can take: bool, string, int, struct and map parameters, none
    // at all, and two results. Several option types are not named after their function, for
    // example JSONNumber returns UseJSONNumberOption and DisableBackup returns BackupOption.
    struct Case {
        const char* name;
        const char* type;
    } cases[] = {
        {"Lock", "func(bool) *tfexec.LockOption"},
        {"Destroy", "func(bool) *tfexec.DestroyFlagOption"},
        {"JSONNumber", "func(bool) *tfexec.UseJSONNumberOption"},
        {"Var", "func(string) *tfexec.VarOption"},
        {"Parallelism", "func(int) *tfexec.ParallelismOption"},
        {"Reattach", "func(tfexec.ReattachInfo) *tfexec.ReattachOption"},
        {"DisableBackup", "func() *tfexec.BackupOption"},
        {"NewTerraform", "func(string, string) (*tfexec.Terraform, error)"},
        {"FormatString", "func(context.Context, string, string) (string, error)"},
        {"CleanEnv", "func(map[string]string) map[string]string"},
        {"ProhibitedEnv", "func(map[string]string) []string"},
    };
    for (const auto& c : cases) EXPECT_EQ(syms.at(c.name).type->string(), c.type) << c.name;
}

// Hiding the command type does not hide its methods: the first script calls Output() on the value
// Command returns, while the later ones fail as soon as they name something the package does not
// offer.
TEST(Symbols, ExecOffersExactlyItsThreeNamesAndHidesTheCommandType) {
    Outcome ok = eval(R"(package main

import (
	"fmt"
	"os/exec"
)

func main() {
	p, err := exec.LookPath("sh")
	fmt.Println(p != "", err)
	out, err := exec.Command("sh", "-c", "echo hi").Output()
	fmt.Printf("%q %v\n", out, err)
}
)");
    ASSERT_EQ(ok.result.error, "") << ok.out;
    EXPECT_EQ(ok.out, "true <nil>\n\"hi\\n\" <nil>\n");
    // Each program has an empty main and uses the name in a package-level declaration, so the
    // error must come from the name itself and not from running a command. Cmd, ExitError and
    // ErrNotFound all exist in Go's own os/exec.
    for (const char* bad : {
             "package main\nimport \"os/exec\"\nvar c *exec.Cmd\nfunc main() {}\n",
             "package main\nimport \"os/exec\"\nvar e *exec.ExitError\nfunc main() {}\n",
             "package main\nimport \"os/exec\"\nvar e = exec.ErrNotFound\nfunc main() {}\n",
         }) {
        Outcome r = eval(bad);
        EXPECT_NE(r.result.error, "") << bad;
    }
    // ImportAll: exec without an import declaration.
    Outcome auto_import =
        eval("package main\nfunc main() { _, err := exec.LookPath(\"sh\"); println(err == nil) }\n",
             true);
    ASSERT_EQ(auto_import.result.error, "") << auto_import.out;
    EXPECT_EQ(auto_import.out, "true\n");
}

// Covers a context that ends before the start, during Run, between Start and Wait, and not at all,
// then a nil one. Each sleep lasts 30 seconds, longer than the script's 20-second limit, so a
// command that was not killed prints false instead of passing late.
TEST(Symbols, CommandContextEndsTheCommandWithGosErrors) {
    Outcome r = eval(R"(package main

import (
	"context"
	"errors"
	"fmt"
	"os/exec"
	"time"
)

func main() {
	// Ended before Start: the context's own error, nothing runs.
	ctx, cancel := context.WithCancel(context.Background())
	cancel()
	err := exec.CommandContext(ctx, "sh", "-c", "echo ran").Run()
	fmt.Println(err, errors.Is(err, context.Canceled))

	// A timeout while it runs kills it: the exit error, as Go reports it.
	ctx2, cancel2 := context.WithTimeout(context.Background(), 100*time.Millisecond)
	defer cancel2()
	start := time.Now()
	c := exec.CommandContext(ctx2, "sleep", "30")
	err = c.Run()
	fmt.Println(err, c.ProcessState.ExitCode(), time.Since(start) < 20*time.Second, ctx2.Err())

	// Cancelled while it runs.
	ctx3, cancel3 := context.WithCancel(context.Background())
	c3 := exec.CommandContext(ctx3, "sleep", "30")
	fmt.Println(c3.Start())
	cancel3()
	fmt.Println(c3.Wait())

	// A context that never ends changes nothing.
	out, err := exec.CommandContext(context.Background(), "sh", "-c", "echo fine").Output()
	fmt.Printf("%q %v\n", out, err)

	defer func() { fmt.Println("recovered:", recover()) }()
	var none context.Context
	exec.CommandContext(none, "true")
}
)");
    // The nil context makes CommandContext panic, but the script's deferred recover catches it, so
    // main returns normally and the result carries no error.
    ASSERT_EQ(r.result.error, "") << r.out;
    // Before the start the context's own error comes back; once the process runs, Run and Wait
    // report the kill signal instead, and the reason must be read from ctx2.Err(). The exit code
    // is -1 because a signal ended the process.
    EXPECT_EQ(r.out,
              "context canceled true\n"
              "signal: killed -1 true context deadline exceeded\n"
              "<nil>\n"
              "signal: killed\n"
              "\"fine\\n\" <nil>\n"
              "recovered: nil Context\n");
}

TEST(Symbols, JsonReExportSharesTheFunctionsAndHasItsOwnWrappers) {
    const auto& sys = init_symbols().packages().at("encoding/json/json").symbols;
    const auto& std_json = goi::builtin_symbols().packages().at("encoding/json/json").symbols;
    // 9 functions, 16 types and 3 wrappers, which make the 28 symbols counted in
    // KeysAndSymbolCounts.
    std::set<std::string> want = {"Compact",
                                  "HTMLEscape",
                                  "Indent",
                                  "Marshal",
                                  "MarshalIndent",
                                  "NewDecoder",
                                  "NewEncoder",
                                  "Unmarshal",
                                  "Valid",
                                  "Decoder",
                                  "Delim",
                                  "Encoder",
                                  "InvalidUTF8Error",
                                  "InvalidUnmarshalError",
                                  "Marshaler",
                                  "MarshalerError",
                                  "Number",
                                  "RawMessage",
                                  "SyntaxError",
                                  "Token",
                                  "UnmarshalFieldError",
                                  "UnmarshalTypeError",
                                  "Unmarshaler",
                                  "UnsupportedTypeError",
                                  "UnsupportedValueError",
                                  "_Marshaler",
                                  "_Token",
                                  "_Unmarshaler"};
    EXPECT_EQ(names(init_symbols(), "encoding/json/json"), want);
    for (const auto& [name, sym] : sys) {
        // Throws if the standard table lacks the name, so the re-export, wrappers included, cannot
        // hold a name the standard package does not have.
        const auto& s = std_json.at(name);
        if (name.starts_with("_")) {
            EXPECT_NE(sym.type, s.type) << name;  // the system's own
            continue;
        }
        EXPECT_EQ(sym.kind, s.kind) << name;
        // Types are compared by pointer, so a second description that merely prints the same would
        // fail; the re-export has to point at the standard table's own.
        EXPECT_EQ(sym.type, s.type) << name;
        EXPECT_EQ(sym.fn, s.fn) << name;
    }
    // Fields and methods are vectors, so their order counts too. IValue comes first, then for each
    // interface method a function field named W plus the method's name. Token has no methods, so
    // its wrapper holds IValue alone.
    struct Case {
        const char* name;
        const char* host_name;
        std::vector<std::pair<std::string, std::string>> fields;
        std::vector<std::string> methods;
    } cases[] = {
        {"_Marshaler",
         "_encoding_json_Marshaler",
         {{"IValue", "interface {}"}, {"WMarshalJSON", "func() ([]uint8, error)"}},
         {"MarshalJSON"}},
        {"_Unmarshaler",
         "_encoding_json_Unmarshaler",
         {{"IValue", "interface {}"}, {"WUnmarshalJSON", "func([]uint8) error"}},
         {"UnmarshalJSON"}},
        {"_Token", "_encoding_json_Token", {{"IValue", "interface {}"}}, {}},
    };
    for (const auto& c : cases) {
        const goi::bind::TypeDesc* w = sys.at(c.name).type;
        EXPECT_EQ(w->name, c.host_name);
        // This is the plain import path, whereas the table key repeats the package name after it:
        // "encoding/json/json".
        EXPECT_EQ(w->pkg_path, "encoding/json");
        std::vector<std::pair<std::string, std::string>> fields;
        for (const auto& f : w->underlying->fields) fields.emplace_back(f.name, f.type->string());
        EXPECT_EQ(fields, c.fields) << c.name;
        std::vector<std::string> methods;
        for (const auto& m : w->methods) methods.push_back(m.name);
        EXPECT_EQ(methods, c.methods) << c.name;
    }
}

// Script-defined MarshalJSON methods must be found in a struct field, through a json.Marshaler map
// value and inside a []any.
TEST(Symbols, ScriptMarshalJSONMethodsEncodeThroughTheReExport) {
    // Expected output from Go 1.19.
    Outcome r = eval(R"(package main

import (
	"encoding/json"
	"fmt"
)

type Temp struct{ C float64 }

func (t Temp) MarshalJSON() ([]byte, error) { return []byte(fmt.Sprintf(`"%.1fC"`, t.C)), nil }

type Reading struct {
	Where string `json:"where"`
	Temp  Temp   `json:"temp"`
	Level int    `json:"level,omitempty"`
}

func main() {
	b, err := json.Marshal(Reading{Where: "hall", Temp: Temp{21.46}})
	fmt.Println(string(b), err)
	var m json.Marshaler = Temp{-3}
	b, err = json.Marshal(map[string]json.Marshaler{"out": m})
	fmt.Println(string(b), err)
	b, err = json.MarshalIndent([]any{Temp{1}, nil}, "", " ")
	fmt.Println(string(b), err)
}
)");
    ASSERT_EQ(r.result.error, "") << r.out;
    // 21.46 is rounded by %.1f to 21.5, and Level is left out because omitempty drops its zero.
    // The nil element has no method to call and becomes null, indented by one space like its
    // neighbour.
    EXPECT_EQ(r.out,
              "{\"where\":\"hall\",\"temp\":\"21.5C\"} <nil>\n"
              "{\"out\":\"-3.0C\"} <nil>\n"
              "[\n \"1.0C\",\n null\n] <nil>\n");
}

}  // namespace
}  // namespace corvane::symbols
