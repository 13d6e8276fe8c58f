// Initialisation order of package-level variables (Go spec: Package
// initialization): a variable is initialised once every variable its
// initialiser refers to (directly or through functions) is; among ready
// variables the earliest declared goes first. Cycles are errors.
#include <algorithm>
#include <functional>
#include <set>

#include "interp/types/checker_impl.h"

namespace goi::types {

void PackageChecker::init_order() {
    // Variables each object depends on, with functions expanded.
    std::unordered_map<Object*, std::set<Var*>> var_deps;
    std::function<void(Object*, std::set<Var*>&, std::set<Object*>&)> collect =
        [&](Object* o, std::set<Var*>& out, std::set<Object*>& seen) {
            auto it = m_decls.find(o);
            if (it == m_decls.end()) return;
            for (Object* d : it->second->deps) {
                if (!seen.insert(d).second) continue;
                if (Var* v = d->as<Var>()) {
                    out.insert(v);
                } else if (d->kind() == ObjKind::Func) {
                    collect(d, out, seen);
                }
            }
        };
    std::vector<Var*> vars;
    for (Object* o : m_pkg_objects)
        if (Var* v = o->as<Var>()) vars.push_back(v);
    for (Var* v : vars) {
        std::set<Var*> out;
        std::set<Object*> seen;
        collect(v, out, seen);
        var_deps[v] = std::move(out);
    }
    std::set<Var*> done;
    std::set<DeclInfo*> emitted;
    std::vector<Var*> remaining = vars;
    auto& order = m_pkg->mutable_init_order();
    while (!remaining.empty()) {
        auto ready = std::find_if(remaining.begin(), remaining.end(), [&](Var* v) {
            for (Var* d : var_deps[v])
                if (!done.count(d) && d != v) return false;
            return !var_deps[v].count(v);
        });
        if (ready == remaining.end()) {
            // A cycle: report it from the earliest remaining variable.
            // The earliest-declared remaining variable that reaches itself.
            Var* start = remaining.front();
            for (Var* v : remaining) {
                std::set<Var*> seen;
                std::vector<Var*> work(var_deps[v].begin(), var_deps[v].end());
                bool cyclic = false;
                while (!work.empty() && !cyclic) {
                    Var* w = work.back();
                    work.pop_back();
                    if (w == v) cyclic = true;
                    if (!seen.insert(w).second) continue;
                    for (Var* n : var_deps[w]) work.push_back(n);
                }
                if (cyclic) {
                    start = v;
                    break;
                }
            }
            // Find a path start -> ... -> start through direct dependencies.
            std::vector<Object*> path;
            std::set<Object*> visiting;
            std::function<bool(Object*)> dfs = [&](Object* o) -> bool {
                auto it = m_decls.find(o);
                if (it == m_decls.end()) return false;
                for (Object* d : it->second->deps) {
                    if (d == start) {
                        path.push_back(o);
                        return true;
                    }
                    if (d->kind() != ObjKind::Var && d->kind() != ObjKind::Func) continue;
                    if (!visiting.insert(d).second) continue;
                    if (dfs(d)) {
                        path.push_back(o);
                        return true;
                    }
                }
                return false;
            };
            const syn::File* f = m_decls[start]->file;
            if (dfs(start)) {
                std::reverse(path.begin(), path.end());
                if (path.size() == 1) {
                    error_in(f, start->pos(), "initialization cycle: " + std::string(start->name()) + " refers to itself");
                } else {
                    std::string msg = "initialization cycle for " + std::string(start->name());
                    for (std::size_t i = 0; i < path.size(); i++) {
                        Object* next = i + 1 < path.size() ? path[i + 1] : start;
                        msg += "\n\t" + std::string(path[i]->name()) + " refers to " + std::string(next->name());
                    }
                    error_in(f, start->pos(), msg);
                }
            } else {
                error_in(f, start->pos(), "initialization cycle for " + std::string(start->name()));
            }
            // Go on as if the cycle's start were ready, so that every other
            // cycle is reported too and the order stays complete.
            ready = std::find(remaining.begin(), remaining.end(), start);
        }
        Var* v = *ready;
        remaining.erase(ready);
        done.insert(v);
        DeclInfo* d = m_decls[v];
        if (d->init && emitted.insert(d).second) {
            Package::Initializer ini;
            ini.lhs = d->lhs.empty() ? std::vector<Var*>{v} : d->lhs;
            ini.rhs = d->init;
            order.push_back(ini);
        }
    }
}

}  // namespace goi::types
