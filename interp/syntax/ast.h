// The Go syntax tree produced by the parser (parser.h) and read by the type
// checker and the compiler.
//
// Shape. Every node starts with a `NodeKind kind` and a `Pos pos`; concrete
// nodes are plain structs derived from Expr, Stmt or Decl (or Node for the
// few helpers: Field, CaseClause, CommClause, File). Walk a tree by switching
// on `kind` and casting with `as<T>(node)` (checked: null when the kind
// differs) or `static_cast`. Each struct names its kind in `kKind`.
//
// Ownership. All nodes, lists (List<T>) and strings (std::string_view) live in
// the Arena given to the parser; they stay valid as long as that arena. Nodes
// are trivially destructible and never freed one by one. The tree is not
// changed after parsing; annotate it from the outside (maps keyed by node).
//
// Positions follow the Go compiler: a terminal (Name, BasicLit) is at its
// first byte; any other node is at a token that belongs to it alone, usually
// the leftmost one ('[' of an IndexExpr, "if" of an IfStmt), but the operator
// for binary expressions, the '(' of a call, the '.' of a selector or type
// assertion, the '{' of a composite literal, the ':' of a key/value pair or
// a label, the '(' (or '[') of a FuncType after "func", and the operator of
// an assignment. A declaration is at the token after its keyword.
// start_pos() gives the leftmost position of any expression.
//
// Depth. The parser rejects input nested deeper than about a thousand
// levels, except that a chain of binary operators (a + b + c ..., a
// left-deep BinaryExpr spine) may be up to 20,000 long: generated code
// concatenates thousands of strings. Walk BinaryExpr.x iteratively where a
// deep C++ recursion would hurt.
//
// Expressions and types share one set of nodes: in `*T`, `[]T`, `a.b`, `f(x)`
// or `x[T]` the parser cannot tell a type from a value, so the checker
// decides. Optional parts are null pointers or empty lists.
#pragma once

#include <cstdint>
#include <string_view>

#include "interp/syntax/arena.h"
#include "interp/syntax/pos.h"
#include "interp/syntax/token.h"

namespace goi::syntax {

enum class NodeKind : uint8_t {
    // Expressions.
    BadExpr,
    Name,
    BasicLit,
    CompositeLit,
    KeyValueExpr,
    FuncLit,
    ParenExpr,
    SelectorExpr,
    IndexExpr,
    SliceExpr,
    AssertExpr,
    TypeSwitchGuard,
    CallExpr,
    StarExpr,
    UnaryExpr,
    BinaryExpr,
    // Types (also expressions).
    ArrayType,
    SliceType,
    DotsType,
    StructType,
    FuncType,
    InterfaceType,
    MapType,
    ChanType,
    // Statements.
    BadStmt,
    EmptyStmt,
    LabeledStmt,
    BlockStmt,
    ExprStmt,
    SendStmt,
    DeclStmt,
    AssignStmt,
    IncDecStmt,
    BranchStmt,
    CallStmt,
    ReturnStmt,
    IfStmt,
    ForStmt,
    RangeStmt,
    SwitchStmt,
    TypeSwitchStmt,
    SelectStmt,
    // Declarations.
    ImportDecl,
    ConstDecl,
    TypeDecl,
    VarDecl,
    FuncDecl,
    // Helpers.
    Field,
    CaseClause,
    CommClause,
    File,
};

// The name of a kind ("CallExpr"), for dumps and internal messages.
std::string_view node_kind_name(NodeKind k);

struct Node {
    NodeKind kind;
    Pos pos;

protected:
    explicit Node(NodeKind k) : kind(k) {}
};

struct Expr : Node {
protected:
    using Node::Node;
};
struct Stmt : Node {
protected:
    using Node::Node;
};
struct Decl : Node {
protected:
    using Node::Node;
};

// Checked downcast: n as a T, or null when n is null or of another kind.
template <typename T>
T* as(Node* n) {
    return n && n->kind == T::kKind ? static_cast<T*>(n) : nullptr;
}
template <typename T>
const T* as(const Node* n) {
    return n && n->kind == T::kKind ? static_cast<const T*>(n) : nullptr;
}

#define GOI_NODE(T, Base)                         \
    static constexpr NodeKind kKind = NodeKind::T; \
    T() : Base(kKind) {}

struct Field;
struct BlockStmt;
struct FuncType;

// ---------------------------------------------------------------------------
// Expressions

// A place where the parser found no valid expression (an error was reported).
struct BadExpr : Expr {
    GOI_NODE(BadExpr, Expr)
};

// An identifier (including "_").
struct Name : Expr {
    GOI_NODE(Name, Expr)
    std::string_view value;
};

enum class LitKind : uint8_t { Int, Float, Imag, Rune, String };

// A literal as written: 0x1p-2, 'a', "a\n", `raw`. `value` is the source
// text (raw strings keep their backquotes; carriage returns inside them are
// still present: unquote() drops them). `bad` marks a literal the scanner
// reported as malformed; later layers skip it silently.
struct BasicLit : Expr {
    GOI_NODE(BasicLit, Expr)
    std::string_view value;
    LitKind lit_kind = LitKind::Int;
    bool bad = false;
};

// Type{Elems}, or {Elems} with an elided type inside another literal
// (type == null). An element is a KeyValueExpr or a plain expression;
// `nkeys` counts the KeyValueExpr elements.
struct CompositeLit : Expr {
    GOI_NODE(CompositeLit, Expr)
    Expr* type = nullptr;
    List<Expr*> elems;
    uint32_t nkeys = 0;
    Pos rbrace;
};

// Key: Value inside a composite literal.
struct KeyValueExpr : Expr {
    GOI_NODE(KeyValueExpr, Expr)
    Expr* key = nullptr;
    Expr* value = nullptr;
};

// func Type { Body }
struct FuncLit : Expr {
    GOI_NODE(FuncLit, Expr)
    FuncType* type = nullptr;
    BlockStmt* body = nullptr;
};

// (X)
struct ParenExpr : Expr {
    GOI_NODE(ParenExpr, Expr)
    Expr* x = nullptr;
};

// X.Sel (also a qualified identifier pkg.Name and a method expression T.M).
struct SelectorExpr : Expr {
    GOI_NODE(SelectorExpr, Expr)
    Expr* x = nullptr;
    Name* sel = nullptr;
};

// X[Index] or, for an instantiation, X[T1, T2, ...]: one or more indices.
struct IndexExpr : Expr {
    GOI_NODE(IndexExpr, Expr)
    Expr* x = nullptr;
    List<Expr*> indices;
};

// X[Index[0] : Index[1]] or, when full, X[Index[0] : Index[1] : Index[2]];
// absent indices are null.
struct SliceExpr : Expr {
    GOI_NODE(SliceExpr, Expr)
    Expr* x = nullptr;
    Expr* index[3] = {nullptr, nullptr, nullptr};
    bool full = false;
};

// X.(Type)
struct AssertExpr : Expr {
    GOI_NODE(AssertExpr, Expr)
    Expr* x = nullptr;
    Expr* type = nullptr;
};

// X.(type), valid only as the guard of a type switch (see TypeSwitchStmt).
// The parser accepts it anywhere; elsewhere the checker reports "use of
// .(type) outside type switch".
struct TypeSwitchGuard : Expr {
    GOI_NODE(TypeSwitchGuard, Expr)
    Expr* x = nullptr;
};

// Fun(Args...) ; has_dots for a final "..." (f(xs...)). A conversion T(x)
// and a builtin call look the same.
struct CallExpr : Expr {
    GOI_NODE(CallExpr, Expr)
    Expr* fun = nullptr;
    List<Expr*> args;
    bool has_dots = false;
    Pos rparen;
};

// *X: a pointer type or an indirection; the checker decides which.
struct StarExpr : Expr {
    GOI_NODE(StarExpr, Expr)
    Expr* x = nullptr;
};

// Op X, with op one of + - ! ^ & <- and ~ (the last only in constraints).
struct UnaryExpr : Expr {
    GOI_NODE(UnaryExpr, Expr)
    Token op = Token::Add;
    Expr* x = nullptr;
};

// X Op Y, pos at the operator. In an interface, a union A | ~B is a
// BinaryExpr with op Token::Or.
struct BinaryExpr : Expr {
    GOI_NODE(BinaryExpr, Expr)
    Token op = Token::Add;
    Expr* x = nullptr;
    Expr* y = nullptr;
};

// ---------------------------------------------------------------------------
// Types

// [Len]Elem; len == null means [...]Elem (only valid in a composite literal).
struct ArrayType : Expr {
    GOI_NODE(ArrayType, Expr)
    Expr* len = nullptr;
    Expr* elem = nullptr;
};

// []Elem
struct SliceType : Expr {
    GOI_NODE(SliceType, Expr)
    Expr* elem = nullptr;
};

// ...Elem, only as the type of a final (variadic) parameter.
struct DotsType : Expr {
    GOI_NODE(DotsType, Expr)
    Expr* elem = nullptr;
};

// struct { Fields }. An embedded field has name == null (its type is T, *T,
// pkg.T or an instantiation of those). tags[i] is the tag of fields[i] or
// null; tags is empty when no field has a tag.
struct StructType : Expr {
    GOI_NODE(StructType, Expr)
    List<Field*> fields;
    List<BasicLit*> tags;
};

// func(Params) Results, as a type, a function literal's or a declaration's
// signature. Every parameter is one Field; consecutive fields of a group
// `a, b int` share one type pointer. Unnamed parameters have name == null.
struct FuncType : Expr {
    GOI_NODE(FuncType, Expr)
    List<Field*> params;
    List<Field*> results;
};

// interface { Elems }. A method is a Field with a name and a FuncType type;
// an embedded element (a type name, ~T, or a union A | B) has name == null.
struct InterfaceType : Expr {
    GOI_NODE(InterfaceType, Expr)
    List<Field*> methods;
};

// map[Key]Value
struct MapType : Expr {
    GOI_NODE(MapType, Expr)
    Expr* key = nullptr;
    Expr* value = nullptr;
};

enum class ChanDir : uint8_t { Both, Send, Recv };  // chan T, chan<- T, <-chan T

// chan Elem, chan<- Elem, <-chan Elem
struct ChanType : Expr {
    GOI_NODE(ChanType, Expr)
    ChanDir dir = ChanDir::Both;
    Expr* elem = nullptr;
};

// ---------------------------------------------------------------------------
// Helpers

// A parameter, result, struct field, interface element or type parameter:
// Name Type, or just Type when name == null.
struct Field : Node {
    GOI_NODE(Field, Node)
    Name* name = nullptr;
    Expr* type = nullptr;
};

// case List: Body   (default: when list is empty and is_default)
struct CaseClause : Node {
    GOI_NODE(CaseClause, Node)
    List<Expr*> list;
    List<Stmt*> body;
    bool is_default = false;
    Pos colon;
};

// case Comm: Body, with Comm a SendStmt, an ExprStmt holding a receive, or an
// AssignStmt receiving into variables; comm == null for default.
struct CommClause : Node {
    GOI_NODE(CommClause, Node)
    Stmt* comm = nullptr;
    List<Stmt*> body;
    Pos colon;
};

// ---------------------------------------------------------------------------
// Statements

// A place where the parser found no valid statement (an error was reported).
struct BadStmt : Stmt {
    GOI_NODE(BadStmt, Stmt)
};

// An empty statement (a lone ";", or nothing before a "}").
struct EmptyStmt : Stmt {
    GOI_NODE(EmptyStmt, Stmt)
};

// Label: Stmt
struct LabeledStmt : Stmt {
    GOI_NODE(LabeledStmt, Stmt)
    Name* label = nullptr;
    Stmt* stmt = nullptr;
};

// { Stmts }
struct BlockStmt : Stmt {
    GOI_NODE(BlockStmt, Stmt)
    List<Stmt*> stmts;
    Pos rbrace;
};

// X, as a statement (a call or a receive).
struct ExprStmt : Stmt {
    GOI_NODE(ExprStmt, Stmt)
    Expr* x = nullptr;
};

// Chan <- Value, pos at the arrow.
struct SendStmt : Stmt {
    GOI_NODE(SendStmt, Stmt)
    Expr* chan = nullptr;
    Expr* value = nullptr;
};

// const, type or var declarations inside a function.
struct DeclStmt : Stmt {
    GOI_NODE(DeclStmt, Stmt)
    List<Decl*> decls;
};

// Lhs tok Rhs, with tok one of = := += -= ... &^=; pos at the operator.
// op is the binary operator of a compound assignment (Token::Add for +=),
// Token::Eof for = and :=.
struct AssignStmt : Stmt {
    GOI_NODE(AssignStmt, Stmt)
    Token tok = Token::Assign;
    Token op = Token::Eof;
    List<Expr*> lhs;
    List<Expr*> rhs;
};

// X++ or X--, pos at the operator.
struct IncDecStmt : Stmt {
    GOI_NODE(IncDecStmt, Stmt)
    Token tok = Token::Inc;
    Expr* x = nullptr;
};

// break, continue, goto, fallthrough, with an optional label.
struct BranchStmt : Stmt {
    GOI_NODE(BranchStmt, Stmt)
    Token tok = Token::Break;
    Name* label = nullptr;
};

// go Call or defer Call; call is the parsed expression (normally a CallExpr;
// anything else has been reported).
struct CallStmt : Stmt {
    GOI_NODE(CallStmt, Stmt)
    Token tok = Token::Go;
    Expr* call = nullptr;
};

// return Results
struct ReturnStmt : Stmt {
    GOI_NODE(ReturnStmt, Stmt)
    List<Expr*> results;
};

// if Init; Cond { Then } else Else; else_ is an IfStmt, a BlockStmt or null.
struct IfStmt : Stmt {
    GOI_NODE(IfStmt, Stmt)
    Stmt* init = nullptr;
    Expr* cond = nullptr;
    BlockStmt* then = nullptr;
    Stmt* else_ = nullptr;
};

// for Init; Cond; Post { Body } (each part optional).
struct ForStmt : Stmt {
    GOI_NODE(ForStmt, Stmt)
    Stmt* init = nullptr;
    Expr* cond = nullptr;
    Stmt* post = nullptr;
    BlockStmt* body = nullptr;
};

// for Key, Value tok range X { Body }, tok being := or = (Token::Eof when
// there are no variables: for range X). X may be an integer or a function
// (range over integers and functions); the checker tells.
struct RangeStmt : Stmt {
    GOI_NODE(RangeStmt, Stmt)
    Expr* key = nullptr;
    Expr* value = nullptr;
    Token tok = Token::Eof;
    Expr* x = nullptr;
    BlockStmt* body = nullptr;
    Pos range;  // of the keyword
};

// switch Init; Tag { Clauses } (tag may be null).
struct SwitchStmt : Stmt {
    GOI_NODE(SwitchStmt, Stmt)
    Stmt* init = nullptr;
    Expr* tag = nullptr;
    List<CaseClause*> clauses;
    Pos rbrace;
};

// switch Init; Lhs := X.(type) { Clauses }; lhs null when there is no
// variable. guard is the X.(type) node (position of its '.').
struct TypeSwitchStmt : Stmt {
    GOI_NODE(TypeSwitchStmt, Stmt)
    Stmt* init = nullptr;
    Name* lhs = nullptr;
    TypeSwitchGuard* guard = nullptr;
    List<CaseClause*> clauses;
    Pos rbrace;
};

// select { Clauses }
struct SelectStmt : Stmt {
    GOI_NODE(SelectStmt, Stmt)
    List<CommClause*> clauses;
    Pos rbrace;
};

// ---------------------------------------------------------------------------
// Declarations
//
// A parenthesized group `const ( ... )` yields one Decl per spec; all specs
// of one group share the same non-zero `group` number (0 = not grouped).

// import LocalName Path; local_name is null, ".", "_" or a name.
struct ImportDecl : Decl {
    GOI_NODE(ImportDecl, Decl)
    Name* local_name = nullptr;
    BasicLit* path = nullptr;  // null only after an error
    uint32_t group = 0;
};

// const Names Type = Values: one line of a const declaration. iota is the
// line's index in its group. A line without values repeats the type and
// values of the nearest earlier line of its group that has values:
// `implicit_from` points at it (null otherwise).
struct ConstDecl : Decl {
    GOI_NODE(ConstDecl, Decl)
    List<Name*> names;
    Expr* type = nullptr;
    List<Expr*> values;
    uint32_t iota = 0;
    uint32_t group = 0;
    const ConstDecl* implicit_from = nullptr;
};

// type Name[TParams] Type, or type Name = Type when alias.
struct TypeDecl : Decl {
    GOI_NODE(TypeDecl, Decl)
    Name* name = nullptr;
    List<Field*> tparams;  // each Field: name and constraint
    bool alias = false;
    Expr* type = nullptr;
    uint32_t group = 0;
};

// var Names Type = Values
struct VarDecl : Decl {
    GOI_NODE(VarDecl, Decl)
    List<Name*> names;
    Expr* type = nullptr;
    List<Expr*> values;
    uint32_t group = 0;
};

// func (Recv) Name[TParams] Type { Body }; recv null for a function, body
// null for a declaration without body. A method's receiver type is T, *T,
// T[P, Q] or *T[P, Q] (an IndexExpr carrying the receiver type parameters).
struct FuncDecl : Decl {
    GOI_NODE(FuncDecl, Decl)
    Field* recv = nullptr;
    Name* name = nullptr;
    List<Field*> tparams;
    FuncType* type = nullptr;
    BlockStmt* body = nullptr;
};

// ---------------------------------------------------------------------------
// Files

// A comment directive kept by the scanner: `//go:build linux`,
// `//go:embed x`, `//go:noinline`, `//line a.go:10`. text is the whole
// comment from "//" on, without the line end.
struct Directive {
    Pos pos;
    std::string_view text;
};

// A //line or /*line*/ directive: positions from `at` on are reported as
// filename:line:col counted from it. col == 0: columns are unknown (the
// directive gave none) and positions print as file:line.
struct LineBase {
    Pos at;                     // just after the directive
    std::string_view filename;  // the name the directive gives
    uint32_t line = 0;
    uint32_t col = 0;
};

// A position as the Go compiler reports it: raw, or through the last
// //line directive before it.
struct Position {
    std::string_view filename;
    uint32_t line = 0;
    uint32_t col = 0;  // 0 = unknown
};

// One source file. `decls` holds the declarations in source order (imports
// after other declarations have been reported but are kept). `build` is
// the //go:build line (empty when there is none) that governs the file: one
// before the package clause.
struct File : Node {
    GOI_NODE(File, Node)
    std::string_view filename;
    Name* package_name = nullptr;  // null only after an error
    List<Decl*> decls;
    List<Directive> directives;  // every //go: and //line comment, in order
    std::string_view build;      // the governing //go:build line, or empty
    Pos eof;                     // position just past the last byte
    List<LineBase> line_bases;   // valid //line directives, in order
};

// Where p of file f is reported: f->filename and p itself when no //line
// directive precedes p.
Position resolve(const File* f, Pos p);
Position resolve(std::string_view filename, const List<LineBase>& bases, Pos p);

#undef GOI_NODE

// The leftmost source position of e (for BinaryExpr the position of its left
// operand, for CallExpr that of the function, ...).
Pos start_pos(const Node* n);

}  // namespace goi::syntax
