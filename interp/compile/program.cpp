// The program entry: package initialisation in dependency order (each
// package's variables in the checker's initialisation order, then its init
// functions), then main.main.
#include "interp/compile/compiler.h"
#include "interp/compile/unit.h"

namespace goi::compile {

// Writes the package's init body into m_b. Registers are handed out from zero because this
// function takes no parameters. Each initializer takes its registers above m_top and gives them
// back before the next one starts.
void FnCompiler::package_init(types::Package* p) {
    m_top = 0;
    m_max = 0;
    m_is_pkg_init = true;
    for (const types::Package::Initializer& init : p->init_order()) {
        std::uint32_t save = m_top;
        auto* rhs = static_cast<const syn::Expr*>(init.rhs);
        if (!rhs) continue;
        // Lines (and the literals made here) belong to the variable's file.
        if (!init.lhs.empty() && init.lhs[0] && !init.lhs[0]->file().empty()) m_b.file(init.lhs[0]->file());
        // One Place per variable on the left. A blank one keeps the default kind and carries at
        // most a type; a real one is a memory place whose register holds the address of the
        // variable's global cell.
        std::vector<Place> lhs;
        std::vector<const types::Var*> none;
        for (types::Var* v : init.lhs) {
            Place pl;
            none.push_back(nullptr);
            if (!v || v->name() == "_") {
                pl.type = v ? v->type() : nullptr;
                if (!v) pl.type = nullptr;
                lhs.push_back(pl);
                continue;
            }
            pl.kind = Place::Kind::Mem;
            pl.type = v->type();
            pl.reg = tmp(1);
            m_b.ax(Op::LoadImm, pl.reg, reinterpret_cast<vm::Word>(m_unit.global_cell(v)));
            lhs.push_back(pl);
        }
        // assign_list wants a syntax list, so the single right side is wrapped in one. For `var a,
        // b = f()` it gets two places and one expression.
        syn::Expr* one[1] = {const_cast<syn::Expr*>(rhs)};
        syn::List<syn::Expr*> rl;
        rl.items = one;
        rl.count = 1;
        // `var _ = f()` still runs f.
        if (lhs.size() == 1 && !lhs[0].type) {
            // A null variable leaves the place without a type, so there is nothing to convert to
            // and the expression is compiled alone. A variable named _ that has a type goes
            // through assign_list instead.
            expr(rhs);
        } else {
            assign_list(lhs, none, rl);
        }
        m_top = save;
    }
    for (types::Func* f : p->init_funcs()) {
        // tmp(0) reserves nothing and just names the current top as the call's base, which is
        // enough for functions without arguments or results.
        std::uint32_t a = tmp(0);
        m_b.call(a, m_unit.function_for(f));
    }
    m_b.ab(Op::Return, 0, 0);
    // The frame size comes from m_max, since m_top has dropped back after each initializer.
    m_b.slots(m_max + 1);
}

// Depth-first walk over the imports. p is marked done before its imports are visited and its call
// is emitted after theirs. If main imports a and b, and both import c, the entry calls c, a, b,
// main, with c called once.
void Unit::init_package(types::Package* p, vm::FunctionBuilder& entry, std::vector<types::Package*>& done) {
    for (types::Package* d : done)
        if (d == p) return;
    done.push_back(p);
    for (types::Package* imp : p->imports())
        if (!imp->is_host()) init_package(imp, entry, done);
    types::Info* info = info_for(p);
    // Without checker info the package gets no init call, but its imports have already been
    // handled.
    if (!info) return;
    auto b = std::make_unique<vm::FunctionBuilder>(p->path() + ".init", 0, 0);
    Subst none;
    FnCompiler fc(*this, *info, none, *b, p);
    fc.package_init(p);
    const vm::Function* fn = finish(*b);
    // The entry function's code refers to fn, so the builder must outlive this call.
    m_keep.push_back(std::move(b));
    entry.call(0, fn);
}

const vm::Function* Unit::compile_program(types::Package* main) {
    auto entry = std::make_unique<vm::FunctionBuilder>("runtime.main", 0, 0);
    std::vector<types::Package*> done;
    init_package(main, *entry, done);
    // If the package scope has no function called main, the entry just runs the initialisers and
    // returns.
    types::Object* mo = main->scope()->lookup_local("main");
    if (auto* mf = mo ? mo->as<types::Func>() : nullptr) entry->call(0, function_for(mf));
    entry->ab(Op::Return, 0, 0);
    entry->slots(2);
    // Placed after the last function_for request, so that work queued by the calls above is
    // finished before the entry is handed out.
    drain();
    const vm::Function* fn = finish(*entry);
    m_keep.push_back(std::move(entry));
    return fn;
}

Compiler::Compiler(types::TypeContext& ctx, types::Checker& checker)
    : m_unit(std::make_unique<Unit>(ctx, checker)) {}

Compiler::~Compiler() = default;

Result<const vm::Function*> Compiler::compile_main(types::Package* main, types::Info* info) {
    // Must come before compile_program, because init_package asks for the package's info and skips
    // a package that has none.
    m_unit->set_main_info(main, info);
    const vm::Function* fn = m_unit->compile_program(main);
    if (!m_unit->errors().empty()) {
        std::string msg;
        for (const std::string& e : m_unit->errors()) msg += (msg.empty() ? "" : "\n") + e;
        return Error(msg);
    }
    return fn;
}

// Variables are returned with their runtime type and the address of their cell. Constants have no
// cell and carry the checker's object instead. Other objects in the scope, such as functions and
// types, are left out.
std::vector<GlobalValue> Compiler::globals(const types::Package* p) {
    std::vector<GlobalValue> out;
    for (types::Object* o : p->scope()->objects()) {
        if (o->name() == "_") continue;
        if (auto* v = o->as<types::Var>()) {
            GlobalValue g;
            g.name = std::string(v->name());
            g.type = v->type();
            g.rtype = m_unit->rt(v->type());
            g.addr = m_unit->global_cell(v);
            out.push_back(std::move(g));
        } else if (auto* c = o->as<types::Const>()) {
            GlobalValue g;
            g.name = std::string(c->name());
            g.type = c->type();
            g.constant = c;
            out.push_back(std::move(g));
        }
    }
    // A type first described here (a global never boxed by the program) gets
    // its method table now, so host code can call its methods.
    m_unit->drain();
    return out;
}

const go::Type* Compiler::runtime_type(const types::Type* t) {
    const go::Type* d = m_unit->rt(t);
    // Describing t may queue work, so it is completed before the descriptor reaches the caller.
    m_unit->drain();
    return d;
}

}  // namespace goi::compile
