// goi: the Go interpreter on the command line.
//
//   goi run FILE.go [args...]
//   goi run DIR [args...]
//   goi parse FILE...          (parse.cpp)
//   goi check FILE.go...|DIR   (check.cpp)
//
// Runs a main package as `go run` does: the program's output, its exit
// status from os.Exit, and for an unrecovered panic "panic: ", the value and
// the panicking goroutine's traceback on standard error, with exit status 2.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "interp/interp.h"
#include "interp/stdlib/exec/bind.h"
#include "interp/vm/panic.h"

int parse_command(int argc, char** argv);
int check_command(int argc, char** argv);

namespace {

// The tracebacks of goroutines that died of a panic, with the panic's text:
// the evaluation's error names the one that ended the program.
std::mutex g_crash_mu;
std::vector<std::pair<std::string, std::string>> g_crashes;

void keep_crash(const std::string& text, const std::string& traceback) {
    std::lock_guard<std::mutex> lock(g_crash_mu);
    g_crashes.emplace_back(text, traceback);
}

std::string crash_traceback(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_crash_mu);
    for (auto& [t, tb] : g_crashes)
        if (t == text) return tb;
    return "goroutine 1 [running]:\n";
}

// Prints how the program ended, as go run does, and gives its exit status.
int exit_status(const goi::EvalResult& r) {
    std::fflush(stdout);
    int code = 0;
    if (r.error.empty()) {
        code = 0;
    } else if (r.exited) {
        code = r.exit_code;
    } else if (r.panicked) {
        std::fprintf(stderr, "panic: %s\n\n%sexit status 2\n", r.error.c_str(), crash_traceback(r.error).c_str());
        code = 2;
    } else if (r.fatal) {
        std::fprintf(stderr, "fatal error: %s\n", r.error.c_str());
        code = 2;
    } else {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        code = r.exit_code ? r.exit_code : 1;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "parse") == 0) return parse_command(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "check") == 0) return check_command(argc, argv);
    if (argc < 3 || std::strcmp(argv[1], "run") != 0) {
        std::fputs("usage: goi run FILE|DIR [args...]\n       goi parse FILE...\n       goi check FILE.go...|DIR\n", stderr);
        return 2;
    }
    goi::InterpreterOptions opts;
    std::vector<std::string> args{argv[2]};
    for (int i = 3; i < argc; ++i) args.push_back(argv[i]);
    opts.args = args;
    opts.unrestricted = true;
    goi::vm::set_crash_sink(&keep_crash);
    auto in = goi::NewInterpreter(opts);
    (void)in->AddSymbols(goi::builtin_symbols());
    (void)in->AddSymbols(goi::stdlib::exec_symbols());  // os/exec: goi offers the whole package
    auto deadline = std::chrono::steady_clock::now() + std::chrono::hours(24 * 365);
    goi::EvalResult r = in->EvalAtPath(deadline, argv[2]);
    // The process ends as a Go program does when main returns: at once,
    // without waiting for other goroutines or taking down the interpreter
    // and the process-wide tables (which only costs time at exit).
    std::_Exit(exit_status(r));
}
