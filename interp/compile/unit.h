// The program being compiled: every function, generic instance, closure,
// method wrapper and global variable, the type descriptors, and the entry
// function that initialises the packages and calls main.main. Private to
// interp/compile (compiler.h is the public face).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "interp/compile/func.h"
#include "interp/compile/rtype.h"
#include "interp/runtime/heap.h"
#include "interp/types/checker.h"
#include "interp/vm/builder.h"
#include "interp/vm/methods.h"

namespace goi::compile {

struct RangeBody;
struct RangeRoot;

class Unit : public MethodSource {
public:
    Unit(types::TypeContext& ctx, types::Checker& checker);
    ~Unit() override;

    types::TypeContext& ctx() { return m_ctx; }
    TypeDescriptors& descriptors() { return m_types; }
    const go::Type* rt(const Type* t) { return m_types.get(t); }

    // The function of a declared function or method; targs for an instance
    // of a generic one. Compiled before compile_program returns.
    const vm::Function* function_for(const types::Func* f, const std::vector<const Type*>& targs = {});
    // A function literal compiled for its enclosing function, named name
    // (Go's: main.main.func1, main.main.func1.1, main.glob..func1).
    const vm::Function* literal(const syn::FuncLit* lit, types::Info& info, const Subst& subst,
                                types::Package* pkg, const std::vector<const types::Var*>& captured,
                                std::string name, std::string_view file = {});

    // Storage of a package-level variable (a heap cell of its size).
    void* global_cell(const types::Var* v);

    // The Info of the package p belongs to (main's or an imported source
    // package's).
    types::Info* info_for(const types::Package* p);
    void set_main_info(types::Package* p, types::Info* info) { m_infos[p] = info; }

    // Method-table entries (MethodSource).
    const vm::Function* method_entry(const Type* t, const types::Selection& sel) override;
    // A function taking a receiver word (pointer to t's value, or the direct
    // value) and the method's arguments, reaching the method along sel's path.
    const vm::Function* method_wrapper(const Type* t, const types::Selection& sel);
    // T.M for a value type T whose method M is promoted or has a pointer
    // receiver: takes the value's words, then the arguments.
    const vm::Function* value_method_expr(const Type* t, const types::Selection& sel);
    // The function of a method value bound to a receiver: its captures are
    // the receiver's words.
    const vm::Function* bound_method(const types::Func* m, const Type* recv_type);
    // A method value of an interface method: captures the interface (2 words).
    const vm::Function* bound_iface_method(const types::Func* m, const Type* iface = nullptr);
    // I.M as a function: interface, then the arguments.
    const vm::Function* iface_method_expr(const types::Func* m, const Type* iface);
    // A call site for interface method m; iface is the static interface
    // type when known.
    vm::MethodSite* method_site(const types::Func* m, const Type* iface = nullptr);
    // A function running builtin id on arguments of the given types (for go
    // and defer of a builtin).
    const vm::Function* builtin_thunk(types::BuiltinId id, const std::vector<const Type*>& arg_types);

    // The call target for m on a value of recv type (instance methods resolved).
    const vm::Function* method_function(const types::Func* m);

    // Compiles everything queued.
    void drain();

    // The entry: initialises the packages (imports first), then calls
    // main.main. Errors (internal limits) are collected in errors().
    const vm::Function* compile_program(types::Package* main);

    std::vector<std::string>& errors() { return m_errors; }
    void error(std::string msg) { m_errors.push_back(std::move(msg)); }

    // All package-level variables of a package, in declaration order, with
    // their cells (for GlobalValues).
    std::vector<std::pair<const types::Var*, void*>> globals_of(const types::Package* p);

    Subst method_subst(const types::Func* m);

    // Range over functions (rangefunc.cpp). The loop body is compiled as a
    // closure passed to the iterator; these hooks let the statements of
    // such a body (compiled by their own FnCompiler) reach the loop.
    void range_func(FnCompiler& fc, const syn::RangeStmt* s, const syn::Name* label);
    // The loop whose body fc compiles, or null.
    RangeBody* range_body_of(const FnCompiler* fc) {
        if (m_range_bodies.empty()) return nullptr;
        auto it = m_range_bodies.find(fc);
        return it == m_range_bodies.end() ? nullptr : it->second;
    }
    // The body's own block: state checks around its statements.
    void range_body_block(FnCompiler& fc, RangeBody* rb, const syn::BlockStmt* b);
    // break/continue/goto leaving the body; false when fc handles it itself.
    bool range_body_branch(FnCompiler& fc, RangeBody* rb, const syn::BranchStmt* s);
    // return from the enclosing function.
    void range_body_return(FnCompiler& fc, RangeBody* rb, const syn::ReturnStmt* s);
    // After a defer statement in the body: hands the call to the function
    // the loop is in.
    void range_body_defer(FnCompiler& fc, RangeBody* rb);

private:
    struct Job {
        std::unique_ptr<vm::FunctionBuilder> b;
        const types::Func* f;
        Subst subst;
        bool recv_via_pointer = false;
    };
    // m compiled to take its (value) receiver through a pointer.
    const vm::Function* function_via_pointer(const types::Func* m);
    // target behind a check of its receiver pointer: nil panics as Go's
    // wrappers of value methods do ("value method main.T.F called using nil
    // *T pointer").
    const vm::Function* nil_receiver_guard(const Type* t, const types::Func* m, const vm::Function* target);
    std::unordered_map<const types::Func*, const vm::Function*> m_via_ptr;
    void compile_job(Job& j);
    const vm::Function* finish(vm::FunctionBuilder& b);
    void init_package(types::Package* p, vm::FunctionBuilder& entry, std::vector<types::Package*>& done);

    types::TypeContext& m_ctx;
    types::Checker& m_checker;
    TypeDescriptors m_types;
    std::map<std::pair<const types::Func*, std::vector<const Type*>>, const vm::Function*> m_funcs;
    std::vector<Job> m_queue;
    // Cells of package-level variables; the nodes are scanned, so a cell no
    // compiled code refers to (an unused zero-valued global) stays alive.
    std::unordered_map<const types::Var*, void*, std::hash<const types::Var*>, std::equal_to<const types::Var*>,
                       go::GcAllocator<std::pair<const types::Var* const, void*>>>
        m_globals;
    std::unordered_map<const types::Package*, types::Info*> m_infos;
    std::map<std::pair<const Type*, std::string>, const vm::Function*> m_wrappers;
    std::map<std::pair<const types::Func*, const Type*>, const vm::Function*> m_bound;
    std::unordered_map<const types::Func*, vm::MethodSite*> m_sites;
    std::vector<std::unique_ptr<vm::FunctionBuilder>> m_keep;
    // Instances made of each generic function, bounded (instantiation cycles).
    static constexpr int kMaxInstances = 1000;
    std::unordered_map<const types::Func*, int> m_instances;
    std::vector<std::string> m_errors;
    int m_lit_count = 0;
    std::unordered_map<const FnCompiler*, RangeBody*> m_range_bodies;
    std::vector<std::unique_ptr<RangeBody>> m_range_keep;
    std::vector<std::unique_ptr<RangeRoot>> m_range_roots;
    const vm::Function* m_range_noop = nullptr;
};

}  // namespace goi::compile
