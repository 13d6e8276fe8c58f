// The Go types the checker computes and the compiler, the runtime and the
// host bindings share.
//
// One type world: every type is made by a TypeContext (context.h), which
// interns composite types, so two identical types are one object and type
// identity is a pointer comparison (`a == b`). The exceptions Go's rules
// make are kept: each defined (Named) type and each type parameter is a type
// of its own, and an instantiated generic type is interned by its origin and
// type arguments. One case remains outside interning: an interface literal
// that refers to itself through its methods while it is being declared
// (interface{ F() interface{ I } }) may exist as two objects; predicates.h's
// identical() compares those structurally, and method-set tests use it.
//
// Types are immutable once complete; a Named type gets its underlying type
// and methods while its package is checked (set_underlying, add_method).
// Each type carries an opaque run-time slot that the runtime layer fills with
// its descriptor (a go::Type); this layer never looks inside it.
//
// Not thread-safe while a package is being checked; afterwards read-only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace goi::types {

class Package;
class TypeContext;
class Object;
class TypeName;
class Func;
class Var;
class Interface;

enum class TypeKind : std::uint8_t {
    Basic,
    Pointer,
    Array,
    Slice,
    Map,
    Chan,
    Struct,
    Signature,
    Interface,
    Tuple,
    Named,
    TypeParam,
    Union,
};

// The predeclared basic types, untyped constant kinds included.
enum class BasicKind : std::uint8_t {
    Invalid,
    Bool,
    Int,
    Int8,
    Int16,
    Int32,
    Int64,
    Uint,
    Uint8,
    Uint16,
    Uint32,
    Uint64,
    Uintptr,
    Float32,
    Float64,
    Complex64,
    Complex128,
    String,
    UnsafePointer,
    UntypedBool,
    UntypedInt,
    UntypedRune,
    UntypedFloat,
    UntypedComplex,
    UntypedString,
    UntypedNil,
};

// Properties of basic types.
enum BasicInfo : std::uint16_t {
    kIsBoolean = 1 << 0,
    kIsInteger = 1 << 1,
    kIsUnsigned = 1 << 2,
    kIsFloat = 1 << 3,
    kIsComplex = 1 << 4,
    kIsString = 1 << 5,
    kIsUntyped = 1 << 6,
    kIsOrdered = kIsInteger | kIsFloat | kIsString,
    kIsNumeric = kIsInteger | kIsFloat | kIsComplex,
    kIsConstType = kIsBoolean | kIsNumeric | kIsString,
};

// How type strings are spelled. Checker: as Go's compiler prints types in
// messages (`struct{X int}`, `interface{}`, local types unqualified).
// Reflect: as fmt's %T and reflect print them (`struct { X int }`,
// `interface {}`, every named type qualified by its package name).
enum class TypeStyle : std::uint8_t { Checker, Reflect };

class Type {
public:
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;

    TypeKind kind() const { return m_kind; }

    // Go spec: Underlying types. For a Named type its resolved underlying
    // type; for a type parameter its constraint interface; otherwise itself.
    const Type* underlying() const;

    // The type's string. rel: the package whose types print unqualified
    // (Checker style only; null qualifies every named type).
    std::string string(const Package* rel = nullptr, TypeStyle style = TypeStyle::Checker) const;

    template <typename T>
    const T* as() const {
        return m_kind == T::kKind ? static_cast<const T*>(this) : nullptr;
    }
    template <typename T>
    T* as() {
        return m_kind == T::kKind ? static_cast<T*>(this) : nullptr;
    }

    // The runtime layer's descriptor for this type (a go::Type), or null.
    const void* runtime() const { return m_runtime; }
    void set_runtime(const void* r) const { m_runtime = r; }

    // Layout caches (see sizes.h); -1 until computed.
    std::int64_t cached_size() const { return m_size; }
    void cache_layout(std::int64_t size, std::int64_t align) const {
        m_size = size;
        m_align = align;
    }
    std::int64_t cached_align() const { return m_align; }

    virtual ~Type() = default;

protected:
    explicit Type(TypeKind k) : m_kind(k) {}

private:
    TypeKind m_kind;
    mutable const void* m_runtime = nullptr;  // go::Type*, owned by the runtime layer
    mutable std::int64_t m_size = -1;
    mutable std::int64_t m_align = -1;
};

class Basic final : public Type {
public:
    static constexpr TypeKind kKind = TypeKind::Basic;
    Basic(BasicKind k, std::uint16_t info, std::string_view name)
        : Type(kKind), m_basic(k), m_info(info), m_name(name) {}
    BasicKind basic_kind() const { return m_basic; }
    std::uint16_t info() const { return m_info; }
    std::string_view name() const { return m_name; }  // "int", "untyped float", "byte"

private:
    BasicKind m_basic;
    std::uint16_t m_info;
    std::string_view m_name;
};

class Pointer final : public Type {
public:
    static constexpr TypeKind kKind = TypeKind::Pointer;
    explicit Pointer(const Type* elem) : Type(kKind), m_elem(elem) {}
    const Type* elem() const { return m_elem; }

private:
    const Type* m_elem;
};

class Array final : public Type {
public:
    static constexpr TypeKind kKind = TypeKind::Array;
    Array(std::int64_t len, const Type* elem) : Type(kKind), m_len(len), m_elem(elem) {}
    std::int64_t len() const { return m_len; }
    const Type* elem() const { return m_elem; }

private:
    std::int64_t m_len;
    const Type* m_elem;
};

class Slice final : public Type {
public:
    static constexpr TypeKind kKind = TypeKind::Slice;
    explicit Slice(const Type* elem) : Type(kKind), m_elem(elem) {}
    const Type* elem() const { return m_elem; }

private:
    const Type* m_elem;
};

class Map final : public Type {
public:
    static constexpr TypeKind kKind = TypeKind::Map;
    Map(const Type* key, const Type* elem) : Type(kKind), m_key(key), m_elem(elem) {}
    const Type* key() const { return m_key; }
    const Type* elem() const { return m_elem; }

private:
    const Type* m_key;
    const Type* m_elem;
};

enum class ChanDir : std::uint8_t { Both, Send, Recv };

class Chan final : public Type {
public:
    static constexpr TypeKind kKind = TypeKind::Chan;
    Chan(ChanDir dir, const Type* elem) : Type(kKind), m_dir(dir), m_elem(elem) {}
    ChanDir dir() const { return m_dir; }
    const Type* elem() const { return m_elem; }

private:
    ChanDir m_dir;
    const Type* m_elem;
};

// A struct type: its fields are Var objects (is_field), in order, with tags.
class Struct final : public Type {
public:
    static constexpr TypeKind kKind = TypeKind::Struct;
    Struct(std::vector<Var*> fields, std::vector<std::string_view> tags)
        : Type(kKind), m_fields(std::move(fields)), m_tags(std::move(tags)) {}
    const std::vector<Var*>& fields() const { return m_fields; }
    std::size_t num_fields() const { return m_fields.size(); }
    Var* field(std::size_t i) const { return m_fields[i]; }
    std::string_view tag(std::size_t i) const { return m_tags[i]; }  // "" when none

private:
    std::vector<Var*> m_fields;
    std::vector<std::string_view> m_tags;
};

// An ordered list of types: parameters, results, or a multi-value expression.
class Tuple final : public Type {
public:
    static constexpr TypeKind kKind = TypeKind::Tuple;
    explicit Tuple(std::vector<const Type*> types) : Type(kKind), m_types(std::move(types)) {}
    const std::vector<const Type*>& types() const { return m_types; }
    std::size_t size() const { return m_types.size(); }
    const Type* at(std::size_t i) const { return m_types[i]; }

private:
    std::vector<const Type*> m_types;
};

// A function type. The receiver and type parameters of a declared function
// or method are not part of its type; they live on its Func object. For a
// variadic signature the last parameter has slice type.
class Signature final : public Type {
public:
    static constexpr TypeKind kKind = TypeKind::Signature;
    Signature(const Tuple* params, const Tuple* results, bool variadic)
        : Type(kKind), m_params(params), m_results(results), m_variadic(variadic) {}
    const Tuple* params() const { return m_params; }
    const Tuple* results() const { return m_results; }
    bool variadic() const { return m_variadic; }

private:
    const Tuple* m_params;
    const Tuple* m_results;
    bool m_variadic;
};

// A term of a type set: T or ~T.
struct Term {
    bool tilde = false;
    const Type* type = nullptr;
    friend bool operator==(const Term& a, const Term& b) {
        return a.tilde == b.tilde && a.type == b.type;
    }
};

// A union A | ~B as written in a constraint (only inside interfaces).
class Union final : public Type {
public:
    static constexpr TypeKind kKind = TypeKind::Union;
    explicit Union(std::vector<Term> terms) : Type(kKind), m_terms(std::move(terms)) {}
    const std::vector<Term>& terms() const { return m_terms; }

private:
    std::vector<Term> m_terms;
};

// An interface type: the methods and embedded elements as written, and its
// type set (Go spec: Interface types): every method (sorted by name, unexported
// names ordered after their package), the terms (empty with all_types() for
// "every type"), and whether it is restricted to comparable types.
class Interface final : public Type {
public:
    static constexpr TypeKind kKind = TypeKind::Interface;
    Interface() : Type(kKind) {}

    const std::vector<Func*>& explicit_methods() const { return m_explicit; }
    const std::vector<const Type*>& embeddeds() const { return m_embeddeds; }

    const std::vector<Func*>& methods() const { return m_methods; }  // the whole method set
    std::size_t num_methods() const { return m_methods.size(); }
    Func* method(std::size_t i) const { return m_methods[i]; }
    bool all_types() const { return m_all_types; }
    const std::vector<Term>& terms() const { return m_terms; }
    bool comparable_only() const { return m_comparable; }
    // A basic interface: a method set only (usable as a value type).
    bool is_method_set() const { return m_all_types && !m_comparable; }
    bool empty() const { return m_methods.empty() && m_all_types && !m_comparable; }
    // The method named name (of package pkg when unexported), or null.
    Func* lookup(std::string_view name, const Package* pkg) const;

    // Set by TypeContext when the interface is made.
    void init(std::vector<Func*> explicit_methods, std::vector<const Type*> embeddeds,
              std::vector<Func*> methods, bool all_types, std::vector<Term> terms,
              bool comparable);

private:
    std::vector<Func*> m_explicit;
    std::vector<const Type*> m_embeddeds;
    std::vector<Func*> m_methods;
    bool m_all_types = true;
    std::vector<Term> m_terms;
    bool m_comparable = false;
};

class TypeParam;

// A defined type (type T ...), or an instance of a generic defined type.
class Named final : public Type {
public:
    static constexpr TypeKind kKind = TypeKind::Named;
    explicit Named(TypeName* obj) : Type(kKind), m_obj(obj) {}

    TypeName* obj() const { return m_obj; }
    // The underlying type; null while the declaration is being resolved
    // (an instance substitutes its origin's on first use).
    const Type* resolved_underlying() const;
    void set_underlying(const Type* u) { m_underlying = u; }

    // Declared methods (of the origin for an instance), in declaration order.
    const std::vector<Func*>& methods() const;
    void add_method(Func* f) { m_methods.push_back(f); }
    Func* lookup_method(std::string_view name, const Package* pkg) const;

    // Generic types: the type parameters (of the origin); an instance has its
    // type arguments and the generic type it came from.
    const std::vector<TypeParam*>& type_params() const;
    void set_type_params(std::vector<TypeParam*> tps) { m_tparams = std::move(tps); }
    const std::vector<const Type*>& type_args() const { return m_targs; }
    const Named* origin() const { return m_origin ? m_origin : this; }
    bool is_generic() const { return !m_tparams.empty() && !m_origin; }
    bool is_instance() const { return m_origin != nullptr; }
    void set_instance(const Named* origin, std::vector<const Type*> targs, TypeContext* ctx) {
        m_origin = origin;
        m_targs = std::move(targs);
        m_ctx = ctx;
    }

private:
    TypeName* m_obj;
    mutable const Type* m_underlying = nullptr;
    TypeContext* m_ctx = nullptr;  // an instance's maker, for lazy substitution
    std::vector<Func*> m_methods;
    std::vector<TypeParam*> m_tparams;
    std::vector<const Type*> m_targs;
    const Named* m_origin = nullptr;
};

// A type parameter of a generic function or type.
class TypeParam final : public Type {
public:
    static constexpr TypeKind kKind = TypeKind::TypeParam;
    TypeParam(TypeName* obj, std::size_t index) : Type(kKind), m_obj(obj), m_index(index) {}
    TypeName* obj() const { return m_obj; }
    std::size_t index() const { return m_index; }
    // The constraint as an interface (an implicit `interface{ ~int }` for
    // `[T ~int]`); null while unresolved.
    const Interface* constraint() const { return m_constraint; }
    void set_constraint(const Interface* c) { m_constraint = c; }
    // The constraint as written (a named interface such as Number, or the
    // implicit interface), for messages.
    const Type* bound() const { return m_bound ? m_bound : m_constraint; }
    void set_bound(const Type* b) { m_bound = b; }

private:
    TypeName* m_obj;
    std::size_t m_index;
    const Interface* m_constraint = nullptr;
    const Type* m_bound = nullptr;
};

// ---- basic predicates ----------------------------------------------------

inline std::uint16_t basic_info(const Type* t) {
    if (!t) return 0;
    const Basic* b = t->underlying() ? t->underlying()->as<Basic>() : nullptr;
    return b ? b->info() : 0;
}
inline bool is_basic_kind(const Type* t, BasicKind k) {
    const Basic* b = t && t->underlying() ? t->underlying()->as<Basic>() : nullptr;
    return b && b->basic_kind() == k;
}
inline bool is_boolean(const Type* t) { return basic_info(t) & kIsBoolean; }
inline bool is_integer(const Type* t) { return basic_info(t) & kIsInteger; }
inline bool is_unsigned(const Type* t) { return basic_info(t) & kIsUnsigned; }
inline bool is_float(const Type* t) { return basic_info(t) & kIsFloat; }
inline bool is_complex(const Type* t) { return basic_info(t) & kIsComplex; }
inline bool is_numeric(const Type* t) { return basic_info(t) & kIsNumeric; }
inline bool is_string(const Type* t) { return basic_info(t) & kIsString; }
inline bool is_untyped(const Type* t) { return basic_info(t) & kIsUntyped; }
inline bool is_ordered(const Type* t) { return basic_info(t) & kIsOrdered; }
inline bool is_const_type(const Type* t) { return basic_info(t) & kIsConstType; }
inline bool is_invalid(const Type* t) { return !t || is_basic_kind(t, BasicKind::Invalid); }
inline bool is_interface(const Type* t) {
    return t && t->kind() != TypeKind::TypeParam && t->underlying() &&
           t->underlying()->kind() == TypeKind::Interface;
}
inline bool is_type_param(const Type* t) { return t && t->kind() == TypeKind::TypeParam; }
inline bool is_named(const Type* t) {
    return t && (t->kind() == TypeKind::Named || t->kind() == TypeKind::Basic ||
                 t->kind() == TypeKind::TypeParam);
}

}  // namespace goi::types
