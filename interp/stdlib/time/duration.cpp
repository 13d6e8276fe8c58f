// Duration's text forms and arithmetic, with Go's overflow rules: parsing
// accumulates in uint64 and rejects anything past 1<<63 (only "-" reaches
// MinDuration); rounding saturates instead of wrapping.
#include "interp/stdlib/time/duration.h"

#include "interp/runtime/duration.h"

namespace goi::stdlib::time {

namespace {

// Parses, prints and rounds nanosecond counts held in plain integers, with no state between calls.
// parse_duration eats its text from the front: leading_int and leading_fraction strip the digits
// they read from the view, unit_of supplies the factor, and each number with its unit is added to
// an unsigned sum that gets its sign only at the end. Failures come back as text in the result.
// The limit is the magnitude of the smallest int64, one more than the largest positive value.
constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits at the front of s as an integer; false on overflow past 1<<63.
bool leading_int(std::string_view& s, std::uint64_t& x) {
    x = 0;
    std::size_t i = 0;
    for (; i < s.size() && is_digit(s[i]); ++i) {
        // Tested before multiplying: with x at most kLimit / 10, x * 10 plus a digit stays far
        // below 2^64, so the exact test after the addition never sees a wrapped value.
        if (x > kLimit / 10) return false;
        x = x * 10 + static_cast<std::uint64_t>(s[i] - '0');
        if (x > kLimit) return false;
    }
    s.remove_prefix(i);
    return true;
}

// The digits after a decimal point: their value as far as it fits, and
// 10^(digits used); later digits are dropped.
void leading_fraction(std::string_view& s, std::uint64_t& x, double& scale) {
    x = 0;
    scale = 1;
    bool overflow = false;
    std::size_t i = 0;
    for (; i < s.size() && is_digit(s[i]); ++i) {
        // Goes on instead of stopping, so that surplus digits are still counted in i and removed;
        // left in s, they would stand where the unit is expected.
        if (overflow) continue;
        if (x > (kLimit - 1) / 10) {
            overflow = true;
            continue;
        }
        std::uint64_t y = x * 10 + static_cast<std::uint64_t>(s[i] - '0');
        if (y > kLimit) {
            overflow = true;
            continue;
        }
        x = y;
        scale *= 10;
    }
    s.remove_prefix(i);
}

std::uint64_t unit_of(std::string_view u) {
    if (u == "ns") return 1;
    // Micro has two UTF-8 spellings besides "us": the micro sign U+00B5 and the Greek letter mu
    // U+03BC.
    if (u == "us" || u == "\xC2\xB5s" || u == "\xCE\xBCs") return kMicrosecond;
    if (u == "ms") return kMillisecond;
    if (u == "s") return kSecond;
    if (u == "m") return kMinute;
    if (u == "h") return kHour;
    return 0;
}

bool less_than_half(std::int64_t x, std::int64_t y) {
    // Doubling in uint64 cannot overflow for a non-negative x, where int64 could. Callers pass a
    // remainder already made non-negative.
    return static_cast<std::uint64_t>(x) + static_cast<std::uint64_t>(x) < static_cast<std::uint64_t>(y);
}

}  // namespace

std::string quote(std::string_view s) {
    static const char* kHex = "0123456789abcdef";
    std::string out = "\"";
    for (char ch : s) {
        // A plain char may be signed; without the cast, bytes from 0x80 up could turn negative and
        // index outside kHex.
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 || c < ' ') {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            continue;
        }
        if (c == '"' || c == '\\') out += '\\';
        out += static_cast<char>(c);
    }
    out += '"';
    return out;
}

std::string duration_string(std::int64_t d) { return go::format_duration(d); }

ParsedDuration parse_duration(std::string_view s) {
    const std::string_view orig = s;
    auto invalid = [&] { return ParsedDuration{0, "time: invalid duration " + quote(orig)}; };
    bool neg = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    // Zero is the one number accepted without a unit, and since the sign is already gone, "-0" and
    // "+0" pass as well.
    if (s == "0") return {};
    if (s.empty()) return invalid();
    std::uint64_t d = 0;
    while (!s.empty()) {
        if (!(s[0] == '.' || is_digit(s[0]))) return invalid();
        std::size_t before = s.size();
        std::uint64_t v = 0;
        if (!leading_int(s, v)) return invalid();
        bool pre = s.size() != before;
        std::uint64_t f = 0;
        double scale = 1;
        bool post = false;
        if (!s.empty() && s[0] == '.') {
            s.remove_prefix(1);
            std::size_t at = s.size();
            leading_fraction(s, f, scale);
            post = s.size() != at;
        }
        // Digits are needed on at least one side of the point: "1.s" and ".5s" pass, ".s" does
        // not.
        if (!pre && !post) return invalid();
        std::size_t i = 0;
        while (i < s.size() && s[i] != '.' && !is_digit(s[i])) ++i;
        if (i == 0) return {0, "time: missing unit in duration " + quote(orig)};
        std::string_view u = s.substr(0, i);
        s.remove_prefix(i);
        std::uint64_t unit = unit_of(u);
        if (unit == 0) return {0, "time: unknown unit " + quote(u) + " in duration " + quote(orig)};
        // Dividing the limit avoids a wrapped product. For hours the quotient is 2562047, so
        // "2562048h" is refused here.
        if (v > kLimit / unit) return invalid();
        v *= unit;
        if (f > 0) {
            // For "1.5h", f is 5 and scale 10, so 5 * (3.6e12 / 10) adds 1.8e12 ns, half an hour.
            // The cast drops any part below a nanosecond.
            v += static_cast<std::uint64_t>(static_cast<double>(f) * (static_cast<double>(unit) / scale));
            if (v > kLimit) return invalid();
        }
        d += v;
        if (d > kLimit) return invalid();
    }
    // Negating in unsigned arithmetic lets d = 2^63 become MinDuration, whose magnitude has no
    // positive int64.
    if (neg) return {static_cast<std::int64_t>(0 - d), ""};
    if (d > kLimit - 1) return invalid();
    return {static_cast<std::int64_t>(d), ""};
}

double hours(std::int64_t d) {
    // Whole hours and the rest are converted separately, so a large count loses less precision
    // than in one division. Both parts carry d's sign: -90 minutes gives -1 - 0.5.
    std::int64_t h = d / kHour, ns = d % kHour;
    return static_cast<double>(h) + static_cast<double>(ns) / (60 * 60 * 1e9);
}

double minutes(std::int64_t d) {
    std::int64_t m = d / kMinute, ns = d % kMinute;
    return static_cast<double>(m) + static_cast<double>(ns) / (60 * 1e9);
}

double seconds(std::int64_t d) {
    std::int64_t s = d / kSecond, ns = d % kSecond;
    return static_cast<double>(s) + static_cast<double>(ns) / 1e9;
}

// The remainder has d's sign, so this moves toward zero: -7 with m = 5 gives -5.
std::int64_t truncate_duration(std::int64_t d, std::int64_t m) { return m <= 0 ? d : d - d % m; }

std::int64_t round_duration(std::int64_t d, std::int64_t m) {
    if (m <= 0) return d;
    std::int64_t r = d % m;
    if (d < 0) {
        // Works on the distance to the multiple nearer zero. With m = 5, -7 has r = 2 and goes to
        // -5, while -8 has r = 3 and goes to -8 - 5 + 3 = -10.
        r = -r;
        if (less_than_half(r, m)) return d + r;
        std::int64_t d1 = static_cast<std::int64_t>(static_cast<std::uint64_t>(d) - static_cast<std::uint64_t>(m) +
                                                    static_cast<std::uint64_t>(r));
        // As r < m, the true result lies below d. If it doesn't, the sum wrapped past the int64
        // minimum, and the limit is returned.
        return d1 < d ? d1 : kMinDuration;
    }
    if (less_than_half(r, m)) return d - r;
    std::int64_t d1 = static_cast<std::int64_t>(static_cast<std::uint64_t>(d) + static_cast<std::uint64_t>(m) -
                                                static_cast<std::uint64_t>(r));
    return d1 > d ? d1 : kMaxDuration;
}

std::int64_t abs_duration(std::int64_t d) {
    if (d >= 0) return d;
    if (d == kMinDuration) return kMaxDuration;
    return -d;
}

}  // namespace goi::stdlib::time
