// The compiler's public face: a checked main package (and the source
// packages it imports) to a runnable entry function.
//
//   goi::compile::Compiler comp(ctx, checker);
//   Result<const vm::Function*> entry = comp.compile_main(main_pkg, &info);
//   // run entry on a goroutine: it initialises every package, imports
//   // first, then calls main.main
//
// Functions are compiled on demand from the entry (generic functions once
// per list of type arguments). Descriptors of the checker's types are
// attached to them (types::Type::runtime()).
//
// Threads: one thread compiles; the compiled code is immutable and runs on
// any number of goroutines.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "interp/base/result.h"
#include "interp/runtime/type.h"
#include "interp/types/checker.h"
#include "interp/vm/function.h"

namespace goi::compile {

class Unit;

// A package-level variable or constant and where its value lives.
struct GlobalValue {
    std::string name;
    const types::Type* type = nullptr;
    const go::Type* rtype = nullptr;
    void* addr = nullptr;           // variables: the cell holding the value
    const types::Const* constant = nullptr;  // constants
};

class Compiler {
public:
    Compiler(types::TypeContext& ctx, types::Checker& checker);
    ~Compiler();
    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;

    // The entry function of the program whose main package is main.
    Result<const vm::Function*> compile_main(types::Package* main, types::Info* info);

    // The package-level variables and constants of p, in declaration order
    // ("_" excluded).
    std::vector<GlobalValue> globals(const types::Package* p);

    // The descriptor of t.
    const go::Type* runtime_type(const types::Type* t);

private:
    std::unique_ptr<Unit> m_unit;
};

}  // namespace goi::compile
