// The Go types of the Scan family as the table gives them: the functions,
// and ScanState's method set, which script Scan methods must match.
#include <gtest/gtest.h>

#include "interp/stdlib/register.h"

namespace goi::stdlib {
namespace {

const bind::Symbol& symbol(const char* path, const char* name) {
    const bind::SymbolTable::Package* p = standard_symbols().find(path);
    EXPECT_NE(p, nullptr) << path;
    auto it = p->symbols.find(name);
    EXPECT_NE(it, p->symbols.end()) << path << "." << name;
    return it->second;
}

TEST(ScanBinding, FunctionsHaveGoTypes) {
    EXPECT_EQ(symbol("fmt", "Sscanf").type->string(), "func(string, string, ...interface {}) (int, error)");
    EXPECT_EQ(symbol("fmt", "Fscanln").type->string(), "func(io.Reader, ...interface {}) (int, error)");
    EXPECT_EQ(symbol("fmt", "Scan").type->string(), "func(...interface {}) (int, error)");
}

TEST(ScanBinding, ScanStateIsAnInterfaceOfSixMethods) {
    const bind::TypeDesc* st = symbol("fmt", "ScanState").type;
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(symbol("fmt", "Scanner").type->string(), "fmt.Scanner");
    std::string names;
    const bind::TypeDesc* iface = st->underlying ? st->underlying : st;
    for (const auto& m : iface->methods) names += m.name + " ";
    EXPECT_EQ(names, "Read ReadRune SkipSpace Token UnreadRune Width ");
}

}  // namespace
}  // namespace goi::stdlib
