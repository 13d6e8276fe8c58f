// The checker's host-package importer over a SymbolTable: realises the
// table's packages in an interpreter's TypeContext as Package objects whose
// scopes hold Func, Var, Const and TypeName objects, host named types with
// their methods, and whatever the compiler needs to use them:
//
//   - a Func's data() (and a host method's) is its vm::Function* (kind Host);
//   - a Var's data() is the variable's address;
//   - a Const carries its value;
//   - every realised type carries its process-wide descriptor in runtime()
//     (rtype.h), so host code and scripts box values alike.
//
//   bind::HostImporter importer(&table);        // the interpreter's merged table
//   bind::attach_predeclared(ctx);              // once, before compiling anything
//   types::CheckOptions opts;
//   opts.importer = &importer;
//
// Packages are realised once per context, on first import; symbols added
// to the table after that are not seen by that context. Host packages are
// marked is_host() and complete().
//
// Thread safety: like the checker, one thread per context.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "interp/bind/symbol_table.h"
#include "interp/types/checker.h"
#include "interp/types/context.h"

namespace goi::bind {

class HostImporter : public types::Importer {
public:
    explicit HostImporter(const SymbolTable* table) : m_table(table) {}

    types::Package* import(types::TypeContext& ctx, std::string_view path) override;

    // The package object for path in ctx without its symbols: a later
    // import fills this same object (the checker imports an incomplete
    // host package on its first use, so unused auto-imports cost nothing).
    types::Package* declare(types::TypeContext& ctx, const std::string& path, const std::string& name) {
        return package_for(ctx, path, name);
    }

    // The type d stands for in ctx (host named types made on first use).
    const types::Type* realise(types::TypeContext& ctx, const TypeDesc* d);

private:
    struct World {
        std::map<std::string, types::Package*, std::less<>> packages;  // by import path
        std::map<std::string, bool, std::less<>> filled;                // scopes populated
        std::unordered_map<const TypeDesc*, const types::Type*> types;  // named types
    };
    World& world(types::TypeContext& ctx) { return m_worlds[&ctx]; }
    types::Package* package_for(types::TypeContext& ctx, const std::string& path, const std::string& name);
    const types::Type* realise_named(types::TypeContext& ctx, const TypeDesc* d);

    const SymbolTable* m_table;
    std::unordered_map<const types::TypeContext*, World> m_worlds;
};

// Hangs the process-wide descriptors on the predeclared types of a fresh
// context (bool ... complex128, string, unsafe.Pointer, error, any), so the
// compiler uses them and host code boxes basic values as scripts do.
void attach_predeclared(types::TypeContext& ctx);

}  // namespace goi::bind
