// The methods of *tfexec.Terraform as scripts call them, on the runner of
// tfexec.cpp: contexts, writers and readers are the script's values (served
// through the exec core's stream hooks), options arrive as the option
// interfaces' values, and results come back as the package's Go values
// (terraform-json records decoded by the standard JSON decoder, go-version
// versions, maps). Failures become the package's error values: the three
// error types, errors wrapping *exec.ExitError or *ErrVersionMismatch, and
// the context's own error.
#include <cstring>
#include <new>

#include "interp/bind/dynamic.h"
#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/runtime/map.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/io/io.h"
#include "interp/stdlib/register.h"
#include "interp/stdlib/strings/host.h"
#include "interp/vm/function.h"
#include "pkg/symbols/bind.h"
#include "interp/stdlib/exec/exec.h"
#include "pkg/symbols/tfexec.h"
#include "pkg/symbols/tfexec_records.h"

namespace corvane::symbols {

namespace bind = goi::bind;
namespace tf = tfexec;
using bind::Error;
using bind::TypeDesc;

namespace {

// fmt.Errorf's %w error: a text and the error it wraps.
struct WrapError {
    // The full text, wrapped error's text included; the Error method returns it as it stands and
    // adds nothing.
    go::String msg;
    // Handed out by the Unwrap method, which is how errors.As in a script reaches the typed error
    // behind the text.
    Error err;
};

// The package's cmdErr: a run the context ended. Its text is the run's;
// errors.Is matches both context.Canceled and context.DeadlineExceeded.
struct CmdErr {
    go::String msg;
    // Kept beside msg because a run cut short may read just "exit status 1", which says nothing of
    // the context.
    Error err;  // the context's Err()
};

// The two error values of the context package, copied from the standard symbol table. They carry
// the same type and data words a script sees, so comparing them with a script's value is a test of
// identity.
struct Sentinels {
    Error canceled, deadline;
};
// The static is filled on the first call and then shared. The lookup needs "context" to be present
// in the standard symbols with both names in it.
const Sentinels& sentinels() {
    static const Sentinels s = [] {
        const auto& ctx = goi::stdlib::standard_symbols().find("context")->symbols;
        // Each symbol's addr points at the Go variable, so it is read through an Error pointer to
        // get the value held there.
        return Sentinels{*static_cast<Error*>(ctx.at("Canceled").addr),
                         *static_cast<Error*>(ctx.at("DeadlineExceeded").addr)};
    }();
    return s;
}

// Identity in the manner of Go's == on pointer errors: both the type word and the data word must
// match. Two separate errors with the same text are therefore different.
bool same(const Error& a, const Error& b) {
    return a.value.type == b.value.type && a.value.data == b.value.data;
}

template <typename T>
Error box_new(const T& v) {
    // The copy lives in go::alloc memory because the error outlives this call in the script's
    // hands; nothing here frees it. The value is copied byte by byte, so T has to be a plain
    // record for which that is a valid copy, as WrapError and CmdErr are used here.
    auto* p = static_cast<T*>(go::alloc(sizeof(T)));
    std::memcpy(static_cast<void*>(p), &v, sizeof(T));
    // Boxes the pointer, not the record, so the script sees a *T. That matches the handlers
    // registered below, which take WrapError* and CmdErr*.
    return Error(bind::box(p));
}

// The error wrapped under the prefix of f's text (f.message is "prefix: "
// + inner, or "inner\nstderr" for a failed run).
Error wrap(const std::string& message, Error inner) {
    return box_new(WrapError{go::String::from(message), inner});
}

// A writer that drops what it gets (io.Discard), for a nil writer where a
// command needs one.
class Discard : public exec::Writer {
  public:
    // Reports the full length as written; a smaller count would look like a short write to the
    // caller.
    goi::Result<std::size_t> write(std::string_view data) override { return data.size(); }
};

exec::Writer* writer(const go::Interface& w) {
    // An interface without a type word is Go's nil. It becomes a null pointer here, so the hooks
    // see only real values.
    if (!w.type) return nullptr;
    return exec::stream_hooks().writer(w);
}
exec::Writer* writer_or_discard(const go::Interface& w) {
    if (exec::Writer* x = writer(w)) return x;
    // Built in place in go::alloc memory, like the other objects passed to the core, so there is
    // no matching delete.
    return new (go::alloc(sizeof(Discard))) Discard();
}
exec::Reader* reader(const go::Interface& r) {
    // As in writer: a nil reader reaches the core as a null pointer.
    if (!r.type) return nullptr;
    return exec::stream_hooks().reader(r);
}

// The options a script passed, as the core takes them.
std::vector<const tf::Option*> options(go::Slice<go::Interface> s) {
    // Holds pointers to the script's option values, in the order they were passed. Callers keep
    // the vector in a local variable because the core gets just a pointer and a length into it.
    std::vector<const tf::Option*> out;
    // The data word is taken as a tf::Option without looking at the type word. This relies on the
    // parameter types: the slices are declared with the package's option interfaces, which a
    // script's own type cannot implement.
    for (go::Int i = 0; i < s.len; ++i)
        out.push_back(static_cast<const tf::Option*>(s.ptr[i].data));
    return out;
}

// Whether numbers decode as json.Number: JSONNumber's last word, else dflt.
bool use_number(const std::vector<const tf::Option*>& opts, bool dflt) {
    // Later options overwrite earlier ones. JSONNumber(true) followed by JSONNumber(false) gives
    // false, and a list without the option leaves the caller's default. Null entries are skipped.
    for (const tf::Option* o : opts)
        if (o && o->kind == tf::OptionKind::UseJSONNumber) dflt = o->flag;
    return dflt;
}

go::Slice<go::String> strings_of(const std::vector<std::string>& v) {
    // An empty list becomes a nil slice instead of an empty allocated one, so a script comparing
    // it with nil gets true.
    if (v.empty()) return {};
    auto* p = static_cast<go::String*>(go::alloc(sizeof(go::String) * v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) p[i] = go::String::from(v[i]);
    auto n = static_cast<go::Int>(v.size());
    // Capacity equals length, so a script that appends to the slice gets a new block and does not
    // write past this one.
    return {p, n, n};
}

// The package's printfer: a script value with Printf(string, ...interface{}).
class ScriptPrintfer : public tf::Printfer {
  public:
    explicit ScriptPrintfer(go::Interface v) : m_value(v) {}
    void Printf(std::string_view format, const std::vector<std::string>& args) override {
        // The method is looked up by name on the value's own type at each call. A value without
        // Printf makes the call a no-op.
        const go::Method* m = bind::method_of(m_value.type, "Printf");
        if (!m) return;
        // One slot more than needed keeps the allocation non-empty when there are no arguments.
        // The slice's length leaves it out: with 0 arguments, 1 slot is allocated and the script
        // sees a slice of length 0.
        auto* vs =
            static_cast<go::Interface*>(go::alloc(sizeof(go::Interface) * (args.size() + 1)));
        // The arguments arrive as text, so the script's Printf gets Go strings boxed as
        // interface{} whatever they were before.
        for (std::size_t i = 0; i < args.size(); ++i) vs[i] = bind::box_string(args[i]);
        auto n = static_cast<go::Int>(args.size());
        bind::call_method<void>(m_value, m, go::String::from(format),
                                go::Slice<go::Interface>{vs, n, n});
    }

  private:
    // Holding the interface by value keeps both its words, which call_method needs as the
    // receiver.
    go::Interface m_value;
};

// A decoded record: the record, or nil and the decoder's error.
template <typename T>
std::tuple<T*, Error> decoded(const std::string& json, bool numbers) {
    // T{} zeroes the record first, so fields the JSON leaves out hold their zero values.
    auto* r = new (go::alloc(sizeof(T))) T{};
    Error e = tfjson::decode(json, bind::runtime_type_of<T*>(), r, numbers);
    // A record that failed halfway through decoding is dropped, so a caller gets either a complete
    // record or an error, not both.
    if (!e.is_nil()) return {nullptr, e};
    return {r, Error{}};
}

// Registers one method of *Terraform with its Go signature.
class Methods {
  public:
    // Both the package and the descriptor are borrowed and must outlive this helper; add writes
    // into them.
    Methods(bind::Package& p, TypeDesc* d) : m_pkg(p), m_desc(d) {}
    template <typename F>
    void add(const char* name, F f, std::vector<const TypeDesc*> params,
             std::vector<const TypeDesc*> results, bool variadic = false) {
        // bind_method derives the call glue from the C++ function, but its parameter types are
        // looser than Go's: a map arrives as void* and a context as a plain interface. The next
        // statement therefore replaces the signature with one built from the descriptors, which
        // must list parameters and results in the order of the C++ function.
        bind::BoundFn b = bind::bind_method<tf::Terraform>(f, variadic);
        b.signature = bind::func_of(std::move(params), std::move(results), variadic);
        bind::MethodDesc m;
        m.name = name;
        m.signature = b.signature;
        // The methods belong to *Terraform, so a Terraform value alone does not have them in its
        // method set.
        m.pointer_receiver = true;
        m.fn = m_pkg.make_function(std::string("tfexec.(*Terraform).") + name, b);
        // Appends without looking for an entry of the same name, so a name is to be added once.
        m_desc->methods.push_back(m);
    }

  private:
    bind::Package& m_pkg;
    TypeDesc* m_desc;
};

// What QueryJSON's iterator yields from.
struct QueryState {
    // The raw JSON lines of the finished run, decoded one at a time during iteration.
    go::Slice<go::String> lines;
    // How the run ended; it is delivered as the last message, and is nil after a good run.
    Error run;
};

// Body of the function QueryJSON returns. The state is only read, so calling the iterator again
// replays the same lines from the start without running the command again.
void query_iterate(goi::vm::HostCall& call) {
    bind::guarded([&] {
        const auto* st = static_cast<const QueryState*>(call.fn->host_data);
        bind::CallingStack scope(call.stack);
        const goi::vm::Closure* yield;
        // The yield function's closure pointer is the first argument word; memcpy reads it without
        // assuming the type of the argument memory.
        std::memcpy(&yield, call.args(), sizeof yield);
        bind::Func<bool(NextMessage)> y(yield);
        for (go::Int i = 0; i < st->lines.len; ++i) {
            NextMessage m;
            // A line that does not decode does not end the iteration: its error goes out in Err
            // and the next line follows.
            auto [msg, err] = decoded<tfjson::LogMessage>(st->lines.ptr[i].str(), false);
            // Msg is set only for a real record. Boxing a null pointer would give an interface
            // that holds a type and so is not equal to nil in the script.
            if (msg) m.Msg = bind::box(msg);
            m.Err = err;
            // A false from yield means the loop was left; Go forbids calling yield again after
            // that, so the closing message is skipped too.
            if (!y(m)) return;
        }
        // The closing message has a nil Msg and the run's error. It is sent after a good run as
        // well, so two lines give three messages, the last with both fields nil. Its answer is
        // ignored because nothing follows.
        y(NextMessage{go::Interface{}, st->run});
    });
}

}  // namespace

// Turns the core's failure into the error value a script can test with errors.As, errors.Is or ==.
// The context is read for one kind only, Context, which is why the setters pass an empty one.
Error tfexec_error(const tf::Failure& f, const go::Interface& ctx) {
    using K = tf::Failure::Kind;
    switch (f.kind) {
        case K::None:
            return {};
        case K::ManualEnvVar:
            // Boxing the pointer gives the script *ErrManualEnvVar itself, unwrapped, with its
            // Name field readable.
            return Error(bind::box(f.env));
        case K::NoSuitableBinary:
            return Error(bind::box(f.binary));
        case K::VersionMismatch: {
            Error inner(bind::box(f.version));
            // The mismatch is wrapped only when the core put a prefix before its text. "unexpected
            // version 0.14.2 (min: 0.15.0, max: -)" comes back as the bare error, while "terraform
            // apply -json was added in 0.15.3: unexpected version ..." becomes a wrapError around
            // it.
            return f.message == f.version->Error().str() ? inner : wrap(f.message, inner);
        }
        case K::Exit:
            // The message may carry Terraform's standard error after the status, while the exit
            // error inside still gives the code, so a script can print one and test the other.
            return wrap(f.message, Error(bind::box(f.exit)));
        case K::Context: {
            Error e = context_err(ctx);
            // With no error to be had from the context there is nothing to wrap, and the failure
            // leaves the switch to become a plain text error.
            if (e.is_nil()) break;
            // Equal texts mean the message is the context's own, so that very value is returned
            // and err == context.DeadlineExceeded holds. A run that was interrupted has another
            // text, such as "exit status 1", and becomes a cmdErr.
            if (f.message == bind::error_text(e).str()) return e;  // ended before the start
            return box_new(CmdErr{go::String::from(f.message), e});
        }
        case K::Text:
            break;
    }
    // Reached by text failures and by the context case above: an error with a message and nothing
    // to unwrap.
    return goi::stdlib::errors::make(f.message);
}

// Adds the methods to the descriptor already registered for tf::Terraform, so that type must be
// registered before this runs. The sets array is indexed by OptionSet and must hold the option
// interface of each set used below.
void bind_tfexec_runner(bind::Package& p, const TypeDesc* const* sets) {
    using S = tf::OptionSet;
    {
        // WrapError is declared under fmt so that it carries the name of fmt.Errorf's type. Its
        // own symbol table keeps the entry out of p, and being static it outlives this call.
        static bind::SymbolTable scratch;
        bind::Package fmt(scratch, "fmt/fmt");
        fmt.handle<WrapError>("wrapError")
            .method("Error", [](WrapError* e) { return e->msg; })
            .method("Unwrap", [](WrapError* e) { return e->err; });
    }
    p.handle<CmdErr>("cmdErr")
        .method("Error", [](CmdErr* e) { return e->msg; })
        .method("Unwrap", [](CmdErr* e) { return e->err; })
        .method("Is", [](CmdErr* e, Error target) {
            // Either sentinel matches, whichever of them ended the run: after a timeout errors.Is
            // is true for Canceled as well as DeadlineExceeded. The third test covers a context
            // whose Err() is some other value.
            return same(target, sentinels().canceled) || same(target, sentinels().deadline) ||
                   same(target, e->err);
        });
    // Does the symbol lookup now, while binding, instead of at the first errors.Is of a script.
    sentinels();

    const TypeDesc* str = bind::basic(go::Kind::String);
    const TypeDesc* boolean = bind::basic(go::Kind::Bool);
    const TypeDesc* err = bind::error_desc();
    const TypeDesc* ctx = context_type();
    const TypeDesc* w = bind::type_desc<goi::stdlib::io::Writer>();
    const TypeDesc* r = bind::type_desc<goi::stdlib::io::Reader>();
    const TypeDesc* strs = bind::slice_of(str);
    const TypeDesc* version = bind::type_desc<tf::Version*>();
    // Taken from the time package's own entry, so SetWaitDelay accepts a time.Duration; the C++
    // side receives its underlying 64-bit count.
    const TypeDesc* duration =
        goi::stdlib::standard_symbols().find("time")->symbols.at("Duration").type;
    // A variadic parameter's type in the signature is the slice, so each set's interface is
    // wrapped in one here.
    auto opts = [&](S s) { return bind::slice_of(sets[static_cast<int>(s)]); };

    // printfer: the unexported interface of the logger SetLogger takes.
    TypeDesc* printfer = bind::declare_named(p.path(), p.name(), "printfer");
    {
        // The signature has to match Printf(string, ...interface{}) exactly, variadic mark
        // included, or a script's logger would not implement the interface.
        bind::MethodDesc pf;
        pf.name = "Printf";
        pf.signature = bind::func_of({str, bind::slice_of(bind::any_desc())}, {}, true);
        printfer->underlying = bind::interface_of({pf});
    }
    Methods m(p, bind::mutable_registered(typeid(tf::Terraform)));
    using T = tf::Terraform;
    using Opts = go::Slice<go::Interface>;
    using I = go::Interface;

    // Configuration.
    m.add("ExecPath", [](T* t) { return t->ExecPath(); }, {}, {str});
    m.add("WorkingDir", [](T* t) { return t->WorkingDir(); }, {}, {str});
    m.add("SetEnv",
          [](T* t, void* word) {
              auto env = static_cast<go::Map>(word);
              // A nil map leaves this unset, while an empty map sets it to an empty EnvMap. The
              // core can thus tell "no environment given" from "an environment with nothing in
              // it".
              std::optional<tf::EnvMap> e;
              if (env) {
                  e.emplace();
                  // Keys and values are copied into C++ strings, so later changes the script makes
                  // to its map do not reach the runner.
                  go::MapIter it;
                  for (go::map_iter_init(&it, env); go::map_iter_next(&it);)
                      (*e)[static_cast<const go::String*>(it.key)->str()] =
                          static_cast<const go::String*>(it.value)->str();
              }
              return tfexec_error(t->SetEnv(e), {});
          },
          {bind::map_of(str, str)}, {err});
    m.add("SetLogger",
          [](T* t, I logger) {
              // A nil logger is passed on as null, which clears the setting. Any other is wrapped
              // in an object from go::alloc, since the runner keeps using it after this call
              // returns.
              t->SetLogger(logger.type ? new (go::alloc(sizeof(ScriptPrintfer)))
                                             ScriptPrintfer(logger)
                                       : nullptr);
          },
          {printfer}, {});
    // Uses writer, not writer_or_discard: a nil here means that no writer is set, which a script
    // uses to undo an earlier SetStdout.
    m.add("SetStdout", [](T* t, I x) { t->SetStdout(writer(x)); }, {w}, {});
    m.add("SetStderr", [](T* t, I x) { t->SetStderr(writer(x)); }, {w}, {});
    // The Go method has no context parameter, so null goes to the core in its place and an empty
    // interface to tfexec_error. The same holds for the other setters that pass nullptr.
    m.add("SetLog",
          [](T* t, go::String v) { return tfexec_error(t->SetLog(nullptr, v.view()), {}); }, {str},
          {err});
    m.add("SetLogCore",
          [](T* t, go::String v) { return tfexec_error(t->SetLogCore(nullptr, v.view()), {}); },
          {str}, {err});
    m.add("SetLogProvider",
          [](T* t, go::String v) { return tfexec_error(t->SetLogProvider(nullptr, v.view()), {}); },
          {str}, {err});
    m.add("SetLogPath",
          [](T* t, go::String v) { return tfexec_error(t->SetLogPath(v.view()), {}); }, {str},
          {err});
    m.add("SetAppendUserAgent",
          [](T* t, go::String v) { return tfexec_error(t->SetAppendUserAgent(v.view()), {}); },
          {str}, {err});
    m.add("SetDisablePluginTLS",
          [](T* t, bool v) { return tfexec_error(t->SetDisablePluginTLS(v), {}); }, {boolean},
          {err});
    m.add("SetSkipProviderVerify",
          [](T* t, bool v) { return tfexec_error(t->SetSkipProviderVerify(nullptr, v), {}); },
          {boolean}, {err});
    m.add("SetWaitDelay", [](T* t, bind::Int64 d) { return tfexec_error(t->SetWaitDelay(d), {}); },
          {duration}, {err});
    m.add("SetEnableLegacyPipeClosing",
          [](T* t, bool v) { return tfexec_error(t->SetEnableLegacyPipeClosing(v), {}); },
          {boolean}, {err});

    // Version.
    {
        const TypeDesc* vmap = bind::map_of(str, version);
        // Worked out once while binding and captured by the lambda, which needs the runtime type
        // to make a map at each call.
        const go::Type* vmap_t = bind::runtime_type(vmap);
        m.add("Version",
              [vmap_t](T* t, I c, bool skip) {
                  auto [v, providers, f] = t->GetVersion(script_context(c), skip);
                  // On failure the version and the map are both nil. The casts give this tuple the
                  // same type as the one returned at the end, which the lambda's deduced return
                  // type requires.
                  if (!f.ok())
                      return std::make_tuple(static_cast<tf::Version*>(nullptr),
                                             static_cast<void*>(nullptr), tfexec_error(f, c));
                  // The provider count is passed as a size hint. map_assign_str returns the slot
                  // for a key, and the version pointer is stored there, so the map shares the
                  // core's version objects.
                  go::Map pm = go::make_map(vmap_t, static_cast<std::int64_t>(providers.size()));
                  for (auto& [name, pv] : providers)
                      *static_cast<tf::Version**>(go::map_assign_str(pm, go::String::from(name))) =
                          pv;
                  return std::make_tuple(v, static_cast<void*>(pm), Error{});
              },
              {ctx, boolean}, {version, vmap, err});
    }

    // Commands that yield only an error.
#define GOI_TFEXEC_ERR_CMD(name, set)                                                 \
    m.add(                                                                            \
        #name,                                                                        \
        [](T* t, I c, Opts o) {                                                       \
            auto v = options(o);                                                      \
            return tfexec_error(t->name(script_context(c), {v.data(), v.size()}), c); \
        },                                                                            \
        {ctx, opts(S::set)}, {err}, true);
// For commands that write their JSON lines to a writer. A nil writer is replaced by Discard, since
// these commands need somewhere to write.
#define GOI_TFEXEC_JSON_CMD(name, set)                                                      \
    m.add(                                                                                  \
        #name,                                                                              \
        [](T* t, I c, I x, Opts o) {                                                        \
            auto v = options(o);                                                            \
            return tfexec_error(                                                            \
                t->name(script_context(c), writer_or_discard(x), {v.data(), v.size()}), c); \
        },                                                                                  \
        {ctx, w, opts(S::set)}, {err}, true);
// For commands with one text argument before the options. view() borrows the script's string for
// the length of the call.
#define GOI_TFEXEC_ARG_CMD(name, set)                                                           \
    m.add(                                                                                      \
        #name,                                                                                  \
        [](T* t, I c, go::String a, Opts o) {                                                   \
            auto v = options(o);                                                                \
            return tfexec_error(t->name(script_context(c), a.view(), {v.data(), v.size()}), c); \
        },                                                                                      \
        {ctx, str, opts(S::set)}, {err}, true);
    // The first name is the method, the second its option set. They differ where a set's name has
    // a suffix, as in Refresh with RefreshCmd, and a JSON variant shares the set of its plain
    // form. Test takes a writer too, so it uses the JSON form although its name does not say so.
    GOI_TFEXEC_ERR_CMD(Init, Init)
    GOI_TFEXEC_JSON_CMD(InitJSON, Init)
    GOI_TFEXEC_ERR_CMD(Apply, Apply)
    GOI_TFEXEC_JSON_CMD(ApplyJSON, Apply)
    GOI_TFEXEC_ERR_CMD(Destroy, Destroy)
    GOI_TFEXEC_JSON_CMD(DestroyJSON, Destroy)
    GOI_TFEXEC_ERR_CMD(Refresh, RefreshCmd)
    GOI_TFEXEC_JSON_CMD(RefreshJSON, RefreshCmd)
    GOI_TFEXEC_ERR_CMD(Get, GetCmd)
    GOI_TFEXEC_ERR_CMD(FormatWrite, Format)
    GOI_TFEXEC_ERR_CMD(ProvidersLock, ProvidersLock)
    GOI_TFEXEC_ERR_CMD(Upgrade012, Upgrade012)
    GOI_TFEXEC_ERR_CMD(Upgrade013, Upgrade013)
    GOI_TFEXEC_JSON_CMD(Test, Test)
    GOI_TFEXEC_ARG_CMD(ForceUnlock, ForceUnlock)
    GOI_TFEXEC_ARG_CMD(ProvidersMirror, ProvidersMirror)
    GOI_TFEXEC_ARG_CMD(StatePush, StatePushCmd)
    GOI_TFEXEC_ARG_CMD(StateRm, StateRmCmd)
    GOI_TFEXEC_ARG_CMD(Taint, Taint)
    GOI_TFEXEC_ARG_CMD(Untaint, Untaint)
    GOI_TFEXEC_ARG_CMD(WorkspaceDelete, WorkspaceDeleteCmd)
    GOI_TFEXEC_ARG_CMD(WorkspaceNew, WorkspaceNewCmd)
    GOI_TFEXEC_ARG_CMD(WorkspaceSelect, WorkspaceSelect)
#undef GOI_TFEXEC_ERR_CMD
#undef GOI_TFEXEC_JSON_CMD
#undef GOI_TFEXEC_ARG_CMD

    m.add(
        "Import",
        [](T* t, I c, go::String addr, go::String id, Opts o) {
            // A named local, because the {pointer, length} pair below points into it and must stay
            // valid until the command returns.
            auto v = options(o);
            return tfexec_error(
                t->Import(script_context(c), addr.view(), id.view(), {v.data(), v.size()}), c);
        },
        {ctx, str, str, opts(S::Import)}, {err}, true);
    m.add(
        "StateMv",
        [](T* t, I c, go::String from, go::String to, Opts o) {
            auto v = options(o);
            return tfexec_error(
                t->StateMv(script_context(c), from.view(), to.view(), {v.data(), v.size()}), c);
        },
        {ctx, str, str, opts(S::StateMvCmd)}, {err}, true);
    m.add(
        "Plan",
        [](T* t, I c, Opts o) {
            auto v = options(o);
            // The flag is returned beside the error as the core gave it; on a rejected call a
            // script sees, for example, false and the error.
            auto [changes, f] = t->Plan(script_context(c), {v.data(), v.size()});
            return std::make_tuple(changes, tfexec_error(f, c));
        },
        {ctx, opts(S::Plan)}, {boolean, err}, true);
    m.add(
        "PlanJSON",
        [](T* t, I c, I x, Opts o) {
            auto v = options(o);
            auto [changes, f] =
                t->PlanJSON(script_context(c), writer_or_discard(x), {v.data(), v.size()});
            return std::make_tuple(changes, tfexec_error(f, c));
        },
        {ctx, w, opts(S::Plan)}, {boolean, err}, true);

    // Commands that yield a text.
#define GOI_TFEXEC_TEXT_CMD(name, set)                                      \
    m.add(                                                                  \
        #name,                                                              \
        [](T* t, I c, Opts o) {                                             \
            auto v = options(o);                                            \
            auto [s, f] = t->name(script_context(c), {v.data(), v.size()}); \
            return std::make_tuple(s, tfexec_error(f, c));                  \
        },                                                                  \
        {ctx, opts(S::set)}, {str, err}, true);
    // The text is handed back even when there is an error, unlike the record commands below, which
    // return nil.
    GOI_TFEXEC_TEXT_CMD(Graph, Graph)
    GOI_TFEXEC_TEXT_CMD(StatePull, StatePull)
    GOI_TFEXEC_TEXT_CMD(WorkspaceShow, WorkspaceShow)
#undef GOI_TFEXEC_TEXT_CMD
    m.add(
        "ShowPlanFileRaw",
        [](T* t, I c, go::String path, Opts o) {
            auto v = options(o);
            auto [s, f] = t->ShowPlanFileRaw(script_context(c), path.view(), {v.data(), v.size()});
            return std::make_tuple(s, tfexec_error(f, c));
        },
        {ctx, str, opts(S::Show)}, {str, err}, true);
    // Takes no options, so it is registered without the variadic mark, as is Format.
    m.add("FormatString",
          [](T* t, I c, go::String content) {
              auto [s, f] = t->FormatString(script_context(c), content.view());
              return std::make_tuple(s, tfexec_error(f, c));
          },
          {ctx, str}, {str, err});
    m.add("Format",
          [](T* t, I c, I in, I out) {
              // The two streams treat nil differently: a nil input stays null for the core, a nil
              // output becomes a writer that drops the data.
              return tfexec_error(t->Format(script_context(c), reader(in), writer_or_discard(out)),
                                  c);
          },
          {ctx, r, w}, {err});
    m.add(
        "FormatCheck",
        [](T* t, I c, Opts o) {
            auto v = options(o);
            auto [ok, files, f] = t->FormatCheck(script_context(c), {v.data(), v.size()});
            // With no files to report the list is a nil slice, which prints as [].
            return std::make_tuple(ok, strings_of(files), tfexec_error(f, c));
        },
        {ctx, opts(S::Format)}, {boolean, strs, err}, true);
    m.add(
        "WorkspaceList",
        [](T* t, I c, Opts o) {
            auto v = options(o);
            // The names and the selected workspace are separate results: [default dev prod] with
            // dev current gives a list of 3 and "dev".
            auto [names, current, f] = t->WorkspaceList(script_context(c), {v.data(), v.size()});
            return std::make_tuple(strings_of(names), go::String::from(current),
                                   tfexec_error(f, c));
        },
        {ctx, opts(S::WorkspaceList)}, {strs, str, err}, true);

    // Output: map[string]OutputMeta.
    {
        // The map holds OutputMeta by value, not by pointer, so the slot written below takes the
        // whole record.
        const TypeDesc* omap = bind::map_of(str, bind::type_desc<tf::OutputMeta>());
        const go::Type* omap_t = bind::runtime_type(omap);
        m.add(
            "Output",
            [omap_t](T* t, I c, Opts o) {
                auto v = options(o);
                auto [outputs, f] = t->Output(script_context(c), {v.data(), v.size()});
                // A failed run gives a nil map, while a good run without outputs gives an empty
                // one that is not nil.
                if (!f.ok())
                    return std::make_tuple(static_cast<void*>(nullptr), tfexec_error(f, c));
                go::Map out = go::make_map(omap_t, static_cast<std::int64_t>(outputs.size()));
                for (auto& [name, meta] : outputs)
                    *static_cast<tf::OutputMeta*>(go::map_assign_str(out, name)) = meta;
                return std::make_tuple(static_cast<void*>(out), Error{});
            },
            {ctx, opts(S::Output)}, {omap, err}, true);
    }

    // The terraform-json records.
    const TypeDesc* state = bind::type_desc<tfjson::State*>();
    const TypeDesc* plan = bind::type_desc<tfjson::Plan*>();
    m.add(
        "Show",
        [](T* t, I c, Opts o) {
            auto v = options(o);
            auto [res, f] = t->Show(script_context(c), {v.data(), v.size()});
            // res may be dereferenced only after this check; a failed run returns before there is
            // any JSON to decode.
            if (!f.ok())
                return std::make_tuple(static_cast<tfjson::State*>(nullptr), tfexec_error(f, c));
            // State values decode as json.Number unless the script passes JSONNumber(false): a
            // port of 8080 is json.Number by default and float64 with that option.
            return decoded<tfjson::State>(res->json.str(), use_number(v, true));
        },
        {ctx, opts(S::Show)}, {state, err}, true);
    m.add(
        "ShowStateFile",
        [](T* t, I c, go::String path, Opts o) {
            auto v = options(o);
            auto [res, f] = t->ShowStateFile(script_context(c), path.view(), {v.data(), v.size()});
            if (!f.ok())
                return std::make_tuple(static_cast<tfjson::State*>(nullptr), tfexec_error(f, c));
            // The same default as Show, so a state reads alike from the workspace and from a file.
            return decoded<tfjson::State>(res->json.str(), use_number(v, true));
        },
        {ctx, str, opts(S::Show)}, {state, err}, true);
    m.add(
        "ShowPlanFile",
        [](T* t, I c, go::String path, Opts o) {
            auto v = options(o);
            auto [res, f] = t->ShowPlanFile(script_context(c), path.view(), {v.data(), v.size()});
            if (!f.ok())
                return std::make_tuple(static_cast<tfjson::Plan*>(nullptr), tfexec_error(f, c));
            // Plans have the opposite default: numbers become float64 unless JSONNumber(true) is
            // passed.
            return decoded<tfjson::Plan>(res->json.str(), use_number(v, false));
        },
        {ctx, str, opts(S::Show)}, {plan, err}, true);
    m.add("Validate",
          [](T* t, I c) {
              auto [json, f] = t->Validate(script_context(c));
              if (!f.ok())
                  return std::make_tuple(static_cast<tfjson::ValidateOutput*>(nullptr),
                                         tfexec_error(f, c));
              // An invalid configuration is a decoded record with Valid false and its diagnostics,
              // not an error; the error result is for a run or decoding that failed.
              return decoded<tfjson::ValidateOutput>(json.str(), false);
          },
          {ctx}, {bind::type_desc<tfjson::ValidateOutput*>(), err});
    m.add("ProvidersSchema",
          [](T* t, I c) {
              auto [json, f] = t->ProvidersSchema(script_context(c));
              if (!f.ok())
                  return std::make_tuple(static_cast<tfjson::ProviderSchemas*>(nullptr),
                                         tfexec_error(f, c));
              return decoded<tfjson::ProviderSchemas>(json.str(), false);
          },
          {ctx}, {bind::type_desc<tfjson::ProviderSchemas*>(), err});
    m.add("MetadataFunctions",
          [](T* t, I c) {
              auto [json, f] = t->MetadataFunctions(script_context(c));
              if (!f.ok())
                  return std::make_tuple(static_cast<tfjson::MetadataFunctions*>(nullptr),
                                         tfexec_error(f, c));
              // Numbers are kept as json.Number here, with no option to change it.
              return decoded<tfjson::MetadataFunctions>(json.str(), true);
          },
          {ctx}, {bind::type_desc<tfjson::MetadataFunctions*>(), err});

    // QueryJSON: iter.Seq[NextMessage], spelt as its func type.
    {
        // yield is func(NextMessage) bool and the sequence a func taking it, which lets a script
        // call the result directly or range over it.
        const TypeDesc* yield = bind::func_of({bind::type_desc<NextMessage>()}, {boolean});
        const TypeDesc* seq = bind::func_of({yield}, {});
        m.add(
            "QueryJSON",
            [](T* t, I c, Opts o) {
                auto v = options(o);
                auto q = t->QueryJSON(script_context(c), {v.data(), v.size()});
                // Failures before the run come back as the method's error with a nil sequence. A
                // failure of the run itself goes into the state instead and shows up as the last
                // message.
                if (!q.up_front.ok())
                    return std::make_tuple(static_cast<void*>(nullptr),
                                           tfexec_error(q.up_front, c));
                // The state must outlive this call because the returned function reads it later,
                // so it is allocated with go::alloc and handed to the function as its host data.
                // The lines are copied into Go strings first, as q ends with this scope.
                auto* st = new (go::alloc(sizeof(QueryState)))
                    QueryState{strings_of(q.lines), tfexec_error(q.run, c)};
                goi::vm::Function* fn = goi::vm::new_host_function(
                    "tfexec.(*Terraform).QueryJSON.func1", &query_iterate, 1, 0, st);
                // A Go func value is a pointer to its closure; const is cast away just to fit the
                // untyped result.
                return std::make_tuple(const_cast<void*>(static_cast<const void*>(fn->closure)),
                                       Error{});
            },
            {ctx, opts(S::Query)}, {seq, err}, true);
    }
}

}  // namespace corvane::symbols
