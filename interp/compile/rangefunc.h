// Range over functions: `for k, v := range seq { body }` with seq of type
// func(yield func(K, V) bool) (or fewer yield parameters) calls seq with the
// body compiled as a closure. Private to interp/compile.
//
// The body closure keeps a state word per loop, shared with the statement:
//   ready     the body may be called;
//   running   the body is running (stays so when it panics);
//   done      the body returned false (break, return, a jump out);
//   exhausted seq returned and the loop is over.
// Calling the body in any state but ready panics with Go's run-time error
// for that state. A statement that leaves the body for a point outside it
// (return, labelled break/continue of an outer statement, goto) stores a
// code in the `next` word of the outermost such loop and returns false; the
// code is dispatched where the loop statement is compiled, after seq
// returns, and passed outwards through nested bodies until the function
// that holds the target acts on it.
#pragma once

#include <string_view>
#include <unordered_set>
#include <vector>

#include "interp/compile/func.h"

namespace goi::compile {

// The body states (stored in the state cell).
enum RangeState : std::int64_t {
    kRangeDone = 0,
    kRangeReady = 1,
    kRangePanic = 2,
    kRangeExhausted = 3,
};

// One way out of a body to a point in an enclosing function level.
struct RangeExit {
    enum class Kind : std::uint8_t { Jump, Break, Continue, Return, ReturnBare };
    std::int64_t id = 0;          // the value of next that raises it
    FnCompiler* target = nullptr; // the compiler whose code acts on it
    Kind kind = Kind::Jump;
    vm::Label label{};            // Jump: where target goes
};

// Shared by an outermost range-over-func loop of a real function and every
// loop nested in its body: the hidden variables all levels reach.
struct RangeRoot {
    FnCompiler* fc = nullptr;                 // the real function
    types::Var* next = nullptr;               // pending exit code, 0 for none
    std::vector<types::Var*> results;         // return values on their way out
    std::int64_t ids = 0;                     // exit codes handed out
};

// One range-over-func loop whose body is being compiled.
struct RangeBody {
    const syn::RangeStmt* stmt = nullptr;
    std::string_view label;                   // the loop's label, if any
    FnCompiler* parent = nullptr;             // compiles the loop statement
    RangeBody* outer = nullptr;               // parent's own loop, when parent is a body
    RangeRoot* root = nullptr;
    types::Var* state = nullptr;              // this loop's state cell
    const types::Signature* yield = nullptr;  // the body's signature
    std::vector<RangeExit> exits;             // raised in the body, handled above it
    std::unordered_set<std::string_view> labels;  // labels of the body's own level
    bool started = false;
    const vm::Function* fn = nullptr;         // the compiled body
    // The synthetic literal the body is compiled as.
    syn::FuncLit lit;
    syn::FuncType ftype;
    syn::Field fields[3];
    syn::Field* params[2] = {nullptr, nullptr};
    syn::Field* results[1] = {nullptr};
};

// Whether a range statement's operand is a function (or a type parameter,
// which may be one): such bodies are closures for escape analysis.
bool ranges_over_func(types::Info& info, const syn::RangeStmt* s);

// The variables declared outside the given nodes that they use, in order of
// first use (the nodes are walked in order; definitions in earlier nodes
// count as inside).
std::vector<const types::Var*> free_variables_in(types::Info& info, std::initializer_list<const syn::Node*> nodes);

// Labels declared in a body's own level (not in function literals or the
// bodies of nested range-over-func loops).
std::unordered_set<std::string_view> body_labels(types::Info& info, const syn::BlockStmt* body);

// Whether a body's own level holds a return statement with values.
bool body_returns_values(types::Info& info, const syn::BlockStmt* body);

}  // namespace goi::compile
