// The encoder against texts that Go's yaml.v3 wrote for random values
// (testdata/yamlv3_golden.txt, made by testdata/gen_golden.go).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "pkg/yaml/encode.h"
#include "pkg/yaml/utf8.h"

namespace corvane::yaml {
namespace {

// Reads one value in the file's prefix notation from in.
Node read_value(std::istringstream& in) {
    // Takes one blank-separated token: its first character picks the kind, and containers carry an
    // item count and recurse on the same stream. "q2 n t", for example, becomes a sequence of null
    // and true.
    std::string tok;
    in >> tok;
    auto rest = [&](size_t n) { return tok.substr(n); };
    auto b64 = [&](const std::string& s) {
        std::string out;
        // EXPECT, since gtest's fatal ASSERT macros need a function returning void.
        EXPECT_TRUE(base64_decode(s, &out)) << s;
        return out;
    };
    // An exhausted stream leaves the token empty, and '?' sends that to the default failure.
    switch (tok.empty() ? '?' : tok[0]) {
        case 'n':
            return Node::null();
        case 't':
            return Node::boolean(true);
        case 'f':
            return Node::boolean(false);
        case 'i':
            return Node::integer(std::stoll(rest(2)));
        case 'u':
            return Node::uinteger(std::stoull(rest(2)));
        case 'd': {
            // The double comes as its hexadecimal bit pattern, so no decimal rounding can creep
            // in: 3ff8000000000000 is 1.5.
            uint64_t bits = std::stoull(rest(2), nullptr, 16);
            double f;
            std::memcpy(&f, &bits, sizeof f);
            return Node::floating(f);
        }
        case 's':
            return Node::string(b64(rest(2)));
        case 'q': {
            Node seq = Node::sequence();
            for (int n = std::stoi(rest(1)); n > 0; n--) seq.push(read_value(in));
            return seq;
        }
        case 'm':
        case 'M': {
            Node map = Node::mapping();
            for (int n = std::stoi(rest(1)); n > 0; n--) {
                // Read in its own statement because C++ leaves the evaluation order of call
                // arguments unspecified; two reads inside add() could swap key and value.
                Node key = read_value(in);
                map.add(std::move(key), read_value(in));
            }
            // Sorts this level only; nested mappings were sorted by their own recursive call.
            map.sort_keys();
            return map;
        }
        default:
            ADD_FAILURE() << "bad token " << tok;
            return Node::null();
    }
}

TEST(EncodeGolden, MatchesYamlV3) {
    std::ifstream file(CORVANE_SOURCE_DIR "/pkg/yaml/testdata/yamlv3_golden.txt");
    ASSERT_TRUE(file.good());
    std::string line;
    int cases = 0;
    while (std::getline(file, line)) {
        size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos);
        std::istringstream desc(line.substr(0, tab));
        Node value = read_value(desc);
        std::string want;
        ASSERT_TRUE(base64_decode(line.substr(tab + 1), &want));
        auto got = encode(value);
        ASSERT_TRUE(got.ok()) << got.error().message();
        EXPECT_EQ(got.value(), want) << "case " << cases + 1 << ": " << line.substr(0, tab);
        cases++;
    }
    // Catches a truncated or empty file, over which the loop would otherwise pass.
    EXPECT_EQ(cases, 400);
}

}  // namespace
}  // namespace corvane::yaml
