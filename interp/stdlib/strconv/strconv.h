// Go's strconv package as C++ functions over Go-layout values, shaped for
// the host bindings: Go's multiple results are std::tuple, and an error
// result is a NumError (ParseX) or an Err code (Unquote and friends) that
// the binding turns into *strconv.NumError, strconv.ErrSyntax or
// strconv.ErrRange. Results visible to Go are allocated on the Go heap.
//
// Panics (FormatInt's bad base, FormatFloat's bad bitSize) are thrown as
// goi::stdlib::HostPanic with Go's texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "interp/runtime/value.h"
#include "interp/stdlib/strings/host.h"

namespace goi::stdlib::strconv {

using Rune = std::int32_t;

// The sentinel errors of strconv, and the two NumError causes made with
// errors.New in Go ("invalid base N", "invalid bit size N").
enum class Err : std::uint8_t {
    kNil,      // no error
    kSyntax,   // strconv.ErrSyntax: "invalid syntax"
    kRange,    // strconv.ErrRange: "value out of range"
    kBase,     // "invalid base " + arg
    kBitSize,  // "invalid bit size " + arg
};

// The text of an Err's Error() method; arg is the base or bit size.
std::string err_text(Err e, go::Int arg = 0);

// strconv.NumError: Func is the Go function name ("ParseInt", "Atoi"), Num
// the input, and err/arg the cause. A NumError with err == kNil is no error.
struct NumError {
    go::String func;
    go::String num;
    Err err = Err::kNil;
    go::Int arg = 0;  // base or bit size for kBase and kBitSize

    bool ok() const { return err == Err::kNil; }
    // NumError.Error(): `strconv.Atoi: parsing "x": invalid syntax`.
    std::string error() const;
};

// Integers (atoi.cpp).
std::tuple<go::Int, NumError> parse_int(go::String s, go::Int base, go::Int bit_size);
std::tuple<go::Uint, NumError> parse_uint(go::String s, go::Int base, go::Int bit_size);
std::tuple<go::Int, NumError> atoi(go::String s);
std::tuple<bool, NumError> parse_bool(go::String s);
go::String format_int(go::Int i, go::Int base);  // panics on a base outside 2..36
go::String format_uint(go::Uint i, go::Int base);
go::String itoa(go::Int i);
go::String format_bool(bool b);
Bytes append_int(Bytes dst, go::Int i, go::Int base);
Bytes append_uint(Bytes dst, go::Uint i, go::Int base);
Bytes append_bool(Bytes dst, bool b);
// The digits of i in base (2..36, unchecked) appended to out; used by fmt.
void put_uint(std::string& out, std::uint64_t u, int base, bool upper = false);

// Floats (atof.cpp, ftoa.cpp). bit_size 32 rounds to float32 exactly once.
std::tuple<double, NumError> parse_float(go::String s, go::Int bit_size);
// FormatFloat: fmt one of 'b' 'e' 'E' 'f' 'g' 'G' 'x' 'X' (others give
// "%" + fmt), prec -1 for the fewest digits that read back exactly.
go::String format_float(double f, std::uint8_t fmt, go::Int prec, go::Int bit_size);
Bytes append_float(Bytes dst, double f, std::uint8_t fmt, go::Int prec, go::Int bit_size);
// The core of FormatFloat on C++ strings, appending to out.
void put_float(std::string& out, double f, char fmt, int prec, int bit_size);

// Complex numbers (complex.cpp).
std::tuple<double, double, NumError> parse_complex(go::String s, go::Int bit_size);
// FormatComplex: "(re+imi)"; panics "invalid bitSize" unless 64 or 128.
go::String format_complex(double re, double im, std::uint8_t fmt, go::Int prec, go::Int bit_size);

// Quoting (quote.cpp).
go::String quote(go::String s);
go::String quote_to_ascii(go::String s);
go::String quote_to_graphic(go::String s);
go::String quote_rune(Rune r);
go::String quote_rune_to_ascii(Rune r);
go::String quote_rune_to_graphic(Rune r);
Bytes append_quote(Bytes dst, go::String s);
Bytes append_quote_to_ascii(Bytes dst, go::String s);
Bytes append_quote_to_graphic(Bytes dst, go::String s);
Bytes append_quote_rune(Bytes dst, Rune r);
Bytes append_quote_rune_to_ascii(Bytes dst, Rune r);
Bytes append_quote_rune_to_graphic(Bytes dst, Rune r);
bool can_backquote(go::String s);
bool is_print(Rune r);
bool is_graphic(Rune r);
std::tuple<go::String, Err> unquote(go::String s);
std::tuple<go::String, Err> quoted_prefix(go::String s);
// UnquoteChar: (value, multibyte, tail, err).
std::tuple<Rune, bool, go::String, Err> unquote_char(go::String s, std::uint8_t quote);

// Quoting cores on C++ strings, for fmt's %q.
enum class QuoteMode : std::uint8_t { kPrintable, kAscii, kGraphic };
void put_quoted(std::string& out, std::string_view s, char quote, QuoteMode mode);
void put_quoted_rune(std::string& out, Rune r, QuoteMode mode);

// A float literal at the front of s: its value, its length, and kSyntax
// (nothing read) or kRange (±Inf) as ParseFloat would report them.
std::tuple<double, std::size_t, Err> parse_float_prefix(std::string_view s, int bit_size);

// Whether the underscores in a number literal only separate digits (a base
// prefix counts as a digit); shared by the integer and float parsers.
bool underscore_ok(std::string_view s);

}  // namespace goi::stdlib::strconv
