// The shared representation behind big constant values, and the helpers that
// move numbers between Value and GMP. Private to interp/constant: only its own
// .cpp files include this header (it pulls in gmpxx).
//
// Invariants: an Int that fits int64 is always stored inline (never a Rep);
// a Float is a canonical rational while its numerator and denominator stay
// below kMaxRatBits bits, else a binary float of kFloatPrec bits; a Complex
// holds two parts that are each Int or Float.
#pragma once

#include <gmpxx.h>

#include <string>
#include <variant>

#include "interp/constant/value.h"

namespace goi::constant {

inline constexpr std::size_t kMaxRatBits = 4096;  // past this a rational becomes a float
inline constexpr unsigned kFloatPrec = 512;        // mantissa bits of big floats

struct ComplexParts {
    Value re;
    Value im;
};

// A concatenation of two long string constants, flattened on first use:
// chains like "a" + "b" + ... + "z" then cost memory linear in their length
// although every intermediate value is kept.
struct StringCat {
    Value left;
    Value right;
    std::size_t size;
    mutable std::string flat;
    mutable bool done = false;

    StringCat(Value l, Value r, std::size_t n) : left(std::move(l)), right(std::move(r)), size(n) {}
    StringCat(StringCat&&) = default;
    StringCat& operator=(StringCat&&) = default;
    // Unlinks the chain iteratively: a chain of thousands of parts must not
    // recurse once per part.
    ~StringCat();
};

struct Rep {
    std::variant<std::string, mpz_class, mpq_class, mpf_class, ComplexParts, StringCat> v;
};

// The length of a String value without flattening it.
std::size_t string_size(const Value& v);
Value string_concat(const Value& a, const Value& b);

// Builders that normalise as the invariants require.
Value int_value(const mpz_class& z);
Value rat_value(const mpq_class& q);   // canonicalised; too large becomes a float
Value bigfloat_value(const mpf_class& f);

// Accessors; each requires the matching kind.
mpz_class int_of(const Value& v);        // Int
bool is_bigfloat(const Value& v);       // Float held as an mpf
mpq_class rat_of(const Value& v);        // Int or rational Float (not a big float)
mpf_class float_of(const Value& v);      // Int or Float, as a big float
const ComplexParts& complex_of(const Value& v);

// The nearest value of a binary format with mant_bits of mantissa, lowest
// subnormal exponent emin and largest exponent emax (float64: 53, -1074, 1023),
// rounding half to even; false when it overflows.
bool round_binary(const mpq_class& q, int mant_bits, long emin, long emax, double* out);

}  // namespace goi::constant
