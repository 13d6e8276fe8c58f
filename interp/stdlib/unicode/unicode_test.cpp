// unicode, unicode/utf8 and unicode/utf16 against the Go toolchain: explicit
// cases, and digests of every rune's answer (testdata/unicode_golden.txt,
// made by testdata/gen_golden.go) recomputed here.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "interp/runtime/errors.h"
#include "interp/stdlib/strings/host.h"
#include "interp/stdlib/unicode/unicode.h"
#include "interp/stdlib/unicode/utf16.h"
#include "interp/stdlib/unicode/utf8.h"

namespace u = goi::stdlib::unicode;
namespace utf8 = goi::stdlib::utf8;
namespace utf16 = goi::stdlib::utf16;

namespace {

// A 64-bit FNV-1a hash. The order of the values matters, so a test must feed them in the same
// sequence that produced the stored digest.
struct Digest {
    std::uint64_t h = 14695981039346656037ull;
    void add(std::int64_t v) {
        // Each value goes in as eight bytes, lowest first, whatever the byte order of the host.
        // Negative values are sign-extended, so -1 adds eight 0xFF bytes.
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
            h *= 1099511628211ull;
        }
    }
};

// Reads triples separated by white space and keys them by name; kind is read only to step over it.
// If the file cannot be opened the map is empty, which the size check in EveryRuneMatchesGo
// reports.
std::map<std::string, std::uint64_t> golden() {
    std::ifstream in(CORVANE_SOURCE_DIR "/interp/stdlib/unicode/testdata/unicode_golden.txt");
    std::map<std::string, std::uint64_t> m;
    std::string kind, name;
    std::uint64_t v;
    while (in >> kind >> name >> v) m[name] = v;
    return m;
}

std::uint64_t rune_digest(const std::function<std::int64_t(u::Rune)>& f) {
    Digest d;
    // Starts at -2 and ends two past kMaxRune, so invalid runes on both sides are covered too.
    // That makes 1,114,116 calls, and changing the bounds changes every digest built here.
    for (u::Rune r = -2; r <= u::kMaxRune + 2; ++r) d.add(f(r));
    return d.h;
}

// These values sit on the edges of the second-byte ranges in utf8.cpp (80, 8F, 90, 9F, A0, BF),
// with ASCII, lead and invalid bytes around them. Their order is part of the digests.
const std::uint8_t kFollow[] = {0x00, 0x41, 0x7f, 0x80, 0x8f, 0x90, 0x9f,
                                0xa0, 0xbf, 0xc0, 0xc2, 0xf4, 0xff};

// Tries every first byte with every combination of up to three kFollow bytes, 256 * (1 + 13 + 169
// + 2197) = 609,280 calls in all. Bytes of p past the given length are unset or left from earlier
// rounds, so f must not read them.
std::uint64_t bytes_digest(const std::function<std::int64_t(const std::uint8_t*, go::Int)>& f) {
    Digest d;
    std::uint8_t p[4];
    for (int b0 = 0; b0 < 256; ++b0) {
        p[0] = static_cast<std::uint8_t>(b0);
        d.add(f(p, 1));
        for (auto b1 : kFollow) {
            p[1] = b1;
            d.add(f(p, 2));
            for (auto b2 : kFollow) {
                p[2] = b2;
                d.add(f(p, 3));
                for (auto b3 : kFollow) {
                    p[3] = b3;
                    d.add(f(p, 4));
                }
            }
        }
    }
    return d.h;
}

go::String gs(std::string_view s) { return go::String::from(s); }

}  // namespace

TEST(Unicode, EveryRuneMatchesGo) {
    auto g = golden();
    // The 21 digests compared here and the 5 in EveryShortSequenceMatchesGo make up the 26. The
    // check matters because g[name] silently inserts 0 for a missing name.
    ASSERT_EQ(g.size(), 26u);
    const std::pair<const char*, bool (*)(u::Rune)> classes[] = {
        {"IsLetter", u::is_letter},   {"IsDigit", u::is_digit}, {"IsNumber", u::is_number},
        {"IsUpper", u::is_upper},     {"IsLower", u::is_lower}, {"IsTitle", u::is_title},
        {"IsMark", u::is_mark},       {"IsPunct", u::is_punct}, {"IsSymbol", u::is_symbol},
        {"IsControl", u::is_control}, {"IsSpace", u::is_space}, {"IsPrint", u::is_print},
        {"IsGraphic", u::is_graphic},
    };
    // The init capture copies the function pointer out of the structured binding, which C++17 does
    // not let a lambda capture directly.
    for (auto& [name, f] : classes)
        EXPECT_EQ(rune_digest([f = f](u::Rune r) { return f(r) ? 1 : 0; }), g[name]) << name;
    EXPECT_EQ(rune_digest(u::to_upper), g["ToUpper"]);
    EXPECT_EQ(rune_digest(u::to_lower), g["ToLower"]);
    EXPECT_EQ(rune_digest(u::to_title), g["ToTitle"]);
    EXPECT_EQ(rune_digest(u::simple_fold), g["SimpleFold"]);
    EXPECT_EQ(rune_digest(utf8::rune_len), g["RuneLen"]);
    EXPECT_EQ(rune_digest([](u::Rune r) { return utf8::valid_rune(r) ? 1 : 0; }), g["ValidRune"]);
    // Packs the length and bytes into one number: U+00E9 encodes as C3 A9, giving 0x02C3A9A9. The
    // array is zeroed because a one-byte result leaves b[1] unwritten, yet b[1] is still mixed in.
    EXPECT_EQ(rune_digest([](u::Rune r) {
                  std::uint8_t b[4] = {};
                  int n = utf8::encode(b, r);
                  return std::int64_t{
                      static_cast<std::int32_t>(n << 24 ^ b[0] << 16 ^ b[1] << 8 ^ b[n - 1])};
              }),
              g["EncodeRune"]);
    // The first unit goes in the upper 16 bits and the second in the lower. Runes that need no
    // pair contribute FFFD twice.
    EXPECT_EQ(rune_digest([](u::Rune r) {
                  auto [a, b] = utf16::encode_rune(r);
                  return std::int64_t{a << 16 ^ b};
              }),
              g["utf16.EncodeRune"]);
}

TEST(Utf8, EveryShortSequenceMatchesGo) {
    auto g = golden();
    // The size takes the low 8 bits, so an error of size 1 packs as 0xFFFD01 and stays distinct
    // from a three-byte U+FFFD.
    EXPECT_EQ(bytes_digest([](const std::uint8_t* p, go::Int n) {
                  auto d = utf8::decode(p, n);
                  return std::int64_t{d.rune} << 8 | d.size;
              }),
              g["DecodeRune"]);
    EXPECT_EQ(bytes_digest([](const std::uint8_t* p, go::Int n) {
                  auto d = utf8::decode_last(p, n);
                  return std::int64_t{d.rune} << 8 | d.size;
              }),
              g["DecodeLastRune"]);
    EXPECT_EQ(
        bytes_digest([](const std::uint8_t* p, go::Int n) { return utf8::full(p, n) ? 1 : 0; }),
        g["FullRune"]);
    EXPECT_EQ(
        bytes_digest([](const std::uint8_t* p, go::Int n) { return utf8::valid(p, n) ? 1 : 0; }),
        g["Valid"]);
    EXPECT_EQ(bytes_digest([](const std::uint8_t* p, go::Int n) { return utf8::count(p, n); }),
              g["RuneCount"]);
}

TEST(Utf8, StringFunctions) {
    // Each row gives the first rune and its size, the last rune and its size, then full, valid and
    // count. In the last row the literal is split because "\xacb" would be read as a single hex
    // escape.
    struct Case {
        std::string s;
        utf8::Rune r;
        go::Int n;
        utf8::Rune last;
        go::Int last_n;
        // The two are independent: E2 82 is neither, since a third byte could still complete it,
        // while FF is full but not valid.
        bool full, valid;
        // Every byte of a rejected sequence counts as one rune, so the surrogate form ED A0 80
        // counts 3.
        go::Int count;
    } cases[] = {
        {"", 65533, 0, 65533, 0, false, true, 0},
        {"a", 97, 1, 97, 1, true, true, 1},
        {"\xc3\xa9", 233, 2, 233, 2, true, true, 1},
        {"\xe2\x82\xac", 8364, 3, 8364, 3, true, true, 1},
        {"\xf0\x9f\x98\x80", 128512, 4, 128512, 4, true, true, 1},
        {"\xc0\x80", 65533, 1, 65533, 1, true, false, 2},
        {"\xed\xa0\x80", 65533, 1, 65533, 1, true, false, 3},
        {"\xf4\x90\x80\x80", 65533, 1, 65533, 1, true, false, 4},
        {"\xe2\x82", 65533, 1, 65533, 1, false, false, 2},
        {"\xff", 65533, 1, 65533, 1, true, false, 1},
        {"a\xe2\x82\xac", 97, 1, 8364, 3, true, true, 2},
        {"\xe2\x82\xac"
         "b",
         8364, 3, 98, 1, true, true, 2},
    };
    for (const auto& c : cases) {
        go::String s = gs(c.s);
        EXPECT_EQ(utf8::decode_rune_in_string(s), std::make_tuple(c.r, c.n)) << c.s;
        EXPECT_EQ(utf8::decode_last_rune_in_string(s), std::make_tuple(c.last, c.last_n)) << c.s;
        EXPECT_EQ(utf8::full_rune_in_string(s), c.full) << c.s;
        EXPECT_EQ(utf8::valid_string(s), c.valid) << c.s;
        EXPECT_EQ(utf8::rune_count_in_string(s), c.count) << c.s;
    }
}

TEST(Utf8, EncodeAndAppend) {
    // Two bytes are exactly enough for U+00E9 and one short for U+20AC, which is how the panic
    // below is provoked.
    auto buf = goi::stdlib::make_bytes(2);
    EXPECT_EQ(utf8::encode_rune(buf, 0xE9), 2);
    EXPECT_EQ(goi::stdlib::view(buf), "\xc3\xa9");
    try {
        (void)utf8::encode_rune(buf, 0x20AC);
        // Reached only when encode_rune returns normally, so a missing panic fails the test.
        FAIL() << "no panic";
    } catch (const go::Panic& p) {
        std::string text;
        ASSERT_TRUE(go::runtime_error_text(p.value, &text));
        EXPECT_EQ(text, "runtime error: index out of range [2] with length 2");
    }
    // Starts from an empty slice with no storage. Each append returns the slice to use next, so b
    // is reassigned every time.
    goi::stdlib::Bytes b{};
    b = utf8::append_rune(b, 'x');
    b = utf8::append_rune(b, 0x1F600);
    b = utf8::append_rune(b, 0xD800);  // a surrogate encodes as RuneError
    EXPECT_EQ(goi::stdlib::view(b), "x\xf0\x9f\x98\x80\xef\xbf\xbd");
}

TEST(Unicode, CaseMapping) {
    // The rows cover title case forms apart from upper case (453), orbits of three runes (75, 107,
    // 8490), a letter with no single-rune upper case (223), runes beyond 16 bits (125217) and
    // invalid runes, which map to themselves.
    struct Case {
        u::Rune r, upper, lower, title, fold;
    } cases[] = {
        {97, 65, 97, 65, 65},           {65, 65, 97, 65, 97},
        {223, 223, 223, 223, 7838},     {453, 452, 454, 453, 454},
        {454, 452, 454, 453, 452},      {452, 452, 454, 453, 453},
        {181, 924, 181, 924, 924},      {255, 376, 255, 376, 376},
        {75, 75, 107, 75, 107},         {107, 75, 107, 75, 8490},
        {8490, 8490, 107, 8490, 75},    {931, 931, 963, 931, 962},
        {963, 931, 963, 931, 931},      {962, 931, 962, 931, 963},
        {-1, -1, -1, -1, -1},           {1114112, 1114112, 1114112, 1114112, 1114112},
        {8072, 8072, 8064, 8072, 8064}, {125217, 125217, 125251, 125217, 125251},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(u::to_upper(c.r), c.upper) << c.r;
        EXPECT_EQ(u::to_lower(c.r), c.lower) << c.r;
        EXPECT_EQ(u::to_title(c.r), c.title) << c.r;
        EXPECT_EQ(u::simple_fold(c.r), c.fold) << c.r;
    }
}

TEST(Unicode, NamedTables) {
    ASSERT_EQ(u::kCategoryAliasCount, 11u);
    for (std::size_t i = 0; i < u::kCategoryAliasCount; ++i)
        EXPECT_NE(u::category(u::kCategoryAliases[i].category), nullptr) << u::kCategoryAliases[i].var_name;
    EXPECT_STREQ(u::kUnicodeVersion, "13.0.0");
    EXPECT_TRUE(u::is(u::script("Han"), 0x4E2D));
    EXPECT_FALSE(u::is(u::script("Han"), 'a'));
    EXPECT_TRUE(u::is(u::script("Greek"), 0x3BB));
    EXPECT_EQ(u::script("Klingon"), nullptr);
    // A space is not a decimal digit, so the first check below passes only if is_one_of goes on to
    // the second table.
    const u::RangeTable* ts[] = {u::category("Nd"), u::property("White_Space")};
    EXPECT_TRUE(u::is_one_of(ts, 2, ' '));
    EXPECT_FALSE(u::is_one_of(ts, 2, 'x'));
}

TEST(Utf16, EncodeDecode) {
    // 0x1F600 less 0x10000 is 0xF600; its upper ten bits give D83D and its lower ten DE00. The
    // last three runes are invalid and become one FFFD each, so five runes give six units.
    utf16::Rune runes[] = {'a', 0x1F600, 0xD800, 0x110000, -1};
    auto enc = utf16::encode({runes, 5, 5});
    std::vector<std::uint16_t> got(enc.begin(), enc.end());
    EXPECT_EQ(got, (std::vector<std::uint16_t>{97, 55357, 56832, 65533, 65533, 65533}));
    // D800 is followed by an ordinary unit, so it alone becomes FFFD and 0x62 is still decoded.
    // The closing DC00 has no high surrogate before it.
    std::uint16_t units[] = {0x61, 0xD83D, 0xDE00, 0xD800, 0x62, 0xDC00};
    auto dec = utf16::decode({units, 6, 6});
    std::vector<utf16::Rune> runes_out(dec.begin(), dec.end());
    EXPECT_EQ(runes_out, (std::vector<utf16::Rune>{97, 128512, 65533, 98, 65533}));
    EXPECT_EQ(utf16::decode_rune(0xD83D, 0xDE00), 0x1F600);
    EXPECT_EQ(utf16::decode_rune(0xD83D, 'x'), 0xFFFD);
}
