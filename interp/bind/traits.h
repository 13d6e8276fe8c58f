// From C++ types to Go types: type_desc<T>() is the TypeDesc of the Go type
// that the C++ type T spells (values.h lists the spellings), and Signature
// takes a callable apart into receiver, parameters and results.
//
// A type with no Go spelling fails to compile with a static_assert that
// says what to use instead. Host classes are found at run time among the
// types registered with Package::type<T> (registry.h): using one before it
// is registered is a programming error and aborts with its C++ name.
#pragma once

#include <array>
#include <complex>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "interp/bind/type_desc.h"
#include "interp/bind/values.h"
#include "interp/runtime/map.h"

namespace goi::bind {

// The description of a host class registered with Package::type<T>; aborts
// when T is not registered. (registry.cpp)
const TypeDesc* registered_type(const std::type_info& t, const char* cpp_name);

template <typename T>
struct TypeOf;

template <typename T>
inline const TypeDesc* type_desc() {
    return TypeOf<T>::get();
}

template <typename T>
inline constexpr bool kAlwaysFalse = false;

template <typename T>
struct TypeOf {
    static const TypeDesc* get() {
        static_assert(!std::is_same_v<T, std::string> && !std::is_same_v<T, std::string_view>,
                      "bind: Go strings are go::String, not std::string");
        static_assert(!std::is_same_v<T, char> && !std::is_same_v<T, wchar_t> &&
                          !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
                          !std::is_same_v<T, char32_t>,
                      "bind: plain char types have no Go spelling: use std::uint8_t (byte) or "
                      "std::int32_t (rune)");
        static_assert(!std::is_same_v<T, long double>, "bind: long double has no Go spelling");
        static_assert(!std::is_reference_v<T>,
                      "bind: pass Go values by value (a mutable reference has no Go spelling)");
        static_assert(!std::is_pointer_v<T>, "bind: pointers are to registered host types only");
        static_assert(std::is_class_v<T> || std::is_enum_v<T>,
                      "bind: this C++ type has no Go spelling (see bind/values.h)");
        static_assert(!std::is_enum_v<T>, "bind: an enum has no Go spelling; use its integer type");
        static_assert(std::is_standard_layout_v<T> && std::is_trivially_copyable_v<T>,
                      "bind: host records must be standard-layout and trivially copyable "
                      "(they are Go values in Go's layout)");
        return registered_type(typeid(T), typeid(T).name());
    }
};

#define GOI_BIND_BASIC(cpp, kind)                                             \
    template <>                                                               \
    struct TypeOf<cpp> {                                                      \
        static const TypeDesc* get() { return basic(go::Kind::kind); }        \
    };
GOI_BIND_BASIC(bool, Bool)
GOI_BIND_BASIC(signed char, Int8)
GOI_BIND_BASIC(short, Int16)
GOI_BIND_BASIC(int, Int32)
GOI_BIND_BASIC(long, Int)
GOI_BIND_BASIC(long long, Int64)
GOI_BIND_BASIC(unsigned char, Uint8)
GOI_BIND_BASIC(unsigned short, Uint16)
GOI_BIND_BASIC(unsigned int, Uint32)
GOI_BIND_BASIC(unsigned long, Uint)
GOI_BIND_BASIC(unsigned long long, Uint64)
GOI_BIND_BASIC(Uintptr, Uintptr)
GOI_BIND_BASIC(float, Float32)
GOI_BIND_BASIC(double, Float64)
GOI_BIND_BASIC(std::complex<float>, Complex64)
GOI_BIND_BASIC(std::complex<double>, Complex128)
GOI_BIND_BASIC(go::String, String)
GOI_BIND_BASIC(void*, UnsafePointer)
#undef GOI_BIND_BASIC

template <>
struct TypeOf<go::Interface> {
    static const TypeDesc* get() { return any_desc(); }
};
template <>
struct TypeOf<Error> {
    static const TypeDesc* get() { return error_desc(); }
};
template <typename T>
struct TypeOf<const T> : TypeOf<T> {};
template <typename T>
struct TypeOf<go::Slice<T>> {
    static const TypeDesc* get() { return slice_of(type_desc<T>()); }
};
template <typename T, std::size_t N>
struct TypeOf<std::array<T, N>> {
    static const TypeDesc* get() { return array_of(type_desc<T>(), static_cast<std::int64_t>(N)); }
};
template <typename T, std::size_t N>
struct TypeOf<T[N]> {
    static const TypeDesc* get() { return array_of(type_desc<T>(), static_cast<std::int64_t>(N)); }
};
template <typename T>
struct TypeOf<T*> {
    static const TypeDesc* get() {
        static_assert(std::is_class_v<T>, "bind: pointers are to registered host types only");
        static_assert(!std::is_same_v<std::remove_cv_t<T>, go::MapObject>,
                      "bind: a map's key and value types are not in go::Map: register the "
                      "symbol with an explicit signature (Package::add_function)");
        return pointer_to(type_desc<T>());
    }
};
// Result lists: void, one value, or a tuple.
template <typename R>
struct ResultsOf {
    static std::vector<const TypeDesc*> get() { return {type_desc<R>()}; }
    static constexpr std::uint32_t words() { return words_of<R>(); }
};
template <>
struct ResultsOf<void> {
    static std::vector<const TypeDesc*> get() { return {}; }
    static constexpr std::uint32_t words() { return 0; }
};
template <typename... T>
struct ResultsOf<std::tuple<T...>> {
    static std::vector<const TypeDesc*> get() { return {type_desc<T>()...}; }
    static constexpr std::uint32_t words() { return (words_of<T>() + ... + 0); }
};

template <typename R, typename... A>
const TypeDesc* func_desc(bool variadic) {
    return func_of({type_desc<std::decay_t<A>>()...}, ResultsOf<R>::get(), variadic);
}

template <typename R, typename... A>
struct TypeOf<Func<R(A...)>> {
    static const TypeDesc* get() { return func_desc<R, A...>(false); }
};
template <typename R, typename... A>
struct TypeOf<FunctionRef<R(A...)>> {
    static const TypeDesc* get() { return func_desc<R, A...>(false); }
};

// What a thunk keeps of an argument between reading it and the call: the
// value itself, except that a FunctionRef parameter gets a Func (the
// FunctionRef then refers to it for the duration of the call).
template <typename A>
struct Stored {
    using type = std::remove_cv_t<std::remove_reference_t<A>>;
};
template <typename R, typename... A>
struct Stored<FunctionRef<R(A...)>> {
    using type = Func<R(A...)>;
};
template <typename A>
using stored_t = typename Stored<A>::type;

// A callable taken apart: function pointers, member function pointers
// (the class is the receiver) and lambdas or other function objects.
template <typename F, typename = void>
struct Signature : Signature<decltype(&F::operator()), int> {
    static constexpr bool kMethod = false;  // a function object's operator() has no Go receiver
};
template <typename R, typename... A>
struct Signature<R (*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
    static constexpr bool kMethod = false;
};
template <typename R, typename... A>
struct Signature<R(A...)> : Signature<R (*)(A...)> {};
template <typename C, typename R, typename... A, typename X>
struct Signature<R (C::*)(A...) const, X> {
    using Result = R;
    using Args = std::tuple<A...>;
    using Class = C;
    static constexpr bool kMethod = true;
};
template <typename C, typename R, typename... A, typename X>
struct Signature<R (C::*)(A...), X> {
    using Result = R;
    using Args = std::tuple<A...>;
    using Class = C;
    static constexpr bool kMethod = true;
};
template <typename C, typename R, typename... A>
struct Signature<R (C::*)(A...) const> : Signature<R (C::*)(A...) const, int> {};
template <typename C, typename R, typename... A>
struct Signature<R (C::*)(A...)> : Signature<R (C::*)(A...), int> {};

}  // namespace goi::bind
