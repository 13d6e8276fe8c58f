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
    // Makes error values and searches the chains and trees they form. Construction goes through
    // box_new, which declares the host types before boxing a value, so errors can be made before
    // bind_errors has run. The searches share unwrap_all, which finds a value's Unwrap method by
    // name and signature and tells one result from several; is and as loop along single results
    // and recurse into lists. bind_errors offers the functions to scripts.
    static std::once_flag once;
    std::call_once(once, [] {
        // The table ends with this lambda, so the two type names don't land in the one that
        // bind_errors fills.
        bind::SymbolTable scratch;
        bind::Package p(scratch, "errors/errors");
        p.handle<ErrorString>("errorString").method("Error", &ErrorString::error);
        p.handle<JoinError>("joinError").method("Error", &JoinError::error).method("Unwrap", &JoinError::unwrap);
    });
}

template <typename T>
Error box_new(const T& v) {
    declare_types();
    // The boxed pointer must outlive this call, so the value is copied out of the caller's
    // variable into go::alloc memory.
    auto* p = static_cast<T*>(go::alloc(sizeof(T)));
    *p = v;
    return bind::box(p);
}

bool equal_values(const Error& a, const Error& b) {
    if (a.value.type != b.value.type) return false;
    const go::Type* t = a.value.type;
    // A type without an equal function counts as unequal, and so does a nil error, whose two-sided
    // case is settles before coming here.
    if (!t || !t->equal) return false;
    return t->equal(t, a.value.value_ptr(), b.value.value_ptr());
}

// The results of err's Unwrap: one error or several; None without one.
enum class Unwrapped { None, One, Many };
// Writes only the output that matches the returned kind; the other is left as it was. The single
// form is tried first.
Unwrapped unwrap_all(const Error& err, Error* one, go::Slice<Error>* many) {
    static const bind::TypeDesc* single = bind::func_of({}, {bind::error_desc()});
    static const bind::TypeDesc* multi = bind::func_of({}, {bind::slice_of(bind::error_desc())});
    if (const go::Method* m = bind::method_of(err.value.type, "Unwrap", single)) {
        *one = bind::call_method<Error>(err.value, m);
        return Unwrapped::One;
    }
    if (const go::Method* m = bind::method_of(err.value.type, "Unwrap", multi)) {
        *many = bind::call_method<go::Slice<Error>>(err.value, m);
        return Unwrapped::Many;
    }
    return Unwrapped::None;
}

// err's Is(error) bool or As(any) bool method, or null.
const go::Method* is_method(const Error& err) {
    static const bind::TypeDesc* sig = bind::func_of({bind::error_desc()}, {bind::basic(go::Kind::Bool)});
    return bind::method_of(err.value.type, "Is", sig);
}
const go::Method* as_method(const Error& err) {
    static const bind::TypeDesc* sig = bind::func_of({bind::any_desc()}, {bind::basic(go::Kind::Bool)});
    return bind::method_of(err.value.type, "As", sig);
}

}  // namespace

go::String JoinError::error() const {
    std::string s;
    // The newline goes before each entry but the first, so errors "a" and "b" give "a\nb" with
    // none at the end.
    for (go::Int i = 0; i < errs.len; ++i) {
        if (i) s += '\n';
        s += bind::error_text(errs[i]).view();
    }
    return go::String::from(s);
}

Error make(std::string_view text) { return box_new(ErrorString{go::String::from(text)}); }
Error new_error(go::String text) { return box_new(ErrorString{text}); }

bool is(Error err, Error target) {
    // With nil on either side only the types are compared and no method is called: two nil errors
    // match, nil and non-nil don't.
    if (err.is_nil() || target.is_nil()) return err.value.type == target.value.type;
    // Asked once, as target stays the same throughout. A target of a type that can't be compared
    // may still be matched by an Is method.
    bool comparable = target.value.type->comparable();
    for (;;) {
        if (comparable && equal_values(err, target)) return true;
        // A false from Is doesn't end the search; the walk goes on to what err wraps.
        if (const go::Method* m = is_method(err))
            if (bind::call_method<bool>(err.value, m, target)) return true;
        Error next;
        go::Slice<Error> many;
        switch (unwrap_all(err, &next, &many)) {
            case Unwrapped::None: return false;
            case Unwrapped::One:
                // The nil test at the top isn't repeated in the loop, so a nil result has to stop
                // here.
                if (next.is_nil()) return false;
                err = next;
                break;
            case Unwrapped::Many:
                // Each entry's whole subtree is searched before the next entry, and the list's
                // outcome is final.
                for (const Error& e : many)
                    if (!e.is_nil() && is(e, target)) return true;
                return false;
        }
    }
}

bool as(Error err, go::Interface target) {
    // The target checks come before err is looked at, so a bad target panics even when err is nil.
    if (target.is_nil()) throw HostPanic("errors: target cannot be nil");
    const go::Type* tt = target.type;
    if (tt->kind != go::Kind::Pointer || target.data == nullptr)
        throw HostPanic("errors: target must be a non-nil pointer");
    // The type to look for is what target points to: given a pointer to a *T variable, elem is *T.
    const go::Type* elem = tt->elem;
    const go::Type* error_type = bind::runtime_type(bind::error_desc());
    if (elem->kind != go::Kind::Interface && !bind::assignable(elem, error_type))
        throw HostPanic("errors: *target must be interface or implement error");
    while (!err.is_nil()) {
        if (bind::assignable(err.value.type, elem)) {
            // An interface variable receives the type and value together; a concrete one receives
            // just the value's elem->size bytes.
            if (elem->kind == go::Kind::Interface)
                *static_cast<go::Interface*>(target.data) = err.value;
            else
                std::memcpy(target.data, err.value.value_ptr(), elem->size);
            return true;
        }
        // The method gets target itself, so on true nothing is stored here.
        if (const go::Method* m = as_method(err))
            if (bind::call_method<bool>(err.value, m, target)) return true;
        Error next;
        go::Slice<Error> many;
        switch (unwrap_all(err, &next, &many)) {
            case Unwrapped::None: return false;
            // A nil result ends the walk through the while condition.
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
    // Several results count as none, so unwrapping what join returns gives nil.
    if (unwrap_all(err, &next, &many) == Unwrapped::One) return next;
    return {};
}

Error join(go::Slice<Error> errs) {
    go::Int n = 0;
    for (const Error& e : errs) n += e.is_nil() ? 0 : 1;
    // No non-nil error, including an empty list, makes nil and not an empty JoinError.
    if (n == 0) return {};
    JoinError j;
    j.errs.ptr = static_cast<Error*>(go::alloc(sizeof(Error) * static_cast<std::size_t>(n)));
    // len doubles as the write index, so nils leave no gaps: {e1, nil, e2} gives n = 2 and the
    // entries e1, e2 in their order.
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
