// Package fmt as scripts see it: printing to the interpreter's standard
// output (output.h), to io.Writers, into strings and byte slices, and
// Errorf with %w.
#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/fmt/print.h"
#include "interp/stdlib/fmt/scan.h"
#include "interp/stdlib/fmt/value.h"
#include "interp/stdlib/io/io.h"
#include "interp/stdlib/output.h"
#include "interp/stdlib/register.h"

namespace goi::stdlib {

namespace {

using bind::Error;
using go::Int;
using Args = go::Slice<go::Interface>;

// *fmt.wrapError: what Errorf returns for a format with %w.
struct WrapError {
    // The finished text, formatted once in errorf; a later change in the wrapped error does not
    // alter it.
    go::String msg;
    // Not nil in values built by errorf, which uses a plain error when nothing was wrapped.
    Error err;
    go::String error() const { return msg; }
    Error unwrap() const { return err; }
};

// The count is in bytes, as for a Go writer: "é" and a newline count as 3.
std::tuple<Int, Error> print_out(go::String s) {
    write_stream(Stream::Stdout, s.view());
    return {s.len, Error{}};
}

// Brackets the formatting with begin_wrapping and end_wrapping, and the latter hands back the
// error that was wrapped. The bracket must also be closed when formatting throws, or the wrapping
// state would stay open for later calls; the exception then goes on to the caller.
Error errorf(go::String format, Args args) {
    fmt::begin_wrapping();
    go::String msg;
    try {
        msg = fmt::sprintf(format, args);
    } catch (...) {
        (void)fmt::end_wrapping();
        throw;
    }
    Error wrapped = fmt::end_wrapping();
    if (wrapped.is_nil()) return errors::new_error(msg);
    // Allocated from the Go heap because the boxed error keeps pointing at it after the return.
    auto* w = static_cast<WrapError*>(go::alloc(sizeof(WrapError)));
    *w = WrapError{msg, wrapped};
    return bind::box(w);
}

}  // namespace

// Fills the script-visible package in dependency order: the value hook comes first so that the
// printer can handle composite values and methods, and the State interface is described before
// Formatter, whose Format method takes it as a parameter.
void bind_fmt(bind::SymbolTable& t) {
    fmt::install_value_hook();
    bind::Package p(t, "fmt/fmt");
    p.handle<WrapError>("wrapError").method("Error", &WrapError::error).method("Unwrap", &WrapError::unwrap);
    const bind::TypeDesc* str_fn = bind::func_of({}, {bind::basic(go::Kind::String)});
    p.interface("Stringer", {{"String", str_fn}});
    p.interface("GoStringer", {{"GoString", str_fn}});
    const bind::TypeDesc* integer = bind::basic(go::Kind::Int);
    const bind::TypeDesc* boolean = bind::basic(go::Kind::Bool);
    const bind::TypeDesc* state = p.interface(
        "State", {{"Flag", bind::func_of({integer}, {boolean})},
                  {"Precision", bind::func_of({}, {integer, boolean})},
                  {"Width", bind::func_of({}, {integer, boolean})},
                  {"Write", bind::func_of({bind::slice_of(bind::basic(go::Kind::Uint8))}, {integer, bind::error_desc()})}});
    p.interface("Formatter", {{"Format", bind::func_of({state, bind::basic(go::Kind::Int32)}, {})}});
    p.handle<fmt::State>("pp")
        .method("Write", &fmt::State::write)
        .method("Width", &fmt::State::width)
        .method("Precision", &fmt::State::precision)
        .method("Flag", &fmt::State::flag);
    // Gives the formatter both views of the printer state: the interface a script's Format method
    // declares and the concrete pointer type passed as its value.
    fmt::set_state_types(state, bind::pointer_to(bind::type_desc<fmt::State>()));

    p.variadic("Print", [](Args a) { return print_out(fmt::sprint(a)); });
    p.variadic("Println", [](Args a) { return print_out(fmt::sprintln(a)); });
    p.variadic("Printf", [](go::String f, Args a) { return print_out(fmt::sprintf(f, a)); });
    p.variadic("Sprint", &fmt::sprint);
    p.variadic("Sprintln", &fmt::sprintln);
    p.variadic("Sprintf", &fmt::sprintf);
    // The Fprint family formats the whole text first and then makes one io::write call, whose
    // count and error become the script's results.
    p.variadic("Fprint", [](io::Writer w, Args a) { return io::write(w, fmt::sprint(a).view()); });
    p.variadic("Fprintln", [](io::Writer w, Args a) { return io::write(w, fmt::sprintln(a).view()); });
    p.variadic("Fprintf", [](io::Writer w, go::String f, Args a) { return io::write(w, fmt::sprintf(f, a).view()); });
    p.variadic("Append", &fmt::append);
    p.variadic("Appendln", &fmt::appendln);
    p.variadic("Appendf", &fmt::appendf);
    p.variadic("Errorf", &errorf);
    // The scanning functions join the same package object, so scripts find them beside the
    // printing ones.
    fmt::bind_scan(p);
}

}  // namespace goi::stdlib
