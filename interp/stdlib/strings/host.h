// What the standard-library cores share with the host binding layer: how a
// bound function raises a Go panic, and how it makes Go strings and byte
// slices on the Go heap.
//
// A core function never unwinds through script frames itself: it throws
// HostPanic, and the binding boundary turns it into the Go panic (a string
// value for kValue, a runtime.Error with "runtime error: " before the text
// for kRuntimeError).
#pragma once

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "interp/runtime/heap.h"
#include "interp/runtime/value.h"

namespace goi::stdlib {

// A Go panic raised by host code.
class HostPanic : public std::runtime_error {
public:
    enum class Kind : std::uint8_t {
        kValue,         // panic("text"): the panic value is the string
        kRuntimeError,  // a runtime.Error whose Error() is "runtime error: " + text
    };
    HostPanic(Kind kind, std::string text) : std::runtime_error(text), m_kind(kind) {}
    Kind kind() const { return m_kind; }
    // The text Go prints after "panic: " (without any " [recovered]" suffix).
    std::string go_text() const {
        return m_kind == Kind::kRuntimeError ? "runtime error: " + std::string(what()) : what();
    }

private:
    Kind m_kind;
};

[[noreturn]] inline void panic_value(std::string text) {
    throw HostPanic(HostPanic::Kind::kValue, std::move(text));
}
[[noreturn]] inline void panic_runtime(std::string text) {
    throw HostPanic(HostPanic::Kind::kRuntimeError, std::move(text));
}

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

// The capacity append chooses when a slice of capacity old_cap must hold
// need elements: doubling while small, then growing by a quarter plus a
// constant, as Go's runtime does (before rounding to its size classes).
inline go::Int grown_cap(go::Int old_cap, go::Int need) {
    go::Int dbl = old_cap + old_cap;
    if (need > dbl) return need;
    if (old_cap < 256) return dbl;
    go::Int c = old_cap;
    while (c < need) c += (c + 3 * 256) / 4;
    return c;
}

// append(b, data...) for bytes, with Go's aliasing: in place when the
// capacity suffices, otherwise into a new array.
inline Bytes append_bytes(Bytes b, std::string_view data) {
    auto n = static_cast<go::Int>(data.size());
    if (n == 0) return b;
    if (b.len + n > b.cap) {
        go::Int cap = grown_cap(b.cap, b.len + n);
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
