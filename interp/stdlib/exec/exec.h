// The command-execution package as scripts see it ("os/exec"): Command,
// CommandContext and LookPath, the *exec.Cmd record they return in Go's
// layout, and the methods scripts call on it (Run, Start, Wait, Output,
// CombinedOutput, String, Environ), with Go's error texts.
//
//   Cmd* c = Command("sh", {"-c", "echo hi; exit 3"});
//   auto [out, err] = c->Output();   // out "hi\n", err.message "exit status 3"
//
// Streams. Stdin, Stdout and Stderr are Go interface values, as scripts set
// them. At Start the core asks the stream hooks (installed once by the script
// binding) for a host reader or writer behind each non-nil one; a stream
// backed by a descriptor (an *os.File) is handed to the child directly,
// anything else through a pipe. A nil stream is /dev/null. The pipes are
// served by Wait on its calling thread (so a script's Write method runs on
// the goroutine that waits, never on a thread of its own); a child that
// fills a pipe before Wait is called waits for it.
//
// Errors are Failure records that say which Go error type the binding must
// build (exec.Error, *fs.PathError, *exec.ExitError, a context error, or a
// plain errors.New text); Failure::message is always the Error() text.
//
// Threads: a Cmd is used by one thread at a time, as in Go. Wait blocks its
// thread until the child has exited and its output is drained.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "interp/base/result.h"
#include "interp/runtime/value.h"
#include "interp/stdlib/io/writer.h"

namespace goi::stdlib::exec {

using Bytes = go::Slice<std::uint8_t>;

// io.Writer on the host side (interp/stdlib/io/writer.h).
using hostio::BufferWriter;
using hostio::kShortWrite;
using hostio::write_all;
using hostio::Writer;

// io.Reader on the host side: read returns the bytes taken (0 at EOF) or
// the reader's error.
class Reader {
  public:
    virtual ~Reader() = default;
    virtual goi::Result<std::size_t> read(char* buf, std::size_t n) = 0;
    // The descriptor when the reader is an operating-system file, else -1.
    virtual int fd() const { return -1; }
};

// context.Context on the host side.
class Context {
  public:
    virtual ~Context() = default;
    // ctx.Err(): "" while the context runs, else "context canceled" or
    // "context deadline exceeded".
    virtual std::string err() const = 0;
    // A descriptor that turns readable when the context ends, or -1, in
    // which case Wait asks err() every few milliseconds.
    virtual int done_fd() const { return -1; }
};

struct ExitError;

// What an operation failed with, by the Go error type it stands for.
struct Failure {
    enum class Kind : std::uint8_t {
        None,       // success: a nil error
        Text,       // errors.New(message): "exec: already started", ...
        Exec,       // *exec.Error{Name: name, Err: cause}: not found, ErrDot, stat errors
        Path,       // *fs.PathError{Op: op, Path: name, Err: syscall.Errno(errnum)}
        Exit,       // *exec.ExitError (exit)
        Context,    // ctx.Err() of the command's context (message is its text)
        WaitDelay,  // exec.ErrWaitDelay
    };
    Kind kind = Kind::None;
    std::string message;        // the Error() text
    std::string name;           // Exec: the program name; Path: the path
    std::string op;             // Path: "fork/exec", "chdir"
    int errnum = 0;             // Path, and Exec when the cause is an errno
    std::string cause;          // Exec: the inner error's text
    ExitError* exit = nullptr;  // Exit

    bool ok() const { return kind == Kind::None; }
};

// Sentinel texts (exec.ErrNotFound, exec.ErrDot, exec.ErrWaitDelay).
inline constexpr const char* kErrNotFound = "executable file not found in $PATH";
inline constexpr const char* kErrDot = "cannot run executable found relative to current directory";
inline constexpr const char* kErrWaitDelay = "exec: WaitDelay expired before I/O complete";

// *os.ProcessState of an ended child.
struct ProcessState {
    go::Int pid = 0;
    std::int32_t status = 0;     // the wait status (syscall.WaitStatus)
    std::int64_t user_ns = 0;    // CPU time in user mode
    std::int64_t system_ns = 0;  // CPU time in kernel mode

    go::Int Pid() const { return pid; }
    // The exit code, or -1 when the child was ended by a signal.
    go::Int ExitCode() const;
    bool Exited() const;
    bool Success() const;
    // "exit status 3", "signal: killed", "signal: segmentation fault (core dumped)".
    go::String String() const;
    std::int64_t UserTime() const { return user_ns; }
    std::int64_t SystemTime() const { return system_ns; }
};

// *exec.ExitError: the embedded *os.ProcessState and the standard error that
// Output collected (nil otherwise).
struct ExitError {
    ProcessState* state = nullptr;  // embedded *os.ProcessState
    Bytes Stderr;

    go::String Error() const { return state->String(); }
    go::Int ExitCode() const { return state->ExitCode(); }
};

struct CmdState;

// syscall.SysProcAttr: the attributes posix_spawn can give a child (a
// session of its own; a process group, new when Pgid is 0).
struct SysProcAttr {
    bool Setsid = false;
    bool Setpgid = false;
    go::Int Pgid = 0;
};

// *os.Process of a started child.
struct Process {
    go::Int Pid = 0;
    CmdState* state = nullptr;  // private: the command it belongs to

    // Sends SIGKILL; "os: process already finished" once it has been reaped.
    Failure Kill();
    // Sends the signal number sig.
    Failure Signal(int sig);
    // Waits for the process to end and reaps it (process.cpp); a process
    // that is not our child, or was reaped already, fails as wait(2) does.
    std::tuple<ProcessState*, Failure> Wait();
};

// os.StartProcess: runs name (no PATH search) with argv as given; files[i]
// becomes the child's descriptor i (-1: closed); a nil env is the
// process's environment; dir "" is ours. attr may be null.
std::tuple<Process*, Failure> StartProcess(std::string_view name, go::Slice<go::String> argv,
                                           std::string_view dir, go::Slice<go::String> env,
                                           const std::vector<int>& files, const SysProcAttr* attr);
// os.FindProcess: on Unix any pid is found; Signal and Wait tell.
Process* FindProcess(go::Int pid);

// exec.Cmd in Go's layout (Go 1.22 field order); the host's private state
// follows the exported fields.
struct Cmd {
    go::String Path;
    go::Slice<go::String> Args;
    go::Slice<go::String> Env;  // nil: the process's environment
    go::String Dir;
    go::Interface Stdin;                   // io.Reader
    go::Interface Stdout;                  // io.Writer
    go::Interface Stderr;                  // io.Writer
    go::Slice<void*> ExtraFiles;           // []*os.File: the child's descriptors 3, 4, ...
    SysProcAttr* sys_proc_attr = nullptr;  // Go field SysProcAttr
    Process* process = nullptr;            // Go field Process
    ProcessState* processState = nullptr;  // Go field ProcessState
    go::Interface ctx;                     // private in Go: the context value scripts passed
    go::Interface Err;                     // set by Command when the program was not found
    void* Cancel = nullptr;                // func() error; nil: kill the child
    std::int64_t WaitDelay = 0;            // time.Duration
    CmdState* state = nullptr;             // host state: context, pipes, failures

    // Go-visible methods.
    Failure Run();
    Failure Start();
    Failure Wait();
    std::tuple<Bytes, Failure> Output();
    std::tuple<Bytes, Failure> CombinedOutput();
    go::String String() const;
    go::Slice<go::String> Environ() const;

    // The failure Command recorded (Go keeps it in Err): what Start returns.
    Failure lookup_failure() const;
    // Host-only settings (used by the Terraform driver): the signal that ends
    // the child when the context ends (SIGKILL unless set), and whether the
    // child gets a process group of its own.
    void set_cancel_signal(int sig);
    void set_own_process_group(bool on);
    // Host streams that stand in for nil Stdin, Stdout and Stderr fields
    // (nullptr: /dev/null); they must outlive Wait.
    void set_host_streams(Reader* in, Writer* out, Writer* err);

  private:
    Failure start_child();
};

// Command(name string, arg ...string) *Cmd.
Cmd* Command(std::string_view name, go::Slice<go::String> args);
Cmd* Command(std::string_view name, std::initializer_list<std::string_view> args);
// CommandContext(ctx context.Context, name string, arg ...string) *Cmd. A
// nil context panics with "nil Context", as Go does. The Context object
// must stay alive (on the Go heap or otherwise) while the command runs.
Cmd* CommandContext(Context* ctx, std::string_view name, go::Slice<go::String> args);

// LookPath(file string) (string, error): the PATH search of Go, including
// ErrDot for a match that is relative to the current directory.
std::tuple<go::String, Failure> LookPath(std::string_view file);

// How the core reaches script streams: the binding installs them once at
// start-up. Each returns the host object behind a non-nil stream value, or
// nullptr for a value it cannot serve. The objects must outlive the command.
struct StreamHooks {
    Writer* (*writer)(const go::Interface& w) = nullptr;
    Reader* (*reader)(const go::Interface& r) = nullptr;
    // Calls a script Cancel function (Cmd::Cancel); nullptr: unsupported.
    Failure (*cancel)(void* fn) = nullptr;
    // The descriptor of an ExtraFiles entry (an *os.File), -1 for nil.
    int (*file_fd)(void* file) = nullptr;
    // Closes one of the binding's pipe files (CmdState's close lists).
    void (*close_file)(go::Interface& file) = nullptr;
};
void set_stream_hooks(const StreamHooks& hooks);
const StreamHooks& stream_hooks();

// Go's dedupEnv: the last of each key wins, in the order of those last
// occurrences; a NUL byte drops the entry and sets *nul_error.
std::vector<std::string> dedup_env(const std::vector<std::string>& env, bool* nul_error);

}  // namespace goi::stdlib::exec
