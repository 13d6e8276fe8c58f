// Package: the builder that fills one package of a SymbolTable, one line
// per symbol, with Go types deduced from the C++ ones (traits.h):
//
//   void bind_strings(bind::SymbolTable& t) {
//       bind::Package p(t, "strings/strings");
//       p.func("HasPrefix", &strings::has_prefix);        // func(string, string) bool
//       p.variadic("Sprintf", &fmt::sprintf);              // last go::Slice is ...T
//       p.type<strings::Builder>("Builder")                // a host record in Go layout
//           .field("Len", &strings::Builder::len_)         // scripts read and write it
//           .method("WriteString", &strings::Builder::write_string);
//       p.handle<exec::Cmd>("Cmd");                        // named, but not in the table
//       p.constant("MaxRune", constant::Value::make_int64(0x10FFFF));  // untyped
//       p.typed_constant("Pi32", 3.25f);                   // float32
//       p.var("ErrSyntax", &g_err_syntax);                 // by reference
//   }
//
// A host type is a named type of this package whose underlying type is a
// struct in the C++ class's own layout: the declared fields where they lie,
// blank padding fields elsewhere (pointer-sized words where the layout
// allows, so the collector still scans them). Its methods are methods of
// the pointer type: the receiver word is the C++ object's address.
//
// Misuse that the compiler can see fails with a static_assert; a host type
// used in a signature before its registration aborts at start-up naming it.
#pragma once

#include <string>
#include <string_view>
#include <typeinfo>

#include "interp/bind/symbol_table.h"
#include "interp/bind/thunk.h"
#include "interp/bind/traits.h"

namespace goi::bind {

// Registers C++ type t as the host type d (registry.cpp); the first
// registration of a C++ type wins and is returned.
const TypeDesc* register_type(const std::type_info& t, TypeDesc* d);
// The declared (still mutable) description of a registered type, or null.
TypeDesc* mutable_registered(const std::type_info& t);
// Lays out a host type's underlying struct from its declared fields, with
// padding fields; aborts when the layout cannot match size and align.
void finish_host_type(TypeDesc* d, std::size_t size, std::size_t align);

class Package;

// Declares the fields and methods of one host type; the layout is closed
// when the builder goes away (the end of the registering statement).
template <typename T>
class TypeBuilder {
public:
    TypeBuilder(Package& p, TypeDesc* d, bool fresh) : m_pkg(p), m_desc(d), m_fresh(fresh) {}
    TypeBuilder(const TypeBuilder&) = delete;
    ~TypeBuilder() {
        if (m_fresh) finish_host_type(m_desc, sizeof(T), alignof(T));
    }

    // A field that scripts read and write in place.
    template <typename M>
    TypeBuilder& field(std::string_view name, M T::*member, std::string_view tag = {}) {
        static_assert(std::is_standard_layout_v<T>, "bind: fields need a standard-layout class");
        if (!m_fresh) return *this;
        alignas(T) static unsigned char probe[sizeof(T)];
        auto* obj = reinterpret_cast<T*>(probe);
        auto off = static_cast<std::size_t>(reinterpret_cast<unsigned char*>(&(obj->*member)) - probe);
        FieldDesc f;
        f.name = std::string(name);
        f.type = type_desc<M>();
        f.offset = off;
        f.tag = std::string(tag);
        if (!types_exported(name)) f.pkg_path = m_desc->pkg_path;
        m_fields_add(f);
        return *this;
    }

    // A method of *T: a member function of T, or a callable whose first
    // parameter is T*. Called on a nil *T it panics as Go's nil dereference
    // does; nil_method's callable is called with nil too (Go methods that
    // give nil a meaning, such as (*time.Location)(nil).String()).
    template <typename M>
    TypeBuilder& method(std::string_view name, M m) {
        if (m_fresh) add_method(name, bind_method<T>(m));
        return *this;
    }
    template <typename M>
    TypeBuilder& nil_method(std::string_view name, M m) {
        if (m_fresh) add_method(name, bind_method<T>(m, false, true));
        return *this;
    }
    template <typename M>
    TypeBuilder& variadic_method(std::string_view name, M m) {
        if (m_fresh) add_method(name, bind_method<T>(m, true));
        return *this;
    }

    // A method of T itself (value receiver, callable on values that are
    // not addressable): a callable whose first parameter is T.
    template <typename M>
    TypeBuilder& value_method(std::string_view name, const M& m) {
        if (m_fresh) add_value_method(name, bind_value_method<T>(m));
        return *this;
    }
    template <typename M>
    TypeBuilder& variadic_value_method(std::string_view name, const M& m) {
        if (m_fresh) add_value_method(name, bind_value_method<T>(m, true));
        return *this;
    }

    const TypeDesc* desc() const { return m_desc; }

private:
    void add_value_method(std::string_view name, const BoundValueMethod& b);
    static bool types_exported(std::string_view n) { return !n.empty() && n[0] >= 'A' && n[0] <= 'Z'; }
    void m_fields_add(const FieldDesc& f);
    void add_method(std::string_view name, const BoundFn& b);

    Package& m_pkg;
    TypeDesc* m_desc;
    bool m_fresh;
};

class Package {
public:
    // key: "import/path/name" (checked when the table is merged).
    Package(SymbolTable& table, std::string_view key);

    const std::string& path() const { return m_path; }
    const std::string& name() const { return m_name; }

    template <typename F>
    Package& func(std::string_view name, const F& f) {
        return add_function(name, bind_function(f));
    }
    // The last parameter (a go::Slice<T>) is variadic: ...T.
    template <typename F>
    Package& variadic(std::string_view name, const F& f) {
        return add_function(name, bind_function(f, true));
    }

    // An exported host type (scripts name it) / a handle (scripts hold and
    // call it but cannot name it: no symbol). underlying: another
    // underlying type than a struct of T's layout (json.Number's string),
    // of T's size.
    template <typename T>
    TypeBuilder<T> type(std::string_view name, const TypeDesc* underlying = nullptr) {
        auto b = declare<T>(name, underlying);
        m_table.add(m_key, name, Symbol::type_name(b.second));
        return TypeBuilder<T>(*this, b.second, b.first);
    }
    template <typename T>
    TypeBuilder<T> handle(std::string_view name, const TypeDesc* underlying = nullptr) {
        auto b = declare<T>(name, underlying);
        return TypeBuilder<T>(*this, b.second, b.first);
    }
    // Any described type under a name (wrapper records, types of other
    // packages): an alias of it.
    Package& type_symbol(std::string_view name, const TypeDesc* t);

    // A named interface type of this package with the given methods
    // (signatures as func descriptions), added as a symbol.
    struct MethodSpec {
        std::string name;
        const TypeDesc* signature;
    };
    const TypeDesc* interface(std::string_view name, const std::vector<MethodSpec>& methods);

    // An untyped constant (its kind follows the value: math.Pi), or one of
    // the given type.
    Package& constant(std::string_view name, constant::Value v, const TypeDesc* type = nullptr);
    // An untyped rune constant (unicode.MaxRune).
    Package& rune_constant(std::string_view name, std::int32_t r);
    // A typed constant from a C++ value of a basic Go type.
    template <typename T>
    Package& typed_constant(std::string_view name, T v) {
        return constant(name, constant_value(v), type_desc<T>());
    }

    // A variable scripts read and write in place; *addr must stay valid for
    // the process (and be scanned by the collector when it holds Go pointers:
    // globals and go::alloc_uncollectable memory are).
    template <typename T>
    Package& var(std::string_view name, T* addr) {
        m_table.add(m_key, name, Symbol::variable(type_desc<T>(), static_cast<void*>(addr)));
        return *this;
    }

    // A variable of an explicitly described type (a map, whose key and
    // value types go::Map does not carry).
    Package& var_as(std::string_view name, const TypeDesc* type, void* addr) {
        m_table.add(m_key, name, Symbol::variable(type, addr));
        return *this;
    }

    // A variable in a cell of its own (scanned, never freed) holding init.
    template <typename T>
    T* var_cell(std::string_view name, const T& init) {
        auto* cell = static_cast<T*>(go::alloc_uncollectable(sizeof(T)));
        new (cell) T(init);
        var(name, cell);
        return cell;
    }

    // Type-erased registration of a host function under name.
    Package& add_function(std::string_view name, const BoundFn& b);
    // The host function object for b, named as Go names it.
    const vm::Function* make_function(std::string_view go_name, const BoundFn& b) const;

private:
    template <typename T>
    std::pair<bool, TypeDesc*> declare(std::string_view name, const TypeDesc* underlying) {
        static_assert(std::is_class_v<T> && std::is_standard_layout_v<T> &&
                          std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                      "bind: a host type is a standard-layout, trivially copyable and "
                      "destructible class (a Go value in Go's layout)");
        if (TypeDesc* d = mutable_registered(typeid(T))) return {false, d};
        TypeDesc* d = declare_named(m_path, m_name, std::string(name));
        d->underlying = underlying;
        const TypeDesc* got = register_type(typeid(T), d);
        return {got == d, const_cast<TypeDesc*>(got)};
    }
    template <typename T>
    static constant::Value constant_value(T v) {
        if constexpr (std::is_same_v<T, bool>) return constant::Value::make_bool(v);
        else if constexpr (std::is_same_v<T, go::String>) return constant::Value::make_string(v.str());
        else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
            return constant::Value::make_int64(static_cast<std::int64_t>(v));
        else if constexpr (std::is_integral_v<T>)
            return constant::Value::make_uint64(static_cast<std::uint64_t>(v));
        else if constexpr (std::is_floating_point_v<T>)
            return constant::Value::make_float64(static_cast<double>(v));
        else static_assert(kAlwaysFalse<T>, "bind: constants are of basic Go types");
    }

    template <typename T>
    friend class TypeBuilder;

    SymbolTable& m_table;
    std::string m_key, m_path, m_name;
};

template <typename T>
void TypeBuilder<T>::m_fields_add(const FieldDesc& f) {
    m_desc->fields.push_back(f);  // collected here, laid out by finish_host_type
}

template <typename T>
void TypeBuilder<T>::add_method(std::string_view name, const BoundFn& b) {
    MethodDesc m;
    m.name = std::string(name);
    m.signature = b.signature;
    m.pointer_receiver = true;
    m.fn = m_pkg.make_function(m_desc->pkg_name + ".(*" + m_desc->name + ")." + std::string(name), b);
    m_desc->methods.push_back(m);
}

template <typename T>
void TypeBuilder<T>::add_value_method(std::string_view name, const BoundValueMethod& b) {
    MethodDesc m;
    m.name = std::string(name);
    m.signature = b.direct.signature;
    m.pointer_receiver = false;
    m.fn = m_pkg.make_function(m_desc->pkg_name + "." + m_desc->name + "." + std::string(name), b.direct);
    m.table_fn = m_pkg.make_function(m_desc->pkg_name + ".(*" + m_desc->name + ")." + std::string(name),
                                     b.via_pointer);
    m_desc->methods.push_back(m);
}

}  // namespace goi::bind
