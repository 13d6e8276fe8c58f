// Package os/exec as scripts see it: the Cmd record (fields in place,
// methods over the core), the error types a failure becomes (*exec.Error,
// *fs.PathError, *exec.ExitError embedding *os.ProcessState, the context's
// own error), the pipes as *os.File values, and the os and syscall names
// that processes bring (Process, ProcessState, Signal, WaitStatus).

// Func<R()> of the binding layer sets a counter it never reads when there
// are no arguments; Cancel is such a func.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include "interp/stdlib/exec/bind.h"

#include "interp/bind/lazy_packages.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <mutex>
#include <new>
#include <tuple>
#include <typeindex>

#include "interp/bind/dynamic.h"
#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/exec/exec_internal.h"
#include "interp/stdlib/io/io.h"
#include "interp/stdlib/os/bind.h"
#include "interp/stdlib/register.h"
#include "interp/stdlib/strings/host.h"
#include "interp/stdlib/time/bind.h"
#include "interp/stdlib/time/value_methods.h"
#pragma GCC diagnostic pop

namespace goi::stdlib::exec {

// Go spellings of other packages' types, for fields and signatures:
// os.File (only behind a pointer), io.ReadCloser, io.WriteCloser and
// time.Duration.
struct OsFile;
// Exists so that a pipe signature can name io.ReadCloser: TypeOf maps this C++ type to the Go one,
// while cmd_pipe itself returns a plain go::Interface.
struct ReadCloser {
    go::Interface v;
};
struct WriteCloser {
    go::Interface v;
};
// What UserTime and SystemTime return, in nanoseconds. Returning a bare int64 would give scripts
// an integer instead of a time.Duration.
struct Duration {
    std::int64_t ns;
};

}  // namespace goi::stdlib::exec

namespace goi::bind {

namespace {
// Looks a type up by package path and name in the standard symbol table. Null means the package or
// the name is not there, so callers must allow for a missing descriptor.
const TypeDesc* standard_type(const char* path, const char* name) {
    const auto* pkg = stdlib::standard_symbols().find(path);
    if (!pkg) return nullptr;
    auto it = pkg->symbols.find(name);
    return it == pkg->symbols.end() ? nullptr : it->second.type;
}
}  // namespace

// These specializations have to stand before any code that asks for the descriptor of the four
// types, since C++ does not allow specializing a template after its first implicit use.
template <>
struct TypeOf<stdlib::exec::OsFile> {
    static const TypeDesc* get() { return standard_type("os", "File"); }
};
template <>
struct TypeOf<stdlib::exec::ReadCloser> {
    static const TypeDesc* get() { return standard_type("io", "ReadCloser"); }
};
template <>
struct TypeOf<stdlib::exec::WriteCloser> {
    static const TypeDesc* get() { return standard_type("io", "WriteCloser"); }
};
template <>
struct TypeOf<stdlib::exec::Duration> {
    static const TypeDesc* get() { return stdlib::time_duration_desc(); }
};
// Null until bind_processes registers os.Signal. The types of Interrupt and Kill and the signature
// of Process.Signal read it later in that same function, so the assignment must stay ahead of
// them.
const TypeDesc* g_os_signal = nullptr;  // declared by bind_processes

}  // namespace goi::bind

namespace goi::stdlib::exec {

namespace errs = goi::stdlib::errors;
using bind::Error;
using bind::Int;

namespace {

// exec.Cmd as scripts declare it: the core's record with its fields spelled
// as their Go types. Same bytes as Cmd.
struct CmdView {
    go::String Path;
    go::Slice<go::String> Args;
    go::Slice<go::String> Env;
    go::String Dir;
    io::Reader Stdin;
    io::Writer Stdout;
    io::Writer Stderr;
    go::Slice<OsFile*> ExtraFiles;
    // The trailing underscore keeps the member from clashing with the type of the same name;
    // scripts see the plain Go name given at registration.
    SysProcAttr* SysProcAttr_;
    Process* Process_;
    ProcessState* ProcessState_;
    // The script's own context value, stored by CommandContext. Like state, it is not registered
    // as a field, so scripts cannot name it.
    go::Interface ctx;
    Error Err;
    void* Cancel;
    std::int64_t WaitDelay;
    CmdState* state;
};
// core() and view() cast between the two structs, so a field added, moved or resized in Cmd needs
// the same change here. Only some offsets are compared; keep the order of the fields in between
// equal by hand.
static_assert(sizeof(CmdView) == sizeof(Cmd));
static_assert(offsetof(CmdView, Stdout) == offsetof(Cmd, Stdout));
static_assert(offsetof(CmdView, ExtraFiles) == offsetof(Cmd, ExtraFiles));
static_assert(offsetof(CmdView, Err) == offsetof(Cmd, Err));
static_assert(offsetof(CmdView, state) == offsetof(Cmd, state));

// A cast, not a copy: what a script assigns to a field is what the core reads at Start, and what
// the core fills in is visible to the script at once.
Cmd* core(CmdView* v) { return reinterpret_cast<Cmd*>(v); }
CmdView* view(Cmd* c) { return reinterpret_cast<CmdView*>(c); }

// StdinPipe's writer: the pipe's *os.File, closed once whoever closes it
// first (the script or Wait); later closes return the first one's result.
struct CloseOnce {
    go::Interface file;
    bool closed;
    // The first close's result, nil until then. It also stays nil when the file's type has no
    // Close method.
    Error err;
};

// Does not look at closed: a write after the close still goes to the file, and the file's own
// error is what the script gets.
std::tuple<Int, Error> close_once_write(CloseOnce* c, Bytes b) {
    return io::write_bytes(io::Writer{c->file}, b);
}

// Wait closes this value through the same method, by way of close_file. If the script closed stdin
// first, Wait's call finds closed set and leaves the file alone, so the descriptor is not closed
// twice.
Error close_once_close(CloseOnce* c) {
    if (!c->closed) {
        c->closed = true;
        if (const go::Method* m = bind::method_of(c->file.type, "Close"))
            c->err = bind::call_method<Error>(c->file, m);
    }
    return c->err;
}

// *exec.Error.
struct ExecError {
    go::String Name;
    Error Err;
    go::String error() const {
        return go::String::from("exec: " + go_quote(Name.view()) + ": " +
                                bind::error_text(Err).str());
    }
    // Lets errors.Is walk from the *exec.Error to the shared ErrNotFound or ErrDot value that
    // exec_cause put in Err.
    Error unwrap() const { return Err; }
};

// syscall.Signal and syscall.WaitStatus.
struct Signal {
    Int n;
};
// Holds the raw status word of wait(2); the methods bound in bind_processes take it apart with the
// W* macros.
struct WaitStatus {
    std::uint32_t s;
};
// os.ProcAttr.
struct ProcAttr {
    go::String Dir;
    go::Slice<go::String> Env;
    go::Slice<OsFile*> Files;
    SysProcAttr* Sys;
};

// Each error here must exist once. Go compares errors.New values by identity, so a second make()
// with the same text would not match under errors.Is or ==.
struct Sentinels {
    Error not_found = errs::make(kErrNotFound);
    Error dot = errs::make(kErrDot);
    Error wait_delay = errs::make(kErrWaitDelay);
    Error finished = errs::make("os: process already finished");
    Error released = errs::make("os: process already released");
};
// Built on first use and never freed. bind_exec_package hands out the addresses of not_found and
// dot as script variables, so the object must not move or go away.
Sentinels& sentinels() {
    static Sentinels* s = new (go::alloc_uncollectable(sizeof(Sentinels))) Sentinels();
    return *s;
}

// A variable of another package of the standard table (io/fs.ErrPermission).
Error standard_error_var(const char* path, const char* name) {
    // Reads the variable's current value. The kind is checked before the cast because addr points
    // to an Error only for a suitable variable; a nil result tells the caller to fall back to
    // something else.
    const auto* pkg = standard_symbols().find(path);
    if (!pkg) return {};
    auto it = pkg->symbols.find(name);
    if (it == pkg->symbols.end() || it->second.kind != bind::Symbol::Kind::Var) return {};
    return *static_cast<const Error*>(it->second.addr);
}

// Copies the value to the collected heap and boxes the pointer, so the dynamic type is *T, as Go's
// error types are. The copy is bytewise, so T must be a type that can be moved with memcpy.
template <typename T>
Error box_new(const T& v) {
    auto* p = static_cast<T*>(go::alloc(sizeof(T)));
    std::memcpy(static_cast<void*>(p), &v, sizeof(T));
    return bind::box(p);
}

// Turns the core's cause text back into Go error values. Known causes yield the shared values so
// that errors.Is matches; anything else becomes a fresh error with the same text. The comparisons
// need the core's exact wording.
Error exec_cause(const Failure& f) {
    if (f.cause == kErrNotFound) return sentinels().not_found;
    if (f.cause == kErrDot) return sentinels().dot;
    // If io/fs.ErrPermission cannot be found, control falls through and the cause is returned as
    // plain text instead of a nil error.
    if (f.errnum == EACCES && f.cause == "permission denied") {
        Error e = standard_error_var("io/fs", "ErrPermission");
        if (!e.is_nil()) return e;
    }
    // LookPath of a path: os.Stat's own *fs.PathError.
    if (f.errnum && f.cause.rfind("stat ", 0) == 0) return os_path_error("stat", f.name, f.errnum);
    return errs::make(f.cause);
}

// The one place where a Failure's kind picks the Go error type. Kind None must give a nil error,
// because callers test the result with is_nil() to tell success from failure.
Error to_go(const Failure& f) {
    switch (f.kind) {
        case Failure::Kind::None:
            return {};
        case Failure::Kind::Exec:
            return box_new(ExecError{go::String::from(f.name), exec_cause(f)});
        case Failure::Kind::Path:
            return os_path_error(f.op.c_str(), f.name, f.errnum);
        case Failure::Kind::Exit:
            // Boxes the pointer the core made, not a copy, so the script's *exec.ExitError is the
            // same object.
            return bind::box(f.exit);
        case Failure::Kind::WaitDelay:
            return sentinels().wait_delay;
        case Failure::Kind::Text:
        // A context failure gets here only when the callers could not get an error from the
        // context itself; its message is then the best there is.
        case Failure::Kind::Context:
            break;
    }
    return errs::make(f.message);
}

// A script context.Context behind the core's Context: its Err method is
// asked on the goroutine that runs Wait.
class ScriptContext : public Context {
  public:
    explicit ScriptContext(go::Interface v) : m_value(v) {}
    // An empty string stands for "not done yet"; the core sees only text. Callers that need the Go
    // error itself use err_value.
    std::string err() const override {
        Error e = err_value();
        return e.is_nil() ? std::string() : bind::error_text(e).str();
    }
    // A value without an Err method counts as a context that has not ended.
    Error err_value() const {
        const go::Method* m = bind::method_of(m_value.type, "Err");
        return m ? bind::call_method<Error>(m_value, m) : Error{};
    }

  private:
    go::Interface m_value;
};

// A script io.Writer behind the core's Writer; an *os.File other than the
// standard streams (which go where the interpreter sends its output) is
// handed to the child as its descriptor.
class ScriptWriter : public Writer {
  public:
    // Decides once, at construction, whether the child can use the file directly. Descriptor 5 is
    // kept as 5; descriptor 1 becomes -1, and the data then passes through write().
    explicit ScriptWriter(go::Interface v) : m_value(v) {
        int fd = os_file_fd(v);
        m_fd = fd > 2 ? fd : -1;
    }
    // An error wins over the count: if the script's Write reports 3 bytes and an error, the core
    // sees only the error. A negative count without an error is taken as 0.
    goi::Result<std::size_t> write(std::string_view data) override {
        auto [n, err] = io::write(io::Writer{m_value}, data);
        if (!err.is_nil()) return goi::Error(bind::error_text(err).str());
        return static_cast<std::size_t>(n < 0 ? 0 : n);
    }
    int fd() const override { return m_fd; }

  private:
    go::Interface m_value;
    int m_fd;
};

// A script io.Reader behind the core's Reader; io.EOF ends the data.
class ScriptReader : public Reader {
  public:
    explicit ScriptReader(go::Interface v) : m_value(v) {
        int fd = os_file_fd(v);
        m_fd = fd > 2 ? fd : -1;
    }
    // Returns 0 only at the end or for an empty read. When the script returns data together with
    // io.EOF, the data goes out now and m_done makes the next call report the end without calling
    // the script again.
    goi::Result<std::size_t> read(char* buf, std::size_t n) override {
        if (m_done) return std::size_t{0};
        // The signature func([]byte) (int, error) takes part in the lookup, since the call below
        // unpacks exactly that result. It is built once and shared by all readers.
        static const bind::TypeDesc* sig =
            bind::func_of({bind::slice_of(bind::basic(go::Kind::Uint8))},
                          {bind::basic(go::Kind::Int), bind::error_desc()});
        const go::Method* m = bind::method_of(m_value.type, "Read", sig);
        if (!m) return goi::Error("exec: Stdin has no Read method");
        // The script reads into a Go slice of its own, not into buf, so a script that keeps the
        // slice never holds the core's memory.
        auto b = make_bytes(static_cast<go::Int>(n));
        auto [got, err] = bind::call_method<std::tuple<go::Int, Error>>(m_value, m, b);
        // The count comes from script code and is not to be relied on: with n = 512, a claim of
        // 600 is cut to 512 and -1 becomes 0. Without this the memcpy could run past both buffers.
        std::size_t k = got < 0 ? 0 : std::min(static_cast<std::size_t>(got), n);
        std::memcpy(buf, b.ptr, k);
        if (!err.is_nil()) {
            if (io::is(err, io::eof())) {
                m_done = true;
                return k;
            }
            if (k > 0) return k;  // the error comes again on the next call
            return goi::Error(bind::error_text(err).str());
        }
        return k;
    }
    int fd() const override { return m_fd; }

  private:
    go::Interface m_value;
    int m_fd;
    bool m_done = false;
};

// The pipe files: Close through their own method, so the file knows.
void close_file(go::Interface& f) {
    if (!f.type) return;
    if (const go::Method* m = bind::method_of(f.type, "Close"))
        (void)bind::call_method<Error>(f, m);
    // Emptying the slot makes a second call return at the first line, so a list of files can be
    // closed again without harm.
    f = go::Interface{};
}

// The core knows nothing of script values; these functions are its way back to them. They are
// installed while the os and syscall packages are bound, which the exec package depends on.
void install_hooks() {
    StreamHooks h;
    h.writer = [](const go::Interface& v) -> Writer* {
        return new (go::alloc(sizeof(ScriptWriter))) ScriptWriter(v);
    };
    h.reader = [](const go::Interface& v) -> Reader* {
        return new (go::alloc(sizeof(ScriptReader))) ScriptReader(v);
    };
    // Runs the script's cancel closure and passes its error on as text, so the identity of the Go
    // error is lost here. A nil error gives a Failure of kind None.
    h.cancel = [](void* fn) -> Failure {
        Error e = bind::Func<Error()>(static_cast<const goi::vm::Closure*>(fn))();
        Failure f;
        if (!e.is_nil()) {
            f.kind = Failure::Kind::Text;
            f.message = bind::error_text(e).str();
        }
        return f;
    };
    h.close_file = [](go::Interface& f) { close_file(f); };
    // The core holds a bare *os.File pointer, so the interface around it is rebuilt here. The type
    // is looked up on the first call and not when the hooks are installed, because it comes from
    // the os package's symbols.
    h.file_fd = [](void* file) -> int {
        static const go::Type* file_ptr =
            bind::runtime_type(bind::pointer_to(bind::type_desc<OsFile>()));
        return os_file_fd(go::Interface{file_ptr, file});
    };
    set_stream_hooks(h);
}

// A command's failure as a Go error: one the context caused is that
// context's own Err() value, so errors.Is finds context.Canceled or
// context.DeadlineExceeded.
Error cmd_error(CmdView* c, const Failure& f) {
    // The downcast relies on script_context being what makes the contexts given to commands here.
    // A different Context subclass in state->ctx would break it.
    if (f.kind == Failure::Kind::Context && c->state->ctx) {
        Error e = static_cast<ScriptContext*>(c->state->ctx)->err_value();
        if (!e.is_nil()) return e;
    }
    return to_go(f);
}

// A recorded Err is what Start returns, as Go's Start does, closing the
// pipes as a failed start closes them.
bool start_refused(CmdView* c) {
    CmdState* st = c->state;
    // Once the command has started, a recorded Err no longer matters and the core's Start gives
    // the answer. A script that sets Err to nil before starting also gets past this check.
    if (c->Err.is_nil() || st->started) return false;
    // Both ends of every pipe are closed, because no Wait will follow to do it. close_file empties
    // the slots, so calling Start again only returns Err again.
    for (auto& s : st->close_after_start) close_file(s);
    for (auto& w : st->close_after_wait) close_file(w);
    return true;
}

Error cmd_start(CmdView* c) {
    if (start_refused(c)) return c->Err;
    return cmd_error(c, core(c)->Start());
}

Error cmd_wait(CmdView* c) { return cmd_error(c, core(c)->Wait()); }

// Wait is called only after a successful start; a start failure is returned unchanged.
Error cmd_run(CmdView* c) {
    Error e = cmd_start(c);
    if (!e.is_nil()) return e;
    return cmd_wait(c);
}

// Output and CombinedOutput go through the core (which captures nil
// streams); a recorded Err comes first, as Start would return it.
std::tuple<Bytes, Error> cmd_output(CmdView* c, bool combined) {
    // The "already set" checks come before Err, so a misuse of Output is reported even when the
    // program was not found. Output accepts a Stderr that is set; only CombinedOutput refuses it.
    if (!c->Err.is_nil() && !c->state->started) {
        if (!c->Stdout.value.is_nil()) return {Bytes{}, errs::make("exec: Stdout already set")};
        if (combined && !c->Stderr.value.is_nil())
            return {Bytes{}, errs::make("exec: Stderr already set")};
        // Called for closing the pipes; its result is known to be true, as the condition above is
        // the same one.
        start_refused(c);
        return {Bytes{}, c->Err};
    }
    auto [out, f] = combined ? core(c)->CombinedOutput() : core(c)->Output();
    return {out, cmd_error(c, f)};
}

// StdinPipe, StdoutPipe, StderrPipe: an os.Pipe whose child end becomes
// the stream (handed to the child as its descriptor) and is closed once the
// child started; ours is closed once Wait saw the child exit.
std::tuple<go::Interface, Error> cmd_pipe(CmdView* c, int stream) {
    // The stream number 0, 1 or 2 picks the name here and the slot in both close lists, so it must
    // stay in that range.
    static const char* const names[] = {"Stdin", "Stdout", "Stderr"};
    bool set = stream == 0 ? !c->Stdin.value.is_nil()
                           : !(stream == 1 ? c->Stdout : c->Stderr).value.is_nil();
    if (set)
        return {go::Interface{},
                errs::make(std::string("exec: ") + names[stream] + " already set")};
    if (c->state->started || c->Process_)
        return {go::Interface{},
                errs::make(std::string("exec: ") + names[stream] + "Pipe after process started")};
    int fds[2];
    // Close-on-exec keeps both ends out of other children started meanwhile. A stray copy of a
    // write end would keep the reader from ever seeing the end of the data.
    if (::pipe2(fds, O_CLOEXEC) != 0) return {go::Interface{}, os_path_error("pipe", "", errno)};
    go::Interface r = os_new_file(fds[0], "|0");
    go::Interface w = os_new_file(fds[1], "|1");
    CmdState* st = c->state;
    if (stream == 0) {
        c->Stdin.value = r;
        // The parent drops its copy of the read end after the start, so that a write fails once
        // the child is gone instead of filling a pipe nobody reads.
        st->close_after_start[0] = r;
        // Go's *exec.closeOnce: Wait's close and the script's share one result.
        go::Interface once =
            bind::box(new (go::alloc(sizeof(CloseOnce))) CloseOnce{w, false, Error{}});
        // The list holds the closeOnce value and not w itself. With w here, Wait would bypass the
        // closed flag and close the file a second time after the script had.
        st->close_after_wait[0] = once;
        return {once, Error{}};
    }
    (stream == 1 ? c->Stdout : c->Stderr).value = w;
    // While the parent still holds the write end, the script's reads from r would not end when the
    // child exits. r itself stays open until Wait, so read everything before calling Wait.
    st->close_after_start[stream] = w;
    st->close_after_wait[stream] = r;
    return {r, Error{}};
}

// With a recorded Err the arguments are joined as given: Args {"foo", "-v"} gives "foo -v".
// Otherwise the core builds the text.
go::String cmd_string(CmdView* c) {
    if (!c->Err.is_nil()) {
        std::string s;
        for (go::Int i = 0; i < c->Args.len; ++i) s.append(i ? " " : "").append(c->Args[i].view());
        return go::String::from(s);
    }
    return core(c)->String();
}

// Command returns no error of its own: a failed lookup is stored in Err here and comes out later
// from Start, Run or Output.
CmdView* new_command(Cmd* c) {
    CmdView* v = view(c);
    v->Err = to_go(c->lookup_failure());
    return v;
}

// A method whose Go signature is given (results of other packages' types).
template <typename T, typename F>
void method_with_sig(bind::Package& p, const char* go_name, const char* name, F f,
                     std::vector<const bind::TypeDesc*> params,
                     std::vector<const bind::TypeDesc*> results) {
    // The signature derived from the C++ types would show go::Interface as a plain interface. It
    // is replaced before make_function, so that the function and the method entry carry the same
    // Go signature.
    bind::BoundFn b = bind::bind_method<T>(f);
    b.signature = bind::func_of(std::move(params), std::move(results));
    // T must already be registered through type<T>(); if it is not, the method is silently left
    // out.
    bind::TypeDesc* d = bind::mutable_registered(typeid(T));
    if (!d) return;
    bind::MethodDesc md;
    md.name = name;
    md.signature = b.signature;
    md.fn = p.make_function(go_name, b);
    d->methods.push_back(md);
}

// os.Process.Signal's argument: a syscall.Signal, else Go's refusal.
Error process_signal(Process* p, go::Interface sig) {
    // Only the dynamic type syscall.Signal passes. A script type that merely implements os.Signal
    // is refused, because its value could not be read as a Signal.
    if (sig.type != bind::runtime_type_of<Signal>())
        return errs::make("os: unsupported signal type");
    Failure f = p->Signal(static_cast<int>(static_cast<const Signal*>(sig.value_ptr())->n));
    if (f.ok()) return {};
    // Matched on the core's exact text, to return the shared error values instead of a new one for
    // each call.
    if (f.message == "os: process already finished") return sentinels().finished;
    if (f.message == "os: process already released") return sentinels().released;
    return errs::make(f.message);
}

std::string signal_string(Int n) {
    // The texts of ProcessState.String without its "signal: " prefix.
    ProcessState ps;
    // A wait status with a signal number in its low seven bits reads as "killed by that signal".
    // So 15 gives "signal: terminated", and cutting the 8-character prefix leaves "terminated".
    // For 0 the status reads as a normal exit, the prefix is missing and the result is "signal 0".
    ps.status = static_cast<std::int32_t>(n & 0x7f);
    std::string s = ps.String().str();
    return s.rfind("signal: ", 0) == 0 ? s.substr(8) : "signal " + std::to_string(n);
}

// os.Process, os.ProcessState, os.Signal and its values; syscall.Signal
// with its constants, syscall.WaitStatus, syscall.SysProcAttr.
void bind_processes(bind::SymbolTable& t) {
    using bind::basic;
    const bind::TypeDesc* boolean = basic(go::Kind::Bool);
    const bind::TypeDesc* str = basic(go::Kind::String);
    bind::Package sys(t, "syscall/syscall");
    {
        // Carries the method functions out of the inner block: b and m are gone by the time
        // finish_value_methods runs. The WaitStatus block below has the same shape.
        std::vector<const vm::Function*> values;
        {
            auto b = sys.type<Signal>("Signal", basic(go::Kind::Int));
            ValueMethods<Signal> m(sys, b, "Signal");
            // The empty Signal method does nothing when called; it is there so that syscall.Signal
            // satisfies os.Signal, which asks for Signal and String.
            m.def(
                 "Signal", +[](Signal) {})
                .def(
                    "String", +[](Signal s) { return go::String::from(signal_string(s.n)); });
            values = m.values();
        }
        finish_value_methods<Signal>(values);
    }
    static constexpr std::pair<const char*, int> kSignals[] = {
        {"SIGHUP", SIGHUP},   {"SIGINT", SIGINT},    {"SIGQUIT", SIGQUIT}, {"SIGILL", SIGILL},
        {"SIGTRAP", SIGTRAP}, {"SIGABRT", SIGABRT},  {"SIGBUS", SIGBUS},   {"SIGFPE", SIGFPE},
        {"SIGKILL", SIGKILL}, {"SIGUSR1", SIGUSR1},  {"SIGSEGV", SIGSEGV}, {"SIGUSR2", SIGUSR2},
        {"SIGPIPE", SIGPIPE}, {"SIGALRM", SIGALRM},  {"SIGTERM", SIGTERM}, {"SIGCHLD", SIGCHLD},
        {"SIGCONT", SIGCONT}, {"SIGSTOP", SIGSTOP},  {"SIGTSTP", SIGTSTP}, {"SIGTTIN", SIGTTIN},
        {"SIGTTOU", SIGTTOU}, {"SIGWINCH", SIGWINCH}};
    // The constants are typed as syscall.Signal, so this has to follow the registration of that
    // type.
    for (auto [name, v] : kSignals)
        sys.constant(name, constant::Value::make_int64(v), bind::type_desc<Signal>());
    {
        std::vector<const vm::Function*> values;
        {
            auto b = sys.type<WaitStatus>("WaitStatus", basic(go::Kind::Uint32));
            ValueMethods<WaitStatus> m(sys, b, "WaitStatus");
            // On Linux an exit with code 3 is 0x0300: Exited is true and ExitStatus is 3. A kill
            // by signal 9 is 0x0009: Signaled is true, Signal is 9 and ExitStatus is -1.
            m.def(
                 "Exited", +[](WaitStatus w) { return WIFEXITED(w.s) != 0; })
                .def(
                    "ExitStatus",
                    +[](WaitStatus w) { return WIFEXITED(w.s) ? Int(WEXITSTATUS(w.s)) : Int(-1); })
                .def(
                    "Signaled", +[](WaitStatus w) { return WIFSIGNALED(w.s) != 0; })
                .def(
                    "Signal",
                    +[](WaitStatus w) {
                        return Signal{WIFSIGNALED(w.s) ? Int(WTERMSIG(w.s)) : Int(-1)};
                    })
                .def(
                    "CoreDump", +[](WaitStatus w) { return WIFSIGNALED(w.s) && WCOREDUMP(w.s); })
                .def(
                    "Stopped", +[](WaitStatus w) { return WIFSTOPPED(w.s) != 0; })
                .def(
                    "Continued", +[](WaitStatus w) { return WIFCONTINUED(w.s) != 0; })
                .def(
                    "StopSignal", +[](WaitStatus w) {
                        // Stopped by signal 19 is 0x137f on Linux, which gives 19; a status that
                        // is not a stop gives -1.
                        return Signal{WIFSTOPPED(w.s) ? Int(WSTOPSIG(w.s)) : Int(-1)};
                    });
            values = m.values();
        }
        finish_value_methods<WaitStatus>(values);
    }
    sys.type<SysProcAttr>("SysProcAttr")
        .field("Setsid", &SysProcAttr::Setsid)
        .field("Setpgid", &SysProcAttr::Setpgid)
        .field("Pgid", &SysProcAttr::Pgid);

    bind::Package os(t, "os/os");
    bind::g_os_signal = os.interface(
        "Signal", {{"Signal", bind::func_of({}, {})}, {"String", bind::func_of({}, {str})}});
    static Signal interrupt{SIGINT}, kill{SIGKILL};
    static go::Interface* interrupt_cell =
        os.var_cell<go::Interface>("Interrupt", bind::box(interrupt));
    static go::Interface* kill_cell = os.var_cell<go::Interface>("Kill", bind::box(kill));
    (void)interrupt_cell;
    (void)kill_cell;
    // The cells are os.Signal variables, not any.
    {
        auto& pkg = t.package("os/os");
        // at() needs the entries that var_cell made above, so this has to come after them.
        pkg.symbols.at("Interrupt").type = bind::g_os_signal;
        pkg.symbols.at("Kill").type = bind::g_os_signal;
    }
    // ExitCode and String accept a nil *ProcessState, which is what Cmd.ProcessState is before
    // Wait: they give -1 and "<nil>". The other methods read the state and need a real one.
    os.type<ProcessState>("ProcessState")
        .nil_method("ExitCode", [](ProcessState* s) { return s ? s->ExitCode() : Int{-1}; })
        .method("Exited", [](ProcessState* s) { return s->Exited(); })
        .method("Success", [](ProcessState* s) { return s->Success(); })
        .nil_method("String",
                [](ProcessState* s) { return s ? s->String() : go::String::from("<nil>"); })
        .method("Pid", [](ProcessState* s) { return s->Pid(); })
        .method("Sys",
                [](ProcessState* s) {
                    return bind::box(WaitStatus{static_cast<std::uint32_t>(s->status)});
                })
        .method("UserTime", [](ProcessState* s) { return Duration{s->UserTime()}; })
        .method("SystemTime", [](ProcessState* s) { return Duration{s->SystemTime()}; });
    os.type<Process>("Process")
        .field("Pid", &Process::Pid)
        .method("Kill", [](Process* p) { return process_signal(p, bind::box(Signal{SIGKILL})); })
        .method("Release", [](Process* p) {
            // No system call is made: the process keeps running, and the value merely stops naming
            // it.
            p->Pid = -1;
            return Error{};
        });
    // The signature is given by hand so that the parameter is os.Signal; process_signal itself
    // takes any interface value.
    method_with_sig<Process>(os, "os.(*Process).Signal", "Signal", &process_signal,
                             {bind::g_os_signal}, {bind::error_desc()});
    method_with_sig<Process>(os, "os.(*Process).Wait", "Wait",
                             [](Process* p) {
                                 auto [ps, f] = p->Wait();
                                 // A released process: Go's wait fails with EINVAL.
                                 if (f.message == "os: process already released")
                                     return std::make_tuple(ps, os_errno_error(EINVAL));
                                 return std::make_tuple(ps,
                                                        f.ok() ? Error{} : errs::make(f.message));
                             },
                             {}, {bind::type_desc<ProcessState*>(), bind::error_desc()});
    os.type<ProcAttr>("ProcAttr")
        .field("Dir", &ProcAttr::Dir)
        .field("Env", &ProcAttr::Env)
        .field("Files", &ProcAttr::Files)
        .field("Sys", &ProcAttr::Sys);
    os.func("StartProcess", [](go::String name, go::Slice<go::String> argv, ProcAttr* attr) {
        // Works on a copy, and a nil attr means all defaults.
        ProcAttr a = attr ? *attr : ProcAttr{};
        static const go::Type* file_ptr =
            bind::runtime_type(bind::pointer_to(bind::type_desc<OsFile>()));
        // A nil file becomes -1 and is not skipped, so later files keep their positions:
        // descriptors 7, nil, 9 give {7, -1, 9}.
        std::vector<int> files;
        for (go::Int i = 0; i < a.Files.len; ++i)
            files.push_back(a.Files[i] ? os_file_fd(go::Interface{file_ptr, a.Files[i]}) : -1);
        auto [proc, f] = StartProcess(name.view(), argv, a.Dir.view(), a.Env, files, a.Sys);
        return std::make_tuple(proc, to_go(f));
    });
    // The error is always nil, as with Go on Unix; whether the process exists shows only when it
    // is used.
    os.func("FindProcess", [](Int pid) { return std::make_tuple(FindProcess(pid), Error{}); });
    (void)boolean;
}

}  // namespace

// Null when there is no context package to take the type from; bind_exec_package then leaves
// CommandContext out.
const bind::TypeDesc* context_type() {
    const auto* pkg = standard_symbols().find("context");
    if (!pkg) return nullptr;
    auto it = pkg->symbols.find("Context");
    if (it == pkg->symbols.end() || it->second.kind != bind::Symbol::Kind::Type) return nullptr;
    return it->second.type;
}

// A nil interface gives a null Context, meaning a command without cancellation. The wrapper lives
// on the collected heap, since the command keeps it after this call.
Context* script_context(const go::Interface& ctx) {
    if (!ctx.type) return nullptr;
    return new (go::alloc(sizeof(ScriptContext))) ScriptContext(ctx);
}

Error context_err(const go::Interface& ctx) {
    if (!ctx.type) return {};
    return ScriptContext(ctx).err_value();
}

// The same rule as cmd_error, for callers that hold the script's context value and not a Cmd: the
// context's own error first, then the general conversion.
Error error_value(const Failure& f, const go::Interface& ctx) {
    if (f.kind == Failure::Kind::Context && ctx.type) {
        Error e = context_err(ctx);
        if (!e.is_nil()) return e;
    }
    return to_go(f);
}

namespace {

// The standard library's packages whose types these signatures use.
void fill_standard_needs() {
    // The signatures look up io, os, time and context types while they are being built, so both
    // binders call this first.
    require_packages({"io", "os", "time", "context"});
}

void bind_process_packages(bind::SymbolTable& t) {
    fill_standard_needs();
    install_hooks();
    bind_processes(t);
}

void bind_exec_package(bind::SymbolTable& t) {
    fill_standard_needs();
    const bind::TypeDesc* err = bind::error_desc();
    bind::Package p(t, "os/exec/exec");
    {
        auto b = p.type<ExitError>("ExitError");
        b.field("ProcessState", &ExitError::state)
            .field("Stderr", &ExitError::Stderr)
            .method("Error", [](ExitError* e) { return e->Error(); })
            // The embedded state's methods, also in ExitError's own method
            // table (interface assertions such as interface{ ExitCode() int }).
            .method("ExitCode", [](ExitError* e) { return e->state->ExitCode(); })
            .method("Exited", [](ExitError* e) { return e->state->Exited(); })
            .method("Success", [](ExitError* e) { return e->state->Success(); })
            .method("String", [](ExitError* e) { return e->state->String(); })
            .method("Pid", [](ExitError* e) { return e->state->Pid(); })
            .method("Sys",
                    [](ExitError* e) {
                        return bind::box(WaitStatus{static_cast<std::uint32_t>(e->state->status)});
                    })
            .method("UserTime", [](ExitError* e) { return Duration{e->state->UserTime()}; })
            .method("SystemTime", [](ExitError* e) { return Duration{e->state->SystemTime()}; });
    }
    // ProcessState is embedded: its methods are ExitError's.
    if (bind::TypeDesc* d = bind::mutable_registered(typeid(ExitError))) {
        // The builder has no way here to mark a field as embedded, so the flag is set on the
        // registered struct type afterwards, once all fields are in place.
        auto* s = const_cast<bind::TypeDesc*>(d->underlying);
        for (auto& f : s->fields)
            if (f.name == "ProcessState") f.embedded = true;
    }
    // The type behind StdinPipe's result. It needs Write and Close to serve as an io.WriteCloser,
    // and Close is also what Wait finds by name.
    p.handle<CloseOnce>("closeOnce")
        .method("Write", &close_once_write)
        .method(
            "WriteString",
            [](CloseOnce* c, go::String str) { return io::write(io::Writer{c->file}, str.view()); })
        .method("Close", &close_once_close);
    p.type<ExecError>("Error")
        .field("Name", &ExecError::Name)
        .field("Err", &ExecError::Err)
        .method("Error", &ExecError::error)
        .method("Unwrap", &ExecError::unwrap);
    // Registered on CmdView, so scripts read and write the core's record directly through the
    // matching layout.
    p.type<CmdView>("Cmd")
        .field("Path", &CmdView::Path)
        .field("Args", &CmdView::Args)
        .field("Env", &CmdView::Env)
        .field("Dir", &CmdView::Dir)
        .field("Stdin", &CmdView::Stdin)
        .field("Stdout", &CmdView::Stdout)
        .field("Stderr", &CmdView::Stderr)
        .field("ExtraFiles", &CmdView::ExtraFiles)
        .field("SysProcAttr", &CmdView::SysProcAttr_)
        .field("Process", &CmdView::Process_)
        .field("ProcessState", &CmdView::ProcessState_)
        .field("Err", &CmdView::Err)
        .method("Run", &cmd_run)
        .method("Start", &cmd_start)
        .method("Wait", &cmd_wait)
        .method("Output", [](CmdView* c) { return cmd_output(c, false); })
        .method("CombinedOutput", [](CmdView* c) { return cmd_output(c, true); })
        .method("String", &cmd_string)
        .method("Environ", [](CmdView* c) { return core(c)->Environ(); });
    const bind::TypeDesc* read_closer = bind::type_desc<ReadCloser>();
    const bind::TypeDesc* write_closer = bind::type_desc<WriteCloser>();
    method_with_sig<CmdView>(p, "exec.(*Cmd).StdinPipe", "StdinPipe",
                             [](CmdView* c) { return cmd_pipe(c, 0); }, {}, {write_closer, err});
    method_with_sig<CmdView>(p, "exec.(*Cmd).StdoutPipe", "StdoutPipe",
                             [](CmdView* c) { return cmd_pipe(c, 1); }, {}, {read_closer, err});
    method_with_sig<CmdView>(p, "exec.(*Cmd).StderrPipe", "StderrPipe",
                             [](CmdView* c) { return cmd_pipe(c, 2); }, {}, {read_closer, err});

    p.variadic("Command", [](go::String name, go::Slice<go::String> args) {
        return new_command(Command(name.view(), args));
    });
    // Bound by hand because the first parameter must be context.Context and not just any
    // interface; the two true arguments mark the function as variadic.
    if (const bind::TypeDesc* context = context_type()) {
        bind::BoundFn b = bind::bind_function(
            [](go::Interface ctx, go::String name, go::Slice<go::String> args) {
                if (!ctx.type) panic_value("nil Context");
                CmdView* v = new_command(CommandContext(script_context(ctx), name.view(), args));
                // Keeps the script's context value in the record beside the wrapper that the core
                // was given.
                v->ctx = ctx;
                return v;
            },
            true);
        b.signature = bind::func_of(
            {context, bind::basic(go::Kind::String), bind::slice_of(bind::basic(go::Kind::String))},
            {bind::type_desc<CmdView*>()}, true);
        p.add_function("CommandContext", b);
    }
    p.func("LookPath", [](go::String file) {
        auto [path, f] = LookPath(file.view());
        return std::make_tuple(path, to_go(f));
    });
    // Bound by address to the same values exec_cause returns, so errors.Is(err, exec.ErrNotFound)
    // compares equal.
    p.var("ErrNotFound", &sentinels().not_found);
    p.var("ErrDot", &sentinels().dot);
}

}  // namespace

}  // namespace goi::stdlib::exec

namespace goi::stdlib {

const bind::SymbolTable& exec_symbols() {
    static const bind::SymbolTable* table = [] {
        // A write to a pipe whose reader is gone (a child that stopped
        // reading) returns "broken pipe", as in Go, instead of ending the
        // process; children start with every signal at its default.
        struct sigaction old {};
        // Only the default action is replaced; a handler that the host program installed stays as
        // it is.
        if (::sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
            ::signal(SIGPIPE, SIG_IGN);
        auto* lib = new bind::LazyPackages();
        // One function binds both packages, so they load together. Passing the group's number to
        // the exec group makes the hooks and process types ready before exec is bound.
        int processes = lib->group({"os/os", "syscall/syscall"}, &exec::bind_process_packages);
        lib->group({"os/exec/exec"}, &exec::bind_exec_package, {processes});
        auto* t = new bind::SymbolTable();
        t->add_lazy(*lib);
        return t;
    }();
    return *table;
}

// The merged table is built once, from the base of the first call; later calls return that table
// whatever base they pass.
const bind::SymbolTable& with_exec_symbols(const bind::SymbolTable& base) {
    static const bind::SymbolTable* table = [&] {
        // Merges into a copy, so the caller's table is left unchanged.
        auto* t = new bind::SymbolTable(base);
        (void)t->merge(exec_symbols());
        return t;
    }();
    return *table;
}

}  // namespace goi::stdlib

// Commands and their views are the same Go values.
static_assert(std::is_trivially_copyable_v<goi::stdlib::exec::ExitError>);
