// The parts of os/exec that start nothing: LookPath, Command and
// CommandContext, the command's environment and text, and the texts of an
// ended process's state.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>
#include <unordered_set>

#include "interp/runtime/heap.h"
#include "interp/stdlib/os/os.h"
#include "interp/stdlib/strconv/strconv.h"
#include "interp/stdlib/strings/host.h"
#include "interp/stdlib/exec/exec.h"
#include "interp/stdlib/exec/exec_internal.h"

// Turns a program name and arguments into a Cmd and a raw wait status into Go's wording. The
// command constructors meet in new_cmd, which runs LookPath on a bare name and stores a failed
// search in the CmdState; lookup_failure and String read it back from there. Environment requests
// go through child_env, which chooses the source list, and then dedup_env, which settles repeated
// keys. PATH, the working directory and environ are read at the moment of the call, so changing
// them between building a command and using it can matter.
extern char** environ;

namespace goi::stdlib::exec {

namespace {

// One set for the whole process, replaced by plain assignment without a lock. stream_hooks hands
// out a reference to this object, so a later set_stream_hooks shows through references already
// taken.
StreamHooks g_hooks;

// Writes *err only when it returns false: stat's errno, or EACCES for a directory or a file
// without execute bits. stat follows symbolic links, so the target decides. The test looks at mode
// bits alone, not at whether this user may execute the file.
bool executable(const std::string& path, int* err) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        *err = errno;
        return false;
    }
    // A directory is never executable; otherwise any execute bit will do.
    if (S_ISDIR(st.st_mode) || (st.st_mode & 0111) == 0) {
        *err = EACCES;
        return false;
    }
    return true;
}

// errnum stays 0 when no system call is behind the failure, as for a name missing from PATH. The
// cause is kept apart from the message so that lookup_failure can later rebuild the same text from
// name and cause.
Failure exec_error(std::string_view name, std::string cause, int errnum = 0) {
    Failure f;
    f.kind = Failure::Kind::Exec;
    f.name = std::string(name);
    f.cause = std::move(cause);
    f.errnum = errnum;
    f.message = "exec: " + go_quote(name) + ": " + f.cause;
    return f;
}

Cmd* new_cmd(std::string_view name, go::Slice<go::String> args) {
    Cmd* c = new (go::alloc(sizeof(Cmd))) Cmd{};
    // Each Cmd gets its own CmdState here; the other methods dereference state without a null
    // check.
    c->state = new (go::alloc(sizeof(CmdState))) CmdState{};
    c->Path = go::String::from(name);
    // One extra slot for argv[0]. It takes the name as given, before the search below may change
    // Path: for "sh", Path can become "/bin/sh" while Args[0] stays "sh".
    auto argv = static_cast<go::String*>(go::alloc(sizeof(go::String) * (args.len + 1)));
    argv[0] = c->Path;
    for (go::Int i = 0; i < args.len; ++i) argv[i + 1] = args[i];
    c->Args = {argv, args.len + 1, args.len + 1};
    // Go looks a bare name up at once and keeps the failure for Start.
    if (!name.empty() && name.find('/') == std::string_view::npos) {
        // A match through a relative PATH entry returns both a path and a failure, so the two are
        // handled separately. Path then names the match, yet the stored cause still marks the
        // lookup as failed. With no match, Path keeps the bare name.
        auto [path, err] = LookPath(name);
        if (path.len > 0) c->Path = path;
        if (!err.ok()) {
            c->state->lookup_name = go::String::from(err.name);
            c->state->lookup_cause = go::String::from(err.cause);
        }
    }
    return c;
}

}  // namespace

// Go's filepath.Clean: one slash between elements, no "." elements, ".."
// resolved lexically, "." for an empty result.
std::string clean_path(std::string_view p) {
    bool rooted = !p.empty() && p[0] == '/';
    // These views point into p, so nothing is copied until the result is joined.
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < p.size()) {
        std::size_t j = p.find('/', i);
        if (j == std::string_view::npos) j = p.size();
        std::string_view part = p.substr(i, j - i);
        if (part == "..") {
            // ".." removes the element before it, unless that is itself an unresolved "..".
            // "a/../../b" pushes a, pops it, keeps the second ".." and ends as "../b". In a rooted
            // path a surplus ".." is dropped: "/../x" gives "/x".
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!rooted) {
                parts.push_back(part);
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out = rooted ? "/" : "";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        // No slash before the first element, since a rooted result already starts with one.
        if (k) out += '/';
        out.append(parts[k]);
    }
    return out.empty() ? "." : out;
}

namespace {

const char* signal_name(int sig) {
    // Go's texts of the Linux signals (syscall.Signal.String).
    static const char* const names[] = {nullptr,
                                        "hangup",
                                        "interrupt",
                                        "quit",
                                        "illegal instruction",
                                        "trace/breakpoint trap",
                                        "aborted",
                                        "bus error",
                                        "floating point exception",
                                        "killed",
                                        "user defined signal 1",
                                        "segmentation fault",
                                        "user defined signal 2",
                                        "broken pipe",
                                        "alarm clock",
                                        "terminated",
                                        "stack fault",
                                        "child exited",
                                        "continued",
                                        "stopped (signal)",
                                        "stopped",
                                        "stopped (tty input)",
                                        "stopped (tty output)",
                                        "urgent I/O condition",
                                        "CPU time limit exceeded",
                                        "file size limit exceeded",
                                        "virtual timer expired",
                                        "profiling timer expired",
                                        "window changed",
                                        "I/O possible",
                                        "power failure",
                                        "bad system call"};
    // The table is indexed by signal number and slot 0 is null. Numbers outside 1 to 31 yield
    // nullptr, and signal_text then prints the number, as in "signal 34".
    if (sig > 0 && sig < static_cast<int>(sizeof names / sizeof names[0])) return names[sig];
    return nullptr;
}

std::string signal_text(int sig) {
    if (const char* n = signal_name(sig)) return n;
    return "signal " + std::to_string(sig);
}

}  // namespace

std::string go_quote(std::string_view s) {
    return strconv::quote(go::String::from(s)).str();
}

std::string errno_text(int e) { return os::errno_text(e); }

void set_stream_hooks(const StreamHooks& hooks) { g_hooks = hooks; }
const StreamHooks& stream_hooks() { return g_hooks; }

std::tuple<go::String, Failure> LookPath(std::string_view file) {
    std::string f(file);
    // A name with a slash is checked as it stands and PATH is ignored. The path comes back
    // uncleaned.
    if (f.find('/') != std::string::npos) {
        int err = 0;
        if (executable(f, &err)) return {go::String::from(f), Failure{}};
        // EACCES can come from stat or from executable's own mode check; both give the short text.
        // Other errors name the stat call and carry its errno.
        if (err == EACCES) return {go::String{}, exec_error(file, "permission denied", EACCES)};
        return {go::String{}, exec_error(file, "stat " + f + ": " + errno_text(err), err)};
    }
    // An unset PATH is treated like an empty one: the loop is skipped and the name is not found.
    const char* path_env = std::getenv("PATH");
    std::string_view path = path_env ? path_env : "";
    std::size_t i = 0;
    while (!path.empty()) {
        std::size_t j = path.find(':', i);
        std::string dir(
            path.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
        if (dir.empty()) dir = ".";  // Unix shell semantics: an empty entry is the current dir
        // Cleaning turns "./tool" into "tool", so the first character alone tells an absolute
        // match from a relative one. It is there to read because clean_path returns at least ".".
        std::string candidate = clean_path(dir + "/" + f);
        int err = 0;
        if (executable(candidate, &err)) {
            // The first executable match ends the search even when it is relative; a later
            // absolute entry isn't tried. The caller gets the path together with kErrDot.
            if (candidate[0] != '/')
                return {go::String::from(candidate), exec_error(file, kErrDot)};
            return {go::String::from(candidate), Failure{}};
        }
        // Leaving only after the last piece was tried lets a trailing colon count as an empty
        // entry: "/bin:" searches /bin, then the current directory.
        if (j == std::string_view::npos) break;
        i = j + 1;
    }
    return {go::String{}, exec_error(file, kErrNotFound)};
}

Cmd* Command(std::string_view name, go::Slice<go::String> args) { return new_cmd(name, args); }

Cmd* Command(std::string_view name, std::initializer_list<std::string_view> args) {
    // The extra slot keeps the request above zero bytes for an empty list; it is not counted in
    // the slice.
    auto v = static_cast<go::String*>(go::alloc(sizeof(go::String) * (args.size() + 1)));
    go::Int n = 0;
    for (auto a : args) v[n++] = go::String::from(a);
    return new_cmd(name, {v, n, n});
}

Cmd* CommandContext(Context* ctx, std::string_view name, go::Slice<go::String> args) {
    // Checked before anything is allocated. The pointer is stored as is, so the context object
    // must stay alive while the command uses it.
    if (!ctx) goi::stdlib::panic_value("nil Context");
    Cmd* c = new_cmd(name, args);
    c->state->ctx = ctx;
    return c;
}

// An empty cause means that no search ran or that it succeeded. The rebuilt failure has errnum 0.
Failure Cmd::lookup_failure() const {
    if (!state->lookup_cause.len) return {};
    return exec_error(state->lookup_name.view(), state->lookup_cause.str());
}

void Cmd::set_cancel_signal(int sig) { state->cancel_signal = sig; }
void Cmd::set_own_process_group(bool on) { state->own_process_group = on; }

void Cmd::set_host_streams(Reader* in, Writer* out, Writer* err) {
    state->host_in = in;
    state->capture_out = out;
    state->capture_err = err;
}

// Walks backwards so that the last value of a key wins, then reverses the result to restore the
// order. {"A=1", "B=2", "A=3"} becomes {"B=2", "A=3"}. *nul_error is set but never cleared, so
// callers must start it at false; entries with a NUL are left out.
std::vector<std::string> dedup_env(const std::vector<std::string>& env, bool* nul_error) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (std::size_t n = env.size(); n > 0; --n) {
        const std::string& kv = env[n - 1];
        if (kv.find('\0') != std::string::npos) {
            *nul_error = true;
            continue;
        }
        std::size_t eq = kv.find('=');
        if (eq == 0) {  // a leading "=" belongs to the key
            std::size_t next = kv.find('=', 1);
            eq = next;
        }
        // Entries without a key separator are kept, repeats included, and empty ones dropped. This
        // also covers a leading "=" with no second one.
        if (eq == std::string::npos) {
            if (!kv.empty()) out.push_back(kv);
            continue;
        }
        if (!seen.insert(kv.substr(0, eq)).second) continue;
        out.push_back(kv);
    }
    return {out.rbegin(), out.rend()};
}

std::vector<std::string> child_env(const Cmd& c, bool* nul_error) {
    std::vector<std::string> env;
    // A null pointer means Env was not set and the process's environment is inherited. An empty
    // list with a non-null pointer gives the child an empty environment.
    if (c.Env.ptr == nullptr) {
        for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
        if (c.Dir.len > 0) {
            std::string dir = c.Dir.str();
            if (dir[0] != '/') {
                char cwd[4096];
                if (::getcwd(cwd, sizeof cwd)) dir = std::string(cwd) + "/" + dir;
            }
            // Appended last so that it beats an inherited PWD in dedup_env. If getcwd failed, dir
            // is still relative and no PWD is added.
            if (dir[0] == '/') env.push_back("PWD=" + clean_path(dir));
        }
    } else {
        for (auto& s : c.Env) env.push_back(s.str());
    }
    return dedup_env(env, nul_error);
}

go::Slice<go::String> Cmd::Environ() const {
    // The flag is dropped here: entries holding a NUL are simply absent from the result.
    bool nul = false;
    auto env = child_env(*this, &nul);
    auto v = static_cast<go::String*>(go::alloc(sizeof(go::String) * (env.size() + 1)));
    go::Int n = 0;
    for (auto& e : env) v[n++] = go::String::from(e);
    return {v, n, n};
}

go::String Cmd::String() const {
    // A program the PATH search did not find is shown as it was asked for.
    if (state->lookup_cause.len > 0) {
        std::string s;
        for (go::Int i = 0; i < Args.len; ++i) s.append(i ? " " : "").append(Args[i].view());
        return go::String::from(s);
    }
    // Starts from the resolved Path and skips Args[0]. Arguments are joined with plain spaces and
    // no quoting, so the text can't be split back reliably.
    std::string s = Path.str();
    for (go::Int i = 1; i < Args.len; ++i) s.append(" ").append(Args[i].view());
    return go::String::from(s);
}

// The exit code is meaningful only after a normal exit; a child ended by a signal gives -1.
go::Int ProcessState::ExitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
bool ProcessState::Exited() const { return WIFEXITED(status); }
bool ProcessState::Success() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

go::String ProcessState::String() const {
    std::string s;
    if (WIFEXITED(status)) {
        s = "exit status " + std::to_string(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        s = "signal: " + signal_text(WTERMSIG(status));
    } else if (WIFSTOPPED(status)) {
        s = "stop signal: " + signal_text(WSTOPSIG(status));
    } else if (WIFCONTINUED(status)) {
        s = "continued";
    }
    // The core flag is defined only for a child ended by a signal, hence the repeated check.
    if (WIFSIGNALED(status) && WCOREDUMP(status)) s += " (core dumped)";
    return go::String::from(s);
}

}  // namespace goi::stdlib::exec
