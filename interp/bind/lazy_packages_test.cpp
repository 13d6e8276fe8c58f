// Lazily filled libraries: groups filled on first lookup with what they
// need, and symbol tables that keep the merge rules over such libraries.
#include "interp/bind/lazy_packages.h"

#include <gtest/gtest.h>

#include "interp/bind/package.h"

namespace goi::bind {
namespace {

// The null type makes this an untyped string constant, so a symbol's text is enough to tell which
// table layer it came from.
Symbol constant_named(const char* text) {
    return Symbol::constant(nullptr, constant::Value::make_string(text));
}

// Goes through find, so on a table with a lazy library this call itself triggers the fill. A
// missing package or symbol comes back as marker text, which an EXPECT_EQ then prints instead of
// crashing on a null pointer.
std::string value_of(const SymbolTable& t, const char* path, const char* name) {
    const SymbolTable::Package* p = t.find(path);
    if (!p) return "<no package>";
    auto it = p->symbols.find(name);
    if (it == p->symbols.end()) return "<no symbol>";
    return it->second.value.string_val();
}

// Fill is a plain function pointer and carries no context, so the fills below can report only
// through globals. SetUp resets both before each fixture test.
int g_fills = 0;
std::vector<std::string> g_order;

void fill_base(SymbolTable& t) {
    ++g_fills;
    g_order.push_back("base");
    t.add("base/base", "Name", constant_named("base"));
}

void fill_user(SymbolTable& t) {
    ++g_fills;
    g_order.push_back("user");
    t.add("user/one/one", "Name", constant_named("one"));
    t.add("user/two/two", "Name", constant_named("two"));
}

void fill_other(SymbolTable& t) {
    ++g_fills;
    g_order.push_back("other");
    t.add("other/other", "Name", constant_named("other"));
}

class LazyPackagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_fills = 0;
        g_order.clear();
        // The number returned here must exist before the next call can list it as a need.
        base = lib.group({"base/base"}, &fill_base);
        user = lib.group({"user/one/one", "user/two/two"}, &fill_user, {base});
        lib.group({"other/other"}, &fill_other);
    }
    LazyPackages lib;
    int base = 0, user = 0;
};

TEST_F(LazyPackagesTest, FillsAGroupOnFirstLookupAfterWhatItNeeds) {
    SymbolTable t;
    t.add_lazy(lib);
    EXPECT_EQ(g_fills, 0);
    // Three groups declare four packages, because the user group provides two.
    EXPECT_EQ(t.package_names().size(), 4u);  // names without filling
    EXPECT_EQ(g_fills, 0);

    // The lookup uses the import path, which is the key without its last part: "user/two/two" is
    // found as "user/two".
    EXPECT_EQ(value_of(t, "user/two", "Name"), "two");
    EXPECT_EQ(g_order, (std::vector<std::string>{"base", "user"}));
    EXPECT_EQ(value_of(t, "user/one", "Name"), "one");  // same group: filled once
    EXPECT_EQ(g_fills, 2);
    EXPECT_FALSE(lib.filled("other"));
    EXPECT_EQ(t.find("missing"), nullptr);
    // Counts the user group and base, although both are already filled by now.
    EXPECT_EQ(lib.groups_needed("user/one"), 2);

    EXPECT_EQ(t.packages().size(), 4u);  // every package: fills the rest
    EXPECT_TRUE(lib.filled("other"));
    EXPECT_EQ(g_fills, 3);
}

TEST_F(LazyPackagesTest, LaterSymbolsWinOverALibrary) {
    // Added after the library: a table's own packages lie above it.
    SymbolTable mine;
    mine.add("base/base", "Name", constant_named("mine"));
    mine.add("base/base", "Extra", constant_named("extra"));
    SymbolTable t;
    t.add_lazy(lib);
    ASSERT_TRUE(t.merge(mine).ok());
    EXPECT_EQ(g_fills, 0);
    EXPECT_EQ(value_of(t, "base", "Name"), "mine");
    EXPECT_EQ(value_of(t, "base", "Extra"), "extra");
    EXPECT_EQ(value_of(t, "user/one", "Name"), "one");
    // Name occurs in both layers and counts once, so Name and Extra make two. This map is indexed
    // by the full key, not by the import path that find takes.
    EXPECT_EQ(t.packages().at("base/base").symbols.size(), 2u);

    // Added before it: the library's symbols win, as an eager merge has it.
    SymbolTable lazy;
    lazy.add_lazy(lib);
    SymbolTable u;
    ASSERT_TRUE(u.merge(mine).ok());
    // Merging a table that holds a library puts the library above what u already had. Name is
    // therefore replaced, while Extra, which the library lacks, still shows through.
    ASSERT_TRUE(u.merge(lazy).ok());
    EXPECT_EQ(value_of(u, "base", "Name"), "base");
    EXPECT_EQ(value_of(u, "base", "Extra"), "extra");
}

TEST_F(LazyPackagesTest, CopiesKeepTheLibraryAndMergedViewsStayValid) {
    SymbolTable t;
    t.add_lazy(lib);
    SymbolTable mine;
    mine.add("base/base", "Extra", constant_named("extra"));
    ASSERT_TRUE(t.merge(mine).ok());
    // Both layers provide "base", so the result is a combined view: Name from the library and
    // Extra from mine.
    const SymbolTable::Package* before = t.find("base");
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->symbols.size(), 2u);
    // A later change makes a new view; the old one is not freed under a reader.
    SymbolTable more;
    more.add("base/base", "More", constant_named("more"));
    ASSERT_TRUE(t.merge(more).ok());
    EXPECT_EQ(before->symbols.size(), 2u);
    EXPECT_EQ(t.find("base")->symbols.size(), 3u);

    SymbolTable copy = t;
    EXPECT_EQ(value_of(copy, "base", "More"), "more");
    // No earlier lookup touched "other", so the copy must still reach the library to fill it.
    EXPECT_EQ(value_of(copy, "other", "Name"), "other");
}

void fill_wrong(SymbolTable& t) { t.add("declared/not/this", "X", constant_named("x")); }

TEST(LazyPackagesDeath, AFillMustMakeWhatItDeclares) {
    EXPECT_DEATH(
        {
            LazyPackages lib;
            lib.group({"declared/declared"}, &fill_wrong);
            (void)lib.find("declared");
        },
        "undeclared package declared/not/this");
    // The second declaration aborts by itself. No lookup happens, so it does not matter that
    // fill_base would add a different key.
    EXPECT_DEATH(
        {
            LazyPackages lib;
            lib.group({"a/a"}, &fill_base);
            lib.group({"a/a"}, &fill_base);
        },
        "declared by two groups");
}

}  // namespace
}  // namespace goi::bind
