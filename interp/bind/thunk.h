// Thunks: the vm::HostFn behind every bound function and method. A thunk
// reads its arguments out of the call's slots into C++ values first (a
// callback may move the stack, so nothing points into the slots while the
// C++ function runs), calls the C++ function, and writes the results over
// the arguments from slot 0, re-reading the slot address afterwards.
//
// Exceptions end at the thunk (host_error.h): go::Panic and go::Fatal pass
// through to the VM, CallbackExit returns at once with the callback's panic
// pending, and every other exception becomes a Go panic.
#pragma once

#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "interp/bind/traits.h"
#include "interp/vm/function.h"

namespace goi::bind {

// The panic value panic(text) and a runtime.Error with the given text
// (after "runtime error: "), with the interpreter-wide descriptors.
go::Interface string_panic_value(std::string_view text);
go::Interface runtime_error_value(std::string_view text);

// Runs body, turning C++ exceptions into Go panics (see above).
template <typename Body>
inline void guarded(Body&& body) {
    try {
        body();
    } catch (const CallbackExit&) {
        return;
    } catch (const go::Panic&) {
        throw;
    } catch (const go::Fatal&) {
        throw;
    } catch (const HostRuntimeError& e) {
        throw go::Panic{runtime_error_value(e.what())};
    } catch (const std::exception& e) {
        throw go::Panic{string_panic_value(e.what())};
    }
}

namespace detail {

template <typename... A, std::size_t... I>
std::tuple<stored_t<A>...> read_args([[maybe_unused]] const Word* w, std::index_sequence<I...>) {
    constexpr std::uint32_t sizes[] = {words_of<stored_t<A>>()..., 0};
    std::uint32_t offs[sizeof...(A) + 1] = {};
    for (std::size_t i = 0; i < sizeof...(A); ++i) offs[i + 1] = offs[i] + sizes[i];
    return std::tuple<stored_t<A>...>{read_slots<stored_t<A>>(w + offs[I])...};
}

template <typename R>
void write_results(const R& r, Word* w) {
    if constexpr (requires { std::tuple_size<R>::value; }) {
        std::uint32_t at = 0;
        std::apply([&](const auto&... v) { ((write_slots(v, w + at), at += words_of<std::decay_t<decltype(v)>>()), ...); }, r);
    } else {
        write_slots(r, w);
    }
}

template <typename F, typename R, typename Args>
struct FuncThunk;

// A function or function object: all arguments come from the slots.
template <typename F, typename R, typename... A>
struct FuncThunk<F, R, std::tuple<A...>> {
    static void run(vm::HostCall& call) {
        guarded([&] {
            const F& f = *static_cast<const F*>(call.fn->host_data);
            CallingStack scope(call.stack);
            auto args = read_args<A...>(call.args(), std::index_sequence_for<A...>{});
            if constexpr (std::is_void_v<R>) {
                std::apply(f, args);
            } else {
                R r = std::apply(f, args);
                write_results(r, call.results());
            }
        });
    }
};

template <typename F, typename C, typename R, typename Args>
struct MethodThunk;

// A member function: the receiver word is a C*; a nil receiver panics
// before the method runs.
template <typename F, typename C, typename R, typename... A>
struct MethodThunk<F, C, R, std::tuple<A...>> {
    static void run(vm::HostCall& call) {
        guarded([&] {
            const F& f = *static_cast<const F*>(call.fn->host_data);
            CallingStack scope(call.stack);
            C* self = read_slots<C*>(call.args());
            if (!self) go::raise(go::ErrorCode::NilDereference);
            auto args = read_args<A...>(call.args() + 1, std::index_sequence_for<A...>{});
            auto invoke = [&](auto&... a) -> decltype(auto) { return (self->*f)(a...); };
            if constexpr (std::is_void_v<R>) {
                std::apply(invoke, args);
            } else {
                R r = std::apply(invoke, args);
                write_results(r, call.results());
            }
        });
    }
};

// A method given as a callable taking the receiver C* first: as for member
// functions, a nil receiver panics before the callable runs (a callable
// that gives nil a meaning takes a pointer it checks itself: see
// bind_method's nil_receiver_ok).
template <typename F, typename R, typename Args>
struct ReceiverThunk {
    static void run(vm::HostCall& call) {
        if (!call.args()[0]) {
            guarded([] { go::raise(go::ErrorCode::NilDereference); });
            return;
        }
        FuncThunk<F, R, Args>::run(call);
    }
};

template <typename... A>
constexpr std::uint32_t arg_words(std::tuple<A...>*) {
    return (words_of<stored_t<A>>() + ... + 0);
}

template <typename... A>
std::vector<const TypeDesc*> param_descs(std::tuple<A...>*) {
    return {type_desc<std::decay_t<A>>()...};
}

}  // namespace detail

// Everything the type-erased registration needs of one callable.
struct BoundFn {
    const TypeDesc* signature = nullptr;  // without receiver
    vm::HostFn thunk = nullptr;
    std::uint32_t param_words = 0;        // receiver included
    std::uint32_t result_words = 0;
    void* data = nullptr;                 // the callable, on the collector's heap
};

// Copies a callable to the collector's heap (scanned, so pointers it holds
// stay alive; never destroyed, hence trivially destructible only).
template <typename F>
void* keep_callable(const F& f) {
    static_assert(std::is_trivially_destructible_v<F> && std::is_trivially_copyable_v<F>,
                  "bind: a bound callable must be trivially copyable and destructible: capture "
                  "pointers and plain values, not std::string or std::function");
    void* p = go::alloc(sizeof(F));
    new (p) F(f);
    return p;
}

// A function or function object as a Go function; variadic: the last
// parameter (a go::Slice) is written ...T.
template <typename F>
BoundFn bind_function(const F& f, bool variadic = false) {
    using S = Signature<F>;
    using Args = typename S::Args;
    using R = typename S::Result;
    static_assert(!S::kMethod, "bind: a member function is bound with TypeBuilder::method");
    BoundFn b;
    auto params = detail::param_descs(static_cast<Args*>(nullptr));
    if (variadic && (params.empty() || params.back()->kind != TypeDesc::Kind::Slice))
        throw std::logic_error("bind: a variadic function's last parameter must be a go::Slice");
    b.signature = func_of(std::move(params), ResultsOf<R>::get(), variadic);
    b.thunk = &detail::FuncThunk<F, R, Args>::run;
    b.param_words = detail::arg_words(static_cast<Args*>(nullptr));
    b.result_words = ResultsOf<R>::words();
    b.data = keep_callable(f);
    return b;
}

namespace detail {
template <typename First, typename... Rest>
std::vector<const TypeDesc*> tail_descs(std::tuple<First, Rest...>*) {
    return {type_desc<std::decay_t<Rest>>()...};
}
template <typename Tuple>
struct FirstOf;
template <typename First, typename... Rest>
struct FirstOf<std::tuple<First, Rest...>> {
    using type = First;
};
template <>
struct FirstOf<std::tuple<>> {
    using type = void;
};
}  // namespace detail

// A method of *C: a member function of C, or a callable whose first
// parameter is the receiver C*. A nil receiver panics with Go's nil
// dereference unless nil_receiver_ok (the callable then handles nil).
template <typename C, typename M>
BoundFn bind_method(M m, bool variadic = false, bool nil_receiver_ok = false) {
    using S = Signature<M>;
    using Args = typename S::Args;
    using R = typename S::Result;
    BoundFn b;
    std::vector<const TypeDesc*> params;
    if constexpr (S::kMethod) {
        static_assert(std::is_base_of_v<typename S::Class, C>,
                      "bind: the method belongs to another class than the registered type");
        params = detail::param_descs(static_cast<Args*>(nullptr));
        b.thunk = &detail::MethodThunk<M, C, R, Args>::run;
        b.param_words = 1 + detail::arg_words(static_cast<Args*>(nullptr));
    } else {
        static_assert(std::is_same_v<typename detail::FirstOf<Args>::type, C*>,
                      "bind: a method given as a callable takes the receiver (T*) first");
        params = detail::tail_descs(static_cast<Args*>(nullptr));
        b.thunk = nil_receiver_ok ? &detail::FuncThunk<M, R, Args>::run : &detail::ReceiverThunk<M, R, Args>::run;
        b.param_words = detail::arg_words(static_cast<Args*>(nullptr));
    }
    if (variadic && (params.empty() || params.back()->kind != TypeDesc::Kind::Slice))
        throw std::logic_error("bind: a variadic method's last parameter must be a go::Slice");
    b.signature = func_of(std::move(params), ResultsOf<R>::get(), variadic);
    b.result_words = ResultsOf<R>::words();
    b.data = keep_callable(m);
    return b;
}

namespace detail {

// A value-receiver method reached through a method table: slot 0 holds a
// pointer to the receiver (the interface's boxed copy), the rest the
// arguments; the callable takes the receiver by value.
template <typename F, typename C, typename R, typename Args>
struct ValueViaPointerThunk;

template <typename F, typename C, typename R, typename... A>
struct ValueViaPointerThunk<F, C, R, std::tuple<C, A...>> {
    static void run(vm::HostCall& call) {
        guarded([&] {
            const F& f = *static_cast<const F*>(call.fn->host_data);
            CallingStack scope(call.stack);
            const C* self = read_slots<const C*>(call.args());
            if (!self) go::raise(go::ErrorCode::NilDereference);
            C recv = *self;
            auto args = read_args<A...>(call.args() + 1, std::index_sequence_for<A...>{});
            auto invoke = [&](auto&... a) -> decltype(auto) { return f(recv, a...); };
            if constexpr (std::is_void_v<R>) {
                std::apply(invoke, args);
            } else {
                R r = std::apply(invoke, args);
                write_results(r, call.results());
            }
        });
    }
};

}  // namespace detail

// A value-receiver method of C: a callable whose first parameter is C
// itself. direct is the entry compiled calls use (receiver in its slots),
// via_pointer the one method tables hold (receiver word: a C*).
struct BoundValueMethod {
    BoundFn direct;
    BoundFn via_pointer;
};

template <typename C, typename M>
BoundValueMethod bind_value_method(const M& m, bool variadic = false) {
    using S = Signature<M>;
    using Args = typename S::Args;
    using R = typename S::Result;
    static_assert(!S::kMethod, "bind: a value method is given as a callable taking the receiver first");
    static_assert(std::is_same_v<std::decay_t<typename detail::FirstOf<Args>::type>, C>,
                  "bind: a value method's callable takes the receiver (T) first");
    BoundValueMethod out;
    auto params = detail::tail_descs(static_cast<Args*>(nullptr));
    if (variadic && (params.empty() || params.back()->kind != TypeDesc::Kind::Slice))
        throw std::logic_error("bind: a variadic method's last parameter must be a go::Slice");
    const TypeDesc* sig = func_of(std::move(params), ResultsOf<R>::get(), variadic);
    void* data = keep_callable(m);
    out.direct.signature = sig;
    out.direct.thunk = &detail::FuncThunk<M, R, Args>::run;
    out.direct.param_words = detail::arg_words(static_cast<Args*>(nullptr));
    out.direct.result_words = ResultsOf<R>::words();
    out.direct.data = data;
    out.via_pointer = out.direct;
    out.via_pointer.thunk = &detail::ValueViaPointerThunk<M, C, R, Args>::run;
    out.via_pointer.param_words = out.direct.param_words - words_of<C>() + 1;
    return out;
}

}  // namespace goi::bind
