// Package strconv as scripts see it: the cores' NumError and Err results
// become Go's error values (*strconv.NumError with Func, Num and Err;
// strconv.ErrSyntax and strconv.ErrRange themselves).
#include "interp/bind/adapt.h"
#include "interp/bind/dynamic.h"
#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/register.h"
#include "interp/stdlib/strconv/strconv.h"

namespace goi::stdlib {

namespace {

namespace sc = strconv;
using bind::Error;
using bind::Int64;
using bind::Uint64;
using go::Int;

// *strconv.NumError as Go lays it out.
struct NumError {
    go::String func;
    go::String num;
    // What unwrap returns; for syntax and range errors it is the value held by the package
    // variable, so scripts can compare against it.
    Error err;

    // Same layout as the core NumError's text, but the last part comes from whatever error err
    // holds, not from a code.
    go::String error() const {
        std::string s = "strconv." + func.str() + ": parsing ";
        sc::put_quoted(s, num.view(), '"', sc::QuoteMode::kPrintable);
        s += ": ";
        s += bind::error_text(err).view();
        return go::String::from(s);
    }
    Error unwrap() const { return err; }
};

// bind_strconv fills both pointers and cause dereferences them, so binding has to come before any
// call that can fail.
Error* g_err_syntax = nullptr;  // cells of the package variables ErrSyntax, ErrRange
Error* g_err_range = nullptr;

// Maps a core code to a Go error value; kNil becomes the empty Error. Reading through the cells
// hands out what the variables hold at the time of the call.
Error cause(sc::Err e, Int arg) {
    switch (e) {
        case sc::Err::kNil: return {};
        case sc::Err::kSyntax: return *g_err_syntax;
        case sc::Err::kRange: return *g_err_range;
        // Bad bases and bit sizes have no package variable, so each gets a new error with the
        // number in its text, such as "invalid base 1".
        default: return errors::make(sc::err_text(e, arg));
    }
}

// Wraps a core result as a boxed *NumError. Success must return the empty Error, not a box around
// an empty struct, or scripts would see a non-nil error.
Error num_error(const sc::NumError& e) {
    if (e.ok()) return {};
    // Taken from go::alloc because the boxed pointer outlives this call.
    auto* p = static_cast<NumError*>(go::alloc(sizeof(NumError)));
    // Go copies the input it reports (the NumError must not pin a large
    // argument's bytes); a copy is also what the cores' results expect.
    *p = NumError{e.func, go::String::from(e.num.view()), cause(e.err, e.arg)};
    return bind::box(p);
}

}  // namespace

void bind_strconv(bind::SymbolTable& t) {
    bind::Package p(t, "strconv/strconv");
    p.type<NumError>("NumError")
        .field("Func", &NumError::func)
        .field("Num", &NumError::num)
        .field("Err", &NumError::err)
        .method("Error", &NumError::error)
        .method("Unwrap", &NumError::unwrap);
    // The address of the variable's cell is kept, not just its value, so cause and the script look
    // at the same variable. The text matches err_text for kSyntax, as the one below does for
    // kRange.
    g_err_syntax = p.var_cell("ErrSyntax", errors::make("invalid syntax"));
    g_err_range = p.var_cell("ErrRange", errors::make("value out of range"));
    // Agrees with the parsers, which treat bit size 0 as 64.
    p.constant("IntSize", constant::Value::make_int64(64));

    // The parsers need a lambda to turn the core NumError into a Go error and, here and in
    // ParseUint, to give the result its 64-bit script type.
    p.func("ParseInt", [](go::String s, Int base, Int bits) {
        auto [v, e] = sc::parse_int(s, base, bits);
        return std::make_tuple(static_cast<Int64>(v), num_error(e));
    });
    p.func("ParseUint", [](go::String s, Int base, Int bits) {
        auto [v, e] = sc::parse_uint(s, base, bits);
        return std::make_tuple(static_cast<Uint64>(v), num_error(e));
    });
    p.func("Atoi", [](go::String s) {
        auto [v, e] = sc::atoi(s);
        return std::make_tuple(v, num_error(e));
    });
    p.func("ParseBool", [](go::String s) {
        auto [v, e] = sc::parse_bool(s);
        return std::make_tuple(v, num_error(e));
    });
    p.func("ParseFloat", [](go::String s, Int bits) {
        auto [v, e] = sc::parse_float(s, bits);
        return std::make_tuple(v, num_error(e));
    });
    // The core returns the two parts separately; they are joined into one complex value here.
    p.func("ParseComplex", [](go::String s, Int bits) {
        auto [re, im, e] = sc::parse_complex(s, bits);
        return std::make_tuple(std::complex<double>(re, im), num_error(e));
    });
    p.func("FormatInt", [](Int64 i, Int base) { return sc::format_int(i, base); });
    p.func("FormatUint", [](Uint64 i, Int base) { return sc::format_uint(i, base); });
    // Functions whose core signature already suits scripts are registered by address, with no
    // lambda.
    p.func("Itoa", &sc::itoa);
    p.func("FormatBool", &sc::format_bool);
    p.func("AppendInt", [](Bytes dst, Int64 i, Int base) { return sc::append_int(dst, i, base); });
    p.func("AppendUint", [](Bytes dst, Uint64 i, Int base) { return sc::append_uint(dst, i, base); });
    p.func("AppendBool", &sc::append_bool);
    p.func("FormatFloat", &sc::format_float);
    p.func("AppendFloat", &sc::append_float);
    // Splits the complex value, as the core formats the real and imaginary parts from two doubles.
    p.func("FormatComplex", [](std::complex<double> c, std::uint8_t fmt, Int prec, Int bits) {
        return sc::format_complex(c.real(), c.imag(), fmt, prec, bits);
    });
    p.func("Quote", &sc::quote);
    p.func("QuoteToASCII", &sc::quote_to_ascii);
    p.func("QuoteToGraphic", &sc::quote_to_graphic);
    p.func("QuoteRune", &sc::quote_rune);
    p.func("QuoteRuneToASCII", &sc::quote_rune_to_ascii);
    p.func("QuoteRuneToGraphic", &sc::quote_rune_to_graphic);
    p.func("AppendQuote", &sc::append_quote);
    p.func("AppendQuoteToASCII", &sc::append_quote_to_ascii);
    p.func("AppendQuoteToGraphic", &sc::append_quote_to_graphic);
    p.func("AppendQuoteRune", &sc::append_quote_rune);
    p.func("AppendQuoteRuneToASCII", &sc::append_quote_rune_to_ascii);
    p.func("AppendQuoteRuneToGraphic", &sc::append_quote_rune_to_graphic);
    p.func("CanBackquote", &sc::can_backquote);
    p.func("IsPrint", &sc::is_print);
    p.func("IsGraphic", &sc::is_graphic);
    // The unquoting functions return ErrSyntax itself, without a NumError around it, so the error
    // names neither function nor input. The 0 is unused, since they report only kSyntax or kNil.
    p.func("Unquote", [](go::String s) {
        auto [v, e] = sc::unquote(s);
        return std::make_tuple(v, cause(e, 0));
    });
    p.func("QuotedPrefix", [](go::String s) {
        auto [v, e] = sc::quoted_prefix(s);
        return std::make_tuple(v, cause(e, 0));
    });
    // On failure the rune is 0 and the tail is empty; check the error before using either.
    p.func("UnquoteChar", [](go::String s, std::uint8_t quote) {
        auto [r, multi, tail, e] = sc::unquote_char(s, quote);
        return std::make_tuple(r, multi, tail, cause(e, 0));
    });
}

}  // namespace goi::stdlib
