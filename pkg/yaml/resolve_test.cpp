// Resolution of plain scalars.
#include "pkg/yaml/resolve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::yaml {
namespace {

TEST(ResolvePlain, Kinds) {
    struct Case {
        const char* text;
        PlainKind kind;
    };
    // Overflow and bad digits end differently by base: 019 is no octal number but still reads as
    // the float 19, and a decimal below int64 becomes a float, while a hexadecimal number of 65
    // bits has no float form and stays a text.
    const Case cases[] = {
        {"", PlainKind::Null},
        {"~", PlainKind::Null},
        {"null", PlainKind::Null},
        {"nULL", PlainKind::String},
        {"True", PlainKind::Bool},
        {"tRUE", PlainKind::String},
        {"yes", PlainKind::String},
        {"0", PlainKind::Int},
        {"-0", PlainKind::Int},
        {"+12", PlainKind::Int},
        {"0x1f", PlainKind::Int},
        {"0X1F", PlainKind::Int},
        {"0x", PlainKind::String},
        {"0xG", PlainKind::String},
        {"017", PlainKind::Int},
        {"019", PlainKind::Float},
        {"0b-101", PlainKind::Int},
        {"1__0", PlainKind::Int},
        {"9223372036854775808", PlainKind::Int},
        {"0x1ffffffffffffffff", PlainKind::String},
        {"-9223372036854775809", PlainKind::Float},
        {"1.", PlainKind::Float},
        {"-.5e-3", PlainKind::Float},
        {".e1", PlainKind::String},
        {".", PlainKind::String},
        {".5_0", PlainKind::Float},
        {".5__0", PlainKind::String},
        {"._5", PlainKind::String},
        {".5_", PlainKind::String},
        {"+.INF", PlainKind::Float},
        {"-.nan", PlainKind::String},
        {"1e", PlainKind::String},
        {"2024-02-29", PlainKind::Timestamp},
        {"2023-02-29", PlainKind::String},
        {"2024-13-01", PlainKind::String},
        {"2024-1-2T3:4:5Z", PlainKind::Timestamp},
        {"2024-01-02T03:04:05", PlainKind::String},
        {"2024-01-02T24:00:00Z", PlainKind::String},
        {"2024-01-02T03:04:05,25-07:30", PlainKind::Timestamp},
        {"2024-01-02  03:04:05.1", PlainKind::Timestamp},
        {"2024-01-02 03:04:05.123456789", PlainKind::Timestamp},
        {"2024-01-02 03:04:05.1234567890", PlainKind::String},
        {"20240-01-02", PlainKind::String},
        {"<<", PlainKind::Merge},
        {"-", PlainKind::String},
        {"1:30", PlainKind::String},
    };
    for (const Case& c : cases) EXPECT_EQ(resolve_plain(c.text), c.kind) << c.text;
}

TEST(ResolvePlain, OldFormsAreQuoted) {
    EXPECT_TRUE(is_base60_float("1:30"));
    // Underscores are accepted in the leading part, 59 is the largest middle part, and the last
    // part may carry a fraction.
    EXPECT_TRUE(is_base60_float("+1_0:59:0.5"));
    EXPECT_FALSE(is_base60_float("1:60"));
    EXPECT_FALSE(is_base60_float("a:30"));
    EXPECT_FALSE(is_base60_float("1:"));
    EXPECT_TRUE(is_old_bool("ON"));
    EXPECT_FALSE(is_old_bool("oN"));
    EXPECT_FALSE(plain_keeps_text("off"));
    // A text that merely starts with an old truth word stays plain, so the match must cover the
    // whole scalar.
    EXPECT_TRUE(plain_keeps_text("offset"));
}

}  // namespace
}  // namespace corvane::yaml

namespace corvane::yaml {
namespace {

TEST(ResolvePlain, Values) {
    // One value serves every case, so each check reads just the field that the asserted kind
    // fills.
    PlainValue v;
    ASSERT_EQ(resolve_plain("0x1F", &v), PlainKind::Int);
    EXPECT_EQ(v.i, 31);
    ASSERT_EQ(resolve_plain("017", &v), PlainKind::Int);
    EXPECT_EQ(v.i, 15);
    ASSERT_EQ(resolve_plain("-0b101", &v), PlainKind::Int);
    EXPECT_EQ(v.i, -5);
    ASSERT_EQ(resolve_plain("1_000", &v), PlainKind::Int);
    EXPECT_EQ(v.i, 1000);
    ASSERT_EQ(resolve_plain("-9223372036854775808", &v), PlainKind::Int);
    EXPECT_EQ(v.i, INT64_MIN);
    ASSERT_EQ(resolve_plain("18446744073709551615", &v), PlainKind::Int);
    EXPECT_TRUE(v.is_unsigned);
    EXPECT_EQ(v.u, UINT64_MAX);
    // Twenty nines exceed UINT64_MAX, so the integer turns into the nearest double, which equals
    // 1e20.
    ASSERT_EQ(resolve_plain("99999999999999999999", &v), PlainKind::Float);
    EXPECT_EQ(v.f, 1e20);
    ASSERT_EQ(resolve_plain("1_0.5", &v), PlainKind::Float);
    EXPECT_EQ(v.f, 10.5);
    ASSERT_EQ(resolve_plain("-.inf", &v), PlainKind::Float);
    EXPECT_TRUE(v.f < 0 && std::isinf(v.f));
    ASSERT_EQ(resolve_plain("TRUE", &v), PlainKind::Bool);
    EXPECT_TRUE(v.b);
}

}  // namespace
}  // namespace corvane::yaml
