// The JSON package re-exported with the system's own wrapper types: the 28
// names of "encoding/json/json" as the standard table has them, the
// functions and types being the same ones (the same host functions and
// descriptions), and _Marshaler, _Token, _Unmarshaler declared afresh for
// this table. Added after the standard table, these replace its namesakes.
#include "interp/bind/wrapper.h"
#include "interp/stdlib/register.h"
#include "pkg/symbols/bind.h"

namespace corvane::symbols {

namespace {

constexpr const char* kJsonKey = "encoding/json/json";

// The interfaces that get a wrapper, by name.
constexpr const char* kWrapped[] = {"Marshaler", "Token", "Unmarshaler"};

}  // namespace

void bind_json_reexport(goi::bind::SymbolTable& t) {
    const auto* std_json = goi::stdlib::standard_symbols().find("encoding/json");
    if (!std_json) return;  // a standard library without JSON: nothing to re-export
    goi::bind::Package p(t, kJsonKey);
    for (const auto& [name, sym] : std_json->symbols)
        if (!name.starts_with("_")) t.add(kJsonKey, name, sym);
    for (const char* iface : kWrapped) {
        auto it = std_json->symbols.find(iface);
        if (it == std_json->symbols.end() || it->second.kind != goi::bind::Symbol::Kind::Type)
            continue;
        goi::bind::add_wrapper(p, it->second.type);
    }
}

}  // namespace corvane::symbols
