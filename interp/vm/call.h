// Calls from C++ into script functions (callbacks: sort.Slice's less, a
// MarshalJSON method, Range of the state, the Error method of a panic value).
//
// The call runs in a nested dispatch loop on the goroutine's own stack, above
// the frame of the host function that makes it; the C++ stack grows by one
// loop per nesting level, script recursion inside does not. A goroutine that
// parks inside a nested loop blocks its thread (scheduler.h: park_thread).
//
//   Word args[2] = {a, b};
//   Word res[1];
//   if (vm::call_function(*call.stack, less, args, 2, res, 1) != vm::Exit::Returned)
//       return;  // panicked or cancelled: return to the VM at once
//
// Threads: on the thread running the stack's goroutine only.
#pragma once

#include <cstdint>
#include <cstring>

#include "interp/vm/interpreter.h"
#include "interp/vm/stack.h"

namespace goi::vm {

// What happens to a panic that leaves the called function.
enum class PanicMode : std::uint8_t {
    // The panic goes on unwinding the caller's frames once the host function
    // that made the call returns to the VM (Go's semantics for a callback).
    Propagate,
    // The panic is dropped; the caller only learns that the call panicked.
    Return,
};

// Calls c with the nargs argument words at args; on Exit::Returned copies
// nresults result words to results. Returns Exit::Cancelled at once, without
// running anything, when the stack's cancel flag is set ("context deadline
// exceeded" for the caller to report). Exit::Fatal means a fatal error
// (stack.fatal_text()).
Exit call_function(Stack& stack, const Closure* c, const Word* args, std::uint32_t nargs,
                   Word* results, std::uint32_t nresults, PanicMode mode = PanicMode::Propagate);

// The stack whose dispatch loop runs on this thread (innermost), or nullptr.
Stack* current_stack();
// Sets it (for runners of goroutines); returns the previous one.
Stack* exchange_current_stack(Stack* s);

// Words a C++ value of type T takes as an argument.
template <typename T>
constexpr std::uint32_t words_of() {
    return (sizeof(T) + sizeof(Word) - 1) / sizeof(Word);
}

// call_function with C++ arguments, each copied into its own run of slots
// in Go layout (each argument starts on a slot).
template <typename... Args>
Exit call(Stack& stack, const Closure* c, Word* results, std::uint32_t nresults,
          const Args&... args) {
    constexpr std::uint32_t n = (words_of<Args>() + ... + 0);
    Word buf[n > 0 ? n : 1] = {};
    std::uint32_t at = 0;
    ((std::memcpy(buf + at, &args, sizeof(Args)), at += words_of<Args>()), ...);
    return call_function(stack, c, buf, n, results, nresults);
}

}  // namespace goi::vm
