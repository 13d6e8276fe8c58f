// Processes without a command around them: os.StartProcess, os.FindProcess
// and Process.Wait. StartProcess spawns as Cmd.Start does (posix_spawn,
// every signal at its default in the child) with the caller's descriptors
// as the child's 0, 1, 2, ...; Wait reaps with wait4 as a blocking call.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <new>
#include <string>
#include <vector>

#include "interp/runtime/heap.h"
#include "interp/runtime/scheduler.h"
#include "interp/stdlib/exec/exec.h"
#include "interp/stdlib/exec/exec_internal.h"

// Starts child processes with posix_spawn and collects their exit status with wait4. StartProcess
// checks the directory, builds the environment, descriptors, signal setup and argument arrays in
// the parent, then makes one spawn call and wraps the pid in a Process. The CmdState hung on that
// Process remembers whether the child has been reaped, which Wait reads first and sets last. A
// Process from FindProcess carries a pid alone, so there the kernel alone decides whether it can
// be waited for.
extern char** environ;

namespace goi::stdlib::exec {

namespace {

// Converts the timeval pairs to nanoseconds: 1 s and 500000 us of user time become 1500000000. The
// LL factors keep the products in 64 bits.
ProcessState* new_state(pid_t pid, int status, const struct rusage& usage) {
    auto* ps = new (go::alloc(sizeof(ProcessState))) ProcessState{};
    ps->pid = pid;
    ps->status = status;
    ps->user_ns = usage.ru_utime.tv_sec * 1000000000LL + usage.ru_utime.tv_usec * 1000LL;
    ps->system_ns = usage.ru_stime.tv_sec * 1000000000LL + usage.ru_stime.tv_usec * 1000LL;
    return ps;
}

}  // namespace

std::tuple<Process*, Failure> StartProcess(std::string_view name, go::Slice<go::String> argv,
                                           std::string_view dir, go::Slice<go::String> env,
                                           const std::vector<int>& files, const SysProcAttr* attr) {
    std::string path(name);
    std::string d(dir);
    // Checking in the parent lets a bad directory be reported as a chdir failure on that
    // directory, not as a fork/exec failure on the program.
    if (!d.empty()) {
        struct stat sb;
        if (::stat(d.c_str(), &sb) != 0) return {nullptr, path_failure("chdir", d, errno)};
        if (!S_ISDIR(sb.st_mode)) return {nullptr, path_failure("chdir", d, ENOTDIR)};
    }
    std::vector<std::string> envs;
    // A null slice means inherit this process's environment; an empty slice that is not null gives
    // the child an empty one.
    if (env.ptr == nullptr) {
        for (char** e = environ; e && *e; ++e) envs.emplace_back(*e);
    } else {
        for (auto& e : env) envs.push_back(e.str());
    }
    bool nul = false;
    envs = dedup_env(envs, &nul);

    // Each file is copied above the range it goes to first, so no dup2
    // overwrites a source still to be handed over.
    int top = static_cast<int>(files.size());
    std::vector<int> copies;
    auto drop = [&] {
        for (int c : copies)
            if (c >= 0) ::close(c);
    };
    for (int fd : files) {
        // With two files the copies start at 3, with five files at 5, so they also clear 0 to 2.
        // Close-on-exec keeps the copies out of the child's program, while the dup2 targets stay
        // open. A negative fd is kept as -1 to hold its position.
        int c = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, std::max(top, 3)) : -1;
        if (fd >= 0 && c < 0) {
            int e = errno;
            drop();
            return {nullptr, path_failure("fork/exec", path, e)};
        }
        copies.push_back(c);
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t sattr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&sattr);
    // The index is the child's descriptor number, so a -1 entry closes that number and does not
    // shift the later ones.
    for (std::size_t i = 0; i < copies.size(); ++i) {
        int target = static_cast<int>(i);
        if (copies[i] >= 0)
            posix_spawn_file_actions_adddup2(&actions, copies[i], target);
        else
            posix_spawn_file_actions_addclose(&actions, target);
    }
    // Standard descriptors the files leave out are closed, as Go closes them.
    for (int i = static_cast<int>(copies.size()); i < 3; ++i)
        posix_spawn_file_actions_addclose(&actions, i);
    // The child changes directory before it executes, so a relative program path is resolved
    // against dir.
    if (!d.empty()) posix_spawn_file_actions_addchdir_np(&actions, d.c_str());
    sigset_t all, none;
    sigfillset(&all);
    // The dispositions of SIGKILL and SIGSTOP cannot be changed, so they stay out of the set.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&sattr, &all);
    // A blocked-signal mask survives exec; the empty one stops the child from inheriting the
    // spawning thread's.
    posix_spawnattr_setsigmask(&sattr, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (attr && attr->Setsid) flags |= POSIX_SPAWN_SETSID;
    if (attr && attr->Setpgid) {
        flags |= POSIX_SPAWN_SETPGROUP;
        // A Pgid of 0 puts the child in a new group whose id is its own pid.
        posix_spawnattr_setpgroup(&sattr, static_cast<pid_t>(attr->Pgid));
    }
    posix_spawnattr_setflags(&sattr, flags);

    std::vector<std::string> args;
    for (auto& a : argv) args.push_back(a.str());
    std::vector<char*> av, ev;
    // Pointers are taken only once args is complete, because a growing vector would move its
    // strings. args and envs must outlive the spawn call.
    for (auto& a : args) av.push_back(a.data());
    av.push_back(nullptr);
    for (auto& e : envs) ev.push_back(e.data());
    ev.push_back(nullptr);
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, path.c_str(), &actions, &sattr, av.data(), ev.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&sattr);
    drop();
    // posix_spawn returns the error number itself, so rc is used and not errno.
    if (rc != 0) return {nullptr, path_failure("fork/exec", path, rc)};

    auto* st = new (go::alloc(sizeof(CmdState))) CmdState{};
    st->started = true;
    st->pid = pid;
    auto* p = new (go::alloc(sizeof(Process))) Process{};
    p->Pid = pid;
    p->state = st;
    return {p, Failure{}};
}

// Succeeds for any pid without asking the system whether it exists.
Process* FindProcess(go::Int pid) {
    auto* p = new (go::alloc(sizeof(Process))) Process{};
    p->Pid = pid;
    return p;
}

std::tuple<ProcessState*, Failure> Process::Wait() {
    // wait4 reads 0 and negative pids as a process group or any child, so they must not reach it.
    if (Pid <= 0) return {nullptr, text_failure("os: process already released")};
    // Once reaped, the pid may belong to another process, so a second Wait is answered from the
    // flag.
    if (state && state->reaped) return {nullptr, text_failure("waitid: " + errno_text(ECHILD))};
    int status = 0;
    struct rusage usage = {};
    pid_t r;
    {
        go::BlockingCall blocking;  // other goroutines run meanwhile
        // A signal handler can interrupt the wait before the child ends, so EINTR starts it again.
        do r = ::wait4(static_cast<pid_t>(Pid), &status, 0, &usage);
        while (r < 0 && errno == EINTR);
    }
    if (r < 0) return {nullptr, text_failure("waitid: " + errno_text(errno))};
    if (state) state->reaped = true;
    return {new_state(r, status, usage), Failure{}};
}

}  // namespace goi::stdlib::exec
