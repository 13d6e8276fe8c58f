// Duration text in Go's form: below one second the largest fitting unit of
// ns, µs, ms with a decimal fraction; from one second up h, m and s with the
// seconds' fraction. Trailing zeros of a fraction are dropped, and the point
// with them.
#include "interp/runtime/duration.h"

namespace go {

namespace {

// Appends v / 10^prec with its fraction (no trailing zeros) to out.
void append_scaled(std::string& out, std::uint64_t v, int prec) {
    std::uint64_t scale = 1;
    for (int i = 0; i < prec; ++i) scale *= 10;
    out += std::to_string(v / scale);
    std::uint64_t frac = v % scale;
    if (frac == 0) return;
    std::string digits(static_cast<std::size_t>(prec), '0');
    for (int i = prec - 1; i >= 0; --i, frac /= 10) digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + frac % 10);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    out += '.';
    out += digits;
}

}  // namespace

std::string format_duration(std::int64_t ns) {
    if (ns == 0) return "0s";
    bool neg = ns < 0;
    // Two's complement negation in unsigned arithmetic covers the minimum value.
    std::uint64_t u = neg ? ~static_cast<std::uint64_t>(ns) + 1 : static_cast<std::uint64_t>(ns);
    std::string out = neg ? "-" : "";
    constexpr std::uint64_t kSecond = 1000000000;
    if (u < kSecond) {
        if (u < 1000) {
            append_scaled(out, u, 0);
            out += "ns";
        } else if (u < 1000000) {
            append_scaled(out, u, 3);
            out += "\xC2\xB5s";  // µs
        } else {
            append_scaled(out, u, 6);
            out += "ms";
        }
        return out;
    }
    std::uint64_t secs = u / kSecond;
    std::uint64_t hours = secs / 3600, minutes = secs / 60 % 60;
    if (hours > 0) out += std::to_string(hours) + "h";
    if (hours > 0 || minutes > 0) out += std::to_string(minutes) + "m";
    append_scaled(out, secs % 60 * kSecond + u % kSecond, 9);
    out += "s";
    return out;
}

}  // namespace go
