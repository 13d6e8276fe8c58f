// The Go parser, first half: the file, declarations, types and expressions.
// Recursive descent with one token of lookahead. After an error the parser
// skips to a token that can follow the broken production (advance) and goes
// on; errors are filtered as the Go compiler does (one syntax error per line,
// nothing after an error at end of file). Statements are in parser_stmt.cpp.
#include "interp/syntax/parser.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "interp/syntax/parser_impl.h"

namespace goi::syntax {

namespace {

// Copies the source into the arena with a zero byte after it, so scanning does not depend on the
// caller's buffer. The scanner is given the size without that extra byte. An empty view may have a
// null data pointer, which memcpy must not get, hence the test.
const char* copy_source(Arena& arena, std::string_view source) {
    char* p = static_cast<char*>(arena.allocate(source.size() + 1, 1));
    if (!source.empty()) std::memcpy(p, source.data(), source.size());
    p[source.size()] = 0;
    return p;
}

}  // namespace

// The wording of a token in messages. Punctuation that is hard to spot in a sentence is spelled
// out, so want(Token::Semi) reports "expected semicolon or newline" and a stray else shows as
// "keyword else".
std::string tokstring(Token t) {
    if (t == Token::Comma) return "comma";
    if (t == Token::Semi) return "semicolon or newline";
    std::string s(token_text(t));
    if (is_keyword(t)) return "keyword " + s;
    return s;
}

namespace {

Expr* unparen(Expr* x) {
    while (auto* p = as<ParenExpr>(x)) x = p->x;
    return x;
}

// Whether x contains syntax that can only be a type, which lets extract_name tell a constraint
// from an array length. In "P *[]int" the slice type settles it; in "P *C" the C is a plain name
// that could be a constant, so the answer is false. For a binary expression one such side is
// enough, since the other must then be a type too.
bool is_type_elem(const Expr* x) {
    switch (x->kind) {
    case NodeKind::ArrayType:
    case NodeKind::StructType:
    case NodeKind::FuncType:
    case NodeKind::InterfaceType:
    case NodeKind::SliceType:
    case NodeKind::MapType:
    case NodeKind::ChanType: return true;
    case NodeKind::UnaryExpr: {
        auto* u = static_cast<const UnaryExpr*>(x);
        return u->op == Token::Tilde || is_type_elem(u->x);
    }
    case NodeKind::StarExpr: return is_type_elem(static_cast<const StarExpr*>(x)->x);
    case NodeKind::BinaryExpr: {
        auto* b = static_cast<const BinaryExpr*>(x);
        return is_type_elem(b->x) || is_type_elem(b->y);
    }
    case NodeKind::ParenExpr: return is_type_elem(static_cast<const ParenExpr*>(x)->x);
    default: return false;
    }
}

// Whether x is certainly a value (so x{...} cannot be a composite literal).
bool is_value(const Expr* x) {
    switch (x->kind) {
    case NodeKind::BasicLit:
    case NodeKind::CompositeLit:
    case NodeKind::FuncLit:
    case NodeKind::SliceExpr:
    case NodeKind::AssertExpr:
    case NodeKind::TypeSwitchGuard:
    case NodeKind::CallExpr:
    case NodeKind::UnaryExpr:
    case NodeKind::BinaryExpr: return true;
    case NodeKind::ParenExpr: return is_value(static_cast<const ParenExpr*>(x)->x);
    case NodeKind::IndexExpr: {
        auto* ix = static_cast<const IndexExpr*>(x);
        // A value as operand or among the indices makes this ordinary indexing: a[1] is a value.
        // T[int] is not, because int parses as a mere Name, so T[int]{...} can still be a
        // composite literal.
        if (is_value(ix->x)) return true;
        for (auto* i : ix->indices)
            if (is_value(i)) return true;
        return false;
    }
    default: return false;
    }
}

}  // namespace

// The file name is copied into the arena because the File node keeps it. The scanner is handed
// this parser and the directive list, which it fills while tokens are read. No token has been read
// yet; file() does that first.
Parser::Parser(Arena& arena, std::string_view filename, std::string_view source,
               Diagnostics& diags)
    : m_arena(arena),
      m_filename(arena.copy(filename)),
      m_diags(diags),
      m_s(copy_source(arena, source), source.size(), *this, &m_directives) {}

// Returns a File on every path, also after errors, since file() ends each path with finish(). The
// Parser is gone on return, but the nodes were made in the caller's arena, which must outlive the
// tree.
File* parse_file(Arena& arena, std::string_view filename, std::string_view source,
                 Diagnostics& diags) {
    // diags may already hold entries of other files. Remembering its size limits the sort to what
    // this parse adds.
    size_t first = diags.size();
    Parser p(arena, filename, source, diags);
    File* f = p.file();
    // Report in source order, as the Go compiler does.
    diags.sort_from(first);
    return f;
}

// ---------------------------------------------------------------------------
// Errors

void Parser::error(Pos pos, std::string message) {
    // The message prefix picks the filter: syntax errors are limited by line alone, other errors
    // by line and text. A caller that changes the prefix therefore also changes which errors are
    // dropped.
    bool syntax = message.starts_with("syntax error");
    if (syntax) {
        if (m_last_syntax_line == pos.line) return;
        m_last_syntax_line = pos.line;
    } else {
        // Two different messages on one line both get through; only a repeat of the last one is
        // dropped.
        if (m_last_other_line == pos.line && m_last_other_msg == message) return;
        m_last_other_line = pos.line;
        m_last_other_msg = message;
    }
    // Counts reported errors, not dropped ones. file() reads it to stop after a bad package
    // clause, syntax_error_at to silence errors at the end, and func_body to decide on the branch
    // checks.
    m_errors++;
    Position r = resolve_pos(pos);
    // The mapped position is what the user sees; the raw one goes along with it. The filters above
    // compare raw lines too, so two source lines that //line directives map to the same number
    // still get an error each.
    m_diags.add(r.filename, Pos{r.line, r.col}, std::move(message), pos);
}

// A semicolon is described by the scanner's text, because an automatic one should not be called a
// semicolon: the user sees "unexpected newline". Names and literals show their spelling so the
// message points at something visible in the source.
std::string Parser::token_description() const {
    switch (tok()) {
    case Token::Name: return "name " + std::string(m_s.lit);
    case Token::Semi: return std::string(m_s.lit);
    case Token::Literal: return "literal " + std::string(m_s.lit);
    default: return tokstring(tok());
    }
}

// Messages starting with "in ", "at " or "after " describe where the
// unexpected token is; "expected ..." what should have come; any other
// message stands alone.
void Parser::syntax_error_at(Pos at, std::string msg) {
    if (tok() == Token::Eof && m_errors > 0) return;  // meaningless follow-on error
    // The lead-in decides how the text joins the token. "in argument list" follows it after a
    // space, "expected expression" after a comma, so at a closing brace the latter becomes "syntax
    // error: unexpected }, expected expression".
    if (msg.starts_with("in ") || msg.starts_with("at ") || msg.starts_with("after ")) {
        msg = " " + msg;
    } else if (msg.starts_with("expected ")) {
        msg = ", " + msg;
    } else if (!msg.empty()) {
        error(at, "syntax error: " + msg);
        return;
    }
    error(at, "syntax error: unexpected " + token_description() + msg);
}

// Returns nothing, so callers go on as if t had been there, whatever token follows. Use got()
// where a missing token should change the path taken.
void Parser::want(Token t) {
    if (!got(t)) {
        syntax_error("expected " + tokstring(t));
        advance_one();
    }
}

// Like got(Token::Assign) but also takes ":=" (reporting it).
bool Parser::got_assign() {
    // A ":=" counts as "=" after the report, so the expressions behind it are still parsed and
    // land in the tree.
    switch (tok()) {
    case Token::Define: syntax_error("expected ="); [[fallthrough]];
    case Token::Assign: next(); return true;
    default: return false;
    }
}

bool Parser::too_deep() {
    if (m_depth <= kMaxNesting) return false;
    // The first call that finds the limit passed reports it and reads to the end of the file. That
    // stops the loops of the callers on the way out, and their own complaints are dropped as
    // errors at end of file. Later calls find Eof and just return true.
    if (tok() != Token::Eof) {
        error_at(pos(), "syntax error: nesting too deep");
        while (tok() != Token::Eof) next();
    }
    return true;
}

// Skips tokens up to one in follow (or, inside a function, one that starts
// a statement). With an empty follow list it skips exactly one token.
void Parser::advance(std::initializer_list<Token> follow) {
    if (follow.size() == 0) {
        if (tok() != Token::Eof) next();
        return;
    }
    bool set[size_t(Token::Count)] = {};
    set[size_t(Token::Eof)] = true;  // never skip past the end
    // Inside a function a statement keyword is a good place to resume, so one broken statement
    // does not swallow the next. At the top level these tokens are left out unless the caller
    // lists them.
    if (m_fnest > 0) {
        for (Token t : {Token::Break, Token::Const, Token::Continue, Token::Defer,
                        Token::Fallthrough, Token::For, Token::Go, Token::Goto, Token::If,
                        Token::Return, Token::Select, Token::Switch, Token::Type, Token::Var})
            set[size_t(t)] = true;
    }
    // The current token is tested first, so nothing is skipped when it is already in the set. For
    // "x := )" the operand error stops at the ) itself; the caller has to consume it or it is met
    // again.
    for (Token t : follow) set[size_t(t)] = true;
    while (!set[size_t(tok())]) next();
}

// ---------------------------------------------------------------------------
// Files and declarations

// SourceFile = PackageClause ";" { ImportDecl ";" } { TopLevelDecl ";" } .
File* Parser::file() {
    // Loads the first token. Every parsing method expects tok() to be the first token of its
    // construct, and leaves it at the first token after.
    next();
    File* f = make<File>(pos());
    f->filename = m_filename;
    std::vector<Decl*> decls;

    auto finish = [&]() {
        f->decls = list(decls);
        f->directives = list(m_directives);
        // Directives are turned into bases lazily, when a position is resolved. Those read since
        // the last error are still waiting, so they must be handled before the bases are copied
        // into the tree.
        update_line_bases();
        f->line_bases = list(m_line_bases);
        f->eof = m_s.here();
        // Sort diagnostics of this file by position (the scanner reports some
        // at a literal's start after later tokens were read).
        return f;
    };

    Pos package_pos = pos();
    if (!got(Token::Package)) {
        // Without a package clause nothing else is parsed, so a file that is not Go gives this one
        // parser error and no flood of others.
        syntax_error("package statement must be first");
        return finish();
    }
    // Only directives before the package keyword can be the build constraint, and the first match
    // is taken. The loop may stop at the first later one because the list is in reading order.
    for (const Directive& d : m_directives) {
        if (package_pos < d.pos) break;
        // The bare prefix is 10 characters long. The next character must be a blank or absent, so
        // "//go:builder" does not match, and the size test comes first to keep index 10 in range.
        if (d.text.starts_with("//go:build") &&
            (d.text.size() == 10 || d.text[10] == ' ' || d.text[10] == '\t')) {
            f->build = d.text;
            break;
        }
    }
    f->package_name = name();
    want(Token::Semi);
    if (m_errors > 0) return finish();

    // Starting with Import lets the leading imports pass. A late import is reported when the
    // declaration before it was something else; prev then becomes Import, so a run of late imports
    // gives one error.
    Token prev = Token::Import;
    while (tok() != Token::Eof) {
        if (tok() == Token::Import && prev != Token::Import)
            syntax_error("imports must appear before other declarations");
        prev = tok();
        switch (tok()) {
        case Token::Import:
            next();
            append_group(decls, [&](uint32_t g) { return import_decl(g); });
            break;
        case Token::Const: {
            next();
            // Both variables are new for each const keyword, so iota restarts at 0. In "const (A =
            // iota; B; C)" the specs get 0, 1 and 2, and B and C both refer back to the
            // declaration of A.
            ConstDecl* last = nullptr;
            uint32_t iota = 0;
            append_group(decls, [&](uint32_t g) { return const_decl(g, last, iota++); });
            break;
        }
        case Token::Type:
            next();
            append_group(decls, [&](uint32_t g) { return type_decl(g); });
            break;
        case Token::Var:
            next();
            append_group(decls, [&](uint32_t g) { return var_decl(g); });
            break;
        case Token::Func:
            next();
            if (FuncDecl* d = func_decl_or_null()) decls.push_back(d);
            break;
        default: {
            // In "func f()" followed by "{" on the next line, the newline ended the declaration
            // and left a FuncDecl without a body as the last entry. That is the sign that the
            // brace was meant to open it, which earns the more helpful message.
            auto* fd = decls.empty() ? nullptr : as<FuncDecl>(decls.back());
            if (tok() == Token::Lbrace && fd && !fd->body) {
                syntax_error("unexpected semicolon or newline before {");
            } else {
                syntax_error("non-declaration statement outside function body");
            }
            // The current token is none of those listed, or another case would have taken it, so
            // this moves forward. The continue skips the separator check, because the next token
            // now starts a declaration or is the end.
            advance({Token::Import, Token::Const, Token::Type, Token::Var, Token::Func});
            continue;
        }
        }
        if (tok() != Token::Eof && !got(Token::Semi)) {
            syntax_error("after top level declaration");
            advance({Token::Import, Token::Const, Token::Type, Token::Var, Token::Func});
        }
    }
    return finish();
}

// ImportSpec = [ "." | PackageName ] ImportPath .
Decl* Parser::import_decl(uint32_t group) {
    auto* d = make<ImportDecl>(pos());
    d->group = group;
    if (tok() == Token::Name) {
        d->local_name = name();
    } else if (tok() == Token::Dot) {
        // The dot is stored as a name, so a null local_name means that the import gave none.
        d->local_name = new_name(pos(), ".");
        next();
    }
    d->path = oliteral();
    if (!d->path) {
        syntax_error("missing import path");
        advance({Token::Semi, Token::Rparen});
        return d;
    }
    if (!d->path->bad && d->path->lit_kind != LitKind::String) {
        // oliteral() has already read past the path, so the error names the literal's own
        // position. Setting bad keeps later code from decoding a number as a string, and a path
        // the scanner marked bad gets no second message here.
        syntax_error_at(d->path->pos, "import path must be a string");
        d->path->bad = true;
    }
    return d;
}

// ConstSpec = IdentifierList [ [ Type ] "=" ExpressionList ] .
Decl* Parser::const_decl(uint32_t group, ConstDecl*& last_with_values, uint32_t iota) {
    auto* d = make<ConstDecl>(pos());
    d->group = group;
    d->iota = iota;
    d->names = list(name_list(name()));
    if (tok() != Token::Eof && tok() != Token::Semi && tok() != Token::Rparen) {
        d->type = type_or_null();
        if (got_assign()) d->values = list(expr_list());
    }
    // A spec with a type or values becomes the source for the ones after it. A bare name in a
    // group points to the latest such spec through implicit_from, which stays null if there is
    // none yet. Outside a group nothing is carried over.
    if (!d->values.empty() || d->type) {
        last_with_values = d;
    } else if (group) {
        d->implicit_from = last_with_values;
    }
    return d;
}

// TypeSpec = identifier [ TypeParams ] [ "=" ] Type .
Decl* Parser::type_decl(uint32_t group) {
    auto* d = make<TypeDecl>(pos());
    d->group = group;
    d->name = name();
    if (tok() == Token::Lbrack) {
        // An array or slice type, or a type parameter list.
        Pos lbrack = pos();
        next();
        if (tok() == Token::Name) {
            Expr* x = name();
            // A name followed by "[" must not go through pexpr, which would read "P []int" as an
            // index of P. Left alone, P comes back from extract_name without a constraint, and
            // since the token is not "]" the parameter list takes over.
            if (tok() != Token::Lbrack) {
                m_xnest++;
                // The name is already read, so it is passed on as the finished first operand and
                // the rest of the expression is parsed around it.
                x = binary_expr(pexpr(x, false), 0);
                m_xnest--;
            }
            // Split x into a parameter name and its constraint if it can be;
            // "[N]" alone tilts towards an array, a following comma towards
            // a parameter list.
            Name* pname = nullptr;
            Expr* ptype = nullptr;
            // A comma cannot follow an array length. It therefore makes extract_name accept "P *C"
            // as a parameter, where "[P *C]" without a comma is an array of length P*C.
            bool force = tok() == Token::Comma;
            std::tie(pname, ptype) = extract_name(x, force);
            // "[N]" gives a name, no constraint and a "]", so it is an array length. "[P any]"
            // also gives a bare name, but the next token is any, so it is a parameter. The name
            // and constraint read so far are handed to param_list, as the scanner cannot go back.
            if (pname && (ptype || tok() != Token::Rbrack)) {
                d->tparams = list(param_list(pname, ptype, Token::Rbrack, true, false));
                d->alias = got_assign();
                d->type = type_or_null();
            } else {
                d->type = array_type(lbrack, x);
            }
        } else if (tok() == Token::Rbrack) {
            next();
            auto* t = make<SliceType>(lbrack);
            t->elem = type_();
            d->type = t;
        } else {
            d->type = array_type(lbrack, nullptr);
        }
    } else {
        d->alias = got_assign();
        d->type = type_or_null();
    }
    if (!d->type) {
        d->type = bad_expr();
        syntax_error("in type declaration");
        advance({Token::Semi, Token::Rparen});
    }
    return d;
}

// Splits a type parameter candidate x into a name and its constraint
// (P *C, P ~int | string, P(C)); {null, x} when x is no such pair.
std::pair<Name*, Expr*> Parser::extract_name(Expr* e, bool force) {
    if (auto* n = as<Name>(e)) return {n, nullptr};
    if (auto* b = as<BinaryExpr>(e)) {
        if (b->op == Token::Mul) {
            if (auto* n = as<Name>(b->x); n && (force || is_type_elem(b->y))) {
                auto* s = make<StarExpr>(b->pos);
                s->x = b->y;
                return {n, s};
            }
        } else if (b->op == Token::Or) {
            // "P *A | ~int" arrives as (P*A) | (~int). The tilde on the right proves a type, so
            // the left side is split with force into P and *A, and the union is rebuilt as *A |
            // ~int. Without the force, *A alone would look like a product.
            auto [n, lhs] = extract_name(b->x, force || is_type_elem(b->y));
            if (n && lhs) {
                auto* c = make<BinaryExpr>(b->pos);
                c->op = Token::Or;
                c->x = lhs;
                c->y = b->y;
                return {n, c};
            }
        }
    } else if (auto* c = as<CallExpr>(e)) {
        if (auto* n = as<Name>(c->fun)) {
            if (c->args.size() == 1 && !c->has_dots && (force || is_type_elem(c->args[0])))
                return {n, unparen(c->args[0])};
        }
    }
    return {nullptr, e};
}

// VarSpec = IdentifierList ( Type [ "=" ExpressionList ] | "=" ExpressionList ) .
Decl* Parser::var_decl(uint32_t group) {
    auto* d = make<VarDecl>(pos());
    d->group = group;
    d->names = list(name_list(name()));
    // An "=" right after the names means the type is inferred and stays null. Otherwise a type is
    // required, and type_() reports its absence and puts a placeholder there.
    if (got_assign()) {
        d->values = list(expr_list());
    } else {
        d->type = type_();
        if (got_assign()) d->values = list(expr_list());
    }
    return d;
}

// FunctionDecl = "func" FunctionName [ TypeParams ] ( Function | Signature ) .
// MethodDecl   = "func" Receiver MethodName ( Function | Signature ) .
FuncDecl* Parser::func_decl_or_null() {
    auto* f = make<FuncDecl>(pos());
    bool has_recv = tok() == Token::Lparen;
    if (got(Token::Lparen)) {
        auto rcvr = param_list(nullptr, nullptr, Token::Rparen, false, false);
        // Receiver errors are reported at the token after the ")", so "func () f() {}" complains
        // at column 9, where f stands. Parsing goes on in both cases: with several receivers the
        // first is kept, with none the declaration is treated as a function.
        Pos rpos = pos();
        if (rcvr.empty()) {
            error_at(rpos, "method has no receiver");
        } else {
            if (rcvr.size() > 1) error_at(rpos, "method has multiple receivers");
            f->recv = rcvr[0];
        }
    }
    if (tok() == Token::Name) {
        f->name = name();
        std::vector<Field*> tparams;
        f->type = func_type(f->recv ? "method" : "", &tparams);
        f->tparams = list(tparams);
    } else {
        // A placeholder name and an empty signature keep the name and type of a FuncDecl non-null.
        // Stopping at "{" lets the body still be parsed, so errors inside it are found in the same
        // run.
        f->name = new_name(pos(), "_");
        f->type = make<FuncType>(pos());
        syntax_error(has_recv ? "expected name" : "expected name or (");
        advance({Token::Lbrace, Token::Semi});
    }
    if (tok() == Token::Lbrace) f->body = func_body();
    return f;
}

BlockStmt* Parser::func_body() {
    // While this is above zero, advance() also stops at statement keywords. It is a count and not
    // a flag, since function literals nest and leaving an inner one must not end the outer
    // function.
    m_fnest++;
    int xnest = m_xnest;
    // Composite literal rules depend on the surrounding expression or statement header, and a new
    // body must not inherit them. With 0, "T{...}" is allowed at the start of the body; the old
    // value comes back once the block is read.
    m_xnest = 0;
    uint32_t errors = m_errors;
    BlockStmt* body = block_stmt("");
    m_xnest = xnest;
    m_fnest--;
    // Branch checks only for bodies that parsed cleanly.
    // Their findings do not count as parse errors (an enclosing body is
    // still checked), as in the Go compiler.
    if (errors == m_errors) {
        check_branches(body, *this);
        m_errors = errors;
    }
    return body;
}

// ---------------------------------------------------------------------------
// Expressions

Expr* Parser::expr() { return binary_expr(nullptr, 0); }

// Expression = UnaryExpr | Expression binary_op Expression .
Expr* Parser::binary_expr(Expr* x, int prec) {
    if (!x) x = unary_expr();
    // A chain a + b + c builds a left-deep tree. Generated code has long
    // ones (thousands of string pieces), so they get a limit of their own.
    int chain = 0;
    for (;;) {
        int tprec = token_precedence(tok());
        // An operator that binds no tighter than prec is left to the caller. In a + b * c the
        // inner call for b sees a higher precedence and takes c along. In a - b - c it meets an
        // equal one and returns, so the loop builds (a - b) - c.
        if (tprec <= prec) return x;
        if (++chain > kMaxChain) {
            m_depth += kMaxNesting;
            bool deep = too_deep();
            m_depth -= kMaxNesting;
            if (deep) return x;
        }
        auto* b = make<BinaryExpr>(pos());
        b->op = tok();
        next();
        b->x = x;
        b->y = binary_expr(nullptr, tprec);
        x = b;
    }
}

// UnaryExpr = PrimaryExpr | unary_op UnaryExpr .
Expr* Parser::unary_expr() {
    // Each prefix operator calls this method again, so a long run like "----x" would otherwise
    // grow the stack with the input. The nesting limit turns it into one error and a placeholder
    // expression.
    Nest nest(*this);
    if (too_deep()) return bad_expr();
    switch (tok()) {
    case Token::Mul: {
        auto* s = make<StarExpr>(pos());
        next();
        s->x = unary_expr();
        return s;
    }
    case Token::Add:
    case Token::Sub:
    case Token::Not:
    case Token::Xor:
    // A constraint can pass through here: in a type declaration "P *A | ~int" is read as an
    // expression before extract_name takes it apart.
    case Token::Tilde:
    case Token::And: {
        auto* u = make<UnaryExpr>(pos());
        u->op = tok();
        next();
        u->x = unary_expr();
        // &(T{...}) is the same as &T{...}.
        if (u->op == Token::And) u->x = unparen(u->x);
        return u;
    }
    case Token::Arrow: {
        Pos p = pos();
        next();
        // <-x is a receive, unless x is a channel type: then <-chan T.
        Expr* x = unary_expr();
        if (auto* c = as<ChanType>(x)) {
            // <-(chan T) => (<-chan T); <-(chan<- T) is an error.
            ChanDir dir = ChanDir::Send;
            Expr* t = c;
            // The operand was parsed as if the arrow stood apart, so the directions must be
            // regrouped. "<-chan<- chan int" arrives as a send channel of chan int. The first
            // round makes the outer channel receiving and goes on, as its old direction was send;
            // the second makes the inner one receiving and stops. The result is a receive channel
            // of <-chan int.
            while (dir == ChanDir::Send) {
                auto* ct = as<ChanType>(t);
                if (!ct) break;
                dir = ct->dir;
                if (dir == ChanDir::Recv) {
                    syntax_error("unexpected <-, expected chan");
                }
                ct->dir = ChanDir::Recv;
                t = ct->elem;
            }
            // Still Send means that an arrow was taken from the last channel and no channel type
            // followed to use it, as in "<-(chan<- int)".
            if (dir == ChanDir::Send) {
                syntax_error("unexpected " + expr_string(t) + ", expected chan");
            }
            // The type now starts at the arrow and not at the chan keyword.
            c->pos = p;
            return c;
        }
        auto* u = make<UnaryExpr>(p);
        u->op = Token::Arrow;
        u->x = x;
        return u;
    }
    default: return pexpr(nullptr, true);
    }
}

// Operand = Literal | OperandName [ TypeArgs ] | "(" Expression ")" .
Expr* Parser::operand(bool keep_parens) {
    switch (tok()) {
    case Token::Name: return name();
    case Token::Literal: return oliteral();
    case Token::Lparen: {
        Pos p = pos();
        next();
        // Inside parentheses a brace cannot be the start of a statement's block, so raising this
        // allows "if (x == T{1}) {".
        m_xnest++;
        Expr* x = expr();
        m_xnest--;
        want(Token::Rparen);
        // Keep the parentheses of (T){...} so the error can be reported.
        if (tok() == Token::Lbrace) keep_parens = true;
        if (keep_parens) {
            auto* px = make<ParenExpr>(p);
            px->x = x;
            return px;
        }
        return x;
    }
    case Token::Func: {
        Pos p = pos();
        next();
        FuncType* ft = func_type("function type", nullptr);  // at its ( as in Go
        if (tok() == Token::Lbrace) {
            m_xnest++;
            auto* f = make<FuncLit>(p);
            f->type = ft;
            f->body = func_body();
            m_xnest--;
            return f;
        }
        return ft;
    }
    case Token::Lbrack:
    case Token::Chan:
    case Token::Map:
    case Token::Struct:
    case Token::Interface: return type_();
    default: {
        // Callers use the result without a null check, so a placeholder stands in. The closing
        // brackets are not skipped, which lets an enclosing list or parenthesis still find its
        // end.
        Expr* x = bad_expr();
        syntax_error("expected expression");
        advance({Token::Rparen, Token::Rbrack, Token::Rbrace});
        return x;
    }
    }
}

// PrimaryExpr = Operand | Conversion | PrimaryExpr Selector |
//               PrimaryExpr Index | PrimaryExpr Slice |
//               PrimaryExpr TypeAssertion | PrimaryExpr Arguments .
Expr* Parser::pexpr(Expr* x, bool keep_parens) {
    if (!x) x = operand(keep_parens);
    int chain = 0;  // x.a.b(c)[d] builds a left-deep tree: count it as depth
    for (;;) {
        Pos p = pos();
        // A long chain such as a.b().b() recurses nowhere while it is parsed, but the tree gets
        // one level deeper per step. Its length is added to the current depth just for the check
        // and then taken off again.
        if (++chain + m_depth > kMaxNesting) {
            m_depth += chain;
            bool deep = too_deep();
            m_depth -= chain;
            if (deep) return x;
        }
        switch (tok()) {
        case Token::Dot:
            next();
            if (tok() == Token::Name) {
                auto* s = make<SelectorExpr>(p);
                s->x = x;
                s->sel = name();
                x = s;
            } else if (tok() == Token::Lparen) {
                next();
                if (got(Token::Type)) {
                    auto* g = make<TypeSwitchGuard>(p);
                    g->x = x;
                    x = g;
                } else {
                    auto* a = make<AssertExpr>(p);
                    a->x = x;
                    a->type = type_();
                    x = a;
                }
                want(Token::Rparen);
            } else {
                syntax_error("expected name or (");
                advance({Token::Semi, Token::Rparen});
            }
            break;

        case Token::Lbrack: {
            next();
            Expr* i = nullptr;
            // "a[:j]" starts with a colon and leaves i null. Otherwise one list is read for every
            // form: "a[i]" ends at "]" and "T[K, V]" sets comma, and both become an IndexExpr. In
            // "a[i:j]" the single element becomes the lower bound.
            if (tok() != Token::Colon) {
                bool comma = false;
                std::vector<Expr*> idx;
                if (tok() == Token::Rbrack) {
                    // An empty index, slice or instantiation: accept, complain.
                    syntax_error("expected operand");
                    idx.push_back(bad_expr());
                } else {
                    idx = type_list(&comma);
                }
                if (comma || tok() == Token::Rbrack) {
                    want(Token::Rbrack);
                    auto* ix = make<IndexExpr>(p);
                    ix->x = x;
                    ix->indices = list(idx);
                    x = ix;
                    break;
                }
                i = idx[0];
            }
            // x[i:...
            if (!got(Token::Colon)) {
                syntax_error("expected comma, : or ]");
                advance({Token::Comma, Token::Colon, Token::Rbrack});
            }
            m_xnest++;
            auto* s = make<SliceExpr>(p);
            s->x = x;
            s->index[0] = i;
            if (tok() != Token::Colon && tok() != Token::Rbrack) s->index[1] = expr();
            if (tok() == Token::Colon) {
                s->full = true;
                // A second colon makes the slice full, and both later bounds are then filled in
                // even when absent. "a[1::3]" is reported at the second colon, "a[1:2:]" at the
                // "]". Code that sees full set can read index[1] and index[2] without a null
                // check.
                if (!s->index[1]) {
                    error_at(pos(), "middle index required in 3-index slice");
                    s->index[1] = bad_expr();
                }
                next();
                if (tok() != Token::Rbrack) {
                    s->index[2] = expr();
                } else {
                    error_at(pos(), "final index required in 3-index slice");
                    s->index[2] = bad_expr();
                }
            }
            m_xnest--;
            want(Token::Rbrack);
            x = s;
            break;
        }

        case Token::Lparen: {
            auto* c = make<CallExpr>(p);
            next();
            c->fun = x;
            bool dots = false;
            c->args = list(arg_list(&dots, &c->rparen));
            c->has_dots = dots;
            x = c;
            break;
        }

        case Token::Lbrace: {
            // Operand may have returned a parenthesized complit type; accept
            // it but complain.
            Expr* t = unparen(x);
            bool ok = false;
            // After a plain or qualified name a brace is ambiguous: in "if x == T {" it opens the
            // block. m_xnest tells whether such a literal is allowed here; a negative value means
            // it is not. Types like []int or a struct type cannot end a condition, so their brace
            // is taken without asking.
            switch (t->kind) {
            case NodeKind::Name:
            case NodeKind::SelectorExpr: ok = m_xnest >= 0; break;
            case NodeKind::IndexExpr: ok = m_xnest >= 0 && !is_value(t); break;
            case NodeKind::ArrayType:
            case NodeKind::SliceType:
            case NodeKind::StructType:
            case NodeKind::MapType: ok = true; break;
            default: break;
            }
            // The brace stays unread, so the caller can use it as the start of a block.
            if (!ok) return x;
            if (t != x) syntax_error("cannot parenthesize type in composite literal");
            CompositeLit* n = complitexpr();
            n->type = x;
            x = n;
            break;
        }

        default: return x;
        }
    }
}

// Element = Expression | LiteralValue .
Expr* Parser::bare_complitexpr() {
    if (tok() == Token::Lbrace) return complitexpr();  // elided type
    return expr();
}

// LiteralValue = "{" [ ElementList [ "," ] ] "}" .
CompositeLit* Parser::complitexpr() {
    Nest nest(*this);
    auto* x = make<CompositeLit>(pos());
    // At the nesting limit the literal comes back without elements. Its type is null here in
    // either case: pexpr sets it afterwards, and for an element with an elided type it stays null.
    if (too_deep()) return x;
    m_xnest++;
    want(Token::Lbrace);
    std::vector<Expr*> elems;
    x->rbrace = list("composite literal", Token::Comma, Token::Rbrace, [&]() {
        Expr* e = bare_complitexpr();
        if (tok() == Token::Colon) {
            auto* kv = make<KeyValueExpr>(pos());
            next();
            kv->key = e;
            kv->value = bare_complitexpr();
            e = kv;
            // Counts the elements written with a key. {1: a, b} has two elements and one key, so
            // comparing nkeys with the size shows whether a literal is keyed, plain or mixed.
            x->nkeys++;
        }
        elems.push_back(e);
        return false;
    });
    x->elems = list(elems);
    m_xnest--;
    return x;
}

// ---------------------------------------------------------------------------
// Types

Expr* Parser::type_() {
    // The form for places where a type must stand: it reports a missing one and returns a
    // placeholder instead of null. Where a type may be absent, as in a function result, callers
    // use type_or_null and decide for themselves.
    Expr* t = type_or_null();
    if (!t) {
        t = bad_expr();
        syntax_error("expected type");
        advance({Token::Comma, Token::Colon, Token::Semi, Token::Rparen, Token::Rbrack,
                 Token::Rbrace});
    }
    return t;
}

// Type = TypeName [ TypeArgs ] | TypeLit | "(" Type ")" .
Expr* Parser::type_or_null() {
    Nest nest(*this);
    if (too_deep()) return bad_expr();
    Pos p = pos();
    switch (tok()) {
    case Token::Mul: {
        next();
        auto* s = make<StarExpr>(p);
        s->x = type_();
        return s;
    }
    case Token::Arrow: {
        next();
        want(Token::Chan);
        auto* c = make<ChanType>(p);
        c->dir = ChanDir::Recv;
        c->elem = chan_elem();
        return c;
    }
    case Token::Func: {
        next();
        return func_type("function type", nullptr);  // at its (
    }
    case Token::Lbrack: {
        next();
        if (got(Token::Rbrack)) {
            auto* s = make<SliceType>(p);
            s->elem = type_();
            return s;
        }
        return array_type(p, nullptr);
    }
    case Token::Chan: {
        next();
        auto* c = make<ChanType>(p);
        // Without the arrow the direction keeps the value it was created with, which stands for a
        // channel open both ways.
        if (got(Token::Arrow)) c->dir = ChanDir::Send;
        c->elem = chan_elem();
        return c;
    }
    case Token::Map: {
        next();
        want(Token::Lbrack);
        auto* m = make<MapType>(p);
        m->key = type_();
        want(Token::Rbrack);
        m->value = type_();
        return m;
    }
    case Token::Struct: return struct_type();
    case Token::Interface: return interface_type();
    case Token::Name: return qualified_name(nullptr);
    case Token::Lparen: {
        // (T) is T: the parentheses are not kept.
        next();
        Expr* t = type_();
        want(Token::Rparen);
        return t;
    }
    // Null means that no type starts here. No token was consumed and nothing was reported, which
    // callers rely on when they try for an optional type.
    default: return nullptr;
    }
}

// TypeArgs = "[" TypeList [ "," ] "]" .
Expr* Parser::type_instance(Expr* typ) {
    Pos p = pos();
    want(Token::Lbrack);
    auto* x = make<IndexExpr>(p);
    x->x = typ;
    if (tok() == Token::Rbrack) {
        syntax_error("expected type argument list");
        // An instantiation gets at least one index even in the error case, so later code can look
        // at the first one.
        std::vector<Expr*> one{bad_expr()};
        x->indices = list(one);
    } else {
        bool comma;
        x->indices = list(type_list(&comma, true));
    }
    want(Token::Rbrack);
    return x;
}

// Signature = [ TypeParams ] Parameters [ Result ] . The "func" keyword has
// been read. tparams null: type parameters are not allowed (context says
// where); "method" also forbids them.
FuncType* Parser::func_type(std::string_view context, std::vector<Field*>* tparams) {
    auto* t = make<FuncType>(pos());
    if (tok() == Token::Lbrack) {
        Pos lb = pos();
        next();
        // The error does not stop the list from being read. It has to be consumed so that
        // want(Token::Lparen) below finds the parameters.
        if (!tparams || context == "method")
            syntax_error_at(lb, std::string(context) + " must have no type parameters");
        if (tok() == Token::Rbrack) {
            syntax_error("empty type parameter list");
            next();
        } else {
            auto l = param_list(nullptr, nullptr, Token::Rbrack, true, false);
            // A method's parsed list is dropped after the error, so its tparams stay empty.
            if (tparams && context != "method") *tparams = std::move(l);
        }
    }
    want(Token::Lparen);
    t->params = list(param_list(nullptr, nullptr, Token::Rparen, false, true));
    t->results = list(func_result());
    return t;
}

// ArrayType = "[" ArrayLength "]" ElementType . The "[" has been read; len
// is the length when the caller has read it already.
Expr* Parser::array_type(Pos p, Expr* len) {
    // For "[...]T" the dots are consumed and len stays null, which is how the tree marks an array
    // whose length comes from its elements. The raised m_xnest allows composite literals in the
    // length expression, as the brackets enclose it.
    if (!len && !got(Token::DotDotDot)) {
        m_xnest++;
        len = expr();
        m_xnest--;
    }
    if (tok() == Token::Comma) {
        // x[T, U] in a type declaration's parameter position.
        syntax_error("unexpected comma; expected ]");
        next();
    }
    want(Token::Rbrack);
    auto* t = make<ArrayType>(p);
    t->len = len;
    t->elem = type_();
    return t;
}

Expr* Parser::chan_elem() {
    Expr* t = type_or_null();
    if (!t) {
        t = bad_expr();
        // Nothing is skipped here, so the token that ended the type is left for the caller. A
        // newline after chan does not end the statement, which is why "var c chan" as the last
        // line is reported on the line below.
        syntax_error("missing channel element type");
    }
    return t;
}

// StructType = "struct" "{" { FieldDecl ";" } "}" .
StructType* Parser::struct_type() {
    auto* t = make<StructType>(pos());
    want(Token::Struct);
    want(Token::Lbrace);
    std::vector<Field*> fields;
    std::vector<BasicLit*> tags;
    list("struct type", Token::Semi, Token::Rbrace, [&]() {
        field_decl(fields, tags);
        return false;
    });
    // tags stays empty when no field has one; otherwise it runs parallel to fields, with null for
    // untagged fields. For A, B with a tag and C, the tag of B makes it {null, tag}, and this step
    // pads it to three entries.
    if (!tags.empty()) tags.resize(fields.size(), nullptr);
    t->fields = list(fields);
    t->tags = list(tags);
    return t;
}

// InterfaceType = "interface" "{" { ( MethodDecl | EmbeddedElem ) ";" } "}" .
InterfaceType* Parser::interface_type() {
    auto* t = make<InterfaceType>(pos());
    want(Token::Interface);
    want(Token::Lbrace);
    std::vector<Field*> methods;
    list("interface type", Token::Semi, Token::Rbrace, [&]() {
        Field* f = nullptr;
        if (tok() == Token::Name) f = method_decl();
        // method_decl names the field when it found a method. Without a name the field holds an
        // embedded type, which embedded_elem takes as the first term of a possible union. With no
        // field at all it reads the first term itself.
        if (!f || !f->name) f = embedded_elem(f);
        methods.push_back(f);
        return false;
    });
    t->methods = list(methods);
    return t;
}

// Result = Parameters | Type .
std::vector<Field*> Parser::func_result() {
    if (got(Token::Lparen)) return param_list(nullptr, nullptr, Token::Rparen, false, false);
    Pos p = pos();
    if (Expr* t = type_or_null()) {
        auto* f = make<Field>(p);
        f->type = t;
        return {f};
    }
    // No result type. A "{" or the end of the line starts no type, so it is still there for the
    // caller.
    return {};
}

// FieldDecl = (IdentifierList Type | EmbeddedField) [ Tag ] .
void Parser::field_decl(std::vector<Field*>& fields, std::vector<BasicLit*>& tags) {
    auto add = [&](Pos p, Name* n, Expr* t, BasicLit* tag) {
        if (tag) {
            // The new field is not yet in the list, so its size is the index of that field.
            // Padding to it before the push puts the tag in the right slot.
            tags.resize(fields.size(), nullptr);
            tags.push_back(tag);
        }
        auto* f = make<Field>(p);
        f->name = n;
        f->type = t;
        fields.push_back(f);
    };
    Pos p = pos();
    switch (tok()) {
    case Token::Name: {
        Name* n = name();
        if (tok() == Token::Dot || tok() == Token::Literal || tok() == Token::Semi ||
            tok() == Token::Rbrace) {
            // Embedded type.
            Expr* t = qualified_name(n);
            add(p, nullptr, t, oliteral());
            return;
        }
        auto names = name_list(n);
        Expr* t;
        // "A [5]int" is a field and "N[int]" an embedded generic type, and the two look alike up
        // to the closing bracket. array_or_targs decides by what follows. After several names only
        // a field is possible, so the plain type parser does.
        if (names.size() == 1 && tok() == Token::Lbrack) {
            t = array_or_targs();
            if (auto* ix = as<IndexExpr>(t)) {
                ix->x = n;  // embedded generic type N[T]
                add(p, nullptr, ix, oliteral());
                return;
            }
        } else {
            t = type_();
        }
        BasicLit* tag = oliteral();
        // In "a, b int" both fields share one type node and one tag node. Code that changes the
        // type through one field changes it for the other as well.
        for (Name* nm : names) add(nm->pos, nm, t, tag);
        return;
    }
    case Token::Mul: {
        next();
        Expr* t;
        if (tok() == Token::Lparen) {
            syntax_error("cannot parenthesize embedded type");
            next();
            t = qualified_name(nullptr);
            got(Token::Rparen);
        } else {
            t = qualified_name(nullptr);
        }
        auto* s = make<StarExpr>(p);
        s->x = t;
        add(p, nullptr, s, oliteral());
        return;
    }
    case Token::Lparen: {
        syntax_error("cannot parenthesize embedded type");
        next();
        Expr* t;
        if (tok() == Token::Mul) {
            Pos sp = pos();
            next();
            auto* s = make<StarExpr>(sp);
            s->x = qualified_name(nullptr);
            t = s;
        } else {
            t = qualified_name(nullptr);
        }
        got(Token::Rparen);
        add(p, nullptr, t, oliteral());
        return;
    }
    default:
        syntax_error("expected field name or embedded type");
        advance({Token::Semi, Token::Rbrace});
    }
}

// "[" has not been read: either an array type [N]E / slice []E, or type
// arguments [T, U] (returned as an IndexExpr with x == null).
Expr* Parser::array_or_targs() {
    Pos p = pos();
    want(Token::Lbrack);
    if (got(Token::Rbrack)) {
        auto* s = make<SliceType>(p);
        s->elem = type_();
        return s;
    }
    bool comma = false;
    auto args = type_list(&comma);
    want(Token::Rbrack);
    // One element without a comma, followed by a type, is an array: "[5]int" gives length 5 and
    // element int. In "[int]" before a newline no type follows, so it is an argument list. A comma
    // rules out an array, and the next token is then not tried as a type.
    if (!comma) {
        if (Expr* elem = type_or_null()) {
            auto* t = make<ArrayType>(p);
            t->len = args[0];
            t->elem = elem;
            return t;
        }
    }
    auto* ix = make<IndexExpr>(p);
    ix->indices = list(args);
    return ix;
}

// Reads a literal if there is one, otherwise consumes nothing and returns null. The scanner's
// fields describe the current token only, so they are copied before next() replaces them.
BasicLit* Parser::oliteral() {
    if (tok() != Token::Literal) return nullptr;
    auto* b = make<BasicLit>(pos());
    b->value = m_s.lit;
    b->lit_kind = m_s.lit_kind;
    b->bad = m_s.bad;
    next();
    return b;
}

// MethodSpec = MethodName Signature | InterfaceTypeName .
Field* Parser::method_decl() {
    auto* f = make<Field>(pos());
    Name* n = name();
    switch (tok()) {
    case Token::Lparen:
        f->name = n;
        f->type = func_type("interface method", nullptr);
        break;
    case Token::Lbrack: {
        // A generic method (an error) or an instantiated embedded interface.
        Pos lb = pos();
        next();
        if (tok() == Token::Rbrack) {
            Pos rb = pos();
            next();
            if (tok() == Token::Lparen) {
                error_at(rb, "empty type parameter list");
                f->name = n;
                f->type = func_type("interface method", nullptr);
            } else {
                error_at(rb, "empty type argument list");
                f->type = n;
            }
            break;
        }
        // The brackets may hold type parameters or type arguments, so they are read as a parameter
        // list in which names are optional. For "[T any]" the first entry keeps a name; for "[A,
        // B]" all entries come back as bare types.
        auto l = param_list(nullptr, nullptr, Token::Rbrack, false, false);
        if (l.empty()) {
            if (tok() == Token::Lparen) {
                f->name = n;
                f->type = func_type("interface method", nullptr);
            } else {
                f->type = n;
            }
            break;
        }
        // Names mean that a generic method was written. It is reported but kept as a method with
        // its signature, so the rest of the interface parses as usual.
        if (l[0]->name) {
            f->name = n;
            f->type = func_type("interface method", nullptr);
            error_at(lb, "interface method must have no type parameters");
            break;
        }
        auto* ix = make<IndexExpr>(lb);
        ix->x = n;
        std::vector<Expr*> args;
        for (Field* a : l) args.push_back(a->type);
        ix->indices = list(args);
        f->type = ix;
        break;
    }
    default: f->type = qualified_name(n);
    }
    return f;
}

// EmbeddedElem = MethodSpec | EmbeddedTerm { "|" EmbeddedTerm } .
Field* Parser::embedded_elem(Field* f) {
    if (!f) {
        f = make<Field>(pos());
        f->type = embedded_term();
    }
    // Terms are joined from the left: A | B | C becomes (A | B) | C. The same field is reused, and
    // its type is replaced by the growing union.
    while (tok() == Token::Or) {
        auto* b = make<BinaryExpr>(pos());
        b->op = Token::Or;
        next();
        b->x = f->type;
        b->y = embedded_term();
        f->type = b;
    }
    return f;
}

// EmbeddedTerm = [ "~" ] Type .
Expr* Parser::embedded_term() {
    if (tok() == Token::Tilde) {
        auto* u = make<UnaryExpr>(pos());
        u->op = Token::Tilde;
        next();
        u->x = type_();
        return u;
    }
    Expr* t = type_or_null();
    if (!t) {
        t = bad_expr();
        syntax_error("expected ~ term or type");
        advance({Token::Or, Token::Semi, Token::Rparen, Token::Rbrack, Token::Rbrace});
    }
    return t;
}

// ParameterDecl = [ IdentifierList ] [ "..." ] Type . One name at a time;
// param_list sorts out names and types. follow is ")" or "]" (type params).
Field* Parser::param_decl_or_null(Name* n, Token follow) {
    // A "]" as the closing token marks a type parameter list. Only there do "~" and "|" belong to
    // a type, so the union branches below depend on this flag.
    bool type_sets = follow == Token::Rbrack;
    Pos p = pos();
    if (n) {
        p = n->pos;
    } else if (type_sets && tok() == Token::Tilde) {
        return embedded_elem(nullptr);
    }
    auto* f = make<Field>(p);
    if (tok() == Token::Name || n) {
        if (!n) n = name();
        if (tok() == Token::Lbrack) {
            // name "[" ...
            f->type = array_or_targs();
            if (auto* ix = as<IndexExpr>(f->type)) {
                ix->x = n;  // name[T, ...]: a type
            } else {
                f->name = n;  // name []T or name [N]T
            }
            if (type_sets && tok() == Token::Or) f = embedded_elem(f);
            return f;
        }
        if (tok() == Token::Dot) {
            // name "." name: a qualified type
            f->type = qualified_name(n);
            if (type_sets && tok() == Token::Or) f = embedded_elem(f);
            return f;
        }
        if (type_sets && tok() == Token::Or) {
            f->type = n;
            return embedded_elem(f);
        }
        // Provisional: in "(int, string)" these are type names, which cannot be seen from one
        // parameter. param_list turns them into types when no parameter of the list has both a
        // name and a type.
        f->name = n;
    }
    if (tok() == Token::DotDotDot) {
        auto* d = make<DotsType>(pos());
        next();
        d->elem = type_or_null();
        if (!d->elem) {
            // A DotsType in the tree thus has an element type, and param_list can put that element
            // in its place without a check.
            f->type = bad_expr();
            syntax_error("... is missing type");
        } else {
            f->type = d;
        }
        return f;
    }
    if (type_sets && tok() == Token::Tilde) {
        f->type = embedded_elem(nullptr)->type;
        return f;
    }
    f->type = type_or_null();
    if (type_sets && tok() == Token::Or && f->type) f = embedded_elem(f);
    if (f->name || f->type) return f;
    syntax_error("expected " + tokstring(follow));
    advance({Token::Comma, follow});
    return nullptr;
}

// Parameters = "(" [ ParameterList [ "," ] ] ")" . The opening token has been
// read; name and typ are a first parameter already read by the caller.
// require_names for type parameters; dots_ok where a final ...T may stand.
std::vector<Field*> Parser::param_list(Name* n, Expr* typ, Token close, bool require_names,
                                       bool dots_ok) {
    std::vector<Field*> out;
    // The caller has read the whole single parameter, as for "type T[P *A | ~int] ...", and only
    // the closing token is left. The list helper would expect another element to parse.
    if (n && typ && tok() == close) {
        next();
        auto* par = make<Field>(n->pos);
        par->name = n;
        par->type = typ;
        out.push_back(par);
        return out;
    }
    int named = 0;  // parameters with an explicit name and type
    int typed = 0;  // parameters with an explicit type
    Pos end = list("parameter list", Token::Comma, close, [&]() {
        Field* par;
        if (typ) {
            par = make<Field>(n->pos);
            par->name = n;
            par->type = typ;
        } else {
            par = param_decl_or_null(n, close);
        }
        // The pair read by the caller belongs to the first parameter alone; later rounds must read
        // their own.
        n = nullptr;
        typ = nullptr;
        if (par) {
            if (par->name && par->type) named++;
            if (par->type) typed++;
            out.push_back(par);
        }
        return false;
    });
    if (out.empty()) return out;

    if (named == 0 && !require_names) {
        // All types: a lone name is a type name.
        for (Field* par : out) {
            if (par->name) {
                par->type = par->name;
                par->name = nullptr;
            }
        }
    } else if (named != int(out.size())) {
        // Some named: distribute types from right to left, a, b int.
        Pos err;
        Expr* t = nullptr;
        // Going from right to left carries a type to the names before it. In "a, b int, c string"
        // c sets string, b sets int, and a has no type and takes int from b. Such names share one
        // type node.
        for (size_t i = out.size(); i-- > 0;) {
            Field* par = out[i];
            if (par->type) {
                t = par->type;
                if (!par->name) {
                    err = start_pos(t);
                    // A type without a name among named parameters gets "_", so that after this
                    // loop every entry has both. As the walk runs backwards, err ends up at the
                    // leftmost offender.
                    par->name = new_name(err, "_");
                }
            } else if (t) {
                par->type = t;
            } else {
                err = par->name->pos;
                auto* b = make<BadExpr>(err);
                par->type = b;
            }
        }
        if (err.known()) {
            // named == typed: some trailing parameters have no type.
            std::string msg;
            // In "a, b int, string" only b has a type, and it is also named, so 1 == 1: the last
            // word is a name that lacks a type, reported at the closing token. In "a int,
            // []string" one is named but two are typed, so a name is missing and the error stands
            // at the type.
            if (named == typed) {
                err = end;  // at the closing ) or ]
                msg = require_names ? "missing type constraint" : "missing parameter type";
            } else if (require_names) {
                msg = "missing type parameter name";
                if (out.size() == 1) msg += " or invalid array length";
            } else {
                msg = "missing parameter name";
            }
            syntax_error_at(err, msg);
        }
    }
    // ...T only as the type of the final parameter.
    bool first = true;
    for (size_t i = 0; i < out.size(); i++) {
        auto* d = as<DotsType>(out[i]->type);
        // A DotsType is left in place just for the last parameter of a list that allows it. In "a,
        // b ...T" a shares the node and is not last, so it is reported, and the inner loop
        // replaces the type of both with T.
        if (!d || (dots_ok && i + 1 == out.size())) continue;
        if (first) {
            first = false;
            error_at(d->pos, dots_ok ? "can only use ... with final parameter" : "invalid use of ...");
        }
        // Share the replacement among a group a, b ...T.
        for (size_t j = i; j < out.size() && out[j]->type == d; j++) out[j]->type = d->elem;
    }
    return out;
}

Name* Parser::name() {
    if (tok() == Token::Name) {
        Name* n = new_name(pos(), m_s.lit);
        next();
        return n;
    }
    // Code that uses names needs no null check: a missing one becomes "_" at the place of the
    // error.
    Name* n = new_name(pos(), "_");
    syntax_error("expected name");
    advance_one();
    return n;
}

std::vector<Name*> Parser::name_list(Name* first) {
    std::vector<Name*> l{first};
    while (got(Token::Comma)) l.push_back(name());
    return l;
}

// TypeName = identifier | QualifiedIdent . with optional TypeArgs.
Expr* Parser::qualified_name(Name* n) {
    Expr* x;
    if (n) {
        x = n;
    } else if (tok() == Token::Name) {
        x = name();
    } else {
        x = new_name(pos(), "_");
        syntax_error("expected name");
        advance({Token::Dot, Token::Semi, Token::Rbrace});
    }
    // One dot at most is read, as a qualified name is a package and a type. The selector's
    // position is the dot, not the package name. Type arguments may follow either form, as in
    // pkg.List[int].
    if (tok() == Token::Dot) {
        auto* s = make<SelectorExpr>(pos());
        next();
        s->x = x;
        s->sel = name();
        x = s;
    }
    if (tok() == Token::Lbrack) x = type_instance(x);
    return x;
}

// ExpressionList = Expression { "," Expression } .
std::vector<Expr*> Parser::expr_list() {
    std::vector<Expr*> l{expr()};
    while (got(Token::Comma)) l.push_back(expr());
    return l;
}

// typeList = arg { "," arg } [ "," ] . Unless strict, the first element
// may be any expression (an index); the others must be types. *comma reports a
// separating or trailing comma.
std::vector<Expr*> Parser::type_list(bool* comma, bool strict) {
    m_xnest++;
    // An index such as a[i+1] is no type, so the first element is read as an expression, which
    // also covers types. strict is for places where only type arguments can stand.
    std::vector<Expr*> l{strict ? type_() : expr()};
    *comma = false;
    if (got(Token::Comma)) {
        *comma = true;
        // type_or_null returns null at the closing bracket, which is how a trailing comma ends the
        // list. "T[int,]" gives one element with comma set, so the caller knows that it is no
        // plain index.
        while (Expr* t = type_or_null()) {
            l.push_back(t);
            if (!got(Token::Comma)) break;
        }
    }
    m_xnest--;
    return l;
}

// Arguments = "(" [ ( ExpressionList | Type [ "," ExpressionList ] ) [ "..." ] [ "," ] ] ")" .
std::vector<Expr*> Parser::arg_list(bool* has_dots, Pos* rparen) {
    std::vector<Expr*> l;
    m_xnest++;
    *rparen = list("argument list", Token::Comma, Token::Rparen, [&]() {
        // An argument may be a type, as in make([]int, n), because expressions accept types as
        // operands. The dots flag is written anew for each argument, so at the end it tells
        // whether the last one was followed by "...".
        l.push_back(expr());
        *has_dots = got(Token::DotDotDot);
        return *has_dots;
    });
    m_xnest--;
    return l;
}

}  // namespace goi::syntax
