// The compiler of one Go function body (a declared function or method, a
// function literal, or one instance of a generic function) to a
// vm::Function. Private to interp/compile.
//
// Frame layout: parameters first (receiver, then each parameter in Go
// layout, each starting on a slot), then locals and temporaries allocated
// by a bump pointer that statements reset; results are returned from slot 0.
// A call puts its arguments at the top of the frame, where the callee's
// frame starts. Variables whose address is taken or that closures capture
// live in heap cells; their slot holds the cell's address.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "interp/compile/layout.h"
#include "interp/syntax/ast.h"
#include "interp/types/checker.h"
#include "interp/vm/builder.h"
#include "interp/vm/opcode.h"

namespace goi::compile {

namespace syn = goi::syntax;
using types::Type;
using vm::Op;

class Unit;

// Type arguments of the generic instance being compiled.
struct Subst {
    std::vector<types::TypeParam*> params;
    std::vector<const Type*> args;
    bool empty() const { return params.empty(); }
};

// An assignable location.
struct Place {
    enum class Kind : std::uint8_t { Slots, SlotBytes, Mem, MapElem, Blank, SlotIndex };
    Kind kind = Kind::Blank;
    const Type* type = nullptr;
    std::uint32_t reg = 0;  // Slots/SlotBytes: first slot; Mem: the pointer; MapElem: the map
    std::uint32_t off = 0;  // SlotBytes/Mem: byte offset
    std::uint32_t key = 0;  // MapElem: key slots; SlotIndex: the index slot
    std::int64_t len = 0;   // SlotIndex: array length
    const Type* map_type = nullptr;
};

struct Local {
    std::uint32_t slot = 0;
    bool boxed = false;  // slot holds the address of a heap cell
};

// What escape analysis found for one function body (escape.cpp).
struct BodyFacts {
    std::unordered_map<const types::Var*, bool> boxed;  // variables needing heap cells
    bool has_defer = false;
    bool has_recover = false;
};

class FnCompiler {
public:
    FnCompiler(Unit& unit, types::Info& info, const Subst& subst, vm::FunctionBuilder& b,
               types::Package* pkg);

    // Compiles a function: sig with optional receiver, body; captured: free
    // variables of a literal in capture order.
    void compile(const types::Var* recv, const types::Signature* sig, const syn::FuncType* ftype,
                 const syn::Field* recv_field, const syn::BlockStmt* body,
                 const std::vector<const types::Var*>& captured);

    // Frame-slot allocation.
    std::uint32_t top() const { return m_top; }
    void set_top(std::uint32_t t) { m_top = t; }
    std::uint32_t tmp(std::uint32_t n);

    // ---- types ----
    const Type* type_of(const syn::Expr* e);
    const Type* sub(const Type* t);
    const types::TypeAndValue* tv(const syn::Expr* e);

    // ---- expressions (expr.cpp) ----
    void expr_to(const syn::Expr* e, std::uint32_t dst);
    std::uint32_t expr(const syn::Expr* e);
    // e's value, an untyped constant taking type t.
    std::uint32_t operand(const syn::Expr* e, const Type* t);
    // e converted (assignability: boxing into interfaces) to t, into dst.
    void expr_as(const syn::Expr* e, const Type* t, std::uint32_t dst);
    // Value of type from in src converted to interface/any type to, into dst.
    void convert_value(const Type* from, const Type* to, std::uint32_t src, std::uint32_t dst);
    void constant_to(const constant::Value& v, const Type* t, std::uint32_t dst);
    void zero(std::uint32_t dst, const Type* t);
    void move(std::uint32_t dst, std::uint32_t src, std::uint32_t n);
    void cond_jump(const syn::Expr* e, bool jump_if, vm::Label l);
    void binary(const syn::BinaryExpr* e, std::uint32_t dst);
    void arith(syn::Token op, const Type* t, std::uint32_t dst, std::uint32_t x, std::uint32_t y, const Type* yt);
    void arith_const_shift(syn::Token op, const Type* t, std::uint32_t dst, std::uint32_t x, std::uint64_t s);
    void compare(syn::Token op, const Type* t, std::uint32_t a, std::uint32_t b, std::uint32_t dst);
    void conversion(const syn::Expr* arg, const Type* to, std::uint32_t dst);
    void func_lit(const syn::FuncLit* e, std::uint32_t dst);
    void composite(const syn::CompositeLit* e, std::uint32_t dst);
    std::uint32_t composite_heap(const syn::CompositeLit* e);
    void selector(const syn::SelectorExpr* e, std::uint32_t dst);
    void index(const syn::IndexExpr* e, std::uint32_t dst);
    void slice_expr(const syn::SliceExpr* e, std::uint32_t dst);
    // An index of a 64-bit unsigned type beyond the int range panics with
    // its unsigned value: checked before the index op (len_slot ~0u: the
    // constant length len).
    void check_uindex(const syn::Expr* ie, std::uint32_t i, std::uint32_t len_slot, std::int64_t len = 0);
    bool is_u64_index(const syn::Expr* ie);
    void assert_expr(const syn::AssertExpr* e, std::uint32_t dst, int ok_slot);
    void recv_expr(const syn::Expr* chan, const Type* elem, std::uint32_t dst, int ok_slot);
    // Normalises a 64-bit arithmetic result in r to t's width.
    void narrow(std::uint32_t r, const Type* t);

    // ---- places ----
    Place place(const syn::Expr* e);
    std::uint32_t expr_snapshot(const syn::Expr* e);
    void load(const Place& p, std::uint32_t dst);
    void store(const Place& p, std::uint32_t src);
    // The address of an addressable expression (heap variables, fields,
    // elements) in a new slot.
    std::uint32_t address(const syn::Expr* e);
    void load_mem(const Type* t, std::uint32_t ptr, std::uint32_t off, std::uint32_t dst);
    void store_mem(const Type* t, std::uint32_t ptr, std::uint32_t off, std::uint32_t src);

    // ---- calls (call.cpp) ----
    // Compiles a call; its results are in the returned slot (words of all
    // results, in order).
    std::uint32_t call(const syn::CallExpr* e);
    bool try_inline(const syn::CallExpr* e, const types::Func* f, const types::Signature* sig, std::uint32_t* out);
    std::uint32_t builtin_call(const syn::CallExpr* e, types::BuiltinId id);
    std::uint32_t builtin_spread(const syn::CallExpr* e, types::BuiltinId id);
    // go/defer: pushes closure+args and emits Go or Defer.
    void go_or_defer(const syn::CallExpr* e, bool is_go);
    std::uint32_t method_value(const syn::SelectorExpr* e, const types::SelectionInfo& si);
    // Arguments of a call of sig at slot at (after recv_words receiver slots).
    std::uint32_t args_to(const syn::CallExpr* e, const types::Signature* sig, std::uint32_t at);
    void native(void (*fn)(vm::Stack&, vm::Word*), std::uint32_t at);
    void load_type(std::uint32_t dst, const Type* t);
    const go::Type* rt(const Type* t);

    // ---- statements (stmt.cpp) ----
    void block(const syn::BlockStmt* b);
    void stmts(const syn::List<syn::Stmt*>& list);
    void stmt(const syn::Stmt* s);
    void assign(const syn::AssignStmt* s);
    void define_var(const types::Var* v, std::uint32_t src);  // src may be ~0u: zero value
    Local declare(const types::Var* v);
    void return_stmt(const syn::ReturnStmt* s);
    void emit_return_sequence();
    void for_stmt(const syn::ForStmt* s, const syn::Name* label);
    void range_stmt(const syn::RangeStmt* s, const syn::Name* label);
    void switch_stmt(const syn::SwitchStmt* s, const syn::Name* label);
    void type_switch(const syn::TypeSwitchStmt* s, const syn::Name* label);
    void select_stmt(const syn::SelectStmt* s, const syn::Name* label);
    void if_stmt(const syn::IfStmt* s);
    void var_decl(const syn::VarDecl* d);
    // Assigns the values of rhs (one multi-value expression or one per
    // target) to the targets; defines new variables where is_new says so.
    void assign_list(const std::vector<Place>& lhs, const std::vector<const types::Var*>& new_vars,
                     const syn::List<syn::Expr*>& rhs);
    void package_init(types::Package* p);
    void branch(const syn::BranchStmt* s);
    void line(syn::Pos p) { if (p.line) m_b.line(static_cast<std::int32_t>(p.line)); }

    // ---- variables ----
    const types::Var* var_of(const syn::Name* n);
    types::Object* obj_of(const syn::Name* n);
    bool find_local(const types::Var* v, Local* out) const;

    // The receiver arrives as a pointer to the value (method tables of
    // non-pointer-shaped types), not as the value.
    void set_recv_via_pointer() { m_recv_via_pointer = true; }
    // This body is a function literal (its own literals are named
    // parent.1, parent.2, ...).
    void set_literal() { m_is_literal = true; }

    Unit& unit() { return m_unit; }
    vm::FunctionBuilder& b() { return m_b; }
    types::Info& info() { return m_info; }
    types::Package* pkg() { return m_pkg; }
    const Subst& subst() const { return m_subst; }

    // Loop and switch targets for break/continue.
    struct Target {
        std::string_view label;
        vm::Label brk;
        vm::Label cont;
        bool has_cont = false;
        // For range-over-func bodies compiled as closures: not used.
    };
    std::vector<Target> m_targets;
    std::unordered_map<std::string_view, vm::Label> m_goto_labels;
    vm::Label goto_label(std::string_view name);
    // fallthrough: the body label of the next case clause.
    vm::Label m_fallthrough{};
    bool m_has_fallthrough = false;

private:
    Unit& m_unit;
    types::Info& m_info;
    const Subst& m_subst;
    vm::FunctionBuilder& m_b;
    types::Package* m_pkg;
    std::uint32_t m_top = 0;
    std::uint32_t m_max = 0;
    std::unordered_map<const types::Var*, Local> m_locals;
    BodyFacts m_facts;
    const types::Signature* m_sig = nullptr;
    std::vector<std::pair<const types::Var*, Local>> m_results;  // result variables
    std::uint32_t m_result_words = 0;
    vm::Label m_epilogue{};
    bool m_uses_epilogue = false;
    bool m_recv_via_pointer = false;
    bool m_is_literal = false;
    bool m_is_pkg_init = false;  // package variable initialisation
    int m_lits = 0;              // function literals named so far
    int m_inline_depth = 0;

    friend class Unit;
};

// Escape analysis of a body (escape.cpp): the variables to box, whether it
// defers or recovers.
BodyFacts analyse_body(types::Info& info, const syn::Field* recv, const syn::FuncType* ftype,
                       const syn::BlockStmt* body);
// The variables declared outside a literal that its body uses, in order of
// first use.
std::vector<const types::Var*> free_variables(types::Info& info, const syn::FuncLit* lit);

}  // namespace goi::compile
