// The whole program: a work list of functions to compile (declared
// functions, generic instances, methods reached through method tables),
// globals, and the wrappers that method tables, method values and method
// expressions need.
#include "interp/compile/rangefunc.h"
#include "interp/compile/unit.h"

#include "interp/runtime/errors.h"
#include "interp/runtime/heap.h"
#include "interp/types/sizes.h"
#include "interp/vm/disasm.h"

#include <cstdio>
#include <cstdlib>

namespace goi::compile {

namespace {

std::uint32_t tuple_words(const types::Tuple* t) {
    std::uint32_t n = 0;
    for (const Type* x : t->types()) n += words(x);
    return n;
}

// Go's name of the method m of the type t a wrapper is made for:
// main.T.M, main.(*T).M.
std::string wrapper_name(const go::Type* t, std::string_view m) {
    std::string n = t->name ? t->name : "";
    bool ptr = !n.empty() && n[0] == '*';
    if (ptr) n.erase(0, 1);
    std::size_t dot = n.rfind('.', n.find('['));
    if (!ptr || dot == std::string::npos) return (ptr ? "*" : "") + n + "." + std::string(m);
    return n.substr(0, dot) + ".(*" + n.substr(dot + 1) + ")." + std::string(m);
}

std::string func_name(const types::Func* f) {
    std::string pkg = f->pkg() ? f->pkg()->name() : "";
    if (f->pkg() && f->pkg()->path() != "main") pkg = f->pkg()->path();
    if (const types::Var* r = f->recv()) {
        const Type* t = r->type();
        bool ptr = false;
        if (auto* p = t->as<types::Pointer>()) {
            t = p->elem();
            ptr = true;
        }
        std::string tn = t->kind() == types::TypeKind::Named ? std::string(t->as<types::Named>()->obj()->name())
                                                             : t->string();
        // Methods of generic types print as Go prints them: main.(*List[...]).Push.
        if (auto* n = t->as<types::Named>(); n && (n->is_instance() || !n->type_params().empty())) tn += "[...]";
        return pkg + (ptr ? ".(*" + tn + ")." : "." + tn + ".") + std::string(f->name());
    }
    if (f->name() == "init" && f->pkg()) {
        // init functions are numbered in their package: main.init.0, ...
        const std::vector<types::Func*>& inits = f->pkg()->init_funcs();
        for (std::size_t i = 0; i < inits.size(); ++i)
            if (inits[i] == f) return pkg + ".init." + std::to_string(i);
    }
    return pkg + "." + std::string(f->name());
}

// a0:2 the text: a value method reached through a nil pointer (Go's
// panicwrap, a runtime error of the plain kind).
void panic_nil_receiver(vm::Stack&, vm::Word* a) {
    go::String text(reinterpret_cast<const std::uint8_t*>(a[0]), static_cast<go::Int>(a[1]));
    go::raise_panic(go::Interface::box(go::runtime_error_type(go::ErrorClass::Plain), &text));
}

}  // namespace

Unit::Unit(types::TypeContext& ctx, types::Checker& checker)
    : m_ctx(ctx), m_checker(checker), m_types(ctx, *this) {}

Unit::~Unit() = default;

types::Info* Unit::info_for(const types::Package* p) {
    auto it = m_infos.find(p);
    if (it != m_infos.end()) return it->second;
    types::Info* info = m_checker.info_of(p);
    m_infos[p] = info;
    return info;
}

Subst Unit::method_subst(const types::Func* m) {
    Subst s;
    const types::Func* o = m->origin();
    if (o == m || !o->recv() || !m->recv()) return s;
    auto named_of = [](const Type* t) -> const types::Named* {
        if (auto* p = t->as<types::Pointer>()) t = p->elem();
        return t->as<types::Named>();
    };
    const types::Named* on = named_of(o->recv()->type());
    const types::Named* in = named_of(m->recv()->type());
    if (!on || !in) return s;
    const std::vector<const Type*>& args = in->type_args();
    // The body may name the receiver's type parameters through the
    // receiver type's arguments, the method's own list or the generic
    // type's list: map every one of them to the instance's arguments.
    auto add = [&](const std::vector<types::TypeParam*>& ps) {
        if (ps.size() != args.size()) return;
        for (std::size_t i = 0; i < ps.size(); ++i) {
            s.params.push_back(ps[i]);
            s.args.push_back(args[i]);
        }
    };
    std::vector<types::TypeParam*> from_recv;
    for (const Type* a : on->type_args())
        if (auto* tp = a->as<types::TypeParam>()) from_recv.push_back(const_cast<types::TypeParam*>(tp));
    add(from_recv);
    add(o->type_params());
    add(on->origin()->type_params());
    return s;
}

const vm::Function* Unit::function_for(const types::Func* f, const std::vector<const Type*>& targs) {
    if (f->pkg() && f->pkg()->is_host()) return static_cast<const vm::Function*>(f->data());
    auto key = std::make_pair(f, targs);
    if (auto it = m_funcs.find(key); it != m_funcs.end()) return it->second;
    Subst subst;
    if (!targs.empty()) {
        subst.params = f->type_params();
        subst.args = targs;
    } else {
        subst = method_subst(f);
    }
    const types::Signature* sig = f->signature();
    if (!subst.empty()) sig = static_cast<const types::Signature*>(m_ctx.subst(sig, subst.params, subst.args));
    std::uint32_t np = tuple_words(sig->params());
    if (f->recv()) {
        const Type* rt = f->recv()->type();
        if (!subst.empty()) rt = m_ctx.subst(rt, subst.params, subst.args);
        np += words(rt);
    }
    std::string name = func_name(f);
    if (!targs.empty()) name += "[...]";  // Go's name of every instance
    auto b = std::make_unique<vm::FunctionBuilder>(name, np, tuple_words(sig->results()));
    const vm::Function* fn = b->function();
    m_funcs[key] = fn;
    // A generic function that instantiates itself with growing type
    // arguments (f[T] calling f[[]T]) would be compiled without end, before
    // any deadline applies: past a bound on the instances of one function
    // the program is refused, as Go refuses such an instantiation cycle.
    if (!targs.empty() && ++m_instances[f->origin()] > kMaxInstances) {
        if (m_instances[f->origin()] == kMaxInstances + 1)
            error("instantiation cycle: " + func_name(f->origin()) + " is instantiated with ever larger type arguments");
        m_keep.push_back(std::move(b));  // never compiled: the program does not run
        return fn;
    }
    m_queue.push_back(Job{std::move(b), f, std::move(subst)});
    return fn;
}

void Unit::compile_job(Job& j) {
    const types::Func* o = j.f->origin();
    const syn::FuncDecl* d = o->decl();
    types::Info* info = info_for(o->pkg());
    if (!d || !d->body || !info) {
        // A function without a body (assembly-backed in Go): calling it panics.
        j.b->slots(j.b->function()->nparams + 2);
        j.b->load_string(0, "function without body");
        error("function " + std::string(o->name()) + " has no body");
        finish(*j.b);
        return;
    }
    FnCompiler fc(*this, *info, j.subst, *j.b, o->pkg());
    if (j.recv_via_pointer) fc.set_recv_via_pointer();
    j.b->file(o->file());
    fc.compile(o->recv(), o->signature(), d->type, d->recv, d->body, {});
    finish(*j.b);
}

const vm::Function* Unit::finish(vm::FunctionBuilder& b) {
    Result<vm::Function*> r = b.finish();
    if (!r.ok()) {
        error(std::string(b.function()->name) + ": " + r.error().message());
        return b.function();
    }
    // GOI_DISASM=1 lists every compiled function on stderr (debugging aid).
    static const bool disasm = std::getenv("GOI_DISASM") != nullptr;
    if (disasm) std::fprintf(stderr, "%s\n", vm::disassemble(*r.value()).c_str());
    return r.value();
}

void Unit::drain() {
    while (!m_queue.empty()) {
        Job j = std::move(m_queue.back());
        m_queue.pop_back();
        compile_job(j);
        m_types.finish_methods();
    }
    m_types.finish_methods();
    // Method tables may have queued more functions.
    if (!m_queue.empty()) drain();
}

const vm::Function* Unit::literal(const syn::FuncLit* lit, types::Info& info, const Subst& subst,
                                  types::Package* pkg, const std::vector<const types::Var*>& captured,
                                  std::string name, std::string_view file) {
    const Type* t = info.type_of(lit);
    if (!subst.empty()) t = m_ctx.subst(t, subst.params, subst.args);
    auto* sig = t->underlying()->as<types::Signature>();
    auto b = std::make_unique<vm::FunctionBuilder>(name, tuple_words(sig->params()), tuple_words(sig->results()));
    b->captures(static_cast<std::uint32_t>(captured.size()));
    b->file(file);
    FnCompiler fc(*this, info, subst, *b, pkg);
    fc.set_literal();
    fc.compile(nullptr, sig, lit->type, nullptr, lit->body, captured);
    const vm::Function* fn = finish(*b);
    m_keep.push_back(std::move(b));
    return fn;
}

void* Unit::global_cell(const types::Var* v) {
    auto it = m_globals.find(v);
    if (it != m_globals.end()) return it->second;
    std::int64_t size = types::size_of(v->type());
    void* cell = go::alloc(static_cast<std::size_t>(size > 0 ? size : 1));
    m_globals[v] = cell;
    return cell;
}

std::vector<std::pair<const types::Var*, void*>> Unit::globals_of(const types::Package* p) {
    std::vector<std::pair<const types::Var*, void*>> out;
    for (types::Object* o : p->scope()->objects())
        if (auto* v = o->as<types::Var>()) out.push_back({v, global_cell(v)});
    return out;
}

const vm::Function* Unit::method_function(const types::Func* m) { return function_for(m); }

vm::MethodSite* Unit::method_site(const types::Func* m, const Type* iface) {
    std::string pkg = m->exported() || !m->pkg() ? "" : m->pkg()->path();
    if (iface && types::is_interface(iface)) {
        // Sites of a known interface find the method through the runtime's
        // itab (index in the interface's sorted method set).
        const go::Type* it = rt(iface);
        auto* info = static_cast<const go::InterfaceInfo*>(it->extra);
        for (std::int32_t i = 0; info && i < info->num_methods; ++i) {
            if (m->name() == info->methods[i].name && pkg == info->methods[i].pkg_path)
                return vm::new_method_site(it, i);
        }
    }
    auto k = m_sites.find(m);
    if (k != m_sites.end()) return k->second;
    vm::MethodSite* s = vm::new_method_site(std::string(m->name()).c_str(), pkg.c_str());
    m_sites[m] = s;
    return s;
}

const vm::Function* Unit::method_entry(const Type* t, const types::Selection& sel) {
    auto* m = static_cast<const types::Func*>(sel.obj);
    if (!m || !m->signature()) return nullptr;
    bool is_ptr = t->kind() == types::TypeKind::Pointer;
    if (sel.index.size() == 1) {
        if (is_ptr && m->pointer_recv()) return function_for(m);
        if (!is_ptr && !m->pointer_recv() && rt(t)->direct()) return function_for(m);
        // A value method of a boxed value: a variant that loads its receiver.
        if (!m->pointer_recv() && m->recv() && m->origin()->decl() && !(m->pkg() && m->pkg()->is_host()))
            return is_ptr ? nil_receiver_guard(t, m, function_via_pointer(m)) : function_via_pointer(m);
    }
    return method_wrapper(t, sel);
}

const vm::Function* Unit::nil_receiver_guard(const Type* t, const types::Func* m, const vm::Function* target) {
    std::string key = "nil-guard." + std::string(m->name());
    if (auto it = m_wrappers.find({t, key}); it != m_wrappers.end()) return it->second;
    const types::Signature* sig = m->signature();
    std::uint32_t argw = 1 + tuple_words(sig->params()), resw = tuple_words(sig->results());
    auto b = std::make_unique<vm::FunctionBuilder>(wrapper_name(rt(t), m->name()), argw, resw);
    m_wrappers[{t, key}] = b->function();
    b->function()->wrapper = true;
    b->file("<autogenerated>");
    const Type* elem = t->as<types::Pointer>()->elem();
    std::string tn = elem->kind() == types::TypeKind::Named ? std::string(elem->as<types::Named>()->obj()->name())
                                                           : elem->string();
    vm::Label ok = b->new_label();
    b->jump_if(Op::JumpIf, 0, ok);
    b->load_string(argw, "value method " + std::string(rt(elem)->name) + "." + std::string(m->name()) +
                             " called using nil *" + tn + " pointer");
    b->ax(Op::CallNative, argw, reinterpret_cast<vm::Word>(&panic_nil_receiver));
    b->bind(ok);
    b->abc(Op::MoveN, argw, 0, argw);
    b->call(argw, target);
    b->ab(Op::Return, argw, resw);
    b->slots(argw + std::max(argw, resw) + 2);
    const vm::Function* fn = finish(*b);
    m_keep.push_back(std::move(b));
    return fn;
}

const vm::Function* Unit::function_via_pointer(const types::Func* f) {
    if (auto it = m_via_ptr.find(f); it != m_via_ptr.end()) return it->second;
    Subst subst = method_subst(f);
    const types::Signature* sig = f->signature();
    if (!subst.empty()) sig = static_cast<const types::Signature*>(m_ctx.subst(sig, subst.params, subst.args));
    auto b = std::make_unique<vm::FunctionBuilder>(func_name(f), 1 + tuple_words(sig->params()),
                                                   tuple_words(sig->results()));
    const vm::Function* fn = b->function();
    m_via_ptr[f] = fn;
    Job j{std::move(b), f, std::move(subst), true};
    m_queue.push_back(std::move(j));
    return fn;
}

const vm::Function* Unit::method_wrapper(const Type* t, const types::Selection& sel) {
    auto* m = static_cast<const types::Func*>(sel.obj);
    std::string key = std::string(m->name());
    for (int i : sel.index) key += "." + std::to_string(i);
    if (auto it = m_wrappers.find({t, key}); it != m_wrappers.end()) return it->second;
    const types::Signature* sig = m->signature();
    std::uint32_t argw = tuple_words(sig->params()), resw = tuple_words(sig->results());
    auto b = std::make_unique<vm::FunctionBuilder>(wrapper_name(rt(t), m->name()),
                                                   1 + argw, resw);
    m_wrappers[{t, key}] = b->function();
    b->function()->wrapper = true;
    b->file("<autogenerated>");
    const vm::Function* target = m->recv() ? function_for(m) : nullptr;
    // R[0]: pointer to a value of the base type (or the direct value).
    const Type* cur = t;
    bool is_ptr = false;
    if (auto* p = t->as<types::Pointer>()) {
        cur = p->elem();
        is_ptr = true;
    }
    bool direct_value = !is_ptr && rt(t)->direct();
    std::uint32_t ptr = 0;
    for (std::size_t i = 0; i + 1 < sel.index.size(); ++i) {
        auto* st = cur->underlying()->as<types::Struct>();
        types::Var* f = st->field(sel.index[i]);
        std::int64_t off = field_offset(st, sel.index[i]);
        if (off < 0) {
            error("internal error: no layout for " + cur->string());
            break;
        }
        const Type* ft = f->type();
        if (auto* fp = ft->underlying()->as<types::Pointer>(); fp && ft->kind() != types::TypeKind::Named) {
            b->abc(Op::Load64, ptr, ptr, static_cast<std::uint32_t>(off));
            cur = fp->elem();
        } else {
            if (off) b->abx(Op::AddrOff, ptr, ptr, static_cast<vm::Word>(off));
            cur = ft;
        }
    }
    std::uint32_t call_at = 1 + argw;
    if (!m->recv()) {
        // A method of an embedded interface: call it through that interface.
        std::uint32_t iv = call_at;
        b->abcx(Op::LoadBlock, iv, ptr, 0, 16);
        std::uint32_t at = iv + 2;
        if (argw) b->abc(Op::MoveN, at + 1, 1, argw);
        b->abx(Op::CallIface, at, iv, reinterpret_cast<vm::Word>(method_site(m, cur)));
        b->ab(Op::Return, at, resw);
        b->slots(at + std::max(1 + argw, resw) + 1);
        const vm::Function* fn = finish(*b);
        m_keep.push_back(std::move(b));
        return fn;
    }
    const Type* recv_t = m->recv()->type();
    std::uint32_t rw = words(recv_t);
    if (m->pointer_recv() || direct_value) {
        b->ab(Op::Move, call_at, ptr);
    } else if (is_big(recv_t)) {
        // The method copies its receiver image itself.
        b->a(Op::NilCheck, ptr);
        b->ab(Op::Move, call_at, ptr);
    } else {
        std::int64_t sz = types::size_of(recv_t);
        if (rw == 1 && sz == 8) b->abc(Op::Load64, call_at, ptr, 0);
        else if (rw > 0) {
            // Sub-word receivers need their extension: load through the
            // generic path of the function compiler's rules.
            if (is_scalar(recv_t) && sz < 8) {
                bool sg = is_signed_scalar(recv_t);
                Op op = sz == 1 ? (sg ? Op::Load8S : Op::Load8U)
                                : sz == 2 ? (sg ? Op::Load16S : Op::Load16U) : (sg ? Op::Load32S : Op::Load32U);
                b->abc(op, call_at, ptr, 0);
            } else {
                b->abcx(Op::LoadBlock, call_at, ptr, 0, static_cast<vm::Word>(sz));
            }
        } else {
            b->a(Op::NilCheck, ptr);
        }
    }
    if (argw) b->abc(Op::MoveN, call_at + rw, 1, argw);
    b->call(call_at, target);
    b->ab(Op::Return, call_at, resw);
    b->slots(call_at + std::max(rw + argw, resw) + 1);
    const vm::Function* fn = finish(*b);
    m_keep.push_back(std::move(b));
    return fn;
}

const vm::Function* Unit::value_method_expr(const Type* t, const types::Selection& sel) {
    auto* m = static_cast<const types::Func*>(sel.obj);
    std::string key = "value-expr." + std::string(m->name());
    for (int i : sel.index) key += "." + std::to_string(i);
    if (auto it = m_wrappers.find({t, key}); it != m_wrappers.end()) return it->second;
    const types::Signature* sig = m->signature();
    std::uint32_t argw = tuple_words(sig->params()), resw = tuple_words(sig->results());
    std::uint32_t vw = words(t);
    auto b = std::make_unique<vm::FunctionBuilder>(wrapper_name(rt(t), m->name()), vw + argw,
                                                   resw);
    m_wrappers[{t, key}] = b->function();
    b->function()->wrapper = true;
    b->file("<autogenerated>");
    // Box the receiver value, then reach the method as a method table does.
    std::uint32_t at = std::max(vw + argw, resw) + 1;
    b->ax(Op::New, at, reinterpret_cast<vm::Word>(rt(t)));
    std::int64_t size = types::size_of(t);
    if (is_big(t)) b->abx(Op::CopyMem, at, 0, static_cast<vm::Word>(size));
    else if (size > 0) b->abcx(Op::StoreBlock, at, 0, 0, static_cast<vm::Word>(size));
    if (argw) b->abc(Op::MoveN, at + 1, vw, argw);
    b->call(at, method_wrapper(t, sel));
    b->ab(Op::Return, at, resw);
    b->slots(at + std::max(1 + argw, resw) + 1);
    const vm::Function* fn = finish(*b);
    m_keep.push_back(std::move(b));
    return fn;
}

const vm::Function* Unit::bound_method(const types::Func* m, const Type* recv_type) {
    if (auto it = m_bound.find({m, recv_type}); it != m_bound.end()) return it->second;
    const types::Signature* sig = m->signature();
    std::uint32_t argw = tuple_words(sig->params()), resw = tuple_words(sig->results());
    std::uint32_t rw = words(recv_type);
    auto b = std::make_unique<vm::FunctionBuilder>(func_name(m) + "-fm", argw, resw);
    b->file("<autogenerated>");
    b->captures(rw);
    m_bound[{m, recv_type}] = b->function();
    b->function()->wrapper = true;
    std::uint32_t at = std::max(argw, resw);
    if (rw) b->abc(Op::LoadCapture, at, 0, rw);
    if (argw) b->abc(Op::MoveN, at + rw, 0, argw);
    b->call(at, function_for(m));
    b->ab(Op::Return, at, resw);
    b->slots(at + std::max(rw + argw, resw) + 1);
    const vm::Function* fn = finish(*b);
    m_keep.push_back(std::move(b));
    return fn;
}

const vm::Function* Unit::bound_iface_method(const types::Func* m, const Type* iface) {
    if (auto it = m_bound.find({m, nullptr}); it != m_bound.end()) return it->second;
    const types::Signature* sig = m->signature();
    std::uint32_t argw = tuple_words(sig->params()), resw = tuple_words(sig->results());
    std::string prefix = iface ? std::string(rt(iface)->name) + "." : std::string();
    auto b = std::make_unique<vm::FunctionBuilder>(prefix + std::string(m->name()) + "-fm", argw, resw);
    b->file("<autogenerated>");
    b->captures(2);
    m_bound[{m, nullptr}] = b->function();
    b->function()->wrapper = true;
    std::uint32_t at = std::max(argw, resw) + 2;
    b->abc(Op::LoadCapture, at - 2, 0, 2);
    if (argw) b->abc(Op::MoveN, at + 1, 0, argw);
    b->abx(Op::CallIface, at, at - 2, reinterpret_cast<vm::Word>(method_site(m)));
    b->ab(Op::Return, at, resw);
    b->slots(at + std::max(1 + argw, resw) + 1);
    const vm::Function* fn = finish(*b);
    m_keep.push_back(std::move(b));
    return fn;
}

const vm::Function* Unit::iface_method_expr(const types::Func* m, const Type* iface) {
    if (auto it = m_bound.find({m, iface}); it != m_bound.end()) return it->second;
    const types::Signature* sig = m->signature();
    std::uint32_t argw = tuple_words(sig->params()), resw = tuple_words(sig->results());
    auto b = std::make_unique<vm::FunctionBuilder>(std::string(rt(iface)->name) + "." + std::string(m->name()),
                                                   2 + argw, resw);
    b->file("<autogenerated>");
    m_bound[{m, iface}] = b->function();
    b->function()->wrapper = true;
    std::uint32_t at = std::max(2 + argw, resw);
    if (argw) b->abc(Op::MoveN, at + 1, 2, argw);
    b->abx(Op::CallIface, at, 0, reinterpret_cast<vm::Word>(method_site(m, iface)));
    b->ab(Op::Return, at, resw);
    b->slots(at + std::max(1 + argw, resw) + 1);
    const vm::Function* fn = finish(*b);
    m_keep.push_back(std::move(b));
    return fn;
}

}  // namespace goi::compile
