// The checker against small Go programs in testdata/check: each line whose
// comment holds ERROR "regexp" must get an error matching the regexp (one
// per ERROR), and every other line none. Wording follows the current Go
// compiler; positions are "file:line:col".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "interp/syntax/parser.h"
#include "interp/types/checker.h"

namespace goi::types {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Expected error patterns per line.
std::map<int, std::vector<std::string>> expectations(const std::string& src) {
    std::map<int, std::vector<std::string>> out;
    std::istringstream in(src);
    std::string line;
    int n = 0;
    // The group takes plain characters or a backslash with the character after it, so an escaped
    // quote does not end the pattern early.
    std::regex re(R"re(ERROR "((?:[^"\\]|\\.)*)")re");
    while (std::getline(in, line)) {
        n++;
        // The marker must open the comment, after one space. A line without it gets no entry in
        // the map, so any error reported there later counts as unexpected.
        auto c = line.find("// ERROR");
        if (c == std::string::npos) c = line.find("/* ERROR");
        if (c == std::string::npos) continue;
        std::string rest = line.substr(c);
        // The search covers the rest of the line, so ERROR "a" ERROR "b" gives two patterns. The
        // word is part of the regexp: in ERROR "a" "b" the second string is not picked up.
        for (std::sregex_iterator it(rest.begin(), rest.end(), re), end; it != end; ++it) {
            std::string pat = (*it)[1];
            std::string unesc;
            for (std::size_t i = 0; i < pat.size(); i++) {
                // Drops the backslash before a quote and keeps the others for the regexp: \"x\" \(
                // becomes "x" \(.
                if (pat[i] == '\\' && i + 1 < pat.size() && pat[i + 1] == '"') continue;
                unesc += pat[i];
            }
            out[n].push_back(unesc);
        }
    }
    return out;
}

struct Checked {
    std::vector<syntax::Diagnostic> diags;
};

// Parser and checker write to one diagnostics list, so syntax errors can be matched by ERROR
// comments just like type errors. The arena, context and info die on return; the list is all that
// leaves.
Checked check_source(const std::string& name, const std::string& src) {
    syntax::Arena arena;
    syntax::Diagnostics diags;
    syntax::File* f = syntax::parse_file(arena, name, src, diags);
    TypeContext ctx;
    CheckOptions opts;
    opts.package_root = std::string(CORVANE_SOURCE_DIR) + "/interp/types/testdata/root";
    opts.require_function_bodies = true;  // as for scripts
    Checker checker(ctx, opts);
    Info info;
    checker.check_files("main", {f}, &info, diags);
    return Checked{diags.list()};
}

TEST(Checker, ErrorComments) {
    fs::path dir = fs::path(CORVANE_SOURCE_DIR) / "interp/types/testdata/check";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".go") files.push_back(e.path());
    // Directory iteration has no specified order; sorting makes failures come out in the same
    // order on every run.
    std::sort(files.begin(), files.end());
    // With no files the loop below would check nothing and the test would pass.
    ASSERT_FALSE(files.empty());
    for (const fs::path& p : files) {
        SCOPED_TRACE(p.filename().string());
        std::string src = read(p);
        auto want = expectations(src);
        Checked got = check_source(p.filename().string(), src);
        // Setting this variable, to whatever value, prints the diagnostics as well; the checks
        // still run.
        if (std::getenv("GOI_CHECK_DUMP"))
            for (const auto& d : got.diags) std::fprintf(stderr, "%s\n", d.text().c_str());
        std::map<int, std::vector<std::string>> have;
        for (const auto& d : got.diags) have[static_cast<int>(d.pos.line)].push_back(d.message);
        for (auto& [line, pats] : want) {
            // Indexing creates an empty list for a line without diagnostics, so its patterns fail
            // below with nothing after "got:".
            auto& msgs = have[line];
            for (const std::string& pat : pats) {
                std::regex re(pat);
                auto it = std::find_if(msgs.begin(), msgs.end(), [&](const std::string& m) { return std::regex_search(m, re); });
                if (it == msgs.end()) {
                    std::string all;
                    for (auto& m : msgs) all += "\n    " + m;
                    ADD_FAILURE() << p.filename().string() << ":" << line << ": no error matching \"" << pat << "\"; got:" << all;
                } else {
                    // A matched message is used up, so two ERROR patterns on a line need two
                    // diagnostics even when one message would fit both. What remains in the map is
                    // what nobody expected.
                    msgs.erase(it);
                }
            }
        }
        for (auto& [line, msgs] : have)
            for (const std::string& m : msgs)
                ADD_FAILURE() << p.filename().string() << ":" << line << ": unexpected error: " << m;
    }
}

// The recorded types and values the compiler reads.
TEST(Checker, RecordsTypesAndValues) {
    // big is 2^100, too large for any Go integer type, so it must stay exact as an untyped
    // constant; small is 2^100 >> 98 = 2^2 = 4, which fits int8.
    std::string src = R"(package main

const big = 1 << 100
const small = big >> 98
var x int8 = small
var f = 1.5
var u uint64 = 1 << s
var s = 3

func main() { _ = x; _ = f; _ = u }
)";
    syntax::Arena arena;
    syntax::Diagnostics diags;
    syntax::File* file = syntax::parse_file(arena, "t.go", src, diags);
    TypeContext ctx;
    Checker checker(ctx, CheckOptions{});
    Info info;
    Package* pkg = checker.check_files("main", {file}, &info, diags);
    // The checks below index into declarations and recorded types, which makes sense only after an
    // error-free run.
    ASSERT_TRUE(diags.empty()) << diags.text();
    // var x int8 = small: the constant operand is recorded as int8 4.
    auto* xd = syntax::as<syntax::VarDecl>(file->decls[2]);
    ASSERT_NE(xd, nullptr);
    const TypeAndValue& tv = info.types.at(xd->values[0]);
    EXPECT_EQ(tv.mode, Mode::Constant);
    // Types are compared by address, which works because the context holds one object per basic
    // kind.
    EXPECT_EQ(tv.type, ctx.basic(BasicKind::Int8));
    EXPECT_EQ(tv.value.int64_val(), 4);
    // var f = 1.5 gets float64.
    Object* f = pkg->scope()->lookup_local("f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->type(), ctx.basic(BasicKind::Float64));
    // 1 << s in a uint64 context: the shifted 1 is uint64.
    auto* ud = syntax::as<syntax::VarDecl>(file->decls[4]);
    auto* shl = syntax::as<syntax::BinaryExpr>(ud->values[0]);
    ASSERT_NE(shl, nullptr);
    EXPECT_EQ(info.type_of(shl), ctx.basic(BasicKind::Uint64));
    EXPECT_EQ(info.type_of(shl->x), ctx.basic(BasicKind::Uint64));
    // Initialisation order: s before u although declared after it.
    std::vector<std::string> order;
    // x and f depend on no variable and keep their source order. u reads s in its shift count, so
    // s must come first.
    for (const auto& ini : pkg->init_order())
        for (Var* v : ini.lhs) order.push_back(std::string(v->name()));
    EXPECT_EQ(order, (std::vector<std::string>{"x", "f", "s", "u"}));
}

}  // namespace
}  // namespace goi::types
