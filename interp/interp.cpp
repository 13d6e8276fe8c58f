// The interpreter behind interp.h: symbol tables turned into host packages
// for the checker, parsing and checking of the main package, compilation,
// and a run on a scheduler of its own under a deadline.
#include "interp/interp.h"
#include "interp/stdlib/os/bind.h"
#include "interp/stdlib/os/os.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "interp/bind/importer.h"
#include "interp/bind/host_error.h"
#include "interp/bind/values.h"
#include "interp/compile/compiler.h"
#include "interp/stdlib/embedded.h"
#include "interp/stdlib/output.h"
#include "interp/compile/natives.h"
#include "interp/runtime/heap.h"
#include "interp/runtime/scheduler.h"
#include "interp/syntax/parser.h"
#include "interp/types/checker.h"
#include "interp/vm/goroutine.h"
#include "interp/vm/panic.h"

namespace goi {

namespace {

// A write may take only part of the text, so the loop drops what was written and tries again with
// the rest. On an error or a zero-byte write the remaining text is lost and the caller is not
// told.
void write_fd(int fd, std::string_view s) {
    while (!s.empty()) {
        ssize_t n = ::write(fd, s.data(), s.size());
        if (n <= 0) return;
        s.remove_prefix(static_cast<std::size_t>(n));
    }
}

class StreamsImpl : public compile::Streams {
public:
    // The callbacks are copied out of the options, so this object stays usable when it is left
    // behind after the interpreter is gone. Each stream falls back to its own file descriptor
    // separately: with only stdout set, errors still go to descriptor 2.
    explicit StreamsImpl(const InterpreterOptions& o) : m_out(o.stdout), m_err(o.stderr) {}
    void write_out(std::string_view s) override {
        if (m_out) m_out(s);
        else write_fd(1, s);
    }
    void write_err(std::string_view s) override {
        if (m_err) m_err(s);
        else write_fd(2, s);
    }

private:
    WriteFn m_out, m_err;
};

// Decides which short names ImportAll may offer. Bytes from 0x80 up pass without being decoded, so
// any non-ASCII letter or symbol is accepted. A digit may not come first: "v2" passes, "2d" does
// not.
bool is_identifier(std::string_view s) {
    if (s.empty()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The isalpha family is undefined for negative arguments, which a plain char above 0x7f
        // can be.
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool ok = c == '_' || std::isalpha(c) || (i > 0 && std::isdigit(c)) || c >= 0x80;
        if (!ok) return false;
    }
    return true;
}

// "net/http" gives "http" and "fmt" gives "fmt". A trailing slash gives an empty string, which
// is_identifier turns down.
std::string last_element(std::string_view path) {
    auto p = path.rfind('/');
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

// Sources for the checker: the standard library's embedded Go packages
// under a virtual root, everything else from the options' file system (or
// the process's own).
constexpr const char* kEmbeddedRoot = "/goi-embedded-std";

// A path is tried against the embedded root, then the options' file system, then the process's
// own. The first that applies decides alone: a file missing there is reported as missing and not
// looked for in the next one.
class SourceOverlay : public types::SourceFS {
public:
    explicit SourceOverlay(std::shared_ptr<SourceFiles> fs) : m_fs(std::move(fs)) {}

    bool list(const std::string& dir, std::vector<std::string>* names) override {
        if (auto rel = embedded(dir)) {
            if (!stdlib::has_embedded_package(*rel)) return false;
            for (auto& [path, text] : stdlib::embedded_package_files(*rel)) {
                // The embedded table is keyed by package path and file name, while callers expect
                // bare file names as from a directory, so "strings/builder.go" is listed as
                // "builder.go".
                auto slash = path.rfind('/');
                names->push_back(std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)));
            }
            return true;
        }
        if (m_fs) {
            Result<std::vector<std::string>> r = m_fs->read_dir(dir);
            if (!r.ok()) return false;
            for (const std::string& n : r.value())
                if (!m_fs->is_dir(dir + "/" + n)) names->push_back(n);
            return true;
        }
        // The names are appended in the order readdir returns them, which is not sorted.
        DIR* d = ::opendir(dir.c_str());
        if (!d) return false;
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n == "." || n == "..") continue;
            struct stat st;
            // stat follows symbolic links, so a link to a regular file is listed, while
            // directories, sockets and dangling links are left out.
            if (::stat((dir + "/" + n).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names->push_back(n);
        }
        ::closedir(d);
        return true;
    }

    bool read(const std::string& path, std::string* contents) override {
        if (auto rel = embedded(path)) {
            auto& all = stdlib::embedded_sources();
            auto it = all.find(*rel);
            if (it == all.end()) return false;
            contents->assign(it->second);
            return true;
        }
        if (m_fs) {
            Result<std::string> r = m_fs->read_file(path);
            if (!r.ok()) return false;
            *contents = r.value();
            return true;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        std::stringstream ss;
        ss << in.rdbuf();
        *contents = ss.str();
        return true;
    }

private:
    static std::optional<std::string> embedded(const std::string& p) {
        std::string root = std::string(kEmbeddedRoot) + "/";
        // rfind with position 0 can match only at the start, which makes it a prefix test. The
        // slash at the end of root keeps a sibling such as "/goi-embedded-std2/x" from matching.
        if (p.rfind(root, 0) != 0) return std::nullopt;
        return p.substr(root.size());
    }
    std::shared_ptr<SourceFiles> m_fs;
};

// CallOnGoroutine's host function: its closure's one captured word is a
// HostCallBox, which the entry owns and frees. C++ exceptions stop here;
// a script panic that fn let through (CallbackExit) goes on unwinding once
// the entry returns, so it ends the goroutine with its text.
struct HostCallDone {
    // Guards error, which is written on the goroutine's side and read by the waiting caller.
    std::mutex mu;
    std::string error;  // a C++ exception's text
};
// done is shared between the entry and CallOnGoroutine. After a deadline the caller returns while
// fn may still be running, and the entry must still have somewhere to store its result.
struct HostCallBox {
    std::function<void()> fn;
    std::shared_ptr<HostCallDone> done;
};

void run_host_call(vm::HostCall& call) {
    // Ownership is taken before anything else, so the box is freed on each way out. Being declared
    // first, it is also destroyed last, after the lock guard below has released the mutex that the
    // box helps keep alive.
    std::unique_ptr<HostCallBox> box(
        reinterpret_cast<HostCallBox*>(call.closure->captures()[0]));
    bind::CallingStack calling(call.stack);
    std::string error;
    try {
        // For a CallbackExit error stays empty on purpose: the panic text reaches the caller
        // through the goroutine's outcome instead. That handler stands first so the general ones
        // cannot turn the panic into an ordinary error.
        box->fn();
    } catch (const bind::CallbackExit&) {
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        // Something thrown that is not a std::exception carries no text to read, so a fixed one is
        // used. It must not be empty, as an empty error means success to CallOnGoroutine.
        error = "host call failed";
    }
    std::lock_guard<std::mutex> lock(box->done->mu);
    box->done->error = error;
}

const vm::Function* host_call_entry() {
    // Initialised once, even with several threads calling, and then shared by all host calls. This
    // works because whatever differs between calls travels in the closure's captured word.
    static vm::Function* fn = [] {
        vm::Function* f = vm::new_host_function("goi.hostcall", &run_host_call, 0, 0);
        // Must agree with the single word that CallOnGoroutine passes to new_closure and that
        // run_host_call reads back as captures()[0].
        f->ncaptures = 1;
        return f;
    }();
    return fn;
}

// An evaluation goes through eval or eval_dir, which check the source, and then run, which
// compiles it and starts it on a fresh scheduler. The type context, checker and compiler are built
// once, at the first evaluation, and kept for later ones, so ImportAll has to be called before
// that to have an effect. GlobalValues and CallOnGoroutine work on the state the last run left.
class InterpreterImpl : public Interpreter {
public:
    explicit InterpreterImpl(const InterpreterOptions& o)
        : m_opts(o), m_streams(std::make_unique<StreamsImpl>(o)), m_importer(&m_table), m_sources(o.sourceFiles) {
        go::heap_init();
        // The standard library prints through the running goroutine's
        // interpreter streams.
        stdlib::set_stream_writer([](stdlib::Stream s, std::string_view text) {
            // The lambda captures nothing, so it refers to no particular interpreter and stays
            // valid after the one that installed it is destroyed.
            if (s == stdlib::Stream::Stdout) compile::write_stdout(text);
            else compile::write_stderr(text);
        });
    }
    // Goroutines of the last evaluations may still be printing until their
    // next safe point; the streams go only once none runs. Streams that a
    // goroutine stuck in a host call may still use are left behind (a small
    // leak) rather than freed under it.
    ~InterpreterImpl() override {
        go::GcThread gc_thread;
        // Either pointer is null when nothing was evaluated or called, so the loops below test
        // each one. Both are cancelled before the first wait, which lets them wind down at the
        // same time.
        go::Scheduler* scheds[] = {m_sched.get(), m_call_sched.get()};
        for (go::Scheduler* s : scheds)
            if (s) s->cancel("interpreter closed");
        // An absolute time shared by both waits, so closing takes about one second at worst, not
        // one second per scheduler.
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        bool stopped = true;
        for (go::Scheduler* s : scheds)
            if (s && !s->wait_stopped(limit)) stopped = false;
        // The early return also skips the unregistering below, so a goroutine that is still
        // running goes on finding the streams left behind.
        if (!stopped) {
            (void)m_streams.release();
            return;
        }
        for (go::Scheduler* s : scheds)
            if (s) compile::register_streams(s, nullptr);
    }

    // Every entry point registers the calling thread with the collector for
    // the call (a no-op for threads it knows): hosts may call from threads
    // of their own, and these calls allocate collected memory.
    Status AddSymbols(const SymbolTable& table) override {
        go::GcThread gc_thread;
        return m_table.merge(table);
    }

    // Counts the last path elements first and then keeps those that occur once. With crypto/rand
    // and math/rand both present, "rand" is ambiguous and neither gets a short name, while a
    // single "strings" does. The names are only collected here; ensure_checker puts them in a
    // scope.
    void ImportAll() override {
        std::map<std::string, int> count;
        auto names = m_table.package_names();
        for (auto& [path, pkg_name] : names) ++count[last_element(path)];
        for (auto& [path, pkg_name] : names) {
            std::string name = last_element(path);
            if (count[name] != 1 || !is_identifier(name)) continue;
            m_auto[name] = path;
        }
    }

    EvalResult EvalText(std::chrono::steady_clock::time_point deadline, std::string_view text) override {
        go::GcThread gc_thread;
        // "main.go" is the name the parser is given for the text. The final true marks the run as
        // one whose globals GlobalValues may return.
        return eval({{"main.go", std::string(text)}}, deadline, true);
    }

    // A regular file is evaluated alone, an existing directory as a package, and anything else is
    // taken as an import path under the package root.
    EvalResult EvalAtPath(std::chrono::steady_clock::time_point deadline, const std::string& path) override {
        go::GcThread gc_thread;
        struct stat st;
        std::vector<std::pair<std::string, std::string>> files;
        std::string dir = path;
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            bool is_dir = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            // A missing path that ends in ".go" was meant as a file, so it is reported at once
            // rather than looked up as a package.
            if (!is_dir && path.size() > 3 && path.compare(path.size() - 3, 3, ".go") == 0) {
                EvalResult r;
                r.error = "stat " + path + ": no such file or directory";
                r.exit_code = 1;
                return r;
            }
            // With package root "/work" and path "example/app" this gives "/work/src/example/app".
            dir = is_dir ? path : m_opts.packageRoot + "/src/" + path;
            return eval_dir(dir, deadline);
        }
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        files.push_back({path, ss.str()});
        return eval(files, deadline, false);
    }

    // Concerns the scheduler of the last evaluation only, not the one of CallOnGoroutine. Before
    // the first evaluation there is nothing to wait for and the answer is true.
    bool WaitStopped(std::chrono::steady_clock::time_point limit) override {
        return !m_sched || m_sched->wait_stopped(limit);
    }

    // Runs fn inside a goroutine on a scheduler made for this call. The function travels as a raw
    // pointer in the closure's captured word, and its result comes back in two ways: the
    // scheduler's outcome for panics and other endings, HostCallDone for C++ exceptions.
    Status CallOnGoroutine(std::chrono::steady_clock::time_point deadline,
                           std::function<void()> fn) override {
        go::GcThread gc_thread;
        // Once an evaluation has timed out, calls are refused until a later run clears the flag.
        if (m_timed_out) return Error("context deadline exceeded");
        auto box = std::make_unique<HostCallBox>();
        box->fn = std::move(fn);
        box->done = std::make_shared<HostCallDone>();
        // A second reference, needed because the box belongs to the entry once the goroutine has
        // started and may already be freed when the result is read.
        std::shared_ptr<HostCallDone> done = box->done;
        vm::Word cap = reinterpret_cast<vm::Word>(box.get());
        const vm::Closure* c = vm::new_closure(host_call_entry(), &cap);

        // Streams are registered under the scheduler's address, so the old entry is removed before
        // the assignment below can drop that scheduler.
        if (m_call_sched) compile::register_streams(m_call_sched.get(), nullptr);
        go::SchedulerOptions so;
        so.run = vm::run_goroutine;
        m_call_sched = go::Scheduler::create(so);
        // Streams and os state are attached before the start, because the goroutine may print or
        // read as soon as it runs.
        compile::register_streams(m_call_sched.get(), m_streams.get());
        attach_os(m_call_sched.get());
        // On failure the box is still owned here and is freed by the return. The release must
        // therefore follow a successful start.
        if (!vm::start_main(*m_call_sched, c)) return Error("cannot start a goroutine");
        box.release();  // the entry owns it from here (a goroutine that never runs leaks it)

        std::optional<go::Outcome> o = m_call_sched->wait_until(deadline);
        // No outcome means the deadline passed first. Cancelling does not wait, so fn may still be
        // running when this returns.
        if (!o) {
            m_call_sched->cancel("context deadline exceeded");
            return Error("context deadline exceeded");
        }
        // A script panic that came through fn ends up here, with its text as the message.
        if (o->ending != go::Ending::Returned) return Error(o->message);
        std::lock_guard<std::mutex> lock(done->mu);
        // After a C++ exception the goroutine itself returned normally, so the stored text is the
        // only sign of the failure.
        if (!done->error.empty()) return Error(done->error);
        return Status();
    }

    ValueMap GlobalValues() override {
        go::GcThread gc_thread;
        ValueMap out;
        // Empty before the first successful compilation, and also when the last program came from
        // a path rather than from text.
        if (!m_compiler || !m_main || !m_from_text) return out;
        for (const compile::GlobalValue& g : m_compiler->globals(m_main)) {
            // A variable has an address and is boxed from what that address holds now. A constant
            // has no storage, so its value is built from the checker's data.
            if (g.addr) {
                out[g.name] = go::Interface::box(g.rtype, g.addr);
            } else if (g.constant) {
                Value v = constant_value(g.constant);
                // constant_value returns a Value without a type for kinds it does not handle, and
                // those names are left out.
                if (v.type) out[g.name] = v;
            }
        }
        return out;
    }


private:
    // A constant as a value of its type (untyped constants: their default).
    Value constant_value(const types::Const* c) {
        const types::Type* t = c->type();
        // An untyped constant has no runtime type of its own: for const x = 1 the default is int,
        // for 1.5 it is float64.
        if (types::is_untyped(t)) t = m_ctx->default_type(t);
        const go::Type* rt = m_compiler->runtime_type(t);
        const constant::Value& v = c->value();
        // Sixteen bytes hold the largest cases, a complex128 or a string header. Zero filling
        // leaves the bytes after a smaller value defined.
        alignas(16) unsigned char buf[16] = {};
        if (types::is_boolean(t)) {
            buf[0] = v.bool_val();
        } else if (types::is_string(t)) {
            go::String s = go::String::from(v.string_val());
            std::memcpy(buf, &s, sizeof s);
        } else if (types::is_integer(t)) {
            constant::Value iv = constant::to_int(v);
            // Values above the int64 range take the unsigned way: 18446744073709551615 has no
            // int64 form, and the cast keeps its 64 one bits unchanged.
            std::int64_t x = iv.int64_val() ? *iv.int64_val() : static_cast<std::int64_t>(iv.uint64_val().value_or(0));
            // All eight bytes are written whatever the type's size. A narrower type uses the first
            // ones, which hold the low part on a little-endian machine: for an int8 of -1 that
            // byte is 0xff.
            std::memcpy(buf, &x, 8);
        } else if (types::is_float(t)) {
            double d = v.float64_val();
            // The runtime size tells float32 from float64. The value must be converted first,
            // since the first four bytes of a double are not a float.
            if (rt->size == 4) {
                float f = static_cast<float>(d);
                std::memcpy(buf, &f, 4);
            } else {
                std::memcpy(buf, &d, 8);
            }
        } else if (types::is_complex(t)) {
            double re = v.real().float64_val(), im = v.imag().float64_val();
            // A complex64 is two floats, a complex128 two doubles, with the real part first in
            // both.
            if (rt->size == 8) {
                float p[2] = {static_cast<float>(re), static_cast<float>(im)};
                std::memcpy(buf, p, 8);
            } else {
                double p[2] = {re, im};
                std::memcpy(buf, p, 16);
            }
        } else {
            return {};
        }
        return go::Interface::box(rt, buf);
    }

public:

private:
    // The checker finds and parses the files of the directory itself, through m_sources, so unlike
    // eval this needs no arenas of its own.
    EvalResult eval_dir(const std::string& dir, std::chrono::steady_clock::time_point deadline) {
        ensure_checker();
        EvalResult r;
        syntax::Diagnostics diags;
        auto info = std::make_unique<types::Info>();
        types::Package* pkg = m_checker->check_dir(dir, "main", info.get(), diags);
        if (!diags.empty()) {
            // Messages are separated by newlines with none at the end, since the separator is
            // added only when there is already text.
            for (auto& d : diags.list()) r.error += (r.error.empty() ? "" : "\n") + d.text();
            r.exit_code = 1;
            return r;
        }
        m_from_text = false;
        return run(pkg, std::move(info), deadline);
    }

    // Reads the options, the embedded sources and m_auto a single time. Later calls return at
    // once, so the evaluations of one interpreter share one type context.
    void ensure_checker() {
        if (m_checker) return;
        m_ctx = std::make_unique<types::TypeContext>();
        bind::attach_predeclared(*m_ctx);
        types::CheckOptions co;
        co.source_fs = &m_sources;
        // The embedded standard-library packages resolve to the overlay.
        std::set<std::string> embedded;
        for (auto& [path, text] : stdlib::embedded_sources()) {
            auto slash = path.rfind('/');
            // "net/http/client.go" gives the package path "net/http". A package with several files
            // gives the same path repeatedly, and the set keeps it once.
            if (slash != std::string::npos) embedded.emplace(path.substr(0, slash));
        }
        // Package "strings" is mapped to the directory "/goi-embedded-std/strings", the prefix
        // SourceOverlay recognises and strips again.
        for (const std::string& p : embedded) co.modules.push_back({p, std::string(kEmbeddedRoot) + "/" + p});
        co.package_root = m_opts.packageRoot;
        co.build_tags = m_opts.buildTags;
        co.importer = &m_importer;
        if (!m_auto.empty()) {
            // The short names get a scope of their own, made from the universe scope, and it
            // exists only when ImportAll found some.
            types::Scope* s = m_ctx->new_scope(m_ctx->universe(), types::Scope::Kind::AutoImport);
            for (auto& [name, path] : m_auto) {
                // Imported when the program first names it.
                types::Package* p = m_importer.declare(*m_ctx, path, last_element(path));
                auto* pn = m_ctx->make<types::PkgName>(nullptr, m_ctx->intern(name), p);
                s->insert(pn);
            }
            co.auto_imports = s;
        }
        m_checker = std::make_unique<types::Checker>(*m_ctx, co);
        // The compiler is built from the same context and checker that check each program, so it
        // sees the very types they produce.
        m_compiler = std::make_unique<compile::Compiler>(*m_ctx, *m_checker);
    }

    EvalResult eval(const std::vector<std::pair<std::string, std::string>>& sources,
                    std::chrono::steady_clock::time_point deadline, bool from_text) {
        ensure_checker();
        EvalResult r;
        syntax::Diagnostics diags;
        std::vector<const syntax::File*> files;
        for (auto& [name, text] : sources) {
            // Each file gets an arena that is kept as long as the interpreter, also after a failed
            // parse, because the syntax trees live in it.
            m_arenas.push_back(std::make_unique<syntax::Arena>());
            files.push_back(syntax::parse_file(*m_arenas.back(), name, text, diags));
        }
        // Tested after the loop, so the syntax errors of all files are reported together. Nothing
        // is checked or run when there is one.
        if (!diags.empty()) {
            for (auto& d : diags.list()) r.error += (r.error.empty() ? "" : "\n") + d.text();
            r.exit_code = 1;
            return r;
        }
        // Host packages are realised here, on a thread the collector knows,
        // before the checker (which may run on a thread of its own) asks.
        for (const syntax::File* f : files)
            for (const syntax::Decl* d : f->decls)
                if (auto* imp = syntax::as<syntax::ImportDecl>(d); imp && imp->path) {
                    std::string_view lit = imp->path->value;
                    // The literal still has its quotes: "fmt" is five characters and the middle
                    // three are the path. The length test keeps the subtraction from wrapping
                    // around.
                    if (lit.size() >= 2) (void)m_importer.import(*m_ctx, lit.substr(1, lit.size() - 2));
                }
        auto info = std::make_unique<types::Info>();
        types::Package* pkg = m_checker->check_files("main", files, info.get(), diags);
        if (!diags.empty()) {
            for (auto& d : diags.list()) r.error += (r.error.empty() ? "" : "\n") + d.text();
            r.exit_code = 1;
            return r;
        }
        // Set only once checking has succeeded, so a program with errors leaves the previous
        // setting as it was.
        m_from_text = from_text;
        return run(pkg, std::move(info), deadline);
    }

    // Both ways of evaluating end here. The order matters: compile, make the scheduler, attach
    // streams and os state, start, wait, and then turn the outcome into an EvalResult.
    EvalResult run(types::Package* pkg, std::unique_ptr<types::Info> info,
                   std::chrono::steady_clock::time_point deadline) {
        EvalResult r;
        std::vector<std::string> args;
        if (m_opts.args) {
            args = *m_opts.args;
        } else {
            // The process's own arguments.
            std::ifstream in("/proc/self/cmdline", std::ios::binary);
            // In /proc/self/cmdline each argument ends with a zero byte, which is why getline
            // splits on it and spaces inside an argument survive.
            std::string arg;
            while (std::getline(in, arg, '\0')) args.push_back(arg);
        }
        stdlib::set_os_args(args);
        Result<const vm::Function*> entry = m_compiler->compile_main(pkg, info.get());
        // Kept for the interpreter's lifetime, whether or not compilation succeeded. The move
        // comes after the call because compile_main is given the raw pointer.
        m_infos.push_back(std::move(info));
        if (!entry.ok()) {
            r.error = entry.error().message();
            r.exit_code = 1;
            return r;
        }
        // Changes only after a successful compilation, so it names the last package that compiled.
        m_main = pkg;
        go::SchedulerOptions so;
        so.run = vm::run_goroutine;
        // Has to happen while m_sched still points to the old scheduler, whose address is the key
        // of the registration.
        if (m_sched) compile::register_streams(m_sched.get(), nullptr);
        m_sched = go::Scheduler::create(so);
        compile::register_streams(m_sched.get(), m_streams.get());
        // os sees the options' private environment (unless the interpreter
        // runs unrestricted, on the process's own) and standard input.
        if (!m_opts.unrestricted) {
            // A new environment for each run, so changes one program makes to its variables do not
            // reach the next. Calls on goroutines after this run share it.
            m_env = std::make_shared<stdlib::os::Environment>();
            for (const std::string& kv : m_opts.env) {
                // Split at the first '=' only: "A=b=c" sets A to "b=c". An entry without '=' is
                // skipped, and for a repeated name the last one wins.
                auto eq = kv.find('=');
                if (eq != std::string::npos) m_env->vars[kv.substr(0, eq)] = kv.substr(eq + 1);
            }
        }
        m_timed_out = false;
        attach_os(m_sched.get());
        if (!vm::start_main(*m_sched, entry.value()->closure)) {
            r.error = "cannot start the main goroutine";
            r.exit_code = 2;
            return r;
        }
        std::optional<go::Outcome> o = m_sched->wait_until(deadline);
        // The timed-out scheduler stays in m_sched, so WaitStopped and the destructor can still
        // wait for its goroutines to end.
        if (!o) {
            m_sched->cancel("context deadline exceeded");
            m_timed_out = true;
            r.error = "context deadline exceeded";
            r.exit_code = 1;
            return r;
        }
        switch (o->ending) {
            case go::Ending::Returned: break;
            // Exit code 2 is what a Go program gives after an unrecovered panic or a fatal runtime
            // error.
            case go::Ending::Panicked:
                r.error = o->message;
                r.panicked = true;
                r.exit_code = 2;
                break;
            case go::Ending::Fatal:
                r.error = o->message;
                r.fatal = true;
                r.exit_code = 2;
                break;
            // The program chose the code itself, and it may be 0, so callers should look at exited
            // rather than judge by the code alone.
            case go::Ending::Exited:
                r.error = o->message;
                r.exited = true;
                r.exit_code = o->exit_code;
                break;
            case go::Ending::Cancelled:
            case go::Ending::Running:
                // The scheduler's own message is preferred. The deadline text stands in only when
                // there is none.
                r.error = o->message.empty() ? "context deadline exceeded" : o->message;
                r.exit_code = 1;
                break;
        }
        return r;
    }

    // The os package's view of a scheduler of this interpreter: the
    // private environment (unless unrestricted) and standard input.
    void attach_os(go::Scheduler* sched) {
        if (m_env) stdlib::os::set_environment(sched, m_env);
        if (m_opts.stdin) {
            // The callback is copied into the lambda, which therefore holds no pointer to the
            // interpreter.
            ReadFn in = m_opts.stdin;
            stdlib::os::set_stdin(sched, [in](char* buf, std::size_t n) {
                return static_cast<std::int64_t>(in(buf, n));
            });
        }
    }

    InterpreterOptions m_opts;
    // Shared with the schedulers it is attached to. It stays null when the options ask for an
    // unrestricted run.
    std::shared_ptr<stdlib::os::Environment> m_env;
    bool m_timed_out = false;                   // the last evaluation hit its deadline
    std::shared_ptr<go::Scheduler> m_call_sched;  // CallOnGoroutine's
    std::unique_ptr<StreamsImpl> m_streams;  // on the heap: may outlive the interpreter
    SymbolTable m_table;                        // every symbol added, merged
    std::map<std::string, std::string> m_auto;  // short name -> import path
    // Holds a pointer to m_table and so must be declared after it: members are destroyed in
    // reverse order, and the table has to go last.
    bind::HostImporter m_importer;
    // The checker's options point to this member, so it is declared before m_checker in order to
    // outlive it.
    SourceOverlay m_sources;
    // The checker and compiler below are built on this context. Keep the three in this order, so
    // that each is destroyed before what it refers to.
    std::unique_ptr<types::TypeContext> m_ctx;
    std::unique_ptr<types::Checker> m_checker;
    std::unique_ptr<compile::Compiler> m_compiler;
    std::vector<std::unique_ptr<syntax::Arena>> m_arenas;
    std::vector<std::unique_ptr<types::Info>> m_infos;
    // The scheduler of the last run, null before the first. Each run replaces it.
    std::shared_ptr<go::Scheduler> m_sched;
    types::Package* m_main = nullptr;
    bool m_from_text = false;
};

}  // namespace

// This registration ends when the function returns. The evaluation calls make their own, so they
// may come from a different thread.
std::unique_ptr<Interpreter> NewInterpreter(const InterpreterOptions& options) {
    go::GcThread gc_thread;
    return std::make_unique<InterpreterImpl>(options);
}

}  // namespace goi
