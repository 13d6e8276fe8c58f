// Allocation of functions and closures on the collector's heap.
#include "interp/vm/function.h"

#include <cstring>

#include "interp/runtime/heap.h"
#include "interp/vm/stack.h"

namespace goi::vm {

Word* HostCall::args() const { return stack->slots() + base; }

std::int32_t Function::line_of(std::uint32_t pc) const {
    // Last entry whose pc is <= the given one (binary search: tables can be long).
    std::uint32_t lo = 0, hi = nlines;
    while (lo < hi) {
        std::uint32_t mid = (lo + hi) / 2;
        if (lines[mid].pc <= pc) lo = mid + 1;
        else hi = mid;
    }
    return lo == 0 ? 0 : lines[lo - 1].line;
}

Closure* new_closure(const Function* fn, const Word* caps) {
    auto* c = static_cast<Closure*>(go::alloc(sizeof(Closure) + fn->ncaptures * sizeof(Word)));
    c->fn = fn;
    if (fn->ncaptures && caps) std::memcpy(c->captures(), caps, fn->ncaptures * sizeof(Word));
    return c;
}

const char* gc_strdup(const char* s) {
    std::size_t n = std::strlen(s);
    auto* p = static_cast<char*>(go::alloc_atomic(n + 1));
    std::memcpy(p, s, n + 1);
    return p;
}

Function* new_function(const char* name) {
    auto* fn = new (go::alloc(sizeof(Function))) Function();
    fn->name = gc_strdup(name);
    fn->closure = static_cast<Closure*>(go::alloc(sizeof(Closure)));
    fn->closure->fn = fn;
    return fn;
}

Function* new_host_function(const char* name, HostFn host, std::uint32_t nparams,
                            std::uint32_t nresults, void* data) {
    // Host functions are registered in symbol tables that live in ordinary
    // C++ memory for the whole process, where the collector does not look:
    // they are roots of their own (uncollectable, still scanned), so their
    // name, func value and bound data stay alive with them.
    auto* fn = new (go::alloc_uncollectable(sizeof(Function))) Function();
    fn->name = gc_strdup(name);
    fn->closure = static_cast<Closure*>(go::alloc(sizeof(Closure)));
    fn->closure->fn = fn;
    fn->kind = FunctionKind::Host;
    fn->host = host;
    fn->host_data = data;
    fn->nparams = nparams;
    fn->nresults = nresults;
    fn->nslots = nparams > nresults ? nparams : nresults;
    return fn;
}

}  // namespace goi::vm
