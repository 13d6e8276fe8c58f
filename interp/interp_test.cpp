// The public interface: evaluation results (output, panics, os.Exit,
// deadlines, fatal errors, compile errors), symbol tables and ImportAll's
// naming rules, and GlobalValues.
#include "interp/interp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "interp/bind/dynamic.h"
#include "interp/runtime/heap.h"
#include "interp/runtime/strings.h"

namespace goi {
namespace {

using namespace std::chrono_literals;

// Most cases here pass a Go script to eval, which builds a fresh interpreter, runs the text and
// returns how it ended together with what it printed. The test then compares the error, the flags
// and the two output strings exactly, so changing a Go message breaks it. Cases that need an
// interpreter after the run either take it over through eval's keep parameter or build their own.
// Expected texts are what a Go program would print, without the "panic: " or "fatal error: "
// prefix.
struct Outcome {
    EvalResult result;
    std::string out, err;
};

// The stream callbacks write into r, a local of this function. A caller that takes the interpreter
// through keep must therefore not let it print after eval has returned; GlobalValuesOfMain only
// reads globals. The CallOnGoroutine test, which does print later, captures a string of its own.
Outcome eval(const std::string& src, std::chrono::milliseconds limit = 20s, bool import_all = false,
         std::unique_ptr<Interpreter>* keep = nullptr) {
    Outcome r;
    InterpreterOptions o;
    o.stdout = [&r](std::string_view s) { r.out += s; };
    o.stderr = [&r](std::string_view s) { r.err += s; };
    auto in = NewInterpreter(o);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns an Outcome.
    EXPECT_TRUE(in->AddSymbols(builtin_symbols()).ok());
    // ImportAll binds only packages registered by then, so it has to follow AddSymbols.
    if (import_all) in->ImportAll();
    // The deadline is computed here, after the set-up, so limit covers the evaluation alone.
    r.result = in->EvalText(std::chrono::steady_clock::now() + limit, src);
    if (keep) *keep = std::move(in);
    return r;
}

TEST(Interp, RunsMainAfterInitialisers) {
    Outcome r = eval(R"(package main
import "fmt"
var order = trace("var")
func trace(s string) string { fmt.Println(s); return s }
func init() { fmt.Println("init") }
func main() { fmt.Println("main", order); println("to stderr") }
)");
    EXPECT_EQ(r.result.error, "");
    // order's initialiser calls trace, which prints "var" before init runs; main then prints the
    // value trace returned, giving "main var".
    EXPECT_EQ(r.out, "var\ninit\nmain var\n");
    EXPECT_EQ(r.err, "to stderr\n");
}

TEST(Interp, PanicsBecomeErrorsWithGoText) {
    struct Case {
        // Statements spliced into main's body, so each case must be valid Go inside one function.
        const char* body;
        const char* text;
    } cases[] = {
        {"panic(\"boom\")", "boom"},
        {"var s []int; _ = s[5]", "runtime error: index out of range [5] with length 0"},
        {"var m map[string]int; m[\"a\"] = 1", "assignment to entry in nil map"},
        {"panic(fmt.Errorf(\"wrapped %d\", 7))", "wrapped 7"},
        {"var p *struct{ x int }; p.x = 1", "runtime error: invalid memory address or nil pointer dereference"},
        {"a, b := 1, 0; _ = a / b", "runtime error: integer divide by zero"},
        {"var i interface{} = 1; _ = i.(string)", "interface conversion: interface {} is int, not string"},
    };
    for (const Case& c : cases) {
        // Go rejects an unused import, and most bodies never call fmt; the blank variable set to
        // fmt.Sprint counts as a use for all of them.
        Outcome r = eval(std::string("package main\nimport \"fmt\"\nvar _ = fmt.Sprint\nfunc main() { ") + c.body + " }\n");
        EXPECT_TRUE(r.result.panicked) << c.body;
        EXPECT_EQ(r.result.error, c.text) << c.body;
    }
}

TEST(Interp, RecoveredPanicsDoNotEndTheProgram) {
    Outcome r = eval(R"(package main
import "fmt"
func f() (err error) {
	defer func() {
		if r := recover(); r != nil { err = fmt.Errorf("caught: %v", r) }
	}()
	var a []int
	return fmt.Errorf("%d", a[3])
}
func main() { fmt.Println(f()) }
)");
    EXPECT_EQ(r.result.error, "");
    // a[3] panics while the arguments of Errorf are evaluated, so the return never completes. The
    // deferred function recovers and assigns the named result err, which is what f then returns.
    EXPECT_EQ(r.out, "caught: runtime error: index out of range [3] with length 0\n");
}

TEST(Interp, ExitEndsAtOnceWithoutDeferredCalls) {
    Outcome r = eval(R"(package main
import ("fmt"; "os")
func main() {
	defer fmt.Println("deferred")
	fmt.Println("before")
	os.Exit(3)
	fmt.Println("after")
}
)");
    EXPECT_EQ(r.result.error, "os.Exit(3)");
    EXPECT_TRUE(r.result.exited);
    EXPECT_EQ(r.result.exit_code, 3);
    // Only "before" appears: os.Exit skips the deferred Println as well as the statement after it.
    EXPECT_EQ(r.out, "before\n");
}

TEST(Interp, DeadlineStopsARunawayScript) {
    Outcome r = eval("package main\nfunc main() { x := 0; for { x++ } }\n", 200ms);
    // EvalText returns at the deadline without waiting for the script, so this checks the reported
    // error, not that the loop has already stopped; WaitStopped is the call for that.
    EXPECT_EQ(r.result.error, "context deadline exceeded");
    // A goroutine spinning in the background does not keep main alive.
    Outcome r2 = eval("package main\nfunc main() { go func() { for {} }(); println(\"done\") }\n");
    // An empty error also shows that the run ended through main's return and not at the 20 second
    // limit.
    EXPECT_EQ(r2.result.error, "");
    EXPECT_EQ(r2.err, "done\n");
}

TEST(Interp, FatalErrors) {
    // main is the only goroutine and receives from a channel nobody can send on, so nothing is
    // left that could wake it.
    Outcome r = eval("package main\nfunc main() { ch := make(chan int); <-ch }\n");
    EXPECT_TRUE(r.result.fatal);
    EXPECT_EQ(r.result.error, "all goroutines are asleep - deadlock!");
}

TEST(Interp, CompileErrorsInGoWording) {
    Outcome r = eval("package main\nfunc main() { x = 1 }\n");
    EXPECT_NE(r.result.error.find("main.go:2:15: undefined: x"), std::string::npos) << r.result.error;
}

TEST(Interp, GoroutinesAndChannels) {
    Outcome r = eval(R"(package main
import "fmt"
func main() {
	ping, pong := make(chan int), make(chan int)
	go func() { for v := range ping { pong <- v * 2 }; close(pong) }()
	sum := 0
	for i := 1; i <= 100; i++ { ping <- i; sum += <-pong }
	close(ping)
	_, ok := <-pong
	results := make(chan string, 3)
	for i := 0; i < 3; i++ { go func(n int) { results <- fmt.Sprint(n) }(i) }
	got := map[string]bool{}
	for i := 0; i < 3; i++ { got[<-results] = true }
	select {
	case v := <-results: fmt.Println("unexpected", v)
	default: fmt.Println(sum, ok, len(got))
	}
}
)");
    EXPECT_EQ(r.result.error, "");
    // Each i comes back doubled, so sum is 2 * 5050 = 10100. Closing ping ends the goroutine's
    // range loop, which closes pong, so the last receive gives ok false. The three results are
    // drained before the select, so it takes default, and got holds three distinct keys.
    EXPECT_EQ(r.out, "10100 false 3\n");
}

TEST(Interp, AddSymbolsRejectsKeysWithoutSlash) {
    auto in = NewInterpreter({});
    SymbolTable bad;
    // The symbol itself is a real one, which leaves the key without a slash as the only reason to
    // refuse the table.
    bad.add("fmt", "Println", builtin_symbols().find("fmt")->symbols.at("Println"));
    Status s = in->AddSymbols(bad);
    EXPECT_FALSE(s.ok());
}

TEST(Interp, ImportAllNamingRules) {
    // fmt binds as fmt; two packages ending in "x" both lose the name; a
    // version-suffixed element binds nothing.
    SymbolTable t;
    const Symbol& println_sym = builtin_symbols().find("fmt")->symbols.at("Println");
    // A key is the import path, a slash and the package name: "a/x/x" is imported as "a/x" and
    // used as x.
    t.add("a/x/x", "P", println_sym);
    t.add("b/x/x", "P", println_sym);
    t.add("gopkg.in/yaml.v3/yaml", "P", println_sym);
    // Each check gets a new interpreter, so no evaluation sees bindings or imports of an earlier
    // one. Both tables are added before ImportAll, which must see a/x and b/x together to find the
    // clash.
    auto make = [&] {
        InterpreterOptions o;
        o.stdout = [](std::string_view) {};
        auto in = NewInterpreter(o);
        EXPECT_TRUE(in->AddSymbols(builtin_symbols()).ok());
        EXPECT_TRUE(in->AddSymbols(t).ok());
        in->ImportAll();
        return in;
    };
    auto deadline = [] { return std::chrono::steady_clock::now() + 20s; };
    EXPECT_EQ(make()->EvalText(deadline(), "package main\nfunc main() { fmt.Println(1) }\n").error, "");
    EXPECT_NE(make()->EvalText(deadline(), "package main\nfunc main() { x.P(1) }\n").error, "");
    // Losing the automatic name does not hide the package: an explicit import still binds x to
    // a/x.
    EXPECT_EQ(make()->EvalText(deadline(), "package main\nimport \"a/x\"\nfunc main() { x.P(1) }\n").error, "");
    // The name yaml comes from the last part of the key, not from the path's last element yaml.v3,
    // which is no identifier.
    EXPECT_EQ(make()->EvalText(deadline(), "package main\nimport \"gopkg.in/yaml.v3\"\nfunc main() { yaml.P(1) }\n").error,
              "");
}

TEST(Interp, ImportAllFillsPackagesOnFirstUse) {
    // Named without an import declaration: in types, signatures and
    // package-level declarations as well as calls.
    Outcome r = eval(R"(package main
type W struct{ b strings.Builder }
var d = time.Duration(90) * time.Second
func write(w io.Writer, s string) { fmt.Fprint(w, s) }
func main() {
	var x W
	write(&x.b, strings.ToUpper("ab"))
	fmt.Println(x.b.String(), d, unicode.IsUpper('Q'))
}
)", 20s, true);
    EXPECT_EQ(r.result.error, "");
    // The builder inside W is passed by pointer as an io.Writer and collects "AB"; 90 seconds
    // print as 1m30s.
    EXPECT_EQ(r.out, "AB 1m30s true\n");
    r = eval("package main\nfunc main() { strings.Nope() }\n", 20s, true);
    // The message names the missing member, so strings itself was bound and only Nope failed to
    // resolve.
    EXPECT_NE(r.result.error.find("undefined: strings.Nope"), std::string::npos) << r.result.error;
}

TEST(Interp, InterpretersOnManyThreadsFillTheLibraryTogether) {
    // Run first in a process (as ctest runs each case), every package is
    // built by whichever interpreter imports it first, several at once.
    struct Case {
        // Quoted paths separated by semicolons, spliced into an import group that already holds
        // fmt. Every body must therefore use fmt, which is why the template case ends with an
        // empty fmt.Print().
        const char* imports;
        const char* body;
        const char* want;
    } cases[] = {
        {"\"encoding/json\"", "b, _ := json.Marshal(map[string]int{\"a\": 1}); fmt.Println(string(b))", "{\"a\":1}\n"},
        {"\"regexp\"", "fmt.Println(regexp.MustCompile(`a+`).FindString(\"baaa\"))", "aaa\n"},
        {"\"os\"", "_, err := os.Stat(\"/no/such\"); fmt.Println(err != nil)", "true\n"},
        {"\"time\"", "fmt.Println(time.Duration(90) * time.Second)", "1m30s\n"},
        {"\"compress/gzip\"; \"bytes\"", "var b bytes.Buffer; w := gzip.NewWriter(&b); fmt.Println(w.Close())", "<nil>\n"},
        {"\"reflect\"", "fmt.Println(reflect.TypeOf(3.5).Kind())", "float64\n"},
        {"\"text/template\"; \"os\"", "template.Must(template.New(\"t\").Parse(\"{{.}}\\n\")).Execute(os.Stdout, 7); fmt.Print()", "7\n"},
        {"\"strings\"; \"unicode\"", "fmt.Println(strings.IndexFunc(\"abC\", unicode.IsUpper))", "2\n"},
    };
    // Under the collector's stress switch (a collection every few
    // allocations) two dozen interpreters side by side sometimes crash or
    // make the collector give up stopping the world ("Signals delivery fails
    // constantly"), whether or not the library is filled first: a fault
    // still open, so the stress run leaves this test out.
    if (std::getenv("GOI_GC_STRESS")) GTEST_SKIP() << "open fault under the collector's stress switch";
    // Eight cases times three rounds start 24 threads, so each package is wanted by several
    // interpreters at once.
    constexpr int kRounds = 3;
    // Sized before the threads start and never resized, so each thread can write its own element
    // without a lock; the elements are read only after the joins.
    std::vector<std::string> got(std::size(cases) * kRounds);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i) {
        // i is captured by value because the loop goes on changing it. The other captures are
        // references, valid because the threads are joined before the function ends.
        threads.emplace_back([&, i] {
            // Declared before r so that it is destroyed after it: r's EvalResult holds a Go value,
            // and the thread stays registered for as long as that exists.
            go::GcThread gc_thread;  // the host's own threads, known to the collector
            const Case& c = cases[i % std::size(cases)];
            Outcome r = eval(std::string("package main\nimport (\"fmt\"; ") + c.imports + ")\nfunc main() { " +
                             c.body + " }\n");
            // A failed run stores its error text, so the comparison below shows the cause instead
            // of just missing output.
            got[i] = r.result.error.empty() ? r.out : "error: " + r.result.error;
        });
    }
    for (auto& t : threads) t.join();
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i % std::size(cases)].want) << i;
}

TEST(Interp, SetFinalizerMisuseIsFatalWithGoText) {
    struct Case {
        const char* call;
        const char* error;
    } cases[] = {
        {"runtime.SetFinalizer(nil, nil)", "runtime.SetFinalizer: first argument is nil"},
        {"runtime.SetFinalizer(3, nil)", "runtime.SetFinalizer: first argument is int, not pointer"},
        {"runtime.SetFinalizer(new(T), 4)", "runtime.SetFinalizer: second argument is int, not a function"},
        {"runtime.SetFinalizer(new(T), func(*U) {})",
         "runtime.SetFinalizer: cannot pass *main.T to finalizer func(*main.U)"},
        {"runtime.SetFinalizer(new(T), func(...*T) {})",
         "runtime.SetFinalizer: cannot pass *main.T to finalizer func(...*main.T) because dotdotdot"},
        {"runtime.SetFinalizer(new(T), func(fmt.Stringer) {})",
         "runtime.SetFinalizer: cannot pass *main.T to finalizer func(fmt.Stringer)"},
        {"p := &T{}; runtime.SetFinalizer(p, func(*T) {}); runtime.SetFinalizer(p, func(any) {})",
         "runtime.SetFinalizer: finalizer already set"},
        {"t := &[2]T{}; runtime.SetFinalizer(&t[1], func(*T) {})",
         "runtime.SetFinalizer: pointer not at beginning of allocated block"},
    };
    // U has the same fields as T, yet *T cannot be passed as *U because the named types differ. *T
    // has no String method, so it does not fit fmt.Stringer either. &t[1] points one T past the
    // start of the array's block.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        Outcome r = eval(std::string("package main\nimport (\"fmt\"; \"runtime\")\n"
                                     "type T struct{ a, b *int }\ntype U struct{ a, b *int }\n"
                                     "var _ fmt.Stringer\nfunc main() { ") +
                         c.call + " }\n");
        // Misuse sets fatal rather than panicked.
        EXPECT_TRUE(r.result.fatal);
        EXPECT_EQ(r.result.error, c.error);
    }
    // Removing, replacing after removal, and pointers the collector does
    // not own are fine.
    Outcome r = eval(R"(package main
import "runtime"
type T struct{ a *int }
var g T
func main() {
	p := &T{}
	runtime.SetFinalizer(p, func(*T) {})
	runtime.SetFinalizer(p, nil)
	runtime.SetFinalizer(p, func(any) {})
	runtime.SetFinalizer(&struct{}{}, func(*struct{}) {})
	println("ok")
}
)");
    EXPECT_EQ(r.result.error, "");
    // The script reports through println, which writes to the stderr stream, so the text is in err
    // and not in out.
    EXPECT_EQ(r.err, "ok\n");
}

TEST(Interp, GlobalValuesOfMain) {
    std::unique_ptr<Interpreter> in;
    Outcome r = eval(R"(package main
var Count = 3
var name = "x"
var _ = 5
const Limit = 10
type T struct{ A int }
var t = T{A: 4}
func main() { Count++; name += "y" }
)", 20s, false, &in);
    ASSERT_EQ(r.result.error, "");
    auto g = in->GlobalValues();
    // Count, name, Limit and t. The blank variable is left out, and type T and func main are
    // neither variables nor constants.
    EXPECT_EQ(g.size(), 4u);
    // The presence checks come before g["..."], since operator[] would insert an empty value for a
    // missing name and the cast below would then dereference null.
    ASSERT_TRUE(g.count("Count"));
    // data points at the stored value, and a Go int is read as 64 bits. main has run by now, so
    // the initial 3 has become 4.
    EXPECT_EQ(*static_cast<const std::int64_t*>(g["Count"].data), 4);
    ASSERT_TRUE(g.count("name"));
    EXPECT_EQ(static_cast<const go::String*>(g["name"].data)->view(), "xy");
    ASSERT_TRUE(g.count("Limit"));
    // An untyped integer constant takes Go's default type int, so it is read like a variable.
    EXPECT_EQ(*static_cast<const std::int64_t*>(g["Limit"].data), 10);
    EXPECT_STREQ(g["t"].type->name, "main.T");
    EXPECT_FALSE(g.count("_"));
}

// After the evaluation, host code calls script methods on a goroutine of
// the interpreter: results, printing to the run's streams, a panic's text,
// a method that never returns cut off at the deadline, and refusal after an
// evaluation that timed out.
TEST(Interp, CallOnGoroutineRunsScriptMethodsAfterTheEvaluation) {
    // Declared before the interpreter, so it outlives it: the calls made after the evaluation
    // still print here.
    std::string out;
    InterpreterOptions o;
    o.stdout = [&out](std::string_view s) { out += s; };
    auto in = NewInterpreter(o);
    ASSERT_TRUE(in->AddSymbols(builtin_symbols()).ok());
    EvalResult r = in->EvalText(std::chrono::steady_clock::now() + 20s, R"(package main
import "fmt"
type T struct{ N int }
func (t T) Name() string { fmt.Println("naming", t.N); return fmt.Sprint("t", t.N) }
func (t T) Boom() string { panic(fmt.Sprintf("boom %d", t.N)) }
func (t T) Spin() string { for {} }
var t = T{N: 7}
func main() {}
)");
    ASSERT_EQ(r.error, "");
    Value t = in->GlobalValues()["t"];
    ASSERT_TRUE(t.type);
    // Looks the method up by name, runs it through CallOnGoroutine and copies its string to got
    // when one is given. If the method panics or is cut off, the result stays empty and only the
    // Status tells what happened.
    auto call = [&](const char* method, std::chrono::milliseconds limit, std::string* got) {
        const go::Method* m = bind::method_of(t.type, method);
        EXPECT_TRUE(m);
        // Shared and captured by value, because a call cut off at its deadline is not awaited: the
        // goroutine running Spin may outlive this lambda and must own what it touches.
        auto result = std::make_shared<std::string>();
        Status st = in->CallOnGoroutine(std::chrono::steady_clock::now() + limit, [t, m, result] {
            *result = std::string(bind::call_method<go::String>(t, m).view());
        });
        if (got) *got = *result;
        return st;
    };
    std::string name;
    Status ok = call("Name", 20s, &name);
    EXPECT_TRUE(ok.ok()) << ok.error().message();
    EXPECT_EQ(name, "t7");
    EXPECT_EQ(out, "naming 7\n");

    Status boom = call("Boom", 20s, nullptr);
    ASSERT_FALSE(boom.ok());
    EXPECT_EQ(boom.error().message(), "boom 7");

    Status spin = call("Spin", 300ms, nullptr);
    ASSERT_FALSE(spin.ok());
    // Spin loops for ever, so the call can only end through its 300 ms limit.
    EXPECT_EQ(spin.error().message(), "context deadline exceeded");
    EXPECT_TRUE(call("Name", 20s, &name).ok());  // the interpreter still serves calls

    r = in->EvalText(std::chrono::steady_clock::now() + 200ms,
                     "package main\nfunc main() { for {} }\n");
    EXPECT_EQ(r.error, "context deadline exceeded");
    // The empty function would finish at once and has 20 seconds, so the error can only come from
    // the evaluation that timed out before. Spin's own timeout did not have this effect.
    Status refused = in->CallOnGoroutine(std::chrono::steady_clock::now() + 20s, [] {});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "context deadline exceeded");
}

}  // namespace
}  // namespace goi
