#include "pkg/symbols/symbols.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace corvane::symbols {
namespace {

TEST(Symbols, PackagesInOrderWithTheirSymbols) {
    const auto& t = init_symbols();
    EXPECT_EQ(&t, &Symbols());
    std::map<std::string, std::set<std::string>> want = {
        {"os/exec/exec", {"Command", "LookPath"}},
        {"corvane/tools/tools", {"AWS", "CloudFormation", "Docker", "Git", "SetLogger", "Terraform"}},
        {"github.com/google/uuid/uuid", {"New", "NewString"}},
        {"dario.cat/mergo/mergo", {"Merge", "WithOverride", "WithoutDereference"}},
    };
    ASSERT_EQ(t.packages().size(), want.size());
    for (const auto& [key, names] : want) {
        ASSERT_TRUE(t.packages().count(key)) << key;
        std::set<std::string> got;
        for (const auto& [name, sym] : t.packages().at(key).symbols) got.insert(name);
        EXPECT_EQ(got, names) << key;
    }
    const auto& tools = t.packages().at("corvane/tools/tools").symbols;
    EXPECT_EQ(tools.at("Docker").type->string(), "func() *tools.docker");
    EXPECT_EQ(tools.at("Git").type->string(), "func() *tools.g");
    EXPECT_EQ(tools.at("AWS").type->string(), "func() *tools.aws");
    EXPECT_EQ(tools.at("CloudFormation").type->string(), "func() *tools.cloudformation");
    EXPECT_EQ(tools.at("Terraform").type->string(), "func() *tools.terraform");
    EXPECT_EQ(tools.at("SetLogger").type->string(), "func(io.Writer)");
    EXPECT_EQ(t.packages().at("os/exec/exec").symbols.at("Command").type->string(),
              "func(string, ...string) *exec.Cmd");
}

}  // namespace
}  // namespace corvane::symbols
