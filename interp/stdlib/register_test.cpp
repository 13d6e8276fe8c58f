// The standard-library table against Go's API: a sample of every package's
// symbols with the Go types the Go documentation gives them, so that a C++
// spelling that maps to the wrong Go type (int for int64, uint for uint64)
// or a missing symbol shows up here.
#include "interp/stdlib/register.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "interp/runtime/heap.h"
#include "interp/stdlib/exec/bind.h"

namespace goi::stdlib {
namespace {

TEST(StandardSymbols, GoTypesOfASample) {
    const bind::SymbolTable& t = standard_symbols();
    ASSERT_TRUE(t.check_keys().ok());
    struct Case {
        const char* path;
        const char* name;
        const char* type;
    } cases[] = {
        {"strings", "HasPrefix", "func(string, string) bool"},
        {"strings", "Map", "func(func(int32) int32, string) string"},
        {"strings", "Cut", "func(string, string) (string, string, bool)"},
        {"strings", "NewReplacer", "func(...string) *strings.Replacer"},
        {"strings", "NewReader", "func(string) *strings.Reader"},
        {"strings", "ToUpperSpecial", "func([]unicode.CaseRange, string) string"},
        {"bytes", "Fields", "func([]uint8) [][]uint8"},
        {"bytes", "NewBufferString", "func(string) *bytes.Buffer"},
        {"strconv", "ParseInt", "func(string, int, int) (int64, error)"},
        {"strconv", "ParseUint", "func(string, int, int) (uint64, error)"},
        {"strconv", "Atoi", "func(string) (int, error)"},
        {"strconv", "FormatInt", "func(int64, int) string"},
        {"strconv", "FormatFloat", "func(float64, uint8, int, int) string"},
        {"strconv", "UnquoteChar", "func(string, uint8) (int32, bool, string, error)"},
        {"strconv", "ParseComplex", "func(string, int) (complex128, error)"},
        {"strconv", "ErrSyntax", "error"},
        {"unicode", "Is", "func(*unicode.RangeTable, int32) bool"},
        {"unicode", "In", "func(int32, ...*unicode.RangeTable) bool"},
        {"unicode", "Upper", "*unicode.RangeTable"},
        {"unicode", "Categories", "map[string]*unicode.RangeTable"},
        {"unicode", "TurkishCase", "unicode.SpecialCase"},
        {"unicode/utf8", "DecodeRuneInString", "func(string) (int32, int)"},
        {"unicode/utf16", "Encode", "func([]int32) []uint16"},
        {"math", "Float64bits", "func(float64) uint64"},
        {"math", "Frexp", "func(float64) (float64, int)"},
        {"math/bits", "Mul64", "func(uint64, uint64) (uint64, uint64)"},
        {"math/bits", "LeadingZeros", "func(uint) int"},
        {"errors", "As", "func(error, interface {}) bool"},
        {"errors", "Join", "func(...error) error"},
        {"fmt", "Printf", "func(string, ...interface {}) (int, error)"},
        {"fmt", "Fprintln", "func(io.Writer, ...interface {}) (int, error)"},
        {"fmt", "Errorf", "func(string, ...interface {}) error"},
        {"io", "EOF", "error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + "." + c.name);
        const bind::SymbolTable::Package* p = t.find(c.path);
        ASSERT_NE(p, nullptr);
        auto it = p->symbols.find(c.name);
        ASSERT_NE(it, p->symbols.end());
        EXPECT_EQ(it->second.type->string(), c.type);
    }
}

TEST(StandardSymbols, ConstantsAreExactAndOfTheirKinds) {
    const bind::SymbolTable& t = standard_symbols();
    const auto& math = t.find("math")->symbols;
    // Untyped and exact: MaxUint64 does not fit an int64, Pi has more
    // digits than a float64.
    EXPECT_EQ(math.at("MaxUint64").type, nullptr);
    EXPECT_EQ(math.at("MaxUint64").value.to_string(), "18446744073709551615");
    EXPECT_EQ(math.at("MinInt64").value.to_string(), "-9223372036854775808");
    EXPECT_EQ(math.at("Pi").value.kind(), constant::Kind::Float);
    EXPECT_NE(math.at("Pi").value.exact_string(), constant::Value::make_float64(3.141592653589793).exact_string());
    EXPECT_EQ(math.at("SmallestNonzeroFloat64").value.float64_val(), 4.9406564584124654e-324);
    EXPECT_TRUE(t.find("unicode")->symbols.at("MaxRune").untyped_rune);
    EXPECT_EQ(t.find("unicode/utf8")->symbols.at("UTFMax").value.int64_val(), 4);
}

// Each package of the library, looked up first in a process of its own,
// fills just its group and the groups that group declares it needs: a need
// left out would make host code fill every group (or abort) instead.
TEST(StandardSymbols, EachPackageFillsOnlyWhatItNeeds) {
    const bind::LazyPackages& lib = standard_library();
    if (lib.filled_groups() != 0)
        GTEST_SKIP() << "needs a process in which no other test looked packages up (ctest runs each case alone)";
    for (const auto& [path, name] : lib.names()) {
        SCOPED_TRACE(path);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            go::heap_init();
            const bind::SymbolTable::Package* p = standard_symbols().find(path);
            bool ok = p && !p->symbols.empty() && lib.filled_groups() == lib.groups_needed(path);
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "filled more groups than declared, or crashed (status " << status << ")";
    }
    // os/exec's table over it, alone.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        go::heap_init();
        const bind::SymbolTable::Package* p = exec_symbols().find("os/exec");
        ::_exit(p && p->symbols.count("Command") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace goi::stdlib
