// Splitting: Split/SplitN/SplitAfter/SplitAfterN and Fields/FieldsFunc.
#include "interp/stdlib/strings/text.h"
#include "interp/stdlib/unicode/unicode.h"
#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib::text {

namespace {

// Each UTF-8 sequence (or invalid byte) of s, the last piece holding the
// rest once n-1 pieces are made.
std::vector<Span> explode(std::string_view s, go::Int n) {
    // l is the most pieces s can give. Capping n at l keeps the loop from decoding past the end,
    // and an empty s gives no pieces at all.
    go::Int l = utf8::count(reinterpret_cast<const std::uint8_t*>(s.data()),
                            static_cast<go::Int>(s.size()));
    if (n < 0 || n > l) n = l;
    std::vector<Span> out;
    out.reserve(static_cast<std::size_t>(n));
    std::size_t i = 0;
    for (go::Int k = 0; k < n - 1; ++k) {
        auto d = utf8::decode(s.substr(i));
        out.push_back({i, static_cast<std::size_t>(d.size)});
        i += static_cast<std::size_t>(d.size);
    }
    // The last piece takes whatever is left: "h\xc3\xa9llo" with n = 2 gives {0, 1} and {1, 5}.
    if (n > 0) out.push_back({i, s.size() - i});
    return out;
}

}  // namespace

// Returns offsets into s and copies no text. With n = 2, "a,b,c" cut at "," gives {0, 1} and {2,
// 3}; with after set, the first piece is {0, 2} and keeps its comma.
std::vector<Span> split(std::string_view s, std::string_view sep, go::Int n, bool after) {
    if (n == 0) return {};
    if (sep.empty()) return explode(s, n);
    if (n < 0) n = count(s, sep) + 1;
    // A non-empty separator cannot make more than s.size() + 1 pieces, so this loses nothing and
    // keeps a huge n from reserving too much.
    if (n > static_cast<go::Int>(s.size()) + 1) n = static_cast<go::Int>(s.size()) + 1;
    std::vector<Span> out;
    out.reserve(static_cast<std::size_t>(n));
    std::size_t base = 0;
    std::string_view rest = s;
    for (go::Int k = 0; k < n - 1; ++k) {
        go::Int m = index(rest, sep);
        if (m < 0) break;
        auto mm = static_cast<std::size_t>(m);
        out.push_back({base, mm + (after ? sep.size() : 0)});
        // base is the offset in s at which rest begins, so both must advance by the same amount.
        base += mm + sep.size();
        rest.remove_prefix(mm + sep.size());
    }
    // The remainder is added even when empty, so a non-empty sep gives at least one piece.
    out.push_back({base, rest.size()});
    return out;
}

// A piece is closed only when a space follows a field, so runs of spaces and spaces at either end
// add no empty pieces: " ab c" gives {1, 2} and {4, 1}.
std::vector<Span> fields(std::string_view s) {
    std::vector<Span> out;
    std::size_t i = 0, start = 0;
    bool in_field = false;
    while (i < s.size()) {
        auto c = static_cast<std::uint8_t>(s[i]);
        Rune r = c;
        std::size_t w = 1;
        // Bytes below kRuneSelf are whole runes already; only the others need decoding.
        if (c >= utf8::kRuneSelf) {
            auto d = utf8::decode(s.substr(i));
            r = d.rune;
            w = static_cast<std::size_t>(d.size);
        }
        bool space = unicode::is_space(r);
        if (space && in_field) {
            out.push_back({start, i - start});
            in_field = false;
        } else if (!space && !in_field) {
            start = i;
            in_field = true;
        }
        i += w;
    }
    // A field that runs to the end has no space after it to close it.
    if (in_field) out.push_back({start, s.size() - start});
    return out;
}

// The same scan as fields(), with f naming the separators. f is called once for each rune, from
// left to right.
std::vector<Span> fields_func(std::string_view s, RunePredicate f) {
    std::vector<Span> out;
    std::size_t i = 0, start = 0;
    bool in_field = false;
    while (i < s.size()) {
        auto d = utf8::decode(s.substr(i));
        bool sep = f(d.rune);
        if (sep && in_field) {
            out.push_back({start, i - start});
            in_field = false;
        } else if (!sep && !in_field) {
            start = i;
            in_field = true;
        }
        i += static_cast<std::size_t>(d.size);
    }
    if (in_field) out.push_back({start, s.size() - start});
    return out;
}

}  // namespace goi::stdlib::text
