// math and math/bits against the Go toolchain (testdata/math_golden.txt,
// made by testdata/gen_golden.go). Functions whose Go result is defined
// exactly (rounding, Max/Min, Mod, Frexp, Pow10, ...) must match bit for
// bit; transcendental ones computed by the C library must match Go on every
// special case and come within a few ulps elsewhere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "interp/runtime/errors.h"
#include "interp/stdlib/math/bits.h"
#include "interp/stdlib/math/math.h"
#include "interp/stdlib/strings/host.h"

namespace m = goi::stdlib::math;
namespace bits = goi::stdlib::bits;

namespace {

// Runs the math and bits functions on cases read from a text file and compares the answers with
// the results recorded there. On each line the first word names the function and the rest are
// arguments and wanted results, doubles being written as hex bit patterns. GoldenCases splits a
// line, picks a function table or branch by that first word, and sends most floating results
// through one lambda that measures the distance and gathers per-function counts. Bits results are
// compared by rebuilding the whole line as text. The shorter tests below need no file and pin
// single values and failures.
double d(const std::string& hex) { return m::float64frombits(std::stoull(hex, nullptr, 16)); }

// Distance in representable doubles; 0 for two NaNs, huge for NaN vs number.
std::uint64_t ulps(double a, double b) {
    // NaN has to be dealt with first: it compares unequal to everything, so NaN against a finite
    // number of the same sign would otherwise reach the subtraction and get an ordinary distance.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : ~0ull;
    // This also gives 0 for +0 against -0, so a caller that cares about the sign of zero must
    // compare sign bits itself, as check does.
    if (a == b) return 0;
    // The bits of infinity are one above those of the largest finite double, so without this test
    // the two would look one step apart. Opposite signs are caught here too, since 1.0 and -1.0
    // would give 0 once fabs has run.
    if (std::isinf(a) || std::isinf(b) || std::signbit(a) != std::signbit(b)) return ~0ull;
    // For non-negative doubles the bit patterns, read as integers, rise with the value and
    // neighbours differ by one: 1.0 is 3ff0000000000000 and the next double is 3ff0000000000001, a
    // distance of 1.
    std::uint64_t x = m::float64bits(std::fabs(a)), y = m::float64bits(std::fabs(b));
    return x > y ? x - y : y - x;
}

// Functions Go defines exactly (or computes exactly as here): bit for bit.
const std::set<std::string> kExact = {
    "Abs",  "Ceil",  "Floor",   "Round", "RoundToEven", "Trunc",     "Sqrt",  "Copysign",
    "Dim",  "Max",   "Min",     "Mod",   "Nextafter",   "Remainder", "Logb",  "Frexp",
    "Modf", "Ilogb", "Signbit", "IsInf", "Ldexp",       "FMA",       "Pow10", "NaN"};

// One entry per function name, filled only by check. Ilogb, Signbit, IsInf and NaN are compared
// directly and so have no entry.
struct Stats {
    // Counts calls of check, not lines, so a Modf line adds two.
    int cases = 0;
    int off = 0;              // cases not bit-exact
    std::uint64_t worst = 0;  // largest ulp distance
};

}  // namespace

TEST(Math, GoldenCases) {
    // If the file can't be opened, the read loop ends at once without a failure, and it is the
    // Pow10 count after the loop that makes the test fail.
    std::ifstream in(CORVANE_SOURCE_DIR "/interp/stdlib/math/testdata/math_golden.txt");
    std::map<std::string, std::function<double(double)>> unary = {{"Abs", m::abs},
                                                                  {"Acos", m::acos},
                                                                  {"Acosh", m::acosh},
                                                                  {"Asin", m::asin},
                                                                  {"Asinh", m::asinh},
                                                                  {"Atan", m::atan},
                                                                  {"Atanh", m::atanh},
                                                                  {"Cbrt", m::cbrt},
                                                                  {"Ceil", m::ceil},
                                                                  {"Cos", m::cos},
                                                                  {"Cosh", m::cosh},
                                                                  {"Erf", m::erf},
                                                                  {"Erfc", m::erfc},
                                                                  {"Erfinv", m::erfinv},
                                                                  {"Erfcinv", m::erfcinv},
                                                                  {"Exp", m::exp},
                                                                  {"Exp2", m::exp2},
                                                                  {"Expm1", m::expm1},
                                                                  {"Floor", m::floor},
                                                                  {"Gamma", m::gamma},
                                                                  {"J0", m::j0},
                                                                  {"J1", m::j1},
                                                                  {"Log", m::log},
                                                                  {"Log10", m::log10},
                                                                  {"Log1p", m::log1p},
                                                                  {"Log2", m::log2},
                                                                  {"Logb", m::logb},
                                                                  {"Round", m::round},
                                                                  {"RoundToEven", m::round_to_even},
                                                                  {"Sin", m::sin},
                                                                  {"Sinh", m::sinh},
                                                                  {"Sqrt", m::sqrt},
                                                                  {"Tan", m::tan},
                                                                  {"Tanh", m::tanh},
                                                                  {"Trunc", m::trunc},
                                                                  {"Y0", m::y0},
                                                                  {"Y1", m::y1}};
    // The operands are passed in the order the file gives them, so for Atan2 the first is y.
    std::map<std::string, std::function<double(double, double)>> binary = {
        {"Atan2", m::atan2}, {"Copysign", m::copysign},
        {"Dim", m::dim},     {"Hypot", m::hypot},
        {"Max", m::max},     {"Min", m::min},
        {"Mod", m::mod},     {"Nextafter", m::nextafter},
        {"Pow", m::pow},     {"Remainder", m::remainder}};
    std::map<std::string, Stats> stats;
    std::string line;
    // Counts every failing case, special or not, to limit how many are printed.
    int special_misses = 0;
    // Records one result and decides whether it fails. The last argument is the whole input line,
    // used both in the message and to recognise particular arguments by their hex text.
    auto check = [&](const std::string& fn, double got, double want, bool special_case,
                     const std::string& call) {
        Stats& s = stats[fn];
        ++s.cases;
        std::uint64_t u = ulps(got, want);
        // Zero distance is not enough, as +0 and -0 are also at distance 0; the signs must agree
        // for a case to count as exact.
        if (u == 0 && std::signbit(got) == std::signbit(want)) return;
        // Two NaNs that differ in sign still pass here, before they are counted as off.
        if (std::isnan(got) && std::isnan(want)) return;
        ++s.off;
        s.worst = std::max(s.worst, u);
        // Go's Log (and what is built on it) reads a subnormal argument as if
        // it were normal, a fault of Go's that is not copied.
        static const std::set<std::string> kLogBased = {"Log", "Log10", "Log2",   "Y0",
                                                        "Y1",  "Yn",    "Lgamma", "Pow"};
        // The spaces around the pattern make it match a whole word that has another after it, so
        // the last word of a line, a wanted result, can't trigger the exemption.
        bool go_subnormal_log =
            kLogBased.count(fn) && call.find(" 0000000000000001 ") != std::string::npos;
        // Go's Pow loses accuracy for exponents beyond 2^52 (its integer part
        // is taken by repeated squaring); the C library's is the exact one.
        bool go_pow_huge = fn == "Pow" && (call.find(" 430c6bf526340004 ") != std::string::npos ||
                                           call.find(" 4330000000000001 ") != std::string::npos);
        // From here on the flag covers both known differences. Such a case is still counted in the
        // statistics but can't fail, even when it is marked special.
        go_subnormal_log = go_subnormal_log || go_pow_huge;
        // The floor of 1e-300 avoids a division by zero when the wanted value is 0; any visible
        // error then gives a huge ratio.
        double rel = std::fabs(got - want) / std::max(std::fabs(want), 1e-300);
        // Written as !(rel < 1e-13) so that a NaN ratio fails: a finite result where infinity is
        // wanted gives inf/inf. Near 1.0 the tolerance is about 450 ulps, so the worst distance
        // printed at the end shows a slow drift earlier than a failure does.
        bool bad = !go_subnormal_log && (kExact.count(fn) || special_case || !(rel < 1e-13));
        // Only the first 20 failures are reported. The rest add nothing to the verdict, as the
        // test has already failed by then.
        if (bad && ++special_misses <= 20)
            ADD_FAILURE() << call << ": got " << got << " want " << want << " (" << u << " ulps)";
    };
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::vector<std::string> f;
        // Splits on whitespace. A line must hold at least one word, because f[0] is read right
        // after.
        for (std::string w; ls >> w;) f.push_back(w);
        const std::string& fn = f[0];
        if (unary.count(fn)) {
            double x = d(f[1]);
            double want = d(f[2]);
            // Zeros, infinities and NaN, as argument or result, must match exactly, including the
            // sign of zero: a sine of -0 has to come back as -0.
            bool special = !std::isfinite(x) || !std::isfinite(want) || x == 0 || want == 0;
            check(fn, unary[fn](x), want, special, line);
        } else if (binary.count(fn)) {
            double x = d(f[1]), y = d(f[2]), want = d(f[3]);
            bool special = !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(want) ||
                           x == 0 || y == 0 || want == 0;
            check(fn, binary[fn](x, y), want, special, line);
        } else if (fn == "Frexp") {
            auto [fr, e] = m::frexp(d(f[1]));
            // The fraction goes through check, while the exponent is an integer and is compared
            // directly.
            check(fn, fr, d(f[2]), true, line);
            EXPECT_EQ(e, std::stoll(f[3])) << line;
        } else if (fn == "Modf") {
            auto [i, fr] = m::modf(d(f[1]));
            check(fn, i, d(f[2]), true, line);
            check(fn, fr, d(f[3]), true, line);
        } else if (fn == "Lgamma") {
            auto [v, s] = m::lgamma(d(f[1]));
            // A wanted 0 is not marked special, but the tiny divisor in check makes nearly any
            // other answer fail anyway.
            check(fn, v, d(f[2]), !std::isfinite(d(f[2])), line);
            EXPECT_EQ(s, std::stoll(f[3])) << line;
        } else if (fn == "Ilogb") {
            EXPECT_EQ(m::ilogb(d(f[1])), std::stoll(f[2])) << line;
        } else if (fn == "Signbit") {
            EXPECT_EQ(m::signbit(d(f[1])) ? "true" : "false", f[2]) << line;
        } else if (fn == "IsInf") {
            double x = d(f[1]);
            // The order is positive, negative, either, so +Inf gives "true false true".
            std::string got = std::string(m::is_inf(x, 1) ? "true" : "false") + " " +
                              (m::is_inf(x, -1) ? "true" : "false") + " " +
                              (m::is_inf(x, 0) ? "true" : "false");
            EXPECT_EQ(got, f[2] + " " + f[3] + " " + f[4]) << line;
        } else if (fn == "Jn" || fn == "Yn") {
            double x = d(f[2]), want = d(f[3]);
            double got = fn == "Jn" ? m::jn(std::stoll(f[1]), x) : m::yn(std::stoll(f[1]), x);
            check(fn, got, want, !std::isfinite(x) || !std::isfinite(want) || x == 0, line);
        } else if (fn == "Ldexp") {
            check(fn, m::ldexp(d(f[1]), std::stoll(f[2])), d(f[3]), true, line);
        } else if (fn == "FMA") {
            check(fn, m::fma(d(f[1]), d(f[2]), d(f[3])), d(f[4]), true, line);
        } else if (fn == "Pow10") {
            check(fn, m::pow10(std::stoll(f[1])), d(f[2]), true, line);
        } else if (fn == "NaN") {
            // Compared as bits, because NaN never equals itself and check would accept any NaN at
            // all.
            EXPECT_EQ(m::float64bits(m::nan()), std::stoull(f[1], nullptr, 16));
        } else if (fn == "bits64") {
            std::uint64_t x = std::stoull(f[1]);
            std::ostringstream o;
            // Rebuilds the input line from x, so the spacing and field order must match the file
            // exactly. The count -7 covers rotation to the right: for x = 1, a count of 5 gives 32
            // and -7 gives 2^57.
            o << "bits64 " << x << ' ' << bits::leading_zeros64(x) << ' '
              << bits::trailing_zeros64(x) << ' ' << bits::ones_count64(x) << ' '
              << bits::rotate_left64(x, 5) << ' ' << bits::rotate_left64(x, -7) << ' '
              << bits::reverse64(x) << ' ' << bits::reverse_bytes64(x) << ' ' << bits::len64(x);
            EXPECT_EQ(o.str(), line);
        } else if (fn == "bits32") {
            auto x = static_cast<std::uint32_t>(std::stoull(f[1]));
            std::ostringstream o;
            o << "bits32 " << x << ' ' << bits::leading_zeros32(x) << ' '
              << bits::trailing_zeros32(x) << ' ' << bits::ones_count32(x) << ' '
              << bits::rotate_left32(x, 5) << ' ' << bits::rotate_left32(x, -7) << ' '
              << bits::reverse32(x) << ' ' << bits::reverse_bytes32(x) << ' ' << bits::len32(x);
            EXPECT_EQ(o.str(), line);
        } else if (fn == "bits16") {
            auto x = static_cast<std::uint16_t>(std::stoull(f[1]));
            std::ostringstream o;
            o << "bits16 " << x << ' ' << bits::leading_zeros16(x) << ' '
              << bits::trailing_zeros16(x) << ' ' << bits::ones_count16(x) << ' '
              << bits::rotate_left16(x, 5) << ' ' << bits::rotate_left16(x, -7) << ' '
              << bits::reverse16(x) << ' ' << bits::reverse_bytes16(x) << ' ' << bits::len16(x);
            EXPECT_EQ(o.str(), line);
        } else if (fn == "bits8") {
            auto x = static_cast<std::uint8_t>(std::stoull(f[1]));
            std::ostringstream o;
            // A uint8_t would be streamed as a character, hence the int{} around the byte-sized
            // values.
            o << "bits8 " << int{x} << ' ' << bits::leading_zeros8(x) << ' '
              << bits::trailing_zeros8(x) << ' ' << bits::ones_count8(x) << ' '
              << int{bits::rotate_left8(x, 5)} << ' ' << int{bits::rotate_left8(x, -7)} << ' '
              << int{bits::reverse8(x)} << ' ' << bits::len8(x);
            EXPECT_EQ(o.str(), line);
        } else if (fn == "arith") {
            std::uint64_t x = std::stoull(f[1]), y = std::stoull(f[2]);
            // The carry and borrow going in are 1, so they take part in each case: for x = y = 0
            // the sum is 1 with no carry, and the difference is 2^64 - 1 with a borrow.
            auto [s, c] = bits::add64(x, y, 1);
            auto [df, bo] = bits::sub64(x, y, 1);
            auto [hi, lo] = bits::mul64(x, y);
            auto [s32, c32] =
                bits::add32(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 1);
            auto [d32, b32] =
                bits::sub32(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 1);
            auto [h32, l32] =
                bits::mul32(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            std::ostringstream o;
            o << "arith " << x << ' ' << y << ' ' << s << ' ' << c << ' ' << df << ' ' << bo << ' '
              << hi << ' ' << lo << ' ' << s32 << ' ' << c32 << ' ' << d32 << ' ' << b32 << ' '
              << h32 << ' ' << l32;
            EXPECT_EQ(o.str(), line);
        } else if (fn == "rem") {
            std::uint64_t x = std::stoull(f[1]), y = std::stoull(f[2]);
            std::ostringstream o;
            // x is the high word and y the divisor. The | 1 keeps the 32-bit divisor from being 0
            // when the low half of y is, as for y = 2^32.
            o << "rem " << x << ' ' << y << ' ' << bits::rem64(x, 12345, y) << ' '
              << bits::rem32(static_cast<std::uint32_t>(x), 777, static_cast<std::uint32_t>(y) | 1);
            EXPECT_EQ(o.str(), line);
        } else if (fn == "div") {
            std::uint64_t x = std::stoull(f[1]), y = std::stoull(f[2]);
            // The high word x must be below y on these lines, or the quotient would not fit in 64
            // bits and div64 would throw.
            auto [q, r] = bits::div64(x, 98765, y);
            std::ostringstream o;
            o << "div " << x << ' ' << y << ' ' << q << ' ' << r;
            EXPECT_EQ(o.str(), line);
        } else {
            // An unknown name fails instead of being skipped, so a new kind of line in the file
            // needs a branch here.
            ADD_FAILURE() << "unknown line " << line;
        }
    }
    // Catches a missing or cut-off file, which would otherwise pass with few or no cases run.
    EXPECT_GT(stats["Pow10"].cases, 600);
    // This summary is only printed; it does not affect the result.
    for (auto& [fn, s] : stats)
        if (s.off)
            std::printf("%-12s %4d of %4d differ, worst %llu ulps\n", fn.c_str(), s.off, s.cases,
                        static_cast<unsigned long long>(s.worst));
}

TEST(Math, Log10IsGosProduct) {
    // Go's Log10 multiplies by 1/Ln10; C's log10 gives exactly 15.
    EXPECT_EQ(m::log10(1e15), 14.999999999999998);
    // EXPECT_EQ compares doubles exactly, so this power must come out as 3 with no rounding error.
    EXPECT_EQ(m::log10(1000), 3);
}

TEST(Math, ConstantsAreGoExpressions) {
    std::map<std::string, std::string> c;
    for (std::size_t i = 0; i < m::kConstantCount; ++i)
        c[m::kConstants[i].name] = m::kConstants[i].go_expr;
    // Looking up a missing name in the map inserts it with an empty string, so a missing constant
    // shows up here as a wrong value.
    EXPECT_EQ(c["MaxInt64"], "1<<63 - 1");
    EXPECT_EQ(std::stod(c["Pi"]), M_PI);
    // Repeated names collapse into one entry, so this checks that names are distinct as well as
    // how many there are. Adding a constant means raising the number.
    EXPECT_EQ(c.size(), 30u);
}

// Separates the two failures of division: a zero divisor raises a Go panic, while a quotient too
// large for its word throws a HostRuntimeError.
TEST(Bits, DivPanics) {
    try {
        (void)bits::div64(1, 0, 0);
        FAIL() << "no panic";
    } catch (const go::Panic& p) {
        std::string text;
        ASSERT_TRUE(go::runtime_error_text(p.value, &text));
        EXPECT_EQ(text, "runtime error: integer divide by zero");
    }
    // The high word equals the divisor, so the quotient would be exactly 2^64, one more than fits.
    EXPECT_THROW((void)bits::div64(5, 0, 5), goi::stdlib::HostRuntimeError);
    EXPECT_THROW((void)bits::div32(5, 0, 3), goi::stdlib::HostRuntimeError);
    EXPECT_THROW((void)bits::rem32(5, 0, 0), go::Panic);
    // A remainder always fits, so a high word of 7 above the divisor 5 is accepted. As 2^64 leaves
    // 1 when divided by 5, the result is (7 + 3) % 5 = 0.
    EXPECT_EQ(bits::rem64(7, 3, 5), (static_cast<unsigned __int128>(7) << 64 | 3) % 5);
}
