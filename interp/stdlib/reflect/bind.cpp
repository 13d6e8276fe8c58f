// Package reflect's table entry: the named types (Type, Kind, ChanDir,
// StructTag, StructField, Method, Value, MapIter, ValueError), the methods
// of *rtype behind reflect.Type, and the package functions. Value's methods
// are registered by bind_value.cpp, the functions that make values by
// bind_make.cpp.
#include "interp/stdlib/reflect/bind.h"

#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/runtime/errors.h"
#include "interp/stdlib/reflect/bind_internal.h"
#include "interp/stdlib/reflect/type.h"

namespace goi::stdlib {

namespace reflect {

namespace {

using bind::Uintptr;
using go::Int;

// Undoes what type_i does to make a script-side type: the methods in bind_rtype use it to get from
// the receiver to the runtime's type descriptor.
const Type* self(RType* r) { return desc(r); }

// Being noreturn, it can end a branch of a lambda that must otherwise return a value, as in Elem's
// default case. The type's name comes last, as in "reflect: Elem of invalid type int".
[[noreturn]] void type_panic(const char* what, const Type* t) {
    panic_text(std::string("reflect: ") + what + " " + t->name);
}

// Copies v into a Go slice. An empty v gives the zero slice without allocating; otherwise len
// equals cap, so there is no spare room behind the elements.
go::Slice<Int> int_slice(const std::vector<Int>& v) {
    go::Slice<Int> s;
    if (v.empty()) return s;
    s.ptr = static_cast<Int*>(go::alloc_atomic(sizeof(Int) * v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) s.ptr[i] = v[i];
    s.len = s.cap = static_cast<Int>(v.size());
    return s;
}

// Unwraps a Type argument for a method that can't work with nil. what is the method's name and
// ends the panic text, as in "reflect: nil type passed to Type.Implements".
const Type* need(const TypeI& u, const char* what) {
    const Type* t = from_type_i(u);
    if (!t) panic_text(std::string("reflect: nil type passed to Type.") + what);
    return t;
}

}  // namespace

// Wraps a descriptor as a reflect.Type whose dynamic type is *rtype and whose data word is the
// descriptor's own address. A null t gives an interface without a type, which scripts see as nil.
TypeI type_i(const Type* t) {
    TypeI r;
    if (!t) return r;
    r.v.type = bind::runtime_type_of<RType*>();
    r.v.data = const_cast<Type*>(t);
    return r;
}

// The inverse of type_i: a nil interface gives nullptr. The dynamic type is checked before the
// cast because the data word of some other implementation would not point to a Type.
const Type* from_type_i(const TypeI& t) {
    if (!t.v.type) return nullptr;
    if (t.v.type != bind::runtime_type_of<RType*>())
        panic_text("reflect: Type of another implementation than the runtime's");
    return static_cast<const Type*>(t.v.data);
}

// Throws a *ValueError as a Go panic and doesn't return. The object comes from go::alloc rather
// than the C++ stack because the panic value carries a pointer to it beyond this call.
void value_error(std::string_view method, Kind k) {
    auto* e = static_cast<ValueError*>(go::alloc(sizeof(ValueError)));
    e->method = go::String::from(method);
    e->kind.k = static_cast<go::Uint>(k);
    throw go::Panic{bind::box(e)};
}

// The index path is supplied by the caller because FieldInfo alone can't give it: {i} for a direct
// field, or the whole path for one found through embedded structs.
StructField struct_field(const go::FieldInfo& f, std::vector<Int> index) {
    StructField s{};
    s.name = go::String::from(f.name);
    s.pkg_path = go::String::from(f.pkg_path);
    s.type = type_i(f.type);
    s.tag.s = go::String::from(f.tag);
    s.offset = static_cast<Uintptr>(f.offset);
    s.index = int_slice(index);
    s.anonymous = f.embedded;
    return s;
}

MethodR method_of(const Type* t, Int i) {
    MethodR m{};
    // An interface's methods have no receiver and no body, so method_type gets a null receiver and
    // Func keeps its zero value.
    if (t->kind == Kind::Interface) {
        const go::InterfaceInfo* info = interface_info(t);
        if (i < 0 || i >= info->num_methods) panic_text("reflect: Method index out of range");
        const go::InterfaceMethod& im = info->methods[i];
        m.name = go::String::from(im.name);
        m.pkg_path = go::String::from(im.pkg_path);
        m.type = type_i(method_type(nullptr, im.func));
        m.index = i;
        return m;
    }
    // For other types, i counts within the exported methods only. PkgPath is therefore left empty,
    // which is what IsExported tests.
    auto ms = exported_methods(t);
    if (i < 0 || i >= static_cast<Int>(ms.size())) panic_text("reflect: Method index out of range");
    const go::Method* gm = ms[static_cast<std::size_t>(i)];
    m.name = go::String::from(gm->name);
    const Type* ft = method_type(t, gm->func);
    m.type = type_i(ft);
    // Func is built with the same function type that was just stored in Type, so the two agree.
    m.func = method_expr_value(t, gm, ft);
    m.index = i;
    return m;
}

// Searches by name and then lets method_of build the record, so the result is the same as
// Method(i) for that index. A miss returns a zero Method and false instead of a panic.
std::tuple<MethodR, bool> method_by_name(const Type* t, go::String name) {
    if (t->kind == Kind::Interface) {
        const go::InterfaceInfo* info = interface_info(t);
        for (std::int32_t i = 0; i < info->num_methods; ++i)
            if (name.view() == info->methods[i].name) return {method_of(t, i), true};
        return {MethodR{}, false};
    }
    auto ms = exported_methods(t);
    for (std::size_t i = 0; i < ms.size(); ++i)
        if (name.view() == ms[i]->name) return {method_of(t, static_cast<Int>(i)), true};
    return {MethodR{}, false};
}

void bind_value_error(bind::Package& p) {
    p.type<ValueError>("ValueError")
        .field("Method", &ValueError::method)
        .field("Kind", &ValueError::kind)
        .method("Error", [](ValueError* e) {
            std::string s = "reflect: call of " + e->method.str() + " on ";
            // Kind 0 is the kind of a Value that holds nothing, so it prints as "zero". With
            // method "M" the text is "reflect: call of M on zero Value", and for an int it ends in
            // "on int Value".
            if (e->kind.k == 0)
                s += "zero";
            else
                s += kind_name(static_cast<Kind>(e->kind.k));
            return go::String::from(s + " Value");
        });
}

void bind_struct_field(bind::Package& p) {
    // IsExported needs no look at the name: an empty PkgPath marks an exported field, and the same
    // rule serves Method below.
    p.type<StructField>("StructField")
        .field("Name", &StructField::name)
        .field("PkgPath", &StructField::pkg_path)
        .field("Type", &StructField::type)
        .field("Tag", &StructField::tag)
        .field("Offset", &StructField::offset)
        .field("Index", &StructField::index)
        .field("Anonymous", &StructField::anonymous)
        .value_method("IsExported", [](StructField f) { return f.pkg_path.len == 0; });
    p.type<MethodR>("Method")
        .field("Name", &MethodR::name)
        .field("PkgPath", &MethodR::pkg_path)
        .field("Type", &MethodR::type)
        .field("Func", &MethodR::func)
        .field("Index", &MethodR::index)
        .value_method("IsExported", [](MethodR m) { return m.pkg_path.len == 0; });
}

// Registers the methods of *rtype and then derives the interface reflect.Type from them. type_d is
// the descriptor that bind_reflect declared earlier, and it is completed here in place.
void bind_rtype(bind::Package& p, bind::TypeDesc* type_d) {
    p.handle<RType>("rtype")
        .method("Align", [](RType* r) { return static_cast<Int>(self(r)->align); })
        .method("FieldAlign", [](RType* r) { return static_cast<Int>(self(r)->align); })
        .method("Size", [](RType* r) { return static_cast<Uintptr>(self(r)->size); })
        .method("Bits",
                [](RType* r) {
                    const Type* t = self(r);
                    Kind k = t->kind;
                    // Relies on the numeric kinds standing together in the enum from Int to
                    // Complex128. A type of 8 bytes then reports 64 bits.
                    if (k < Kind::Int || k > Kind::Complex128)
                        type_panic("Bits of non-arithmetic Type", t);
                    return static_cast<Int>(t->size * 8);
                })
        .method("Kind", [](RType* r) { return KindT{static_cast<go::Uint>(self(r)->kind)}; })
        .method("Name", [](RType* r) { return go::String::from(type_name(self(r))); })
        .method("PkgPath", [](RType* r) { return go::String::from(type_pkg_path(self(r))); })
        .method("String", [](RType* r) { return go::String::from(self(r)->name); })
        .method("Comparable", [](RType* r) { return self(r)->comparable(); })
        .method("Elem",
                [](RType* r) {
                    const Type* t = self(r);
                    // These five kinds share the elem field for their element type; for a map it
                    // is the value type, with the key kept apart in key.
                    switch (t->kind) {
                        case Kind::Array:
                        case Kind::Chan:
                        case Kind::Map:
                        case Kind::Pointer:
                        case Kind::Slice:
                            return type_i(t->elem);
                        default:
                            type_panic("Elem of invalid type", t);
                    }
                })
        .method("Key",
                [](RType* r) {
                    const Type* t = self(r);
                    if (t->kind != Kind::Map) type_panic("Key of non-map type", t);
                    return type_i(t->key);
                })
        .method("Len",
                [](RType* r) {
                    const Type* t = self(r);
                    if (t->kind != Kind::Array) type_panic("Len of non-array type", t);
                    return static_cast<Int>(t->len);
                })
        .method("ChanDir",
                [](RType* r) {
                    const Type* t = self(r);
                    if (t->kind != Kind::Chan) type_panic("ChanDir of non-chan type", t);
                    return ChanDirT{static_cast<Int>(chan_dir(t))};
                })
        .method("NumField",
                [](RType* r) {
                    const Type* t = self(r);
                    if (t->kind != Kind::Struct) type_panic("NumField of non-struct type", t);
                    return static_cast<Int>(struct_info(t)->num_fields);
                })
        .method("Field",
                [](RType* r, Int i) {
                    const Type* t = self(r);
                    if (t->kind != Kind::Struct) type_panic("Field of non-struct type", t);
                    const go::StructInfo* info = struct_info(t);
                    // The bound has to be tested before fields[i] is read, and a negative i is
                    // possible because Int is signed.
                    if (i < 0 || i >= info->num_fields)
                        panic_text("reflect: Field index out of bounds");
                    return struct_field(info->fields[i], {i});
                })
        .method("FieldByIndex",
                [](RType* r, go::Slice<Int> index) {
                    const Type* t = self(r);
                    if (t->kind != Kind::Struct) type_panic("FieldByIndex of non-struct type", t);
                    StructField f{};
                    for (Int k = 0; k < index.len; ++k) {
                        // From the second step on, the walk continues in the type of the field
                        // just found. One pointer to a struct is followed, so embedded *T works
                        // like embedded T; anything else that isn't a struct panics.
                        if (k > 0) {
                            t = from_type_i(f.type);
                            if (t->kind == Kind::Pointer && t->elem->kind == Kind::Struct)
                                t = t->elem;
                            if (t->kind != Kind::Struct) type_panic("Field of non-struct type", t);
                        }
                        const go::StructInfo* info = struct_info(t);
                        Int i = index[k];
                        if (i < 0 || i >= info->num_fields)
                            panic_text("reflect: Field index out of bounds");
                        f = struct_field(info->fields[i], {i});
                    }
                    // Each step stored only its own {i}, so the full path has to be put in after
                    // the loop. For index [1, 0], the last step leaves [0] and this makes it [1,
                    // 0].
                    f.index = int_slice(std::vector<Int>(index.begin(), index.end()));
                    return f;
                })
        .method("FieldByName",
                [](RType* r, go::String name) {
                    const Type* t = self(r);
                    if (t->kind != Kind::Struct) type_panic("FieldByName of non-struct type", t);
                    // The lookup returns the field together with its index path, which is passed
                    // on so that FieldByIndex can reach the same field. Not finding the name is an
                    // ordinary result with false, not a panic.
                    auto found = field_by_name(t, name.view());
                    if (!found) return std::make_tuple(StructField{}, false);
                    return std::make_tuple(struct_field(*found->field, found->index), true);
                })
        .method("FieldByNameFunc",
                [](RType* r, bind::FunctionRef<bool(go::String)> match) {
                    const Type* t = self(r);
                    if (t->kind != Kind::Struct)
                        type_panic("FieldByNameFunc of non-struct type", t);
                    // The search works on C++ string views while the predicate takes Go strings,
                    // so each name is converted before the call.
                    auto found = field_by_func(
                        t, [&](std::string_view n) { return match(go::String::from(n)); });
                    if (!found) return std::make_tuple(StructField{}, false);
                    return std::make_tuple(struct_field(*found->field, found->index), true);
                })
        .method("NumMethod", [](RType* r) { return static_cast<Int>(num_method(self(r))); })
        .method("Method", [](RType* r, Int i) { return method_of(self(r), i); })
        .method("MethodByName",
                [](RType* r, go::String name) { return method_by_name(self(r), name); })
        .method("NumIn",
                [](RType* r) {
                    const Type* t = self(r);
                    if (t->kind != Kind::Func) type_panic("NumIn of non-func type", t);
                    return static_cast<Int>(func_info(t)->num_params);
                })
        .method("NumOut",
                [](RType* r) {
                    const Type* t = self(r);
                    if (t->kind != Kind::Func) type_panic("NumOut of non-func type", t);
                    return static_cast<Int>(func_info(t)->num_results);
                })
        .method("In",
                [](RType* r, Int i) {
                    const Type* t = self(r);
                    if (t->kind != Kind::Func) type_panic("In of non-func type", t);
                    // A bad parameter index raises the runtime's index error with the index and
                    // the count, unlike Field and Method, which panic with a reflect text. Out
                    // does the same.
                    const go::FuncInfo* f = func_info(t);
                    if (i < 0 || i >= f->num_params)
                        go::raise(go::ErrorCode::IndexOutOfRange, {i, f->num_params});
                    return type_i(f->params[i]);
                })
        .method("Out",
                [](RType* r, Int i) {
                    const Type* t = self(r);
                    if (t->kind != Kind::Func) type_panic("Out of non-func type", t);
                    const go::FuncInfo* f = func_info(t);
                    if (i < 0 || i >= f->num_results)
                        go::raise(go::ErrorCode::IndexOutOfRange, {i, f->num_results});
                    return type_i(f->results[i]);
                })
        .method("IsVariadic",
                [](RType* r) {
                    const Type* t = self(r);
                    if (t->kind != Kind::Func) type_panic("IsVariadic of non-func type", t);
                    return func_info(t)->variadic;
                })
        .method("Implements",
                [](RType* r, TypeI u) {
                    // The nil check comes first because the next line reads the type's kind. The
                    // receiver may be of any kind, but u has to be an interface.
                    const Type* it = need(u, "Implements");
                    if (it->kind != Kind::Interface)
                        panic_text("reflect: non-interface type passed to Type.Implements");
                    return type_implements(self(r), it);
                })
        .method("AssignableTo",
                [](RType* r, TypeI u) { return assignable_to(self(r), need(u, "AssignableTo")); })
        .method("ConvertibleTo", [](RType* r, TypeI u) {
            return convertible_to(self(r), need(u, "ConvertibleTo"));
        });

    // reflect.Type: every method of *rtype.
    std::vector<bind::MethodDesc> ms;
    // Must run after the whole chain above, since it copies what is registered for *rtype at this
    // moment. A method added to *rtype later would be missing from reflect.Type.
    for (const bind::MethodDesc& m :
         bind::mutable_registered(typeid(RType))->methods) {
        bind::MethodDesc d;
        // Only the name and the signature are carried over: an interface method describes a call
        // and has no implementation of its own.
        d.name = m.name;
        d.signature = m.signature;
        d.pointer_receiver = false;
        ms.push_back(d);
    }
    type_d->underlying = bind::interface_of(std::move(ms));
    p.type_symbol("Type", type_d);
}

}  // namespace reflect

void bind_reflect(bind::SymbolTable& t) {
    using namespace reflect;
    // The order of the calls below matters, as each step may mention types named by earlier ones.
    // The kinds come first because ValueError has a Kind field.
    bind::Package p(t, "reflect/reflect");
    // reflect.Type is named first: the methods of its implementation
    // mention it.
    // Until its method set is known it stands in as any (the records that
    // hold a Type need only its size).
    bind::TypeDesc* type_d = bind::declare_named("reflect", "reflect", "Type");
    type_d->underlying = bind::any_desc();
    // Ties the C++ type TypeI to this descriptor before anything with a TypeI in it is bound, such
    // as StructField's Type field or the results of Elem and Key.
    bind::register_type(typeid(TypeI), type_d);
    bind_kinds(p);
    bind_value_error(p);
    bind_values(p);  // before the records holding a Value
    // StructField and Method are registered ahead of bind_rtype, whose Field and Method functions
    // return them.
    bind_struct_field(p);
    bind_rtype(p, type_d);
    bind_makers(p);
    bind_select(p);
}

}  // namespace goi::stdlib
