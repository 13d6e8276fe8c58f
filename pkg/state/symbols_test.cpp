/*
 * Calls the bound functions through the VM as a script would and checks their effects on the C++
 * store. One test compares the table's names and Go signatures with a fixed map; the other makes a
 * series of calls whose order matters, since Keys has to see the store while it is empty and Get
 * reads what Set wrote. Arguments and results travel as raw machine words, so a string or an
 * interface takes two.
 */
#include "pkg/state/symbols.h"

#include <gtest/gtest.h>

#include <cstring>

#include "interp/vm/test_support.h"

namespace corvane::state {
namespace {

using goi::vm::Word;
using goi::vm::testing::run;

const goi::bind::Symbol& sym(const goi::bind::SymbolTable& t, const std::string& name) {
    return t.packages().at("corvane/state/state").symbols.at(name);
}

// Pointer word first, then length: the same order in which the ID check below puts a string result
// back together.
std::vector<Word> words(go::String s) {
    Word w[2];
    std::memcpy(w, &s, sizeof s);
    return {w[0], w[1]};
}

TEST(StateSymbols, OnePackageOfSixFunctionsWithTheirGoTypes) {
    auto table = symbols(State::make());
    ASSERT_EQ(table.packages().size(), 1u);
    const auto& pkg = table.packages().at("corvane/state/state");
    std::map<std::string, std::string> want = {
        {"Get", "func(string) interface {}"},
        {"Set", "func(string, interface {})"},
        {"Delete", "func(string)"},
        {"Range", "func(func(string, interface {}) bool)"},
        {"Keys", "func() []string"},
        {"ID", "func() string"},
    };
    // With equal sizes, finding each wanted name by at() also rules out extra symbols.
    ASSERT_EQ(pkg.symbols.size(), want.size());
    for (const auto& [name, type] : want) {
        const auto& s = pkg.symbols.at(name);
        EXPECT_EQ(s.kind, goi::bind::Symbol::Kind::Func) << name;
        EXPECT_EQ(s.type->string(), type) << name;
    }
}

int g_calls = 0;

// A script-side callback stand-in: func(string, interface {}) bool that
// counts its calls and returns false.
void stop_at_once(goi::vm::HostCall& call) {
    ++g_calls;
    call.results()[0] = 0;
}

TEST(StateSymbols, CallsActOnTheBoundStore) {
    auto st = State::make();
    auto table = symbols(st);
    auto other = symbols(st);  // a second table acts on the same entries

    // Keys of an empty store: a non-nil slice of length 0.
    auto r = run(sym(table, "Keys").fn);
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned) << r.panic;
    // Word 0 is the slice's pointer, word 1 its length.
    EXPECT_NE(r.results[0], 0u);
    EXPECT_EQ(r.results[1], 0u);

    static const go::Type int_type = [] {
        go::Type t;
        t.size = 8;
        t.kind = go::Kind::Int;
        t.name = "int";
        return t;
    }();
    std::int64_t three = 3;
    go::Interface v = go::Interface::box(&int_type, &three);
    auto args = words(go::String::from("count"));
    // Set takes four words: string pointer, string length, interface type, interface data.
    args.push_back(reinterpret_cast<Word>(v.type));
    args.push_back(reinterpret_cast<Word>(v.data));
    ASSERT_EQ(run(sym(table, "Set").fn, args).exit, goi::vm::Exit::Returned);
    EXPECT_EQ(*static_cast<const std::int64_t*>(st->get("count").value_ptr()), 3);

    r = run(sym(other, "Get").fn, words(go::String::from("count")));
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned);
    EXPECT_EQ(r.results[0], reinterpret_cast<Word>(&int_type));

    r = run(sym(table, "ID").fn);
    go::String id;
    id.ptr = reinterpret_cast<const std::uint8_t*>(r.results[0]);
    id.len = static_cast<go::Int>(r.results[1]);
    EXPECT_EQ(id.str(), st->id());

    st->set("a", v);
    st->set("b", v);
    // The store now holds "count", "a" and "b", so a single call proves that returning false ended
    // the walk.
    g_calls = 0;
    // Four argument words (string and interface, two each) and one result word for the bool.
    auto* cb = goi::vm::new_host_function("stop", &stop_at_once, 4, 1);
    r = run(sym(table, "Range").fn, {reinterpret_cast<Word>(cb->closure)});
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned) << r.panic;
    EXPECT_EQ(g_calls, 1);

    // A single zero word is a nil func value.
    r = run(sym(table, "Range").fn, {0});
    ASSERT_EQ(r.exit, goi::vm::Exit::Panicked);
    EXPECT_NE(r.panic.find("invalid memory address or nil pointer dereference"), std::string::npos)
        << r.panic;

    ASSERT_EQ(run(sym(table, "Delete").fn, words(go::String::from("count"))).exit,
              goi::vm::Exit::Returned);
    EXPECT_TRUE(st->get("count").is_nil());
}

}  // namespace
}  // namespace corvane::state
