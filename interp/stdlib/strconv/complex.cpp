// ParseComplex and FormatComplex: "(re+imi)" with Go's float syntax for each
// part. A range error in either part is reported after the whole input has
// been checked, with the saturated value.
#include "interp/stdlib/strconv/strconv.h"

namespace goi::stdlib::strconv {

std::tuple<double, double, NumError> parse_complex(go::String str, go::Int bit_size) {
    int size = bit_size == 64 ? 32 : 64;  // complex64 has float32 parts
    std::string_view s = str.view();
    auto error = [&](Err e) {
        return NumError{make_string("ParseComplex"), make_string(str.view()), e, 0};
    };
    auto syntax = [&] { return std::tuple<double, double, NumError>{0, 0, error(Err::kSyntax)}; };
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') s = s.substr(1, s.size() - 2);
    bool pending = false;  // a part was out of range
    auto [re, n, err] = parse_float_prefix(s, size);
    if (err == Err::kSyntax) return syntax();
    pending = err == Err::kRange;
    s.remove_prefix(n);
    auto result = [&](double r, double i) {
        return std::tuple<double, double, NumError>{r, i,
                                                    pending ? error(Err::kRange) : NumError{}};
    };
    if (s.empty()) return result(re, 0);
    switch (s[0]) {
        case '+':
            // Skip the '+' so "+NaNi" reads, but leave "++" to fail.
            if (s.size() > 1 && s[1] != '+') s.remove_prefix(1);
            break;
        case '-':
            break;
        case 'i':
            if (s.size() == 1) return result(0, re);
            return syntax();
        default:
            return syntax();
    }
    auto [im, m, err2] = parse_float_prefix(s, size);
    if (err2 == Err::kSyntax) return syntax();
    pending = pending || err2 == Err::kRange;
    s.remove_prefix(m);
    if (s != "i") return syntax();
    return result(re, im);
}

go::String format_complex(double re, double im, std::uint8_t fmt, go::Int prec, go::Int bit_size) {
    if (bit_size != 64 && bit_size != 128) panic_value("invalid bitSize");
    int part = static_cast<int>(bit_size / 2);
    int p = static_cast<int>(std::max<go::Int>(prec, -1));
    std::string out = "(";
    put_float(out, re, static_cast<char>(fmt), p, part);
    std::size_t at = out.size();
    put_float(out, im, static_cast<char>(fmt), p, part);
    if (out[at] != '+' && out[at] != '-') out.insert(at, 1, '+');
    out += "i)";
    return make_string(out);
}

}  // namespace goi::stdlib::strconv
