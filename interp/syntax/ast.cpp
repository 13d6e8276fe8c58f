// Node kind names and start positions of syntax-tree nodes.
#include "interp/syntax/ast.h"

namespace goi::syntax {

// Spells out node kinds, translates raw positions through line directives and finds where a node's
// source text begins. The tree is only read, and the functions keep no state between calls. For
// the names, the macro turns each listed kind into one case returning its own spelling as a string
// literal, so the view needs no arena; a kind added to NodeKind but not to this list comes out as
// "?".
std::string_view node_kind_name(NodeKind k) {
    switch (k) {
#define GOI_KIND(k) \
    case NodeKind::k: return #k;
        GOI_KIND(BadExpr) GOI_KIND(Name) GOI_KIND(BasicLit) GOI_KIND(CompositeLit)
        GOI_KIND(KeyValueExpr) GOI_KIND(FuncLit) GOI_KIND(ParenExpr) GOI_KIND(SelectorExpr)
        GOI_KIND(IndexExpr) GOI_KIND(SliceExpr) GOI_KIND(AssertExpr) GOI_KIND(TypeSwitchGuard)
        GOI_KIND(CallExpr) GOI_KIND(StarExpr) GOI_KIND(UnaryExpr) GOI_KIND(BinaryExpr)
        GOI_KIND(ArrayType) GOI_KIND(SliceType) GOI_KIND(DotsType) GOI_KIND(StructType)
        GOI_KIND(FuncType) GOI_KIND(InterfaceType) GOI_KIND(MapType) GOI_KIND(ChanType)
        GOI_KIND(BadStmt) GOI_KIND(EmptyStmt) GOI_KIND(LabeledStmt) GOI_KIND(BlockStmt)
        GOI_KIND(ExprStmt) GOI_KIND(SendStmt) GOI_KIND(DeclStmt) GOI_KIND(AssignStmt)
        GOI_KIND(IncDecStmt) GOI_KIND(BranchStmt) GOI_KIND(CallStmt) GOI_KIND(ReturnStmt)
        GOI_KIND(IfStmt) GOI_KIND(ForStmt) GOI_KIND(RangeStmt) GOI_KIND(SwitchStmt)
        GOI_KIND(TypeSwitchStmt) GOI_KIND(SelectStmt) GOI_KIND(ImportDecl) GOI_KIND(ConstDecl)
        GOI_KIND(TypeDecl) GOI_KIND(VarDecl) GOI_KIND(FuncDecl) GOI_KIND(Field)
        GOI_KIND(CaseClause) GOI_KIND(CommClause) GOI_KIND(File)
#undef GOI_KIND
    }
    return "?";
}

Position resolve(std::string_view filename, const List<LineBase>& bases, Pos p) {
    // The last base at or before p (bases are in source order).
    const LineBase* b = nullptr;
    size_t lo = 0, hi = bases.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (p < bases[mid].at) {
            hi = mid;
        } else {
            b = &bases[mid];
            lo = mid + 1;
        }
    }
    if (!b) return Position{filename, p.line, p.col};
    Position r{b->filename, b->line + (p.line - b->at.line), 0};
    // A column shift holds only on the directive's own line; later lines keep their raw column.
    // With at.col 20 standing for column 5, a p at column 23 there gives 8. Without a base column
    // the result stays 0, unknown.
    if (b->col != 0) r.col = p.line == b->at.line ? b->col + (p.col - b->at.col) : p.col;
    return r;
}

Position resolve(const File* f, Pos p) { return resolve(f->filename, f->line_bases, p); }

// A loop rather than recursion, because a left-deep BinaryExpr chain can be thousands of nodes
// long.
Pos start_pos(const Node* n) {
    // Descend along the leftmost child until a node that starts itself.
    while (n) {
        switch (n->kind) {
        case NodeKind::CompositeLit: {
            auto* c = static_cast<const CompositeLit*>(n);
            // With the type elided, the literal's own position is already its leftmost token.
            if (!c->type) return n->pos;
            n = c->type;
            break;
        }
        case NodeKind::KeyValueExpr: n = static_cast<const KeyValueExpr*>(n)->key; break;
        case NodeKind::SelectorExpr: n = static_cast<const SelectorExpr*>(n)->x; break;
        case NodeKind::IndexExpr: n = static_cast<const IndexExpr*>(n)->x; break;
        case NodeKind::SliceExpr: n = static_cast<const SliceExpr*>(n)->x; break;
        case NodeKind::AssertExpr: n = static_cast<const AssertExpr*>(n)->x; break;
        case NodeKind::TypeSwitchGuard: n = static_cast<const TypeSwitchGuard*>(n)->x; break;
        case NodeKind::CallExpr: n = static_cast<const CallExpr*>(n)->fun; break;
        case NodeKind::BinaryExpr: n = static_cast<const BinaryExpr*>(n)->x; break;
        case NodeKind::SendStmt: n = static_cast<const SendStmt*>(n)->chan; break;
        case NodeKind::IncDecStmt: n = static_cast<const IncDecStmt*>(n)->x; break;
        case NodeKind::ExprStmt: n = static_cast<const ExprStmt*>(n)->x; break;
        case NodeKind::AssignStmt: {
            auto* a = static_cast<const AssignStmt*>(n);
            if (a->lhs.empty()) return n->pos;
            n = a->lhs[0];
            break;
        }
        case NodeKind::Field: {
            auto* f = static_cast<const Field*>(n);
            if (f->name) return f->name->pos;
            if (!f->type) return n->pos;
            n = f->type;
            break;
        }
        default: return n->pos;
        }
    }
    // Reached when n, or a leftmost child on the way down, is null; the caller gets a default Pos.
    return {};
}

}  // namespace goi::syntax
