// Checks of labels and branch statements in one function body, as the Go
// compiler does them right after parsing: labels defined and not used or
// defined twice, break/continue outside their statements or with a label of
// the wrong statement, misplaced fallthrough, goto into a block or over a
// variable declaration. Function literals are checked as bodies of their own.
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interp/syntax/parser_impl.h"

namespace goi::syntax {

namespace {

// Walks the statements of one function body, recursing into nested blocks, and passes gotos that
// have no target yet up to the enclosing block. A later label claims the gotos pending in its own
// block, including those from blocks inside it; check() reports what is left at the end. Labels
// are recorded as they are met, so an enclosing statement's label is known before its body is
// walked, and break and continue are settled on the spot. Labels and blocks accumulate, so one
// checker serves one body.
class BranchChecker {
public:
    explicit BranchChecker(ErrorHandler& errs) : m_errs(errs) {}

    void check(const BlockStmt* body) {
        auto fwd = block_branches(nullptr, Targets{}, nullptr, body->pos, body->stmts);
        // Forward gotos left over found no label they may jump to.
        for (const BranchStmt* g : fwd) {
            std::string_view name = g->label->value;
            auto it = m_labels.find(name);
            if (it != m_labels.end()) {
                // Marked used so that the loop below does not also report this label as unused.
                it->second.used = true;
                err(g->label->pos, "goto " + std::string(name) + " jumps into block starting at " +
                                       m_errs.pos_text(it->second.parent->start));
            } else {
                err(g->label->pos, "label " + std::string(name) + " not defined");
            }
        }
        // Runs last, since any branch in the body may still mark a label as used. The map yields
        // labels in name order, not source order.
        for (auto& [name, l] : m_labels)
            if (!l.used) err(l.stmt->label->pos, "label " + std::string(name) + " defined and not used");
    }

private:
    // One statement list being walked. The parent links form the chain that goto, break and
    // continue search outwards.
    struct Block {
        const Block* parent;
        Pos start;
        const LabeledStmt* lstmt;  // the label of the statement owning this block
    };
    struct Label {
        const Block* parent;
        const LabeledStmt* stmt;
        bool used = false;
    };
    // What an unlabelled branch would act on at this point. It is passed by value, so a nested
    // block can change its copy without disturbing the enclosing one.
    struct Targets {
        const Stmt* breaks = nullptr;     // for, range, switch, type switch or select
        const Stmt* continues = nullptr;  // for or range
        int case_index = -1;              // clause of the enclosing switch, or -1
        size_t case_count = 0;
    };

    void err(Pos p, std::string msg) { m_errs.error(p, std::move(msg)); }

    // The label name if it is declared in an enclosing block of b: the
    // target for goto.
    const LabeledStmt* goto_target(const Block* b, std::string_view name) {
        // Only labels already met are found here; a goto to a later label gets null and waits in
        // fwd.
        auto it = m_labels.find(name);
        if (it == m_labels.end()) return nullptr;
        it->second.used = true;  // even if it is not a valid target
        // The label must sit directly in b or in a block around b. One inside a sibling or nested
        // block fails, which is how a jump into a block is caught.
        for (; b; b = b->parent)
            if (it->second.parent == b) return it->second.stmt;
        return nullptr;
    }

    // The statement labelled name that encloses b (for break and continue):
    // null when the label does not exist, kInvalid when it does not enclose.
    const LabeledStmt* enclosing_target(const Block* b, std::string_view name, bool* exists) {
        // *exists tells the two null results apart: false for a label not met so far, true for one
        // that does not enclose b. A label further down counts as not met, since an enclosing one
        // would have been recorded already.
        auto it = m_labels.find(name);
        *exists = it != m_labels.end();
        if (!*exists) return nullptr;
        it->second.used = true;
        // Compares statements, not names, so the labelled statement must own b or a block around
        // it.
        for (; b; b = b->parent)
            if (b->lstmt == it->second.stmt) return it->second.stmt;
        return nullptr;
    }

    // Checks one statement list and returns the gotos still without a target, for the caller to
    // add to its own. ctxt and lstmt describe the statement that owns the list; lstmt is stored in
    // the Block first and then reused for the label of each statement in turn.
    std::vector<const BranchStmt*> block_branches(const Block* parent, Targets ctxt,
                                                   const LabeledStmt* lstmt, Pos start,
                                                   const List<Stmt*>& body) {
        // Blocks are not popped when their walk ends, because m_labels keeps pointers to them and
        // check() reads their start.
        m_blocks.push_back(Block{parent, start, lstmt});
        const Block* b = &m_blocks.back();
        Pos var_pos;
        const Node* var_decl = nullptr;  // the last VarDecl or := so far
        // fwd holds the gotos still waiting for a label; bad is the copy of fwd taken at the
        // latest variable declaration, so its gotos come before that declaration.
        std::vector<const BranchStmt*> fwd, bad;

        // Names the variables of var_decl, for the message (rarely needed).
        auto var_names = [&]() {
            if (auto* v = as<VarDecl>(var_decl)) return expr_string(v->names[0]);
            std::string s;
            auto* a = static_cast<const AssignStmt*>(var_decl);
            for (size_t k = 0; k < a->lhs.size(); k++) {
                if (k) s += ", ";
                s += expr_string(a->lhs[k]);
            }
            return s;
        };
        auto record_var = [&](Pos p, const Node* decl) {
            var_pos = p;
            var_decl = decl;
            // For "goto L; x := 1; L:" the goto is in bad when L arrives and is reported; a goto
            // placed after x := 1 is not. Replacing the older copy loses nothing, as a goto still
            // pending from it is in fwd too.
            bad = fwd;
        };
        // The nested list gets the current statement's label, so break and continue can find it.
        // Its leftover gotos join fwd only after it ends, so variables declared inside it do not
        // count as jumped over here.
        auto inner = [&](Targets t, Pos s, const List<Stmt*>& l) {
            auto more = block_branches(b, t, lstmt, s, l);
            fwd.insert(fwd.end(), more.begin(), more.end());
        };

        // Trimmed so that a fallthrough followed only by empty statements still counts as the last
        // statement of its clause.
        size_t n = body.size();
        while (n > 0 && as<EmptyStmt>(body[n - 1])) n--;  // trailing empty statements
        for (size_t i = 0; i < n; i++) {
            const Stmt* stmt = body[i];
            lstmt = nullptr;
            // Peels stacked labels such as "A: B: for"; the innermost named one ends up in lstmt,
            // so only B can be used to break out of that loop.
            while (auto* ls = as<LabeledStmt>(stmt)) {
                std::string_view name = ls->label->value;
                if (name != "_") {
                    // A duplicate leaves the first entry in place, and gotos and breaks keep
                    // resolving against that one.
                    auto [it, fresh] = m_labels.try_emplace(name, Label{b, ls});
                    if (!fresh) {
                        err(ls->label->pos, "label " + std::string(name) + " already defined at " +
                                                m_errs.pos_text(it->second.stmt->label->pos));
                    } else {
                        // Compacts fwd in place, dropping the gotos this label resolves: for
                        // pending L, M, L and label L, only M is kept and k ends at 1.
                        size_t k = 0;
                        for (const BranchStmt* g : fwd) {
                            if (g->label->value == name) {
                                it->second.used = true;
                                if (var_pos.known() &&
                                    std::find(bad.begin(), bad.end(), g) != bad.end()) {
                                    err(g->label->pos, "goto " + std::string(name) +
                                                           " jumps over declaration of " +
                                                           var_names() + " at " +
                                                           m_errs.pos_text(var_pos));
                                }
                            } else {
                                fwd[k++] = g;
                            }
                        }
                        fwd.resize(k);
                    }
                    lstmt = ls;
                }
                stmt = ls->stmt;
            }
            if (!stmt) continue;
            switch (stmt->kind) {
            case NodeKind::DeclStmt:
                for (const Decl* d : static_cast<const DeclStmt*>(stmt)->decls) {
                    if (auto* v = as<VarDecl>(d)) {
                        record_var(v->pos, v);
                        // One record per statement is enough, because fwd cannot change between
                        // the declarations of a group.
                        break;
                    }
                }
                break;
            case NodeKind::AssignStmt: {
                auto* a = static_cast<const AssignStmt*>(stmt);
                if (a->tok == Token::Define && !a->lhs.empty()) record_var(a->pos, a);
                break;
            }
            case NodeKind::BranchStmt:
                branch(static_cast<const BranchStmt*>(stmt), b, ctxt, i + 1 == n, fwd);
                break;
            case NodeKind::BlockStmt: {
                auto* s = static_cast<const BlockStmt*>(stmt);
                // Leaving out the case index resets it to -1, so a fallthrough in a block nested
                // inside a clause is out of place.
                inner(Targets{ctxt.breaks, ctxt.continues}, s->pos, s->stmts);
                break;
            }
            case NodeKind::IfStmt: {
                Targets t{ctxt.breaks, ctxt.continues};
                for (auto* s = static_cast<const IfStmt*>(stmt); s;) {
                    if (s->then) inner(t, s->then->pos, s->then->stmts);
                    if (auto* e = as<IfStmt>(s->else_)) {
                        s = e;  // else if: same checks, iteratively
                    } else {
                        if (auto* blk = as<BlockStmt>(s->else_)) inner(t, blk->pos, blk->stmts);
                        s = nullptr;
                    }
                }
                break;
            }
            case NodeKind::ForStmt: {
                auto* s = static_cast<const ForStmt*>(stmt);
                // The loop becomes the target of both break and continue. Its init statement is
                // not recorded as a declaration, since its variables are scoped to the loop.
                if (s->body) inner(Targets{s, s}, s->body->pos, s->body->stmts);
                break;
            }
            case NodeKind::RangeStmt: {
                auto* s = static_cast<const RangeStmt*>(stmt);
                if (s->body) inner(Targets{s, s}, s->body->pos, s->body->stmts);
                break;
            }
            case NodeKind::SwitchStmt:
            case NodeKind::TypeSwitchStmt: {
                const List<CaseClause*>& cl = stmt->kind == NodeKind::SwitchStmt
                                                  ? static_cast<const SwitchStmt*>(stmt)->clauses
                                                  : static_cast<const TypeSwitchStmt*>(stmt)->clauses;
                // Each clause is a block of its own, so a goto from one clause to a label in
                // another is a jump into a block. break now means the switch, while continue still
                // means the loop around it, if there is one.
                for (size_t k = 0; k < cl.size(); k++)
                    inner(Targets{stmt, ctxt.continues, int(k), cl.size()}, cl[k]->pos, cl[k]->body);
                break;
            }
            case NodeKind::SelectStmt:
                for (const CommClause* c : static_cast<const SelectStmt*>(stmt)->clauses)
                    inner(Targets{stmt, ctxt.continues}, c->pos, c->body);
                break;
            default: break;
            }
        }
        return fwd;
    }

    // Checks one branch statement. Unlabelled ones need only ctxt; labelled ones search the blocks
    // around b. last says whether the statement ends its list, which matters only for fallthrough.
    void branch(const BranchStmt* s, const Block* b, const Targets& ctxt, bool last,
                std::vector<const BranchStmt*>& fwd) {
        if (!s->label) {
            switch (s->tok) {
            case Token::Break:
                if (!ctxt.breaks) err(s->pos, "break is not in a loop, switch, or select");
                break;
            case Token::Continue:
                if (!ctxt.continues) err(s->pos, "continue is not in a loop");
                break;
            case Token::Fallthrough: {
                std::string msg = "fallthrough statement out of place";
                if (ctxt.breaks && ctxt.breaks->kind == NodeKind::TypeSwitchStmt) {
                    msg = "cannot fallthrough in type switch";
                } else if (ctxt.breaks && ctxt.breaks->kind == NodeKind::SwitchStmt) {
                    if (ctxt.case_index < 0 || !last) {
                        // out of place
                    } else if (size_t(ctxt.case_index) + 1 == ctxt.case_count) {
                        msg = "cannot fallthrough final case in switch";
                    } else {
                        return;  // fallthrough ok
                    }
                }
                err(s->pos, msg);
                break;
            }
            default: break;  // goto without label was a syntax error
            }
            return;
        }
        std::string name(s->label->value);
        bool exists = false;
        switch (s->tok) {
        case Token::Break:
            if (auto* t = enclosing_target(b, name, &exists)) {
                // Enclosing is not enough: in "L: if c { break L }" the label encloses the break
                // but names an if, so it ends in the default error.
                switch (t->stmt ? t->stmt->kind : NodeKind::EmptyStmt) {
                case NodeKind::SwitchStmt:
                case NodeKind::TypeSwitchStmt:
                case NodeKind::SelectStmt:
                case NodeKind::ForStmt:
                case NodeKind::RangeStmt: break;
                default: err(s->label->pos, "invalid break label " + name);
                }
            } else if (exists) {
                err(s->label->pos, "invalid break label " + name);
            } else {
                err(s->label->pos, "break label not defined: " + name);
            }
            break;
        case Token::Continue:
            if (auto* t = enclosing_target(b, name, &exists)) {
                NodeKind k = t->stmt ? t->stmt->kind : NodeKind::EmptyStmt;
                if (k != NodeKind::ForStmt && k != NodeKind::RangeStmt)
                    err(s->label->pos, "invalid continue label " + name);
            } else if (exists) {
                err(s->label->pos, "invalid continue label " + name);
            } else {
                err(s->label->pos, "continue label not defined: " + name);
            }
            break;
        case Token::Goto:
            // Left for a later label in this block or an enclosing one; reporting it now would
            // reject valid forward jumps.
            if (!goto_target(b, name)) fwd.push_back(s);
            break;
        default: break;
        }
    }

    ErrorHandler& m_errs;
    std::map<std::string_view, Label> m_labels;
    std::deque<Block> m_blocks;  // stable addresses for parent links
};

}  // namespace

void check_branches(const BlockStmt* body, ErrorHandler& errs) {
    // A function declared without a body has nothing to check.
    if (!body) return;
    BranchChecker c(errs);
    c.check(body);
}

}  // namespace goi::syntax
