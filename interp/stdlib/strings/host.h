// What the standard-library cores share with the host binding layer: how a
// bound function raises a Go panic, and how it makes Go strings and byte
// slices on the Go heap.
//
// A run-time error (index out of range, integer divide by zero) is raised
// with go::raise from interp/runtime/errors.h, as the runtime itself does.
// A panic with a string value, panic("strings: negative Repeat count"),
// needs the checker's string type, which host code does not hold: it is
// thrown as HostPanic and the binding boundary turns it into the Go panic
// of that string.
#pragma once

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "interp/bind/values.h"
#include "interp/runtime/heap.h"
#include "interp/runtime/slice.h"
#include "interp/runtime/value.h"

namespace goi::stdlib {

// panic(text) and run-time errors raised by host code (bind/host_error.h).
using bind::HostPanic;
using bind::HostRuntimeError;

[[noreturn]] inline void panic_value(const std::string& text) { throw HostPanic(text); }

// Parameters of Go func type (bind/values.h).
using bind::FunctionRef;

using Bytes = go::Slice<std::uint8_t>;

inline std::string_view view(go::String s) { return s.view(); }
inline std::string_view view(Bytes b) {
    return {reinterpret_cast<const char*>(b.ptr), static_cast<std::size_t>(b.len)};
}

// A Go string holding a copy of s.
inline go::String make_string(std::string_view s) { return go::String::from(s); }

// A fresh []byte of length and capacity n, zeroed.
inline Bytes make_bytes(go::Int n) {
    if (n <= 0) return {static_cast<std::uint8_t*>(go::alloc_atomic(0)), 0, 0};
    return {static_cast<std::uint8_t*>(go::alloc_atomic(static_cast<std::size_t>(n))), n, n};
}

// A fresh []byte holding a copy of s (never nil, as Go's []byte(s)).
inline Bytes make_bytes(std::string_view s) {
    Bytes b = make_bytes(static_cast<go::Int>(s.size()));
    if (!s.empty()) std::memcpy(b.ptr, s.data(), s.size());
    return b;
}

// append(b, data...) for bytes, with Go's aliasing and growth: in place when
// the capacity suffices, otherwise into a new array of the capacity Go picks.
inline Bytes append_bytes(Bytes b, std::string_view data) {
    auto n = static_cast<go::Int>(data.size());
    if (n == 0) return b;
    if (b.len + n > b.cap) {
        go::Int cap = go::grown_capacity(b.cap, b.len + n, 1);
        auto* p = static_cast<std::uint8_t*>(go::alloc_atomic(static_cast<std::size_t>(cap)));
        if (b.len > 0) std::memcpy(p, b.ptr, static_cast<std::size_t>(b.len));
        b.ptr = p;
        b.cap = cap;
    }
    std::memmove(b.ptr + b.len, data.data(), data.size());
    b.len += n;
    return b;
}

}  // namespace goi::stdlib
