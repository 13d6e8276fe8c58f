// The Go types of package regexp's API as the table gives them, for the
// parts golden programs run by the Go 1.19 toolchain cannot reach
// (MarshalText and UnmarshalText came later) and for the types other
// packages declare (io.RuneReader).
#include <gtest/gtest.h>

#include "interp/stdlib/register.h"

namespace goi::stdlib {
namespace {

// Finds a symbol by import path and name in the table scripts use, and returns a reference into
// that table, not a copy.
const bind::Symbol& symbol(const char* path, const char* name) {
    const bind::SymbolTable::Package* p = standard_symbols().find(path);
    EXPECT_NE(p, nullptr) << path;
    auto it = p->symbols.find(name);
    EXPECT_NE(it, p->symbols.end()) << path << "." << name;
    return it->second;
}

TEST(RegexpBinding, PackageFunctionsHaveGoTypes) {
    // Types are spelled as the descriptors print them: byte is an alias in Go, so []byte reads
    // []uint8. The last row is a constant, whose type must be the named ErrorCode and not string.
    struct Case {
        const char* path;
        const char* name;
        const char* type;
    } cases[] = {
        {"regexp", "Compile", "func(string) (*regexp.Regexp, error)"},
        {"regexp", "MustCompilePOSIX", "func(string) *regexp.Regexp"},
        {"regexp", "MatchReader", "func(string, io.RuneReader) (bool, error)"},
        {"regexp", "Match", "func(string, []uint8) (bool, error)"},
        {"regexp", "QuoteMeta", "func(string) string"},
        {"regexp/syntax", "ErrMissingParen", "syntax.ErrorCode"},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, as all rows share one check.
        SCOPED_TRACE(std::string(c.path) + "." + c.name);
        EXPECT_EQ(symbol(c.path, c.name).type->string(), c.type);
    }
}

TEST(RegexpBinding, RegexpMethodsHaveGoSignatures) {
    const bind::TypeDesc* re = symbol("regexp", "Regexp").type;
    // Fatal, because the loop below reads the descriptor's methods.
    ASSERT_NE(re, nullptr);
    // Signatures leave out the receiver. FindReaderSubmatchIndex also shows that the wrapper
    // struct appears under io's name.
    struct Case {
        const char* name;
        const char* signature;
    } cases[] = {
        {"MarshalText", "func() ([]uint8, error)"},
        {"UnmarshalText", "func([]uint8) error"},
        {"FindReaderSubmatchIndex", "func(io.RuneReader) []int"},
        {"FindAllSubmatch", "func([]uint8, int) [][][]uint8"},
        {"ReplaceAllFunc", "func([]uint8, func([]uint8) []uint8) []uint8"},
        {"Expand", "func([]uint8, []uint8, []uint8, []int) []uint8"},
        {"LiteralPrefix", "func() (string, bool)"},
        {"Copy", "func() *regexp.Regexp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Searches by name, so the test does not depend on the order in which methods were bound.
        const bind::MethodDesc* found = nullptr;
        for (const auto& m : re->methods)
            if (m.name == c.name) found = &m;
        // Ends the test at the first method that is absent, since the next check dereferences
        // found.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->signature->string(), c.signature);
    }
}

}  // namespace
}  // namespace goi::stdlib
