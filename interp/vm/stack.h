// The goroutine's frame stack: slots (8-byte words holding the frames'
// values), frame records, and the defer and panic records of the goroutine.
//
// Invariants:
// - Frame i's slots are slots()[frame(i).base, frame(i).base + fn->nslots);
//   a callee's frame starts inside its caller's frame (at the call's A
//   operand), so arguments are passed without copying.
// - Both arrays grow by reallocation; nothing may keep a pointer into them
//   across anything that can push a frame (a call, a nested call from C++).
//   Go pointers never point into the stack: variables whose address is taken
//   live in heap cells (the compiler's escape analysis).
// - The defer list is ordered by owning frame, innermost first.
// - Everything lives on the collector's heap and is scanned conservatively.
//
// Threads: a Stack is used by one thread at a time (the worker running its
// goroutine), except that a parked goroutine's destination slots may be
// written by the goroutine that wakes it (scheduler.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "interp/runtime/value.h"
#include "interp/vm/function.h"

namespace go {
struct Goroutine;
}

namespace goi::vm {

struct Panic;

// FrameFlag bits.
enum FrameFlag : std::uint16_t {
    kBoundary = 1 << 0,    // entered by execute(): its return leaves the dispatch loop
    kPanicDefer = 1 << 1,  // a deferred call run by a panic (recover works here)
    kDeferCall = 1 << 2,   // a deferred call run by RunDefers at a normal return
};

inline constexpr std::uint32_t kNoFrame = 0xffffffffu;

// One activation record.
struct Frame {
    const Function* fn;        // the running function
    const Closure* closure;    // the func value called (its captures), or fn->closure
    const Word* pc;            // resume point while a callee runs; the current
                               // instruction after a panic or park
    std::uint32_t base;        // first slot of the frame
    std::uint16_t flags;       // FrameFlag bits
    std::uint16_t in_defers;   // 1 while RunDefers runs one of its deferred calls
    Panic* panic;              // kPanicDefer: the panic that runs this call
    std::uint32_t owner;       // kPanicDefer: index of the frame whose defer this is
};

// A pending deferred call: the func value and its argument words, copied
// when the defer statement ran.
struct DeferRecord {
    const Closure* fn;
    DeferRecord* next;         // older records (outer frames last)
    std::uint32_t frame;       // index of the frame that deferred it
    std::uint32_t nargs;       // argument words that follow

    Word* args() { return reinterpret_cast<Word*>(this + 1); }
};

// A panic in progress. Goroutines keep a chain: a panic raised while a
// deferred call of an earlier panic runs links to that earlier one.
struct Panic {
    go::Interface value;       // the panic value (nil for runtime.Goexit)
    Panic* link;               // the panic this one interrupted
    std::uint32_t defer_frame; // frame of the deferred call running for it, or kNoFrame
    bool recovered;            // recover() returned this panic's value
    bool goexit;               // runtime.Goexit, not a panic: recover ignores it
};

// What the dispatch loop should do when control comes back from host code.
enum class Pending : std::uint8_t {
    None,
    Raise,      // start a new panic with m_raise_value (vm::raise)
    Propagate,  // go on unwinding m_panics (a panic left a nested call)
    Goexit,     // start runtime.Goexit
    Park,       // the host function parked the goroutine (goroutine.h)
    Yield,      // the host function asked to yield (runtime.Gosched)
};

class Stack {
public:
    // Go's traceback lines for the frames, innermost first:
    //   main.f(...)
    //   \t/path/main.go:12
    std::string traceback() const;

    // A new empty stack on the collector's heap.
    static Stack* create();

    Word* slots() const { return m_slots; }
    std::uint32_t slot_capacity() const { return m_slot_cap; }
    std::uint32_t depth() const { return m_depth; }
    Frame& frame(std::uint32_t i) const { return m_frames[i]; }
    Frame& top() const { return m_frames[m_depth - 1]; }

    // First free slot above the top frame (where a call from C++ or a
    // deferred call puts its frame).
    std::uint32_t top_slot() const {
        return m_depth == 0 ? 0 : top().base + top().fn->nslots;
    }

    // Grow so that slots [0, n) and frames [0, nframes) exist. Returns false
    // past the stack limit (the caller reports "stack overflow").
    bool ensure_slots(std::uint64_t n);
    bool ensure_frames(std::uint64_t nframes);

    // Bytes the two arrays may take together; Go's default maximum stack
    // size (1 GB) unless set.
    static constexpr std::uint64_t kDefaultLimit = 1000000000;
    void set_limit(std::uint64_t bytes) { m_limit = bytes; }

    Panic* panics() const { return m_panics; }
    DeferRecord* defers() const { return m_defers; }

    go::Goroutine* goroutine() const { return m_goroutine; }
    void set_goroutine(go::Goroutine* g) { m_goroutine = g; }

    // The flag polled at safe points; never null (a stack without a
    // scheduler polls a flag that stays false).
    const std::atomic<bool>* cancel_flag() const { return m_cancel; }
    void set_cancel_flag(const std::atomic<bool>* f);

    // Fatal error text when execute() returned Exit::Fatal.
    const char* fatal_text() const { return m_fatal ? m_fatal : ""; }
    void set_fatal(const char* text) { m_fatal = text; }

    // Drops frames above depth n (after a call from C++ failed).
    void truncate(std::uint32_t n) { m_depth = n; }

private:
    friend class Interpreter;
    friend void raise(Stack&, go::Interface);
    friend void raise_goexit(Stack&);
    friend void park_after_host(Stack&);
    friend void yield_after_host(Stack&);
    friend Stack* new_stack_for_call(const Closure*, const Word*, std::uint32_t);
    friend struct CallAccess;

    Word* m_slots = nullptr;
    std::uint32_t m_slot_cap = 0;
    std::uint32_t m_depth = 0;
    Frame* m_frames = nullptr;
    std::uint32_t m_frame_cap = 0;
    std::uint32_t m_nesting = 0;        // dispatch loops running on this stack
    DeferRecord* m_defers = nullptr;
    Panic* m_panics = nullptr;
    Pending m_pending = Pending::None;
    go::Interface m_raise_value;        // Pending::Raise
    go::Goroutine* m_goroutine = nullptr;
    const std::atomic<bool>* m_cancel = nullptr;
    std::int64_t m_budget = 0;          // safe points left in this time slice
    const char* m_fatal = nullptr;
    std::uint64_t m_limit = kDefaultLimit;
    bool m_parked = false;              // top frame's pc is a channel op that parked
};

}  // namespace goi::vm
