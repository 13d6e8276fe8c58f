// SymbolTable: host packages as scripts import them. A table maps package
// keys "import/path/name" (the import path, "/", the package name) to the
// package's exported names, each a Symbol: a function, a type, a constant
// of its own type (or untyped), or a variable by reference.
//
//   bind::SymbolTable t;
//   bind::Package p(t, "strings/strings");      // package.h: the builder
//   p.func("HasPrefix", &strings::has_prefix);
//   GOI_TRY(interp_table.merge(t));             // later symbols win; checks keys
//
// Tables are plain values: copying one copies its symbols, which refer to
// process-wide descriptions and host functions (immutable), so one table
// built at start-up serves every interpreter.
//
// Thread safety: a table is not synchronised; fill it on one thread, then
// read it from any.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "interp/base/result.h"
#include "interp/bind/type_desc.h"
#include "interp/constant/value.h"
#include "interp/vm/function.h"

namespace goi::bind {

struct Symbol {
    enum class Kind : std::uint8_t { Func, Type, Const, Var };

    Kind kind = Kind::Func;
    // Func: the signature; Type: the type; Const: its type (null for an
    // untyped constant, whose kind follows the value); Var: the variable's type.
    const TypeDesc* type = nullptr;
    const vm::Function* fn = nullptr;  // Func: a host function (or any Function)
    constant::Value value;             // Const
    void* addr = nullptr;              // Var: the variable itself, read and written in place
    bool untyped_rune = false;         // Const: an untyped rune constant ('x', unicode.MaxRune)

    static Symbol function(const TypeDesc* sig, const vm::Function* fn);
    static Symbol type_name(const TypeDesc* t);
    static Symbol constant(const TypeDesc* t, constant::Value v);
    static Symbol variable(const TypeDesc* t, void* addr);
};

class SymbolTable {
public:
    // One package's exported names.
    struct Package {
        std::string path;  // import path: "unicode/utf8" (empty while the key is invalid)
        std::string name;  // package name: "utf8"
        std::map<std::string, Symbol, std::less<>> symbols;
    };

    // Splits "import/path/name" at its last "/"; an error for a key without
    // "/" or with an empty path or name.
    static Result<std::pair<std::string, std::string>> split_key(std::string_view key);

    // The package under key, made empty when new. The key is checked when
    // the table is merged into another (an interpreter's).
    Package& package(std::string_view key);
    // Adds (or replaces) one symbol under key.
    void add(std::string_view key, std::string_view name, Symbol s) {
        package(key).symbols.insert_or_assign(std::string(name), std::move(s));
    }

    // An error naming the first invalid key, if any.
    Status check_keys() const;
    // Merges other into this table per import path: a later symbol replaces
    // a namesake, and the later package name wins. Fails, changing nothing,
    // when other holds an invalid key.
    Status merge(const SymbolTable& other);

    // The package with this import path, or null.
    const Package* find(std::string_view path) const;
    // Packages by key.
    const std::map<std::string, Package, std::less<>>& packages() const { return m_packages; }
    std::size_t size() const;  // symbols in all packages

private:
    std::map<std::string, Package, std::less<>> m_packages;  // by key
};

}  // namespace goi::bind
