// errors.Is/As/Unwrap walk the chain that Unwrap methods form: one error
// for Unwrap() error, a tree for Unwrap() []error, depth first.
#include "interp/stdlib/errors/errors.h"

#include <mutex>

#include "interp/bind/dynamic.h"
#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/stdlib/strings/host.h"

namespace goi::stdlib::errors {

namespace {

// The host types behind the values made here, declared once.
void declare_types() {
    static std::once_flag once;
    std::call_once(once, [] {
        bind::SymbolTable scratch;
        bind::Package p(scratch, "errors/errors");
        p.handle<ErrorString>("errorString").method("Error", &ErrorString::error);
        p.handle<JoinError>("joinError").method("Error", &JoinError::error).method("Unwrap", &JoinError::unwrap);
    });
}

template <typename T>
Error box_new(const T& v) {
    declare_types();
    auto* p = static_cast<T*>(go::alloc(sizeof(T)));
    *p = v;
    return bind::box(p);
}

bool equal_values(const Error& a, const Error& b) {
    if (a.value.type != b.value.type) return false;
    const go::Type* t = a.value.type;
    if (!t || !t->equal) return false;
    return t->equal(t, a.value.value_ptr(), b.value.value_ptr());
}

// The results of err's Unwrap: one error or several; false without one.
enum class Unwrapped { None, One, Many };
Unwrapped unwrap_all(const Error& err, Error* one, go::Slice<Error>* many) {
    const go::Method* m = bind::method_of(err.value.type, "Unwrap");
    const go::FuncInfo* sig = bind::signature_of(m);
    if (!sig || sig->num_params != 0 || sig->num_results != 1) return Unwrapped::None;
    const go::Type* r = sig->results[0];
    if (r->kind == go::Kind::Interface) {
        *one = bind::call_method<Error>(err.value, m);
        return Unwrapped::One;
    }
    if (r->kind == go::Kind::Slice && r->elem->kind == go::Kind::Interface) {
        *many = bind::call_method<go::Slice<Error>>(err.value, m);
        return Unwrapped::Many;
    }
    return Unwrapped::None;
}

bool has_bool_method(const Error& err, const char* name, const go::Type** param) {
    const go::Method* m = bind::method_of(err.value.type, name);
    const go::FuncInfo* sig = bind::signature_of(m);
    if (!sig || sig->num_params != 1 || sig->num_results != 1 || sig->results[0]->kind != go::Kind::Bool)
        return false;
    *param = sig->params[0];
    return true;
}

}  // namespace

go::String JoinError::error() const {
    std::string s;
    for (go::Int i = 0; i < errs.len; ++i) {
        if (i) s += '\n';
        s += bind::error_text(errs[i]).view();
    }
    return go::String::from(s);
}

Error make(std::string_view text) { return box_new(ErrorString{go::String::from(text)}); }
Error new_error(go::String text) { return box_new(ErrorString{text}); }

bool is(Error err, Error target) {
    if (err.is_nil() || target.is_nil()) return err.value.type == target.value.type;
    bool comparable = target.value.type->comparable();
    for (;;) {
        if (comparable && equal_values(err, target)) return true;
        const go::Type* param = nullptr;
        if (has_bool_method(err, "Is", &param) && param->kind == go::Kind::Interface) {
            const go::Method* m = bind::method_of(err.value.type, "Is");
            if (bind::call_method<bool>(err.value, m, target)) return true;
        }
        Error next;
        go::Slice<Error> many;
        switch (unwrap_all(err, &next, &many)) {
            case Unwrapped::None: return false;
            case Unwrapped::One:
                if (next.is_nil()) return false;
                err = next;
                break;
            case Unwrapped::Many:
                for (const Error& e : many)
                    if (!e.is_nil() && is(e, target)) return true;
                return false;
        }
    }
}

bool as(Error err, go::Interface target) {
    if (target.is_nil()) throw HostPanic("errors: target cannot be nil");
    const go::Type* tt = target.type;
    if (tt->kind != go::Kind::Pointer || target.data == nullptr)
        throw HostPanic("errors: target must be a non-nil pointer");
    const go::Type* elem = tt->elem;
    const go::Type* error_type = bind::runtime_type(bind::error_desc());
    if (elem->kind != go::Kind::Interface && !bind::assignable(elem, error_type))
        throw HostPanic("errors: *target must be interface or implement error");
    while (!err.is_nil()) {
        if (bind::assignable(err.value.type, elem)) {
            if (elem->kind == go::Kind::Interface)
                *static_cast<go::Interface*>(target.data) = err.value;
            else
                std::memcpy(target.data, err.value.value_ptr(), elem->size);
            return true;
        }
        const go::Type* param = nullptr;
        if (has_bool_method(err, "As", &param) && param->kind == go::Kind::Interface) {
            const go::Method* m = bind::method_of(err.value.type, "As");
            if (bind::call_method<bool>(err.value, m, target)) return true;
        }
        Error next;
        go::Slice<Error> many;
        switch (unwrap_all(err, &next, &many)) {
            case Unwrapped::None: return false;
            case Unwrapped::One: err = next; break;
            case Unwrapped::Many:
                for (const Error& e : many)
                    if (as(e, target)) return true;
                return false;
        }
    }
    return false;
}

Error unwrap(Error err) {
    Error next;
    go::Slice<Error> many;
    if (unwrap_all(err, &next, &many) == Unwrapped::One) return next;
    return {};
}

Error join(go::Slice<Error> errs) {
    go::Int n = 0;
    for (const Error& e : errs) n += e.is_nil() ? 0 : 1;
    if (n == 0) return {};
    JoinError j;
    j.errs.ptr = static_cast<Error*>(go::alloc(sizeof(Error) * static_cast<std::size_t>(n)));
    for (const Error& e : errs)
        if (!e.is_nil()) j.errs.ptr[j.errs.len++] = e;
    j.errs.cap = n;
    return box_new(j);
}

void bind_errors(bind::SymbolTable& t) {
    declare_types();
    bind::Package p(t, "errors/errors");
    p.func("New", &new_error);
    p.func("Is", &is);
    p.func("As", &as);
    p.func("Unwrap", &unwrap);
    p.variadic("Join", &join);
}

}  // namespace goi::stdlib::errors
