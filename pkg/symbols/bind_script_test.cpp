// Compiled once corvane_symbols_test links goi_interp (TEST_DEPS goi_interp on
// the corvane_symbols line): rename to bind_script_test.cpp.
// The Docker and Git handles from a Go script: the interpreter with the
// standard library and the handles' package, a script that describes,
// creates and runs a container through the records' fields, against the
// test services' engine and Git server (these fail without the services).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "interp/interp.h"
#include "pkg/symbols/bind_docker.h"
#include "pkg/symbols/bind_git.h"
#include "tools/docker/test_support.h"

namespace corvane::symbols {
namespace {

namespace dk = corvane::tools::docker;
using namespace std::chrono_literals;

// What one script run leaves behind: the evaluation's result with its error text, and the script's
// standard output and standard error joined in the order they were written.
struct Outcome {
    goi::EvalResult result;
    std::string out;
};

// Built once and shared by the tests here. Both binders add to the one package "corvane/tools", so
// a script reaches Docker and Git through a single import.
const goi::SymbolTable& handles_table() {
    static const goi::SymbolTable t = [] {
        goi::SymbolTable tab;
        goi::bind::Package tools(tab, "corvane/tools/tools");
        bind_docker_types(tools);
        bind_git_types(tools);
        return tab;
    }();
    return t;
}

// Runs a script in a new interpreter, so no state passes from one test script to the next. With
// import_all set, the script may use packages it does not import.
Outcome eval(const std::string& src, bool import_all = false) {
    Outcome r;
    goi::InterpreterOptions o;
    // The sinks capture r by reference, which holds because r outlives the evaluation below.
    o.stdout = [&r](std::string_view s) { r.out += s; };
    o.stderr = [&r](std::string_view s) { r.out += s; };
    auto in = goi::NewInterpreter(o);
    // The built-in symbols supply fmt and strings; the handles come on top as a second table.
    EXPECT_TRUE(in->AddSymbols(goi::builtin_symbols()).ok());
    EXPECT_TRUE(in->AddSymbols(handles_table()).ok());
    if (import_all) in->ImportAll();
    // The limit is a point in time, 120 seconds from now, so a hanging container ends the script
    // instead of the whole test run.
    r.result = in->EvalText(std::chrono::steady_clock::now() + 120s, src);
    return r;
}

// Replaces each occurrence. The search resumes behind the inserted text, so a replacement that
// contains the searched word is not expanded again: "A" to "AA" in "A" gives "AA" and stops.
std::string replace(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// Follows one container through its life from a script: its records are changed in place, it is
// created and run, and then queried once it is gone. The expected text has one line per Println or
// Printf.
TEST(DockerScriptIntegration, ScriptDescribesCreatesAndRunsAContainer) {
    dk::test::use_test_engine();
    // A unique name avoids a clash with containers of other runs. The same name is expected back
    // from c.Name() in the output.
    const std::string name = dk::test::unique_name("script");
    const std::string src = replace(replace(R"(package main

import (
	"corvane/tools"
	"fmt"
)

type buf struct{ b []byte }

func (w *buf) Write(p []byte) (int, error) {
	w.b = append(w.b, p...)
	return len(p), nil
}

func main() {
	c := tools.Docker().ContainerNew("NAME")
	cfg := c.Config()
	cfg.Image = "IMAGE"
	cfg.Cmd = []string{"sh", "-c", "echo out $JOB; echo err >&2; exit 3"}
	cfg.Env = append(cfg.Env, "JOB=bind")
	cfg.Labels = map[string]string{"corvane.test": "bind"}
	fmt.Println(len(cfg.ExposedPorts), cfg.ExposedPorts != nil)
	if err := c.AddPort("8080", "127.0.0.1", ""); err != nil {
		panic(err)
	}
	fmt.Println(c.AddPort("abc", "127.0.0.1", "1"))
	hc := c.HostConfig()
	for port, bs := range hc.PortBindings {
		fmt.Println(port, len(bs), bs[0].HostIp.String(), bs[0].HostIp.Is4(), bs[0].HostPort == "")
	}
	fmt.Println(hc.PortBindings)
	hc.Memory = 64 << 20
	hc.CapAdd = []string{"net_admin", "NET_ADMIN", "chown"}
	fmt.Println(len(c.NetworkConfig().EndpointsConfig), c.Name())
	if err := c.Create(); err != nil {
		panic(err)
	}
	fmt.Println(hc.CapAdd, c.ID() != "")
	state, err := c.State()
	fmt.Println(state, err)
	var out, errs buf
	status, err := c.Run(&out, &errs, 60*1000*1000*1000)
	fmt.Printf("%d %v %q %q %v\n", status, err, out.b, errs.b, c.ID() == "")
	fmt.Println(c.Remove())
	status, err = c.Wait(1000 * 1000 * 1000)
	fmt.Println(status, err)
}
)",
                                                "NAME", name),
                                        "IMAGE", dk::test::base_image());
    Outcome r = eval(src);
    // An assertion, since the output of a script that failed midway would only add noise; what was
    // printed so far goes into the message.
    ASSERT_EQ(r.result.error, "") << r.out;
    // The values trace back to the script. Port "8080" gains "/tcp", the three capabilities shrink
    // to two because "net_admin" and "NET_ADMIN" are the same one, and status 3 is the shell's own
    // exit code. After Run the ID is empty, so Remove and Wait fail with the empty-value text,
    // Wait with status -1.
    EXPECT_EQ(r.out,
              "0 true\n"
              "invalid port 'abc': invalid syntax\n"
              "8080/tcp 1 127.0.0.1 true true\n"
              "map[8080/tcp:[{127.0.0.1 }]]\n"
              "0 " + name + "\n"
              "[CAP_CHOWN CAP_NET_ADMIN] true\n"
              "created <nil>\n"
              "3 <nil> \"out bind\\n\" \"err\\n\" true\n"
              "invalid container name or ID: value is empty\n"
              "-1 invalid container name or ID: value is empty\n");
}

// Covers the ways the host calls back into script code: container logs written to a script's Write
// method, a panic raised inside such a method, and build progress sent to a script's logger.
TEST(DockerScriptIntegration, ScriptWritersPanicsAndTheProgressSink) {
    namespace fs = std::filesystem;
    dk::test::use_test_engine();
    fs::path dir = fs::temp_directory_path() / dk::test::unique_name("script-build");
    fs::create_directories(dir);
    // The RUN line prints a marker that the script later looks for in the log buffer, which proves
    // that build output arrived there.
    std::ofstream(dir / "Dockerfile") << "FROM " << dk::test::base_image() << "\nRUN echo built-in-script\n";
    // Upper-case words in the text are placeholders filled in below. The panic in bad.Write has to
    // travel through the host's Logs call and reach the deferred recover, so "not reached" must
    // stay out of the output.
    std::string src = R"(package main

import (
	"corvane/tools"
	"fmt"
	"strings"
)

type buf struct{ b []byte }

func (w *buf) Write(p []byte) (int, error) {
	w.b = append(w.b, p...)
	return len(p), nil
}

type bad struct{}

func (bad) Write(p []byte) (int, error) { panic("no space: " + string(p)) }

func must(err error) {
	if err != nil {
		panic(err)
	}
}

func main() {
	d := tools.Docker()
	c := d.ContainerNew("NAME")
	c.Config().Image = "IMAGE"
	c.Config().Cmd = []string{"echo", "hello"}
	must(c.Create())
	defer func() { fmt.Println("removed:", c.Remove()) }()
	must(c.Start())
	fmt.Println(c.Wait(30e9))
	var b buf
	fmt.Printf("%v %q\n", c.Logs(&b, &b), b.b)
	func() {
		defer func() { fmt.Println("recovered:", recover()) }()
		c.Logs(bad{}, &b)
		fmt.Println("not reached")
	}()
	var log buf
	tools.SetLogger(&log)
	img := d.Image()
	fmt.Println(img.Build("TAG", "DIR", ""), strings.Contains(string(log.b), "built-in-script"))
	tools.SetLogger(nil)
	fmt.Println(img.Remove("TAG"))
	fmt.Println(img.Tag("TAG", "x@sha256:" + strings.Repeat("a", 64)))
}
)";
    src = replace(src, "NAME", dk::test::unique_name("script-logs"));
    src = replace(src, "IMAGE", dk::test::base_image());
    src = replace(src, "TAG", dk::test::unique_name("script-img") + ":1");
    src = replace(src, "DIR", dir.string());
    Outcome r = eval(src);
    // Removed before the assertions, which may leave the test early.
    fs::remove_all(dir);
    ASSERT_EQ(r.result.error, "") << r.out;
    // The recovered line ends in two newlines, one from the log text "hello\n" and one from
    // Println. "removed:" comes last although its defer stands near the top, because it runs when
    // main returns.
    EXPECT_EQ(r.out,
              "0 <nil>\n"
              "<nil> \"hello\\n\"\n"
              "recovered: no space: hello\n\n"
              "<nil> true\n"
              "<nil>\n"
              "refusing to create a tag with a digest reference\n"
              "removed: <nil>\n");
}

// The handle types have no symbols, so a script can hold a handle but cannot declare a variable of
// its type. The last script shows that tools resolves without an import.
TEST(DockerScriptIntegration, HandleTypesCannotBeNamedButAutoImportReachesTools) {
    // The error has to mention "docker", so an unrelated failure does not satisfy this check.
    Outcome bad = eval("package main\nimport \"corvane/tools\"\nvar d *tools.docker = tools.Docker()\nfunc main() {}\n");
    EXPECT_NE(bad.result.error.find("docker"), std::string::npos) << bad.result.error;
    Outcome rec = eval("package main\nimport \"corvane/tools\"\nvar c container.Config\nfunc main() { _ = tools.Docker }\n");
    EXPECT_NE(rec.result.error, "");
    // Auto-import: tools without an import declaration; Git's errors are the client's.
    Outcome ok = eval(R"(package main

func main() {
	g := tools.Git()
	h := g.User("u").Email("e").Token("t")
	println(g == h, tools.Git() != g)
	println(g.Add("/nonexistent/repo", "x").Error())
}
)",
                      true);
    // In the expected text, the first true shows that three chained setters gave back the same
    // handle, the second that two Git calls give different ones.
    ASSERT_EQ(ok.result.error, "") << ok.out;
    EXPECT_EQ(ok.out, "true true\nrepository does not exist\n");
}

}  // namespace
}  // namespace corvane::symbols
