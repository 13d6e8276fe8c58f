// Go's math package. The C library does the numerics; this file supplies
// Go's answers where they differ from C's.
#include "interp/stdlib/math/math.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace goi::stdlib::math {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// 1/Ln10 and 1/Ln2 rounded once, as Go's constant arithmetic gives them.
constexpr double kLog10E = 0.43429448190325182765112891891660508229439700580366656611445378;
constexpr double kLog2E = 1.44269504088896340735992468100189213742664595415298593413544940;

}  // namespace

const ConstantDef kConstants[] = {
    {"E", "2.71828182845904523536028747135266249775724709369995957496696763"},
    {"Pi", "3.14159265358979323846264338327950288419716939937510582097494459"},
    {"Phi", "1.61803398874989484820458683436563811772030917980576286213544862"},
    {"Sqrt2", "1.41421356237309504880168872420969807856967187537694807317667974"},
    {"SqrtE", "1.64872127070012814684865078831848085740080189440130891148618893"},
    {"SqrtPi", "1.77245385090551602729816748334114518279754945612238712821380779"},
    {"SqrtPhi", "1.27201964951406896425242246173749149171560804184009624861664038"},
    {"Ln2", "0.693147180559945309417232121458176568075500134360255254120680009"},
    {"Log2E", "1 / 0.693147180559945309417232121458176568075500134360255254120680009"},
    {"Ln10", "2.30258509299404568401799145468436420760110148862877297603332790"},
    {"Log10E", "1 / 2.30258509299404568401799145468436420760110148862877297603332790"},
    {"MaxFloat32", "0x1p127 * (1 + (1 - 0x1p-23))"},
    {"SmallestNonzeroFloat32", "0x1p-126 * 0x1p-23"},
    {"MaxFloat64", "0x1p1023 * (1 + (1 - 0x1p-52))"},
    {"SmallestNonzeroFloat64", "0x1p-1022 * 0x1p-52"},
    {"MaxInt", "1<<63 - 1"},
    {"MinInt", "-1 << 63"},
    {"MaxInt8", "1<<7 - 1"},
    {"MinInt8", "-1 << 7"},
    {"MaxInt16", "1<<15 - 1"},
    {"MinInt16", "-1 << 15"},
    {"MaxInt32", "1<<31 - 1"},
    {"MinInt32", "-1 << 31"},
    {"MaxInt64", "1<<63 - 1"},
    {"MinInt64", "-1 << 63"},
    {"MaxUint", "1<<64 - 1"},
    {"MaxUint8", "1<<8 - 1"},
    {"MaxUint16", "1<<16 - 1"},
    {"MaxUint32", "1<<32 - 1"},
    {"MaxUint64", "1<<64 - 1"},
};
const std::size_t kConstantCount = sizeof kConstants / sizeof kConstants[0];

double abs(double x) { return std::fabs(x); }
double acos(double x) { return std::acos(x); }
double acosh(double x) { return std::acosh(x); }
double asin(double x) { return std::asin(x); }
double asinh(double x) { return std::asinh(x); }
double atan(double x) { return std::atan(x); }
double atan2(double y, double x) { return std::atan2(y, x); }
double atanh(double x) { return std::atanh(x); }
double cbrt(double x) { return std::cbrt(x); }
double ceil(double x) { return std::ceil(x); }
double copysign(double f, double sign) { return std::copysign(f, sign); }
double cos(double x) { return std::cos(x); }
// Go's Cosh and Sinh take Exp(|x|)/2 beyond 21, so they overflow where Exp
// does (C's reach a little further).
double cosh(double x) {
    double a = std::fabs(x);
    if (a > 21) return std::exp(a) * 0.5;
    return std::cosh(x);
}

// Dim: max(x-y, 0), NaN when x-y is (C's fdim gives 0 for Inf-Inf).
double dim(double x, double y) {
    double v = x - y;
    return v <= 0 ? 0 : v;
}

double erf(double x) { return std::erf(x); }
double erfc(double x) { return std::erfc(x); }

// Erfinv: a rational first guess refined by Newton steps on erf, which the
// C library computes to within an ulp.
double erfinv(double x) {
    if (std::isnan(x) || x < -1 || x > 1) return nan();
    if (x == 1) return kInf;
    if (x == -1) return -kInf;
    if (x == 0) return x;
    double w = -std::log((1 - x) * (1 + x));
    double p;
    if (w < 6.25) {
        w -= 3.125;
        p = -3.6444120640178196996e-21;
        p = -1.685059138182016589e-19 + p * w;
        p = 1.2858480715256400167e-18 + p * w;
        p = 1.115787767802518096e-17 + p * w;
        p = -1.333171662854620906e-16 + p * w;
        p = 2.0972767875968561637e-17 + p * w;
        p = 6.6376381343583238325e-15 + p * w;
        p = -4.0545662729752068639e-14 + p * w;
        p = -8.1519341976054721522e-14 + p * w;
        p = 2.6335093153082322977e-12 + p * w;
        p = -1.2975133253453532498e-11 + p * w;
        p = -5.4154120542946279317e-11 + p * w;
        p = 1.051212273321532285e-09 + p * w;
        p = -4.1126339803469836976e-09 + p * w;
        p = -2.9070369957882005086e-08 + p * w;
        p = 4.2347877827932403518e-07 + p * w;
        p = -1.3654692000834678645e-06 + p * w;
        p = -1.3882523362786468719e-05 + p * w;
        p = 0.0001867342080340571352 + p * w;
        p = -0.00074070253416626697512 + p * w;
        p = -0.0060336708714301490533 + p * w;
        p = 0.24015818242558961693 + p * w;
        p = 1.6536545626831027356 + p * w;
    } else if (w < 16.0) {
        w = std::sqrt(w) - 3.25;
        p = 2.2137376921775787049e-09;
        p = 9.0756561938885390979e-08 + p * w;
        p = -2.7517406297064545428e-07 + p * w;
        p = 1.8239629214389227755e-08 + p * w;
        p = 1.5027403968909827627e-06 + p * w;
        p = -4.013867526981545969e-06 + p * w;
        p = 2.9234449089955446044e-06 + p * w;
        p = 1.2475304481671778723e-05 + p * w;
        p = -4.7318229009055733981e-05 + p * w;
        p = 6.8284851459573175448e-05 + p * w;
        p = 2.4031110387097893999e-05 + p * w;
        p = -0.0003550375203628474796 + p * w;
        p = 0.00095328937973738049703 + p * w;
        p = -0.0016882755560235047313 + p * w;
        p = 0.0024914420961078508066 + p * w;
        p = -0.0037512085075692412107 + p * w;
        p = 0.005370914553590063617 + p * w;
        p = 1.0052589676941592334 + p * w;
        p = 3.0838856104922207635 + p * w;
    } else {
        w = std::sqrt(w) - 5.0;
        p = -2.7109920616438573243e-11;
        p = -2.5556418169965252055e-10 + p * w;
        p = 1.5076572693500548083e-09 + p * w;
        p = -3.7894654401267369937e-09 + p * w;
        p = 7.6157012080783393804e-09 + p * w;
        p = -1.4960026627149240478e-08 + p * w;
        p = 2.9147953450901080826e-08 + p * w;
        p = -6.7711997758452339498e-08 + p * w;
        p = 2.2900482228026654717e-07 + p * w;
        p = -9.9298272942317002539e-07 + p * w;
        p = 4.5260625972231537039e-06 + p * w;
        p = -1.9681778105531670567e-05 + p * w;
        p = 7.5995277030017761139e-05 + p * w;
        p = -0.00021503011930044477347 + p * w;
        p = -0.00013871931833623122026 + p * w;
        p = 1.0103004648645343977 + p * w;
        p = 4.8499064014085844221 + p * w;
    }
    double y = p * x;
    // Newton steps: y -= (erf(y) - x) / erf'(y).
    for (int i = 0; i < 2; ++i) {
        double err = std::erf(y) - x;
        y -= err / (2 / std::sqrt(M_PI) * std::exp(-y * y));
    }
    return y;
}

double erfcinv(double x) { return erfinv(1 - x); }
double exp(double x) { return std::exp(x); }
double exp2(double x) { return std::exp2(x); }
double expm1(double x) { return std::expm1(x); }
double fma(double x, double y, double z) { return std::fma(x, y, z); }

std::uint32_t float32bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
float float32frombits(std::uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}
std::uint64_t float64bits(double f) {
    std::uint64_t b;
    std::memcpy(&b, &f, 8);
    return b;
}
double float64frombits(std::uint64_t b) {
    double f;
    std::memcpy(&f, &b, 8);
    return f;
}

double floor(double x) { return std::floor(x); }

std::tuple<double, Int> frexp(double f) {
    if (f == 0 || std::isinf(f) || std::isnan(f)) return {f, 0};
    int e;
    double frac = std::frexp(f, &e);
    return {frac, e};
}

double gamma(double x) { return std::tgamma(x); }
double hypot(double p, double q) { return std::hypot(p, q); }

Int ilogb(double x) {
    if (x == 0) return std::numeric_limits<std::int32_t>::min();
    if (std::isnan(x) || std::isinf(x)) return std::numeric_limits<std::int32_t>::max();
    return std::ilogb(x);
}

double inf(Int sign) { return sign >= 0 ? kInf : -kInf; }
bool is_inf(double f, Int sign) { return (sign >= 0 && f == kInf) || (sign <= 0 && f == -kInf); }
bool is_nan(double f) { return std::isnan(f); }
double j0(double x) { return ::j0(x); }
// J1(±0) and J1(±Inf) are +0 in Go.
double j1(double x) {
    if (x == 0 || std::isinf(x)) return 0;
    return ::j1(x);
}
// Jn(n, ±Inf) is +0, and Jn(n, ±0) is +0 for n != 0, in Go.
double jn(Int n, double x) {
    if (std::isinf(x)) return 0;
    if (x == 0) return n == 0 ? 1 : 0;
    return ::jn(static_cast<int>(n), x);
}

double ldexp(double frac, Int exp) {
    if (exp > 100000) exp = 100000;  // far past overflow either way
    if (exp < -100000) exp = -100000;
    return std::ldexp(frac, static_cast<int>(exp));
}

std::tuple<double, Int> lgamma(double x) {
    // Go reports sign 1 at the poles (zero and the negative integers).
    if (x == 0 || (x < 0 && x == std::trunc(x) && !std::isinf(x))) return {kInf, 1};
    if (x == -kInf) return {-kInf, 1};
    int sign = 1;
    double v = ::lgamma_r(x, &sign);
    return {v, sign};
}

double log(double x) { return std::log(x); }

// Go computes Log10 as Log(x) * (1/Ln10), so Log10(1e15) is 14.999999999999998.
double log10(double x) { return std::log(x) * kLog10E; }
double log1p(double x) { return std::log1p(x); }

// Go's Log2 is exact for powers of two and Log(frac)/Ln2 + exp otherwise.
double log2(double x) {
    if (x == 0 || std::isinf(x) || std::isnan(x) || x < 0) return std::log2(x);
    int e;
    double frac = std::frexp(x, &e);
    if (frac == 0.5) return static_cast<double>(e - 1);
    return std::log(frac) * kLog2E + static_cast<double>(e);
}

double logb(double x) { return std::logb(x); }

// Max and Min propagate NaN (C's fmax/fmin ignore it) and order the zeros.
double max(double x, double y) {
    if (std::isinf(x) && x > 0) return x;
    if (std::isinf(y) && y > 0) return y;
    if (std::isnan(x) || std::isnan(y)) return nan();
    if (x == 0 && x == y) return std::signbit(x) ? y : x;
    return x > y ? x : y;
}
double min(double x, double y) {
    if (std::isinf(x) && x < 0) return x;
    if (std::isinf(y) && y < 0) return y;
    if (std::isnan(x) || std::isnan(y)) return nan();
    if (x == 0 && x == y) return std::signbit(x) ? x : y;
    return x < y ? x : y;
}

double mod(double x, double y) { return std::fmod(x, y); }

// Modf(±Inf) is (±Inf, NaN) in Go (C gives a zero fraction): Go subtracts
// the integer part from the magnitude, and negates both for negative f.
std::tuple<double, double> modf(double f) {
    if (std::isinf(f)) {
        double a = std::fabs(f);
        double frac = a - a;
        return f > 0 ? std::tuple{a, frac} : std::tuple{-a, -frac};
    }
    double i;
    double frac = std::modf(f, &i);
    return {i, frac};
}

// Go's NaN() has the bits 0x7FF8000000000001.
double nan() { return float64frombits(0x7FF8000000000001ull); }
// Nextafter(x, x) is x in Go (C returns y, which differs for ±0).
double nextafter(double x, double y) {
    if (std::isnan(x) || std::isnan(y)) return nan();
    if (x == y) return x;
    return std::nextafter(x, y);
}
float nextafter32(float x, float y) {
    if (std::isnan(x) || std::isnan(y)) return static_cast<float>(nan());
    if (x == y) return x;
    return std::nextafterf(x, y);
}

double pow(double x, double y) {
    // C99's special cases are Go's; Go adds Pow(x, 1) == x for every x.
    if (y == 1) return x;
    return std::pow(x, y);
}

// Pow10 is a product (quotient) of two correctly rounded powers, 10^(n%32)
// and 10^(32*(n/32)), as Go computes it, so large n round as in Go.
double pow10(Int n) {
    static double small[32], big[11], neg_big[11];
    static bool ready = [] {
        auto ten = [](int e) { return std::strtod(("1e" + std::to_string(e)).c_str(), nullptr); };
        for (int i = 0; i < 32; ++i) small[i] = ten(i);
        for (int i = 0; i < 11; ++i) big[i] = ten(32 * i);
        for (int i = 0; i < 11; ++i) neg_big[i] = ten(-32 * i);
        return true;
    }();
    (void)ready;
    if (n >= 0 && n <= 308) return big[n / 32] * small[n % 32];
    if (n < 0 && n >= -323) return neg_big[-n / 32] / small[-n % 32];
    return n > 0 ? kInf : 0;
}

double remainder(double x, double y) { return std::remainder(x, y); }
double round(double x) { return std::round(x); }
double round_to_even(double x) { return std::nearbyint(x); }
bool signbit(double x) { return std::signbit(x); }
double sin(double x) { return std::sin(x); }
std::tuple<double, double> sincos(double x) { return {std::sin(x), std::cos(x)}; }
double sinh(double x) {
    double a = std::fabs(x);
    if (a > 21) return std::copysign(std::exp(a) * 0.5, x);
    return std::sinh(x);
}
double sqrt(double x) { return std::sqrt(x); }
double tan(double x) { return std::tan(x); }
double tanh(double x) { return std::tanh(x); }
double trunc(double x) { return std::trunc(x); }
double y0(double x) { return ::y0(x); }
double y1(double x) { return ::y1(x); }
double yn(Int n, double x) { return ::yn(static_cast<int>(n), x); }

}  // namespace goi::stdlib::math
