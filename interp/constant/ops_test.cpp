// Constant operators, shifts, comparisons and representability.
#include <gtest/gtest.h>

#include "interp/constant/rep.h"
#include "interp/constant/value.h"

namespace goi::constant {
namespace {

Value I(std::int64_t v) { return Value::make_int64(v); }
Value F(const char* lit) { return Value::from_literal(lit, LiteralKind::Float); }
Value Big(const char* text) { return Value::make_int_text(text); }

// One row of the binary operator table. The result is checked through its printed form, which for
// Float values shows about six digits and hides smaller differences.
struct OpCase {
    Value x;
    Op op;
    Value y;
    const char* want;  // to_string of the result
};

// Most integer rows sit at the edge where int64 overflows, to check that the fast path hands over
// to GMP with the same rounding and sign rules.
TEST(ConstantOps, Arithmetic) {
    // The product 1e2000 needs 6644 bits, more than kMaxRatBits, so that row also covers the
    // switch from rational to big float and the printing of values outside the range of double.
    const OpCase cases[] = {
        {I(INT64_MAX), Op::Add, I(1), "9223372036854775808"},
        {I(INT64_MIN), Op::Sub, I(1), "-9223372036854775809"},
        {I(INT64_MIN), Op::QuoInt, I(-1), "9223372036854775808"},
        {I(INT64_MIN), Op::Rem, I(-1), "0"},
        {I(4294967296), Op::Mul, I(4294967296), "18446744073709551616"},
        {I(-7), Op::Rem, I(2), "-1"},
        {I(-7), Op::QuoInt, I(2), "-3"},
        {I(-7), Op::AndNot, I(2), "-7"},
        {I(-8), Op::And, I(12), "8"},
        {I(6), Op::Xor, I(3), "5"},
        {Big("18446744073709551616"), Op::Sub, I(1), "18446744073709551615"},
        {Big("-18446744073709551616"), Op::Or, I(1), "-18446744073709551615"},
        {I(7), Op::Quo, I(2), "3.5"},
        {F("0.1"), Op::Add, F("0.2"), "0.3"},
        {F("1e1000"), Op::Mul, F("1e1000"), "1e+2000"},
        {F("1e100000"), Op::Quo, F("1e99999"), "10"},
        {I(1), Op::Add, Value::from_literal("2i", LiteralKind::Imag), "(1 + 2i)"},
        {Value::from_literal("2i", LiteralKind::Imag), Op::Mul, Value::from_literal("2i", LiteralKind::Imag),
         "(-4 + 0i)"},
        {Value::make_complex(I(1), I(1)), Op::Quo, Value::make_complex(I(0), I(1)), "(1 + -1i)"},
        {Value::make_string("a"), Op::Add, Value::make_string("b"), "\"ab\""},
        {Value::make_bool(true), Op::LogicalAnd, Value::make_bool(false), "false"},
    };
    // The operator appears in the failure message as its enum number, because an Op has no printed
    // form here.
    for (const auto& c : cases)
        EXPECT_EQ(binary_op(c.x, c.op, c.y).to_string(), c.want)
            << c.x.to_string() << " op " << static_cast<int>(c.op) << " " << c.y.to_string();
}

// Division by zero is reported as an Unknown value, not as an exception. Each kind of arithmetic
// has its own zero check, so integers, rationals and complex numbers are tried in turn.
TEST(ConstantOps, DivisionByZeroIsUnknown) {
    EXPECT_TRUE(is_zero(I(0)));
    EXPECT_TRUE(is_zero(F("0.0")));
    EXPECT_TRUE(binary_op(I(1), Op::QuoInt, I(0)).is_unknown());
    EXPECT_TRUE(binary_op(I(1), Op::Rem, I(0)).is_unknown());
    EXPECT_TRUE(binary_op(F("1.5"), Op::Quo, I(0)).is_unknown());
    // The Int 0 is widened to 0+0i, and the sum of squares of the divisor is then zero.
    EXPECT_TRUE(binary_op(Value::make_complex(I(1), I(1)), Op::Quo, I(0)).is_unknown());
    // A default-constructed Value is Unknown, and an operator with such an operand stays Unknown.
    EXPECT_TRUE(binary_op(Value(), Op::Add, I(1)).is_unknown());
}

TEST(ConstantOps, UnaryAndShift) {
    // The third argument is the bit width of an unsigned type. The same operand without it gives
    // -6 on the next line.
    EXPECT_EQ(unary_op(Op::Not, I(5), 8).to_string(), "250");
    EXPECT_EQ(unary_op(Op::Not, I(5)).to_string(), "-6");
    // Width 64 needs a mask of 2^64 - 1, which is wider than int64, so the mask is built in GMP.
    EXPECT_EQ(unary_op(Op::Not, I(0), 64).to_string(), "18446744073709551615");
    EXPECT_EQ(unary_op(Op::Sub, I(INT64_MIN)).to_string(), "9223372036854775808");
    EXPECT_EQ(unary_op(Op::Sub, F("0.5")).to_string(), "-0.5");
    EXPECT_EQ(unary_op(Op::Not, Value::make_bool(true)).to_string(), "false");
    // Rounds toward minus infinity, unlike QuoInt, which gives -3 for -7 / 2.
    EXPECT_EQ(shift(I(-7), Op::Shr, 1).to_string(), "-4");
    EXPECT_EQ(shift(I(-7), Op::Shr, 100).to_string(), "-1");
    EXPECT_EQ(shift(I(1), Op::Shl, 100).to_string(), "1267650600228229401496703205376");
    // The product is 3 * 2^62, above INT64_MAX but below 2^64; it catches a shift that wraps into
    // the sign bit.
    EXPECT_EQ(shift(I(3), Op::Shl, 62).to_string(), "13835058055282163712");
    // 2^100 is a big Int and the shift back leaves 2, so the result has to return to inline form.
    EXPECT_EQ(shift(shift(I(1), Op::Shl, 100), Op::Shr, 99).to_string(), "2");
    EXPECT_TRUE(shift(F("1.5"), Op::Shl, 1).is_unknown());
}

TEST(ConstantOps, Comparisons) {
    EXPECT_TRUE(compare(I(1), Op::Eql, F("1.0")));
    // The two literals differ by 1e-20, while doubles near 0.1 lie about 1.4e-17 apart. The test
    // passes just because rationals are compared exactly.
    EXPECT_TRUE(compare(F("0.1"), Op::Lss, F("0.10000000000000000001")));
    EXPECT_TRUE(compare(Big("99999999999999999999"), Op::Gtr, I(INT64_MAX)));
    // Both values lie far outside the range of double, so a comparison through double would see
    // two infinities.
    EXPECT_TRUE(compare(F("1e100000"), Op::Gtr, F("1e99999")));
    EXPECT_TRUE(compare(I(2), Op::Eql, Value::make_complex(I(2), I(0))));
    EXPECT_TRUE(compare(Value::make_string("abc"), Op::Lss, Value::make_string("abd")));
    // Unknown is not equal even to itself.
    EXPECT_FALSE(compare(Value(), Op::Eql, Value()));
    EXPECT_TRUE(compare(Value::make_bool(false), Op::Neq, Value::make_bool(true)));
}

// One row of the representability table: a value, the target type and the expected verdict, with
// the printed rounded value where it matters.
struct FitCase {
    Value x;
    NumKind kind;
    Fit want;
    const char* rounded;  // nullptr when not checked
};

TEST(ConstantRepresent, Table) {
    // Integer rows pair the last value that fits with the first that does not. Float rows do the
    // same around the largest finite value, and tiny values are expected to round to 0 with
    // Fit::Ok instead of failing.
    const FitCase cases[] = {
        {I(127), NumKind::Int8, Fit::Ok, "127"},
        {I(128), NumKind::Int8, Fit::Overflows, nullptr},
        {I(-128), NumKind::Int8, Fit::Ok, "-128"},
        {I(300), NumKind::Int8, Fit::Overflows, nullptr},
        {I(255), NumKind::Uint8, Fit::Ok, "255"},
        {I(-1), NumKind::Uint64, Fit::Overflows, nullptr},
        {Big("18446744073709551615"), NumKind::Uint64, Fit::Ok, "18446744073709551615"},
        {Big("18446744073709551616"), NumKind::Uint64, Fit::Overflows, nullptr},
        {Big("9223372036854775808"), NumKind::Int64, Fit::Overflows, nullptr},
        {F("2.0"), NumKind::Int32, Fit::Ok, "2"},
        {F("2.5"), NumKind::Int32, Fit::Truncated, nullptr},
        {Value::from_literal("1i", LiteralKind::Imag), NumKind::Int32, Fit::NotRepresentable, nullptr},
        {F("1e1000"), NumKind::Float64, Fit::Overflows, nullptr},
        {F("1e300"), NumKind::Float32, Fit::Overflows, nullptr},
        {F("3.4028234663852886e38"), NumKind::Float32, Fit::Ok, "3.40282e+38"},
        {F("3.4028235677973366e38"), NumKind::Float32, Fit::Ok, "3.40282e+38"},  // just below half an ulp
        {F("340282356779733661637539395458142568448"), NumKind::Float32, Fit::Overflows, nullptr},  // tie: to 2^128
        {F("1e-1000"), NumKind::Float64, Fit::Ok, "0"},
        {F("0.1"), NumKind::Float32, Fit::Ok, "0.1"},
        {I(16777217), NumKind::Float32, Fit::Ok, "1.67772e+07"},
        {F("1.7976931348623157e308"), NumKind::Float64, Fit::Ok, "1.79769e+308"},
        {F("1.7976931348623159e308"), NumKind::Float64, Fit::Overflows, nullptr},
        {F("1e100000"), NumKind::Float64, Fit::Overflows, nullptr},
        {F("1e-100000"), NumKind::Float32, Fit::Ok, "0"},
        {F("1e1000"), NumKind::UntypedFloat, Fit::Ok, "1e+1000"},
        {Value::make_complex(F("1e300"), I(1)), NumKind::Complex64, Fit::Overflows, nullptr},
        {I(3), NumKind::Complex128, Fit::Ok, "(3 + 0i)"},
        {Value::make_string("x"), NumKind::Int8, Fit::NotRepresentable, nullptr},
    };
    for (const auto& c : cases) {
        // A fresh Value for each row keeps a result of an earlier row from satisfying the check
        // below.
        Value r;
        EXPECT_EQ(representable(c.x, c.kind, &r), c.want) << c.x.to_string() << " kind " << int(c.kind);
        if (c.rounded) {
            EXPECT_EQ(r.to_string(), c.rounded) << c.x.to_string();
        }
    }
    // float32 rounding is exact: 16777217 becomes 16777216.
    Value r;
    // 16777217 is 2^24 + 1, halfway between two float32 values, and the tie goes to the even
    // mantissa. The check uses exact_string because to_string would print 1.67772e+07 for both
    // neighbours.
    ASSERT_EQ(representable(I(16777217), NumKind::Float32, &r), Fit::Ok);
    EXPECT_EQ(r.exact_string(), "16777216");
    ASSERT_EQ(representable(F("0.1"), NumKind::Float32, &r), Fit::Ok);
    // The float literal widened to double is the exact float32 value, so this tells real float32
    // rounding from a plain double 0.1.
    EXPECT_EQ(r.float64_val(), static_cast<double>(0.1f));
    // Subnormal float64 rounding.
    ASSERT_EQ(representable(F("7e-324"), NumKind::Float64, &r), Fit::Ok);
    EXPECT_EQ(r.float64_val(), 5e-324);
}

}  // namespace
}  // namespace goi::constant

namespace goi::constant {
namespace {

// A long chain of concatenations keeps every intermediate value; the result
// must still be exact (intermediates share their parts).
TEST(ConstantOps, LongStringConcatenation) {
    std::string piece(100, 'x');
    Value acc = Value::make_string("start:");
    std::vector<Value> keep;
    // Each step adds 101 characters. The first two results, 107 and 208 long, are stored flat; the
    // third, at 309, passes the 256 limit and becomes a linked node.
    for (int i = 0; i < 5000; i++) {
        acc = binary_op(acc, Op::Add, Value::make_string(piece + std::to_string(i % 10)));
        keep.push_back(acc);
    }
    // Reading the text flattens the last node in one pass over some 5000 linked parts.
    const std::string& s = acc.string_val();
    EXPECT_EQ(s.size(), 6u + 5000u * 101u);
    EXPECT_EQ(s.substr(0, 7), "start:x");
    EXPECT_EQ(s.back(), '9');
    EXPECT_EQ(keep[0].string_val().size(), 107u);
    // keep[1] is a prefix of keep[2] and so sorts before it. The pair also mixes a flat string
    // with a linked one.
    EXPECT_TRUE(compare(keep[1], Op::Lss, keep[2]));
    // Dropping a chain of a million parts unlinks it without deep recursion.
    Value chain = Value::make_string(std::string(300, 'y'));
    // The start is already 300 characters long, so each step adds a node, and the finished chain
    // is a million nodes deep on its left side.
    for (int i = 0; i < 1000000; i++) chain = binary_op(chain, Op::Add, Value::make_string("z"));
    // Reads the stored length, so the chain is still unflattened when it is dropped.
    EXPECT_EQ(string_size(chain), 1000300u);
    chain = Value();
}

}  // namespace
}  // namespace goi::constant
