// Stand-ins for the runtime and os packages until interp/stdlib provides
// them: runtime.Gosched, GC, Goexit, GOMAXPROCS, NumGoroutine, NumCPU,
// KeepAlive, SetFinalizer (no finalizers run), Breakpoint, Lock/UnlockOSThread,
// Compiler, GOOS, GOARCH; os.Exit, os.Args, os.Getenv. Merged under the
// standard library's table, so a real package replaces them name by name.
#include <unistd.h>

#include <cstdlib>
#include <tuple>
#include <string>
#include <thread>
#include <vector>

#include "interp/bind/package.h"
#include "interp/runtime/heap.h"
#include "interp/runtime/scheduler.h"
#include "interp/stdlib/register.h"
#include "interp/symbols.h"
#include "interp/vm/call.h"
#include "interp/vm/goroutine.h"
#include "interp/vm/panic.h"

namespace goi {

namespace {

go::Scheduler* current_scheduler() {
    vm::Stack* st = vm::current_stack();
    go::Goroutine* g = st ? st->goroutine() : nullptr;
    return g ? g->sched : nullptr;
}

// os.Args: one process-wide cell.
go::Slice<go::String>* os_args_cell() {
    static auto* cell =
        static_cast<go::Slice<go::String>*>(go::alloc_uncollectable(sizeof(go::Slice<go::String>)));
    return cell;
}

void bind_runtime(SymbolTable& t) {
    bind::Package p(t, "runtime/runtime");
    p.func("Gosched", [] {
        if (vm::Stack* st = vm::current_stack()) vm::yield_after_host(*st);
    });
    p.func("GC", [] { go::collect(); });
    p.func("Goexit", [] {
        if (vm::Stack* st = vm::current_stack()) vm::raise_goexit(*st);
    });
    p.func("Breakpoint", [] {});
    p.func("LockOSThread", [] {});
    p.func("UnlockOSThread", [] {});
    p.func("KeepAlive", [](go::Interface) {});
    p.func("SetFinalizer", [](go::Interface, go::Interface) {});
    p.func("GOMAXPROCS", [](go::Int) -> go::Int {
        go::Scheduler* s = current_scheduler();
        return s ? s->workers() : 1;
    });
    p.func("NumGoroutine", []() -> go::Int {
        go::Scheduler* s = current_scheduler();
        return s ? s->goroutine_count() : 1;
    });
    p.func("NumCPU", []() -> go::Int {
        unsigned n = std::thread::hardware_concurrency();
        return n ? n : 1;
    });
    // Caller(skip): the calling function's source position.
    p.func("Caller", [](go::Int skip) -> std::tuple<go::Uintptr, go::String, go::Int, bool> {
        vm::Stack* st = vm::current_stack();
        if (!st || skip < 0) return {0, go::String{}, 0, false};
        // Walk down from the caller of Caller; a deferred call run by a panic
        // is called from runtime.gopanic, which counts as a frame of its own.
        std::int64_t idx = static_cast<std::int64_t>(st->depth()) - 2;
        std::int64_t left = skip;
        while (idx >= 0 && left > 0) {
            if (st->frame(static_cast<std::uint32_t>(idx)).flags & vm::kPanicDefer) {
                if (--left == 0) return {0, go::String::from("runtime/panic.go"), 0, true};
            }
            --idx;
            --left;
        }
        if (idx < 0) return {0, go::String{}, 0, false};
        const vm::Frame& f = st->frame(static_cast<std::uint32_t>(idx));
        if (!f.fn || f.fn->kind != vm::FunctionKind::Bytecode || !f.pc) return {0, go::String{}, 0, false};
        auto pc = static_cast<std::uint32_t>(f.pc - f.fn->code);
        // A frame is at a call's return point, except one whose panic runs
        // the deferred call above it: that one is at the faulting instruction.
        bool panicking = static_cast<std::uint32_t>(idx) + 1 < st->depth() &&
                         (st->frame(static_cast<std::uint32_t>(idx) + 1).flags & vm::kPanicDefer);
        std::int32_t line = f.fn->line_of(panicking || pc == 0 ? pc : pc - 1);
        std::string file = f.fn->file;
        if (!file.empty() && file[0] != '/') {
            char cwd[4096];
            if (::getcwd(cwd, sizeof cwd)) file = std::string(cwd) + "/" + file;
        }
        return {reinterpret_cast<go::Uintptr>(f.pc), go::String::from(file), line, true};
    });
    {
        const bind::TypeDesc* str_fn = bind::func_of({}, {bind::basic(go::Kind::String)});
        const bind::TypeDesc* void_fn = bind::func_of({}, {});
        p.interface("Error", {{"Error", str_fn}, {"RuntimeError", void_fn}});
    }
    p.constant("Compiler", constant::Value::make_string("gc"));
    p.constant("GOOS", constant::Value::make_string("linux"));
    p.constant("GOARCH", constant::Value::make_string("amd64"));
}

void bind_os(SymbolTable& t) {
    bind::Package p(t, "os/os");
    p.func("Exit", [](go::Int code) {
        vm::Stack* st = vm::current_stack();
        go::Goroutine* g = st ? st->goroutine() : nullptr;
        if (!g || !g->sched) return;
        int c = static_cast<int>(code);
        g->sched->end({go::Ending::Exited, "os.Exit(" + std::to_string(c) + ")", c});
        // Nothing runs after os.Exit: the goroutine parks for good.
        vm::park_after_host(*st);
    });
    p.func("Getenv", [](go::String key) -> go::String {
        const char* v = std::getenv(key.str().c_str());
        return go::String::from(v ? v : "");
    });
    p.var("Args", os_args_cell());
}

}  // namespace

void set_os_args(const std::vector<std::string>& args) {
    go::heap_init();
    auto* strs = static_cast<go::String*>(go::alloc(sizeof(go::String) * (args.size() + 1)));
    for (std::size_t i = 0; i < args.size(); ++i) strs[i] = go::String::from(args[i]);
    go::Slice<go::String>* cell = os_args_cell();
    cell->ptr = strs;
    cell->len = cell->cap = static_cast<std::int64_t>(args.size());
}

const SymbolTable& builtin_symbols() {
    static const SymbolTable* table = [] {
        go::heap_init();
        auto* t = new SymbolTable();
        bind_runtime(*t);
        bind_os(*t);
        // The standard library's own packages win over the stand-ins.
        Status s = t->merge(stdlib::standard_symbols());
        (void)s;
        return t;
    }();
    return *table;
}

}  // namespace goi
