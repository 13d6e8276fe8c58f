// Literal parsing, printed forms and conversions of constant values. Expected
// texts are what Go prints for the same constants in its messages.
#include "interp/constant/value.h"

#include <gtest/gtest.h>

#include <cmath>

namespace goi::constant {
namespace {

// The malformed-literal test uses this struct too. There shown stays empty and is not read.
struct LiteralCase {
    const char* lit;
    LiteralKind kind;
    const char* shown;  // Value::to_string
};

// A leading 0 is octal for an Int, so 017 is 15, but an imaginary literal made of decimal digits
// stays decimal, so 0123i is 123i. A hexadecimal float scales by a power of two: 0x1.8p1 is 1.5 *
// 2 = 3. For 5e-324 the expected text is that of the nearest double, 4.94066e-324, not of the
// decimal as written.
TEST(ConstantValue, LiteralsPrintLikeGo) {
    const LiteralCase cases[] = {
        {"1e1000", LiteralKind::Float, "1e+1000"},
        {"0.1", LiteralKind::Float, "0.1"},
        {"3.14159265358979", LiteralKind::Float, "3.14159"},
        {"1e-7", LiteralKind::Float, "1e-07"},
        {"1000000.5", LiteralKind::Float, "1.0000005e+06"},  // non-integral keeps its digits
        {"1e6", LiteralKind::Float, "1e+06"},
        {"123456789.0", LiteralKind::Float, "1.23457e+08"},
        {"1e-1000", LiteralKind::Float, "1e-1000"},
        {"0x1p-2", LiteralKind::Float, "0.25"},
        {"0x1.8p1", LiteralKind::Float, "3"},
        {"0x_FF", LiteralKind::Int, "255"},
        {"0o17", LiteralKind::Int, "15"},
        {"017", LiteralKind::Int, "15"},
        {"0", LiteralKind::Int, "0"},
        {"0b101", LiteralKind::Int, "5"},
        {"123456789012345678901234567890", LiteralKind::Int, "123456789012345678901234567890"},
        {"2i", LiteralKind::Imag, "(0 + 2i)"},
        {"0123i", LiteralKind::Imag, "(0 + 123i)"},
        {"1.5e3i", LiteralKind::Imag, "(0 + 1500i)"},
        {"0x10i", LiteralKind::Imag, "(0 + 16i)"},
        {"1e100000", LiteralKind::Float, "1e+100000"},
        {"2.5e-100000", LiteralKind::Float, "2.5e-100000"},
        {"1_000.5", LiteralKind::Float, "1000.5"},
        {"1.0", LiteralKind::Float, "1"},
        {".5", LiteralKind::Float, "0.5"},
        {"1e5", LiteralKind::Float, "100000"},
        {"5e-324", LiteralKind::Float, "4.94066e-324"},
    };
    for (const auto& c : cases) {
        Value v = Value::from_literal(c.lit, c.kind);
        // EXPECT_EQ lets the loop go on after a failure, so the streamed literal is what tells the
        // failing cases apart.
        EXPECT_EQ(v.to_string(), c.shown) << c.lit;
    }
}

// Each text breaks one rule: a prefix without digits, a digit outside the base (08, 0b2), an
// exponent without digits, a hexadecimal float without its mandatory p exponent, a second decimal
// point, and an imaginary literal without the i.
TEST(ConstantValue, MalformedLiteralsAreUnknown) {
    const LiteralCase cases[] = {
        {"0x", LiteralKind::Int, ""},   {"08", LiteralKind::Int, ""},
        {"0b2", LiteralKind::Int, ""},  {"1e", LiteralKind::Float, ""},
        {"0x1.8", LiteralKind::Float, ""}, {"1.2.3", LiteralKind::Float, ""},
        {"12", LiteralKind::Imag, ""},
    };
    for (const auto& c : cases) EXPECT_TRUE(Value::from_literal(c.lit, c.kind).is_unknown()) << c.lit;
}

TEST(ConstantValue, StringsQuoteAndCut) {
    // The control byte 0x01 is escaped, the valid two-byte sequence c3 a9 is copied as it is, and
    // the lone 0xff, which is not UTF-8, becomes the four characters \xff.
    EXPECT_EQ(Value::make_string("hello\n\"x\"\x01\xc3\xa9\xff").to_string(),
              "\"hello\\n\\\"x\\\"\\x01\xc3\xa9\\xff\"");
    std::string longs(100, 'a');
    // The limit of 72 counts the quotes. 100 letters would take 102 characters, so the result is
    // the opening quote, 68 letters and three dots (1 + 68 + 3 = 72), with no closing quote.
    EXPECT_EQ(Value::make_string(longs).to_string(), "\"" + std::string(68, 'a') + "...");
    // 70 letters and two quotes make exactly 72, the longest form that is not cut.
    EXPECT_EQ(Value::make_string(std::string(70, 'b')).to_string(), "\"" + std::string(70, 'b') + "\"");
}

TEST(ConstantValue, ExactForms) {
    // Quo on two Ints does not truncate. The quotient stays the rational 1/3, which the short form
    // rounds and the exact form shows in full.
    Value third = binary_op(Value::make_int64(1), Op::Quo, Value::make_int64(3));
    EXPECT_EQ(third.kind(), Kind::Float);
    EXPECT_EQ(third.to_string(), "0.333333");
    EXPECT_EQ(third.exact_string(), "1/3");
    EXPECT_EQ(Value::make_bool(true).to_string(), "true");
    EXPECT_EQ(Value().to_string(), "unknown");
}

TEST(ConstantValue, Accessors) {
    EXPECT_EQ(Value::make_uint64(UINT64_MAX).uint64_val(), UINT64_MAX);
    EXPECT_FALSE(Value::make_uint64(UINT64_MAX).int64_val().has_value());
    EXPECT_EQ(Value::make_uint64(UINT64_MAX).to_string(), "18446744073709551615");
    EXPECT_EQ(Value::make_int64(-1).uint64_val(), std::nullopt);
    EXPECT_EQ(Value::make_int_text("-0x10").int64_val(), -16);
    // The literal is held as exactly 1/10, and rounding that to a double must give the same bits
    // as the C++ literal.
    EXPECT_EQ(Value::from_literal("0.1", LiteralKind::Float).float64_val(), 0.1);
    EXPECT_TRUE(std::isinf(Value::from_literal("1e1000", LiteralKind::Float).float64_val()));
    EXPECT_EQ(Value::from_literal("1e-1000", LiteralKind::Float).float64_val(), 0.0);
    EXPECT_EQ(Value::make_float64(0.5).exact_string(), "1/2");
    EXPECT_TRUE(Value::make_float64(INFINITY).is_unknown());
    EXPECT_EQ(Value::make_int64(255).bit_len(), 8u);
    // 1 << 600 is a one followed by 600 zero bits, hence 601 bits.
    EXPECT_EQ(shift(Value::make_int64(1), Op::Shl, 600).bit_len(), 601u);
}

TEST(ConstantValue, Conversions) {
    Value two = Value::from_literal("2.0", LiteralKind::Float);
    EXPECT_EQ(to_int(two).int64_val(), 2);
    EXPECT_TRUE(to_int(Value::from_literal("2.5", LiteralKind::Float)).is_unknown());
    // Truncation goes toward zero, so -2.5 gives -2, where rounding down would give -3.
    EXPECT_EQ(truncate(unary_op(Op::Sub, Value::from_literal("2.5", LiteralKind::Float))).int64_val(), -2);
    Value c = Value::make_complex(Value::make_int64(3), Value::make_int64(0));
    // A Complex converts to Int when its imaginary part is zero. 1i below fails because its
    // imaginary part is not.
    EXPECT_EQ(to_int(c).int64_val(), 3);
    EXPECT_TRUE(to_float(Value::from_literal("1i", LiteralKind::Imag)).is_unknown());
    // A quotient of huge floats that is an integer up to rounding.
    Value q = binary_op(Value::from_literal("1e5000", LiteralKind::Float), Op::Quo,
                        Value::from_literal("1e4990", LiteralKind::Float));
    EXPECT_EQ(q.to_string(), "1e+10");
    EXPECT_EQ(to_int(q).to_string(), "10000000000");
}

}  // namespace
}  // namespace goi::constant
