// The fuzzing sandbox and the run of one input (harness.h).
#include "tests/fuzz/harness.h"

#include <dirent.h>
#include <gc/gc.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "interp/runtime/heap.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/symbols.h"
#include "interp/vm/panic.h"
#include "interp/vm/stack.h"

namespace goi::fuzz {

namespace {

// os functions that change files, the working directory, the environment
// or other processes. os.Exit stays: it ends only the evaluation.
constexpr const char* kRefusedOs[] = {
    "Remove",  "RemoveAll", "Rename",   "Mkdir",     "MkdirAll",    "MkdirTemp", "Create",
    "CreateTemp", "WriteFile", "Chmod", "Chown",     "Lchown",      "Chtimes",   "Chdir",
    "Setenv",  "Unsetenv",  "Clearenv", "Symlink",   "Link",        "Truncate",  "StartProcess",
    "FindProcess", "NewFile",
};

// What a refusing host function needs: its name for the error text and
// whether its last result is an error (else it panics).
struct Refusal {
    std::string name;
    bool error_result;
    const vm::Function* original;  // OpenFile: the real one, for read-only opens
};

void refuse(vm::HostCall& call, const Refusal& r) {
    go::Interface err = stdlib::errors::make(r.name + ": operation not permitted in the sandbox").value;
    vm::Word* res = call.results();
    std::uint32_t n = call.fn->nresults;
    for (std::uint32_t i = 0; i < n; ++i) res[i] = 0;
    if (r.error_result && n >= 2) {
        res[n - 2] = reinterpret_cast<vm::Word>(err.type);
        res[n - 1] = reinterpret_cast<vm::Word>(err.data);
    } else {
        vm::raise(*call.stack, err);
    }
}

void refused_entry(vm::HostCall& call) { refuse(call, *static_cast<const Refusal*>(call.fn->host_data)); }

// os.OpenFile(name string, flag int, perm FileMode): read-only opens go
// through; anything that may write or create is refused.
void open_file_entry(vm::HostCall& call) {
    const auto& r = *static_cast<const Refusal*>(call.fn->host_data);
    auto flag = static_cast<std::int64_t>(call.args()[2]);
    constexpr std::int64_t kWriting = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_EXCL;
    if (flag & kWriting) return refuse(call, r);
    vm::HostCall real{call.stack, r.original, r.original->closure, call.base};
    r.original->host(real);
}

Symbol refusing(const std::string& name, const Symbol& orig, vm::HostFn entry) {
    bool error_result = !orig.type->results.empty() &&
                        orig.type->results.back()->kind == bind::TypeDesc::Kind::Error;
    auto* r = new Refusal{name, error_result, orig.fn};  // lives as long as the table
    Symbol s = orig;
    s.fn = vm::new_host_function(name.c_str(), entry, orig.fn->nparams, orig.fn->nresults, r);
    return s;
}

std::vector<std::string>& refused_list() {
    static std::vector<std::string> names;
    return names;
}

SymbolTable build_sandbox() {
    const SymbolTable& full = builtin_symbols();
    SymbolTable t;
    for (const auto& [key, pkg] : full.packages()) {
        if (pkg.path == "os/exec" || pkg.path.starts_with("os/exec/")) continue;
        SymbolTable::Package& out = t.package(key);
        out = pkg;
        if (pkg.path != "os") continue;
        for (const char* name : kRefusedOs) {
            auto it = out.symbols.find(name);
            if (it == out.symbols.end() || it->second.kind != Symbol::Kind::Func || !it->second.fn) continue;
            it->second = refusing(std::string("os.") + name, it->second, &refused_entry);
            refused_list().push_back(std::string("os.") + name);
        }
        auto it = out.symbols.find("OpenFile");
        if (it != out.symbols.end() && it->second.fn && it->second.fn->kind == vm::FunctionKind::Host) {
            it->second = refusing("os.OpenFile", it->second, &open_file_entry);
            refused_list().push_back("os.OpenFile");
        }
    }
    return t;
}

constexpr std::size_t kMaxHeap = std::size_t{2} << 30;

// Descriptors 0-2 saved at start-up: a script may close os.Stdin and a
// later open would take its number.
int g_saved_std[3] = {-1, -1, -1};

std::set<int> open_descriptors() {
    std::set<int> fds;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        int self = ::dirfd(d);
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.') continue;
            int fd = std::atoi(e->d_name);
            if (fd != self) fds.insert(fd);
        }
        ::closedir(d);
    }
    return fds;
}

void prepare_process() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < 3; ++i) g_saved_std[i] = ::fcntl(i, F_DUPFD_CLOEXEC, 100);
        // A program that allocates without end meets Go's out-of-memory
        // fatal error well before the fuzzer's memory limit.
        go::heap_init();
        GC_set_max_heap_size(kMaxHeap);
        if (::chdir(sandbox_dir().c_str()) != 0) std::abort();
        (void)sandbox_symbols();
    });
}

}  // namespace

const SymbolTable& sandbox_symbols() {
    static const SymbolTable table = build_sandbox();
    return table;
}

const std::vector<std::string>& refused_names() {
    (void)sandbox_symbols();
    return refused_list();
}

const std::string& sandbox_dir() {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/goi-fuzz-XXXXXX";
        if (!::mkdtemp(templ.data())) std::abort();
        std::string made = templ;
        // Nothing in the sandbox can write there, so it stays empty.
        std::atexit([] { ::rmdir(sandbox_dir().c_str()); });
        return made;
    }();
    return dir;
}

RunOutcome run_input(std::string_view text, std::chrono::milliseconds budget) {
    prepare_process();
    RunOutcome out;
    std::set<int> before = open_descriptors();
    {
        auto sink = std::make_shared<std::string>();
        auto mu = std::make_shared<std::mutex>();
        WriteFn write = [sink, mu](std::string_view s) {
            std::lock_guard<std::mutex> lock(*mu);
            if (sink->size() < kOutputCap) sink->append(s.substr(0, kOutputCap - sink->size()));
        };
        InterpreterOptions opts;
        opts.stdin = [](char*, std::size_t) -> std::size_t { return 0; };
        opts.stdout = write;
        opts.stderr = write;
        opts.args = std::vector<std::string>{"fuzz"};
        auto in = NewInterpreter(opts);
        (void)in->AddSymbols(sandbox_symbols());
        auto deadline = std::chrono::steady_clock::now() + budget;
        out.result = in->EvalText(deadline, text);
        if (out.result.error == "context deadline exceeded")
            out.stopped = in->WaitStopped(std::chrono::steady_clock::now() + std::chrono::seconds(2));
        std::lock_guard<std::mutex> lock(*mu);
        out.output = *sink;
    }
    // Descriptors the script opened and dropped stay open in Go until a
    // finalizer closes them; here they would pile up over many runs.
    if (out.stopped) {
        for (int fd : open_descriptors())
            if (!before.count(fd)) ::close(fd);
    }
    for (int i = 0; i < 3; ++i)
        if (g_saved_std[i] >= 0) ::dup2(g_saved_std[i], i);
    return out;
}

}  // namespace goi::fuzz
