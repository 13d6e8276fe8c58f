// Natural key order of mappings.
#include "pkg/yaml/node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "pkg/yaml/encode.h"

namespace corvane::yaml {
namespace {

// Shuffles the keys before inserting them, so the result shows sort_keys() at work and not the
// order given; the null values play no part.
std::vector<std::string> sorted_keys(std::vector<std::string> keys, unsigned seed) {
    std::mt19937 rng(seed);
    std::shuffle(keys.begin(), keys.end(), rng);
    Node m = Node::mapping();
    for (const std::string& k : keys) m.add(Node::string(k), Node::null());
    m.sort_keys();
    std::vector<std::string> out;
    for (size_t i = 0; i < m.size(); i++) out.push_back(m.key_at(i).text());
    return out;
}

TEST(NaturalOrder, SortsTextKeys) {
    // a1 precedes a01 and a001 because all spell 1 and the shorter digit run wins; a1z also
    // precedes a01, since the difference at index 1 settles it before the z is reached. The last
    // key is U+00C4, a letter, so it follows z by code point.
    const std::vector<std::string> order = {
        "1",   "1a",    "9",      "10",      "B",    "a",     "a-1", "a.1",     "a_1", "a1",
        "a1a", "a1b",   "a1z",    "a01",     "a001", "a2",    "a10", "a10b",    "aB",  "ab",
        "b",   "item3", "item20", "item100", "x1y9", "x1y10", "z",   "\xc3\x84"};
    for (unsigned seed = 1; seed <= 5; seed++) EXPECT_EQ(sorted_keys(order, seed), order);

    // Capital I (0x49) against i (0x69) decides the first pair before any digits are compared.
    const std::vector<std::string> items = {"Item1", "item2", "item10"};
    EXPECT_EQ(sorted_keys(items, 7), items);
}

TEST(NaturalOrder, TextLessCases) {
    EXPECT_TRUE(text_less("item2", "item10"));
    EXPECT_FALSE(text_less("item10", "item2"));
    EXPECT_TRUE(text_less("a_b", "ab"));
    EXPECT_TRUE(text_less("B", "a"));
    EXPECT_TRUE(text_less("a", "ab"));   // a prefix first
    EXPECT_TRUE(text_less("1a", "12"));  // after a digit the letter first
    EXPECT_TRUE(text_less("a1", "ab"));  // otherwise the non-letter first
    EXPECT_TRUE(text_less("v1.9", "v1.10"));
    // x10 is a prefix of x100, so length decides and no numbers are compared.
    EXPECT_TRUE(text_less("x10", "x100"));
    // Sorting needs a strict order: a text must not be less than itself.
    EXPECT_FALSE(text_less("same", "same"));
}

TEST(NaturalOrder, MixedKinds) {
    Node m = Node::mapping();
    m.add(Node::string("b"), Node::null());
    m.add(Node::integer(2), Node::null());
    m.add(Node::string("a"), Node::null());
    m.add(Node::floating(1.5), Node::null());
    m.add(Node::boolean(true), Node::null());
    m.add(Node::integer(-1), Node::null());
    m.add(Node::boolean(false), Node::null());
    m.add(Node::uinteger(1), Node::null());
    m.add(Node::integer(1), Node::null());
    m.sort_keys();
    auto text = encode(m);
    ASSERT_TRUE(text.ok());
    // Numbers and truth values by value (a truth value before an equal
    // number, a signed before an unsigned one), then the texts.
    EXPECT_EQ(text.value(),
              "-1: null\nfalse: null\ntrue: null\n1: null\n1: null\n1.5: null\n2: null\n"
              "a: null\nb: null\n");
    // Both keys print as 1, so only their kinds show the order. The unsigned one was added first,
    // so it is kind_rank (2 against 7) that puts the signed one ahead.
    EXPECT_EQ(m.key_at(3).kind(), Node::Kind::Int);
    EXPECT_EQ(m.key_at(4).kind(), Node::Kind::Uint);
}

TEST(NaturalOrder, StableForEqualKeys) {
    Node m = Node::mapping();
    m.add(Node::string("k"), Node::integer(1));
    m.add(Node::string("a"), Node::integer(0));
    m.add(Node::string("k"), Node::integer(2));
    m.sort_keys();
    // Index 0 holds a; the two k entries follow in insertion order.
    EXPECT_EQ(m.value_at(1).as_int(), 1);
    EXPECT_EQ(m.value_at(2).as_int(), 2);
}

}  // namespace
}  // namespace corvane::yaml
