// Package-level variables' cells stay alive across collections even when no
// compiled code refers to them (GlobalValues reads them after the run).
#include <gtest/gtest.h>

#include <cstring>

#include "interp/compile/compiler.h"
#include "interp/runtime/heap.h"
#include "interp/syntax/parser.h"

namespace goi::compile {
namespace {

// Word i of the cell holds kPattern + i. Since churn writes only 0xee bytes, a reused cell cannot
// still match.
constexpr std::uint64_t kPattern = 0x5a5a'1234'5678'a5a5ULL;

// The cell's address is handled only in this call's frame, which has returned before the first
// collection. Inlined, a copy could linger in the test's own frame.
[[gnu::noinline]] void fill_cell(Compiler& c, const types::Package* p, const char* name) {
    for (const GlobalValue& g : c.globals(p))
        if (g.name == name) {
            auto* w = static_cast<std::uint64_t*>(g.addr);
            for (int i = 0; i < 4; ++i) w[i] = kPattern + i;
        }
}

// A name that is not found counts as failure, so a missing variable cannot pass the test.
[[gnu::noinline]] bool cell_intact(Compiler& c, const types::Package* p, const char* name) {
    for (const GlobalValue& g : c.globals(p))
        if (g.name == name) {
            auto* w = static_cast<const std::uint64_t*>(g.addr);
            for (int i = 0; i < 4; ++i)
                if (w[i] != kPattern + i) return false;
            return true;
        }
    return false;
}

// Allocations of the cell's size that would reuse a freed cell.
[[gnu::noinline]] void churn() {
    for (int i = 0; i < 20000; ++i) std::memset(go::alloc(32), 0xee, 32);
}

TEST(Globals, CellsOfUnusedVariablesSurviveCollections) {
    go::heap_init();
    syntax::Arena arena;
    syntax::Diagnostics diags;
    syntax::File* f = syntax::parse_file(arena, "g.go", "package main\nvar Unused [4]uint64\nfunc main() {}\n", diags);
    types::TypeContext ctx;
    types::CheckOptions opts;
    types::Checker checker(ctx, opts);
    types::Info info;
    types::Package* main = checker.check_files("main", {f}, &info, diags);
    ASSERT_TRUE(diags.empty());
    Compiler comp(ctx, checker);
    ASSERT_TRUE(comp.compile_main(main, &info).ok());
    fill_cell(comp, main, "Unused");
    std::uint64_t before = go::collections();
    for (int i = 0; i < 3; ++i) {
        // Collecting comes before churning: a wrongly freed cell must be on offer before the
        // 32-byte allocations can overwrite it.
        go::collect();
        churn();
    }
    // Without this check the test would also pass if no collection had run, which would prove
    // nothing about survival.
    EXPECT_GT(go::collections(), before);
    EXPECT_TRUE(cell_intact(comp, main, "Unused"));
}

}  // namespace
}  // namespace goi::compile
