// Go panics as the VM raises them: run-time error values built from the
// runtime's error table (errors.def), raising a panic from host code, and the
// text Go prints after "panic: " for a value.
//
// Host code may panic in two ways: throw go::Panic (go::raise, go::raise_panic
// of the runtime), which the VM catches at the host-call boundary, or call
// vm::raise and return normally. Either way the VM unwinds as soon as the host
// function has returned. go::Fatal passes through the VM untouched: no
// deferred call runs for a fatal error.
#pragma once

#include <cstdint>
#include <string>

#include "interp/runtime/errors.h"
#include "interp/runtime/value.h"

namespace goi::vm {

class Stack;

// Bounds failures, in the order of Go's bounds-error codes.
enum class BoundsCode : std::uint8_t {
    Index,        // x >= len for s[x]
    SliceAlen,    // s[?:x] with x > len (strings, arrays)
    SliceAcap,    // s[?:x] with x > cap (slices)
    SliceB,       // s[x:y] with x > y
    Slice3Alen,   // s[?:?:x] with x > len (arrays)
    Slice3Acap,   // s[?:?:x] with x > cap
    Slice3B,      // s[?:x:y] with x > y
    Slice3C,      // s[x:y:?] with x > y
};

// The runtime.boundsError for (x, y); a negative x picks Go's shorter text
// unless x_unsigned says it is an unsigned index, printed as such.
go::Interface bounds_error(BoundsCode code, std::int64_t x, std::int64_t y, bool x_unsigned = false);

// The panic value of a run-time error without arguments.
inline go::Interface runtime_error(go::ErrorCode code) { return go::make_runtime_error(code); }

// Makes the calling host function panic with v once it returns to the VM.
void raise(Stack& stack, go::Interface v);
// Makes the calling host function end the goroutine as runtime.Goexit does.
void raise_goexit(Stack& stack);

// What Go prints after "panic: " for the value v: an error's Error(), a
// Stringer's String(), basic values as print does them ("main.T(5)" for a
// named type, main.S("x") for a named string), "(T) 0x..." otherwise.
// Methods run on stack in a nested call.
std::string panic_value_text(Stack& stack, const go::Interface& v);

// The same for the panic chain of a goroutine that died of it: each earlier
// panic first, marked " [recovered]" when it was, each later one on a new
// line after a tab (what Go prints after the first "panic: "). When a crash
// sink is set, also hands it the text and the goroutine's traceback.
std::string panic_chain_text(Stack& stack);

// Receives, for each goroutine that dies of a panic, the panic chain's text
// and its "goroutine N [running]:" traceback (callers.h), for a command-line
// runner that prints them as Go does. Called on the dying goroutine's
// thread; several goroutines may die at once. Null (the default): none.
using CrashSink = void (*)(const std::string& panic_text, const std::string& traceback);
void set_crash_sink(CrashSink sink);

// Installs Error() and RuntimeError() on the runtime's error types, so that
// scripts call them as on any error. Idempotent; execute() calls it.
void install_error_methods();

}  // namespace goi::vm
