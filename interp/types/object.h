// Named language entities (Go spec: Declarations and scope): variables,
// constants, type names, functions and methods, package names, builtins,
// labels, nil; the scopes that map names to them; and packages.
//
// Objects are owned by the TypeContext (context.h) that made them and live
// as long as it. A source object remembers its declaring file and position
// (for "declared at" notes); objects of host packages have no position.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "interp/constant/value.h"
#include "interp/syntax/pos.h"
#include "interp/types/type.h"

namespace goi::syntax {
struct Node;
struct FuncDecl;
}  // namespace goi::syntax

namespace goi::types {

class Scope;
class Package;

enum class ObjKind : std::uint8_t { Var, Const, TypeName, Func, PkgName, Builtin, Label, Nil };

// True when name starts with an upper-case letter (Go spec: Exported identifiers).
bool is_exported(std::string_view name);

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    ObjKind kind() const { return m_kind; }
    std::string_view name() const { return m_name; }
    const Type* type() const { return m_type; }
    void set_type(const Type* t) { m_type = t; }
    Package* pkg() const { return m_pkg; }  // null for universe objects
    syntax::Pos pos() const { return m_pos; }
    std::string_view file() const { return m_file; }
    void set_pos(std::string_view file, syntax::Pos pos) {
        m_file = file;
        m_pos = pos;
    }
    Scope* parent() const { return m_parent; }  // the scope the object is declared in
    void set_parent(Scope* s) { m_parent = s; }
    bool exported() const { return is_exported(m_name); }
    // Go's identity of a name: an exported name alone, an unexported name
    // together with its package.
    bool same_id(std::string_view name, const Package* pkg) const;

    template <typename T>
    const T* as() const {
        return m_kind == T::kKind ? static_cast<const T*>(this) : nullptr;
    }
    template <typename T>
    T* as() {
        return m_kind == T::kKind ? static_cast<T*>(this) : nullptr;
    }

    // Order of declaration among package-level objects (for init order).
    std::uint32_t order() const { return m_order; }
    void set_order(std::uint32_t o) { m_order = o; }

    // The runtime or compiler layer's data for this object (e.g. a global's
    // storage); opaque here.
    void* data() const { return m_data; }
    void set_data(void* d) const { m_data = d; }

protected:
    Object(ObjKind k, Package* pkg, std::string_view name, const Type* type)
        : m_kind(k), m_name(name), m_type(type), m_pkg(pkg) {}

private:
    ObjKind m_kind;
    std::string_view m_name;  // interned by the TypeContext
    const Type* m_type;
    Package* m_pkg;
    std::string_view m_file;
    syntax::Pos m_pos;
    Scope* m_parent = nullptr;
    std::uint32_t m_order = 0;
    mutable void* m_data = nullptr;
};

// A variable: package-level or local, a parameter or result, or a struct field.
class Var final : public Object {
public:
    static constexpr ObjKind kKind = ObjKind::Var;
    Var(Package* pkg, std::string_view name, const Type* type) : Object(kKind, pkg, name, type) {}

    bool is_field() const { return m_field; }
    bool embedded() const { return m_embedded; }  // an embedded struct field
    bool is_param() const { return m_param; }
    void set_field(bool embedded) {
        m_field = true;
        m_embedded = embedded;
    }
    void set_param() { m_param = true; }
    bool used() const { return m_used; }
    void set_used() { m_used = true; }
    bool is_global() const { return m_global; }
    void set_global() { m_global = true; }
    // A local captured by a closure (set by the checker for the compiler).
    bool captured() const { return m_captured; }
    void set_captured() { m_captured = true; }
    // The variable whose address is taken somewhere (&x, or a method call
    // with pointer receiver on it).
    bool address_taken() const { return m_address_taken; }
    void set_address_taken() { m_address_taken = true; }

private:
    bool m_field = false;
    bool m_embedded = false;
    bool m_param = false;
    bool m_used = false;
    bool m_global = false;
    bool m_captured = false;
    bool m_address_taken = false;
};

class Const final : public Object {
public:
    static constexpr ObjKind kKind = ObjKind::Const;
    Const(Package* pkg, std::string_view name, const Type* type, constant::Value v)
        : Object(kKind, pkg, name, type), m_value(std::move(v)) {}
    const constant::Value& value() const { return m_value; }
    void set_value(constant::Value v) { m_value = std::move(v); }

private:
    constant::Value m_value;
};

class TypeName final : public Object {
public:
    static constexpr ObjKind kKind = ObjKind::TypeName;
    TypeName(Package* pkg, std::string_view name, const Type* type)
        : Object(kKind, pkg, name, type) {}
    bool is_alias() const { return m_alias; }
    void set_alias() { m_alias = true; }

private:
    bool m_alias = false;
};

class TypeParam;

// A function or method. Its type is its Signature; a method also has a
// receiver variable. A generic function has type parameters.
class Func final : public Object {
public:
    static constexpr ObjKind kKind = ObjKind::Func;
    Func(Package* pkg, std::string_view name, const Signature* sig) : Object(kKind, pkg, name, sig) {}

    const Signature* signature() const { return static_cast<const Signature*>(type()); }
    Var* recv() const { return m_recv; }  // null for a function or interface method
    void set_recv(Var* r) { m_recv = r; }
    bool pointer_recv() const { return m_ptr_recv; }
    void set_pointer_recv() { m_ptr_recv = true; }
    // For an interface method: the interface it was declared in.
    const Type* iface() const { return m_iface; }
    void set_iface(const Type* t) { m_iface = t; }
    const std::vector<TypeParam*>& type_params() const { return m_tparams; }
    void set_type_params(std::vector<TypeParam*> tps) { m_tparams = std::move(tps); }
    // The declaration in the source (null for host functions).
    const syntax::FuncDecl* decl() const { return m_decl; }
    void set_decl(const syntax::FuncDecl* d) { m_decl = d; }
    // The generic method this instance method was made from, or null.
    const Func* origin() const { return m_origin ? m_origin : this; }
    void set_origin(const Func* f) { m_origin = f; }

private:
    Var* m_recv = nullptr;
    bool m_ptr_recv = false;
    const Type* m_iface = nullptr;
    std::vector<TypeParam*> m_tparams;
    const syntax::FuncDecl* m_decl = nullptr;
    const Func* m_origin = nullptr;
};

// An imported package's name in a file scope.
class PkgName final : public Object {
public:
    static constexpr ObjKind kKind = ObjKind::PkgName;
    PkgName(Package* pkg, std::string_view name, Package* imported);
    Package* imported() const { return m_imported; }
    bool used() const { return m_used; }
    void set_used() { m_used = true; }

private:
    Package* m_imported;
    bool m_used = false;
};

enum class BuiltinId : std::uint8_t {
    Append,
    Cap,
    Clear,
    Close,
    Complex,
    Copy,
    Delete,
    Imag,
    Len,
    Make,
    Max,
    Min,
    New,
    Panic,
    Print,
    Println,
    Real,
    Recover,
    // package unsafe
    Add,
    Alignof,
    Offsetof,
    Sizeof,
    SliceOf,  // unsafe.Slice
    SliceData,
    StringOf,  // unsafe.String
    StringData,
};

class Builtin final : public Object {
public:
    static constexpr ObjKind kKind = ObjKind::Builtin;
    Builtin(Package* pkg, std::string_view name, BuiltinId id, const Type* invalid)
        : Object(kKind, pkg, name, invalid), m_id(id) {}
    BuiltinId id() const { return m_id; }

private:
    BuiltinId m_id;
};

class Label final : public Object {
public:
    static constexpr ObjKind kKind = ObjKind::Label;
    Label(Package* pkg, std::string_view name, const Type* invalid) : Object(kKind, pkg, name, invalid) {}
    bool used() const { return m_used; }
    void set_used() { m_used = true; }

private:
    bool m_used = false;
};

class Nil final : public Object {
public:
    static constexpr ObjKind kKind = ObjKind::Nil;
    Nil(const Type* untyped_nil) : Object(kKind, nullptr, "nil", untyped_nil) {}
};

// A lexical block's names (Go spec: Blocks). Lookup walks outwards through
// the parents. Scopes are owned by the TypeContext.
class Scope {
public:
    enum class Kind : std::uint8_t { Universe, AutoImport, Package, File, Func, Block };

    Scope(Scope* parent, Kind kind) : m_parent(parent), m_kind(kind) {}
    Scope* parent() const { return m_parent; }
    Kind kind() const { return m_kind; }

    // The object named name in this scope only, or null.
    Object* lookup_local(std::string_view name) const;
    // Inserts obj; returns the object already there (and inserts nothing)
    // when the name is taken.
    Object* insert(Object* obj);
    // Walks outwards from this scope; *found receives the scope holding it.
    Object* lookup(std::string_view name, Scope** found = nullptr) const;

    // Objects in insertion order.
    const std::vector<Object*>& objects() const { return m_order; }

private:
    Scope* m_parent;
    Kind m_kind;
    std::unordered_map<std::string_view, Object*> m_names;
    std::vector<Object*> m_order;
};

// A package: its path, name, package scope (exported and unexported
// objects), and the packages it imports. Host packages are made by an
// Importer from symbol tables; source packages by the checker.
class Package {
public:
    Package(std::string path, std::string name, Scope* scope)
        : m_path(std::move(path)), m_name(std::move(name)), m_scope(scope) {}

    const std::string& path() const { return m_path; }
    const std::string& name() const { return m_name; }
    void set_name(std::string n) { m_name = std::move(n); }
    Scope* scope() const { return m_scope; }
    const std::vector<Package*>& imports() const { return m_imports; }
    void add_import(Package* p) { m_imports.push_back(p); }
    bool complete() const { return m_complete; }
    void set_complete() { m_complete = true; }
    bool is_host() const { return m_host; }
    void set_host() { m_host = true; }
    // The initialisers of package-level variables in the order Go runs
    // them (source packages, filled by the checker). Variables without an
    // initialiser are not listed: they start as zero values. `var a, b = f()`
    // is one entry with both variables; blank variables are included (their
    // initialisers still run).
    struct Initializer {
        std::vector<Var*> lhs;             // the variables assigned, in order
        const void* rhs = nullptr;          // the syntax::Expr initialising them
    };
    const std::vector<Initializer>& init_order() const { return m_init_order; }
    std::vector<Initializer>& mutable_init_order() { return m_init_order; }
    // The package's init functions in source order.
    const std::vector<Func*>& init_funcs() const { return m_inits; }
    void add_init_func(Func* f) { m_inits.push_back(f); }

private:
    std::string m_path;
    std::string m_name;
    Scope* m_scope;
    std::vector<Package*> m_imports;
    std::vector<Initializer> m_init_order;
    std::vector<Func*> m_inits;
    bool m_complete = false;
    bool m_host = false;
};

}  // namespace goi::types
