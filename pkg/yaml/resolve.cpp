// Resolution of plain scalars: which texts an untagged, unquoted scalar turns
// into a null, a truth value, a number or a time stamp. The number syntax is
// Go's (strconv with base prefixes), since that is what the decoder uses.
#include "pkg/yaml/resolve.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace corvane::yaml {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// Unsigned digits in base, at least one, no overflow of 64 bits.
bool parse_digits(std::string_view s, int base, uint64_t* out) {
    if (s.empty()) return false;
    uint64_t v = 0;
    for (char c : s) {
        int d = digit_value(c);
        if (d >= base) return false;
        if (v > (UINT64_MAX - d) / base) return false;
        v = v * base + d;
    }
    *out = v;
    return true;
}

// An unsigned integer with Go's base-0 prefixes (0x, 0o, 0b, leading 0).
bool parse_uint_base0(std::string_view s, uint64_t* out) {
    if (s.empty()) return false;
    int base = 10;
    if (s[0] == '0') {
        char p = s.size() >= 3 ? static_cast<char>(s[1] | 0x20) : 0;
        if (p == 'b') {
            base = 2, s.remove_prefix(2);
        } else if (p == 'o') {
            base = 8, s.remove_prefix(2);
        } else if (p == 'x') {
            base = 16, s.remove_prefix(2);
        } else {
            base = 8, s.remove_prefix(1);
            if (s.empty()) {
                *out = 0;
                return true;
            }
        }
    }
    return parse_digits(s, base, out);
}

// A signed integer that fits 64 bits, as strconv.ParseInt(s, base, 64)
// accepts it (base 0 means by prefix).
bool parse_int(std::string_view s, int base, int64_t* out) {
    if (s.empty()) return false;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    uint64_t v;
    if (!(base == 0 ? parse_uint_base0(s, &v) : parse_digits(s, base, &v))) return false;
    if (neg ? v > (uint64_t{1} << 63) : v >= (uint64_t{1} << 63)) return false;
    *out = neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return true;
}

// ^[-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?$
bool yaml_style_float(std::string_view s) {
    size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) i++;
    if (i < n && s[i] == '.') {
        i++;
        size_t d = i;
        while (i < n && is_digit(s[i])) i++;
        if (i == d) return false;
    } else {
        size_t d = i;
        while (i < n && is_digit(s[i])) i++;
        if (i == d) return false;
        if (i < n && s[i] == '.') {
            i++;
            while (i < n && is_digit(s[i])) i++;
        }
    }
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        i++;
        if (i < n && (s[i] == '+' || s[i] == '-')) i++;
        size_t d = i;
        while (i < n && is_digit(s[i])) i++;
        if (i == d) return false;
    }
    return i == n;
}

// A decimal float text that does not overflow to an infinity.
bool finite_float(std::string_view s, double* out) {
    std::string t(s);
    *out = std::strtod(t.c_str(), nullptr);
    return std::isfinite(*out);
}

// --- time stamps: the layouts 2006-1-2T15:4:5.999999999Z07:00 (T or t),
// 2006-1-2 15:4:5.999999999 and 2006-1-2, with Go's time.Parse rules.

// One or two digits (Go's getnum for a non-padded field).
bool get_num(std::string_view& s, int* out) {
    if (s.empty() || !is_digit(s[0])) return false;
    if (s.size() < 2 || !is_digit(s[1])) {
        *out = s[0] - '0';
        s.remove_prefix(1);
        return true;
    }
    *out = (s[0] - '0') * 10 + (s[1] - '0');
    s.remove_prefix(2);
    return true;
}

bool take(std::string_view& s, char c) {
    if (s.empty() || s[0] != c) return false;
    s.remove_prefix(1);
    return true;
}

int days_in(int month, int year) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return kDays[month - 1];
}

enum class Layout { DateTimeZone, DateTimeZoneLower, DateTimeSpace, Date };

bool parse_layout(std::string_view s, Layout layout) {
    int year = 0, month, day, hour, minute, second;
    for (int k = 0; k < 4; k++) year = year * 10 + (s[k] - '0');
    s.remove_prefix(4);
    if (!take(s, '-') || !get_num(s, &month) || month < 1 || month > 12) return false;
    if (!take(s, '-') || !get_num(s, &day)) return false;
    if (layout != Layout::Date) {
        if (layout == Layout::DateTimeSpace) {
            // A blank in a layout matches one or more blanks.
            if (s.empty() || s[0] != ' ') return false;
            while (!s.empty() && s[0] == ' ') s.remove_prefix(1);
        } else if (!take(s, layout == Layout::DateTimeZone ? 'T' : 't')) {
            return false;
        }
        if (!get_num(s, &hour) || hour > 23) return false;
        if (!take(s, ':') || !get_num(s, &minute) || minute > 59) return false;
        if (!take(s, ':') || !get_num(s, &second) || second > 59) return false;
        // Optional fraction: a period or comma and up to nine digits (more
        // are left over, and then the text is no time stamp).
        if (s.size() >= 2 && (s[0] == '.' || s[0] == ',') && is_digit(s[1])) {
            s.remove_prefix(1);
            for (int k = 0; k < 9 && !s.empty() && is_digit(s[0]); k++) s.remove_prefix(1);
        }
        if (layout != Layout::DateTimeSpace) {
            if (!s.empty() && s[0] == 'Z') {
                s.remove_prefix(1);
            } else {
                // [+-]hh:mm, each two-character field an integer as Go's
                // time package reads it (a sign allowed); no range check.
                auto field = [](std::string_view f) {
                    if (f[0] == '+' || f[0] == '-') f.remove_prefix(1);
                    for (char ch : f)
                        if (!is_digit(ch)) return false;
                    return !f.empty();
                };
                if (s.size() < 6 || s[3] != ':') return false;
                if (!field(s.substr(1, 2)) || !field(s.substr(4, 2))) return false;
                if (s[0] != '+' && s[0] != '-') return false;
                s.remove_prefix(6);
            }
        }
    }
    if (!s.empty()) return false;
    return day >= 1 && day <= days_in(month, year);
}

bool is_timestamp(std::string_view s) {
    // Every accepted form starts with four digits and a dash.
    if (s.size() < 5) return false;
    for (int k = 0; k < 4; k++)
        if (!is_digit(s[k])) return false;
    if (s[4] != '-') return false;
    for (Layout l :
         {Layout::DateTimeZone, Layout::DateTimeZoneLower, Layout::DateTimeSpace, Layout::Date}) {
        if (parse_layout(s, l)) return true;
    }
    return false;
}

// Texts that start with a sign or digit: time stamp, integer or float.
PlainKind resolve_number(std::string_view in, PlainValue* v) {
    if (is_timestamp(in)) return PlainKind::Timestamp;
    std::string plain;
    plain.reserve(in.size());
    for (char c : in)
        if (c != '_') plain += c;
    std::string_view p = plain;
    if (parse_int(p, 0, &v->i)) return PlainKind::Int;
    if (parse_uint_base0(p, &v->u)) {
        v->is_unsigned = true;
        return PlainKind::Int;
    }
    if (yaml_style_float(p) && finite_float(p, &v->f)) return PlainKind::Float;
    // A base prefix followed by a signed number ("0b-101") reads as one too.
    for (auto [prefix, base] : {std::pair{"0b", 2}, std::pair{"0o", 8}}) {
        std::string_view pre = prefix;
        std::string neg = "-" + std::string(pre);
        if (p.starts_with(pre)) {
            if (parse_int(p.substr(2), base, &v->i)) return PlainKind::Int;
            if (parse_digits(p.substr(2), base, &v->u)) {
                v->is_unsigned = true;
                return PlainKind::Int;
            }
        } else if (p.starts_with(neg)) {
            if (parse_int("-" + std::string(p.substr(3)), base, &v->i)) return PlainKind::Int;
        }
    }
    return PlainKind::String;
}

}  // namespace

PlainKind resolve_plain(std::string_view s, PlainValue* value) {
    PlainValue scratch;
    PlainValue* v = value != nullptr ? value : &scratch;
    *v = PlainValue{};
    if (s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL") return PlainKind::Null;
    if (s == "true" || s == "True" || s == "TRUE") {
        v->b = true;
        return PlainKind::Bool;
    }
    if (s == "false" || s == "False" || s == "FALSE") return PlainKind::Bool;
    if (s == "<<") return PlainKind::Merge;
    char c = s[0];
    if (c == '.' || c == '+' || c == '-') {
        std::string_view rest = s.substr(c == '.' ? 0 : 1);
        if (rest == ".inf" || rest == ".Inf" || rest == ".INF") {
            v->f = c == '-' ? -HUGE_VAL : HUGE_VAL;
            return PlainKind::Float;
        }
        if (c == '.' && (s == ".nan" || s == ".NaN" || s == ".NAN")) {
            v->f = std::nan("");
            return PlainKind::Float;
        }
    }
    if (c == '.') {
        // A float such as .5, .5e3 or .5_5 (Go's float syntax: an underscore
        // only between two digits).
        size_t i = 1;
        auto digits = [&] {
            size_t d = i;
            while (i < s.size() && (is_digit(s[i]) || (s[i] == '_' && i > d && i + 1 < s.size() &&
                                                       is_digit(s[i + 1]))))
                i++;
            return i > d;
        };
        if (!digits()) return PlainKind::String;
        if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            i++;
            if (i < s.size() && (s[i] == '+' || s[i] == '-')) i++;
            if (!digits()) return PlainKind::String;
        }
        if (i != s.size()) return PlainKind::String;
        std::string plain;
        for (char ch : s)
            if (ch != '_') plain += ch;
        return finite_float(plain, &v->f) ? PlainKind::Float : PlainKind::String;
    }
    if (c == '+' || c == '-' || is_digit(c)) return resolve_number(s, v);
    return PlainKind::String;
}

bool is_old_bool(std::string_view s) {
    static const std::string_view kWords[] = {"y", "Y", "yes", "Yes", "YES", "on",  "On",  "ON",
                                              "n", "N", "no",  "No",  "NO",  "off", "Off", "OFF"};
    for (std::string_view w : kWords)
        if (s == w) return true;
    return false;
}

// ^[-+]?[0-9][0-9_]*(?::[0-5]?[0-9])+(?:\.[0-9_]*)?$
bool is_base60_float(std::string_view s) {
    size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) i++;
    if (i >= n || !is_digit(s[i])) return false;
    i++;
    while (i < n && (is_digit(s[i]) || s[i] == '_')) i++;
    int groups = 0;
    while (i < n && s[i] == ':') {
        i++;
        // [0-5]?[0-9]: one digit, or two with the first at most 5.
        if (i + 1 < n && s[i] >= '0' && s[i] <= '5' && is_digit(s[i + 1])) {
            i += 2;
        } else if (i < n && is_digit(s[i])) {
            i++;
        } else {
            return false;
        }
        groups++;
    }
    if (groups == 0) return false;
    if (i < n && s[i] == '.') {
        i++;
        while (i < n && (is_digit(s[i]) || s[i] == '_')) i++;
    }
    return i == n;
}

bool plain_keeps_text(std::string_view s) {
    return resolve_plain(s) == PlainKind::String && !is_old_bool(s) && !is_base60_float(s);
}

}  // namespace corvane::yaml
