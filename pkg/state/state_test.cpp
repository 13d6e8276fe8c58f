/*
 * Exercises the store through its public operations, using boxed script strings as values. Two
 * small helpers turn text into a script value and back, so that results can be compared as plain
 * strings. The first tests cover ids, single operations and walks that change the store under way.
 * The last two put it under load: many threads working at once, then forced collections with heavy
 * allocation in between, after which each value must still be intact.
 */
#include "pkg/state/state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>

namespace corvane::state {
namespace {

// A hand-built type descriptor for strings. It has static storage because boxed values are made
// with its address, which must stay valid as long as they are in use.
const go::Type kStringType = [] {
    go::Type t;
    t.size = 16;
    t.align = 8;
    t.kind = go::Kind::String;
    t.name = "string";
    return t;
}();

go::Interface str(std::string_view s) {
    go::String g = go::String::from(s);
    return go::Interface::box(&kStringType, &g);
}

std::string text(go::Interface v) {
    // Nil is handled before the cast, as it holds no string to read. Any other value must be a
    // string, such as str() makes, because the type is not checked.
    if (v.is_nil()) return "<nil>";
    return static_cast<const go::String*>(v.value_ptr())->str();
}

TEST(State, IdsAreRandomVersion4Uuids) {
    auto a = State::make(), b = State::make();
    EXPECT_NE(a->id(), b->id());
    EXPECT_EQ(a->id(), a->id());
    ASSERT_EQ(a->id().size(), 36u);
    for (std::size_t i = 0; i < 36; ++i) {
        char c = a->id()[i];
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(c, '-');
        else
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << a->id();
    }
    // Position 14 holds the UUID's version digit. Position 19 holds the variant, whose top two
    // bits are 10, leaving 8, 9, a or b.
    EXPECT_EQ(a->id()[14], '4');
    EXPECT_NE(std::string("89ab").find(a->id()[19]), std::string::npos);
}

TEST(State, GetSetDeleteKeys) {
    auto s = State::make();
    EXPECT_TRUE(s->get("missing").is_nil());
    EXPECT_TRUE(s->keys().empty());
    s->set("k", str("one"));
    s->set("k", str("two"));
    s->set("", str("empty key"));
    // get() answers nil both for a stored nil and for a missing key, so the checks below use
    // keys() and range() to show that the entry exists.
    s->set("Nil", {});
    EXPECT_EQ(text(s->get("k")), "two");
    EXPECT_EQ(text(s->get("")), "empty key");
    EXPECT_TRUE(s->get("K").is_nil());  // case matters
    auto keys = s->keys();
    // A multiset ignores the order, which is unspecified, yet still shows a key listed twice; a
    // set would hide that.
    EXPECT_EQ(std::multiset<std::string>(keys.begin(), keys.end()),
              (std::multiset<std::string>{"", "Nil", "k"}));
    bool saw_nil = false;
    s->range([&](const std::string& k, go::Interface v) {
        if (k == "Nil") saw_nil = v.is_nil();
        return true;
    });
    EXPECT_TRUE(saw_nil);
    s->remove("k");
    s->remove("never there");
    EXPECT_TRUE(s->get("k").is_nil());
    EXPECT_EQ(s->keys().size(), 2u);
}

TEST(State, RangeStopsAtFalseAndMayChangeTheStore) {
    auto s = State::make();
    int calls = 0;
    // The comma operator counts the call and then yields the value that tells range() whether to
    // go on.
    s->range([&](const std::string&, go::Interface) { return ++calls, true; });
    EXPECT_EQ(calls, 0);
    for (const char* k : {"a", "b", "c"}) s->set(k, str(k));
    s->range([&](const std::string&, go::Interface) { return ++calls, false; });
    EXPECT_EQ(calls, 1);
    // The callback deletes the current key and sets another: no deadlock, no
    // key twice.
    std::multiset<std::string> seen;
    s->range([&](const std::string& k, go::Interface) {
        seen.insert(k);
        s->remove(k);
        s->set("new-" + k, str("x"));
        return true;
    });
    for (const auto& k : seen) EXPECT_EQ(seen.count(k), 1u);
    // At least three, not exactly three: the contract leaves open whether keys added during a walk
    // are visited.
    EXPECT_GE(seen.size(), 3u);
    EXPECT_TRUE(s->get("a").is_nil());
    EXPECT_EQ(text(s->get("new-a")), "x");
}

TEST(State, ConcurrentUseFromManyThreads) {
    auto s = State::make();
    std::vector<std::thread> threads;
    std::atomic<int> ranges{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Lives for the whole thread body, so it is in place before the first string is built.
            go::GcThread registered;
            for (int i = 0; i < 2000; ++i) {
                // The thread number in the key keeps threads off each other's entries, so the
                // get() below must find what was just set. The 50 keys per thread are reused,
                // which mixes overwrites with inserts and removals.
                std::string k = "t" + std::to_string(t) + "-" + std::to_string(i % 50);
                s->set(k, str(k));
                EXPECT_EQ(text(s->get(k)).substr(0, 1), "t");
                if (i % 3 == 0) s->remove(k);
                // Ten walks per thread. At i = 0 the key has just been removed, but at i = 200 it
                // is still there (200 % 3 is 2), so the counter must rise above zero.
                if (i % 200 == 0) s->range([&](const std::string&, go::Interface) {
                    ++ranges;
                    return true;
                });
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_GT(ranges.load(), 0);
    // Each value equals its key, so an entry stored under the wrong key would show up here.
    for (const auto& k : s->keys()) EXPECT_EQ(text(s->get(k)), k);
}

// Values whose only reference is in the store survive collections while the
// heap is churned, so freed memory would be reused and overwritten.
[[gnu::noinline]] void fill(State& s, int n) {
    // Each text is 54 to 57 bytes long, close to the 64-byte blocks that churn() allocates. Being
    // a separate, non-inlined function keeps its temporaries out of the test's own frame.
    for (int i = 0; i < n; ++i) s.set("v" + std::to_string(i), str("value number " + std::to_string(i) + std::string(40, '.')));
}

[[gnu::noinline]] void churn() {
    for (int i = 0; i < 200000; ++i) {
        auto* p = static_cast<char*>(go::alloc(64));
        // No expected text contains a 'Z', so a value whose memory had been reused would fail the
        // comparison.
        std::memset(p, 'Z', 64);
    }
}

TEST(State, HeldValuesSurviveGarbageCollection) {
    auto s = State::make();
    constexpr int kValues = 2000;
    fill(*s, kValues);
    auto before = go::collections();
    for (int round = 0; round < 3; ++round) {
        go::collect();
        churn();
    }
    // More than before + 2 means at least three collections, one for each round.
    EXPECT_GT(go::collections(), before + 2);
    for (int i = 0; i < kValues; ++i)
        ASSERT_EQ(text(s->get("v" + std::to_string(i))),
                  "value number " + std::to_string(i) + std::string(40, '.'));
}

}  // namespace
}  // namespace corvane::state
