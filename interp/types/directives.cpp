// Placement of compiler directives (//go:noinline and the other function
// directives, //go:notinheap, //go:build): each must stand on its own line
// before the declaration it applies to, as the Go compiler requires;
// anything else is "misplaced compiler directive".
#include <map>

#include "interp/types/checker_impl.h"

namespace goi::types {

namespace {

// The match is exact, on the text between "//go:" and the first blank, so "noinline" matches and
// "noinline2" does not. notinheap and build are left out because check_directives applies other
// placement rules to them.
bool is_func_directive(std::string_view name) {
    static const char* const kNames[] = {"noinline",       "nosplit",           "noescape",        "norace",
                                         "nocheckptr",     "systemstack",       "nowritebarrier",  "nowritebarrierrec",
                                         "yeswritebarrierrec", "cgo_unsafe_args", "uintptrescapes", "uintptrkeepalive",
                                         "registerparams"};
    for (const char* n : kNames)
        if (name == n) return true;
    return false;
}

// What a position's line starts with, for the items directives attach to.
struct Item {
    // check_directives compares columns of items on the same line, so the position must be where
    // the item's own text begins.
    syn::Pos pos;
    enum Kind : std::uint8_t { Other, Func, Type } kind;
    bool grouped = false;  // a spec inside type ( ... )
};

void collect_stmts(const syn::List<syn::Stmt*>& list, std::vector<Item>& out);

// Appends one item for the statement and then descends into nested bodies, so a directive inside a
// block meets the statement after it. A null statement, such as the missing else of an if, adds
// nothing.
void collect_stmt(const syn::Stmt* s, std::vector<Item>& out) {
    if (!s) return;
    Item::Kind k = Item::Other;
    if (auto* ds = syn::as<syn::DeclStmt>(s)) {
        for (const syn::Decl* d : ds->decls) {
            auto* td = syn::as<syn::TypeDecl>(d);
            // A declaration and its name are both recorded because inside "type (" they can stand
            // on different lines. An alias counts as Other: it defines no new type that a type
            // directive could apply to.
            out.push_back({d->pos, td && !td->alias ? Item::Type : Item::Other});
            if (td && td->name) out.push_back({td->name->pos, td->alias ? Item::Other : Item::Type});
        }
        return;
    }
    out.push_back({syn::start_pos(s), k});
    switch (s->kind) {
        case syn::NodeKind::BlockStmt: collect_stmts(static_cast<const syn::BlockStmt*>(s)->stmts, out); break;
        case syn::NodeKind::LabeledStmt: collect_stmt(static_cast<const syn::LabeledStmt*>(s)->stmt, out); break;
        case syn::NodeKind::IfStmt: {
            auto* i = static_cast<const syn::IfStmt*>(s);
            collect_stmt(i->then, out);
            collect_stmt(i->else_, out);
            break;
        }
        case syn::NodeKind::ForStmt: collect_stmt(static_cast<const syn::ForStmt*>(s)->body, out); break;
        case syn::NodeKind::RangeStmt: collect_stmt(static_cast<const syn::RangeStmt*>(s)->body, out); break;
        case syn::NodeKind::SwitchStmt:
            for (auto* cc : static_cast<const syn::SwitchStmt*>(s)->clauses) collect_stmts(cc->body, out);
            break;
        case syn::NodeKind::TypeSwitchStmt:
            for (auto* cc : static_cast<const syn::TypeSwitchStmt*>(s)->clauses) collect_stmts(cc->body, out);
            break;
        case syn::NodeKind::SelectStmt:
            for (auto* cc : static_cast<const syn::SelectStmt*>(s)->clauses) collect_stmts(cc->body, out);
            break;
        default:
            break;
    }
}

void collect_stmts(const syn::List<syn::Stmt*>& list, std::vector<Item>& out) {
    for (const syn::Stmt* s : list) collect_stmt(s, out);
}

}  // namespace

void PackageChecker::check_directives(const syn::File* f) {
    if (f->directives.empty()) return;
    std::vector<Item> items;
    for (const syn::Decl* d : f->decls) {
        Item::Kind k = Item::Other;
        if (auto* fd = syn::as<syn::FuncDecl>(d)) {
            k = Item::Func;
            if (fd->body) {
                std::vector<Item> inner;
                collect_stmts(fd->body->stmts, inner);
                items.insert(items.end(), inner.begin(), inner.end());
                // The closing brace counts as code. Without it, a directive after the last
                // statement of a body would find the next top-level function below it and be
                // accepted.
                items.push_back({fd->body->rbrace, Item::Other});
            }
        } else if (auto* td = syn::as<syn::TypeDecl>(d)) {
            k = td->alias ? Item::Other : Item::Type;
            if (td->name) items.push_back({td->name->pos, k, td->group != 0});
            // The name was pushed before the declaration with the same kind. If both share a line,
            // the smaller column wins later, so the order of the two pushes does not matter.
            items.push_back({d->pos, k, td->group != 0});
            continue;
        }
        items.push_back({d->pos, k});
    }
    // With the package clause as an item, a function directive placed above it finds Other as its
    // next item and is reported.
    if (f->package_name) items.push_back({f->package_name->pos, Item::Other});
    // The first item of each line.
    std::map<std::uint32_t, Item> first;
    for (const Item& it : items) {
        auto [p, fresh] = first.emplace(it.pos.line, it);
        if (!fresh && it.pos.col < p->second.pos.col) p->second = it;
    }
    for (const syn::Directive& d : f->directives) {
        std::string_view text = d.text;
        // Directives with another prefix are not judged here.
        if (!text.starts_with("//go:")) continue;
        std::string_view name = text.substr(5);
        // Arguments are cut off: "//go:build linux" gives the name "build".
        std::size_t end = name.find_first_of(" \t");
        if (end != std::string_view::npos) name = name.substr(0, end);
        bool func = is_func_directive(name);
        bool type = name == "notinheap";
        bool build = name == "build";
        if (!func && !type && !build) continue;
        bool ok = true;
        if (build) {
            // A build constraint has to come before the package name. When the file has no package
            // name there is nothing to compare with, and it is accepted.
            ok = !f->package_name || d.pos < f->package_name->pos;
        } else {
            auto same = first.find(d.pos.line);
            // In "x := 1 //go:noinline" the statement starts at a smaller column than the
            // directive, so the directive trails code.
            if (same != first.end() && same->second.pos.col < d.pos.col) {
                ok = false;  // code before it on its line
            } else {
                // upper_bound finds the nearest later line that starts an item. Blank lines,
                // comments and further directives are not items, so several directives can be
                // stacked above one function. If no item follows, there is nothing to apply to.
                auto next = first.upper_bound(d.pos.line);
                if (next == first.end()) ok = false;
                else ok = func ? next->second.kind == Item::Func : next->second.kind == Item::Type;
                // Before "type (": the directive would apply to the group.
                if (ok && type && next->second.grouped && d.pos.col == 1) ok = false;
                // Function directives apply to top-level functions only.
                if (ok && func) {
                    bool top = false;
                    // The next item must also share its line with an entry of the file's own
                    // declaration list that is a function.
                    for (const syn::Decl* dd : f->decls)
                        if (dd->pos.line == next->first && dd->kind == syn::NodeKind::FuncDecl) top = true;
                    ok = top;
                }
            }
        }
        if (!ok) error_in(f, d.pos, "misplaced compiler directive");
    }
}

}  // namespace goi::types
