// The YAML package from Go scripts: each testdata/yaml/NAME.go runs through
// an interpreter with the standard library and the system table, and its
// output must be NAME.out, which the same program printed when built with
// Go and the real gopkg.in/yaml.v3. A few C++ checks cover the table entry.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "interp/interp.h"
#include "pkg/symbols/symbols.h"

namespace corvane::symbols {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kDir = fs::path(CORVANE_SOURCE_DIR) / "pkg/symbols/testdata/yaml";

// Bytes are read unchanged, with no newline translation. A file that cannot be opened reads as an
// empty string, so a missing .out file shows up as a difference in the comparison unless the
// script printed nothing.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Outcome {
    std::string out, error;
};

// A fresh interpreter for each call, so scripts share no state. Both streams append to the same
// string in the order they are written. The callbacks hold a reference to r, which is declared
// before the interpreter and so outlives it.
Outcome run(const std::string& src, bool import_all = false) {
    Outcome r;
    goi::InterpreterOptions o;
    o.stdout = [&r](std::string_view s) { r.out += s; };
    o.stderr = [&r](std::string_view s) { r.out += s; };
    auto in = goi::NewInterpreter(o);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(in->AddSymbols(goi::builtin_symbols()).ok());
    EXPECT_TRUE(in->AddSymbols(init_symbols()).ok());
    if (import_all) in->ImportAll();
    // The deadline is a point on the steady clock, 60 seconds ahead, so a change of the wall clock
    // cannot shorten or stretch it.
    r.error = in->EvalText(std::chrono::steady_clock::now() + 60s, src).error;
    return r;
}

class YamlScript : public ::testing::TestWithParam<std::string> {};

TEST_P(YamlScript, PrintsWhatGoPrints) {
    const fs::path go = kDir / (GetParam() + ".go");
    Outcome r = run(slurp(go));
    ASSERT_EQ(r.error, "") << r.out;
    EXPECT_EQ(r.out, slurp(kDir / (GetParam() + ".out")));
}

// Adding a .go file to the directory adds a test; nothing has to be registered here.
std::vector<std::string> programs() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(kDir))
        if (e.path().extension() == ".go") names.push_back(e.path().stem().string());
    // Directory iteration has no defined order, and sorting keeps the test order the same on every
    // machine.
    std::sort(names.begin(), names.end());
    return names;
}

// The file stem becomes part of the test name, so googletest accepts only letters, digits and
// underscores in it.
INSTANTIATE_TEST_SUITE_P(Programs, YamlScript, ::testing::ValuesIn(programs()),
                         [](const auto& info) { return info.param; });

TEST(YamlTable, TwentySevenSymbolsWithWrappers) {
    const auto& syms = init_symbols().packages().at("gopkg.in/yaml.v3/yaml").symbols;
    // The count covers the whole table, while the list below names 19 of the 27 symbols. A symbol
    // added to the binding has to change the count.
    EXPECT_EQ(syms.size(), 27u);
    for (const char* name :
         {"Marshal", "Unmarshal", "NewEncoder", "NewDecoder", "Decoder", "Encoder", "IsZeroer",
          "Kind", "Marshaler", "Node", "Style", "TypeError", "Unmarshaler", "DocumentNode",
          "AliasNode", "FlowStyle", "_IsZeroer", "_Marshaler", "_Unmarshaler"})
        EXPECT_EQ(syms.count(name), 1u) << name;
}

TEST(YamlTable, WrapperRecordsHaveTheirValueAndMethodFields) {
    const auto& syms = init_symbols().packages().at("gopkg.in/yaml.v3/yaml").symbols;
    struct Case {
        const char* symbol;
        const char* host_name;
        const char* field;
    };
    for (const Case& c :
         {Case{"_IsZeroer", "_gopkg_in_yaml_v3_IsZeroer", "WIsZero"},
          Case{"_Marshaler", "_gopkg_in_yaml_v3_Marshaler", "WMarshalYAML"},
          Case{"_Unmarshaler", "_gopkg_in_yaml_v3_Unmarshaler", "WUnmarshalYAML"}}) {
        const goi::bind::TypeDesc* t = syms.at(c.symbol).type;
        ASSERT_NE(t, nullptr) << c.symbol;
        EXPECT_EQ(t->name, c.host_name);
        const goi::bind::TypeDesc* u = t->underlying;
        ASSERT_NE(u, nullptr) << c.symbol;
        // Fatal, because the next lines index both fields.
        ASSERT_EQ(u->fields.size(), 2u) << c.symbol;
        EXPECT_EQ(u->fields[0].name, "IValue");
        EXPECT_EQ(u->fields[1].name, c.field);
        ASSERT_EQ(t->methods.size(), 1u) << c.symbol;
        // The field is the method's name with W in front: IsZero is held in WIsZero.
        EXPECT_EQ("W" + t->methods[0].name, c.field);
    }
    // WUnmarshalYAML takes a *Node and yields an error.
    const goi::bind::TypeDesc* sig = syms.at("_Unmarshaler").type->underlying->fields[1].type;
    ASSERT_EQ(sig->params.size(), 1u);
    // Compares descriptor addresses: the parameter must point to the very descriptor that the
    // table lists as Node, not to an equal one.
    EXPECT_EQ(sig->params[0]->elem, syms.at("Node").type);
    EXPECT_EQ(sig->results.size(), 1u);
}

TEST(YamlTable, ReachedOnlyThroughAnExplicitImport) {
    // "yaml.v3" is no identifier, so ImportAll binds no name to the package.
    Outcome bare = run("package main\n\nfunc main() { yaml.Marshal(1) }\n", true);
    EXPECT_NE(bare.error.find("yaml"), std::string::npos) << bare.error;
    // This script uses fmt without importing it, which works because ImportAll binds that name;
    // yaml still needs its import line.
    Outcome imported =
        run("package main\n\nimport \"gopkg.in/yaml.v3\"\n\nfunc main() {\n\tb, _ := "
            "yaml.Marshal(1)\n\tfmt.Print(string(b))\n}\n",
            true);
    EXPECT_EQ(imported.error, "");
    EXPECT_EQ(imported.out, "1\n");
}

TEST(YamlTable, PointerNodeTargetsAreDecodedAsRecords) {
    // Through a pointer, yaml.v3 fills a yaml.Node field by field.
    Outcome r = run(R"(package main

import (
	"fmt"

	"gopkg.in/yaml.v3"
)

func main() {
	var d struct{ P *yaml.Node }
	fmt.Println(yaml.Unmarshal([]byte("p: {kind: 8, value: x, line: 3}\n"), &d), d.P.Kind, d.P.Value, d.P.Line)
	fmt.Println(yaml.Unmarshal([]byte("p: hello\n"), &d))
}
)");
    // The script prints the decoding error instead of failing on it, so r.error is empty even
    // though the second Unmarshal reports one.
    ASSERT_EQ(r.error, "") << r.out;
    EXPECT_EQ(r.out,
              "<nil> 8 x 3\nyaml: unmarshal errors:\n  line 1: cannot unmarshal !!str `hello` into "
              "yaml.Node\n");
}

}  // namespace
}  // namespace corvane::symbols
