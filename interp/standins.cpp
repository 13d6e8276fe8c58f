// The interpreter's own table: the standard library's, over packages
// runtime and runtime/debug (standins_runtime.cpp) and stand-ins for
// os.Exit, os.Args and os.Getenv, so a real package replaces them name by
// name.
#include <cstdlib>
#include <string>
#include <vector>

#include "interp/bind/package.h"
#include "interp/runtime/heap.h"
#include "interp/runtime/scheduler.h"
#include "interp/standins_runtime.h"
#include "interp/stdlib/register.h"
#include "interp/symbols.h"
#include "interp/vm/call.h"
#include "interp/vm/goroutine.h"
#include "interp/vm/panic.h"

namespace goi {

namespace {

// os.Args: one process-wide cell.
go::Slice<go::String>* os_args_cell() {
    static auto* cell =
        static_cast<go::Slice<go::String>*>(go::alloc_uncollectable(sizeof(go::Slice<go::String>)));
    return cell;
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
        bind_runtime_standins(*t);
        bind_os(*t);
        // The standard library's own packages win over the stand-ins.
        Status s = t->merge(stdlib::standard_symbols());
        (void)s;
        return t;
    }();
    return *table;
}

}  // namespace goi
