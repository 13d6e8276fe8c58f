// Build constraint tests: evaluation against tag sets, canonical text and
// the error texts of Go's go/build/constraint package.
#include "interp/syntax/constraint.h"

#include <gtest/gtest.h>

#include <set>

namespace goi::syntax {
namespace {

// Checks build constraints from both sides: lines that must parse are evaluated and printed back,
// and lines that must fail are compared with their exact error text. Both tests walk a table of
// cases and put the input line in the failure message, so a broken case can be found at once.
TEST(BuildConstraint, Evaluates) {
    struct Case {
        const char* line;
        bool linux_amd64;  // with the default tags
        // Here the expected text equals the input after the prefix and one blank, so lost or added
        // parentheses show up.
        const char* text;
    } cases[] = {
        {"//go:build linux", true, "linux"},
        {"//go:build !linux", false, "!linux"},
        {"//go:build linux && amd64", true, "linux && amd64"},
        {"//go:build windows || darwin", false, "windows || darwin"},
        {"//go:build (linux || darwin) && !cgo", true, "(linux || darwin) && !cgo"},
        {"//go:build linux && (arm64 || 386)", false, "linux && (arm64 || 386)"},
        {"//go:build go1.18 && !go1.30", true, "go1.18 && !go1.30"},
        {"//go:build ignore", false, "ignore"},
        {"//go:build a || b && c", false, "a || b && c"},
        {"//go:build\tunix", true, "unix"},
    };
    for (const auto& c : cases) {
        auto r = BuildConstraint::parse(c.line);
        // ASSERT stops the test here because the checks below read r.value(), which needs a
        // successful parse.
        ASSERT_TRUE(r.ok()) << c.line << ": " << r.error().message();
        EXPECT_EQ(r.value().eval(default_build_tag), c.linux_amd64) << c.line;
        EXPECT_EQ(r.value().text(), c.text) << c.line;
    }
    // Any tag predicate works.
    std::set<std::string_view> tags{"custom"};
    // The set holds only "custom", so !linux is true here although it is false under
    // default_build_tag. This shows that eval() relies on the predicate alone.
    auto r = BuildConstraint::parse("//go:build custom && !linux");
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value().eval([&](std::string_view t) { return tags.count(t) > 0; }));
}

TEST(BuildConstraint, Errors) {
    struct Case {
        const char* line;
        const char* err;
    } cases[] = {
        {"//go:build", "unexpected end of expression"},
        {"//go:build linux &&", "unexpected end of expression"},
        {"//go:build (linux", "missing close paren"},
        {"//go:build linux)", "unexpected token )"},
        {"//go:build !!linux", "double negation not allowed"},
        {"//go:build linux & amd64", "invalid syntax at &"},
        {"//go:buildlinux", "not a build constraint"},
        {"// +build linux", "not a build constraint"},
        {"//go:build a b", "unexpected token b"},
    };
    for (const auto& c : cases) {
        auto r = BuildConstraint::parse(c.line);
        // A line that parses has no error to compare, so the test stops before reading it.
        ASSERT_FALSE(r.ok()) << c.line;
        EXPECT_EQ(r.error().message(), c.err) << c.line;
    }
    // Deep nesting is refused, not a stack overflow.
    std::string deep = "//go:build " + std::string(100000, '(') + "a";
    // The parser gives up at the 101st parenthesis, long before the missing close could matter.
    // Only the failure is checked, not its wording.
    EXPECT_FALSE(BuildConstraint::parse(deep).ok());
}

}  // namespace
}  // namespace goi::syntax
