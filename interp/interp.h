// The Go interpreter's public interface.
//
// An Interpreter compiles Go source (the whole language, generics
// included) to typed register bytecode and runs it on its own M:N
// goroutine scheduler with a Go runtime: Go's memory layout, garbage
// collection, maps, channels, select, defer/panic/recover and Go's run-time
// error texts. Host packages come from symbol tables (symbols.h): the
// standard library's and the embedding program's own.
//
// An evaluation runs a main package: the package's initialisers, then
// main. It ends as a Go program does: when main returns (other goroutines
// stop), with an unrecovered panic in any goroutine (the error's text is
// what Go prints after "panic: "), a fatal error ("all goroutines are
// asleep - deadlock!"), os.Exit ("os.Exit(3)"), or the deadline ("context
// deadline exceeded", returned at once: the script stops at its next safe
// point and is not awaited). No script ends the process.
//
// Example:
//
//   goi::InterpreterOptions opts;
//   opts.stdout = [](std::string_view s) { std::cout << s; };
//   auto in = goi::NewInterpreter(opts);
//   in->AddSymbols(goi::builtin_symbols());
//   in->ImportAll();   // fmt.Println without `import "fmt"`
//   auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
//   goi::EvalResult r = in->EvalText(deadline, "package main\nfunc main() { fmt.Println(42) }\n");
//   if (!r.error.empty()) std::cerr << r.error << "\n";
//   for (auto& [name, v] : in->GlobalValues()) { ... }
//
// Options and their defaults:
//   packageRoot   ""       source packages lie in <packageRoot>/src/<import path>
//   buildTags     {}       extra build tags (linux, amd64, unix, gc are always set)
//   stdin         null     the process's standard input
//   stdout        null     the process's standard output
//   stderr        null     the process's standard error (print/println write here)
//   args          nullopt  the process's own arguments (os.Args)
//   env           {}       the scripts' private environment (key=value),
//                          ignored when unrestricted is set
//   sourceFiles   null     the operating system's file system
//   unrestricted  false    scripts see the process's own environment
//
// Thread safety: an Interpreter is used by one thread at a time (its
// evaluations run on threads of their own); the symbol tables given to
// AddSymbols are copied and may be shared by any number of interpreters,
// on any number of threads. Each call registers its thread with the
// collector while it runs; a host thread that keeps values of a script
// (GlobalValues' map) after the call holds a go::GcThread of its own.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interp/base/result.h"
#include "interp/runtime/heap.h"
#include "interp/runtime/value.h"
#include "interp/symbols.h"

namespace goi {

// Reads up to n bytes into buf; returns the count, 0 at the end.
using ReadFn = std::function<std::size_t(char* buf, std::size_t n)>;
// Writes all of s.
using WriteFn = std::function<void(std::string_view s)>;

// Where sources are read from.
class SourceFiles {
public:
    virtual ~SourceFiles() = default;
    virtual Result<std::string> read_file(const std::string& path) = 0;
    // Names of the entries of a directory; an error when it is none.
    virtual Result<std::vector<std::string>> read_dir(const std::string& path) = 0;
    virtual bool is_dir(const std::string& path) = 0;
};

struct InterpreterOptions {
    std::string packageRoot;
    std::vector<std::string> buildTags;
    ReadFn stdin;
    WriteFn stdout;
    WriteFn stderr;
    std::optional<std::vector<std::string>> args;
    std::vector<std::string> env;
    std::shared_ptr<SourceFiles> sourceFiles;
    bool unrestricted = false;
};

// A Go value with its dynamic type (nil type: no value).
using Value = go::Interface;

// Values by name, in a map whose nodes the collector scans: the values stay
// alive while the map holds them.
using ValueMap = std::map<std::string, Value, std::less<>, go::GcAllocator<std::pair<const std::string, Value>>>;

// How an evaluation ended: error is empty on success, else the panic's
// text, "os.Exit(N)" (exit_code N), a fatal error's "fatal error: ..." text,
// compile errors (one per line), or "context deadline exceeded".
struct EvalResult {
    Value value;
    std::string error;
    int exit_code = 0;     // os.Exit's code; 2 for panics and fatal errors
    bool panicked = false; // error is a panic's text
    bool fatal = false;    // error is a fatal error's text (without "fatal error: ")
    bool exited = false;   // os.Exit
};

class Interpreter {
public:
    virtual ~Interpreter() = default;

    // Merges table into the interpreter's symbols (per import path; a later
    // symbol replaces a namesake). Error for a key without "/".
    virtual Status AddSymbols(const SymbolTable& table) = 0;

    // Binds each package registered so far to the last element of its
    // import path, so scripts need no import declaration. Two packages with
    // the same last element both lose it; an element that is no identifier
    // binds nothing.
    virtual void ImportAll() = 0;

    // Compiles and runs text as package main.
    virtual EvalResult EvalText(std::chrono::steady_clock::time_point deadline, std::string_view text) = 0;

    // Runs a regular file as source, or any other path as the import path of
    // a package under <packageRoot>/src (a directory's .go files together).
    virtual EvalResult EvalAtPath(std::chrono::steady_clock::time_point deadline, const std::string& path) = 0;

    // Every package-level variable and constant of package main of the last
    // text evaluation, by name ("_" excluded); empty when none was evaluated
    // from text.
    virtual ValueMap GlobalValues() = 0;

    // After an evaluation that ended at its deadline: waits until none of
    // its goroutines runs script code any more (each stops at its next safe
    // point; one in a host call when the call returns), or until limit.
    // True when they have stopped, so globals and values the script shares
    // can be read without racing it.
    virtual bool WaitStopped(std::chrono::steady_clock::time_point limit) = 0;

    // Runs fn on a goroutine of its own, with the last evaluation's streams
    // and environment, so that host code may call script functions and
    // methods (bind::Func, bind::call_method) after the evaluation has
    // ended: a report calling a value's MarshalYAML, say. Returns once fn
    // has returned; a panic of a script function that fn called and did not
    // catch is the error (its Go text). At the deadline the goroutine is
    // cancelled at its next safe point and not awaited: the error is
    // "context deadline exceeded" and fn must own whatever it touches.
    // Refused with "context deadline exceeded" after an evaluation that
    // ended at its deadline: no script code of a stopped interpreter runs.
    virtual Status CallOnGoroutine(std::chrono::steady_clock::time_point deadline,
                                   std::function<void()> fn) = 0;
};

std::unique_ptr<Interpreter> NewInterpreter(const InterpreterOptions& options);

}  // namespace goi
