// Strings: UTF-8 decoding as Go's range does it (cases recorded from Go),
// conversions, concatenation and ordering.
#include "interp/runtime/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <string>
#include <vector>

namespace go {
namespace {

// A literal passed as const char* ends at its first zero byte, so inputs with embedded zeros need
// another route.
String S(std::string_view s) { return String::from(s); }

// "i:rune " pairs of a range loop over s.
std::string range_text(String s) {
    std::string out;
    char buf[32];
    // Advances by the decoded size, as Go's range does; the size is at least 1 while bytes remain,
    // so the loop ends.
    for (std::int64_t i = 0; i < s.len;) {
        DecodedRune d = decode_rune(s.ptr + i, s.len - i);
        std::snprintf(buf, sizeof buf, "%lld:%x ", static_cast<long long>(i), d.rune);
        out += buf;
        i += d.size;
    }
    return out;
}

TEST(Strings, RangeDecodingMatchesGo) {
    struct Case {
        const char* in;
        // Byte offset and rune in hex, each pair followed by a space, as range_text prints them.
        const char* range;
        std::vector<std::int32_t> runes;
        const char* back;  // string([]rune(s))
    };
    // Rejected sequences yield one U+FFFD per byte: ED A0 80 would be a surrogate, F4 90 80 80
    // lies past U+10FFFF, and C0 80 is an overlong zero. The first literal is split because
    // "\xffb" would read the b as another hex digit.
    const Case cases[] = {
        {"a\xff" "b", "0:61 1:fffd 2:62 ", {0x61, 0xfffd, 0x62}, "a\uFFFD" "b"},
        {"\xe2\x82", "0:fffd 1:fffd ", {0xfffd, 0xfffd}, "\uFFFD\uFFFD"},
        {"\xed\xa0\x80x", "0:fffd 1:fffd 2:fffd 3:78 ", {0xfffd, 0xfffd, 0xfffd, 0x78}, "\uFFFD\uFFFD\uFFFDx"},
        {"\xf4\x90\x80\x80", "0:fffd 1:fffd 2:fffd 3:fffd ", {0xfffd, 0xfffd, 0xfffd, 0xfffd},
         "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xf0\x9f\x98\x80!", "0:1f600 4:21 ", {0x1f600, 0x21}, "\xf0\x9f\x98\x80!"},
        {"\xc0\x80", "0:fffd 1:fffd ", {0xfffd, 0xfffd}, "\uFFFD\uFFFD"},
        {"\xc3\xa9", "0:e9 ", {0xe9}, "\xc3\xa9"},
        {"\xe0\x80\x80", "0:fffd 1:fffd 2:fffd ", {0xfffd, 0xfffd, 0xfffd}, "\uFFFD\uFFFD\uFFFD"},
        {"\xf0\x80\x80\x80z", "0:fffd 1:fffd 2:fffd 3:fffd 4:7a ", {0xfffd, 0xfffd, 0xfffd, 0xfffd, 0x7a},
         "\uFFFD\uFFFD\uFFFD\uFFFDz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        String s = S(c.in);
        EXPECT_EQ(range_text(s), c.range);
        Slice<std::int32_t> r = string_to_runes(s);
        EXPECT_EQ(std::vector<std::int32_t>(r.begin(), r.end()), c.runes);
        EXPECT_EQ(rune_count(s), static_cast<std::int64_t>(c.runes.size()));
        // Bad bytes do not survive the round trip: a single FF comes back as the three-byte
        // encoding of U+FFFD.
        EXPECT_EQ(runes_to_string(r.ptr, r.len).str(), c.back);
    }
}

TEST(Strings, RuneToString) {
    // Covers both ends of the valid range, a surrogate, and 1 << 40, whose low 32 bits are zero
    // and would pass for rune 0 if narrowed too early.
    const std::pair<std::int64_t, const char*> cases[] = {
        {-1, "\uFFFD"}, {0x41, "A"}, {0xD800, "\uFFFD"}, {0x10FFFF, "\xf4\x8f\xbf\xbf"},
        {0x110000, "\uFFFD"}, {std::int64_t{1} << 40, "\uFFFD"}, {0, std::string_view("\0", 1).data()},
    };
    for (auto [r, want] : cases) {
        String s = rune_to_string(r);
        // A zero rune gives a string of one zero byte, which a const char* cannot express, so that
        // expectation is built by hand.
        std::string expect = r == 0 ? std::string(1, '\0') : std::string(want);
        EXPECT_EQ(s.str(), expect) << r;
    }
}

TEST(Strings, ConcatCompareAndBytes) {
    EXPECT_EQ(concat(S("ab"), S("cd")).str(), "abcd");
    String empty;
    String x = S("x");
    EXPECT_EQ(concat(empty, x).ptr, x.ptr);  // no copy when one side is empty
    // Two parts have content, so this takes the copying path and has to step over the empty ones
    // between and after them.
    String parts[] = {S("a"), String(), S("bc"), S("")};
    EXPECT_EQ(concat_n(parts, 4).str(), "abc");
    struct Case {
        const char* a;
        const char* b;
        int cmp;
    };
    // "\xff" against "a" would come out the other way if bytes were compared as signed.
    const Case cases[] = {{"", "", 0}, {"a", "", 1}, {"a", "b", -1}, {"ab", "a", 1}, {"\xff", "a", 1}, {"abc", "abd", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(compare(S(c.a), S(c.b)), c.cmp) << c.a << " vs " << c.b;
        EXPECT_EQ(equal(S(c.a), S(c.b)), c.cmp == 0);
    }
    Slice<std::uint8_t> b = string_to_bytes(S("hello"));
    EXPECT_EQ(b.len, 5);
    EXPECT_GE(b.cap, 5);
    // Writes to the slice, then converts back, to show that the bytes can be changed and reach the
    // new string.
    b[0] = 'j';
    EXPECT_EQ(bytes_to_string(b.ptr, b.len).str(), "jello");
    Slice<std::uint8_t> e = string_to_bytes(String());
    EXPECT_NE(e.ptr, nullptr);  // []byte("") is empty, not nil
    EXPECT_EQ(e.len, 0);
}

TEST(Strings, HashDependsOnBytesAndSeedOnly) {
    String a = S("the same bytes, long enough to take the 16-byte loop"), b = S(a.str());
    // If both strings shared one address, equal hashes would not show that the hash ignores it.
    ASSERT_NE(a.ptr, b.ptr);
    EXPECT_EQ(string_hash(a, 1), string_hash(b, 1));
    EXPECT_NE(string_hash(a, 1), string_hash(a, 2));
    // Lengths 0..40 of a prefix: all different (no collisions among prefixes).
    std::vector<std::uint64_t> hs;
    // The text is longer than 40 bytes, so each prefix stays inside it.
    for (int n = 0; n <= 40; ++n) hs.push_back(string_hash(String(a.ptr, n), 9));
    // std::unique only drops neighbouring duplicates, so the hashes must be sorted first.
    std::sort(hs.begin(), hs.end());
    EXPECT_EQ(std::unique(hs.begin(), hs.end()), hs.end());
}

}  // namespace
}  // namespace go
