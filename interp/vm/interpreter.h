// The dispatch loop: runs bytecode on a goroutine's Stack.
//
// execute() runs from the top frame until the innermost boundary frame (the
// one push_call made) returns, and reports why it stopped. A script call
// pushes a frame and the loop goes on, so script recursion uses no C++ stack;
// only calls from C++ into script functions (call.h) run a nested loop.
//
// Threads: one thread runs a given Stack at a time.
#pragma once

#include <cstdint>

#include "interp/vm/stack.h"

namespace goi::vm {

enum class Exit : std::uint8_t {
    Returned,   // the boundary frame returned; its results are at its base slot
    Panicked,   // a panic found no deferred call that recovers it (stack.panics())
    Goexit,     // runtime.Goexit ran every deferred call
    Parked,     // an operation parked the goroutine (top-level loop only)
    Yielded,    // time slice over and others are waiting (top-level loop only)
    Cancelled,  // the cancel flag was set at a safe point
    Fatal,      // a fatal error (stack.fatal_text()), e.g. "stack overflow"
};

class Interpreter {
public:
    // Runs stack's top frames. The loop stops when the frame at index floor
    // (a kBoundary frame) returns, and deferred calls of frames below floor
    // are left to the caller. floor 0 means the goroutine's own loop, the only
    // one that may park or yield.
    static Exit run(Stack& stack, std::uint32_t floor);
};

// Pushes a kBoundary frame calling c with the nargs argument words at args,
// above the current top frame. False on stack overflow.
bool push_call(Stack& stack, const Closure* c, const Word* args, std::uint32_t nargs);

// Runs the goroutine's loop (floor 0).
inline Exit execute(Stack& stack) { return Interpreter::run(stack, 0); }

}  // namespace goi::vm
