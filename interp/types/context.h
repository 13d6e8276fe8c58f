// TypeContext: the one type world of an interpreter. It owns every type,
// object, scope and package; it interns composite types so that identical
// types are one object; it holds the universe (predeclared types, constants,
// nil, builtins) and package unsafe.
//
//   TypeContext ctx;
//   const Type* s = ctx.slice(ctx.basic(BasicKind::String));    // []string
//   assert(s == ctx.slice(ctx.basic(BasicKind::String)));       // interned
//   const Type* m = ctx.map(ctx.basic(BasicKind::String), s);   // map[string][]string
//
// byte and rune are the very objects uint8 and int32 (aliases), and any is
// the empty interface. Not thread-safe: one checker at a time uses a context.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "interp/types/object.h"
#include "interp/types/type.h"

namespace goi::types {

// A struct field as the checker found it, before interning.
struct FieldSpec {
    std::string_view name;  // for an embedded field, the type's name
    const Type* type = nullptr;
    bool embedded = false;
    std::string_view tag;   // the tag's value (unquoted), "" when none
    Package* pkg = nullptr;  // the declaring package (names unexported fields)
    std::string_view file;
    syntax::Pos pos;
};

class TypeContext {
public:
    TypeContext();
    ~TypeContext();
    TypeContext(const TypeContext&) = delete;
    TypeContext& operator=(const TypeContext&) = delete;

    // ---- the universe ----
    Scope* universe() const { return m_universe; }
    const Basic* basic(BasicKind k) const { return m_basics[static_cast<int>(k)]; }
    const Basic* invalid() const { return basic(BasicKind::Invalid); }
    const Named* error_type() const { return m_error; }
    const Interface* empty_interface() const { return m_empty_iface; }  // any
    const Named* comparable_type() const { return m_comparable; }
    Nil* nil() const { return m_nil; }
    Package* unsafe_package() const { return m_unsafe; }
    // The default type of an untyped kind (Go spec: Constants): int, rune
    // (int32), float64, complex128, string, bool; other types are returned as
    // they are.
    const Type* default_type(const Type* t) const;

    // ---- composite types, interned ----
    const Pointer* pointer(const Type* elem);
    const Slice* slice(const Type* elem);
    const Array* array(std::int64_t len, const Type* elem);
    const Map* map(const Type* key, const Type* elem);
    const Chan* chan(ChanDir dir, const Type* elem);
    const Tuple* tuple(std::vector<const Type*> types);
    const Tuple* empty_tuple() { return tuple({}); }
    const Signature* signature(const Tuple* params, const Tuple* results, bool variadic);
    const Struct* struct_type(const std::vector<FieldSpec>& fields);
    const Union* union_type(std::vector<Term> terms);
    // An interface from its explicit methods (Func objects made with
    // new_method) and embedded elements (interfaces, unions, other types as
    // single terms). On a conflict (two methods of one name with different
    // signatures) *error gets "duplicate method M" and the first is kept.
    // Embedded interfaces must be complete.
    const Interface* interface_type(std::vector<Func*> methods, std::vector<const Type*> embeddeds,
                                    std::string* error = nullptr);
    // An interface whose elements are not all complete yet (an embedded
    // interface still being declared): made empty and not interned; the
    // checker fills it with complete_interface once the elements are done.
    Interface* new_pending_interface();
    void complete_interface(Interface* it, std::vector<Func*> methods, std::vector<const Type*> embeddeds,
                            std::string* error = nullptr);
    // An interface holding only the given terms, as for the constraint `~int`.
    const Interface* implicit_interface(const Type* elem);

    // ---- types with their own identity ----
    Named* new_named(TypeName* obj);
    TypeParam* new_type_param(TypeName* obj, std::size_t index);
    // generic[targs...], interned by origin and arguments; the instance's
    // underlying type and methods are substituted lazily.
    const Named* instantiate(const Named* generic, const std::vector<const Type*>& targs);
    // t with each of tparams replaced by the matching targs.
    const Type* subst(const Type* t, const std::vector<TypeParam*>& tparams,
                      const std::vector<const Type*>& targs);
    // The method m of an instance's origin, with the instance's type
    // arguments substituted into its signature and receiver (cached).
    Func* instance_method(const Named* inst, Func* m);

    // ---- objects, scopes, packages ----
    template <typename T, typename... Args>
    T* make(Args&&... args) {
        auto p = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = p.get();
        m_objects.push_back(std::move(p));
        return raw;
    }
    Func* new_method(Package* pkg, std::string_view name, const Signature* sig) {
        return make<Func>(pkg, intern(name), sig);
    }
    Scope* new_scope(Scope* parent, Scope::Kind kind);
    // A package whose scope's parent is parent (the universe when null).
    Package* new_package(std::string path, std::string name, Scope* parent = nullptr);

    // A copy of s that lives as long as the context (names, tags).
    std::string_view intern(std::string_view s);

private:
    template <typename T>
    T* own(std::unique_ptr<T> t) {
        T* raw = t.get();
        m_types.push_back(std::move(t));
        return raw;
    }
    struct KeyHash {
        std::size_t operator()(const std::vector<std::uintptr_t>& k) const;
    };
    Type*& slot(const std::vector<std::uintptr_t>& key) { return m_interned[key]; }
    void make_universe();
    void make_unsafe();

    std::vector<std::unique_ptr<Type>> m_types;
    std::vector<std::unique_ptr<Object>> m_objects;
    std::vector<std::unique_ptr<Scope>> m_scopes;
    std::vector<std::unique_ptr<Package>> m_packages;
    std::unordered_set<std::string> m_strings;
    std::unordered_map<std::vector<std::uintptr_t>, Type*, KeyHash> m_interned;
    std::unordered_map<const Func*, std::unordered_map<const Named*, Func*>> m_inst_methods;

    Scope* m_universe = nullptr;
    const Basic* m_basics[static_cast<int>(BasicKind::UntypedNil) + 1] = {};
    const Named* m_error = nullptr;
    const Interface* m_empty_iface = nullptr;
    const Named* m_comparable = nullptr;
    Nil* m_nil = nullptr;
    Package* m_unsafe = nullptr;
};

}  // namespace goi::types
