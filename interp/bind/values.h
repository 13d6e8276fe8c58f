// C++ spellings of Go values that the runtime's value.h leaves open, as the
// binding layer reads them from C++ signatures (traits.h):
//
//   Go         C++ parameter or result type
//   bool       bool
//   int        long (go::Int, std::int64_t)      int64    long long (bind::Int64)
//   uint       unsigned long (go::Uint)          uint64   unsigned long long (bind::Uint64)
//   int8..32   signed char, short, int           uint8..32 unsigned char, short, int
//   uintptr    bind::Uintptr                     float32/64 float, double
//   complex64  std::complex<float>               complex128 std::complex<double>
//   string     go::String                        []T      go::Slice<T>
//   [N]T       std::array<T, N>                  map      go::Map (map[K]V named by hand)
//   interface{} go::Interface                    error    bind::Error
//   unsafe.Pointer void*                         func     bind::Func<Sig>, bind::FunctionRef<Sig>
//   T, *T      a host type registered with Package::type<T>
//
// int and int64 are both 64-bit integers in C++ but different Go types, so
// they need two C++ types: long is Go's int (what go::Int already is), and
// long long is int64; likewise unsigned long and unsigned long long.
//
// All of these have Go's layout, so a struct of them is the Go struct.
#pragma once

#include <complex>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "interp/bind/host_error.h"
#include "interp/runtime/errors.h"
#include "interp/runtime/value.h"
#include "interp/vm/call.h"

namespace goi::bind {

static_assert(std::is_same_v<go::Int, long> && std::is_same_v<go::Uint, unsigned long>,
              "Go's int is spelled long on this platform");

using Int = long;
using Int64 = long long;
using Uint = unsigned long;
using Uint64 = unsigned long long;
enum class Uintptr : std::uintptr_t {};
using Word = vm::Word;

// Go's error: an interface value whose dynamic type has Error() string. A
// distinct C++ type from go::Interface (interface {}), same layout.
struct Error {
    go::Interface value;

    Error() = default;
    Error(go::Interface v) : value(v) {}  // NOLINT: an error is an interface value
    bool is_nil() const { return value.type == nullptr; }
    explicit operator bool() const { return !is_nil(); }
};
static_assert(sizeof(Error) == 16);

// ---------------------------------------------------------------------------
// Slot images: how a C++ value sits in VM slots (each value starts on a
// slot; integers narrower than a word are kept sign- or zero-extended).

template <typename T>
constexpr std::uint32_t words_of() {
    return (sizeof(T) + sizeof(Word) - 1) / sizeof(Word);
}

template <typename T>
T read_slots(const Word* src) {
    if constexpr (std::is_same_v<T, bool>) {
        return (src[0] & 0xff) != 0;
    } else {
        static_assert(std::is_trivially_copyable_v<T>, "bind: Go values are trivially copyable");
        T v;
        std::memcpy(static_cast<void*>(&v), src, sizeof(T));
        return v;
    }
}

template <typename T>
void write_slots(const T& v, Word* dst) {
    if constexpr (std::is_same_v<T, bool>) {
        dst[0] = v ? 1 : 0;
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        dst[0] = static_cast<Word>(static_cast<std::int64_t>(v));
    } else if constexpr (std::is_integral_v<T>) {
        dst[0] = static_cast<Word>(v);
    } else {
        constexpr std::uint32_t n = words_of<T>();
        if constexpr (sizeof(T) % sizeof(Word) != 0) dst[n - 1] = 0;
        std::memcpy(dst, static_cast<const void*>(&v), sizeof(T));
    }
}

// ---------------------------------------------------------------------------
// Func values.

// The stack of the goroutine whose host call runs on this thread (set by
// the thunks for the call's duration), else the VM's current stack.
vm::Stack* calling_stack();

// Makes s the calling stack for the scope's lifetime (thunks use it).
class CallingStack {
public:
    explicit CallingStack(vm::Stack* s);
    ~CallingStack();
    CallingStack(const CallingStack&) = delete;
    CallingStack& operator=(const CallingStack&) = delete;

private:
    vm::Stack* m_prev;
};

template <typename Sig>
class Func;

// A Go func value held by host code: one word, the script's closure (or a
// host function's). Calling it runs the function in a nested dispatch loop
// on the calling goroutine's stack (vm/call.h); a panic inside unwinds
// through the host frame to the script's caller: the call throws
// CallbackExit, which the binding boundary turns back into that panic.
// A nil func panics as Go's call of a nil func does.
template <typename R, typename... A>
class Func<R(A...)> {
public:
    Func() = default;
    explicit Func(const vm::Closure* c) : m_closure(c) {}
    const vm::Closure* closure() const { return m_closure; }
    bool is_nil() const { return m_closure == nullptr; }

    R operator()(A... a) const {
        if (!m_closure) go::raise(go::ErrorCode::NilDereference);
        vm::Stack* stack = calling_stack();
        if (!stack) throw HostPanic("bind: script function called outside a goroutine");
        constexpr std::uint32_t n = (words_of<A>() + ... + 0);
        Word args[n > 0 ? n : 1] = {};
        std::uint32_t at = 0;
        ((write_slots<A>(a, args + at), at += words_of<A>()), ...);
        constexpr std::uint32_t nr = result_words();
        Word res[nr > 0 ? nr : 1] = {};
        if (vm::call_function(*stack, m_closure, args, n, res, nr) != vm::Exit::Returned)
            throw CallbackExit{};
        if constexpr (!std::is_void_v<R>) return read_result(res);
    }

private:
    template <typename T>
    struct Results {
        static constexpr std::uint32_t words() { return words_of<T>(); }
        static T read(const Word* w) { return read_slots<T>(w); }
    };
    template <typename... T>
    struct Results<std::tuple<T...>> {
        static constexpr std::uint32_t words() { return (words_of<T>() + ... + 0); }
        static std::tuple<T...> read(const Word* w) {
            std::uint32_t at = 0;
            return std::tuple<T...>{read_at<T>(w, at)...};
        }
        template <typename U>
        static U read_at(const Word* w, std::uint32_t& at) {
            U v = read_slots<U>(w + at);
            at += words_of<U>();
            return v;
        }
    };
    static constexpr std::uint32_t result_words() {
        if constexpr (std::is_void_v<R>) return 0;
        else return Results<R>::words();
    }
    static R read_result(const Word* w) { return Results<R>::read(w); }

    const vm::Closure* m_closure = nullptr;
};

// A non-owning reference to a callable, for parameters of Go function type
// that host code only calls during the call (strings.Map's mapping,
// TrimFunc's predicate): the binding passes the script's func value, C++
// callers pass a lambda.
template <typename Sig>
class FunctionRef;

template <typename R, typename... A>
class FunctionRef<R(A...)> {
public:
    template <typename F>
    FunctionRef(F&& f)  // NOLINT: implicit, like a Go func value
        : m_obj(const_cast<void*>(static_cast<const void*>(&f))), m_call([](void* o, A... a) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(o))(a...);
          }) {}
    R operator()(A... a) const { return m_call(m_obj, a...); }

private:
    void* m_obj;
    R (*m_call)(void*, A...);
};

}  // namespace goi::bind
