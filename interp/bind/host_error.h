// The C++ exceptions a bound function may throw besides go::Panic, and what
// the binding boundary makes of them (thunk.h):
//
//   go::Panic            passes through: the VM unwinds with its value
//   go::Fatal            passes through: the program ends
//   HostPanic            panic(what()) with a string value
//   HostRuntimeError     a runtime.Error whose Error() is "runtime error: " + what()
//   other std::exception panic(what()) with a string value
//
// Host code that cannot reach the interpreter's string type (it lives in
// the checker's world) throws HostPanic; the boundary boxes the text with
// the one string descriptor that every interpreter shares (rtype.h).
#pragma once

#include <stdexcept>
#include <string>

namespace goi::bind {

// panic(text) raised by host code; what() is the panic's string value.
class HostPanic : public std::runtime_error {
public:
    explicit HostPanic(const std::string& text) : std::runtime_error(text) {}
};

// A run-time error whose text the runtime's error table does not hold
// ("integer overflow" of math/bits.Div): what() is the text after
// "runtime error: ".
class HostRuntimeError : public std::runtime_error {
public:
    explicit HostRuntimeError(const std::string& text) : std::runtime_error(text) {}
};

// Thrown by a callback wrapper (callback.h) when the script function it
// called did not return (it panicked, or the interpreter was cancelled):
// the thunk returns to the VM at once, which goes on with the pending panic.
struct CallbackExit {};

}  // namespace goi::bind
