// Statements (Go spec: Statements): function bodies, blocks, assignments,
// if/for/range/switch/type switch/select, go/defer, return with its count
// and type checks, branch statements and labels (goto jumps), terminating
// statements ("missing return") and unused local variables.
#include <functional>
#include <map>

#include "interp/types/checker_impl.h"

namespace goi::types {

namespace {

// Checks function bodies statement by statement, reporting errors and filling m_info with scopes,
// definitions and types. func_body sets the function context and scope, then stmt_list and stmt
// dispatch to the handler for each kind of statement, which recurses into nested blocks. Shared
// state is the current scope, the current function and the list of locals, and handlers restore
// the scope they found. The tests for terminating statements and built-in calls read the uses
// recorded for names, so they must run after the expressions concerned have been checked.
[[maybe_unused]] std::string pos_text(std::string_view file, syn::Pos p) {
    return std::string(file) + ":" + std::to_string(p.line) + ":" + std::to_string(p.col);
}

const syn::Expr* unparen(const syn::Expr* e) {
    while (auto* p = syn::as<syn::ParenExpr>(e)) e = p->x;
    return e;
}

// Whether c calls a built-in function whose result a statement may not
// discard (len, append, make, ...): every built-in but clear, close, copy,
// delete, panic, print, println and recover, which are allowed as
// expression, go and defer statements (Go spec: Expression statements).
bool calls_value_builtin(const Info* info, const syn::CallExpr* c) {
    // The function may be parenthesised or qualified. For a selector such as unsafe.Sizeof the
    // selected name is the one to look up.
    const syn::Expr* f = unparen(c->fun);
    const syn::Name* fn = syn::as<syn::Name>(f);
    if (auto* sel = syn::as<syn::SelectorExpr>(f)) fn = sel->sel;
    if (!fn) return false;
    // Going through the recorded uses rather than the spelling makes shadowing work: a local
    // function called len resolves to an object that is not a built-in, and its call may stand as
    // a statement.
    auto it = info->uses.find(fn);
    if (it == info->uses.end() || !it->second || it->second->kind() != ObjKind::Builtin) return false;
    switch (static_cast<Builtin*>(it->second)->id()) {
        case BuiltinId::Clear:
        case BuiltinId::Close:
        case BuiltinId::Copy:
        case BuiltinId::Delete:
        case BuiltinId::Panic:
        case BuiltinId::Print:
        case BuiltinId::Println:
        case BuiltinId::Recover:
            return false;
        default:
            return true;
    }
}

}  // namespace

// Enters a new block scope below the current one and, when n is given, records it under that node.
// Each call needs a matching close_scope on the way out, or later names would be looked up in the
// wrong block.
void PackageChecker::open_scope(const syn::Node* n) {
    m_scope = m_ctx.new_scope(m_scope, Scope::Kind::Block);
    if (n) m_info->scopes[n] = m_scope;
}

// Leaves the scope by stepping to its parent. The scope object itself stays reachable through
// m_info->scopes if it was recorded there.
void PackageChecker::close_scope() { m_scope = m_scope->parent(); }

// Checks one function body, for declared functions and for literals nested in another body. The
// previous function and scope are saved in locals and put back at the end, so a literal met
// halfway through an outer body leaves the outer state as it was.
void PackageChecker::func_body(Func* fn, const syn::FuncType* ft, const Signature* sig, const std::vector<Var*>& params,
                               const std::vector<Var*>& results, const syn::BlockStmt* body, Scope* scope) {
    (void)fn;
    (void)ft;
    FuncContext fc;
    fc.sig = sig;
    fc.results = results;
    // Looking at the first result is enough, because Go requires results to be either all named or
    // all unnamed. A result named _ counts as named, so a bare return is accepted for it.
    fc.named_results = !results.empty() && !results[0]->name().empty();
    fc.scope = scope;
    fc.outer = m_func;
    FuncContext* saved_func = m_func;
    Scope* saved_scope = m_scope;
    // m_locals works as a stack. The variables of this body lie from this index up, and a nested
    // literal cuts the list back to its own start before it returns, so its variables are not
    // reported a second time here.
    std::size_t locals_start = m_locals.size();
    m_func = &fc;
    for (Var* v : params) m_var_func[v] = &fc;
    for (Var* v : results) m_var_func[v] = &fc;
    m_scope = scope;
    // The body shares the scope passed in by the caller instead of opening one through block. In
    // Go, parameters and results belong to the function's block, so redeclaring one at the top
    // level of the body is a conflict, not shadowing.
    m_info->scopes[body] = scope;
    stmt_list(body->stmts, StmtContext{});
    // Labels, goto jumps and break/continue/fallthrough placement are
    // checked by the parser (interp/syntax/branches.cpp), as Go's compiler
    // does right after parsing.
    if (sig->results()->size() > 0 && !is_terminating(body, "")) error(body->rbrace, "missing return");
    // Locals of this function (nested literals reported theirs already).
    for (std::size_t i = locals_start; i < m_locals.size(); i++) {
        Var* v = m_locals[i];
        // The used marks are complete at this point, including uses of the variable from inside
        // nested literals, since those bodies were checked as part of this one.
        if (!v->used()) {
            auto it = m_local_files.find(v);
            error_in(it != m_local_files.end() ? it->second : m_file, v->pos(),
                     "declared and not used: " + std::string(v->name()));
        }
    }
    m_locals.resize(locals_start);
    m_scope = saved_scope;
    m_func = saved_func;
}

void PackageChecker::block(const syn::BlockStmt* b, StmtContext ctx) {
    if (!b) return;
    open_scope(b);
    stmt_list(b->stmts, ctx);
    close_scope();
}

// Checks the statements in source order, so that a declaration is in scope for the statements
// after it. The caller opens the scope.
void PackageChecker::stmt_list(const syn::List<syn::Stmt*>& list, StmtContext ctx) {
    // fallthrough is allowed only as the last (non-empty) statement.
    std::size_t last = list.size();
    while (last > 0 && list[last - 1]->kind == syn::NodeKind::EmptyStmt) last--;
    for (std::size_t i = 0; i < list.size(); i++) {
        StmtContext inner = ctx;
        // The permission is handed down to one statement at most. For a list of a call, a
        // fallthrough and an empty statement, last is 2, so index 1 receives it and index 0 does
        // not.
        inner.fallthrough_ok = ctx.fallthrough_ok && i + 1 == last;
        stmt(list[i], inner);
    }
}

// Checks an optional init, post or communication statement, where null means it was left out. The
// fresh StmtContext keeps the flags of the enclosing statement away from it.
void PackageChecker::simple_stmt(const syn::Stmt* s) {
    if (s) stmt(s, StmtContext{});
}

// Dispatches on the node kind. A handler that meets an invalid operand returns without a further
// message, because the error was reported where the operand was checked.
void PackageChecker::stmt(const syn::Stmt* s, StmtContext ctx) {
    if (!s) return;
    switch (s->kind) {
        case syn::NodeKind::BadStmt:
        case syn::NodeKind::EmptyStmt:
            return;
        case syn::NodeKind::LabeledStmt: {
            auto* l = static_cast<const syn::LabeledStmt*>(s);
            stmt(l->stmt, ctx);
            return;
        }
        case syn::NodeKind::BlockStmt:
            block(static_cast<const syn::BlockStmt*>(s), ctx);
            return;
        case syn::NodeKind::ExprStmt: {
            const syn::Expr* e = static_cast<const syn::ExprStmt*>(s)->x;
            Operand x;
            // A statement may be a call with no value or with several, so the operand is taken raw
            // and its mode is judged below, where built-ins and types get messages of their own.
            raw_expr(x, e, nullptr);
            if (x.invalid()) return;
            const syn::Expr* u = unparen(e);
            std::string msg;
            if (x.mode == Mode::Builtin) {
                msg = "must be called";
            } else if (x.mode == Mode::TypeExpr) {
                msg = "is not an expression";
            } else if (auto* c = syn::as<syn::CallExpr>(u)) {
                // A conversion such as int(x) has the same syntax as a call. It is told apart by
                // the mode recorded for the function part, which is a type here, and its unused
                // value is an error.
                auto it = m_info->types.find(c->fun);
                bool conversion = it != m_info->types.end() && it->second.mode == Mode::TypeExpr;
                if (!conversion && !calls_value_builtin(m_info, c)) return;
                msg = "is not used";
            } else if (auto* un = syn::as<syn::UnaryExpr>(u); un && un->op == syn::Token::Arrow) {
                return;
            } else {
                msg = "is not used";
            }
            error(syn::start_pos(e), operand_string(x) + " " + msg);
            return;
        }
        case syn::NodeKind::SendStmt: {
            auto* ss = static_cast<const syn::SendStmt*>(s);
            Operand ch, v;
            expr(ch, ss->chan);
            expr(v, ss->value);
            if (ch.invalid() || v.invalid()) return;
            // shape_type also lets through a type parameter whose terms are channels that differ
            // in detail, and its result then supplies the direction and element type.
            const Type* u = shape_type(ch.type);
            const Chan* c = u ? u->as<Chan>() : nullptr;
            if (!c) {
                error(s->pos, "invalid operation: cannot send to non-channel " + operand_string(ch));
                return;
            }
            if (c->dir() == ChanDir::Recv) {
                error(s->pos, "invalid operation: cannot send to receive-only channel " + operand_string(ch));
                return;
            }
            assignment(v, c->elem(), "send");
            return;
        }
        case syn::NodeKind::IncDecStmt: {
            auto* is = static_cast<const syn::IncDecStmt*>(s);
            Operand x;
            expr(x, is->x);
            if (x.invalid()) return;
            // For a type parameter the test must hold for every term: int | float64 passes, int |
            // string does not.
            if (!all_terms(x.type, [](const Type* t) { return is_numeric(t); })) {
                std::string op = is->tok == syn::Token::Inc ? "++" : "--";
                error(syn::start_pos(is->x), "invalid operation: " + expr_str(is->x) + op + " (non-numeric type " +
                                                 type_string(x.type) + ")");
                return;
            }
            // A map element is not addressable, but Go allows m[k]++ because it stands for an
            // assignment to m[k]. Other values, such as a call result, are rejected.
            if (x.mode != Mode::Variable && x.mode != Mode::MapIndex) {
                error(syn::start_pos(is->x), "cannot assign to " + expr_str(is->x) +
                                                 " (neither addressable nor a map index expression)");
            }
            return;
        }
        case syn::NodeKind::AssignStmt: {
            auto* as = static_cast<const syn::AssignStmt*>(s);
            if (as->tok == syn::Token::Define) {
                define_vars(as->lhs, as->rhs, as->pos);
                return;
            }
            // An operator of Eof marks a plain assignment. What remains below is the compound
            // form, such as x += y.
            if (as->op == syn::Token::Eof) {
                assign_vars(as->lhs, as->rhs, as->pos);
                return;
            }
            if (as->lhs.size() != 1 || as->rhs.size() != 1) {
                error(as->pos, "assignment operation " + std::string(syn::token_text(as->tok)) +
                                   " requires single-valued expressions");
                return;
            }
            Operand x;
            // x op= y is checked in two steps: first as the binary expression x op y, then by
            // looking at the left side again as a target. The second step is skipped when the
            // first failed, so one mistake does not give two messages.
            binary(x, nullptr, as->lhs[0], as->rhs[0], as->op, as->pos, nullptr);
            if (x.invalid()) return;
            // The result is tied to the right operand, so messages about converting it name that
            // expression.
            x.expr = as->rhs[0];
            // The operation's value goes back into the left operand.
            Operand z;
            expr(z, as->lhs[0]);
            if (z.invalid()) return;
            if (z.mode != Mode::Variable && z.mode != Mode::MapIndex) {
                error(syn::start_pos(as->lhs[0]), "cannot assign to " + expr_str(as->lhs[0]) +
                                                      " (neither addressable nor a map index expression)");
                return;
            }
            if (x.mode == Mode::Constant && is_untyped(x.type)) convert_untyped(x, z.type);
            return;
        }
        case syn::NodeKind::CallStmt: {
            auto* cs = static_cast<const syn::CallStmt*>(s);
            const char* what = cs->tok == syn::Token::Go ? "go" : "defer";
            const syn::Expr* e = unparen(cs->call);
            auto* c = syn::as<syn::CallExpr>(e);
            Operand x;
            // The expression is checked before its form is judged. An error inside it is then
            // reported first, and the message about a missing call is left out if the operand is
            // already invalid.
            raw_expr(x, cs->call, nullptr);
            if (!c) {
                if (!x.invalid()) error(syn::start_pos(cs->call), std::string("expression in ") + what + " must be function call");
                return;
            }
            if (x.invalid()) return;
            // The conversion test comes before the built-in test, so that defer int(x) gets the
            // message about conversions.
            auto it = m_info->types.find(c->fun);
            if (it != m_info->types.end() && it->second.mode == Mode::TypeExpr) {
                error(syn::start_pos(cs->call), std::string(what) + " requires function call, not conversion");
                return;
            }
            // The result of a deferred or started call is lost, so defer len(s) is an error, while
            // defer close(c) and defer recover() pass.
            if (calls_value_builtin(m_info, c))
                error(syn::start_pos(cs->call), std::string(what) + " discards result of " + operand_string(x));
            return;
        }
        case syn::NodeKind::ReturnStmt:
            return_stmt(static_cast<const syn::ReturnStmt*>(s));
            return;
        case syn::NodeKind::BranchStmt:
            return;  // placement checked by the parser
        case syn::NodeKind::DeclStmt:
            decl_stmt(static_cast<const syn::DeclStmt*>(s));
            return;
        case syn::NodeKind::IfStmt:
            if_stmt(static_cast<const syn::IfStmt*>(s), ctx);
            return;
        case syn::NodeKind::ForStmt:
            for_stmt(static_cast<const syn::ForStmt*>(s), ctx);
            return;
        case syn::NodeKind::RangeStmt:
            range_stmt(static_cast<const syn::RangeStmt*>(s), ctx);
            return;
        case syn::NodeKind::SwitchStmt:
            switch_stmt(static_cast<const syn::SwitchStmt*>(s), ctx);
            return;
        case syn::NodeKind::TypeSwitchStmt:
            type_switch_stmt(static_cast<const syn::TypeSwitchStmt*>(s), ctx);
            return;
        case syn::NodeKind::SelectStmt:
            select_stmt(static_cast<const syn::SelectStmt*>(s), ctx);
            return;
        default:
            return;
    }
}

void PackageChecker::if_stmt(const syn::IfStmt* s, StmtContext ctx) {
    // This scope holds the variables of the init statement. It stays open over both branches, so
    // in if v := f(); v > 0 {} else {} the name v is visible in the else part and in the else-if
    // statements nested there.
    open_scope(s);
    simple_stmt(s->init);
    if (s->cond) {
        Operand x;
        expr(x, s->cond);
        // A type parameter is accepted when its core type is boolean. A comparison yields an
        // untyped boolean, which the last branch turns into bool.
        if (!x.invalid() && !is_boolean(x.type) &&
            !(is_type_param(x.type) && core_type(x.type) && is_boolean(core_type(x.type))))
            error(syn::start_pos(s->cond), "non-boolean condition in if statement");
        else if (!x.invalid() && is_untyped(x.type))
            convert_untyped(x, m_ctx.basic(BasicKind::Bool));
    }
    StmtContext inner = ctx;
    inner.fallthrough_ok = false;
    block(s->then, inner);
    // The else part is a block or another if statement, so it goes through stmt, which opens the
    // scope that fits.
    if (s->else_) stmt(s->else_, inner);
    close_scope();
}

void PackageChecker::for_stmt(const syn::ForStmt* s, StmtContext ctx) {
    open_scope(s);
    // The init statement is checked first because the condition, the post statement and the body
    // may all use its variables.
    simple_stmt(s->init);
    if (s->cond) {
        Operand x;
        expr(x, s->cond);
        if (!x.invalid() && !is_boolean(x.type))
            error(syn::start_pos(s->cond), "non-boolean condition in for statement");
        else if (!x.invalid() && is_untyped(x.type))
            convert_untyped(x, m_ctx.basic(BasicKind::Bool));
    }
    if (s->post) {
        // Go forbids := in the post statement. The statement is not checked further in that case,
        // so the name is not declared in the loop scope.
        if (auto* a = syn::as<syn::AssignStmt>(s->post); a && a->tok == syn::Token::Define)
            error(s->post->pos, "cannot declare in post statement of for loop");
        else
            simple_stmt(s->post);
    }
    StmtContext inner = ctx;
    inner.in_loop = true;
    inner.in_break_target = true;
    inner.fallthrough_ok = false;
    // The body gets a scope of its own inside the loop scope, which makes i := i in the body a
    // legal new variable.
    block(s->body, inner);
    close_scope();
}

// Derives from the range operand the key type, the value type and the number of variables allowed,
// then declares or assigns the variables and checks the body. A failed operand leaves the types
// null, and the body is still checked so that its own errors show.
void PackageChecker::range_stmt(const syn::RangeStmt* s, StmtContext ctx) {
    open_scope(s);
    Operand x;
    // The operand is checked before the iteration variables exist, so in for x := range x the
    // second x is the outer one.
    expr(x, s->x);
    const Type* key = nullptr;
    const Type* val = nullptr;
    std::size_t max_vars = 2;
    std::string cause;  // why a function cannot be ranged over
    if (!x.invalid()) {
        const Type* u = shape_type(x.type);
        // Go ranges over a pointer to an array as over the array itself. Pointers to other types
        // are left alone and fall into the failing default case below.
        if (u && u->kind() == TypeKind::Pointer && u->as<Pointer>()->elem()->underlying() &&
            u->as<Pointer>()->elem()->underlying()->kind() == TypeKind::Array)
            u = u->as<Pointer>()->elem()->underlying();
        bool ok = true;
        if (!u) {
            ok = false;
        } else if (is_string(u)) {
            // Ranging over a string gives byte indexes of type int and code points of type int32,
            // which is Go's rune.
            key = m_ctx.basic(BasicKind::Int);
            val = m_ctx.basic(BasicKind::Int32);
            if (is_untyped(x.type)) convert_untyped(x, m_ctx.basic(BasicKind::String));
        } else if (is_integer(u)) {
            if (is_untyped(x.type)) {
                convert_untyped(x, m_ctx.basic(BasicKind::Int));
            }
            // The key takes the type of the operand, not its underlying type: ranging over a value
            // of a named integer type gives variables of that named type, and for i := range 10
            // gives int. If the constant could not be converted, the key becomes invalid.
            key = x.invalid() ? m_ctx.invalid() : x.type;
            max_vars = 1;
        } else {
            switch (u->kind()) {
                case TypeKind::Array:
                    key = m_ctx.basic(BasicKind::Int);
                    val = u->as<Array>()->elem();
                    break;
                case TypeKind::Slice:
                    key = m_ctx.basic(BasicKind::Int);
                    val = u->as<Slice>()->elem();
                    break;
                case TypeKind::Map:
                    key = u->as<Map>()->key();
                    val = u->as<Map>()->elem();
                    break;
                case TypeKind::Chan:
                    if (u->as<Chan>()->dir() == ChanDir::Send) {
                        error(syn::start_pos(s->x), "invalid operation: range " + expr_str(s->x) +
                                                        " receive from send-only channel " + type_string(x.type));
                        ok = false;
                        break;
                    }
                    key = u->as<Chan>()->elem();
                    max_vars = 1;
                    break;
                case TypeKind::Signature: {
                    // Go spec: For statements with range clause (function
                    // iterators): func(yield func(K, V) bool), with at most
                    // two yield parameters.
                    const Signature* sig = u->as<Signature>();
                    // The parameter's underlying type is inspected, so an iterator whose yield
                    // parameter has a named function type is accepted too. The result is null
                    // unless there is exactly one parameter and it is a function.
                    const Signature* yield = sig->params()->size() == 1 && sig->params()->at(0)->underlying()
                                                 ? sig->params()->at(0)->underlying()->as<Signature>()
                                                 : nullptr;
                    // The order of these tests matters: yield is tested for null before its
                    // parameters and results are read. The first failing test supplies the cause.
                    if (sig->params()->size() != 1) cause = "wrong argument count";
                    else if (sig->results()->size() != 0) cause = "wrong result count";
                    else if (!yield) cause = "argument is not func";
                    else if (yield->params()->size() > 2) cause = "yield func has too many parameters";
                    else if (yield->results()->size() != 1 || !is_boolean(yield->results()->at(0)))
                        cause = "yield func does not return bool";
                    if (!cause.empty()) {
                        cause = "func must be func(yield func(...) bool): " + cause;
                        ok = false;
                        break;
                    }
                    // The yield function decides the variables. With func(yield func(int, string)
                    // bool) the key is int, the value is string and two variables are allowed;
                    // with func(yield func() bool) none are.
                    max_vars = yield->params()->size();
                    if (max_vars > 0) key = yield->params()->at(0);
                    if (max_vars > 1) val = yield->params()->at(1);
                    break;
                }
                default:
                    ok = false;
            }
        }
        // Channels are left out because the one failing channel case, a send-only channel, has
        // already given its message above.
        if (!ok && !x.invalid() && (!u || u->kind() != TypeKind::Chan)) {
            error(syn::start_pos(s->x), "cannot range over " + operand_string(x) + (cause.empty() ? "" : ": " + cause));
            x.mode = Mode::Invalid;
        }
    }
    std::size_t nvars = (s->key ? 1 : 0) + (s->value ? 1 : 0);
    if (!x.invalid() && nvars > max_vars) {
        // The message points at the first variable too many: the key when none is allowed,
        // otherwise the value.
        const syn::Expr* extra = max_vars == 0 ? s->key : s->value;
        error(syn::start_pos(extra), "range over " + operand_string(x) + " permits " +
                                         std::string(max_vars == 1 ? "only one iteration variable" : "no iteration variables"));
    }
    const syn::Expr* lhs[2] = {s->key, s->value};
    const Type* types[2] = {key, val};
    // With := the variables are built in one loop and declared in a second. Both end up in the
    // scope opened above, outside the body's block.
    if (s->tok == syn::Token::Define) {
        std::vector<Var*> fresh;
        for (int i = 0; i < 2; i++) {
            if (!lhs[i]) continue;
            auto* n = syn::as<syn::Name>(lhs[i]);
            if (!n) {
                error(syn::start_pos(lhs[i]), "non-name " + expr_str(lhs[i]) + " on left side of :=");
                continue;
            }
            // Without a known type the variable becomes invalid instead of being left out, so that
            // uses of the name in the body still find a declaration.
            Var* v = m_ctx.make<Var>(m_pkg, m_ctx.intern(n->value), types[i] ? types[i] : m_ctx.invalid());
            v->set_pos(file_name(), n->pos);
            record_def(n, v);
            fresh.push_back(v);
            Operand o;
            o.mode = Mode::Variable;
            o.type = v->type();
            record(lhs[i], o);
        }
        for (Var* v : fresh) {
            // A blank variable has been recorded as a definition but enters no scope. Keeping it
            // out of m_locals also keeps it from being reported as unused.
            if (v->name() == "_") continue;
            declare(m_scope, nullptr, v);
            m_var_func[v] = m_func;
            // Puts the variable among the locals that func_body examines for use at the end. The
            // file is kept alongside for the position of that message.
            m_locals.push_back(v);
            m_local_files[v] = m_file;
        }
    } else if (s->tok == syn::Token::Assign) {
        for (int i = 0; i < 2; i++) {
            if (!lhs[i] || !types[i]) continue;
            // With = no expression stands for the iteration value, so a plain operand of the key
            // or value type is made up and sent through the usual assignment check.
            Operand o;
            o.mode = Mode::Value;
            o.type = types[i];
            o.expr = lhs[i];
            assign_var(lhs[i], o, "range clause");
        }
    }
    StmtContext inner = ctx;
    inner.in_loop = true;
    inner.in_break_target = true;
    inner.fallthrough_ok = false;
    block(s->body, inner);
    close_scope();
}

void PackageChecker::switch_stmt(const syn::SwitchStmt* s, StmtContext ctx) {
    open_scope(s);
    simple_stmt(s->init);
    Operand tag;
    if (s->tag) {
        expr(tag, s->tag);
        if (!tag.invalid()) {
            convert_untyped(tag, nullptr);
            // Slices, maps and functions are not comparable, yet a switch on them is allowed
            // because a case may compare them with nil. The comparison of each case is checked
            // separately below.
            if (!tag.invalid() && !comparable(tag.type) && !has_nil(tag.type)) {
                error(syn::start_pos(s->tag), "cannot switch on " + operand_string(tag));
                tag.mode = Mode::Invalid;
            }
        }
    } else {
        // A switch without a tag is treated as a switch on the constant true, so its cases pass
        // through the same comparison and must be boolean.
        tag.mode = Mode::Constant;
        tag.type = m_ctx.basic(BasicKind::Bool);
        tag.val = constant::Value::make_bool(true);
    }
    bool seen_default = false;
    struct SeenCase {
        constant::Value val;
        const Type* type;
        const syn::Expr* expr;
    };
    std::vector<SeenCase> seen;
    for (std::size_t i = 0; i < s->clauses.size(); i++) {
        const syn::CaseClause* cc = s->clauses[i];
        if (cc->is_default) {
            if (seen_default) error(cc->pos, "multiple defaults in switch");
            seen_default = true;
        }
        for (const syn::Expr* e : cc->list) {
            Operand v;
            // Case expressions are checked even when the tag failed, so that their own errors are
            // reported and the names in them are resolved.
            expr(v, e);
            if (v.invalid() || tag.invalid()) continue;
            // Both operands are copied, since matching may convert them. The tag has to start
            // unchanged for the next case: one case may be an untyped constant and the next a
            // typed value.
            Operand t = tag;
            t.expr = s->tag;
            Operand vv = v;
            // Go spec: the case expression is compared with the tag: x == tag.
            match_types(vv, t);
            if (vv.invalid() || t.invalid()) continue;
            std::string cause = comparison_cause(vv, t, syn::Token::Eql);
            if (!cause.empty()) {
                if (s->tag)
                    error(syn::start_pos(e), "invalid case " + expr_str(e) + " in switch on " + expr_str(s->tag) + " (" +
                                                 cause + ")");
                else
                    error(syn::start_pos(e), "invalid case " + expr_str(e) + " in switch (mismatched types " +
                                                 type_string(vv.type) + " and bool)");
                continue;
            }
            // Duplicates are reported for integer, float and string constants.
            if (vv.mode == Mode::Constant && (vv.val.kind() == constant::Kind::Int ||
                                              vv.val.kind() == constant::Kind::Float ||
                                              vv.val.kind() == constant::Kind::String)) {
                // Each later duplicate is reported against the first occurrence, because the
                // search runs from the front and stops at the first match.
                for (auto& [val, vtype, prev] : seen) {
                    // The types must agree as well as the values. In a switch on an interface
                    // value, int(1) and int64(1) are different cases. The kinds are compared
                    // before the values.
                    if (vtype == vv.type && val.kind() == vv.val.kind() && constant::compare(val, constant::Op::Eql, vv.val)) {
                        error(syn::start_pos(e), "duplicate case " + expr_str(e) + " in expression switch\n\t" +
                                                     pos_text(file_name(), syn::start_pos(prev)) + ": previous case");
                        break;
                    }
                }
                seen.push_back({vv.val, vv.type, e});
            }
        }
        // Each clause is a block of its own, opened after its case list, so the same name may be
        // declared in two clauses.
        open_scope(cc);
        StmtContext inner = ctx;
        inner.in_break_target = true;
        // The last clause has no clause to fall into. With three clauses the flag is true for
        // indexes 0 and 1 and false for 2.
        inner.fallthrough_ok = i + 1 < s->clauses.size();
        inner.final_switch_case = i + 1 == s->clauses.size();
        stmt_list(cc->body, inner);
        close_scope();
    }
    close_scope();
}

// Checks the guard, then each clause with its types and its own copy of the variable. The
// declaration x := y.(type) has no single type, so one Var per clause is made and their use is
// judged together after the loop.
void PackageChecker::type_switch_stmt(const syn::TypeSwitchStmt* s, StmtContext ctx) {
    open_scope(s);
    simple_stmt(s->init);
    Operand x;
    if (s->guard) expr(x, s->guard->x);
    if (!x.invalid() && !is_interface(x.type)) {
        error(syn::start_pos(s->guard->x), operand_string(x) + " is not an interface");
        x.mode = Mode::Invalid;
    }
    if (!x.invalid() && s->guard) {
        // The guard is not checked as an ordinary expression, so its type is recorded by hand.
        TypeAndValue& tv = m_info->types[s->guard];
        tv.mode = Mode::Value;
        tv.type = x.type;
    }
    bool seen_default = false;
    std::vector<std::pair<const Type*, const syn::Expr*>> seen;
    std::vector<Var*> clause_vars;
    for (const syn::CaseClause* cc : s->clauses) {
        if (cc->is_default) {
            if (seen_default) error(cc->pos, "multiple defaults in switch");
            seen_default = true;
        }
        const Type* single = nullptr;
        for (const syn::Expr* e : cc->list) {
            const Type* t = nullptr;
            const syn::Expr* ue = unparen(e);
            // nil is a predeclared name that a program can shadow. It counts as the nil case when
            // the lookup yields the predeclared object; otherwise the name is checked as a type.
            if (auto* n = syn::as<syn::Name>(ue); n && n->value == "nil" && m_scope->lookup("nil") == m_ctx.nil()) {
                t = m_ctx.basic(BasicKind::UntypedNil);
                Operand o;
                o.mode = Mode::NilValue;
                o.type = t;
                record(e, o);
            } else {
                t = type_expr(e);
            }
            if (is_invalid(t) || x.invalid()) {
                // In a clause with one entry that failed, the variable becomes invalid, which
                // keeps follow-on errors out of the clause body.
                if (cc->list.size() == 1) single = m_ctx.invalid();
                continue;
            }
            // A concrete type that lacks a method of the interface could not be stored in x, so
            // the case can not match. Interfaces and type parameters are exempt, since the type
            // behind them is not known here.
            if (!is_basic_kind(t, BasicKind::UntypedNil) && !is_interface(t) && !is_type_param(t)) {
                std::string cause = missing_method_cause(m_ctx, t, x.type->underlying()->as<Interface>(), m_pkg);
                if (!cause.empty())
                    error(syn::start_pos(e), "impossible type switch case: " + operand_string(x) +
                                                 " cannot have dynamic type " + type_string(t) + " " + cause);
            }
            // seen spans all clauses, so a type repeated in a later clause is found as well as one
            // repeated in the same list.
            for (auto& [pt, pe] : seen)
                if (pt == t) {
                    if (is_basic_kind(t, BasicKind::UntypedNil))
                        error(syn::start_pos(e), "multiple nil cases in type switch (first at " +
                                                     pos_text(file_name(), syn::start_pos(pe)) + ")");
                    else
                        error(syn::start_pos(e), "duplicate case " + type_string(t) + " in type switch\n\t" +
                                                     pos_text(file_name(), syn::start_pos(pe)) + ": previous case");
                    break;
                }
            seen.emplace_back(t, e);
            // A clause with exactly one type gives the variable that type. For case int, string
            // the result is null and the variable keeps the type of the guard operand.
            single = cc->list.size() == 1 ? t : nullptr;
        }
        open_scope(cc);
        if (s->lhs && s->lhs->value != "_") {
            // A nil clause, a list of several types and a default clause all use the operand's own
            // interface type.
            const Type* vt = single && !is_basic_kind(single, BasicKind::UntypedNil) ? single : x.type;
            if (x.invalid()) vt = m_ctx.invalid();
            Var* v = m_ctx.make<Var>(m_pkg, m_ctx.intern(s->lhs->value), vt);
            v->set_pos(file_name(), s->lhs->pos);
            // The variable goes straight into the clause scope and not into m_locals. Otherwise
            // func_body would complain about each clause that does not mention it, although Go
            // asks for a use in one clause at least.
            m_scope->insert(v);
            m_var_func[v] = m_func;
            m_info->implicits[cc] = v;
            clause_vars.push_back(v);
        }
        StmtContext inner = ctx;
        inner.in_break_target = true;
        inner.fallthrough_ok = false;
        stmt_list(cc->body, inner);
        close_scope();
    }
    if (s->lhs) {
        if (s->lhs->value == "_") {
            error(s->lhs->pos, "no new variable on left side of :=");
        } else {
            bool used = false;
            // A use in one clause is enough. A switch without clauses has no variables here, so
            // the name is reported as unused.
            for (Var* v : clause_vars) used = used || v->used();
            if (!used) error(s->lhs->pos, "declared and not used: " + std::string(s->lhs->value));
            // This Var stands for the name in the guard and is recorded as its definition. It
            // enters no scope; the clause bodies see the variables recorded in implicits.
            Var* def = m_ctx.make<Var>(m_pkg, m_ctx.intern(s->lhs->value), x.invalid() ? m_ctx.invalid() : x.type);
            def->set_pos(file_name(), s->lhs->pos);
            record_def(s->lhs, def);
        }
    }
    close_scope();
}

void PackageChecker::select_stmt(const syn::SelectStmt* s, StmtContext ctx) {
    bool seen_default = false;
    for (const syn::CommClause* cc : s->clauses) {
        if (!cc->comm) {
            if (seen_default) error(cc->pos, "multiple defaults in select");
            seen_default = true;
        }
        // The communication must be a send, a bare receive, or an assignment whose single right
        // side is a receive. The operator test excludes compound forms such as x += <-c.
        bool valid = true;
        if (cc->comm) {
            const syn::Stmt* c = cc->comm;
            if (auto* es = syn::as<syn::ExprStmt>(c)) {
                auto* u = syn::as<syn::UnaryExpr>(unparen(es->x));
                valid = u && u->op == syn::Token::Arrow;
            } else if (auto* as = syn::as<syn::AssignStmt>(c)) {
                auto* u = as->rhs.size() == 1 ? syn::as<syn::UnaryExpr>(unparen(as->rhs[0])) : nullptr;
                valid = u && u->op == syn::Token::Arrow && as->op == syn::Token::Eof;
            } else {
                valid = syn::as<syn::SendStmt>(c) != nullptr;
            }
            if (!valid) error(c->pos, "select case must be receive, send or assign recv");
        }
        // The scope opens before the communication is checked, so in case v := <-c the variable v
        // belongs to this clause and is visible in its body.
        open_scope(cc);
        // A malformed communication has had its message and is not checked as a statement, but the
        // clause body still is.
        if (cc->comm && valid) simple_stmt(cc->comm);
        StmtContext inner = ctx;
        inner.in_break_target = true;
        inner.fallthrough_ok = false;
        stmt_list(cc->body, inner);
        close_scope();
    }
}

// Checks a return against the result list of the current function: first the bare form, then the
// number of values, and last the type of each value.
void PackageChecker::return_stmt(const syn::ReturnStmt* s) {
    if (!m_func) return;
    const Tuple* want = m_func->sig->results();
    if (s->results.empty()) {
        if (want->size() > 0 && !m_func->named_results) {
            error(s->pos, "not enough return values\n\thave ()\n\twant " + types_summary(want->types(), false));
        }
        if (m_func->named_results) {
            // A result shadowed at the return is an error.
            for (Var* r : m_func->results) {
                if (r->name() == "_" || r->name().empty()) continue;
                // The lookup starts at the scope of the return. In a function with the result err,
                // a bare return inside if err := g(); err != nil finds the inner err, a different
                // object, so the value returned would not be the one in view.
                Object* o = m_scope->lookup(r->name());
                if (o != r && o) {
                    error(s->pos, "result parameter " + std::string(r->name()) + " not in scope at return\n\t" +
                                      pos_text(o->file(), o->pos()) + ": inner declaration of " + std::string(r->name()));
                }
            }
        }
        return;
    }
    std::vector<Operand> vals;
    // One expression may supply several results, as in return f() with two results. When exactly
    // one is wanted the other branch is taken, and the expression has to be single-valued.
    if (s->results.size() == 1 && want->size() != 1) {
        multi_expr(vals, s->results[0]);
        if (vals.size() == 1 && vals[0].invalid()) return;
        if (vals.size() == 1) single_value(vals[0]);
    } else {
        for (const syn::Expr* e : s->results) {
            Operand x;
            expr(x, e, nullptr);
            // Failed operands are kept in the list too, so the count compared below matches what
            // was written.
            vals.push_back(x);
        }
    }
    if (want->size() == 0) {
        std::vector<const Type*> have;
        // An operand that failed contributes a null entry, which keeps the summary at the right
        // length without naming a type.
        for (auto& v : vals) have.push_back(v.invalid() ? nullptr : v.type);
        error(syn::start_pos(s->results[0]), "too many return values\n\thave " + types_summary(have, false) + "\n\twant ()");
        return;
    }
    if (vals.size() != want->size()) {
        std::vector<const Type*> have;
        for (auto& v : vals) have.push_back(v.invalid() ? nullptr : v.type);
        std::string q = vals.size() > want->size() ? "too many" : "not enough";
        // For too many values the position is that of the first surplus expression. The index is
        // clamped because one call can give several values: return f() with three values for two
        // results has one expression, so min(2, 0) selects index 0.
        syn::Pos at = vals.size() > want->size() ? syn::start_pos(s->results[std::min<std::size_t>(want->size(), s->results.size() - 1)])
                                                 : syn::start_pos(s->results.back());
        error(at, q + " return values\n\thave " + types_summary(have, false) + "\n\twant " +
                      types_summary(want->types(), false));
        return;
    }
    for (std::size_t i = 0; i < vals.size(); i++) assignment(vals[i], want->at(i), "return statement");
}

// ---- terminating statements --------------------------------------------------

bool PackageChecker::has_break(const syn::Stmt* s, std::string_view label, bool implicit) {
    if (!s) return false;
    switch (s->kind) {
        case syn::NodeKind::BranchStmt: {
            auto* b = static_cast<const syn::BranchStmt*>(s);
            if (b->tok != syn::Token::Break) return false;
            if (!b->label) return implicit;
            return b->label->value == label;
        }
        case syn::NodeKind::LabeledStmt:
            return has_break(static_cast<const syn::LabeledStmt*>(s)->stmt, label, implicit);
        case syn::NodeKind::BlockStmt:
            for (const syn::Stmt* x : static_cast<const syn::BlockStmt*>(s)->stmts)
                if (has_break(x, label, implicit)) return true;
            return false;
        case syn::NodeKind::IfStmt: {
            auto* i = static_cast<const syn::IfStmt*>(s);
            return has_break(i->then, label, implicit) || has_break(i->else_, label, implicit);
        }
        case syn::NodeKind::ForStmt:
            // A nested loop catches unlabeled breaks, so implicit turns false inside it and just a
            // break with the label counts. Without a label nothing inside can match and the walk
            // is skipped. The same holds for range, switch and select below.
            return !label.empty() && has_break(static_cast<const syn::ForStmt*>(s)->body, label, false);
        case syn::NodeKind::RangeStmt:
            return !label.empty() && has_break(static_cast<const syn::RangeStmt*>(s)->body, label, false);
        case syn::NodeKind::SwitchStmt:
            if (label.empty()) return false;
            for (const syn::CaseClause* cc : static_cast<const syn::SwitchStmt*>(s)->clauses)
                for (const syn::Stmt* x : cc->body)
                    if (has_break(x, label, false)) return true;
            return false;
        case syn::NodeKind::TypeSwitchStmt:
            if (label.empty()) return false;
            for (const syn::CaseClause* cc : static_cast<const syn::TypeSwitchStmt*>(s)->clauses)
                for (const syn::Stmt* x : cc->body)
                    if (has_break(x, label, false)) return true;
            return false;
        case syn::NodeKind::SelectStmt:
            if (label.empty()) return false;
            for (const syn::CommClause* cc : static_cast<const syn::SelectStmt*>(s)->clauses)
                for (const syn::Stmt* x : cc->body)
                    if (has_break(x, label, false)) return true;
            return false;
        default:
            return false;
    }
}

// Applies Go's rules for terminating statements, which look at the form of the code and not at
// what it computes. label is the label attached directly to s, passed in by the LabeledStmt case,
// so that breaks naming it are found. Null is not terminating.
bool PackageChecker::is_terminating(const syn::Stmt* s, std::string_view label) {
    if (!s) return false;
    auto list_terminating = [&](const syn::List<syn::Stmt*>& list) {
        std::size_t n = list.size();
        while (n > 0 && list[n - 1]->kind == syn::NodeKind::EmptyStmt) n--;
        // The last statement that is not empty decides. An empty list does not terminate, and a
        // label on the last statement is picked up again by its own LabeledStmt node.
        return n > 0 && is_terminating(list[n - 1], "");
    };
    auto list_breaks = [&](const syn::List<syn::Stmt*>& list, std::string_view lab) {
        for (const syn::Stmt* x : list)
            if (has_break(x, lab, true)) return true;
        return false;
    };
    switch (s->kind) {
        case syn::NodeKind::ReturnStmt:
            return true;
        case syn::NodeKind::BranchStmt: {
            auto tok = static_cast<const syn::BranchStmt*>(s)->tok;
            // fallthrough counts so that a case clause ending in it does not spoil its switch:
            // control goes on into the next clause, which is tested too. break and continue do not
            // count.
            return tok == syn::Token::Goto || tok == syn::Token::Fallthrough;
        }
        case syn::NodeKind::ExprStmt: {
            auto* c = syn::as<syn::CallExpr>(unparen(static_cast<const syn::ExprStmt*>(s)->x));
            if (!c) return false;
            auto* n = syn::as<syn::Name>(unparen(c->fun));
            if (!n) return false;
            // The name must resolve to the built-in, so a call of a local function named panic
            // does not end the list.
            auto it = m_info->uses.find(n);
            return it != m_info->uses.end() && it->second && it->second->kind() == ObjKind::Builtin &&
                   static_cast<Builtin*>(it->second)->id() == BuiltinId::Panic;
        }
        case syn::NodeKind::BlockStmt:
            return list_terminating(static_cast<const syn::BlockStmt*>(s)->stmts);
        case syn::NodeKind::LabeledStmt: {
            auto* l = static_cast<const syn::LabeledStmt*>(s);
            return is_terminating(l->stmt, l->label->value);
        }
        case syn::NodeKind::IfStmt: {
            auto* i = static_cast<const syn::IfStmt*>(s);
            // Without an else part control can pass the statement by, so both branches are needed.
            return i->else_ && is_terminating(i->then, "") && is_terminating(i->else_, "");
        }
        case syn::NodeKind::ForStmt: {
            auto* f = static_cast<const syn::ForStmt*>(s);
            // The presence of a condition is enough to fail, even for true {}. Without one the
            // loop ends the body unless a break leaves it: for { for { break } } terminates, while
            // L: for { for { break L } } does not.
            if (f->cond) return false;
            return !(f->body && (list_breaks(f->body->stmts, label)));
        }
        case syn::NodeKind::SwitchStmt: {
            auto* sw = static_cast<const syn::SwitchStmt*>(s);
            bool has_default = false;
            for (const syn::CaseClause* cc : sw->clauses) {
                if (cc->is_default) has_default = true;
                // Each clause has to end in a terminating statement and contain no break out of
                // the switch, since one clause that lets control continue is enough to fail.
                if (!list_terminating(cc->body) || list_breaks(cc->body, label)) return false;
            }
            // Without a default clause a value that matches no case would run past the switch.
            return has_default;
        }
        case syn::NodeKind::TypeSwitchStmt: {
            auto* sw = static_cast<const syn::TypeSwitchStmt*>(s);
            bool has_default = false;
            for (const syn::CaseClause* cc : sw->clauses) {
                if (cc->is_default) has_default = true;
                if (!list_terminating(cc->body) || list_breaks(cc->body, label)) return false;
            }
            return has_default;
        }
        case syn::NodeKind::SelectStmt: {
            // No default is asked for, because a select without one blocks until a clause can run.
            // An empty select has no clause to fail the test and is terminating, as it blocks
            // forever.
            for (const syn::CommClause* cc : static_cast<const syn::SelectStmt*>(s)->clauses)
                if (!list_terminating(cc->body) || list_breaks(cc->body, label)) return false;
            return true;
        }
        // Range loops end up here too: they can run out of elements, so code after them is
        // reachable.
        default:
            return false;
    }
}


}  // namespace goi::types
