// Commands run for real (/bin/sh, cat, sleep): outputs, streams, exit
// errors, contexts, WaitDelay and the PATH search, with Go's texts (checked
// against Go 1.19's os/exec).
#include "interp/stdlib/exec/exec.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <array>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace goi::stdlib::exec {
namespace {

namespace fs = std::filesystem;
using Kind = Failure::Kind;

std::string text(Bytes b) { return std::string(reinterpret_cast<const char*>(b.ptr), b.len); }

// A script-side buffer as the stream hooks see it: both ends of a byte pipe.
struct Buffer : Writer, Reader {
    std::string data;
    // Reading moves this index and leaves data whole, so a test can compare the input afterwards
    // or rewind it by setting 0.
    std::size_t read_at = 0;
    bool fail_writes = false;
    // Takes effect once the stored data has been read, so a reader can deliver a part and then
    // break.
    bool fail_reads = false;
    goi::Result<std::size_t> write(std::string_view d) override {
        if (fail_writes) return goi::Error("buffer full");
        data.append(d);
        return d.size();
    }
    goi::Result<std::size_t> read(char* buf, std::size_t n) override {
        if (fail_reads && read_at == data.size()) return goi::Error("source broke");
        // When the data is used up this becomes 0, which stands for the end of the input.
        n = std::min(n, data.size() - read_at);
        std::memcpy(buf, data.data() + read_at, n);
        read_at += n;
        return n;
    }
};

// An operating-system file (what *os.File gives the hooks).
struct File : Writer, Reader {
    // Borrows the descriptor: there is no destructor, so the test that opened it must also close
    // it.
    explicit File(int fd) : m_fd(fd) {}
    goi::Result<std::size_t> write(std::string_view d) override {
        ssize_t n = ::write(m_fd, d.data(), d.size());
        if (n < 0) return goi::Error(std::strerror(errno));
        return static_cast<std::size_t>(n);
    }
    // Reports the end of input at once; the tests use File only as an output.
    goi::Result<std::size_t> read(char*, std::size_t) override { return std::size_t{0}; }
    // Exposes the descriptor so that the child can be given the file itself.
    int fd() const override { return m_fd; }
    int m_fd;
};

go::Type make_type(const char* name) {
    go::Type t;
    t.size = 8;
    t.align = 8;
    t.kind = go::Kind::Pointer;
    t.name = name;
    return t;
}
// The hooks recognise a stream by the address of its type object, not by the name in it, so these
// must be the very objects that as_stream uses.
go::Type g_buffer_type = make_type("*bytes.Buffer");
go::Type g_file_type = make_type("*os.File");

// Buffer has two bases, so the untyped data pointer needs one agreed form: the Writer subobject.
// The hooks must cast back from Writer*.
go::Interface as_stream(Buffer* b) { return {&g_buffer_type, static_cast<Writer*>(b)}; }
go::Interface as_stream(File* f) { return {&g_file_type, static_cast<Writer*>(f)}; }

// Installs the stream hooks once for the suite. They are process-wide, and without them the Buffer
// and File values in the tests could not be turned into a Reader or Writer.
class ExecTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        StreamHooks h;
        h.writer = [](const go::Interface& v) -> Writer* {
            if (v.type == &g_buffer_type || v.type == &g_file_type)
                return static_cast<Writer*>(v.data);
            return nullptr;
        };
        h.reader = [](const go::Interface& v) -> Reader* {
            // Goes from void* to Writer*, then to the full object, and lets the return convert to
            // Reader*. Casting void* straight to Reader* would use the wrong base's address.
            auto* w = static_cast<Writer*>(v.data);
            if (v.type == &g_buffer_type) return static_cast<Buffer*>(w);
            if (v.type == &g_file_type)
                return static_cast<File*>(w);
            return nullptr;
        };
        set_stream_hooks(h);
    }
};

// A context that ends by the clock: err() is empty until the deadline and gives Go's text from
// then on. It signals nobody, so its end is seen only by calling err().
class DeadlineContext : public Context {
  public:
    explicit DeadlineContext(std::chrono::milliseconds after)
        : m_at(std::chrono::steady_clock::now() + after) {}
    std::string err() const override {
        return std::chrono::steady_clock::now() >= m_at ? "context deadline exceeded" : "";
    }

  private:
    std::chrono::steady_clock::time_point m_at;
};

// In the kill scripts "$$" is the shell's own pid, so the direct child dies by the signal and the
// code is -1.
TEST_F(ExecTest, ExitStatusesAndSignals) {
    struct Case {
        const char* script;
        const char* message;  // "" for success
        go::Int code;
    } cases[] = {
        {"exit 0", "", 0},
        {"exit 3", "exit status 3", 3},
        {"kill -9 $$", "signal: killed", -1},
        {"kill -TERM $$", "signal: terminated", -1},
        {"kill -INT $$", "signal: interrupt", -1},
    };
    for (auto& c : cases) {
        Cmd* cmd = Command("/bin/sh", {"-c", c.script});
        Failure f = cmd->Run();
        EXPECT_EQ(f.message, c.message) << c.script;
        ASSERT_NE(cmd->processState, nullptr);
        EXPECT_EQ(cmd->processState->ExitCode(), c.code) << c.script;
        EXPECT_EQ(cmd->processState->Success(), c.code == 0);
        EXPECT_EQ(cmd->processState->Pid(), cmd->process->Pid);
        // The exit error is inspected only for failing scripts; a success has an empty message.
        if (c.code != 0) {
            ASSERT_EQ(f.kind, Kind::Exit);
            EXPECT_EQ(f.exit->ExitCode(), c.code);
            EXPECT_EQ(f.exit->Error().view(), c.message);
        }
    }
}

TEST_F(ExecTest, OutputKeepsStderrInTheExitError) {
    Cmd* c = Command("/bin/sh", {"-c", "echo out; echo err >&2; exit 2"});
    auto [out, f] = c->Output();
    EXPECT_EQ(text(out), "out\n");
    ASSERT_EQ(f.kind, Kind::Exit);
    EXPECT_EQ(f.message, "exit status 2");
    EXPECT_EQ(text(f.exit->Stderr), "err\n");

    auto [none, ok] = Command("/bin/true", {})->Output();
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(none.ptr, nullptr);  // nil, as bytes.Buffer.Bytes of nothing

    // Past 64 KiB of standard error, the middle is left out.
    Cmd* loud = Command("/bin/sh", {"-c",
                                    "head -c 40000 /dev/zero | tr '\\0' a >&2; "
                                    "head -c 40000 /dev/zero | tr '\\0' b >&2; exit 1"});
    auto [o2, f2] = loud->Output();
    ASSERT_EQ(f2.kind, Kind::Exit);
    std::string err = text(f2.exit->Stderr);
    // The first and last 32768 bytes survive. 80000 written less 65536 kept leaves the 14464 in
    // the text.
    std::string want =
        std::string(32768, 'a') + "\n... omitting 14464 bytes ...\n" + std::string(32768, 'b');
    EXPECT_EQ(err, want);
}

TEST_F(ExecTest, CombinedOutputInterleavesInOrder) {
    // The order can be checked because both streams share one pipe; two separate pipes would not
    // record which line came first.
    Cmd* c = Command("/bin/sh", {"-c", "echo a; echo b >&2; echo c; exit 1"});
    auto [out, f] = c->CombinedOutput();
    EXPECT_EQ(text(out), "a\nb\nc\n");
    EXPECT_EQ(f.message, "exit status 1");
}

TEST_F(ExecTest, StreamsThroughPipesAndDescriptors) {
    // A megabyte through stdin and stdout at once: neither side may block the other.
    Buffer in, out;
    // Far more than a pipe holds, so cat blocks on its output unless it is drained while the input
    // is still being fed. The repeating alphabet would expose lost or reordered blocks.
    for (int i = 0; i < 1 << 20; ++i) in.data += static_cast<char>('a' + i % 26);
    Cmd* c = Command("cat", {});
    c->Stdin = as_stream(&in);
    c->Stdout = as_stream(&out);
    ASSERT_TRUE(c->Run().ok());
    EXPECT_EQ(out.data, in.data);

    // The same value as Stdout and Stderr shares one pipe, in order.
    Buffer both;
    c = Command("/bin/sh", {"-c", "echo 1; echo 2 >&2; echo 3"});
    c->Stdout = as_stream(&both);
    c->Stderr = as_stream(&both);
    ASSERT_TRUE(c->Run().ok());
    EXPECT_EQ(both.data, "1\n2\n3\n");

    // A file goes to the child as its descriptor.
    fs::path p = fs::temp_directory_path() / ("tbx-exec-" + std::to_string(::getpid()));
    // With O_CLOEXEC the descriptor doesn't survive exec by itself, so text in the file shows that
    // it was handed over on purpose.
    int fd = ::open(p.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    File file(fd);
    Buffer err;
    c = Command("/bin/sh", {"-c", "echo to-file; echo to-buffer >&2"});
    c->Stdout = as_stream(&file);
    c->Stderr = as_stream(&err);
    ASSERT_TRUE(c->Run().ok());
    ::close(fd);
    std::ifstream f(p);
    std::string line;
    std::getline(f, line);
    EXPECT_EQ(line, "to-file");
    EXPECT_EQ(err.data, "to-buffer\n");
    fs::remove(p);

    // No Stdin, no Stderr: the child has /dev/null.
    Buffer names;
    // The child reports what its descriptors 0 and 2 point to. Stdout is set to a Buffer to carry
    // the answer, so it isn't part of the check.
    c = Command("/bin/sh", {"-c", "readlink /proc/self/fd/0 /proc/self/fd/2"});
    c->Stdout = as_stream(&names);
    EXPECT_TRUE(c->Run().ok());
    EXPECT_EQ(names.data, "/dev/null\n/dev/null\n");
    // Output keeps standard error for its exit error: a pipe then.
    auto [o, st] = Command("/bin/sh", {"-c", "readlink /proc/self/fd/2"})->Output();
    EXPECT_TRUE(st.ok());
    EXPECT_TRUE(text(o).starts_with("pipe:")) << text(o);
}

// A copying error is reported only if the child itself succeeded. The script exits 0 for the
// writer case; the loop below runs the reader case with both outcomes.
TEST_F(ExecTest, AFailingWriterIsReportedWhenTheChildSucceeds) {
    Buffer out;
    out.fail_writes = true;
    Cmd* c = Command("/bin/sh", {"-c", "echo hi; exit 0"});
    c->Stdout = as_stream(&out);
    Failure f = c->Run();
    EXPECT_EQ(f.kind, Kind::Text);
    EXPECT_EQ(f.message, "buffer full");

    // A failing reader: the child sees the end of its input, the command
    // reports the reader's error; an exit error would take precedence.
    for (const char* script : {"cat", "cat; exit 2"}) {
        // Fresh buffers each round, because the first run moves read_at to the end of the data.
        Buffer in, got;
        in.data = "partial";
        in.fail_reads = true;
        c = Command("/bin/sh", {"-c", script});
        c->Stdin = as_stream(&in);
        c->Stdout = as_stream(&got);
        f = c->Run();
        EXPECT_EQ(got.data, "partial");
        EXPECT_EQ(f.message, std::string(script) == "cat" ? "source broke" : "exit status 2");
    }
}

TEST_F(ExecTest, AChildThatStopsReadingDoesNotEndUs) {
    // A write into the closed pipe would raise SIGPIPE, whose default
    // action ends this process; the command must end normally instead
    // (with SIGPIPE at its default, which the test's parent may have changed).
    struct sigaction dfl = {}, old = {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &dfl, &old);
    Buffer in;
    // 4 MiB can't fit in the pipe, so data is still waiting to be written when the child closes
    // its end.
    in.data.assign(4 << 20, 'x');
    // The shell closes its standard input and lives on for 0.2 seconds, so the write fails while
    // the child is still running. The second command covers a child that reads 10 bytes and exits.
    Cmd* c = Command("/bin/sh", {"-c", "exec 0<&-; sleep 0.2"});
    c->Stdin = as_stream(&in);
    EXPECT_TRUE(c->Run().ok());
    c = Command("/bin/sh", {"-c", "head -c 10 >/dev/null"});
    c->Stdin = as_stream(&in);
    // The first run has already consumed part of the input; rewinding gives the second as much to
    // write.
    in.read_at = 0;
    EXPECT_TRUE(c->Run().ok());
    ::sigaction(SIGPIPE, &old, nullptr);
}

TEST_F(ExecTest, UsageErrors) {
    Cmd* c = Command("/bin/true", {});
    // The calls run through the life of one Cmd in order: Wait too early, Start, a second Start,
    // Wait, a second Wait. Each misuse has its own text and must not spoil the valid call after
    // it.
    EXPECT_EQ(c->Wait().message, "exec: not started");
    ASSERT_TRUE(c->Start().ok());
    EXPECT_EQ(c->Start().message, "exec: already started");
    EXPECT_TRUE(c->Wait().ok());
    EXPECT_EQ(c->Wait().message, "exec: Wait was already called");

    Cmd* empty = Command("", {});
    EXPECT_EQ(empty->Run().message, "exec: no command");
    // Args holds the name even when it is empty, as new_cmd fills slot 0 regardless.
    EXPECT_EQ(empty->Args.len, 1);

    Buffer b;
    c = Command("/bin/true", {});
    c->Stdout = as_stream(&b);
    // A stream set by the caller would compete with the capture, so the call is refused.
    EXPECT_EQ(std::get<1>(c->Output()).message, "exec: Stdout already set");
    EXPECT_EQ(std::get<1>(c->CombinedOutput()).message, "exec: Stdout already set");
    c = Command("/bin/true", {});
    c->Stderr = as_stream(&b);
    EXPECT_EQ(std::get<1>(c->CombinedOutput()).message, "exec: Stderr already set");
}

TEST_F(ExecTest, StartFailuresNameTheirCause) {
    // A bare name fails in the PATH search, which gives Kind::Exec. The names with a slash below
    // skip that search and fail only at the start, as Kind::Path.
    Cmd* c = Command("nosuch-program-xyz", {});
    Failure f = c->Run();
    EXPECT_EQ(f.kind, Kind::Exec);
    EXPECT_EQ(f.message, "exec: \"nosuch-program-xyz\": executable file not found in $PATH");
    EXPECT_EQ(c->Path.view(), "nosuch-program-xyz");

    c = Command("/etc/passwd", {});
    f = c->Run();
    EXPECT_EQ(f.kind, Kind::Path);
    EXPECT_EQ(f.message, "fork/exec /etc/passwd: permission denied");

    c = Command("./nosuch-here", {});
    EXPECT_EQ(c->Run().message, "fork/exec ./nosuch-here: no such file or directory");

    c = Command("/bin/echo", {"hi"});
    // The program itself is fine here, so the failure must name the chdir step and the directory,
    // not fork/exec and the program.
    c->Dir = go::String::from("/nonexistent");
    f = c->Run();
    EXPECT_EQ(f.kind, Kind::Path);
    EXPECT_EQ(f.op, "chdir");
    EXPECT_EQ(f.message, "chdir /nonexistent: no such file or directory");
    c = Command("/bin/echo", {"hi"});
    c->Dir = go::String::from("/etc/passwd");
    EXPECT_EQ(c->Run().message, "chdir /etc/passwd: not a directory");
}

TEST_F(ExecTest, LookPathLikeGo) {
    auto [sh, ok] = LookPath("sh");
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(sh.view().front(), '/');
    EXPECT_TRUE(sh.view().ends_with("/sh"));

    // These rows cover the ways LookPath ends without a relative match: not in PATH, stat failure,
    // no execute bit, a directory, and success. Only a success returns a path.
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"nosuch", "exec: \"nosuch\": executable file not found in $PATH"},
        {"/nonexistent/x",
         "exec: \"/nonexistent/x\": stat /nonexistent/x: no such file or directory"},
        {"/etc/passwd", "exec: \"/etc/passwd\": permission denied"},
        {"/etc", "exec: \"/etc\": permission denied"},
        {"/bin/sh", ""},
    };
    for (auto& c : cases) {
        auto [path, f] = LookPath(c.file);
        EXPECT_EQ(f.message, c.message) << c.file;
        EXPECT_EQ(path.view(), f.ok() ? c.file : "") << c.file;
    }

    // A match through a relative PATH entry is ErrDot, with the path.
    fs::path dir = fs::temp_directory_path() / ("tbx-lp-" + std::to_string(::getpid()));
    fs::create_directories(dir / "bin");
    { std::ofstream(dir / "bin" / "tool") << "#!/bin/sh\n"; }
    // Includes the execute bit for the owner, without which the search would pass over the file.
    fs::permissions(dir / "bin" / "tool", fs::perms::owner_all);
    // Copied into a string because the setenv call below may invalidate the pointer getenv
    // returned.
    std::string old_path = std::getenv("PATH");
    fs::path old_cwd = fs::current_path();
    fs::current_path(dir);
    ::setenv("PATH", ("bin:" + old_path).c_str(), 1);
    auto [rel, dot] = LookPath("tool");
    // Built while PATH and the working directory are still changed, as the search runs inside
    // Command.
    Cmd* c = Command("tool", {});
    ::setenv("PATH", old_path.c_str(), 1);
    fs::current_path(old_cwd);
    EXPECT_EQ(rel.view(), "bin/tool");
    EXPECT_EQ(dot.message,
              "exec: \"tool\": cannot run executable found relative to current directory");
    EXPECT_EQ(c->Path.view(), "bin/tool");
    // PATH is restored by now, yet Run still fails: it reports the failure kept when the command
    // was built.
    EXPECT_EQ(c->Run().message, dot.message);
    fs::remove_all(dir);
}

TEST_F(ExecTest, EnvironmentDirAndText) {
    Cmd* c = Command("/bin/sh", {"-c", "echo \"$A $B\"; pwd; echo $PWD"});
    go::String env[] = {go::String::from("A=1"), go::String::from("B=2"), go::String::from("A=3")};
    // The slice refers to the local array, which must therefore outlive the command's use.
    c->Env = {env, 3, 3};
    c->Dir = go::String::from("/tmp");
    auto [out, f] = c->Output();
    ASSERT_TRUE(f.ok()) << f.message;
    // With Env set, PWD is not added (the shell reports the directory itself).
    EXPECT_EQ(text(out), "3 2\n/tmp\n/tmp\n");
    auto e = c->Environ();
    ASSERT_EQ(e.len, 2);
    // Dropping the earlier A=1 leaves the survivors in their original order, so B comes first.
    EXPECT_EQ(e[0].view(), "B=2");
    EXPECT_EQ(e[1].view(), "A=3");

    // Without Env: the process's environment plus PWD for Dir.
    Cmd* d = Command("/bin/true", {});
    // The path is cleaned by text alone: ".." cancels "usr" and the final slash disappears,
    // leaving /tmp. PWD is last because it is appended after the inherited entries.
    d->Dir = go::String::from("/usr/../tmp/");
    auto de = d->Environ();
    ASSERT_GT(de.len, 0);
    EXPECT_EQ(de[de.len - 1].view(), "PWD=/tmp");

    bool nul = false;
    // The explicit length 5 keeps the bytes after the NUL. "Y" has no "=" and passes through,
    // while the last two entries share the key "=C:", so only the later one stays.
    auto dd = dedup_env({"X=1", "Y", "X=2", std::string("Z=a\0b", 5), "=C:=x", "=C:=y"}, &nul);
    EXPECT_TRUE(nul);
    EXPECT_EQ(dd, (std::vector<std::string>{"Y", "X=2", "=C:=y"}));
    go::String bad[] = {go::String::from(std::string_view("K=a\0b", 5))};
    Cmd* n = Command("/bin/true", {});
    n->Env = {bad, 1, 1};
    // Environ drops such an entry silently, but running the command must fail.
    EXPECT_EQ(n->Run().message, "exec: environment variable contains NUL");

    EXPECT_EQ(Command("/bin/sh", {"a b", "c"})->String().view(), "/bin/sh a b c");
}

TEST_F(ExecTest, ContextEndsTheCommand) {
    DeadlineContext soon(std::chrono::milliseconds(100));
    auto t0 = std::chrono::steady_clock::now();
    Cmd* c = CommandContext(&soon, "sleep", go::Slice<go::String>{});
    c->Args = {};
    go::String args[] = {go::String::from("sleep"), go::String::from("30")};
    // Replaces the argument list after construction; Path keeps the result of the search for
    // "sleep".
    c->Args = {args, 2, 2};
    Failure f = c->Run();
    EXPECT_EQ(f.message, "signal: killed");
    // The bound is loose for slow machines but below the 30 seconds that an unstopped sleep would
    // take.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));

    // Already ended: nothing starts.
    Cmd* late = CommandContext(&soon, "/bin/true", {});
    Failure lf = late->Start();
    EXPECT_EQ(lf.kind, Kind::Context);
    EXPECT_EQ(lf.message, "context deadline exceeded");
    EXPECT_EQ(late->process, nullptr);

    // A child that handles the interrupt and exits 0 still reports the context.
    DeadlineContext later(std::chrono::milliseconds(300));
    go::String trap[] = {go::String::from("-c"),
                         go::String::from("trap 'exit 0' INT; while :; do sleep 0.05; done")};
    Cmd* t = CommandContext(&later, "/bin/sh", {trap, 2, 2});
    t->set_cancel_signal(SIGINT);
    Failure tf = t->Run();
    EXPECT_EQ(tf.kind, Kind::Context);
    EXPECT_EQ(tf.message, "context deadline exceeded");
    // The process state shows the clean exit even though the command as a whole reports the
    // context's end.
    EXPECT_TRUE(t->processState->Success());

    EXPECT_THROW(CommandContext(nullptr, "/bin/true", {}), std::exception);
}

TEST_F(ExecTest, WaitDelayCutsPipesHeldByADescendant) {
    Buffer out;
    // The background sleep inherits the output pipe, so the pipe stays open after the shell exits.
    // Waiting for its end would take the full 30 seconds.
    Cmd* c = Command("/bin/sh", {"-c", "echo started; (sleep 30) & exit 0"});
    c->Stdout = as_stream(&out);
    // Nanoseconds, as in Go's time.Duration: 200 ms.
    c->WaitDelay = 200'000'000;
    auto t0 = std::chrono::steady_clock::now();
    Failure f = c->Run();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
    EXPECT_EQ(f.kind, Kind::WaitDelay);
    EXPECT_EQ(f.message, "exec: WaitDelay expired before I/O complete");
    // What arrived before the pipe was cut is kept.
    EXPECT_EQ(out.data, "started\n");
}

TEST_F(ExecTest, ProcessKillAndFinishedProcess) {
    Cmd* c = Command("sleep", {"30"});
    ASSERT_TRUE(c->Start().ok());
    EXPECT_GT(c->process->Pid, 0);
    EXPECT_TRUE(c->process->Kill().ok());
    EXPECT_EQ(c->Wait().message, "signal: killed");
    // After Wait the child has been reaped and its pid may belong to another process, so Kill must
    // answer with an error instead of sending a signal.
    EXPECT_EQ(c->process->Kill().message, "os: process already finished");
}

// SysProcAttr: a process group or a session of the child's own. The child
// prints its pid, process group and session from /proc.
TEST_F(ExecTest, SysProcAttrGivesAGroupOrSession) {
    auto ids = [](SysProcAttr* attr) {
        // Fields 5 and 6 of the stat file are the process group and the session. "$$" inside the
        // substitution is still the outer shell's pid, so all three numbers describe the direct
        // child.
        Cmd* c = Command("/bin/sh", {"-c", "echo $$ $(cut -d' ' -f5,6 /proc/$$/stat)"});
        c->sys_proc_attr = attr;
        auto [out, f] = c->Output();
        EXPECT_TRUE(f.ok()) << f.message;
        long pid = 0, pgrp = 0, sid = 0;
        EXPECT_EQ(std::sscanf(text(out).c_str(), "%ld %ld %ld", &pid, &pgrp, &sid), 3) << text(out);
        return std::array<long, 3>{pid, pgrp, sid};
    };
    auto plain = ids(nullptr);
    // Without attributes the child inherits both ids from the test process.
    EXPECT_EQ(plain[1], ::getpgrp());
    EXPECT_EQ(plain[2], ::getsid(0));
    SysProcAttr group;
    group.Setpgid = true;
    // A child leading its own group has a group id equal to its pid, while the session stays the
    // test's.
    auto g = ids(&group);
    EXPECT_EQ(g[1], g[0]);
    EXPECT_EQ(g[2], ::getsid(0));
    SysProcAttr session;
    session.Setsid = true;
    // A new session also makes the child a group leader, so both ids equal its pid.
    auto s = ids(&session);
    EXPECT_EQ(s[1], s[0]);
    EXPECT_EQ(s[2], s[0]);
}

}  // namespace
}  // namespace goi::stdlib::exec
