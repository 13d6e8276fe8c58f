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
// A table may also hold lazily filled libraries (lazy_packages.h) below its
// own packages: they are looked through, in the order added, and a package
// found in several places is their merge (later symbols win), made on the
// first lookup. Nothing of a library is built until a lookup needs it.
//
// Thread safety: fill a table on one thread, then read it (find, packages)
// from any.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interp/base/result.h"
#include "interp/bind/type_desc.h"
#include "interp/constant/value.h"
#include "interp/vm/function.h"

namespace goi::bind {

class LazyPackages;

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
    SymbolTable();
    SymbolTable(const SymbolTable& other);
    SymbolTable& operator=(const SymbolTable& other);
    SymbolTable(SymbolTable&&) noexcept;
    SymbolTable& operator=(SymbolTable&&) noexcept;
    ~SymbolTable();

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
    // Adds a lazily filled library above what the table already holds (lib
    // lives for the whole process). A table with packages of its own takes
    // the library's packages in at once, so that later still means above.
    void add_lazy(const LazyPackages& lib);

    // An error naming the first invalid key, if any.
    Status check_keys() const;
    // Merges other into this table per import path: a later symbol replaces
    // a namesake, and the later package name wins. Fails, changing nothing,
    // when other holds an invalid key. Other's lazy libraries stay lazy when
    // this table holds no packages of its own yet.
    Status merge(const SymbolTable& other);

    // The package with this import path, or null. The pointer stays valid
    // while the table lives.
    const Package* find(std::string_view path) const;
    // Every package by key (lazy libraries are filled).
    const std::map<std::string, Package, std::less<>>& packages() const;
    // Every package as {import path, package name}, filling nothing.
    std::vector<std::pair<std::string, std::string>> package_names() const;
    std::size_t size() const;  // symbols in all packages

private:
    using PackageMap = std::map<std::string, Package, std::less<>>;
    struct Cache;
    static void merge_into(PackageMap& into, const PackageMap& from);
    const Package* find_own(std::string_view path) const;
    Cache& cache() const;
    void changed();

    PackageMap m_packages;                      // by key, above the libraries
    std::vector<const LazyPackages*> m_lazy;    // oldest first
    mutable std::unique_ptr<Cache> m_cache;     // merged views of several sources
};

}  // namespace goi::bind
