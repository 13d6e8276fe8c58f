// UUIDs: the bits New sets, the text forms and Parse, against the outputs of
// github.com/google/uuid 1.3.0 under Go 1.19.
#include "pkg/symbols/uuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace corvane::symbols::uuid {
namespace {

// Checks UUIDs from generation through text and binary forms and back. Random values are held to a
// pattern and to uniqueness, while fixed bytes and tables pin the exact texts and error messages.
// The round trips also confirm that a failed read leaves the target as it was. Each test builds
// its own values, so their order does not matter.
TEST(Uuid, NewIsVersion4Rfc4122AndUnique) {
    // The third group must open with 4, the version. The fourth opens with 8, 9, a or b, the
    // nibbles whose top bits are 10.
    const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 5000; ++i) {
        UUID u = New();
        EXPECT_EQ(u.Version().v, 4);
        EXPECT_EQ(u.Variant().v, kRFC4122);
        // Even rounds draw a second UUID through NewString, so both routes feed the same set of
        // seen texts.
        std::string s = (i % 2 ? u.String() : NewString()).str();
        ASSERT_TRUE(std::regex_match(s, form)) << s;
        EXPECT_TRUE(seen.insert(s).second) << "repeated " << s;
    }
}

TEST(Uuid, RandomBytesGetVersionAndVariantBits) {
    std::uint8_t ones[16], zeros[16] = {};
    std::fill(std::begin(ones), std::end(ones), 0xff);
    // All ones show which bits are cleared: byte 6 goes from 0xff to 0x4f and byte 8 to 0xbf. The
    // zeros below show which are set: 0x40 and 0x80.
    UUID u = from_random_bytes(ones);
    EXPECT_EQ(u.String().view(), "ffffffff-ffff-4fff-bfff-ffffffffffff");
    EXPECT_EQ(u.URN().view(), "urn:uuid:ffffffff-ffff-4fff-bfff-ffffffffffff");
    EXPECT_EQ(u.Version().String().view(), "VERSION_4");
    EXPECT_EQ(u.Variant().String().view(), "RFC4122");
    EXPECT_EQ(from_random_bytes(zeros).String().view(), "00000000-0000-4000-8000-000000000000");
}

TEST(Uuid, VersionAndVariantTexts) {
    UUID nil;
    EXPECT_EQ(nil.String().view(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(nil.Version().String().view(), "VERSION_0");
    // Byte 8 is zero, so its top bit is clear, which reads as Reserved and not as Invalid.
    EXPECT_EQ(nil.Variant().String().view(), "Reserved");
    EXPECT_EQ(UuidVersion{16}.String().view(), "BAD_VERSION_16");
    EXPECT_EQ(UuidVariant{9}.String().view(), "BadVariant9");
    EXPECT_EQ(UuidVariant{0}.String().view(), "Invalid");
    // Each variant is tried at both ends of its range of byte 8, so a wrong mask shows at a
    // boundary.
    struct Case {
        std::uint8_t byte8;
        const char* variant;
    } cases[] = {{0x00, "Reserved"},  {0x7f, "Reserved"},  {0x80, "RFC4122"}, {0xbf, "RFC4122"},
                 {0xc0, "Microsoft"}, {0xdf, "Microsoft"}, {0xe0, "Future"},  {0xff, "Future"}};
    for (auto& c : cases) {
        UUID u;
        u.b[8] = c.byte8;
        // The cast makes a failure print a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(u.Variant().String().view(), c.variant) << int(c.byte8);
    }
}

TEST(Uuid, ParseFormsAndErrors) {
    struct Case {
        const char* in;
        const char* want;  // the parsed UUID, or the error text
        bool ok;
    } cases[] = {
        {"6ba7b810-9dad-11d1-80b4-00c04fd430c8", "6ba7b810-9dad-11d1-80b4-00c04fd430c8", true},
        {"URN:UUID:6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "6ba7b810-9dad-11d1-80b4-00c04fd430c8",
         true},
        {"{6ba7b810-9dad-11d1-80b4-00c04fd430c8}", "6ba7b810-9dad-11d1-80b4-00c04fd430c8", true},
        {"6ba7b8109dad11d180b400c04fd430c8", "6ba7b810-9dad-11d1-80b4-00c04fd430c8", true},
        {"6ba7b810-9dad-11d1-80b4-00c04fd430c", "invalid UUID length: 35", false},
        {"urn:uuix:6ba7b810-9dad-11d1-80b4-00c04fd430c8", "invalid urn prefix: \"urn:uuix:\"",
         false},
        {"6ba7b810x9dad-11d1-80b4-00c04fd430c8", "invalid UUID format", false},
        {"6ba7b810-9dad-11d1-80b4-00c04fd430cg", "invalid UUID format", false},
        {"", "invalid UUID length: 0", false},
        {"6ba7b8109dad11d180b400c04fd430cz", "invalid UUID format", false},
    };
    for (auto& c : cases) {
        auto r = parse(c.in);
        // Stops the test on a mismatch, since the branches below read the value or the error that
        // c.ok promises.
        ASSERT_EQ(r.ok(), c.ok) << c.in;
        if (c.ok) {
            EXPECT_EQ(r.value().String().view(), c.want);
            // The accepted rows all spell the same UUID, whose byte 6 is 0x11, so the high nibble
            // gives version 1.
            EXPECT_EQ(r.value().Version().String().view(), "VERSION_1");
        } else {
            EXPECT_EQ(r.error().message(), c.want);
        }
    }
}

TEST(Uuid, TextAndBinaryRoundTrips) {
    UUID u = New();
    auto [text, st] = u.MarshalText();
    ASSERT_TRUE(st.ok());
    UUID back;
    ASSERT_TRUE(back.UnmarshalText(text).ok());
    // back began as all zeros, so equality shows that the bytes came through the text.
    EXPECT_EQ(back, u);

    auto [bin, st2] = u.MarshalBinary();
    ASSERT_TRUE(st2.ok());
    ASSERT_EQ(bin.len, 16);
    UUID back2;
    ASSERT_TRUE(back2.UnmarshalBinary(bin).ok());
    EXPECT_EQ(back2, u);

    std::uint8_t two[2] = {1, 2};
    auto bad = back2.UnmarshalBinary(Bytes{two, 2, 2});
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().message(), "invalid UUID (got 2 bytes)");
    EXPECT_EQ(back2, u);  // unchanged on error

    // Two characters match no accepted length, so parse fails before back is assigned and it must
    // still equal u.
    std::uint8_t junk[] = {'x', 'y'};
    ASSERT_FALSE(back.UnmarshalText(Bytes{junk, 2, 2}).ok());
    EXPECT_EQ(back, u);
}

}  // namespace
}  // namespace corvane::symbols::uuid
