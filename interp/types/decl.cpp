// Declarations: collecting package-level objects and imports, resolving them
// lazily in dependency order (Go spec: Declarations and scope, Constant
// declarations and iota, Type declarations, Function and Method
// declarations), and declarations inside functions.
#include <algorithm>
#include <functional>
#include <set>

#include "interp/types/checker_impl.h"

namespace goi::types {

namespace {

// Gives file:line:col, as in "a.go:3:5", for the second position that a message mentions.
std::string pos_text(std::string_view file, syn::Pos p) {
    return std::string(file) + ":" + std::to_string(p.line) + ":" + std::to_string(p.col);
}

// Go's rule for internal packages, by import path: a path with an
// "internal" element may be imported only from the tree rooted at the
// parent of its last such element; a top-level internal/... only from the
// standard library. Applied to host packages, which are all standard
// library; for source packages the go command's rule goes by directory,
// which an import path alone does not tell (the main package is "main").
bool internal_import_allowed(std::string_view importer, std::string_view path) {
    // The parent is the path in front of the last "internal" element, and the importer must be
    // that path or lie below it.
    std::string_view parent;
    if (path.ends_with("/internal")) {
        // The 9 is the length of "/internal". This case comes first because a search for
        // "/internal/" in a/internal/b/internal would stop at the earlier element and give the
        // parent a instead of a/internal/b.
        parent = path.substr(0, path.size() - 9);
    } else if (auto k = path.rfind("/internal/"); k != std::string_view::npos) {
        parent = path.substr(0, k);
    } else if (path == "internal" || path.starts_with("internal/")) {
        // Standard library paths have no dot in their first element. An importer such as
        // example.com/x is refused for that reason, and "main" is refused by name.
        std::string_view first = importer.substr(0, importer.find('/'));
        return importer != "main" && first.find('.') == std::string_view::npos;
    } else {
        return true;
    }
    // The slash after the parent matters: with the parent net/http, net/http/httputil may import
    // the package but net/httptest may not.
    return importer == parent || (importer.starts_with(parent) && importer.size() > parent.size() &&
                                  importer[parent.size()] == '/');
}

}  // namespace

// Maps an identifier to the object it declares. A null id is accepted for objects that have no
// identifier in the source.
void PackageChecker::record_def(const syn::Name* id, Object* obj) {
    if (id) m_info->defs[id] = obj;
}

void PackageChecker::record_use(const syn::Name* id, Object* obj) {
    if (id) m_info->uses[id] = obj;
}

// Notes that the declaration being resolved refers to obj. With no current declaration, as while a
// type declaration is resolved, nothing is noted.
void PackageChecker::add_dep(Object* obj) {
    if (!m_decl || !obj || obj->pkg() != m_pkg) return;
    // Locals are no dependencies. Methods are not in the package scope, so they are recognised by
    // their entry in m_decls instead.
    if (obj->parent() != m_pkg->scope() && !(obj->kind() == ObjKind::Func && m_decls.count(obj))) return;
    // dep_set keeps out duplicates, while deps keeps the order of first reference.
    if (m_decl->dep_set.insert(obj).second) m_decl->deps.push_back(obj);
}

// Enters obj into a scope and reports a clash. The definition is recorded first, so a blank or
// redeclared name still has its object in the defs map.
void PackageChecker::declare(Scope* scope, const syn::Name* id, Object* obj, syn::Pos) {
    if (id) {
        record_def(id, obj);
        // Objects made by collect_objects already carry a position. This serves callers that have
        // not set one.
        if (!obj->pos().known()) obj->set_pos(file_name(), id->pos);
    }
    // Blank names stay out of the scope, so they can be declared any number of times and cannot be
    // looked up.
    if (obj->name() == "_") return;
    if (Object* alt = scope->insert(obj)) {
        std::string msg = std::string(obj->name()) + " redeclared in this block";
        if (alt->pos().known()) msg += "\n\t" + pos_text(alt->file(), alt->pos()) + ": other declaration of " + std::string(obj->name());
        error(id ? id->pos : obj->pos(), msg);
    }
}

// Creates an object and a DeclInfo for each package-level declaration without resolving its type.
// Types and values follow in obj_decl, on demand, so declarations may refer to each other in any
// order and across files.
void PackageChecker::collect_objects(const std::vector<const syn::File*>& files) {
    std::uint32_t order = 0;
    for (const syn::File* file : files) {
        m_file = file;
        Scope* fscope = m_ctx.new_scope(m_pkg->scope(), Scope::Kind::File);
        // Pushed before the package name is checked, so m_file_scopes[i] belongs to files[i] even
        // for a file that is then skipped. The loop at the end of this method relies on that.
        m_file_scopes.push_back(fscope);
        m_info->scopes[file] = fscope;
        if (file->package_name && file->package_name->value != m_pkg->name()) {
            error(file->package_name->pos, "package " + std::string(file->package_name->value) +
                                               "; expected package " + m_pkg->name());
            continue;
        }
        check_directives(file);
        // m_decl_store owns each DeclInfo through a unique_ptr, so the raw pointers kept in
        // m_decls stay valid while the vector grows.
        auto new_decl = [&](const syn::Node* node) {
            m_decl_store.push_back(std::make_unique<DeclInfo>());
            DeclInfo* d = m_decl_store.back().get();
            d->file = file;
            d->file_scope = fscope;
            d->node = node;
            return d;
        };
        for (const syn::Decl* decl : file->decls) {
            switch (decl->kind) {
                case syn::NodeKind::ImportDecl: {
                    auto* d = static_cast<const syn::ImportDecl*>(decl);
                    if (!d->path || d->path->bad) break;
                    std::string path;
                    if (!unquote_string(d->path->value, &path) || path.empty()) {
                        error(d->path->pos, "invalid import path: " + std::string(d->path->value));
                        break;
                    }
                    Package* imp = m_owner.import_package(path, m_diags, file->filename, d->path->pos);
                    if (imp && imp->is_host() && !internal_import_allowed(m_pkg->path(), path))
                        error(d->path->pos, "use of internal package " + path + " not allowed");
                    if (!imp) {
                        // A stand-in so that uses of the name are no further errors.
                        std::string last = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
                        imp = m_ctx.new_package(path, last);  // left incomplete: its names are not reported
                    }
                    m_pkg->add_import(imp);
                    std::string_view name = imp->name();
                    if (d->local_name) name = d->local_name->value;
                    // A blank import still counts as an import of the package, through add_import
                    // above, but binds no name.
                    if (name == "_") break;
                    // A dot import puts the exported objects straight into the file scope. Its
                    // PkgName goes into m_dot_imports and m_imports and not into the scope, since
                    // "." is not a name that can be looked up.
                    if (name == ".") {
                        for (Object* o : imp->scope()->objects())
                            if (o->exported()) fscope->insert(o);
                        PkgName* dot = m_ctx.make<PkgName>(m_pkg, m_ctx.intern("."), imp);
                        dot->set_pos(m_ctx.intern(file->filename), d->path->pos);
                        m_dot_imports[{fscope, imp}] = dot;
                        m_imports.emplace_back(dot, d);
                        break;
                    }
                    if (name == "init") {
                        error(d->local_name ? d->local_name->pos : d->path->pos, "cannot import package as init - init must be a func");
                        break;
                    }
                    PkgName* pn = m_ctx.make<PkgName>(m_pkg, m_ctx.intern(name), imp);
                    pn->set_pos(m_ctx.intern(file->filename), d->local_name ? d->local_name->pos : d->path->pos);
                    // An import without a local name has no identifier of its own to hang the
                    // object on, so it is recorded as implicit under the import declaration.
                    if (d->local_name) record_def(d->local_name, pn);
                    else m_info->implicits[d] = pn;
                    if (Object* alt = fscope->insert(pn)) {
                        (void)alt;
                        error(d->local_name ? d->local_name->pos : d->path->pos,
                              std::string(name) + " redeclared in this block");
                    }
                    m_imports.emplace_back(pn, d);
                    break;
                }
                case syn::NodeKind::ConstDecl: {
                    auto* d = static_cast<const syn::ConstDecl*>(decl);
                    // A constant line without values repeats the type and expressions of an
                    // earlier one. In const ( A = iota; B ), B takes A's expression but keeps its
                    // own iota of 1.
                    const syn::ConstDecl* src = d->values.empty() && d->implicit_from ? d->implicit_from : d;
                    for (std::size_t i = 0; i < d->names.size(); i++) {
                        const syn::Name* n = d->names[i];
                        if (n->value == "init" || (n->value == "main" && m_pkg->name() == "main"))
                            error(n->pos, "cannot declare " + std::string(n->value) + " - must be func");
                        Const* c = m_ctx.make<Const>(m_pkg, m_ctx.intern(n->value), nullptr, constant::Value());
                        c->set_pos(m_ctx.intern(file->filename), n->pos);
                        c->set_order(order++);
                        DeclInfo* di = new_decl(d);
                        di->type_expr = src->type;
                        di->init = i < src->values.size() ? src->values[i] : nullptr;
                        di->iota = d->iota;
                        // Tells obj_decl that the expression stands on another line, so errors
                        // should go to this constant's name.
                        di->inherited = src != d;
                        m_decls[c] = di;
                        declare(m_pkg->scope(), n, c);
                        m_pkg_objects.push_back(c);
                    }
                    // The error goes to the first name left without a value: const a, b = 1 is
                    // reported at b. When nothing is given at all, that is the first name.
                    if (src->values.size() < d->names.size() && !d->names.empty()) {
                        if (src->values.empty() && !src->type && d == src) {
                            error(d->names[0]->pos, "missing init expr for const declaration");
                        } else if (src->values.size() < d->names.size()) {
                            error(d->names[src->values.size()]->pos, "missing init expr for const declaration");
                        }
                    } else if (src->values.size() > d->names.size() && d == src) {
                        error(syn::start_pos(src->values[d->names.size()]), "extra init expr");
                    }
                    break;
                }
                case syn::NodeKind::VarDecl: {
                    auto* d = static_cast<const syn::VarDecl*>(decl);
                    std::vector<Var*> vars;
                    for (const syn::Name* n : d->names) {
                        if (n->value == "init" || (n->value == "main" && m_pkg->name() == "main"))
                            error(n->pos, "cannot declare " + std::string(n->value) + " - must be func");
                        Var* v = m_ctx.make<Var>(m_pkg, m_ctx.intern(n->value), nullptr);
                        v->set_pos(m_ctx.intern(file->filename), n->pos);
                        v->set_global();
                        v->set_order(order++);
                        vars.push_back(v);
                    }
                    // In var a, b = f() the names share one DeclInfo, so the call is checked once
                    // for all of them. In var a, b = 1, 2 each variable has its own and can be
                    // resolved alone.
                    bool shared = d->values.size() == 1 && d->names.size() > 1;
                    DeclInfo* shared_info = nullptr;
                    if (shared) {
                        shared_info = new_decl(d);
                        shared_info->lhs = vars;
                        shared_info->type_expr = d->type;
                        shared_info->init = d->values[0];
                    }
                    for (std::size_t i = 0; i < vars.size(); i++) {
                        DeclInfo* di = shared_info;
                        if (!di) {
                            di = new_decl(d);
                            di->type_expr = d->type;
                            // A variable beyond the last value gets a null initialiser. The
                            // mismatch itself is reported once, below.
                            di->init = i < d->values.size() ? d->values[i] : nullptr;
                        }
                        m_decls[vars[i]] = di;
                        declare(m_pkg->scope(), d->names[i], vars[i]);
                        m_pkg_objects.push_back(vars[i]);
                    }
                    // The shared form is left out, because the number of results is known only
                    // once the expression has been checked. init_vars deals with it.
                    if (!shared && !d->values.empty() && d->values.size() != d->names.size()) {
                        syn::Pos p = d->names.empty() ? d->pos : d->names[0]->pos;
                        error(p, "assignment mismatch: " + std::to_string(d->names.size()) + " variable" +
                                     (d->names.size() == 1 ? "" : "s") + " but " +
                                     std::to_string(d->values.size()) + " value" + (d->values.size() == 1 ? "" : "s"));
                    }
                    break;
                }
                case syn::NodeKind::TypeDecl: {
                    auto* d = static_cast<const syn::TypeDecl*>(decl);
                    if (d->name->value == "init" || (d->name->value == "main" && m_pkg->name() == "main"))
                        error(d->name->pos, "cannot declare " + std::string(d->name->value) + " - must be func");
                    TypeName* tn = m_ctx.make<TypeName>(m_pkg, m_ctx.intern(d->name->value), nullptr);
                    tn->set_pos(m_ctx.intern(file->filename), d->name->pos);
                    tn->set_order(order++);
                    // A defined type's identity exists from the start, so an
                    // alias can refer to it before it is declared (type F =
                    // func(*T); type T struct{ f F }).
                    if (!d->alias && d->tparams.empty()) m_ctx.new_named(tn);
                    m_decls[tn] = new_decl(d);
                    declare(m_pkg->scope(), d->name, tn);
                    m_pkg_objects.push_back(tn);
                    break;
                }
                case syn::NodeKind::FuncDecl: {
                    auto* d = static_cast<const syn::FuncDecl*>(decl);
                    if (!d->name) break;
                    Func* f = m_ctx.make<Func>(m_pkg, m_ctx.intern(d->name->value), nullptr);
                    f->set_pos(m_ctx.intern(file->filename), d->name->pos);
                    f->set_decl(d);
                    f->set_order(order++);
                    m_decls[f] = new_decl(d);
                    // A method goes neither into the package scope nor into m_pkg_objects. It
                    // waits in m_methods_pending until type_decl attaches it to its receiver's
                    // type or collect_methods picks it up.
                    if (d->recv) {
                        record_def(d->name, f);
                        m_methods_pending.emplace_back(d, f);
                        break;
                    }
                    if (d->name->value == "init" || (d->name->value == "main" && m_pkg->name() == "main")) {
                        if (!d->type->params.empty() || !d->type->results.empty())
                            error(d->name->pos, "func " + std::string(d->name->value) +
                                                    " must have no arguments and no return values");
                        if (!d->tparams.empty())
                            error(d->name->pos, "func " + std::string(d->name->value) + " must have no type parameters");
                    }
                    // Go allows several init functions and no references to them, so init is
                    // recorded without being put into a scope where a second one would clash.
                    if (d->name->value == "init") {
                        record_def(d->name, f);
                        if (!d->body) error(d->name->pos, "missing function body");
                        m_pkg->add_init_func(f);
                    } else {
                        declare(m_pkg->scope(), d->name, f);
                    }
                    m_pkg_objects.push_back(f);
                    break;
                }
                default:
                    break;
            }
        }
    }
    m_file = nullptr;
    // Package-level names that an import of the same file also declares.
    for (std::size_t i = 0; i < m_file_scopes.size(); i++) {
        for (Object* o : m_file_scopes[i]->objects()) {
            // Objects brought in by a dot import are in the file scope too and are passed over
            // here.
            if (o->kind() != ObjKind::PkgName) continue;
            if (Object* alt = m_pkg->scope()->lookup_local(o->name())) {
                const syn::File* alt_file = files[i];
                // The clashing object may be declared in any file of the package, so its file is
                // looked up by name to place the error there.
                for (const syn::File* f : files)
                    if (f->filename == alt->file()) alt_file = f;
                error_in(alt_file, alt->pos(), std::string(alt->name()) + " already declared through import of package " +
                                                   o->as<PkgName>()->imported()->name() + " (\"" +
                                                   o->as<PkgName>()->imported()->path() + "\")\n\t" +
                                                   pos_text(o->file(), o->pos()) + ": other declaration of " +
                                                   std::string(o->name()));
            }
        }
    }
    m_file = nullptr;
    // Methods join their receiver's base type when that type is declared
    // (type_decl); the rest are checked by collect_methods.
}

void PackageChecker::collect_methods() {
    // Methods whose receiver type was not a local defined type, or whose
    // type was never resolved: check them now so their bodies are checked.
    for (auto& [d, f] : m_methods_pending) {
        // func_decl sets the type, so a null type marks a method that has not been declared yet.
        // That includes one type_decl refused as a duplicate.
        if (!f->type()) obj_decl(f);
    }
}

// Resolves an object once, however often it is asked for. Grey marks a declaration in progress and
// black a finished one. Objects without a DeclInfo, such as locals, return at once. The call may
// come in the middle of another declaration, so the checker's current state is saved, replaced and
// put back.
void PackageChecker::obj_decl(Object* obj) {
    auto it = m_decls.find(obj);
    if (it == m_decls.end()) return;
    DeclInfo* d = it->second;
    if (d->color == DeclInfo::Color::Black) return;
    if (d->color == DeclInfo::Color::Grey) {
        // A reference back to an object under construction.
        switch (obj->kind()) {
            case ObjKind::TypeName:
                return;  // the Named type exists already; cycles are checked on its underlying type
            case ObjKind::Func:
                return;  // recursion through function bodies is fine
            case ObjKind::Var:
                // A cycle through variables only: the initialisation order
                // reports it (with its path); the type stays invalid.
                if (!obj->type()) obj->set_type(m_ctx.invalid());
                return;
            case ObjKind::Const:
                if (!obj->type()) {
                    // In const a = a the current declaration is a's own, which gives the first
                    // message. In const a = b; const b = a the way back to a comes from b, which
                    // gives the second.
                    if (m_decl == d)
                        error_in(d->file, obj->pos(), "initialization cycle: " + std::string(obj->name()) + " refers to itself");
                    else
                        error_in(d->file, obj->pos(), "initialization cycle for " + std::string(obj->name()));
                    // Giving the constant a type also keeps a further reference in the same cycle
                    // from reporting it again.
                    obj->set_type(m_ctx.invalid());
                }
                return;
            default:
                return;
        }
    }
    d->color = DeclInfo::Color::Grey;
    const syn::File* saved_file = m_file;
    Scope* saved_scope = m_scope;
    DeclInfo* saved_decl = m_decl;
    std::int64_t saved_iota = m_iota;
    FuncContext* saved_func = m_func;
    m_file = d->file;
    // Names are looked up from the file scope of the declaration, not from where the reference
    // stood. Otherwise the locals of a function being checked could capture them.
    m_scope = d->file_scope;
    m_func = nullptr;
    // Stands for "no iota here" until const_decl sets the constant's own value.
    m_iota = -1;
    // Types get no current declaration, so add_dep notes nothing while one is resolved.
    m_decl = (obj->kind() == ObjKind::Var || obj->kind() == ObjKind::Const || obj->kind() == ObjKind::Func) ? d : nullptr;
    switch (obj->kind()) {
        case ObjKind::Const: {
            syn::Pos saved_errpos = m_errpos;
            // A repeated expression may be fine on its original line and wrong here, for instance
            // by overflowing with a larger iota. The error then belongs at this constant.
            if (d->inherited) m_errpos = obj->pos();
            const_decl(static_cast<Const*>(obj), d->type_expr, d->init, d->iota);
            m_errpos = saved_errpos;
            break;
        }
        case ObjKind::Var: {
            // lhs is filled in only for the shared form var a, b = f(). Otherwise the object is
            // its own single target.
            std::vector<Var*> lhs = d->lhs;
            if (lhs.empty()) lhs.push_back(static_cast<Var*>(obj));
            var_decl(static_cast<Var*>(obj), lhs, d->type_expr, d->init);
            // The initialiser has given all the variables on the left their types, so the siblings
            // are finished too and will not check the call a second time.
            for (Var* v : lhs)
                if (v != obj && m_decls.count(v)) m_decls[v]->color = DeclInfo::Color::Black;
            break;
        }
        case ObjKind::TypeName:
            type_decl(static_cast<TypeName*>(obj), static_cast<const syn::TypeDecl*>(d->node));
            break;
        case ObjKind::Func:
            func_decl(static_cast<Func*>(obj), static_cast<const syn::FuncDecl*>(d->node));
            break;
        default:
            break;
    }
    d->color = DeclInfo::Color::Black;
    m_file = saved_file;
    m_scope = saved_scope;
    m_decl = saved_decl;
    m_iota = saved_iota;
    m_func = saved_func;
}

// Evaluates the initialiser with iota set for this constant, and restores the previous iota on
// both ways out. Used for package-level and local constants alike.
void PackageChecker::const_decl(Const* obj, const syn::Expr* type_expr_node, const syn::Expr* init,
                                std::uint32_t iota) {
    std::int64_t saved = m_iota;
    m_iota = iota;
    const Type* t = nullptr;
    if (type_expr_node) {
        t = this->type_expr(type_expr_node);
        if (!is_invalid(t) && !is_const_type(t)) {
            error(syn::start_pos(type_expr_node), "invalid constant type " + type_string(t));
            obj->set_type(m_ctx.invalid());
            m_iota = saved;
            return;
        }
    }
    Operand x;
    if (init) {
        expr(x, init, t);
        if (!x.invalid() && x.mode != Mode::Constant) {
            error(syn::start_pos(init), operand_string(x) + " is not constant");
            x.mode = Mode::Invalid;
        }
    }
    // With a declared type the value must be assignable to it. Without one this step is skipped
    // and the constant keeps the type of its expression, so const c = 1 stays untyped.
    if (!x.invalid() && t) assignment(x, t, "constant declaration");
    if (x.invalid()) {
        obj->set_type(m_ctx.invalid());
        obj->set_value(constant::Value());
    } else {
        obj->set_type(x.type);
        obj->set_value(x.val);
    }
    m_iota = saved;
}

// Gives types to the variables of one declaration. lhs has several entries only when a single
// expression initialises them all.
void PackageChecker::var_decl(Var* obj, const std::vector<Var*>& lhs, const syn::Expr* type_expr_node,
                              const syn::Expr* init) {
    const Type* t = nullptr;
    if (type_expr_node) {
        t = var_type(type_expr_node);
        // The type is set before the initialiser is checked, so var f func() = func() { f() }
        // finds f's type when the literal refers back to it.
        for (Var* v : lhs) v->set_type(t);
    }
    if (!init) {
        // Reached for a variable that has neither a type nor a value of its own, like c in var a,
        // b, c = 1, 2. It becomes invalid without a second message.
        if (!t) obj->set_type(m_ctx.invalid());
        return;
    }
    if (lhs.size() == 1) {
        Operand x;
        expr(x, init, t);
        if (t) {
            assignment(x, t, "variable declaration");
        } else {
            assignment(x, nullptr, "variable declaration");
            // With no declared type, the variable takes the type x has after the assignment, not
            // the one the bare expression had.
            obj->set_type(x.invalid() ? m_ctx.invalid() : x.type);
        }
        return;
    }
    // init_vars takes a list, so the single expression is wrapped in a list of one. The list
    // points at a local variable and is valid for this call only.
    syn::List<syn::Expr*> rhs;
    syn::Expr* one = const_cast<syn::Expr*>(init);
    rhs.items = &one;
    rhs.count = 1;
    init_vars(lhs, rhs, syn::start_pos(init));
}

// Declares an alias or a defined type. A defined type gets its identity first, then its underlying
// type, then a check for recursion, and last its methods. Later steps read what earlier ones set,
// so the order matters.
void PackageChecker::type_decl(TypeName* obj, const syn::TypeDecl* d) {
    if (d->alias) {
        obj->set_alias();
        if (!d->tparams.empty()) error(d->name->pos, "generic type alias requires GOEXPERIMENT=aliastypeparams");
        obj->set_type(m_ctx.invalid());  // a self-reference sees an invalid type
        // Defined types named on the right are taken as they are, declared
        // later: an alias only needs their identity.
        m_alias_depth++;
        // The alias is on this stack only while its right-hand side is being resolved.
        m_aliases_declaring.push_back(obj);
        const Type* t = type_expr(d->type);
        m_aliases_declaring.pop_back();
        m_alias_depth--;
        obj->set_type(t);
        // Now that the alias has its type, declare the defined types it
        // names (a reference back to the alias sees the finished type).
        std::vector<const Named*> named;
        std::set<const Type*> seen;
        // Collects the defined types that can be reached through unnamed types. It stops at a
        // Named without looking inside, and seen ends walks over types that lead back to
        // themselves.
        std::function<void(const Type*)> walk = [&](const Type* x) {
            if (!x || !seen.insert(x).second) return;
            switch (x->kind()) {
                case TypeKind::Named: named.push_back(x->as<Named>()); return;
                case TypeKind::Pointer: walk(x->as<Pointer>()->elem()); return;
                case TypeKind::Slice: walk(x->as<Slice>()->elem()); return;
                case TypeKind::Array: walk(x->as<Array>()->elem()); return;
                case TypeKind::Chan: walk(x->as<Chan>()->elem()); return;
                case TypeKind::Map: walk(x->as<Map>()->key()); walk(x->as<Map>()->elem()); return;
                case TypeKind::Tuple: for (const Type* e : x->as<Tuple>()->types()) walk(e); return;
                case TypeKind::Signature: walk(x->as<Signature>()->params()); walk(x->as<Signature>()->results()); return;
                case TypeKind::Struct: for (Var* f : x->as<Struct>()->fields()) walk(f->type()); return;
                case TypeKind::Interface: for (Func* m : x->as<Interface>()->methods()) walk(m->type()); return;
                default: return;
            }
        };
        walk(t);
        for (const Named* n : named)
            if (n->obj() && n->obj()->pkg() == m_pkg) obj_decl(n->obj());
        return;
    }
    // Reuses the Named made by collect_objects, since aliases may already point to it and a second
    // one would be a different type. Generic and local types come here without one and get it now.
    Named* n = obj->type() && obj->type()->kind() == TypeKind::Named && !obj->type()->as<Named>()->resolved_underlying()
                   ? const_cast<Named*>(obj->type()->as<Named>())
                   : m_ctx.new_named(obj);
    // Set before the right-hand side is resolved, so that type T struct{ next *T } finds T.
    obj->set_type(n);
    Scope* saved = m_scope;
    if (!d->tparams.empty()) {
        // The type parameters get a scope of their own, seen while the right-hand side is resolved
        // and left again before the methods are handled.
        Scope* ts = m_ctx.new_scope(m_scope, Scope::Kind::Block);
        m_info->scopes[d] = ts;
        m_scope = ts;
        n->set_type_params(declare_type_params(d->tparams, ts));
    }
    m_type_path.push_back(n);
    const Type* u = type_expr(d->type, n);
    m_type_path.pop_back();
    m_scope = saved;
    if (u == n) {
        // type T T (in a function, where nothing else would resolve it).
        error(d->name->pos, "invalid recursive type: " + std::string(obj->name()) + " refers to itself");
        n->set_underlying(m_ctx.invalid());
        return;
    }
    // A defined type takes the underlying type of the one it names, not that type itself: after
    // type A struct{}; type B A, the underlying type of B is the struct.
    if (u && u->kind() == TypeKind::Named) {
        const Type* uu = u->underlying();
        if (!uu) {
            // The type named on the right is still being declared: take its
            // underlying type once it has one (type A B; type B A never does).
            m_pending_underlying.push_back({n, u->as<Named>(), m_file, d->name->pos});
            m_scope = saved;
            resolve_pending(false);
            return;
        }
        u = uu;
    } else if (u && u->kind() == TypeKind::TypeParam) {
        error(syn::start_pos(d->type), "cannot use a type parameter as RHS in type declaration");
        u = m_ctx.invalid();
    }
    n->set_underlying(u ? u : m_ctx.invalid());

    // Invalid recursive types: T contains itself other than through an
    // indirection (pointer, slice, map, channel, function, interface).
    std::vector<const Named*> path;
    // Searches t for n held by value. Pointers, slices, maps, channels, functions and interfaces
    // fall under default and end the search, because they give T a finite size.
    std::function<bool(const Type*)> contains = [&](const Type* t) -> bool {
        if (!t) return false;
        switch (t->kind()) {
            case TypeKind::Array:
                return contains(t->as<Array>()->elem());
            case TypeKind::Struct:
                for (Var* f : t->as<Struct>()->fields())
                    if (contains(f->type())) return true;
                return false;
            case TypeKind::Named: {
                // Instances count as their generic type: T[T[P]] inside T
                // is T again, and expanding it would never end.
                const Named* nn = t->as<Named>()->origin();
                if (nn == n->origin()) return true;
                // The type is already being searched, so this is a cycle that does not pass
                // through n. Stopping here keeps the search finite.
                if (std::find(path.begin(), path.end(), nn) != path.end()) return false;
                if (nn->obj() && nn->obj()->pkg() != m_pkg) return false;
                path.push_back(nn);
                // The underlying type may still be null, which counts as not containing n. With
                // type A struct{ b B }; type B struct{ a A }, the type finished first passes for
                // that reason, and the one finished last finds itself through the other and is
                // reported.
                bool r = contains(nn->resolved_underlying());
                path.pop_back();
                return r;
            }
            default:
                return false;
        }
    };
    if (contains(n->resolved_underlying())) {
        error(d->name->pos, "invalid recursive type: " + std::string(obj->name()) + " refers to itself");
        // Replacing the underlying type breaks the cycle, so later walks over the type come to an
        // end.
        n->set_underlying(m_ctx.invalid());
    }

    // Methods declared on this type.
    for (auto& [md, f] : m_methods_pending) {
        // Parentheses, stars and type arguments are peeled off to reach the base name: (*T[P])
        // gives T.
        const syn::Expr* rt = md->recv->type;
        for (;;) {
            if (auto* p = syn::as<syn::ParenExpr>(rt)) rt = p->x;
            else if (auto* s = syn::as<syn::StarExpr>(rt)) rt = s->x;
            else if (auto* i = syn::as<syn::IndexExpr>(rt)) rt = i->x;
            else break;
        }
        auto* base = syn::as<syn::Name>(rt);
        if (!base) continue;
        // Only when the name resolves to this very type (same package
        // scope), directly or through an alias (type A = T; func (A) M()).
        Object* bo = m_pkg->scope()->lookup_local(base->value);
        // A type declared inside a function is not in the package scope. A package-level type of
        // the same name therefore keeps its methods.
        if (!bo || bo->kind() != ObjKind::TypeName) continue;
        if (bo != obj) {
            auto di = m_decls.find(bo);
            auto* td = di == m_decls.end() ? nullptr : syn::as<syn::TypeDecl>(di->second->node);
            if (!td || !td->alias) continue;
            // The alias has to be resolved before its type can be compared with n.
            obj_decl(bo);
            if (bo->type() != n) continue;
        }
        bool dup = false;
        for (Func* m : n->methods()) {
            // Methods are compared by name, and the blank name is exempt. A duplicate is reported
            // but not attached, so the first declaration wins.
            if (m->name() == f->name() && f->name() != "_") {
                std::string msg = "method " + std::string(obj->name()) + "." + std::string(f->name()) +
                                  " already declared at " + pos_text(m->file(), m->pos());
                // The method may be in another file than the type, so the error names the method's
                // file instead of using the current one.
                error_in(m_decls[f]->file, f->pos(), msg);
                dup = true;
            }
        }
        // A struct's fields and methods share one set of selectors, so x.name would be ambiguous
        // if both existed.
        if (const Struct* st = n->resolved_underlying() ? n->resolved_underlying()->as<Struct>() : nullptr) {
            for (Var* fld : st->fields())
                if (fld->name() == f->name() && f->name() != "_") {
                    error_in(m_decls[f]->file, f->pos(),
                             "field and method with the same name " + std::string(f->name()) + "\n\t" +
                                 pos_text(fld->file(), fld->pos()) + ": other declaration of " + std::string(f->name()));
                    dup = true;
                }
        }
        if (!dup && f->name() != "_") n->add_method(f);
    }
    // Signatures are resolved in a second pass, after all the methods have been attached. A
    // signature that leads back to this type then finds its full list of methods.
    for (auto& [md, f] : m_methods_pending) {
        (void)md;
        for (Func* m : n->methods())
            if (m == f) obj_decl(f);
    }
    // This type now has its underlying type, which may release others that were waiting for it.
    resolve_pending(false);
}

// Completes types and interfaces that had to wait for others. Calls with final false finish what
// they can and leave the rest for later. The call with final true treats what remains as cyclic
// and leaves nothing waiting.
void PackageChecker::resolve_pending(bool final) {
    // Each completion may make another possible, so the search repeats until a pass changes
    // nothing. With type A B; type B C; type C int, once C is known B can be completed, and then
    // A.
    for (bool progress = true; progress;) {
        progress = false;
        for (std::size_t i = 0; i < m_pending_underlying.size(); i++) {
            PendingUnderlying& p = m_pending_underlying[i];
            if (const Type* u = p.from->resolved_underlying()) {
                p.named->set_underlying(u);
                m_pending_underlying.erase(m_pending_underlying.begin() + i);
                progress = true;
                // The erase has invalidated p and shifted the later indices, so the loop is left
                // and started afresh.
                break;
            }
        }
        for (std::size_t i = 0; i < m_pending_ifaces.size(); i++) {
            PendingIface& p = m_pending_ifaces[i];
            bool ready = true;
            // An interface can be completed only when each defined type it embeds has an
            // underlying type.
            for (const Type* e : p.embeddeds)
                if (e->kind() == TypeKind::Named && !e->underlying()) ready = false;
            if (!ready) continue;
            for (const Type* e : p.embeddeds) {
                // An embedded pending interface must itself be complete.
                const Interface* ei = e->underlying() ? e->underlying()->as<Interface>() : nullptr;
                // An embedded interface that is itself still waiting does not have its full method
                // set yet, so it must be completed before this one.
                for (const PendingIface& q : m_pending_ifaces)
                    if (ei && q.iface == ei && &q != &p) ready = false;
            }
            if (!ready) continue;
            std::string err;
            // The lists are moved out, so the entry is spent afterwards and must be erased.
            m_ctx.complete_interface(p.iface, std::move(p.methods), std::move(p.embeddeds), &err);
            if (!err.empty()) error_in(p.file, p.pos, err);
            m_pending_ifaces.erase(m_pending_ifaces.begin() + i);
            progress = true;
            break;
        }
    }
    if (!final) return;
    // What is left waits on a cycle: report each cycle once, at its member
    // declared first, and make every waiting type invalid.
    auto from_of = [&](const Named* n) -> const PendingUnderlying* {
        for (const PendingUnderlying& p : m_pending_underlying)
            if (p.named == n) return &p;
        return nullptr;
    };
    // Holds the members of cycles already reported, because the loop reaches the same cycle from
    // each of its members.
    std::set<const Named*> reported;
    for (const PendingUnderlying& p : m_pending_underlying) {
        std::vector<const PendingUnderlying*> chain;
        const PendingUnderlying* cur = &p;
        // Follows the waiting types until one is not waiting or comes up again. If A waits for B,
        // B for C and C for B, the chain is A, B, C and cur ends on B.
        while (cur && std::find(chain.begin(), chain.end(), cur) == chain.end()) {
            chain.push_back(cur);
            cur = from_of(cur->from);
        }
        if (!cur) continue;  // waits on a cycle without being part of it
        // Cuts off the lead-in: in the chain A, B, C that returns to B, the cycle is B, C.
        auto start = std::find(chain.begin(), chain.end(), cur);
        std::vector<const PendingUnderlying*> cycle(start, chain.end());
        if (reported.count(cycle[0]->named)) continue;
        for (auto* c : cycle) reported.insert(c->named);
        // The loop may enter a cycle at any member. Starting from the one declared first makes the
        // message independent of that, and the rotation keeps the order of the references.
        auto first = std::min_element(cycle.begin(), cycle.end(), [](auto* a, auto* b) {
            return a->named->obj()->order() < b->named->obj()->order();
        });
        std::rotate(cycle.begin(), first, cycle.end());
        std::string name(cycle[0]->named->obj()->name());
        std::string msg;
        if (cycle.size() == 1) {
            msg = "invalid recursive type: " + name + " refers to itself";
        } else {
            msg = "invalid recursive type " + name;
            // The index wraps around, so the last line leads back to the first type: for type A B;
            // type B A it says "A refers to B" and then "B refers to A".
            for (std::size_t k = 0; k < cycle.size(); k++)
                msg += "\n\t" + std::string(cycle[k]->named->obj()->name()) + " refers to " +
                       std::string(cycle[(k + 1) % cycle.size()]->named->obj()->name());
        }
        error_in(cycle[0]->file, cycle[0]->pos, msg);
    }
    // Done after the reports, since they follow pointers into this vector. Types that only wait on
    // a cycle become invalid here as well, without a message of their own.
    for (PendingUnderlying& p : m_pending_underlying) p.named->set_underlying(m_ctx.invalid());
    m_pending_underlying.clear();
    for (PendingIface& p : m_pending_ifaces) {
        error_in(p.file, p.pos, "invalid recursive type");
        // The embedded types are dropped and the interface is completed with its own methods, so
        // no incomplete interface is left behind.
        std::vector<const Type*> none;
        m_ctx.complete_interface(p.iface, std::move(p.methods), none, nullptr);
    }
    m_pending_ifaces.clear();
}

// Resolves the receiver and the signature and only queues the body. Bodies can thus use any
// package-level declaration, and recursion between functions needs no special care.
void PackageChecker::func_decl(Func* obj, const syn::FuncDecl* d) {
    Scope* fscope = m_ctx.new_scope(m_scope, Scope::Kind::Func);
    Scope* saved = m_scope;
    m_scope = fscope;
    if (!d->tparams.empty()) {
        // The parameters are declared even after this error, so that uses of their names are not
        // reported as well.
        if (d->recv) error(d->tparams[0]->pos, "methods cannot have type parameters");
        obj->set_type_params(declare_type_params(d->tparams, fscope));
    }
    if (d->recv) {
        // Receiver type parameters name the base type's parameters.
        const syn::Expr* rt = d->recv->type;
        while (auto* p = syn::as<syn::ParenExpr>(rt)) rt = p->x;
        if (auto* st = syn::as<syn::StarExpr>(rt)) rt = st->x;
        if (auto* ix = syn::as<syn::IndexExpr>(rt)) {
            Operand base;
            if (auto* bn = syn::as<syn::Name>(ix->x)) {
                Object* bo = m_pkg->scope()->lookup_local(bn->value);
                if (bo && bo->kind() == ObjKind::TypeName) {
                    // The base type has to be declared before its type parameters can be counted.
                    // If that declaration is what led here, it is grey and the call returns at
                    // once, with the parameters already set.
                    obj_decl(bo);
                    const Named* rn = bo->type() ? bo->type()->as<Named>() : nullptr;
                    if (rn && rn->type_params().size() == ix->indices.size()) {
                        for (std::size_t k = 0; k < ix->indices.size(); k++) {
                            auto* nm = syn::as<syn::Name>(ix->indices[k]);
                            if (!nm || nm->value == "_") continue;
                            // In func (l *List[E]) Len() int, E becomes a name in the function's
                            // scope for List's own type parameter. The method may choose another
                            // name than the type declaration did and still means the same type.
                            TypeName* alias = m_ctx.make<TypeName>(m_pkg, m_ctx.intern(nm->value), rn->type_params()[k]);
                            alias->set_pos(file_name(), nm->pos);
                            declare(fscope, nm, alias);
                        }
                    } else if (rn) {
                        error(syn::start_pos(rt), "got " + std::to_string(ix->indices.size()) + " type parameter" +
                                                      (ix->indices.size() == 1 ? "" : "s") + ", but receiver base type declares " +
                                                      std::to_string(rn->type_params().size()));
                    }
                }
            }
        }
    }
    std::vector<Var*> params, results;
    Var* recv = nullptr;
    // Parameters and results are entered into fscope, where the receiver's type parameters already
    // are, so the signature can use them.
    const Signature* sig = func_type(d->type, fscope, &params, &results, d->recv, &recv);
    obj->set_type(sig);
    if (recv) {
        obj->set_recv(recv);
        const Type* rt = recv->type();
        bool ptr = false;
        // One pointer is taken off the receiver. *T leaves T, while **T leaves *T, which is no
        // defined type and is reported below.
        if (const Pointer* p = rt ? rt->as<Pointer>() : nullptr) {
            rt = p->elem();
            ptr = true;
        }
        if (ptr) obj->set_pointer_recv();
        // An invalid receiver type has been reported already, so it adds no further message.
        if (!is_invalid(rt)) {
            const Named* rn = rt->as<Named>();
            if (!rn) {
                if (rt->kind() == TypeKind::Basic || rt->kind() == TypeKind::Named)
                    error(syn::start_pos(d->recv->type), "cannot define new methods on non-local type " + type_string(rt));
                else
                    error(syn::start_pos(d->recv->type), "invalid receiver type " + type_string(recv->type()));
            } else if (rn->obj()->pkg() != m_pkg) {
                error(syn::start_pos(d->recv->type), "cannot define new methods on non-local type " + type_string(rt));
            } else if (const Type* u = rn->resolved_underlying();
                       u && (u->kind() == TypeKind::Pointer || u->kind() == TypeKind::Interface)) {
                error(syn::start_pos(d->recv->type), "invalid receiver type " + type_string(rt) +
                                                          (u->kind() == TypeKind::Pointer ? " (pointer or interface type)"
                                                                                          : " (pointer or interface type)"));
            }
        }
    }
    m_scope = saved;
    if (d->body) {
        // The entry carries the file, the file scope and the DeclInfo, because the current state
        // will be a different one when the body is checked. The DeclInfo is where references from
        // the body can be noted as this function's dependencies.
        m_bodies.push_back({obj, d, m_file, m_decls[obj]->file_scope, m_decls[obj]});
    } else if (m_owner.options().require_function_bodies) {
        error(d->name->pos, "missing function body");
    }
}

// Declares the constants, variables and types of a statement inside a function. These are resolved
// at once, in source order, without a DeclInfo or obj_decl, since a local name is visible only
// after its declaration.
void PackageChecker::decl_stmt(const syn::DeclStmt* s) {
    for (const syn::Decl* decl : s->decls) {
        switch (decl->kind) {
            case syn::NodeKind::ConstDecl: {
                auto* d = static_cast<const syn::ConstDecl*>(decl);
                const syn::ConstDecl* src = d->values.empty() && d->implicit_from ? d->implicit_from : d;
                std::vector<Const*> consts;
                for (std::size_t i = 0; i < d->names.size(); i++) {
                    const syn::Name* n = d->names[i];
                    Const* c = m_ctx.make<Const>(m_pkg, m_ctx.intern(n->value), nullptr, constant::Value());
                    c->set_pos(file_name(), n->pos);
                    const syn::Expr* init = i < src->values.size() ? src->values[i] : nullptr;
                    syn::Pos saved_errpos = m_errpos;
                    // For a repeated expression, errors are placed at this name instead of at the
                    // line the expression was written on.
                    if (src != d) m_errpos = n->pos;
                    const_decl(c, src->type, init, d->iota);
                    m_errpos = saved_errpos;
                    consts.push_back(c);
                }
                if (src->values.size() < d->names.size() && !d->names.empty())
                    error(d->names[src->values.size()]->pos, "missing init expr for const declaration");
                else if (src->values.size() > d->names.size() && d == src)
                    error(syn::start_pos(src->values[d->names.size()]), "extra init expr");
                // The names enter the scope after all the values have been checked, so in const x
                // = x + 1 the x on the right is an outer one.
                for (std::size_t i = 0; i < consts.size(); i++) declare(m_scope, d->names[i], consts[i]);
                break;
            }
            case syn::NodeKind::VarDecl: {
                auto* d = static_cast<const syn::VarDecl*>(decl);
                std::vector<Var*> vars;
                for (const syn::Name* n : d->names) {
                    Var* v = m_ctx.make<Var>(m_pkg, m_ctx.intern(n->value), nullptr);
                    v->set_pos(file_name(), n->pos);
                    vars.push_back(v);
                }
                // With no values each variable simply has the declared type. The type expression
                // is evaluated once and its result shared.
                if (d->values.empty()) {
                    const Type* t = d->type ? var_type(d->type) : m_ctx.invalid();
                    for (Var* v : vars) v->set_type(t);
                } else if (d->values.size() == vars.size() && vars.size() == 1) {
                    var_decl(vars[0], vars, d->type, d->values[0]);
                } else {
                    // This branch covers var a, b = f() as well as var a, b = 1, 2. A declared
                    // type is set first so that init_vars can check the values against it.
                    if (d->type) {
                        const Type* t = var_type(d->type);
                        for (Var* v : vars) v->set_type(t);
                    }
                    init_vars(vars, d->values, d->names.empty() ? d->pos : d->names[0]->pos);
                }
                for (std::size_t i = 0; i < vars.size(); i++) {
                    // Comes after the initialisers, so var x = x takes the outer x.
                    declare(m_scope, d->names[i], vars[i]);
                    m_var_func[vars[i]] = m_func;
                    // Blank variables are not listed, as nothing can refer to them.
                    if (vars[i]->name() != "_") {
                        m_locals.push_back(vars[i]);
                        m_local_files[vars[i]] = m_file;
                    }
                }
                break;
            }
            case syn::NodeKind::TypeDecl: {
                auto* d = static_cast<const syn::TypeDecl*>(decl);
                TypeName* tn = m_ctx.make<TypeName>(m_pkg, m_ctx.intern(d->name->value), nullptr);
                tn->set_pos(file_name(), d->name->pos);
                // Unlike constants and variables, a type is in scope within its own declaration,
                // so type T struct{ next *T } works inside a function too.
                declare(m_scope, d->name, tn);
                type_decl(tn, d);
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace goi::types
