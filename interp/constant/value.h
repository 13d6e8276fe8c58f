// Exact values of Go constants: booleans, strings, integers of any size,
// floats (exact rationals, or 512-bit binary floats once a rational grows too
// large) and complex numbers whose parts are such integers or floats.
//
// A Value is immutable and cheap to copy: small integers live inline, every
// other number sits in a shared GMP-backed representation (malloc-based; these
// are compile-time values, never Go heap values). The kind Unknown stands for
// an invalid or unknown value; every operation on an Unknown yields Unknown, so
// the checker can keep going after an error without special cases.
//
//   Value a = Value::from_literal("1e1000", LiteralKind::Float);
//   Value b = binary_op(a, Op::Mul, Value::make_int64(2));
//   a.to_string()        // "1e+1000", the form Go prints in messages
//
// Values are not thread-safe to share across threads only in so far as their
// reference counts are atomic; they are otherwise read-only and safe.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace goi::constant {

enum class Kind : std::uint8_t {
    Unknown,
    Bool,
    String,
    Int,
    Float,
    Complex,
};

// The operators constant expressions use. Quo divides exactly (its result is a
// Float even for integer operands); QuoInt truncates and needs Int operands.
enum class Op : std::uint8_t {
    Add,
    Sub,
    Mul,
    Quo,
    QuoInt,
    Rem,
    And,
    Or,
    Xor,
    AndNot,
    LogicalAnd,
    LogicalOr,
    Shl,
    Shr,
    Eql,
    Neq,
    Lss,
    Leq,
    Gtr,
    Geq,
    Not,  // unary: ^x (bitwise complement) for integers, !x for booleans
};

// The literal forms of the Go grammar that denote numbers.
enum class LiteralKind : std::uint8_t { Int, Float, Imag };

struct Rep;  // the shared big representation, defined in value.cpp

class Value {
public:
    Value() = default;  // Unknown

    static Value make_bool(bool b);
    static Value make_string(std::string s);
    static Value make_int64(std::int64_t v);
    static Value make_uint64(std::uint64_t v);
    // An exact decimal or 0x/0o/0b integer text, without underscores or sign
    // handling beyond a leading '-'; Unknown when it is malformed.
    static Value make_int_text(std::string_view text);
    // The exact value of a double; Unknown for an infinity or NaN.
    static Value make_float64(double v);
    // re + im*i; both parts must be Int or Float (else Unknown).
    static Value make_complex(const Value& re, const Value& im);
    // Parses a Go integer, floating-point or imaginary literal (underscores,
    // 0x/0o/0b/legacy octal prefixes, hexadecimal floats). Unknown when the
    // text is malformed.
    static Value from_literal(std::string_view lit, LiteralKind kind);

    Kind kind() const { return m_kind; }
    bool is_unknown() const { return m_kind == Kind::Unknown; }
    bool is_numeric() const {
        return m_kind == Kind::Int || m_kind == Kind::Float || m_kind == Kind::Complex;
    }

    bool bool_val() const { return m_small != 0; }
    const std::string& string_val() const;  // requires kind String

    // For Int: the value when it fits.
    std::optional<std::int64_t> int64_val() const;
    std::optional<std::uint64_t> uint64_val() const;
    // For Int or Float: the nearest double (±inf when out of range).
    double float64_val() const;
    // For Int, Float or Complex: the parts (real part of a non-complex value
    // is the value itself, imaginary part 0).
    Value real() const;
    Value imag() const;

    // -1, 0 or 1 for Int and Float; for Complex 0 when zero, else 1.
    int sign() const;
    // Bits in the magnitude of an Int (0 for 0).
    std::size_t bit_len() const;
    // True for an Int, or a Float whose value is an integer.
    bool is_integral() const;

    // Go's short form, as messages print constants: integers in full,
    // floats with 6 significant digits ("1e+1000", "0.1", "3.14159"),
    // complex as "(1 + 2i)", strings quoted and cut at 72 characters.
    std::string to_string() const;
    // An exact form: integers in full, rationals as "n/d", big floats in
    // binary exponent notation; strings quoted in full.
    std::string exact_string() const;

    const Rep* rep() const { return m_rep.get(); }  // for the implementation

    // Internal constructors used by the implementation.
    static Value from_rep(Kind k, std::shared_ptr<const Rep> r);
    bool small() const { return m_kind == Kind::Int && !m_rep; }
    // Leaves the value Unknown and hands over its representation (used to
    // destroy long chains without recursion).
    std::shared_ptr<const Rep> take_rep() {
        m_kind = Kind::Unknown;
        return std::move(m_rep);
    }
    std::int64_t small_val() const { return m_small; }

private:
    Kind m_kind = Kind::Unknown;
    std::int64_t m_small = 0;          // Bool (0/1), or Int when m_rep is null
    std::shared_ptr<const Rep> m_rep;  // String, big Int, Float, Complex
};

// Conversions between numeric kinds, as the checker needs them for typed
// constants: Unknown when the value cannot be represented in the kind asked
// for (a non-integral float to Int, a complex with a non-zero imaginary part to
// Float). to_int truncates nothing: 2.0 becomes 2, 2.5 yields Unknown.
Value to_int(const Value& x);
Value to_float(const Value& x);
Value to_complex(const Value& x);
// The integer part of an Int or Float, truncated toward zero.
Value truncate(const Value& x);

// x op y for arithmetic, bitwise and logical operators. Operands of different
// numeric kinds are first brought to the larger kind (Int < Float < Complex).
// Division by zero yields Unknown; the checker reports "division by zero"
// before it calls (see is_zero). Unknown operands give Unknown.
Value binary_op(const Value& x, Op op, const Value& y);
// op x for Add (+x), Sub (-x), Not (^x on integers, !x on booleans). For ^x
// on an unsigned type of `prec` bits pass prec (the result is masked to it);
// prec 0 means an untyped or signed complement (-x-1).
Value unary_op(Op op, const Value& x, unsigned prec = 0);
// x << s or x >> s for an Int x (>> rounds toward negative infinity).
Value shift(const Value& x, Op op, std::uint64_t s);
// x op y for the comparison operators; false when either is Unknown.
bool compare(const Value& x, Op op, const Value& y);

bool is_zero(const Value& x);

// Kinds of numeric target types for representability.
enum class NumKind : std::uint8_t {
    Int8,
    Int16,
    Int32,
    Int64,
    Uint8,
    Uint16,
    Uint32,
    Uint64,
    Float32,
    Float64,
    Complex64,
    Complex128,
    UntypedFloat,    // any finite value
    UntypedComplex,  // any finite value
};

// Why a value does not fit a type.
enum class Fit : std::uint8_t {
    Ok,
    Overflows,        // an integer outside the range, or a float out of range
    Truncated,        // a non-integral float for an integer type
    NotRepresentable, // e.g. a complex with an imaginary part for a real type
};

// Whether x (Int, Float or Complex) can be represented by the kind; when it
// can and rounded is given, *rounded receives the value the typed constant
// takes (floats are rounded to float32/float64 precision, ints converted).
Fit representable(const Value& x, NumKind kind, Value* rounded = nullptr);

// Go's quoted form of a string (strconv.Quote): escapes for control
// characters, quotes and backslashes, \x for invalid UTF-8.
std::string quote(std::string_view s);

}  // namespace goi::constant
