// The command-execution package as scripts see it: "os/exec/exec" with
// Command, CommandContext and LookPath, the *exec.Cmd they hand out (fields
// and methods), and the Go error values a failure becomes (*exec.Error,
// *fs.PathError, *exec.ExitError with its *os.ProcessState, and for a
// command its context ended, the context's own error).
//
// Script streams reach the core through stream hooks: an io.Writer or
// io.Reader value is served by calling its Write or Read method, on the
// goroutine that runs Wait.
#include <cstring>
#include <mutex>
#include <new>
#include <tuple>

// Func<R()> of the binding layer sets a counter it never reads when there
// are no arguments; Cancel is such a func.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include "interp/bind/dynamic.h"
#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/io/io.h"
#include "interp/stdlib/register.h"
#include "interp/stdlib/strings/host.h"
#include "pkg/symbols/bind.h"
#include "interp/stdlib/exec/exec.h"
#include "interp/stdlib/exec/exec_internal.h"
#pragma GCC diagnostic pop

namespace corvane::symbols {

namespace bind = goi::bind;
namespace errs = goi::stdlib::errors;

namespace {

using exec::Cmd;
using exec::Failure;

// exec.Cmd as the binding declares it: the core's record with the stream
// fields spelled as their Go interface types. Same bytes as exec::Cmd.
struct CmdView {
    go::String Path;
    go::Slice<go::String> Args;
    go::Slice<go::String> Env;
    go::String Dir;
    go::Interface Stdin;
    goi::stdlib::io::Writer Stdout;
    goi::stdlib::io::Writer Stderr;
    go::Slice<void*> ExtraFiles;
    void* SysProcAttr;
    exec::Process* Process;
    exec::ProcessState* ProcessState;
    go::Interface ctx;
    bind::Error Err;
    void* Cancel;
    std::int64_t WaitDelay;
    exec::CmdState* state;
};
static_assert(sizeof(CmdView) == sizeof(Cmd));
static_assert(offsetof(CmdView, Stdout) == offsetof(Cmd, Stdout));
static_assert(offsetof(CmdView, Err) == offsetof(Cmd, Err));
static_assert(offsetof(CmdView, state) == offsetof(Cmd, state));

Cmd* core(CmdView* v) { return reinterpret_cast<Cmd*>(v); }

// *exec.Error and *fs.PathError.
struct ExecError {
    go::String Name;
    bind::Error Err;
    go::String error() const {
        return go::String::from("exec: " + exec::go_quote(Name.view()) + ": " +
                                bind::error_text(Err).str());
    }
    bind::Error unwrap() const { return Err; }
};
struct PathError {
    go::String Op;
    go::String Path;
    bind::Error Err;
    go::String error() const {
        return go::String::from(Op.str() + " " + Path.str() + ": " + bind::error_text(Err).str());
    }
    bind::Error unwrap() const { return Err; }
};

struct Sentinels {
    bind::Error not_found = errs::make(exec::kErrNotFound);
    bind::Error dot = errs::make(exec::kErrDot);
    bind::Error wait_delay = errs::make(exec::kErrWaitDelay);
};
Sentinels& sentinels() {
    static Sentinels* s = new (go::alloc_uncollectable(sizeof(Sentinels))) Sentinels();
    return *s;
}

template <typename T>
bind::Error box_new(const T& v) {
    auto* p = static_cast<T*>(go::alloc(sizeof(T)));
    std::memcpy(static_cast<void*>(p), &v, sizeof(T));
    return bind::box(p);
}

bind::Error to_go(const Failure& f) {
    switch (f.kind) {
        case Failure::Kind::None:
            return {};
        case Failure::Kind::Exec: {
            bind::Error cause = f.cause == exec::kErrNotFound ? sentinels().not_found
                                : f.cause == exec::kErrDot    ? sentinels().dot
                                                              : errs::make(f.cause);
            return box_new(ExecError{go::String::from(f.name), cause});
        }
        case Failure::Kind::Path:
            return box_new(PathError{go::String::from(f.op), go::String::from(f.name),
                                     errs::make(exec::errno_text(f.errnum))});
        case Failure::Kind::Exit:
            return bind::box(f.exit);
        case Failure::Kind::WaitDelay:
            return sentinels().wait_delay;
        case Failure::Kind::Text:
        case Failure::Kind::Context:
            break;
    }
    return errs::make(f.message);
}

// The types of other packages that exec's values carry, declared once.
void declare_foreign_types() {
    static std::once_flag once;
    std::call_once(once, [] {
        static bind::SymbolTable scratch;
        bind::Package os(scratch, "os/os");
        os.handle<exec::ProcessState>("ProcessState")
            .method("ExitCode", [](exec::ProcessState* s) { return s->ExitCode(); })
            .method("Exited", [](exec::ProcessState* s) { return s->Exited(); })
            .method("Success", [](exec::ProcessState* s) { return s->Success(); })
            .method("String", [](exec::ProcessState* s) { return s->String(); })
            .method("Pid", [](exec::ProcessState* s) { return s->Pid(); });
        os.handle<exec::Process>("Process")
            .field("Pid", &exec::Process::Pid)
            .method("Kill", [](exec::Process* p) { return to_go(p->Kill()); });
        bind::Package fs(scratch, "io/fs/fs");
        fs.handle<PathError>("PathError")
            .field("Op", &PathError::Op)
            .field("Path", &PathError::Path)
            .field("Err", &PathError::Err)
            .method("Error", &PathError::error)
            .method("Unwrap", &PathError::unwrap);
    });
}

// A script context.Context behind the core's Context: its Err method is
// asked on the goroutine that runs Wait (a script-implemented context's
// method runs there too).
class ScriptContext : public exec::Context {
  public:
    explicit ScriptContext(go::Interface v) : m_value(v) {}
    std::string err() const override {
        bind::Error e = err_value();
        return e.is_nil() ? std::string() : bind::error_text(e).str();
    }
    bind::Error err_value() const {
        const go::Method* m = bind::method_of(m_value.type, "Err");
        return m ? bind::call_method<bind::Error>(m_value, m) : bind::Error{};
    }

  private:
    go::Interface m_value;
};

// A script io.Writer behind the core's Writer.
class ScriptWriter : public exec::Writer {
  public:
    explicit ScriptWriter(go::Interface v) : m_value(v) {}
    goi::Result<std::size_t> write(std::string_view data) override {
        auto [n, err] = goi::stdlib::io::write(goi::stdlib::io::Writer{m_value}, data);
        if (!err.is_nil()) return goi::Error(bind::error_text(err).str());
        return static_cast<std::size_t>(n < 0 ? 0 : n);
    }

  private:
    go::Interface m_value;
};

// A script io.Reader behind the core's Reader; io.EOF ends the data.
class ScriptReader : public exec::Reader {
  public:
    explicit ScriptReader(go::Interface v) : m_value(v) {}
    goi::Result<std::size_t> read(char* buf, std::size_t n) override {
        if (m_done) return std::size_t{0};
        static const bind::TypeDesc* sig =
            bind::func_of({bind::slice_of(bind::basic(go::Kind::Uint8))},
                          {bind::basic(go::Kind::Int), bind::error_desc()});
        const go::Method* m = bind::method_of(m_value.type, "Read", sig);
        if (!m) return goi::Error("exec: Stdin has no Read method");
        auto b = goi::stdlib::make_bytes(static_cast<go::Int>(n));
        auto [got, err] = bind::call_method<std::tuple<go::Int, bind::Error>>(m_value, m, b);
        std::size_t k = got < 0 ? 0 : std::min(static_cast<std::size_t>(got), n);
        std::memcpy(buf, b.ptr, k);
        if (!err.is_nil()) {
            bind::Error eof = goi::stdlib::io::eof();
            if (err.value.type == eof.value.type && err.value.data == eof.value.data) {
                m_done = true;
                return k;
            }
            if (k > 0) return k;  // the error comes again on the next call
            return goi::Error(bind::error_text(err).str());
        }
        return k;
    }

  private:
    go::Interface m_value;
    bool m_done = false;
};

void install_hooks() {
    exec::StreamHooks h;
    h.writer = [](const go::Interface& v) -> exec::Writer* {
        return new (go::alloc(sizeof(ScriptWriter))) ScriptWriter(v);
    };
    h.reader = [](const go::Interface& v) -> exec::Reader* {
        return new (go::alloc(sizeof(ScriptReader))) ScriptReader(v);
    };
    h.cancel = [](void* fn) -> Failure {
        bind::Error e = bind::Func<bind::Error()>(static_cast<const goi::vm::Closure*>(fn))();
        Failure f;
        if (!e.is_nil()) {
            f.kind = Failure::Kind::Text;
            f.message = bind::error_text(e).str();
        }
        return f;
    };
    exec::set_stream_hooks(h);
}

// A command's failure as a Go error: one the context caused is that
// context's own Err() value, so errors.Is finds context.Canceled or
// context.DeadlineExceeded.
bind::Error cmd_error(CmdView* c, const Failure& f) {
    // Commands made here carry a ScriptContext, or none.
    if (f.kind == Failure::Kind::Context && c->state->ctx) {
        bind::Error e = static_cast<ScriptContext*>(c->state->ctx)->err_value();
        if (!e.is_nil()) return e;
    }
    return to_go(f);
}

std::tuple<exec::Bytes, bind::Error> with_error(CmdView* c, std::tuple<exec::Bytes, Failure> r) {
    return {std::get<0>(r), cmd_error(c, std::get<1>(r))};
}

}  // namespace

const bind::TypeDesc* context_type() {
    const auto* pkg = goi::stdlib::standard_symbols().find("context");
    if (!pkg) return nullptr;
    auto it = pkg->symbols.find("Context");
    if (it == pkg->symbols.end() || it->second.kind != bind::Symbol::Kind::Type) return nullptr;
    return it->second.type;
}

exec::Context* script_context(const go::Interface& ctx) {
    if (!ctx.type) return nullptr;
    return new (go::alloc(sizeof(ScriptContext))) ScriptContext(ctx);
}

bind::Error context_err(const go::Interface& ctx) {
    if (!ctx.type) return {};
    return ScriptContext(ctx).err_value();
}

void bind_exec(bind::SymbolTable& t) {
    goi::stdlib::standard_symbols();  // io.Writer and errors' types come first
    declare_foreign_types();
    install_hooks();
    bind::Package p(t, kExecKey);
    p.handle<exec::ExitError>("ExitError")
        .field("ProcessState", &exec::ExitError::state)
        .field("Stderr", &exec::ExitError::Stderr)
        .method("Error", [](exec::ExitError* e) { return e->Error(); })
        .method("ExitCode", [](exec::ExitError* e) { return e->ExitCode(); })
        .method("Exited", [](exec::ExitError* e) { return e->state->Exited(); })
        .method("Success", [](exec::ExitError* e) { return e->state->Success(); })
        .method("String", [](exec::ExitError* e) { return e->state->String(); })
        .method("Pid", [](exec::ExitError* e) { return e->state->Pid(); });
    p.handle<ExecError>("Error")
        .field("Name", &ExecError::Name)
        .field("Err", &ExecError::Err)
        .method("Error", &ExecError::error)
        .method("Unwrap", &ExecError::unwrap);
    p.handle<CmdView>("Cmd")
        .field("Path", &CmdView::Path)
        .field("Args", &CmdView::Args)
        .field("Env", &CmdView::Env)
        .field("Dir", &CmdView::Dir)
        .field("Stdin", &CmdView::Stdin)
        .field("Stdout", &CmdView::Stdout)
        .field("Stderr", &CmdView::Stderr)
        .field("Process", &CmdView::Process)
        .field("ProcessState", &CmdView::ProcessState)
        .field("Err", &CmdView::Err)
        .method("Run", [](CmdView* c) { return cmd_error(c, core(c)->Run()); })
        .method("Start", [](CmdView* c) { return cmd_error(c, core(c)->Start()); })
        .method("Wait", [](CmdView* c) { return cmd_error(c, core(c)->Wait()); })
        .method("Output", [](CmdView* c) { return with_error(c, core(c)->Output()); })
        .method("CombinedOutput",
                [](CmdView* c) { return with_error(c, core(c)->CombinedOutput()); })
        .method("String", [](CmdView* c) { return core(c)->String(); })
        .method("Environ", [](CmdView* c) { return core(c)->Environ(); });
    p.variadic("Command", [](go::String name, go::Slice<go::String> args) {
        Cmd* c = exec::Command(name.view(), args);
        auto* v = reinterpret_cast<CmdView*>(c);
        v->Err = to_go(c->lookup_failure());
        return v;
    });
    if (const bind::TypeDesc* context = context_type()) {
        bind::BoundFn b = bind::bind_function(
            [](go::Interface ctx, go::String name, go::Slice<go::String> args) {
                if (!ctx.type) goi::stdlib::panic_value("nil Context");
                Cmd* c = exec::CommandContext(script_context(ctx), name.view(), args);
                auto* v = reinterpret_cast<CmdView*>(c);
                v->ctx = ctx;
                v->Err = to_go(c->lookup_failure());
                return v;
            },
            true);
        b.signature = bind::func_of(
            {context, bind::basic(go::Kind::String), bind::slice_of(bind::basic(go::Kind::String))},
            {bind::type_desc<CmdView*>()}, true);
        p.add_function("CommandContext", b);
    }
    p.func("LookPath", [](go::String file) {
        auto [path, f] = exec::LookPath(file.view());
        return std::make_tuple(path, to_go(f));
    });
}

}  // namespace corvane::symbols
