// The interpreter's own table: the standard library's, over packages
// runtime and runtime/debug (standins_runtime.cpp). Both are lazily filled
// libraries, so a program pays only for the packages it imports.
#include "interp/bind/lazy_packages.h"
#include "interp/runtime/heap.h"
#include "interp/standins_runtime.h"
#include "interp/stdlib/register.h"
#include "interp/symbols.h"

namespace goi {

const SymbolTable& builtin_symbols() {
    static const SymbolTable* table = [] {
        go::heap_init();
        auto* runtime = new bind::LazyPackages();
        runtime->group({"runtime/runtime", "runtime/debug/debug"}, &bind_runtime_standins);
        auto* t = new SymbolTable();
        t->add_lazy(*runtime);
        t->add_lazy(stdlib::standard_library());
        return t;
    }();
    return *table;
}

}  // namespace goi
