// The parser's state, shared by its two halves: parser.cpp (files,
// declarations, types, expressions) and parser_stmt.cpp (statements).
// Internal to interp/syntax.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "interp/syntax/ast.h"
#include "interp/syntax/scanner.h"

namespace goi::syntax {

class Parser final : public ErrorHandler {
public:
    Parser(Arena& arena, std::string_view filename, std::string_view source, Diagnostics& diags);

    File* file();

    // ErrorHandler: scanner errors and the parser's own, with the Go
    // compiler's filtering (one syntax error per line, no repeats).
    void error(Pos pos, std::string message) override;
    std::string pos_text(Pos pos) override;

private:
    // Tokens.
    void next() { m_s.next(); }
    Token tok() const { return m_s.tok; }
    Pos pos() const { return m_s.pos; }
    bool got(Token t) {
        if (m_s.tok != t) return false;
        next();
        return true;
    }
    void want(Token t);
    bool got_assign();
    void advance(std::initializer_list<Token> follow);
    void advance_one() { advance({}); }

    // Nesting depth guard: past kMaxNesting levels of expressions, types,
    // literals or statements the parser reports an error and skips to the
    // end of the file, so no input can exhaust the C++ stack.
    struct Nest {
        Parser& p;
        explicit Nest(Parser& p) : p(p) { p.m_depth++; }
        ~Nest() { p.m_depth--; }
    };
    static constexpr int kMaxNesting = 1000;
    static constexpr int kMaxChain = 20000;  // binary operators in a row
    bool too_deep();

    // Errors.
    void error_at(Pos pos, std::string msg) { error(pos, std::move(msg)); }
    void syntax_error_at(Pos pos, std::string msg);
    void syntax_error(std::string msg) { syntax_error_at(pos(), std::move(msg)); }
    std::string token_description() const;

    // //line directives: turned into line bases as the scanner finds them.
    void update_line_bases();
    Position resolve_pos(Pos p);

    // Nodes.
    template <typename T>
    T* make(Pos p) {
        T* n = m_arena.make<T>();
        n->pos = p;
        return n;
    }
    template <typename T>
    List<T> list(const std::vector<T>& v) {
        return List<T>::copy(m_arena, v);
    }
    BadExpr* bad_expr() { return make<BadExpr>(pos()); }
    Name* new_name(Pos p, std::string_view v) {
        Name* n = make<Name>(p);
        n->value = v;
        return n;
    }

    // Declarations (parser.cpp).
    template <typename F>
    void append_group(std::vector<Decl*>& out, F f);
    Decl* import_decl(uint32_t group);
    Decl* const_decl(uint32_t group, ConstDecl*& last_with_values, uint32_t iota);
    Decl* type_decl(uint32_t group);
    std::pair<Name*, Expr*> extract_name(Expr* e, bool force);
    Decl* var_decl(uint32_t group);
    FuncDecl* func_decl_or_null();
    BlockStmt* func_body();

    // Expressions and types (parser.cpp).
    Expr* expr();
    Expr* binary_expr(Expr* x, int prec);
    Expr* unary_expr();
    Expr* pexpr(Expr* x, bool keep_parens);
    Expr* operand(bool keep_parens);
    Expr* bare_complitexpr();
    CompositeLit* complitexpr();
    Expr* type_();
    Expr* type_or_null();
    Expr* type_instance(Expr* typ);
    FuncType* func_type(std::string_view context, std::vector<Field*>* tparams);
    Expr* array_type(Pos p, Expr* len);
    Expr* chan_elem();
    StructType* struct_type();
    InterfaceType* interface_type();
    std::vector<Field*> func_result();
    void field_decl(std::vector<Field*>& fields, std::vector<BasicLit*>& tags);
    Expr* array_or_targs();
    BasicLit* oliteral();
    Field* method_decl();
    Field* embedded_elem(Field* f);
    Expr* embedded_term();
    Field* param_decl_or_null(Name* name, Token follow);
    std::vector<Field*> param_list(Name* name, Expr* typ, Token close, bool require_names,
                                   bool dots_ok);
    template <typename F>
    Pos list(std::string_view context, Token sep, Token close, F f);
    Name* name();
    std::vector<Name*> name_list(Name* first);
    Expr* qualified_name(Name* name);
    std::vector<Expr*> expr_list();
    std::vector<Expr*> type_list(bool* comma, bool strict = false);
    std::vector<Expr*> arg_list(bool* has_dots, Pos* rparen);

    // Statements (parser_stmt.cpp).
    struct Header {
        Stmt* init = nullptr;
        Expr* cond = nullptr;
        Stmt* post = nullptr;
        Stmt* cond_stmt = nullptr;  // the switch's type-switch assignment, if any
        RangeStmt* range = nullptr;
    };
    Stmt* simple_stmt(std::vector<Expr*>* lhs, Token keyword);
    RangeStmt* new_range(std::vector<Expr*>* lhs, Token tok);
    Stmt* labeled_stmt_or_null(Name* label);
    BlockStmt* block_stmt(std::string_view context);
    DeclStmt* decl_stmt();
    Stmt* for_stmt();
    Header header(Token keyword);
    IfStmt* if_stmt();
    Stmt* switch_stmt();
    SelectStmt* select_stmt();
    CaseClause* case_clause();
    CommClause* comm_clause();
    Stmt* call_stmt();
    Stmt* stmt_or_null();
    std::vector<Stmt*> stmt_list();

    Arena& m_arena;
    std::string_view m_filename;
    Diagnostics& m_diags;
    std::vector<Directive> m_directives;
    std::vector<LineBase> m_line_bases;
    size_t m_directives_seen = 0;  // directives turned into line bases so far
    Scanner m_s;
    int m_fnest = 0;   // function nesting level (for error recovery)
    int m_xnest = 0;   // expression nesting level (composite literal ambiguity)
    uint32_t m_groups = 0;
    int m_depth = 0;                      // current nesting (see Nest)
    uint32_t m_errors = 0;                // errors reported so far
    uint32_t m_last_syntax_line = 0;      // line of the last reported syntax error
    uint32_t m_last_other_line = 0;       // line and text of the last other error
    std::string m_last_other_msg;
};

// The label and branch checks of one function body (branches.cpp).
void check_branches(const BlockStmt* body, ErrorHandler& errs);

// Token words as error messages print them ("comma", "keyword func").
std::string tokstring(Token t);

// A Go-like rendering of an expression or simple statement, as error
// messages quote them ("cannot use x := 1 as value"). printer.cpp.
std::string expr_string(const Node* n);

// list = [ f { sep f } [sep] ] close . f returns true to stop early.
template <typename F>
Pos Parser::list(std::string_view context, Token sep, Token close, F f) {
    bool done = false;
    while (tok() != Token::Eof && tok() != close && !done) {
        done = f();
        if (!got(sep) && tok() != close) {
            syntax_error("in " + std::string(context) + "; possibly missing " + tokstring(sep) +
                         " or " + tokstring(close));
            advance({Token::Rparen, Token::Rbrack, Token::Rbrace});
            if (tok() != close) return pos();
        }
    }
    Pos p = pos();
    want(close);
    return p;
}

// appendGroup(f) = f | "(" { f ";" } ")" .
template <typename F>
void Parser::append_group(std::vector<Decl*>& out, F f) {
    if (tok() == Token::Lparen) {
        uint32_t g = ++m_groups;
        next();
        list("grouped declaration", Token::Semi, Token::Rparen, [&]() {
            if (Decl* d = f(g)) out.push_back(d);
            return false;
        });
    } else {
        if (Decl* d = f(0)) out.push_back(d);
    }
}

}  // namespace goi::syntax
