// Go's math package over float64, for the host bindings. Where Go's answer
// differs from the C library's (NaN in Max/Min/Dim, Modf of infinities,
// Ilogb's limits, Pow10's rounding, Log10 and Log2 of powers, NaN's bits),
// Go's is implemented; elsewhere the C library computes, which agrees with
// Go on every special case and, for the transcendental functions, to within
// the last bit.
#pragma once

#include <cstdint>
#include <tuple>

#include "interp/runtime/value.h"

namespace goi::stdlib::math {

using go::Int;

// The package's untyped constants as Go defines them, for the binding to
// evaluate exactly (math.Pi * 2 is computed before rounding).
struct ConstantDef {
    const char* name;
    const char* go_expr;  // a Go constant expression
};
extern const ConstantDef kConstants[];
extern const std::size_t kConstantCount;

double abs(double x);
double acos(double x);
double acosh(double x);
double asin(double x);
double asinh(double x);
double atan(double x);
double atan2(double y, double x);
double atanh(double x);
double cbrt(double x);
double ceil(double x);
double copysign(double f, double sign);
double cos(double x);
double cosh(double x);
double dim(double x, double y);
double erf(double x);
double erfc(double x);
double erfcinv(double x);
double erfinv(double x);
double exp(double x);
double exp2(double x);
double expm1(double x);
double fma(double x, double y, double z);
std::uint32_t float32bits(float f);
float float32frombits(std::uint32_t b);
std::uint64_t float64bits(double f);
double float64frombits(std::uint64_t b);
double floor(double x);
std::tuple<double, Int> frexp(double f);
double gamma(double x);
double hypot(double p, double q);
Int ilogb(double x);
double inf(Int sign);
bool is_inf(double f, Int sign);
bool is_nan(double f);
double j0(double x);
double j1(double x);
double jn(Int n, double x);
double ldexp(double frac, Int exp);
std::tuple<double, Int> lgamma(double x);
double log(double x);
double log10(double x);
double log1p(double x);
double log2(double x);
double logb(double x);
double max(double x, double y);
double min(double x, double y);
double mod(double x, double y);
std::tuple<double, double> modf(double f);
double nan();
double nextafter(double x, double y);
float nextafter32(float x, float y);
double pow(double x, double y);
double pow10(Int n);
double remainder(double x, double y);
double round(double x);
double round_to_even(double x);
bool signbit(double x);
double sin(double x);
std::tuple<double, double> sincos(double x);
double sinh(double x);
double sqrt(double x);
double tan(double x);
double tanh(double x);
double trunc(double x);
double y0(double x);
double y1(double x);
double yn(Int n, double x);

}  // namespace goi::stdlib::math
