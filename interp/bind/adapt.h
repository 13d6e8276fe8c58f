// as<Sig>(f): f seen through another C++ signature, for cores whose C++
// types spell a different Go type than the Go API has (a core taking
// std::uint64_t, which is Go's uint here, for Go's uint64):
//
//   p.func("Float64bits", bind::as<bind::Uint64(double)>(&math::float64bits));
//   p.func("ParseInt", bind::as<std::tuple<bind::Int64, bind::Error>(go::String, long, long)>(...));
//
// Each argument and result is converted with static_cast (tuples element
// by element), so only conversions between same-sized numbers make sense.
#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

#include "interp/bind/traits.h"

namespace goi::bind {

namespace detail {

template <typename To, typename From>
To convert(From&& v) {
    if constexpr (std::is_same_v<std::decay_t<From>, To>) {
        return std::forward<From>(v);
    } else if constexpr (requires { std::tuple_size<To>::value; }) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return To{convert<std::tuple_element_t<I, To>>(std::get<I>(v))...};
        }(std::make_index_sequence<std::tuple_size_v<To>>{});
    } else {
        return static_cast<To>(v);
    }
}

template <typename Sig, typename F, typename FArgs>
struct Adapted;

template <typename R, typename... A, typename F, typename... FA>
struct Adapted<R(A...), F, std::tuple<FA...>> {
    F f;
    R operator()(A... a) const {
        static_assert(sizeof...(A) == sizeof...(FA), "bind::as: the signatures differ in arity");
        if constexpr (std::is_void_v<R>) {
            f(convert<std::decay_t<FA>>(a)...);
        } else {
            return convert<R>(f(convert<std::decay_t<FA>>(a)...));
        }
    }
};

}  // namespace detail

template <typename Sig, typename F>
auto as(F f) {
    return detail::Adapted<Sig, F, typename Signature<F>::Args>{f};
}

}  // namespace goi::bind
