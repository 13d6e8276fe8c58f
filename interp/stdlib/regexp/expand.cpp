// Expand's template language: $name and ${name} stand for a group's text,
// where a name is the longest run of letters, digits and '_' (so "$1x" is
// the group named "1x", not group 1 and "x"); an all-digit name without a
// leading zero is a group number; $$ is a '$'. A reference to a missing or
// unmatched group is empty; a '$' that starts no valid reference is kept.
#include <string>

#include "interp/bind/host_error.h"
#include "interp/stdlib/regexp/program.h"
#include "interp/stdlib/unicode/unicode.h"
#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib::regexp {

namespace {

struct Reference {
    std::string_view name;
    go::Int number = -1;  // -1: a name, not a number
    std::size_t length = 0;  // bytes taken after the '$'
};

// The reference at the start of s (the text after a '$'), if valid.
bool read_reference(std::string_view s, Reference* ref) {
    if (s.empty()) return false;
    bool brace = s[0] == '{';
    std::size_t start = brace ? 1 : 0;
    std::size_t i = start;
    while (i < s.size()) {
        utf8::Decoded d = utf8::decode(s.substr(i));
        if (!unicode::is_letter(d.rune) && !unicode::is_digit(d.rune) && d.rune != '_') break;
        i += static_cast<std::size_t>(d.size);
    }
    if (i == start) return false;
    ref->name = s.substr(start, i - start);
    if (brace) {
        if (i >= s.size() || s[i] != '}') return false;
        ++i;
    }
    ref->length = i;
    go::Int num = 0;
    for (char c : ref->name) {
        if (c < '0' || c > '9' || num >= 100000000) {
            num = -1;
            break;
        }
        num = num * 10 + (c - '0');
    }
    if (ref->name.size() > 1 && ref->name[0] == '0') num = -1;
    ref->number = num;
    return true;
}

}  // namespace

void expand(std::string& out, std::string_view templ, std::string_view src, const go::Int* match,
            go::Int match_len, const std::vector<std::string>& names) {
    auto group = [&](std::size_t i) {
        if (static_cast<go::Int>(2 * i + 1) >= match_len || match[2 * i] < 0) return false;
        go::Int a = match[2 * i], b = match[2 * i + 1];
        // A match slice from a script may hold positions outside src.
        if (b > static_cast<go::Int>(src.size()))
            throw bind::HostRuntimeError("slice bounds out of range [:" + std::to_string(b) + "] with length " +
                                         std::to_string(src.size()));
        if (a > b)
            throw bind::HostRuntimeError("slice bounds out of range [" + std::to_string(a) + ":" + std::to_string(b) + "]");
        out.append(src.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
        return true;
    };
    while (!templ.empty()) {
        std::size_t dollar = templ.find('$');
        if (dollar == std::string_view::npos) break;
        out.append(templ.substr(0, dollar));
        templ.remove_prefix(dollar + 1);
        if (!templ.empty() && templ[0] == '$') {
            out.push_back('$');
            templ.remove_prefix(1);
            continue;
        }
        Reference ref;
        if (!read_reference(templ, &ref)) {
            out.push_back('$');
            continue;
        }
        templ.remove_prefix(ref.length);
        if (ref.number >= 0) {
            group(static_cast<std::size_t>(ref.number));
        } else {
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == ref.name && group(i)) break;
        }
    }
    out.append(templ);
}

}  // namespace goi::stdlib::regexp
