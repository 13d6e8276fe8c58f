// The Go parser, second half: statements. A statement list ends at "}",
// "case", "default" or end of file; a broken statement is skipped up to the
// next ";" or "}" (or a keyword that starts a statement).
#include "interp/syntax/parser_impl.h"

namespace goi::syntax {

// SimpleStmt = EmptyStmt | ExpressionStmt | SendStmt | IncDecStmt |
//              Assignment | ShortVarDecl .
// lhs is an expression list the caller has read already. With keyword For,
// a range clause is accepted (and returned as a RangeStmt without body);
// with keyword Switch, `x := y.(type)` is accepted.
Stmt* Parser::simple_stmt(std::vector<Expr*>* lhs_in, Token keyword) {
    // A range clause without variables, as in `for range 10`, starts with the keyword itself.
    // Token::Eof stands in for the missing = or :=, and the dump shows it as nil.
    if (keyword == Token::For && tok() == Token::Range) return new_range(nullptr, Token::Eof);

    // The caller's list is moved from, so stmt_or_null must not use it after the call. A null
    // pointer means that nothing has been read yet.
    std::vector<Expr*> lhs = lhs_in ? std::move(*lhs_in) : expr_list();

    // Compound assignment, ++, -- and send take exactly one expression on the left. A longer list
    // such as `x, y += 1` skips this block and ends in the error of the second switch.
    if (lhs.size() == 1 && tok() != Token::Assign && tok() != Token::Define) {
        Pos p = pos();
        Token t = tok();
        switch (t) {
        case Token::AddAssign: case Token::SubAssign: case Token::MulAssign:
        case Token::QuoAssign: case Token::RemAssign: case Token::AndAssign:
        case Token::OrAssign: case Token::XorAssign: case Token::ShlAssign:
        case Token::ShrAssign: case Token::AndNotAssign: {
            next();
            auto* a = make<AssignStmt>(p);
            a->tok = t;
            a->op = assign_op_binary(t);
            a->lhs = list(lhs);
            // One expression is read here, not a list. It is wrapped in a list of one so that `x
            // += 2` has the same shape as `x = 2`; a comma after it is left to stmt_list, which
            // reports it.
            std::vector<Expr*> rhs{expr()};
            a->rhs = list(rhs);
            return a;
        }
        case Token::Inc:
        case Token::Dec: {
            next();
            auto* s = make<IncDecStmt>(p);
            s->tok = t;
            s->x = lhs[0];
            return s;
        }
        case Token::Arrow: {
            auto* s = make<SendStmt>(p);
            next();
            s->chan = lhs[0];
            s->value = expr();
            return s;
        }
        default: {
            // The current token is already past the expression, so the position comes from the
            // expression itself.
            auto* s = make<ExprStmt>(lhs[0]->pos);
            s->x = lhs[0];
            return s;
        }
        }
    }

    switch (tok()) {
    case Token::Assign:
    case Token::Define: {
        Pos p = pos();
        Token t = tok();
        next();
        // Range can be recognized only after the operator, once the variables have been read as
        // ordinary expressions: `k, v = range m` arrives here with lhs holding k and v and t
        // holding =.
        if (keyword == Token::For && tok() == Token::Range) return new_range(&lhs, t);
        auto rhs = expr_list();
        auto* a = make<AssignStmt>(p);
        a->tok = t;
        a->lhs = list(lhs);
        a->rhs = list(rhs);
        return a;
    }
    default: {
        // Two or more expressions without = or := after them. The first one is kept as an
        // expression statement, so the caller gets a node instead of null and its statement list
        // goes on after the skipped text.
        syntax_error("expected := or = or comma");
        advance({Token::Semi, Token::Rbrace});
        auto* s = make<ExprStmt>(lhs[0]->pos);
        s->x = lhs[0];
        return s;
    }
    }
}

// RangeClause = [ ExpressionList "=" | IdentifierList ":=" ] "range" Expression .
RangeStmt* Parser::new_range(std::vector<Expr*>* lhs, Token t) {
    // The position set here is that of the range keyword; for_stmt later moves pos to the for
    // keyword and attaches the body, while the range field keeps this place.
    auto* r = make<RangeStmt>(pos());
    r->range = pos();
    next();  // range
    r->tok = t;
    if (lhs) {
        if (lhs->size() > 0) r->key = (*lhs)[0];
        if (lhs->size() > 1) r->value = (*lhs)[1];
        // The error points at the third variable. For `for a, b, c := range x` the node keeps a
        // and b, and c is dropped from the tree.
        if (lhs->size() > 2)
            error_at(start_pos((*lhs)[2]), "range clause permits at most two iteration variables");
    }
    r->x = expr();
    return r;
}

// LabeledStmt = Label ":" Statement .
Stmt* Parser::labeled_stmt_or_null(Name* label) {
    // The label has been read by stmt_or_null and the current token is the colon, so the
    // statement's position, and that of the error below, is the colon.
    auto* s = make<LabeledStmt>(pos());
    s->label = label;
    want(Token::Colon);
    if (tok() == Token::Rbrace) {
        // A label before "}" labels an empty statement.
        s->stmt = make<EmptyStmt>(pos());
        return s;
    }
    // Null comes back when the next token cannot start a statement, as in `L: case 1:`, or when
    // the nesting limit is hit. The null returned below then ends the enclosing stmt_list.
    s->stmt = stmt_or_null();
    if (s->stmt) return s;
    syntax_error_at(s->pos, "missing statement after label");
    return nullptr;
}

// Block = "{" StatementList "}" .
BlockStmt* Parser::block_stmt(std::string_view context) {
    // Returns a block even when the brace is missing. If the skip lands on } the block is empty;
    // otherwise the statements found there are read as its body. Callers that pass an empty
    // context have already seen the brace, so that text does not reach a message.
    auto* s = make<BlockStmt>(pos());
    if (!got(Token::Lbrace)) {
        syntax_error("expected { after " + std::string(context));
        advance({Token::Name, Token::Rbrace});
        s->rbrace = pos();
        if (got(Token::Rbrace)) return s;
    }
    s->stmts = list(stmt_list());
    s->rbrace = pos();
    want(Token::Rbrace);
    return s;
}

DeclStmt* Parser::decl_stmt() {
    // The keyword is consumed before append_group runs, because append_group looks at the current
    // token to tell `var (` from a single declaration. stmt_or_null calls this for var, const and
    // type, which leaves var for the default case.
    auto* s = make<DeclStmt>(pos());
    Token t = tok();
    next();
    std::vector<Decl*> decls;
    switch (t) {
    case Token::Const: {
        // Both variables live outside the lambda and are captured by reference, so they carry over
        // from one spec to the next. In `const ( A = iota; B )` A gets 0 and B gets 1, and B can
        // reuse the values recorded through last.
        ConstDecl* last = nullptr;
        uint32_t iota = 0;
        append_group(decls, [&](uint32_t g) { return const_decl(g, last, iota++); });
        break;
    }
    case Token::Type: append_group(decls, [&](uint32_t g) { return type_decl(g); }); break;
    default: append_group(decls, [&](uint32_t g) { return var_decl(g); }); break;
    }
    // The vector dies with this call; list copies its elements into the arena, where the tree can
    // keep them. The other statement nodes follow the same pattern.
    s->decls = list(decls);
    return s;
}

// ForStmt = "for" [ Condition | ForClause | RangeClause ] Block .
Stmt* Parser::for_stmt() {
    Pos p = pos();
    Header h = header(Token::For);
    if (h.range) {
        // new_range built this node while the header was being read, so what is left is to set its
        // position to the for keyword and add the body.
        h.range->pos = p;
        h.range->body = block_stmt("for clause");
        return h.range;
    }
    auto* s = make<ForStmt>(p);
    s->init = h.init;
    s->cond = h.cond;
    s->post = h.post;
    s->body = block_stmt("for clause");
    return s;
}

// The header of an if, for or switch statement, up to the "{".
Parser::Header Parser::header(Token keyword) {
    Header h;
    want(keyword);
    // `for {` and `switch {` are complete without a header. For `if {` an error is reported and a
    // BadExpr fills the condition.
    if (tok() == Token::Lbrace) {
        if (keyword == Token::If) {
            syntax_error("missing condition in if statement");
            h.cond = bad_expr();
        }
        return h;
    }
    // Every return below has to restore this value. A header can sit in a function literal inside
    // a larger expression, whose own nesting level must be intact afterwards.
    int outer = m_xnest;
    m_xnest = -1;  // T{ here starts the block, not a composite literal

    if (tok() != Token::Semi) {
        // accept potential varDecl but complain
        if (got(Token::Var)) {
            syntax_error("var declaration not allowed in " + std::string(token_text(keyword)) +
                         " initializer");
        }
        // Whether this is the init statement or the condition is not known yet; the token after it
        // decides. `if v := f(); v {` keeps it as init, `if a {` turns it into the condition
        // further down.
        h.init = simple_stmt(nullptr, keyword);
        if (auto* r = as<RangeStmt>(h.init)) {
            h.init = nullptr;
            h.range = r;
            m_xnest = outer;
            return h;
        }
    }

    // The semicolon's position and text are kept for the error messages after the done label. An
    // unknown semi_pos means that no semicolon was seen.
    Stmt* cond_stmt = nullptr;
    Pos semi_pos;
    std::string_view semi_lit;
    if (tok() != Token::Lbrace) {
        if (tok() == Token::Semi) {
            semi_pos = pos();
            semi_lit = m_s.lit;
            next();
        } else {
            // asking for a '{' rather than a ';' here leads to a better error message
            want(Token::Lbrace);
            if (tok() != Token::Lbrace) advance({Token::Lbrace, Token::Rbrace});
        }
        if (keyword == Token::For) {
            // `for i := 0; {` stops at the brace and is reported, while `for ; ; {` has a second
            // semicolon here and simply has no condition.
            if (tok() != Token::Semi) {
                if (tok() == Token::Lbrace) {
                    syntax_error("expected for loop condition");
                    goto done;
                }
                // Token::Eof instead of the keyword turns off the range clause, which may only
                // come first in the header.
                cond_stmt = simple_stmt(nullptr, Token::Eof);
            }
            want(Token::Semi);
            if (tok() != Token::Lbrace) {
                h.post = simple_stmt(nullptr, Token::Eof);
                if (auto* a = as<AssignStmt>(h.post); a && a->tok == Token::Define)
                    syntax_error_at(a->pos, "cannot declare in post statement of for loop");
            }
        } else if (tok() != Token::Lbrace) {
            cond_stmt = simple_stmt(nullptr, keyword);
        }
    } else {
        // No semicolon followed, so the one statement read is the condition, as in `for c {`, and
        // there is no init.
        cond_stmt = h.init;
        h.init = nullptr;
    }

done:
    if (!cond_stmt) {
        // for and switch may omit the condition, an if may not. The semicolon's text picks the
        // message: one written out means the condition is missing, while any other text, such as a
        // line break after `if x := f()`, means the { was expected there. Without a semicolon the
        // missing { has been reported above already.
        if (keyword == Token::If && semi_pos.known()) {
            if (semi_lit != "semicolon") {
                syntax_error_at(semi_pos, "unexpected " + std::string(semi_lit) +
                                              ", expected { after if clause");
            } else {
                syntax_error_at(semi_pos, "missing condition in if statement");
            }
            h.cond = make<BadExpr>(semi_pos);
        }
    } else if (auto* es = as<ExprStmt>(cond_stmt)) {
        // A type switch without a variable, `switch x.(type)`, also passes here: its guard is an
        // ordinary expression, and switch_stmt recognizes it in cond.
        h.cond = es->x;
    } else if (auto* a = as<AssignStmt>(cond_stmt);
               a && keyword == Token::Switch && a->tok == Token::Define && a->lhs.size() == 1 &&
               as<Name>(a->lhs[0]) && a->rhs.size() == 1 && as<TypeSwitchGuard>(a->rhs[0])) {
        // This is the one assignment accepted as a condition: one name, :=, and one type switch
        // guard. switch_stmt casts both sides without testing them and depends on these checks.
        h.cond_stmt = a;
    } else {
        // "if x := 0 {" instead of "if x := 0; x == 0 {", and the like.
        std::string str;
        // `if x = a + b {` is reported as "cannot use assignment x = (a + b) as value", and `if x
        // := 0 {` as "cannot use x := 0 as value". The condition stays null in both cases.
        if (a && a->tok == Token::Assign) {
            // Binary expressions are parenthesized to set the '=' apart.
            auto emphasize = [](const List<Expr*>& l) {
                std::string s;
                for (size_t i = 0; i < l.size(); i++) {
                    if (i) s += ", ";
                    s += expr_string(l[i]);
                }
                if (l.size() == 1 && as<BinaryExpr>(l[0])) return "(" + s + ")";
                return s;
            };
            str = "assignment " + emphasize(a->lhs) + " = " + emphasize(a->rhs);
        } else {
            str = expr_string(cond_stmt);
        }
        syntax_error_at(cond_stmt->pos, "cannot use " + str + " as value");
    }
    m_xnest = outer;
    return h;
}

// IfStmt = "if" [ SimpleStmt ";" ] Expression Block [ "else" ( IfStmt | Block ) ] .
IfStmt* Parser::if_stmt() {
    Nest nest(*this);  // else if chains recurse
    auto* s = make<IfStmt>(pos());
    // The guard has to be counted before this test. `else if` calls if_stmt directly and bypasses
    // the count in stmt_or_null, so each link must add its own level. Past the limit an empty node
    // is returned, not null.
    if (too_deep()) return s;
    Header h = header(Token::If);
    s->init = h.init;
    s->cond = h.cond;
    if (h.range) s->cond = make<BadExpr>(h.range->pos);
    s->then = block_stmt("if clause");
    if (got(Token::Else)) {
        switch (tok()) {
        case Token::If: s->else_ = if_stmt(); break;
        case Token::Lbrace: s->else_ = block_stmt(""); break;
        default:
            syntax_error("else must be followed by if or statement block");
            advance({Token::Name, Token::Rbrace});
        }
    }
    return s;
}

// ExprSwitchStmt = "switch" [ SimpleStmt ";" ] [ Expression ] "{" { ExprCaseClause } "}" .
// TypeSwitchStmt = "switch" [ SimpleStmt ";" ] TypeSwitchGuard "{" { TypeCaseClause } "}" .
Stmt* Parser::switch_stmt() {
    Pos p = pos();
    Header h = header(Token::Switch);
    if (!got(Token::Lbrace)) {
        syntax_error("missing { after switch clause");
        // Skipping to the first clause lets the loop below still read the cases after a broken
        // header.
        advance({Token::Case, Token::Default, Token::Rbrace});
    }
    std::vector<CaseClause*> clauses;
    while (tok() != Token::Eof && tok() != Token::Rbrace) clauses.push_back(case_clause());
    Pos rbrace = pos();
    want(Token::Rbrace);

    // `switch {}` has a null condition; as then yields null and the statement becomes a plain
    // SwitchStmt.
    TypeSwitchGuard* guard = as<TypeSwitchGuard>(h.cond);
    Name* lhs = nullptr;
    if (auto* a = as<AssignStmt>(h.cond_stmt)) {
        guard = static_cast<TypeSwitchGuard*>(a->rhs[0]);
        lhs = static_cast<Name*>(a->lhs[0]);
    }
    if (guard) {
        auto* s = make<TypeSwitchStmt>(p);
        s->init = h.init;
        s->lhs = lhs;
        s->guard = guard;
        s->clauses = list(clauses);
        s->rbrace = rbrace;
        return s;
    }
    auto* s = make<SwitchStmt>(p);
    s->init = h.init;
    s->tag = h.cond;
    if (h.range) s->tag = make<BadExpr>(h.range->pos);
    s->clauses = list(clauses);
    s->rbrace = rbrace;
    return s;
}

// SelectStmt = "select" "{" { CommClause } "}" .
SelectStmt* Parser::select_stmt() {
    auto* s = make<SelectStmt>(pos());
    want(Token::Select);
    if (!got(Token::Lbrace)) {
        syntax_error("missing { after select clause");
        advance({Token::Case, Token::Default, Token::Rbrace});
    }
    std::vector<CommClause*> clauses;
    while (tok() != Token::Eof && tok() != Token::Rbrace) clauses.push_back(comm_clause());
    s->clauses = list(clauses);
    s->rbrace = pos();
    want(Token::Rbrace);
    return s;
}

// ExprCaseClause = ( "case" ExpressionList | "default" ) ":" StatementList .
CaseClause* Parser::case_clause() {
    auto* c = make<CaseClause>(pos());
    switch (tok()) {
    case Token::Case:
        next();
        // Types are read by the same expression parser, so `case int, string:` in a type switch
        // needs no branch of its own.
        c->list = list(expr_list());
        break;
    case Token::Default:
        next();
        c->is_default = true;
        break;
    default:
        syntax_error("expected case or default or }");
        advance({Token::Colon, Token::Case, Token::Default, Token::Rbrace});
    }
    c->colon = pos();
    want(Token::Colon);
    // The list ends at the next case, default or } without consuming it, which is where the clause
    // loop of switch_stmt picks up.
    c->body = list(stmt_list());
    return c;
}

// CommClause = ( "case" ( SendStmt | RecvStmt ) | "default" ) ":" StatementList .
CommClause* Parser::comm_clause() {
    auto* c = make<CommClause>(pos());
    switch (tok()) {
    case Token::Case:
        next();
        // Any simple statement is taken here, not just a send or receive. A default clause leaves
        // comm null.
        c->comm = simple_stmt(nullptr, Token::Eof);
        break;
    case Token::Default: next(); break;
    default:
        syntax_error("expected case or default or }");
        advance({Token::Colon, Token::Case, Token::Default, Token::Rbrace});
    }
    c->colon = pos();
    want(Token::Colon);
    c->body = list(stmt_list());
    return c;
}

// GoStmt = "go" Expression . DeferStmt = "defer" Expression .
Stmt* Parser::call_stmt() {
    auto* s = make<CallStmt>(pos());
    s->tok = tok();
    next();
    // Outer parentheses are kept as nodes so that `go (f(x))` can be reported; the loop below then
    // strips them and f(x) still passes as a call. In `go (f)(x)` the outermost node is the call,
    // so there is no complaint.
    Expr* x = pexpr(nullptr, tok() == Token::Lparen);
    std::string word(token_text(s->tok));
    if (auto* px = as<ParenExpr>(x)) {
        error_at(px->pos, "expression in " + word + " must not be parenthesized");
        while (auto* q = as<ParenExpr>(x)) x = q->x;
    }
    if (!as<CallExpr>(x)) {
        error_at(start_pos(x), "expression in " + word + " must be function call");
    }
    s->call = x;
    return s;
}

// Statement, or null when the current token cannot start one.
Stmt* Parser::stmt_or_null() {
    Nest nest(*this);
    if (too_deep()) return nullptr;
    // Most statements start with a name; test that first.
    if (tok() == Token::Name) {
        // A label cannot be told from an expression until the colon shows up, so the whole list is
        // read first. Tokens cannot be put back, which is why simple_stmt accepts a list that has
        // already been read.
        auto lhs = expr_list();
        if (lhs.size() == 1 && tok() == Token::Colon) {
            if (auto* label = as<Name>(lhs[0])) return labeled_stmt_or_null(label);
        }
        return simple_stmt(&lhs, Token::Eof);
    }
    switch (tok()) {
    case Token::Var:
    case Token::Const:
    case Token::Type: return decl_stmt();
    case Token::Lbrace: return block_stmt("");
    case Token::Add: case Token::Sub: case Token::Mul: case Token::And: case Token::Xor:
    case Token::Not:
    case Token::Literal: case Token::Func: case Token::Lparen:
    case Token::Lbrack: case Token::Struct: case Token::Map: case Token::Chan:
    case Token::Interface:
    case Token::Arrow: return simple_stmt(nullptr, Token::Eof);
    case Token::For: return for_stmt();
    case Token::Switch: return switch_stmt();
    case Token::Select: return select_stmt();
    case Token::If: return if_stmt();
    case Token::Fallthrough: {
        auto* s = make<BranchStmt>(pos());
        s->tok = Token::Fallthrough;
        next();
        return s;
    }
    case Token::Break:
    case Token::Continue: {
        auto* s = make<BranchStmt>(pos());
        s->tok = tok();
        next();
        // Go inserts a semicolon when a line ends in break or continue, so a name on the next line
        // is not mistaken for the label. For goto below the label is required and name is called
        // without a test.
        if (tok() == Token::Name) s->label = name();
        return s;
    }
    case Token::Go:
    case Token::Defer: return call_stmt();
    case Token::Goto: {
        auto* s = make<BranchStmt>(pos());
        s->tok = Token::Goto;
        next();
        s->label = name();
        return s;
    }
    case Token::Return: {
        auto* s = make<ReturnStmt>(pos());
        next();
        if (tok() != Token::Semi && tok() != Token::Rbrace) s->results = list(expr_list());
        return s;
    }
    // The semicolon is not consumed here; stmt_list takes it as the separator after this empty
    // statement.
    case Token::Semi: return make<EmptyStmt>(pos());
    default: return nullptr;
    }
}

// StatementList = { Statement ";" } .
std::vector<Stmt*> Parser::stmt_list() {
    std::vector<Stmt*> l;
    // The stop token is left for the caller: blocks and switches want }, clauses loop on case and
    // default.
    while (tok() != Token::Eof && tok() != Token::Rbrace && tok() != Token::Case &&
           tok() != Token::Default) {
        Stmt* s = stmt_or_null();
        // Nothing is reported here for a token that cannot start a statement; the caller's own
        // want for } complains about it.
        if (!s) break;
        l.push_back(s);
        // ";" is optional before "}"
        if (!got(Token::Semi) && tok() != Token::Rbrace) {
            syntax_error("at end of statement");
            advance({Token::Semi, Token::Rbrace, Token::Case, Token::Default});
            got(Token::Semi);  // avoid a spurious empty statement
        }
    }
    return l;
}

}  // namespace goi::syntax
