// Go's fmt printer for values of basic kinds: Sprintf's directive parsing
// (flags, [n] argument indexes, * widths and precisions) and its error forms
// (%!d(string=x), %!d(MISSING), %!(EXTRA int=1), %!(BADWIDTH), %!(BADPREC),
// %!(NOVERB), %!d(BADINDEX)), Sprint's and Sprintln's spacing, and the verbs
// of bool, integers, floats, complex numbers, strings, []byte, pointers.
//
// Values are go::Interface arguments read through their go::Type. What
// needs more than this layer knows (Formatter, Stringer, error and
// GoStringer methods; structs, maps, slices and arrays; pointers to them)
// goes to an installed ValueHook; without one such values print as
// "?" in angle brackets with their type.
//
//   goi::stdlib::fmt::Printer p;
//   p.printf("%5.2f|%-4d|%q", args, 3);   // p.out() == " 3.14|42  |\"hi\""
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "interp/runtime/value.h"
#include "interp/stdlib/fmt/format.h"

namespace goi::stdlib::fmt {

class Printer;

// Formats arg under verb and returns true, or returns false to leave it to
// the basic printer. Called first for every argument whose type has methods
// or a kind this layer does not print; erroring is true while a %!verb(...)
// form is being written (Go calls no methods then).
using ValueHook = bool (*)(Printer& p, const go::Interface& arg, char32_t verb, bool erroring);

class Printer {
  public:
    Printer() : m_fmt(m_buf) {}

    // Installs the hook for values the basic printer does not handle.
    // Installs hook and returns the one it replaces.
    static ValueHook set_value_hook(ValueHook hook);

    void printf(std::string_view format, const go::Interface* args, std::size_t n);
    void print(const go::Interface* args, std::size_t n);    // Sprint's spacing
    void println(const go::Interface* args, std::size_t n);  // Sprintln's

    // One argument under one verb with the current spec (Go's printArg).
    void print_arg(const go::Interface& arg, char32_t verb);

    // The verbs of each basic kind, for hooks that print elements.
    void print_bool(bool v, char32_t verb);
    void print_integer(std::uint64_t v, bool is_signed, char32_t verb);
    void print_float(double v, int size, char32_t verb);
    void print_complex(double re, double im, int size, char32_t verb);
    void print_string(std::string_view v, char32_t verb);
    void print_bytes(std::string_view v, bool is_nil, char32_t verb, std::string_view type_name);
    void print_pointer(std::uintptr_t u, go::Kind kind, std::string_view type_name, char32_t verb);
    // %!verb(type=value) for the current argument.
    void bad_verb(char32_t verb);

    std::string& out() { return m_buf; }
    Format& format() { return m_fmt; }
    Spec& spec() { return m_fmt.spec; }

  private:
    void write_rune(char32_t r);
    void hex_0x(std::uint64_t v, bool leading_0x);  // Go's fmt0x64

    std::string m_buf;
    Format m_fmt;
    go::Interface m_arg;      // the argument being printed, for bad_verb
    bool m_erroring = false;  // inside bad_verb
};

// fmt.Sprintf, fmt.Sprint, fmt.Sprintln.
go::String sprintf(go::String format, go::Slice<go::Interface> args);
go::String sprint(go::Slice<go::Interface> args);
go::String sprintln(go::Slice<go::Interface> args);
// fmt.Appendf, fmt.Append, fmt.Appendln: the text appended to b as append does.
go::Slice<std::uint8_t> appendf(go::Slice<std::uint8_t> b, go::String format,
                                go::Slice<go::Interface> args);
go::Slice<std::uint8_t> append(go::Slice<std::uint8_t> b, go::Slice<go::Interface> args);
go::Slice<std::uint8_t> appendln(go::Slice<std::uint8_t> b, go::Slice<go::Interface> args);

}  // namespace goi::stdlib::fmt
