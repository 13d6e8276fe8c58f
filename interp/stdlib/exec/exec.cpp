// Starting a command and waiting for it: the child is made with posix_spawn
// (no fork of this multi-threaded, collector-managed process), its pipes are
// served by Wait with poll(2), and its end is seen through a pidfd.
#include "interp/stdlib/exec/exec.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <new>
#include <optional>

#include "interp/runtime/heap.h"
#include "interp/runtime/scheduler.h"
#include "interp/stdlib/exec/exec_internal.h"
#include "interp/stdlib/strings/host.h"

namespace goi::stdlib::exec {

Failure text_failure(std::string text) {
    Failure f;
    f.kind = Failure::Kind::Text;
    f.message = std::move(text);
    return f;
}

Failure path_failure(std::string op, std::string path, int e) {
    Failure f;
    f.kind = Failure::Kind::Path;
    f.op = std::move(op);
    f.name = std::move(path);
    f.errnum = e;
    f.message = f.op + " " + f.name + ": " + errno_text(e);
    return f;
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kChunk = 64 * 1024;
constexpr int kContextPollMs = 10;  // how often a context without a descriptor is asked

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

bool same_stream(const go::Interface& a, const go::Interface& b) {
    return !a.is_nil() && a.type == b.type && a.data == b.data;
}

// One of the child's standard descriptors: where it comes from.
struct ChildFd {
    int dup_from = -1;      // a descriptor to hand over (ours or a pipe end)
    bool dev_null = false;  // open /dev/null instead
    int parent_end = -1;    // the pipe end we keep
};

// Go's prefixSuffixSaver for the standard error that Output keeps in an
// ExitError: the first and the last 32 KiB, and how much was left out.
class PrefixSuffixSaver : public Writer {
  public:
    goi::Result<std::size_t> write(std::string_view data) override {
        std::size_t total = data.size();
        std::size_t take = std::min(data.size(), kKeep - std::min(kKeep, m_prefix.size()));
        m_prefix.append(data.substr(0, take));
        data.remove_prefix(take);
        if (!data.empty()) {
            m_suffix.append(data);
            if (m_suffix.size() > kKeep) {
                m_skipped += m_suffix.size() - kKeep;
                m_suffix.erase(0, m_suffix.size() - kKeep);
            }
        }
        return total;
    }
    std::string bytes() const {
        if (m_skipped == 0) return m_prefix + m_suffix;
        return m_prefix + "\n... omitting " + std::to_string(m_skipped) + " bytes ...\n" + m_suffix;
    }

  private:
    static constexpr std::size_t kKeep = 32 << 10;
    std::string m_prefix, m_suffix;
    std::size_t m_skipped = 0;
};

// write(2) to a pipe whose reader may be gone: EPIPE, without the SIGPIPE
// whose default action would end the whole process. The signal is blocked
// on this thread for the call and a pending one is taken back.
ssize_t write_no_sigpipe(int fd, const char* p, std::size_t n) {
    sigset_t pipe_set, old;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
    ssize_t k = ::write(fd, p, n);
    int e = errno;
    if (k < 0 && e == EPIPE) {
        timespec zero{0, 0};
        while (sigtimedwait(&pipe_set, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = e;
    return k;
}

// A buffer's bytes as bytes.Buffer.Bytes gives them: nil when empty.
Bytes to_bytes(const std::string& s) { return s.empty() ? Bytes{} : goi::stdlib::make_bytes(s); }

}  // namespace

namespace {

// Closes the binding's pipe files of a list (through the hook, so the
// files know they are closed) and forgets them.
void release(go::Interface (&files)[3]) {
    const StreamHooks& hooks = stream_hooks();
    for (go::Interface& f : files) {
        if (f.type && hooks.close_file) hooks.close_file(f);
        f = go::Interface{};
    }
}

}  // namespace

// Go closes the child's ends of the pipes once Start is done, and ours too
// when it failed; a second Start changes nothing.
Failure Cmd::Start() {
    if (state->started) return text_failure("exec: already started");
    Failure f = start_child();
    release(state->close_after_start);
    if (!f.ok()) release(state->close_after_wait);
    return f;
}

Failure Cmd::start_child() {
    CmdState* st = state;
    if (st->lookup_cause.len) return lookup_failure();
    if (Path.len == 0) return text_failure("exec: no command");
    if (st->started) return text_failure("exec: already started");
    if (st->ctx) {
        std::string e = st->ctx->err();
        if (!e.empty()) {
            Failure f;
            f.kind = Failure::Kind::Context;
            f.message = e;
            return f;
        }
    }
    std::string dir = Dir.str();
    if (!dir.empty()) {
        // posix_spawn cannot tell a failed chdir from a failed exec; Go can.
        struct stat sb;
        if (::stat(dir.c_str(), &sb) != 0) return path_failure("chdir", dir, errno);
        if (!S_ISDIR(sb.st_mode)) return path_failure("chdir", dir, ENOTDIR);
    }
    bool nul = false;
    std::vector<std::string> env = child_env(*this, &nul);
    if (nul) return text_failure("exec: environment variable contains NUL");

    const StreamHooks& hooks = stream_hooks();
    ChildFd fds[3];
    std::vector<int> opened;  // pipe ends to release on failure
    auto fail = [&](Failure f) {
        for (int fd : opened) ::close(fd);
        st->in_fd = st->out_fd = st->err_fd = -1;
        return f;
    };
    auto make_pipe = [&](ChildFd& c, bool child_reads) -> bool {
        int p[2];
        if (::pipe2(p, O_CLOEXEC) != 0) return false;
        opened.push_back(p[0]);
        opened.push_back(p[1]);
        c.dup_from = child_reads ? p[0] : p[1];
        c.parent_end = child_reads ? p[1] : p[0];
        return true;
    };

    // Standard input.
    st->in = nullptr;
    if (Stdin.is_nil() && !st->host_in) {
        fds[0].dev_null = true;
    } else {
        Reader* r = st->host_in;
        if (!Stdin.is_nil()) r = hooks.reader ? hooks.reader(Stdin) : nullptr;
        if (!r)
            return fail(text_failure("exec: unsupported Stdin value of type " +
                                     std::string(Stdin.type->name)));
        if (r->fd() >= 0) {
            fds[0].dup_from = r->fd();
        } else {
            if (!make_pipe(fds[0], true)) return fail(path_failure("pipe", "", errno));
            st->in = r;
        }
    }
    // Standard output and error; Output and CombinedOutput put their
    // capture in place of a nil stream.
    auto writer_for = [&](const go::Interface& v, Writer* capture,
                          Writer** w) -> std::optional<Failure> {
        *w = nullptr;
        if (v.is_nil()) {
            *w = capture;
            return std::nullopt;
        }
        *w = hooks.writer ? hooks.writer(v) : nullptr;
        if (!*w)
            return text_failure("exec: unsupported writer of type " + std::string(v.type->name));
        return std::nullopt;
    };
    Writer* out_w = nullptr;
    Writer* err_w = nullptr;
    if (auto f = writer_for(Stdout, st->capture_out, &out_w)) return fail(*f);
    bool err_shares_out = st->capture_shared || same_stream(Stderr, Stdout);
    if (!err_shares_out)
        if (auto f = writer_for(Stderr, st->capture_err, &err_w)) return fail(*f);
    auto route = [&](ChildFd& c, Writer* w) -> bool {
        if (!w) {
            c.dev_null = true;
        } else if (w->fd() >= 0) {
            c.dup_from = w->fd();
        } else {
            return make_pipe(c, false);
        }
        return true;
    };
    if (!route(fds[1], out_w)) return fail(path_failure("pipe", "", errno));
    if (err_shares_out) {
        fds[2] = fds[1];
        fds[2].parent_end = -1;
    } else if (!route(fds[2], err_w)) {
        return fail(path_failure("pipe", "", errno));
    }

    // A descriptor handed over from below 3 could be overwritten by an
    // earlier dup2 of the child (Stdout = os.Stderr, Stderr = os.Stdout):
    // hand over copies above 2 instead.
    for (int i = 0; i < 3; ++i) {
        if (fds[i].dup_from >= 0 && fds[i].dup_from < 3 && fds[i].dup_from != i) {
            int copy = ::fcntl(fds[i].dup_from, F_DUPFD_CLOEXEC, 3);
            if (copy < 0) return fail(path_failure("dup", "", errno));
            opened.push_back(copy);
            fds[i].dup_from = copy;
        }
    }

    // ExtraFiles become descriptors 3, 4, ...: each is copied above that
    // range first, so no dup2 overwrites a source still to be handed over.
    std::vector<int> extra;  // per entry: the copy, or -1 (closed in the child)
    int top = 3 + static_cast<int>(ExtraFiles.len);
    for (go::Int i = 0; i < ExtraFiles.len; ++i) {
        int fd = ExtraFiles[i] && hooks.file_fd ? hooks.file_fd(ExtraFiles[i]) : -1;
        if (fd < 0) {
            extra.push_back(-1);
            continue;
        }
        int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, top);
        if (copy < 0) return fail(path_failure("dup", "", errno));
        opened.push_back(copy);
        extra.push_back(copy);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    for (int i = 0; i < 3; ++i) {
        if (fds[i].dev_null)
            posix_spawn_file_actions_addopen(&actions, i, "/dev/null", i == 0 ? O_RDONLY : O_WRONLY,
                                             0);
        else
            posix_spawn_file_actions_adddup2(&actions, fds[i].dup_from, i);
    }
    for (std::size_t i = 0; i < extra.size(); ++i) {
        int target = 3 + static_cast<int>(i);
        if (extra[i] >= 0)
            posix_spawn_file_actions_adddup2(&actions, extra[i], target);
        else
            posix_spawn_file_actions_addclose(&actions, target);
    }
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    // The child starts with every signal at its default and none blocked:
    // the collector's and the runtime's handlers are ours, not its.
    sigset_t all, none;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (st->own_process_group) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attr, 0);
    }
    if (sys_proc_attr && sys_proc_attr->Setsid) flags |= POSIX_SPAWN_SETSID;
    if (sys_proc_attr && sys_proc_attr->Setpgid) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attr, static_cast<pid_t>(sys_proc_attr->Pgid));
    }
    posix_spawnattr_setflags(&attr, flags);

    std::vector<std::string> args;
    if (Args.len == 0) args.push_back(Path.str());
    for (auto& a : Args) args.push_back(a.str());
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = Path.str();
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return fail(path_failure("fork/exec", path, rc));

    // Everything made for the child goes; our pipe ends stay for Wait.
    for (int fd : opened)
        if (fd != fds[0].parent_end && fd != fds[1].parent_end && fd != fds[2].parent_end)
            ::close(fd);
    st->in_fd = fds[0].parent_end;
    st->out_fd = fds[1].parent_end;
    st->err_fd = fds[2].parent_end;
    if (st->in_fd >= 0) ::fcntl(st->in_fd, F_SETFL, O_NONBLOCK);
    st->out = out_w;
    st->err = err_w;
    st->pid = pid;
    st->pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (st->pidfd >= 0) ::fcntl(st->pidfd, F_SETFD, FD_CLOEXEC);
    st->started = true;
    process = new (go::alloc(sizeof(Process))) Process{};
    process->Pid = pid;
    process->state = st;
    return {};
}

Failure Cmd::Wait() {
    CmdState* st = state;
    if (!st->started) return text_failure("exec: not started");
    if (st->waited) return text_failure("exec: Wait was already called");
    st->waited = true;
    if (st->reaped) {
        // Process.Wait took the child: Go's Wait fails as wait(2) does.
        close_fd(st->in_fd);
        close_fd(st->out_fd);
        close_fd(st->err_fd);
        close_fd(st->pidfd);
        release(st->close_after_wait);
        return text_failure("waitid: " + errno_text(ECHILD));
    }

    Failure copy_failure;   // the first failure of a stream
    Failure watch_failure;  // the context's error once it ended the command
    bool exited = false;
    int status = 0;
    struct rusage usage = {};
    bool cancelled = false;
    bool io_cut = false;  // the pipes were closed by WaitDelay
    std::optional<Clock::time_point> kill_at, io_deadline;
    std::string pending_in;
    std::size_t pending_off = 0;
    std::vector<char> buf(kChunk);

    auto reap = [&](int options) {
        if (exited) return;
        pid_t r;
        do r = ::wait4(st->pid, &status, options, &usage);
        while (r < 0 && errno == EINTR);
        if (r == st->pid) {
            exited = true;
            st->reaped = true;
            close_fd(st->in_fd);  // no reader left: what stdin still had is dropped
            if (WaitDelay > 0 && (st->out_fd >= 0 || st->err_fd >= 0))
                io_deadline = Clock::now() + std::chrono::nanoseconds(WaitDelay);
        }
    };
    auto drain = [&](int& fd, Writer* w) {
        ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (n <= 0) {
            close_fd(fd);
            return;
        }
        auto wr = w->write(std::string_view(buf.data(), static_cast<std::size_t>(n)));
        std::string e;
        if (!wr.ok())
            e = wr.error().message();
        else if (wr.value() < static_cast<std::size_t>(n))
            e = kShortWrite;
        if (!e.empty()) {
            // As io.Copy stops at a failed write; the child sees a closed pipe.
            if (copy_failure.ok()) copy_failure = text_failure(e);
            close_fd(fd);
        }
    };
    auto feed = [&]() {
        if (pending_off == pending_in.size()) {
            auto r = st->in->read(buf.data(), buf.size());
            if (!r.ok()) {
                if (copy_failure.ok()) copy_failure = text_failure(r.error().message());
                close_fd(st->in_fd);
                return;
            }
            if (r.value() == 0) {
                close_fd(st->in_fd);
                return;
            }
            pending_in.assign(buf.data(), r.value());
            pending_off = 0;
        }
        ssize_t n = write_no_sigpipe(st->in_fd, pending_in.data() + pending_off,
                                     pending_in.size() - pending_off);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) return;
            close_fd(st->in_fd);  // EPIPE and the like: the child stopped reading
            return;
        }
        pending_off += static_cast<std::size_t>(n);
    };
    auto cancel = [&]() {
        cancelled = true;
        Failure cancel_failure;
        if (Cancel) {
            const StreamHooks& hooks = stream_hooks();
            cancel_failure =
                hooks.cancel ? hooks.cancel(Cancel) : text_failure("exec: Cancel is not supported");
        } else if (::kill(st->pid, st->cancel_signal) != 0) {
            cancel_failure = text_failure("os: process already finished");
        }
        if (cancel_failure.ok()) {
            watch_failure.kind = Failure::Kind::Context;
            watch_failure.message = st->ctx->err();
        } else if (cancel_failure.message != "os: process already finished") {
            watch_failure = text_failure("exec: canceling Cmd: " + cancel_failure.message);
        }
        if (WaitDelay > 0) kill_at = Clock::now() + std::chrono::nanoseconds(WaitDelay);
    };

    while (true) {
        reap(WNOHANG);
        if (exited && st->out_fd < 0 && st->err_fd < 0) break;
        if (!cancelled && !exited && st->ctx && !st->ctx->err().empty()) cancel();
        auto now = Clock::now();
        if (kill_at && now >= *kill_at) {
            kill_at.reset();
            if (!exited) ::kill(st->pid, SIGKILL);
            if (!io_deadline) io_deadline = now;
        }
        if (io_deadline && now >= *io_deadline && exited) {
            close_fd(st->out_fd);
            close_fd(st->err_fd);
            io_cut = true;
            continue;
        }

        pollfd p[5];
        int n = 0, i_pid = -1, i_out = -1, i_err = -1, i_in = -1, i_ctx = -1;
        if (!exited && st->pidfd >= 0) p[i_pid = n++] = {st->pidfd, POLLIN, 0};
        if (st->out_fd >= 0) p[i_out = n++] = {st->out_fd, POLLIN, 0};
        if (st->err_fd >= 0) p[i_err = n++] = {st->err_fd, POLLIN, 0};
        if (st->in_fd >= 0) p[i_in = n++] = {st->in_fd, POLLOUT, 0};
        int timeout = -1;
        if (!exited && st->pidfd < 0) timeout = kContextPollMs;
        if (!cancelled && !exited && st->ctx) {
            int cfd = st->ctx->done_fd();
            if (cfd >= 0)
                p[i_ctx = n++] = {cfd, POLLIN, 0};
            else
                timeout = kContextPollMs;
        }
        for (auto& at : {kill_at, io_deadline}) {
            if (!at) continue;
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*at - now).count() + 1;
            if (timeout < 0 || ms < timeout) timeout = static_cast<int>(std::max<long long>(ms, 0));
        }
        int rc;
        {
            go::BlockingCall blocking;  // other goroutines run meanwhile
            rc = ::poll(p, static_cast<nfds_t>(n), timeout);
        }
        if (rc < 0 && errno != EINTR) break;
        if (rc <= 0) continue;
        if (i_out >= 0 && (p[i_out].revents & (POLLIN | POLLHUP | POLLERR)))
            drain(st->out_fd, st->out);
        if (i_err >= 0 && (p[i_err].revents & (POLLIN | POLLHUP | POLLERR)))
            drain(st->err_fd, st->err);
        if (i_in >= 0 && st->in_fd >= 0 && (p[i_in].revents & (POLLOUT | POLLERR | POLLHUP))) {
            if (p[i_in].revents & (POLLERR | POLLHUP))
                close_fd(st->in_fd);
            else
                feed();
        }
        (void)i_pid;
        (void)i_ctx;
    }
    {
        go::BlockingCall blocking;
        reap(0);
    }
    close_fd(st->in_fd);
    close_fd(st->out_fd);
    close_fd(st->err_fd);
    close_fd(st->pidfd);
    release(st->close_after_wait);

    processState = new (go::alloc(sizeof(ProcessState))) ProcessState{};
    processState->pid = st->pid;
    processState->status = status;
    processState->user_ns = usage.ru_utime.tv_sec * 1000000000LL + usage.ru_utime.tv_usec * 1000LL;
    processState->system_ns =
        usage.ru_stime.tv_sec * 1000000000LL + usage.ru_stime.tv_usec * 1000LL;

    // Go's order: an unsuccessful exit, then the context's doing, then the
    // streams (a WaitDelay cut first).
    if (!processState->Success()) {
        Failure f;
        f.kind = Failure::Kind::Exit;
        f.exit = new (go::alloc(sizeof(ExitError))) ExitError{};
        f.exit->state = processState;
        f.message = processState->String().str();
        return f;
    }
    if (!watch_failure.ok()) return watch_failure;
    if (io_cut) {
        Failure f;
        f.kind = Failure::Kind::WaitDelay;
        f.message = kErrWaitDelay;
        return f;
    }
    return copy_failure;
}

Failure Cmd::Run() {
    Failure f = Start();
    if (!f.ok()) return f;
    return Wait();
}

std::tuple<Bytes, Failure> Cmd::Output() {
    if (!Stdout.is_nil()) return {Bytes{}, text_failure("exec: Stdout already set")};
    BufferWriter out;
    PrefixSuffixSaver err;
    bool capture_err = Stderr.is_nil();
    state->capture_out = &out;
    state->capture_err = capture_err ? &err : nullptr;
    Failure f = Run();
    state->capture_out = state->capture_err = nullptr;
    if (f.kind == Failure::Kind::Exit && capture_err) f.exit->Stderr = to_bytes(err.bytes());
    return {to_bytes(out.text()), std::move(f)};
}

std::tuple<Bytes, Failure> Cmd::CombinedOutput() {
    if (!Stdout.is_nil()) return {Bytes{}, text_failure("exec: Stdout already set")};
    if (!Stderr.is_nil()) return {Bytes{}, text_failure("exec: Stderr already set")};
    BufferWriter both;
    state->capture_out = &both;
    state->capture_shared = true;
    Failure f = Run();
    state->capture_out = nullptr;
    state->capture_shared = false;
    return {to_bytes(both.text()), std::move(f)};
}

Failure Process::Signal(int sig) {
    // A released process has Pid -1, and kill(-1) would signal every process.
    if (Pid <= 0) return text_failure("os: process already released");
    if (state && state->reaped) return text_failure("os: process already finished");
    if (::kill(static_cast<pid_t>(Pid), sig) != 0) {
        if (errno == ESRCH) return text_failure("os: process already finished");
        return text_failure(errno_text(errno));
    }
    return {};
}

Failure Process::Kill() { return Signal(SIGKILL); }

}  // namespace goi::stdlib::exec

// Commands and their state are Go values on the Go heap, never destroyed.
static_assert(std::is_trivially_copyable_v<goi::stdlib::exec::Cmd> &&
              std::is_trivially_destructible_v<goi::stdlib::exec::CmdState> &&
              std::is_trivially_destructible_v<goi::stdlib::exec::ProcessState>);
