// The script binding of a State: the package "corvane/state", six functions
// bound to this very store.
#include "pkg/state/symbols.h"

#include "interp/bind/package.h"

namespace corvane::state {

goi::bind::SymbolTable symbols(const std::shared_ptr<State>& owner) {
    // Bound functions hold plain pointers. A script can outlive its job's
    // run (past a deadline it is not awaited), so the table keeps the store
    // alive for the rest of the process instead of risking a dangling one.
    State* state = (new std::shared_ptr<State>(owner))->get();
    goi::bind::SymbolTable table;
    goi::bind::Package p(table, "corvane/state/state");
    p.func("Get", [state](go::String key) { return state->get(key.str()); });
    p.func("Set", [state](go::String key, go::Interface value) { state->set(key.str(), value); });
    p.func("Delete", [state](go::String key) { state->remove(key.str()); });
    p.func("Range", [state](goi::bind::Func<bool(go::String, go::Interface)> f) {
        // Go's call of a nil func panics; so does Range(nil), before the walk.
        if (f.is_nil()) go::raise(go::ErrorCode::NilDereference);
        state->range([&](const std::string& key, go::Interface value) {
            return f(go::String::from(key), value);
        });
    });
    p.func("Keys", [state]() {
        std::vector<std::string> keys = state->keys();
        // A non-nil slice even when empty, as the store's contract says.
        auto* items = static_cast<go::String*>(go::alloc(keys.size() * sizeof(go::String)));
        for (std::size_t i = 0; i < keys.size(); ++i) items[i] = go::String::from(keys[i]);
        go::Int n = static_cast<go::Int>(keys.size());
        return go::Slice<go::String>{items, n, n};
    });
    p.func("ID", [state]() { return go::String::from(state->id()); });
    return table;
}

}  // namespace corvane::state
