// goi: the Go interpreter on the command line.
//
//   goi run FILE.go [args...]
//   goi run DIR [args...]
//   goi parse FILE...          (parse.cpp)
//   goi check FILE.go...|DIR   (check.cpp)
//
// Runs a main package as `go run` does: the program's output, its exit
// status from os.Exit, and for an unrecovered panic "panic: " and the value
// on standard error with exit status 2.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "interp/interp.h"

int parse_command(int argc, char** argv);
int check_command(int argc, char** argv);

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
    auto in = goi::NewInterpreter(opts);
    (void)in->AddSymbols(goi::builtin_symbols());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::hours(24 * 365);
    goi::EvalResult r = in->EvalAtPath(deadline, argv[2]);
    std::fflush(stdout);
    if (r.error.empty()) return 0;
    if (r.exited) return r.exit_code;
    if (r.panicked) {
        std::fprintf(stderr, "panic: %s\n\ngoroutine 1 [running]:\nmain.main()\n\t?\nexit status 2\n", r.error.c_str());
        return 2;
    }
    if (r.fatal) {
        std::fprintf(stderr, "fatal error: %s\n", r.error.c_str());
        return 2;
    }
    std::fprintf(stderr, "%s\n", r.error.c_str());
    return r.exit_code ? r.exit_code : 1;
}
