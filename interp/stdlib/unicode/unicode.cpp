// Rune classification and simple case mapping over the generated tables.
// Runes below 256 are answered from the Latin-1 property bytes; others by a
// binary search of the ranges, honouring each range's stride.
#include "interp/stdlib/unicode/unicode.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace goi::stdlib::unicode {

namespace {

// The ranges must be sorted by lo and must not overlap: both searches stop on one comparison, so a
// misplaced range would hide runes. It is a template because the tables keep 16-bit and 32-bit
// ranges in separate arrays. A stride of s admits lo, lo+s, lo+2s and so on: with lo 0x100, hi
// 0x104 and stride 2, 0x102 is in and 0x103 is not.
template <typename R>
bool in_ranges(const R* ranges, go::Int n, std::uint32_t r) {
    // Short tables are cheaper to scan than to bisect.
    if (n <= 18) {
        for (go::Int i = 0; i < n; ++i) {
            const R& x = ranges[i];
            // Sorted order means that no later range can hold r once it falls below this lo.
            if (r < x.lo) return false;
            // The first range whose hi reaches r settles the answer, even when the stride rejects
            // r. Testing for stride 1 first saves the division.
            if (r <= x.hi) return x.stride == 1 || (r - x.lo) % x.stride == 0;
        }
        return false;
    }
    go::Int lo = 0, hi = n;
    while (lo < hi) {
        go::Int m = lo + (hi - lo) / 2;
        const R& x = ranges[m];
        if (r < x.lo) {
            hi = m;
        } else if (r > x.hi) {
            lo = m + 1;
        } else {
            return x.stride == 1 || (r - x.lo) % x.stride == 0;
        }
    }
    return false;
}

// Names must match exactly, including case. An unknown name gives nullptr, which is() treats as an
// empty table.
RangeTable* find_named(const NamedTable* tables, std::size_t n, std::string_view name) {
    for (std::size_t i = 0; i < n; ++i)
        if (name == tables[i].name) return tables[i].table;
    return nullptr;
}

// The category tables used by the classifiers, looked up once.
struct Classes {
    const RangeTable* L = category("L");
    const RangeTable* Nd = category("Nd");
    const RangeTable* N = category("N");
    const RangeTable* Lu = category("Lu");
    const RangeTable* Ll = category("Ll");
    const RangeTable* Lt = category("Lt");
    const RangeTable* M = category("M");
    const RangeTable* P = category("P");
    const RangeTable* S = category("S");
    const RangeTable* Zs = category("Zs");
    const RangeTable* WhiteSpace = property("White_Space");
};

// The lookups run on the first call and their results are kept for the life of the program, so
// later classifier calls do no name searches.
const Classes& classes() {
    static const Classes c;
    return c;
}

// The cast keeps only the low byte, so callers must check that r is at most kMaxLatin1 first.
// Otherwise 0x141 would be answered as 0x41.
bool latin1_has(Rune r, std::uint8_t prop) {
    return (kLatin1Props[static_cast<std::uint8_t>(r)] & prop) != 0;
}

}  // namespace

RangeTable* category(std::string_view name) {
    return find_named(kCategories, kCategoriesCount, name);
}
RangeTable* script(std::string_view name) { return find_named(kScripts, kScriptsCount, name); }
RangeTable* property(std::string_view name) {
    return find_named(kProperties, kPropertiesCount, name);
}

bool is(const RangeTable* t, Rune r) {
    if (r < 0 || t == nullptr) return false;
    auto u = static_cast<std::uint32_t>(r);
    // The last 16-bit hi decides which array to search. A rune above it that is also below the
    // first 32-bit lo is in neither, and falls through to false.
    if (t->r16.len > 0 && u <= t->r16.ptr[t->r16.len - 1].hi)
        return in_ranges(t->r16.ptr, t->r16.len, u);
    if (t->r32.len > 0 && u >= t->r32.ptr[0].lo) return in_ranges(t->r32.ptr, t->r32.len, u);
    return false;
}

bool is_one_of(const RangeTable* const* tables, std::size_t n, Rune r) {
    for (std::size_t i = 0; i < n; ++i)
        if (is(tables[i], r)) return true;
    return false;
}

bool is_letter(Rune r) {
    // As unsigned, a negative rune becomes very large (-1 is 0xFFFFFFFF), so it skips the Latin-1
    // bytes and is() then rejects it. The other classifiers rely on the same cast.
    if (static_cast<std::uint32_t>(r) <= kMaxLatin1)
        // Most Latin-1 letters have a case; the ordinal indicators do not.
        return latin1_has(r, kPropUpper | kPropLower) || is(classes().L, r);
    return is(classes().L, r);
}
bool is_digit(Rune r) {
    if (static_cast<std::uint32_t>(r) <= kMaxLatin1) return latin1_has(r, kPropDigit);
    return is(classes().Nd, r);
}
bool is_number(Rune r) { return is(classes().N, r); }
bool is_upper(Rune r) {
    if (static_cast<std::uint32_t>(r) <= kMaxLatin1) return latin1_has(r, kPropUpper);
    return is(classes().Lu, r);
}
bool is_lower(Rune r) {
    if (static_cast<std::uint32_t>(r) <= kMaxLatin1) return latin1_has(r, kPropLower);
    return is(classes().Ll, r);
}
bool is_title(Rune r) {
    // Latin-1 has no title case letters, so no table search is needed.
    if (static_cast<std::uint32_t>(r) <= kMaxLatin1) return false;
    return is(classes().Lt, r);
}
bool is_mark(Rune r) { return is(classes().M, r); }
bool is_punct(Rune r) {
    if (static_cast<std::uint32_t>(r) <= kMaxLatin1) return latin1_has(r, kPropPunct);
    return is(classes().P, r);
}
bool is_symbol(Rune r) {
    if (static_cast<std::uint32_t>(r) <= kMaxLatin1) return latin1_has(r, kPropSymbol);
    return is(classes().S, r);
}
bool is_control(Rune r) {
    return static_cast<std::uint32_t>(r) <= kMaxLatin1 && latin1_has(r, kPropControl);
}
bool is_space(Rune r) {
    if (static_cast<std::uint32_t>(r) <= kMaxLatin1) return latin1_has(r, kPropSpace);
    return is(classes().WhiteSpace, r);
}
bool is_print(Rune r) {
    if (static_cast<std::uint32_t>(r) <= kMaxLatin1) return latin1_has(r, kPropPrint);
    const Classes& c = classes();
    return is(c.L, r) || is(c.M, r) || is(c.N, r) || is(c.P, r) || is(c.S, r);
}
bool is_graphic(Rune r) {
    if (static_cast<std::uint32_t>(r) <= kMaxLatin1)
        return latin1_has(r, kPropPrint) || r == 0xA0;  // Zs in Latin-1: space and NBSP
    const Classes& c = classes();
    return is(c.L, r) || is(c.M, r) || is(c.N, r) || is(c.P, r) || is(c.S, r) || is(c.Zs, r);
}

namespace {

// r mapped through the ranges to the given case, and whether a range held r.
std::pair<Rune, bool> to_in(const CaseRange* ranges, std::size_t n, go::Int kind, Rune r) {
    // kind indexes the delta array below, so it must be checked before the search.
    if (kind < 0 || kind >= kMaxCase || r < 0 || r > kMaxRune) return {r, false};
    std::size_t lo = 0, hi = n;
    auto u = static_cast<std::uint32_t>(r);
    while (lo < hi) {
        std::size_t m = lo + (hi - lo) / 2;
        const CaseRange& cr = ranges[m];
        if (u < cr.lo) {
            hi = m;
        } else if (u > cr.hi) {
            lo = m + 1;
        } else {
            std::int32_t d = cr.delta[kind];
            // No real offset can exceed kMaxRune, so a larger delta serves as a marker for
            // alternating pairs.
            if (d > kMaxRune) {
                // Alternating pairs: even offsets from lo are upper case, odd
                // ones lower; title case behaves as upper.
                Rune base = static_cast<Rune>(cr.lo);
                // Parity is taken from lo, not from r, because a run of pairs may start at an odd
                // rune. With lo 0x139, r 0x13A has offset 1: upper case clears the low bit and
                // gives 0x139, lower case keeps 0x13A.
                Rune off = r - base;
                return {kind == kLowerCase ? base + (off | 1) : base + (off & ~1), true};
            }
            return {r + d, true};
        }
    }
    return {r, false};
}

Rune special_to(SpecialCase special, go::Int kind, Rune r, Rune (*standard)(Rune)) {
    auto [mapped, found] = to_in(special.ptr, static_cast<std::size_t>(special.len), kind, r);
    // A range that holds r but leaves it unchanged still counts as found, so it overrides the
    // standard mapping. Only runes outside every special range reach standard.
    if (mapped == r && !found) return standard(r);
    return mapped;
}

}  // namespace

Rune to(go::Int kind, Rune r) { return to_in(kCaseRanges, kCaseRangeCount, kind, r).first; }

Rune to_upper(Rune r) {
    // Subtracting 32 turns 'a' (97) into 'A' (65). Negative runes go on to to(), which returns
    // them unchanged.
    if (r >= 0 && r <= kMaxAscii) return (r >= 'a' && r <= 'z') ? r - 32 : r;
    return to(kUpperCase, r);
}
Rune to_lower(Rune r) {
    if (r >= 0 && r <= kMaxAscii) return (r >= 'A' && r <= 'Z') ? r + 32 : r;
    return to(kLowerCase, r);
}
Rune to_title(Rune r) {
    if (r >= 0 && r <= kMaxAscii) return (r >= 'a' && r <= 'z') ? r - 32 : r;
    return to(kTitleCase, r);
}

SpecialCase turkish_case() {
    auto n = static_cast<go::Int>(kTurkishCaseCount);
    return {kTurkishCase, n, n};
}
Rune special_to_upper(SpecialCase special, Rune r) {
    return special_to(special, kUpperCase, r, to_upper);
}
Rune special_to_lower(SpecialCase special, Rune r) {
    return special_to(special, kLowerCase, r, to_lower);
}
Rune special_to_title(SpecialCase special, Rune r) {
    return special_to(special, kTitleCase, r, to_title);
}

Rune simple_fold(Rune r) {
    if (r < 0 || r > kMaxRune) return r;
    auto u = static_cast<std::uint32_t>(r);
    const FoldPair* end = kFoldPairs + kFoldPairCount;
    // kFoldPairs must be sorted by from for this search. Each pair gives one step of the orbit, so
    // repeated calls walk it: 75, 107, 8490, then 75 again.
    const FoldPair* p = std::lower_bound(
        kFoldPairs, end, u, [](const FoldPair& f, std::uint32_t v) { return f.from < v; });
    // lower_bound may return end or the next larger entry, so both must be ruled out before the
    // pair is used.
    if (p != end && p->from == u) return static_cast<Rune>(p->to);
    return r;
}

}  // namespace goi::stdlib::unicode
