// The Go type checker: from parsed files (interp/syntax) to a checked
// Package, with every expression's type (and constant value) recorded for
// the compiler, and every error in the Go compiler's wording.
//
// Checking a program:
//
//   goi::types::TypeContext ctx;                 // the one type world
//   goi::types::CheckOptions opts;
//   opts.package_root = "/ws";                   // sources: /ws/src/<import path>
//   opts.importer = &host_packages;              // symbol tables of host packages
//   goi::types::Checker checker(ctx, opts);
//   goi::syntax::Diagnostics diags;
//   goi::types::Info info;
//   Package* main = checker.check_files("main", {file1, file2}, &info, diags);
//   for (auto& d : diags.list()) puts(d.text().c_str());   // "a.go:3:5: undefined: x"
//
// Where results are found:
//   - info.types[expr]: mode, type and constant value of every expression
//     (types as Type* from the TypeContext; untyped constants get the type
//     they are finally converted to, e.g. `var x int8 = 1` records int8 for 1);
//   - info.defs[name] / info.uses[name]: the object a Name declares / denotes;
//   - info.selections[sel]: what x.f selects (field path, method, indirection);
//   - info.implicits[node]: objects with no Name of their own (type switch
//     case variables keyed by the CaseClause, ...);
//   - info.scopes[node]: the scope a block, function or clause opens;
//   - info.instances[name]: type arguments of a generic function or type
//     used by that Name (inferred or explicit);
//   - pkg->init_order(): package-level variables in initialisation order,
//     pkg->init_funcs(): the init functions.
// Forms the compiler tells apart from the record:
//   - a conversion T(x): info.types[call.fun] has Mode::TypeExpr;
//   - a builtin call: info.uses[name] is a Builtin (its id says which);
//   - v, ok := m[k] / x.(T) / <-ch: the right side is recorded with
//     Mode::CommaOk and the value's type (ok is an untyped bool, bool when
//     assigned to a new variable);
//   - a value assigned to an interface-typed target keeps its own type in
//     info.types; the target's type (from the assignment, call signature,
//     composite literal element, ...) tells the compiler to convert;
//   - constant expressions have Mode::Constant and their exact value at the
//     outermost node: the compiler needs no operand below it.
// Lifetime: Info and objects point into the syntax trees (Func::decl(),
// map keys), so the caller keeps parsed files alive as long as it uses
// them; packages loaded by the checker keep their own trees.
// Syntax errors: as the Go compiler, do not type-check a file set that had
// a "syntax error: ..." diagnostic (check_dir and import_package don't).
// Source packages imported by a package are loaded from
// `<package_root>/src/<import path>` (or a module directory), parsed and
// checked once; their Info stays available through info_of().
//
// Host packages come from an Importer that the binding layer implements: it
// returns a complete Package whose scope holds the package's objects (Func,
// Var, Const, TypeName made with the TypeContext). Source files are read
// through CheckOptions::source_fs (the interpreter's source file system; the
// process's own by default). Names that ImportAll binds go into a Scope of
// kind AutoImport (parent: ctx.universe()) given as
// CheckOptions::auto_imports: file imports and package declarations shadow
// them, and unused ones are no error. To check a directory as its module
// (`goi check DIR`): path = Checker::module_path(dir), options.modules =
// {{path, dir}}, then check_dir(dir, path, ...).
//
// Thread safety: a Checker and its TypeContext are used by one thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "interp/constant/value.h"
#include "interp/syntax/ast.h"
#include "interp/syntax/pos.h"
#include "interp/types/context.h"
#include "interp/types/lookup.h"

namespace goi::types {

// What an expression denotes (Go's operand modes).
enum class Mode : std::uint8_t {
    Invalid,   // an error was reported
    NoValue,   // a call of a function without results
    Builtin,   // a built-in function name (only in a call)
    TypeExpr,  // a type
    Constant,  // a constant; value holds it
    Variable,  // an addressable value
    MapIndex,  // m[k]: assignable, not addressable
    Value,     // any other value
    CommaOk,   // a value that may also be used as v, ok (map index, assertion, receive)
    NilValue,  // the predeclared nil
};

struct TypeAndValue {
    Mode mode = Mode::Invalid;
    const Type* type = nullptr;
    constant::Value value;  // for Mode::Constant
};

// A selector's meaning, recorded for the compiler.
struct SelectionInfo {
    enum class Kind : std::uint8_t { FieldVal, MethodVal, MethodExpr, Qualified };
    Kind kind = Kind::FieldVal;
    Selection sel;       // path through embedded fields; obj the field or method
    const Type* recv = nullptr;  // the type of x (or T for a method expression T.M)
};

struct Instance {
    std::vector<const Type*> targs;
    const Type* type = nullptr;  // the instantiated type or signature
};

struct Info {
    std::unordered_map<const syntax::Expr*, TypeAndValue> types;
    std::unordered_map<const syntax::Name*, Object*> defs;
    std::unordered_map<const syntax::Name*, Object*> uses;
    std::unordered_map<const syntax::Node*, Object*> implicits;
    std::unordered_map<const syntax::SelectorExpr*, SelectionInfo> selections;
    std::unordered_map<const syntax::Node*, Scope*> scopes;
    std::unordered_map<const syntax::Name*, Instance> instances;

    // The recorded type of e, or null.
    const Type* type_of(const syntax::Expr* e) const {
        auto it = types.find(e);
        return it == types.end() ? nullptr : it->second.type;
    }
};

// Host packages by import path; implemented by the binding layer.
class Importer {
public:
    virtual ~Importer() = default;
    // The complete package for path, made with ctx, or null when path is not
    // a host package (the checker then looks for source).
    virtual Package* import(TypeContext& ctx, std::string_view path) = 0;
};

// The file system source packages are read from (the interpreter's
// sourceFiles option). The default reads the process's own file system.
class SourceFS {
public:
    virtual ~SourceFS() = default;
    // The names of the regular files in dir, or false when dir is no directory.
    virtual bool list(const std::string& dir, std::vector<std::string>* names) = 0;
    // The contents of a file, or false when it cannot be read.
    virtual bool read(const std::string& path, std::string* contents) = 0;
};

struct CheckOptions {
    SourceFS* source_fs = nullptr;         // null: the process's file system
    std::string package_root;              // source packages: <root>/src/<import path>
    std::vector<std::string> build_tags;   // extra tags besides linux, amd64, unix, gc, go1.N
    Importer* importer = nullptr;          // host packages, tried before source
    // Module path → directory: imports under a module path resolve there
    // (for checking a directory with its go.mod).
    std::vector<std::pair<std::string, std::string>> modules;
    // Names bound without an import declaration (PkgName objects in a scope
    // of kind AutoImport whose parent is ctx.universe()); may be null.
    Scope* auto_imports = nullptr;
    // Report "missing function body" for functions declared without one
    // (the Go compiler accepts them when assembly provides the body; an
    // interpreter cannot run them). Off for checking Go's own sources.
    bool require_function_bodies = false;
};

class Checker {
public:
    Checker(TypeContext& ctx, CheckOptions opts);
    ~Checker();

    // Checks the parsed files of one package with import path `path`.
    // Errors go to diags; the returned package is complete (possibly with
    // invalid parts) whatever the errors.
    Package* check_files(std::string_view path, const std::vector<const syntax::File*>& files,
                         Info* info, syntax::Diagnostics& diags);

    // Loads (once) the package with the import path: "unsafe", a host
    // package from the importer, or source under the package root. Null
    // with an error in diags when it cannot be found.
    Package* import_package(std::string_view path, syntax::Diagnostics& diags,
                            std::string_view from_file = {}, syntax::Pos pos = {});

    // Reads, parses and checks the package in a directory (its .go files for
    // linux/amd64 and the build tags, without _test.go files).
    Package* check_dir(const std::string& dir, std::string_view path, Info* info,
                       syntax::Diagnostics& diags);

    // The module path declared by dir/go.mod ("module example.com/x"), or
    // "" when there is no go.mod or no module line. For checking a
    // directory as its module: put {path, dir} into CheckOptions::modules
    // and check_dir(dir, path, ...).
    static std::string module_path(const std::string& dir);

    // For a source package loaded by import: its files and checker results.
    Info* info_of(const Package* p) const;
    const std::vector<const syntax::File*>* files_of(const Package* p) const;

    TypeContext& context() { return m_ctx; }
    const CheckOptions& options() const { return m_opts; }

    // Whether a file's name and //go:build line select it for linux/amd64
    // with the options' build tags.
    bool file_matches(std::string_view filename, std::string_view build_line) const;

private:
    struct Loaded;
    std::string dir_for(std::string_view path) const;

    TypeContext& m_ctx;
    CheckOptions m_opts;
    std::map<std::string, std::unique_ptr<Loaded>, std::less<>> m_loaded;
};

}  // namespace goi::types
