// What the command-execution files share: the host state behind a Cmd and
// the text helpers for Go's error messages.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "interp/stdlib/exec/exec.h"

namespace goi::stdlib::exec {

// The host half of a Cmd, on the Go heap (it holds Go pointers: the
// context object, the stream objects). Descriptors are -1 when unused.
struct CmdState {
    Context* ctx = nullptr;   // CommandContext's context, nullptr for Command
    go::String lookup_name;   // the PATH search's failure, kept for Start:
    go::String lookup_cause;  // the program and the cause ("" when found)
    int cancel_signal = SIGKILL;
    bool own_process_group = false;
    bool started = false;
    bool waited = false;
    bool reaped = false;
    pid_t pid = -1;
    int pidfd = -1;                 // readable when the child exits
    int in_fd = -1;                 // our end of the child's stdin pipe
    int out_fd = -1;                // our end of the child's stdout pipe
    int err_fd = -1;                // our end of the child's stderr pipe
    Reader* in = nullptr;           // what feeds in_fd
    Writer* out = nullptr;          // what out_fd drains into
    Writer* err = nullptr;          // what err_fd drains into
    Reader* host_in = nullptr;      // replaces a nil Stdin
    Writer* capture_out = nullptr;  // Output/CombinedOutput: replaces a nil Stdout
    Writer* capture_err = nullptr;  // Output/CombinedOutput: replaces a nil Stderr
    bool capture_shared = false;    // CombinedOutput: stderr joins stdout
    // The binding's pipe files (StdinPipe & co.): the child's ends, closed
    // once it started, and ours, closed once Wait saw it exit.
    go::Interface close_after_start[3];
    go::Interface close_after_wait[3];
};

// errors.New(text) and *fs.PathError{op, path, errno e} as failures.
Failure text_failure(std::string text);
Failure path_failure(std::string op, std::string path, int e);

// strconv.Quote of s (as "%q" prints a program name in exec.Error).
std::string go_quote(std::string_view s);
// The text of a syscall.Errno, as Go prints it.
std::string errno_text(int e);
// The environment the child gets: Env, or the process's own with PWD for
// Dir, deduplicated; *nul_error when an entry held a NUL byte.
std::vector<std::string> child_env(const Cmd& c, bool* nul_error);
// Go's filepath.Clean.
std::string clean_path(std::string_view p);

}  // namespace goi::stdlib::exec
