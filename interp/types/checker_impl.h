// The checker of one package: private to interp/types. Its methods are
// spread over the files named in the comments below (one concern each).
#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "interp/syntax/ast.h"
#include "interp/types/checker.h"
#include "interp/types/predicates.h"

namespace goi::syntax {
// The one-line Go rendering of an expression (interp/syntax/printer.cpp).
std::string expr_string(const Node* n);
}  // namespace goi::syntax

namespace goi::types {

namespace syn = goi::syntax;

// An expression's value while it is being checked.
struct Operand {
    Mode mode = Mode::Invalid;
    const syn::Expr* expr = nullptr;
    const Type* type = nullptr;
    constant::Value val;
    BuiltinId builtin = BuiltinId::Append;
    const Func* func = nullptr;  // the function a name or selector denotes (generics, calls)

    bool invalid() const { return mode == Mode::Invalid; }
    bool is_nil() const { return mode == Mode::NilValue; }
};

// What a package-level object's declaration needs for lazy checking.
struct DeclInfo {
    const syn::File* file = nullptr;
    Scope* file_scope = nullptr;
    const syn::Node* node = nullptr;          // ConstDecl, VarDecl, TypeDecl or FuncDecl
    std::vector<Var*> lhs;                    // all variables of `var a, b = f()`
    const syn::Expr* type_expr = nullptr;     // const/var type
    const syn::Expr* init = nullptr;          // const/var initialiser
    std::uint32_t iota = 0;
    bool inherited = false;                   // a const spec repeating an earlier spec's expression
    std::vector<Object*> deps;                // package-level objects used (init order)
    std::unordered_set<Object*> dep_set;
    enum class Color : std::uint8_t { White, Grey, Black } color = Color::White;
};

// The function whose body is being checked.
struct FuncContext {
    const Signature* sig = nullptr;
    std::vector<Var*> results;      // result variables (named or not)
    bool named_results = false;
    Scope* scope = nullptr;         // the function's outermost scope
    FuncContext* outer = nullptr;   // the enclosing function of a literal
};

// Where a statement is, for break/continue/fallthrough.
struct StmtContext {
    bool in_loop = false;
    bool in_break_target = false;  // loop, switch or select
    bool fallthrough_ok = false;
    bool final_switch_case = false;
};

class PackageChecker {
public:
    PackageChecker(Checker& owner, Package* pkg, Info* info, syn::Diagnostics& diags);
    void check(const std::vector<const syn::File*>& files);

    // ---- errors (checker.cpp) ----
    void error(syn::Pos pos, std::string msg);
    void error_in(const syn::File* f, syn::Pos pos, std::string msg);
    std::string operand_string(const Operand& x);
    std::string type_string(const Type* t) const { return t ? t->string(m_pkg) : "invalid type"; }
    std::string expr_str(const syn::Node* e) const { return syn::expr_string(e); }
    void flush_errors();
    // The current file's name, interned in the context: objects outlive the
    // syntax trees they were declared in.
    std::string_view file_name() { return m_file ? m_ctx.intern(m_file->filename) : std::string_view(); }

    // ---- declarations (decl.cpp) ----
    void collect_objects(const std::vector<const syn::File*>& files);
    void check_directives(const syn::File* f);  // directives.cpp
    void obj_decl(Object* obj);
    void const_decl(Const* obj, const syn::Expr* type_expr, const syn::Expr* init, std::uint32_t iota);
    void var_decl(Var* obj, const std::vector<Var*>& lhs, const syn::Expr* type_expr, const syn::Expr* init);
    void type_decl(TypeName* obj, const syn::TypeDecl* d);
    void func_decl(Func* obj, const syn::FuncDecl* d);
    void collect_methods();
    void decl_stmt(const syn::DeclStmt* s);
    void declare(Scope* scope, const syn::Name* id, Object* obj, syn::Pos scope_pos = {});
    void record_def(const syn::Name* id, Object* obj);
    void record_use(const syn::Name* id, Object* obj);
    void add_dep(Object* obj);

    // ---- types (typexpr.cpp) ----
    const Type* type_expr(const syn::Expr* e, const Named* def = nullptr);
    const Type* var_type(const syn::Expr* e);  // a type usable for variables (no constraint interfaces)
    const Signature* func_type(const syn::FuncType* ft, Scope* scope, std::vector<Var*>* params,
                               std::vector<Var*>* results, const syn::Field* recv = nullptr,
                               Var** recv_var = nullptr);
    const Type* struct_type(const syn::StructType* st);
    const Type* interface_type(const syn::InterfaceType* it, const Named* def);
    const Type* constraint_elem(const syn::Expr* e);
    std::vector<TypeParam*> declare_type_params(const syn::List<syn::Field*>& fields, Scope* scope);
    const Type* instantiate_type(const syn::Expr* e, const Type* generic, const syn::List<syn::Expr*>& args);
    bool verify_type_args(syn::Pos pos, const std::vector<TypeParam*>& tparams,
                          const std::vector<const Type*>& targs);
    std::int64_t array_length(const syn::Expr* e);

    // ---- expressions (expr.cpp) ----
    void expr(Operand& x, const syn::Expr* e, const Type* hint = nullptr);
    void multi_expr(std::vector<Operand>& out, const syn::Expr* e);  // f() with several results
    void raw_expr(Operand& x, const syn::Expr* e, const Type* hint, bool allow_generic = false);
    void expr_or_type(Operand& x, const syn::Expr* e);
    void ident(Operand& x, const syn::Name* n, bool want_type);
    void basic_lit(Operand& x, const syn::BasicLit* lit);
    void composite_lit(Operand& x, const syn::CompositeLit* lit, const Type* hint);
    void func_lit(Operand& x, const syn::FuncLit* lit);
    void selector(Operand& x, const syn::SelectorExpr* e);
    void index_expr(Operand& x, const syn::IndexExpr* e, const Type* hint);
    void slice_expr(Operand& x, const syn::SliceExpr* e);
    void assert_expr(Operand& x, const syn::AssertExpr* e);
    void unary(Operand& x, const syn::UnaryExpr* e, const Type* hint);
    void binary(Operand& x, const syn::Expr* e, const syn::Expr* lhs, const syn::Expr* rhs,
                syn::Token op, syn::Pos op_pos, const Type* hint);
    void shift(Operand& x, Operand& y, const syn::Expr* e, syn::Token op);
    void comparison(Operand& x, Operand& y, syn::Token op, const syn::Expr* e);
    // Why x op y is no valid comparison ("slice can only be compared to nil"), or "".
    std::string comparison_cause(Operand& x, Operand& y, syn::Token op);
    void match_types(Operand& x, Operand& y);
    bool index_value(const syn::Expr* e, std::int64_t max, std::int64_t* out, bool allow_negative_const = false);
    void single_value(Operand& x);
    void use_exprs(const syn::List<syn::Expr*>& es);
    void record(const syn::Expr* e, const Operand& x);
    void record_type(const syn::Expr* e, const Type* t);
    void update_untyped(const syn::Expr* e, const Type* t, const constant::Value* v);
    bool overflow(Operand& x, syn::Pos pos);
    void mark_address_taken(const syn::Expr* e);

    // ---- implicit conversion and assignability (assign.cpp) ----
    // Converts an untyped x to target (or its default type when target is
    // null); reports when it cannot be represented. context e.g. "assignment".
    void convert_untyped(Operand& x, const Type* target);
    bool implicit_type_and_value(Operand& x, const Type* target, std::string* cause_code);
    bool representable(Operand& x, const Basic* t, constant::Value* rounded, int* code);
    void assignment(Operand& x, const Type* t, std::string_view context);
    bool assignable_to(Operand& x, const Type* t, std::string* cause);
    void assign_var(const syn::Expr* lhs, Operand& x, std::string_view context);
    void assign_vars(const syn::List<syn::Expr*>& lhs, const syn::List<syn::Expr*>& rhs, syn::Pos pos);
    void define_vars(const syn::List<syn::Expr*>& lhs, const syn::List<syn::Expr*>& rhs, syn::Pos pos);
    void init_vars(const std::vector<Var*>& lhs, const syn::List<syn::Expr*>& rhs, syn::Pos pos,
                   std::string_view context = "variable declaration");
    std::string types_summary(const std::vector<const Type*>& ts, bool variadic);
    void assign_error(std::size_t nlhs, std::size_t nrhs, const syn::List<syn::Expr*>& rhs, syn::Pos pos,
                      bool is_return = false);
    void rhs_values(std::vector<Operand>& out, const syn::List<syn::Expr*>& rhs, std::size_t nlhs);

    // ---- calls and builtins (call.cpp, builtins.cpp) ----
    void call(Operand& x, const syn::CallExpr* c, const Type* hint);
    void conversion(Operand& x, const Type* t, const syn::Expr* e);
    void arguments(const syn::CallExpr* c, const Signature* sig, std::vector<Operand>& args,
                   std::string_view fname, const std::vector<TypeParam*>* tparams,
                   std::vector<const Type*>* targs);
    void builtin_call(Operand& x, const syn::CallExpr* c, BuiltinId id);
    bool infer(syn::Pos pos, const std::vector<TypeParam*>& tparams, std::vector<const Type*>& targs,
               const Tuple* params, bool variadic, std::vector<Operand>& args, bool report);
    bool unify(const Type* param, const Type* arg, const std::vector<TypeParam*>& tparams,
               std::vector<const Type*>& targs, int depth = 0);
    void func_instance(Operand& x, const syn::Expr* e, const syn::List<syn::Expr*>& targs_exprs);

    // ---- statements (stmt.cpp) ----
    void func_body(Func* fn, const syn::FuncType* ft, const Signature* sig, const std::vector<Var*>& params,
                   const std::vector<Var*>& results, const syn::BlockStmt* body, Scope* scope);
    void stmt_list(const syn::List<syn::Stmt*>& list, StmtContext ctx);
    void stmt(const syn::Stmt* s, StmtContext ctx);
    void simple_stmt(const syn::Stmt* s);
    void block(const syn::BlockStmt* b, StmtContext ctx);
    void if_stmt(const syn::IfStmt* s, StmtContext ctx);
    void for_stmt(const syn::ForStmt* s, StmtContext ctx);
    void range_stmt(const syn::RangeStmt* s, StmtContext ctx);
    void switch_stmt(const syn::SwitchStmt* s, StmtContext ctx);
    void type_switch_stmt(const syn::TypeSwitchStmt* s, StmtContext ctx);
    void select_stmt(const syn::SelectStmt* s, StmtContext ctx);
    void return_stmt(const syn::ReturnStmt* s);
    bool is_terminating(const syn::Stmt* s, std::string_view label);
    bool has_break(const syn::Stmt* s, std::string_view label, bool implicit);
    void open_scope(const syn::Node* n);
    void close_scope();

    // ---- initialisation order (initorder.cpp) ----
    void init_order();

    // ---- state ----
    Checker& m_owner;
    TypeContext& m_ctx;
    Package* m_pkg;
    Info* m_info;
    syn::Diagnostics& m_diags;

    struct PendingError {
        std::string file;
        syn::Pos pos;
        std::string msg;
        std::size_t file_index;
        std::size_t seq;
    };
    std::vector<PendingError> m_errors;
    std::vector<const syn::File*> m_files;
    const syn::File* m_file = nullptr;   // the file being checked
    Scope* m_scope = nullptr;            // the innermost scope
    std::unordered_map<Object*, DeclInfo*> m_decls;
    std::vector<std::unique_ptr<DeclInfo>> m_decl_store;
    std::vector<Object*> m_pkg_objects;  // package-level objects in source order
    DeclInfo* m_decl = nullptr;          // the package-level declaration being checked (deps)
    FuncContext* m_func = nullptr;
    std::int64_t m_iota = -1;            // iota inside a constant declaration, else -1
    struct BodyJob {
        Func* fn;
        const syn::FuncDecl* decl;
        const syn::File* file;
        Scope* file_scope;
        DeclInfo* info;
    };
    std::vector<BodyJob> m_bodies;
    std::vector<std::pair<const syn::FuncDecl*, Func*>> m_methods_pending;
    std::vector<Scope*> m_file_scopes;
    std::vector<std::pair<PkgName*, const syn::ImportDecl*>> m_imports;
    std::vector<const Named*> m_type_path;  // type declarations being resolved (cycles)
    // Interfaces embedding an interface still being declared, completed once it is.
    struct PendingIface {
        Interface* iface;
        std::vector<Func*> methods;
        std::vector<const Type*> embeddeds;
        const syn::File* file;
        syn::Pos pos;
    };
    std::vector<PendingIface> m_pending_ifaces;
    // type T2 T1 where T1 is still being declared: T2 takes T1's underlying type later.
    struct PendingUnderlying {
        Named* named;
        const Named* from;
        const syn::File* file;
        syn::Pos pos;
    };
    std::vector<PendingUnderlying> m_pending_underlying;
    void resolve_pending(bool final);
    bool m_in_tparams = false;
    // Dot-imports by (file scope, package), to count their uses.
    std::map<std::pair<const Scope*, const Package*>, PkgName*> m_dot_imports;
    // While checking a constant's inherited (implicit) expression, errors
    // are reported at the constant's name.
    syn::Pos m_errpos;
    bool m_infer_dots = false;
    int m_alias_depth = 0;
    std::vector<const Object*> m_aliases_declaring;  // aliases whose right side is being resolved
    struct DelayedKey {
        const Type* key;
        const syn::File* file;
        syn::Pos pos;
    };
    std::vector<DelayedKey> m_delayed_keys;  // map keys whose type was incomplete  // resolving the right side of a type alias  // the call being inferred spreads its last argument (xs...)  // declaring type parameters (constraints not all known)
    std::vector<Var*> m_locals;          // local variables, for "declared and not used"
    std::unordered_map<const Var*, const syn::File*> m_local_files;
    std::unordered_map<const Var*, FuncContext*> m_var_func;  // the function declaring a local
    bool m_in_lhs = false;  // resolving an assignment's left side: no "use"

};

// Literal decoding (literal.cpp).
bool unquote_string(std::string_view lit, std::string* out);
bool unquote_rune(std::string_view lit, std::int64_t* out);

}  // namespace goi::types
