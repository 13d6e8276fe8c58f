// SymbolTable: host packages made visible to scripts. A table maps a
// package key, the import path followed by "/" and the package name
// ("corvane/tools/tools"), to the package's exported names and their
// values.
//
// A symbol is a function (a host vm::Function with its Go signature), a
// type, a constant or a variable (a cell that scripts read and write in
// place). Types are described by makers that build them in the type world
// of the interpreter that imports the package, so one table serves any
// number of interpreters.
//
// This is the minimal shape the interpreter consumes; the binding layer
// (interp/bind) derives entries from C++ signatures.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "interp/constant/value.h"
#include "interp/types/context.h"
#include "interp/vm/function.h"

namespace goi {

// Builds a symbol's Go type in an interpreter's type world. For a function
// the signature; for a type the type itself (a Named type made by the
// maker); for a constant or variable its type.
using TypeMaker = std::function<const types::Type*(types::TypeContext& ctx, types::Package* pkg)>;

struct Symbol {
    enum class Kind : std::uint8_t { Func, Type, Const, Var };
    Kind kind = Kind::Func;
    TypeMaker type;                      // required
    const vm::Function* fn = nullptr;    // Func: a host (or bytecode) function
    constant::Value value;               // Const
    void* addr = nullptr;                // Var: the variable's cell (Go layout)

    static Symbol func(const vm::Function* f, TypeMaker t) {
        Symbol s;
        s.kind = Kind::Func;
        s.fn = f;
        s.type = std::move(t);
        return s;
    }
    static Symbol constant(constant::Value v, TypeMaker t) {
        Symbol s;
        s.kind = Kind::Const;
        s.value = std::move(v);
        s.type = std::move(t);
        return s;
    }
    static Symbol variable(void* addr, TypeMaker t) {
        Symbol s;
        s.kind = Kind::Var;
        s.addr = addr;
        s.type = std::move(t);
        return s;
    }
    static Symbol type_name(TypeMaker t) {
        Symbol s;
        s.kind = Kind::Type;
        s.type = std::move(t);
        return s;
    }
};

using PackageSymbols = std::map<std::string, Symbol, std::less<>>;
using SymbolTable = std::map<std::string, PackageSymbols, std::less<>>;

// The interpreter's built-in standard-library table as far as this layer
// provides it (fmt, os, errors, strings basics): replaced by interp/stdlib.
const SymbolTable& builtin_symbols();

// The stand-in os.Args (one per process): the command-line tool sets it.
void set_os_args(const std::vector<std::string>& args);

}  // namespace goi
