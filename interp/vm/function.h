// Functions and closures as the VM runs them. A Function is either bytecode
// (code words, frame size, line table) or a host function (a C++ entry point
// called with its arguments in stack slots). A Go func value is a pointer to
// a Closure: the function plus the words it captured.
//
// Both live on the collector's heap and are never freed explicitly: code words
// hold pointers to constants, types and other functions, so they must be
// scanned, and a func value keeps its code alive (an interpreter's code lives
// as long as any value it made is reachable).
#pragma once

#include <atomic>
#include <cstdint>

#include "interp/runtime/type.h"

namespace goi::vm {

using Word = std::uint64_t;

class Stack;
struct Closure;
struct Function;

// A call of a host function. The arguments are in the stack's slots at
// `base` (receiver first, each value in Go layout, each starting on a slot);
// the function writes its results there too, over the arguments, starting at
// slot 0. args() must be read again after any call back into script code
// (call.h), because a nested call may move the stack.
struct HostCall {
    Stack* stack;              // the goroutine's stack
    const Function* fn;        // the host function being called
    const Closure* closure;    // the func value called (captures: bound data)
    std::uint32_t base;        // first slot of the arguments in stack->slots()

    Word* args() const;
    Word* results() const { return args(); }
};

// Host function entry point. To panic, call vm::raise (panic.h) and return;
// the VM unwinds as soon as the function returns.
using HostFn = void (*)(HostCall& call);

// A runtime helper called inline by CallNative: it gets the slots at A
// (arguments in, results out) and must neither park nor call script code. It
// may raise a panic.
using NativeFn = void (*)(Stack& stack, Word* args);

enum class FunctionKind : std::uint8_t { Bytecode, Host };

// Maps code positions to source lines for tracebacks and error messages.
struct LineEntry {
    std::uint32_t pc;   // first word index the line applies to
    std::int32_t line;  // 1-based source line
};

inline constexpr std::uint32_t kNoRecoverPc = 0xffffffffu;

struct Function {
    FunctionKind kind = FunctionKind::Bytecode;
    std::uint32_t nparams = 0;    // argument words (receiver first)
    std::uint32_t nresults = 0;   // result words
    std::uint32_t nslots = 0;     // frame size in words; >= nparams and nresults
    std::uint32_t ncaptures = 0;  // words a closure of this function captures
    std::uint32_t ncode = 0;      // code length in words
    std::uint32_t nclear = 0xffffffffu;  // a call clears slots [nparams, min(nclear, nslots)):
                                  // past the last slot the code may read before writing it
                                  // (the builder's liveness), the rest need no zeroing
    std::uint32_t recover_pc = kNoRecoverPc;  // where a frame resumes after one of its
                                              // deferred calls recovered a panic: the
                                              // epilogue (RunDefers, load results, Return)
    const Word* code = nullptr;   // ncode words
    HostFn host = nullptr;        // kind == Host
    void* host_data = nullptr;    // anything the host function needs (scanned)
    const char* name = "";        // Go's name: "main.fib", "main.(*T).Close"
    const char* file = "";        // source file, for tracebacks
    const LineEntry* lines = nullptr;  // sorted by pc
    std::uint32_t nlines = 0;
    Closure* closure = nullptr;   // the capture-less func value of this function
    bool wrapper = false;         // a compiler-made adapter (method wrappers, bound
                                  // methods): recover() looks through its frame
    mutable std::atomic<const Function*> thunk{nullptr};  // host functions: the bytecode
                                  // entry that calls them (made on first use)

    // Source line of the instruction at word index pc (0 when unknown).
    std::int32_t line_of(std::uint32_t pc) const;
};

// A Go func value: one word, a pointer to this. The captured words follow the
// header (a captured variable that changes is a pointer to its heap cell).
struct Closure {
    const Function* fn;

    Word* captures() { return reinterpret_cast<Word*>(this + 1); }
    const Word* captures() const { return reinterpret_cast<const Word*>(this + 1); }
};

// A closure of fn with fn->ncaptures words copied from caps (may be null when
// there are none).
Closure* new_closure(const Function* fn, const Word* caps);

// A Function on the collector's heap, with its capture-less closure. The
// caller fills in the rest (the builder does this for bytecode).
Function* new_function(const char* name);

// A host function taking nparams argument words and giving nresults result
// words; name is copied. Host functions are never collected: tables in C++
// memory refer to them for the life of the process.
Function* new_host_function(const char* name, HostFn fn, std::uint32_t nparams,
                            std::uint32_t nresults, void* data = nullptr);

// Copies a C string to the collector's heap (names kept by functions).
const char* gc_strdup(const char* s);

}  // namespace goi::vm
