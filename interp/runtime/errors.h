// Run-time errors: the Go panics the runtime raises and the fatal errors that
// end a program, with Go's own texts from errors.def.
//
// A Go panic travels as a C++ exception of type go::Panic out of the runtime
// function that raised it; the VM catches it in its dispatch loop and starts
// Go's unwinding of the goroutine's frames (deferred calls, recover). A
// go::Fatal is not a panic: the VM lets it pass (it must not run deferred
// calls for it) and the scheduler's worker ends the program with it.
//
//   go::raise(go::ErrorCode::IndexOutOfRange, {i, len});
//   // panics with runtime.boundsError "runtime error: index out of range [5] with length 3"
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "interp/runtime/type.h"
#include "interp/runtime/value.h"

namespace go {

enum class ErrorCode : std::uint16_t {
#define GOI_RUNTIME_ERROR(name, cls, fmt) name,
#include "interp/runtime/errors.def"
#undef GOI_RUNTIME_ERROR
};

// The Go type of a run-time panic value (see errors.def).
enum class ErrorClass : std::uint8_t { Bounds, Runtime, Plain, TypeAssertion, Fatal };

ErrorClass error_class(ErrorCode code);
const char* error_format(ErrorCode code);

// One argument of an error text: an integer or a string.
struct ErrorArg {
    enum class Tag : std::uint8_t { Signed, Unsigned, Text } tag;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    std::string_view s;
    ErrorArg(int v) : tag(Tag::Signed), i(v) {}
    ErrorArg(long v) : tag(Tag::Signed), i(v) {}
    ErrorArg(long long v) : tag(Tag::Signed), i(v) {}
    ErrorArg(unsigned v) : tag(Tag::Unsigned), u(v) {}
    ErrorArg(unsigned long v) : tag(Tag::Unsigned), u(v) {}
    ErrorArg(unsigned long long v) : tag(Tag::Unsigned), u(v) {}
    ErrorArg(std::string_view v) : tag(Tag::Text), s(v) {}
    ErrorArg(const char* v) : tag(Tag::Text), s(v) {}
};

// The error's text with its arguments, without the "runtime error: " prefix.
std::string format_error(ErrorCode code, std::initializer_list<ErrorArg> args = {});

// What Error() of the panic value says: the text, prefixed with
// "runtime error: " for the Bounds and Runtime classes.
std::string error_message(ErrorCode code, std::initializer_list<ErrorArg> args = {});

// A Go panic in flight: the value given to panic(), or a runtime error value.
// The exception object lives in memory the collector does not scan, so the
// constructor also stores the value in a per-thread root until the next
// panic on that thread; whoever catches a Panic copies the value into
// scanned memory (a frame, a goroutine) before the next Panic is made on
// the same thread.
struct Panic {
    Interface value;
    Panic() = default;
    Panic(Interface v);  // NOLINT: Panic{v} is the usual spelling
};

// A fatal error in flight: message is what Go prints after "fatal error: ".
struct Fatal {
    std::string message;
};

// Raises the run-time error: throws go::Panic with the error value, or
// go::Fatal for the Fatal class.
[[noreturn]] void raise(ErrorCode code, std::initializer_list<ErrorArg> args = {});

// Throws go::Panic with v (the builtin panic).
[[noreturn]] void raise_panic(Interface v);

// Throws go::Fatal.
[[noreturn]] void raise_fatal(std::string message);

// The descriptors of the run-time error types. Their values are a go::String
// holding the full Error() text (for *runtime.TypeAssertionError: a pointer
// to such a String). The layer that builds method tables installs Error() and
// RuntimeError() on them (returning that text) through these mutable pointers.
Type* runtime_error_type(ErrorClass cls);

// The panic value for a run-time error, boxed as Go would.
Interface make_runtime_error(ErrorCode code, std::initializer_list<ErrorArg> args = {});

// True when v is a run-time error value; then *text is its Error() text.
bool runtime_error_text(const Interface& v, std::string* text);

}  // namespace go
