// Duration texts, recorded from Go's time.Duration.String().
#include "interp/runtime/duration.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace go {
namespace {

// Runs format_duration over a table that goes from zero through the sub-second units to both ends
// of the int64 range.
TEST(Duration, FormatsAsGo) {
    struct Case {
        std::int64_t ns;
        const char* text;
    };
    // Several rows sit just on either side of a unit change: 999 stays in ns while 1000 becomes
    // 1µs, and 59999999999 stays in seconds while 60000000000 becomes 1m0s. INT64_MIN has no
    // positive counterpart in int64, so plain negation would overflow.
    const Case cases[] = {
        {0, "0s"},
        {1, "1ns"},
        {999, "999ns"},
        {1000, "1µs"},
        {1500, "1.5µs"},
        {1001000, "1.001ms"},
        {999999999, "999.999999ms"},
        {1000000000, "1s"},
        {1500000000, "1.5s"},
        {123000000001, "2m3.000000001s"},
        {3600000000000, "1h0m0s"},
        {3661000000000, "1h1m1s"},
        {-1000, "-1µs"},
        {-1500000000, "-1.5s"},
        {INT64_MIN, "-2562047h47m16.854775808s"},
        {9223372036854775807, "2562047h47m16.854775807s"},
        {59999999999, "59.999999999s"},
        {60000000000, "1m0s"},
        {360000000000000, "100h0m0s"},
        {1100, "1.1µs"},
        {5000000, "5ms"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_duration(c.ns), c.text) << c.ns;
}

}  // namespace
}  // namespace go
