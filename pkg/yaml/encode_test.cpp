// Texts the encoder must write for values and documents; the expected texts
// are what Go's yaml.v3 prints for the same values.
#include "pkg/yaml/encode.h"
#include "pkg/yaml/decode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane::yaml {
namespace {

Node str(std::string s) { return Node::string(std::move(s)); }

// A one-entry mapping "k: value", the way a report field holds a value.
Node under_k(Node value) {
    Node m = Node::mapping();
    m.add(str("k"), std::move(value));
    return m;
}

std::string enc(const Node& n, EncodeOptions o = {}) {
    auto r = encode(n, o);
    EXPECT_TRUE(r.ok()) << r.error().message();
    return r.ok() ? r.value() : "";
}

struct TextCase {
    std::string text;
    std::string expected;  // the document "k: ..." without the final line feed
};

TEST(Encode, TextQuoting) {
    const TextCase cases[] = {
        // Plain.
        {"hello", "k: hello"},
        {"a:b", "k: a:b"},
        {"-x", "k: -x"},
        {"?x", "k: ?x"},
        {":x", "k: :x"},
        {"a#c", "k: a#c"},
        {"x,y", "k: x,y"},
        {"a, b", "k: a, b"},
        {"a{b}", "k: a{b}"},
        {"50%", "k: 50%"},
        {"C:\\x", "k: C:\\x"},
        {"http://x.y/z?a=b#frag", "k: http://x.y/z?a=b#frag"},
        {"1e", "k: 1e"},
        {"it's", "k: it's"},
        {"ünï", "k: ünï"},
        {"1m30s", "k: 1m30s"},
        {"1.5.3", "k: 1.5.3"},
        {"2023-02-30", "k: 2023-02-30"},  // no such day: not a time stamp
        {"1e400", "k: 1e400"},            // overflows: not a float
        {"yes sir", "k: yes sir"},
        {"nulls", "k: nulls"},
        // Double-quoted: would read back as another type.
        {"", "k: \"\""},
        {"~", "k: \"~\""},
        {"null", "k: \"null\""},
        {"Null", "k: \"Null\""},
        {"NULL", "k: \"NULL\""},
        {"true", "k: \"true\""},
        {"True", "k: \"True\""},
        {"FALSE", "k: \"FALSE\""},
        {"123", "k: \"123\""},
        {"-1", "k: \"-1\""},
        {"+1", "k: \"+1\""},
        {"1.5", "k: \"1.5\""},
        {".5", "k: \".5\""},
        {"1e3", "k: \"1e3\""},
        {"0x1F", "k: \"0x1F\""},
        {"0o17", "k: \"0o17\""},
        {"0b101", "k: \"0b101\""},
        {"1_000", "k: \"1_000\""},
        {"007", "k: \"007\""},
        {"08", "k: \"08\""},
        {"99999999999999999999", "k: \"99999999999999999999\""},
        {".inf", "k: \".inf\""},
        {"-.Inf", "k: \"-.Inf\""},
        {".nan", "k: \".nan\""},
        {"2024-01-02", "k: \"2024-01-02\""},
        {"2024-1-2", "k: \"2024-1-2\""},
        {"2024-01-02T03:04:05Z", "k: \"2024-01-02T03:04:05Z\""},
        {"2024-01-02t03:04:05.5+01:00", "k: \"2024-01-02t03:04:05.5+01:00\""},
        {"2024-01-02 03:04:05", "k: \"2024-01-02 03:04:05\""},
        {"<<", "k: \"<<\""},
        // YAML 1.1 truth words and sexagesimal numbers.
        {"y", "k: \"y\""},
        {"Yes", "k: \"Yes\""},
        {"NO", "k: \"NO\""},
        {"on", "k: \"on\""},
        {"Off", "k: \"Off\""},
        {"1:30", "k: \"1:30\""},
        {"12:30", "k: \"12:30\""},
        {"1:20:30", "k: \"1:20:30\""},
        {"-1:30.5", "k: \"-1:30.5\""},
        // Single-quoted: plain syntax forbids them.
        {" lead", "k: ' lead'"},
        {"trail ", "k: 'trail '"},
        {"#c", "k: '#c'"},
        {"[x]", "k: '[x]'"},
        {"{x}", "k: '{x}'"},
        {"*a", "k: '*a'"},
        {"&a", "k: '&a'"},
        {"!t", "k: '!t'"},
        {"|", "k: '|'"},
        {">", "k: '>'"},
        {"%p", "k: '%p'"},
        {"@a", "k: '@a'"},
        {"`x", "k: '`x'"},
        {",x", "k: ',x'"},
        {"- x", "k: '- x'"},
        {"-", "k: '-'"},
        {"? x", "k: '? x'"},
        {": x", "k: ': x'"},
        {"a: b", "k: 'a: b'"},
        {"key:", "k: 'key:'"},
        {"info: hello", "k: 'info: hello'"},
        {"a #c", "k: 'a #c'"},
        {"---", "k: '---'"},
        {"--- x", "k: '--- x'"},
        {"...", "k: '...'"},
        {"'q'", "k: '''q'''"},
        {"\"q\"", "k: '\"q\"'"},
        // Double-quoted with escapes: single quotes cannot carry them.
        {"tab\there", "k: \"tab\\there\""},
        {"a\x01", "k: \"a\\x01\""},
        {"bell\a", "k: \"bell\\a\""},
        {"\x1b[0m", "k: \"\\e[0m\""},
        {"a\r", "k: \"a\\r\""},
        // After a leading byte-order mark every character is escaped.
        {"\xef\xbb\xbf"
         "bom \xc3\xa9",
         "k: \"\\uFEFF\\x62\\x6F\\x6D\\x20\\xE9\""},
        {"a\xef\xbb\xbf"
         "b",
         "k: \"a\\uFEFFb\""},
        {"smile \xf0\x9f\x98\x80", "k: \"smile \\U0001F600\""},
        {"\xc2\x85", "k: \"\\N\""},
        {"quote\" and \\ \t", "k: \"quote\\\" and \\\\ \\t\""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(enc(under_k(str(c.text))), c.expected + "\n") << "text: " << c.text;
    }
}

TEST(Encode, LiteralBlocks) {
    const TextCase cases[] = {
        {"a\nb", "k: |-\n    a\n    b"},
        {"a\nb\n", "k: |\n    a\n    b"},
        {"a\n\n", "k: |+\n    a\n"},
        {"a\n\nb", "k: |-\n    a\n\n    b"},
        {" a\nb", "k: |4-\n     a\n    b"},
        {"a\n b", "k: |-\n    a\n     b"},
        {"tab\tin\nblock", "k: |-\n    tab\tin\n    block"},
        {"line: 1\n# two", "k: |-\n    line: 1\n    # two"},
        // A leading line break is kept: a blank first line under a "4" hint.
        {"\nabc", "k: |4-\n\n    abc"},
        // Texts a literal block cannot carry go in double quotes.
        {"a \nb", "k: \"a \\nb\""},
        {"a\nb ", "k: \"a\\nb \""},
        {"a\r\nb", "k: \"a\\r\\nb\""},
        {"a\n\x01", "k: \"a\\n\\x01\""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(enc(under_k(str(c.text))), c.expected + "\n") << "text: " << c.text;
    }
}

// A text whose first line starts with a blank needs an indentation
// indicator; it counts from the enclosing collection, so in a sequence item
// (content two columns right of the dash) it is 2, not the indent step.
TEST(Encode, IndentationIndicator) {
    Node seq = Node::sequence();
    seq.push(str(" a\nb"));
    EXPECT_EQ(enc(seq), "- |2-\n   a\n  b\n");
    Node nested = Node::mapping();
    Node item = Node::mapping();
    item.add(str("j"), str("\nx"));
    Node items = Node::sequence();
    items.push(item);
    nested.add(str("k"), items);
    EXPECT_EQ(enc(nested), "k:\n    - j: |2-\n\n        x\n");
    EXPECT_EQ(enc(str(" a\nb")), "|4-\n     a\n    b\n");
    // A tab opening the first line would be refused as indentation.
    EXPECT_EQ(enc(under_k(str("\tx\ny"))), "k: |4-\n    \tx\n    y\n");
}

TEST(Encode, Binary) {
    // Not UTF-8: Base64 with the !!binary tag.
    EXPECT_EQ(enc(under_k(str("\xff\xfe"))), "k: !!binary //4=\n");
    EXPECT_EQ(enc(under_k(Node::binary("hi"))), "k: !!binary aGk=\n");
    // Base64 of 70 characters or more is cut into lines of 70: a literal block.
    std::string bytes(60, '\xff');
    std::string b64;
    for (int i = 0; i < 20; i++) b64 += "////";
    EXPECT_EQ(enc(under_k(str(bytes))),
              "k: !!binary |\n    " + b64.substr(0, 70) + "\n    " + b64.substr(70) + "\n");
    // In a sequence the tag follows the marker.
    Node seq = Node::sequence();
    seq.push(str("\x80"));
    EXPECT_EQ(enc(seq), "- !!binary gA==\n");
}

TEST(Encode, Scalars) {
    struct Case {
        Node value;
        std::string expected;
    };
    const Case cases[] = {
        {Node::null(), "null"},
        {Node::boolean(true), "true"},
        {Node::boolean(false), "false"},
        {Node::integer(0), "0"},
        {Node::integer(-42), "-42"},
        {Node::integer(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {Node::uinteger(18446744073709551615u), "18446744073709551615"},
        {Node::timestamp("2024-01-02T03:04:05.123+01:00"), "2024-01-02T03:04:05.123+01:00"},
        {Node::floating(12.5), "12.5"},
        {Node::floating(1.0), "1"},
        {Node::floating(-3.0), "-3"},
        {Node::floating(0.0), "0"},
        {Node::floating(-0.0), "-0"},
        {Node::floating(100000), "100000"},
        {Node::floating(999999), "999999"},
        {Node::floating(123456.7), "123456.7"},
        {Node::floating(1e6), "1e+06"},
        {Node::floating(1234567), "1.234567e+06"},
        {Node::floating(12345678.9), "1.23456789e+07"},
        {Node::floating(1e20), "1e+20"},
        {Node::floating(1e100), "1e+100"},
        {Node::floating(0.0001), "0.0001"},
        {Node::floating(0.000123), "0.000123"},
        {Node::floating(0.00001), "1e-05"},
        {Node::floating(0.0000123), "1.23e-05"},
        {Node::floating(1.5e-7), "1.5e-07"},
        {Node::floating(5e-324), "5e-324"},
        {Node::floating(0.1, true), "0.1"},
        {Node::floating(0.1), "0.1"},
        {Node::floating(static_cast<float>(0.1)), "0.10000000149011612"},
        {Node::floating(std::numeric_limits<double>::infinity()), ".inf"},
        {Node::floating(-std::numeric_limits<double>::infinity()), "-.inf"},
        {Node::floating(std::nan("")), ".nan"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(enc(under_k(c.value)), "k: " + c.expected + "\n");
    }
}

TEST(Encode, TopLevelValues) {
    EXPECT_EQ(enc(Node::integer(5)), "5\n");
    EXPECT_EQ(enc(Node::null()), "null\n");
    EXPECT_EQ(enc(str("hello")), "hello\n");
    EXPECT_EQ(enc(str("a\nb")), "|-\n    a\n    b\n");
    EXPECT_EQ(enc(Node::sequence()), "[]\n");
    EXPECT_EQ(enc(Node::mapping()), "{}\n");
    // Later documents of a stream start with "---" on a line of its own.
    EXPECT_EQ(enc(under_k(Node::integer(1)), {.document_start = true}), "---\nk: 1\n");
    EXPECT_EQ(enc(Node::integer(5), {.document_start = true}), "---\n5\n");
    EXPECT_EQ(enc(str("x\ny"), {.document_start = true}), "---\n|-\n    x\n    y\n");
}

// Builds a mapping from alternating keys and values.
Node map_of(std::initializer_list<std::pair<const char*, Node>> entries) {
    Node m = Node::mapping();
    for (const auto& [k, v] : entries) m.add(str(k), v);
    return m;
}

Node seq_of(std::initializer_list<Node> items) {
    Node s = Node::sequence();
    for (const Node& n : items) s.push(n);
    return s;
}

TEST(Encode, Layout) {
    // A sequence under a key is indented; items that are collections start
    // after "- " and continue two columns right of the marker.
    Node doc = map_of({
        {"top",
         map_of({
             {"items", seq_of({str("a"), map_of({{"j", Node::integer(2)}, {"k", Node::integer(1)}}),
                               seq_of({Node::integer(1), Node::integer(2)})})},
         })},
        {"empty_list", Node::sequence()},
        {"empty_map", Node::mapping()},
        {"text", str("l1\nl2\n")},
    });
    EXPECT_EQ(enc(doc),
              "top:\n"
              "    items:\n"
              "        - a\n"
              "        - j: 2\n"
              "          k: 1\n"
              "        - - 1\n"
              "          - 2\n"
              "empty_list: []\n"
              "empty_map: {}\n"
              "text: |\n"
              "    l1\n"
              "    l2\n");

    // A sequence of mappings at the top, and literal blocks in sequences.
    Node list = seq_of({map_of({{"a", Node::integer(1)}, {"b", str("x\ny")}}),
                        map_of({{"c", seq_of({})}}), str("m\nl")});
    EXPECT_EQ(enc(list),
              "- a: 1\n"
              "  b: |-\n"
              "    x\n"
              "    y\n"
              "- c: []\n"
              "- |-\n"
              "  m\n"
              "  l\n");

    // A mapping inside a mapping inside a sequence aligns to the indent grid.
    Node nested = map_of({{"items", seq_of({map_of({{"j", map_of({{"k", Node::integer(1)}})}})})}});
    EXPECT_EQ(enc(nested),
              "items:\n"
              "    - j:\n"
              "        k: 1\n");
}

TEST(Encode, IndentSetting) {
    Node doc = map_of({{"a", seq_of({Node::integer(1),
                                     map_of({{"x", Node::integer(1)}, {"y", Node::integer(2)}})})},
                       {"b", map_of({{"c", Node::integer(1)}})}});
    EXPECT_EQ(enc(doc, {.indent = 2}), "a:\n  - 1\n  - x: 1\n    \"y\": 2\nb:\n  c: 1\n");
    EXPECT_EQ(enc(doc, {.indent = 3}), "a:\n   - 1\n   - x: 1\n     \"y\": 2\nb:\n   c: 1\n");
}

TEST(Encode, Keys) {
    // Keys follow the text rules, quoted when they would read as another type.
    Node m = Node::mapping();
    m.add(str("1"), str("one"));
    m.add(Node::integer(2), str("two"));
    m.add(str(""), str("empty"));
    m.add(str("a: b"), str("colon"));
    m.add(Node::null(), Node::null());
    m.add(Node::boolean(true), Node::floating(1.5));
    EXPECT_EQ(enc(m), "\"1\": one\n2: two\n\"\": empty\n'a: b': colon\nnull: null\ntrue: 1.5\n");

    // A key over 128 bytes or with a line break is an explicit "? " entry.
    std::string longkey(129, 'x');
    Node big = Node::mapping();
    big.add(str(longkey), Node::integer(1));
    big.add(str("a\nb"), map_of({{"c", Node::integer(2)}}));
    big.add(str(std::string(128, 'y')), Node::integer(3));
    EXPECT_EQ(enc(big), "? " + longkey + "\n: 1\n? |-\n    a\n    b\n:   c: 2\n" +
                            std::string(128, 'y') + ": 3\n");
}

TEST(Encode, FlowStyle) {
    Node flow = seq_of({str("a b"), str("x,y"), str("l1\nl2"), str(""), str("true"),
                        map_of({{"k", seq_of({Node::integer(1)})}})});
    flow.set_flow(true);
    Node m = map_of({{"f", flow}});
    EXPECT_EQ(enc(m), "f: [a b, 'x,y', \"l1\\nl2\", \"\", \"true\", {k: [1]}]\n");
}

TEST(Encode, DepthIsBounded) {
    Node n = Node::integer(1);
    for (int i = 0; i < kMaxDepth + 5; i++) {
        Node s = Node::sequence();
        s.push(std::move(n));
        n = std::move(s);
    }
    auto r = encode(n);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), "yaml: value nested more than 2000 levels deep");

    Node shallow = Node::integer(1);
    for (int i = 0; i < 100; i++) {
        Node s = Node::sequence();
        s.push(std::move(shallow));
        shallow = std::move(s);
    }
    EXPECT_TRUE(encode(shallow).ok());
}

}  // namespace
}  // namespace corvane::yaml

namespace corvane::yaml {
namespace {

// The run report's document: eight keys, empty collections on the key's
// line, state keys in natural order, captured lines single-quoted, a
// multi-line error as a literal block.
TEST(Encode, ReportDocument) {
    auto report = [](Node module, Node files, Node globals, Node state, Node errors, Node logs) {
        Node doc = Node::mapping();
        doc.add(Node::string("module"), std::move(module));
        doc.add(Node::string("id"), Node::string("0f5b2c3e-9d1a-4c7b-8e6f-1a2b3c4d5e6f"));
        doc.add(Node::string("source"), Node::string(""));
        doc.add(Node::string("files"), std::move(files));
        doc.add(Node::string("globals"), std::move(globals));
        doc.add(Node::string("state"), std::move(state));
        doc.add(Node::string("errors"), std::move(errors));
        doc.add(Node::string("logs"), std::move(logs));
        return GOI_MUST(encode(doc));
    };
    EXPECT_EQ(report(Node::string(""), Node::sequence(), Node::mapping(), Node::mapping(),
                     Node::sequence(), Node::sequence()),
              "module: \"\"\n"
              "id: 0f5b2c3e-9d1a-4c7b-8e6f-1a2b3c4d5e6f\n"
              "source: \"\"\n"
              "files: []\n"
              "globals: {}\n"
              "state: {}\n"
              "errors: []\n"
              "logs: []\n");

    Node files = Node::sequence();
    files.push(Node::string("main.go"));
    Node point = Node::mapping();  // a record: fields in declaration order
    point.add(Node::string("y"), Node::integer(2));
    point.add(Node::string("x"), Node::integer(1));
    Node globals = Node::mapping();
    globals.add(Node::string("name"), Node::string("demo"));
    globals.add(Node::string("Point"), point);
    globals.add(Node::string("ratio"), Node::floating(2.5e-05));
    globals.add(Node::string("timeout"), Node::string("1m30s"));
    globals.add(Node::string("text"), Node::string("line one\nline two\n"));
    globals.sort_keys();
    Node state = Node::mapping();
    for (const char* k : {"item10", "item2", "Item1", "count"}) {
        state.add(Node::string(k), Node::integer(3));
    }
    state.sort_keys();
    Node errors = Node::sequence();
    errors.push(Node::string("exit status 3\nstderr: boom"));
    Node logs = Node::sequence();
    logs.push(Node::string("info: hello"));
    logs.push(Node::string("warning: careful"));
    EXPECT_EQ(report(Node::string("example.com/job"), files, globals, state, errors, logs),
              "module: example.com/job\n"
              "id: 0f5b2c3e-9d1a-4c7b-8e6f-1a2b3c4d5e6f\n"
              "source: \"\"\n"
              "files:\n"
              "    - main.go\n"
              "globals:\n"
              "    Point:\n"
              "        \"y\": 2\n"
              "        x: 1\n"
              "    name: demo\n"
              "    ratio: 2.5e-05\n"
              "    text: |\n"
              "        line one\n"
              "        line two\n"
              "    timeout: 1m30s\n"
              "state:\n"
              "    Item1: 3\n"
              "    count: 3\n"
              "    item2: 3\n"
              "    item10: 3\n"
              "errors:\n"
              "    - |-\n"
              "      exit status 3\n"
              "      stderr: boom\n"
              "logs:\n"
              "    - 'info: hello'\n"
              "    - 'warning: careful'\n");
}

}  // namespace
}  // namespace corvane::yaml

namespace corvane::yaml {
namespace {

// A yaml.Node's scalar: its own text with the tag, anchor and style it asks for.
Node verbatim(std::string text, uint32_t style = 0, std::string tag = "", std::string anchor = "") {
    Node n = Node::string(std::move(text));
    Presentation& p = n.mutable_presentation();
    p.verbatim = true;
    p.style = style;
    p.tag = std::move(tag);
    p.anchor = std::move(anchor);
    return n;
}

TEST(EncodePresentation, WritesTagsAnchorsAliasesAndRequestedStyles) {
    Node m = Node::mapping();
    m.add(Node::string("dq"), verbatim("x", Presentation::kDoubleQuoted));
    m.add(Node::string("sq"), verbatim("y", Presentation::kSingleQuoted));
    m.add(Node::string("num"), verbatim("12"));  // plain: its own text, unquoted
    m.add(Node::string("tagged"), verbatim("v", 0, "!custom"));
    m.add(Node::string("long"), verbatim("v", 0, "tag:yaml.org,2002:str"));
    m.add(Node::string("anchored"), verbatim("v", 0, "", "A"));
    Node alias = Node::string("");
    alias.mutable_presentation().verbatim = true;
    alias.mutable_presentation().alias = "A";
    m.add(Node::string("ref"), alias);
    m.add(Node::string("fold"), verbatim("one\ntwo\n", Presentation::kFolded));
    Node seq = Node::sequence();
    seq.push(verbatim("1"));
    seq.mutable_presentation().verbatim = true;
    seq.mutable_presentation().style = Presentation::kFlow;
    seq.mutable_presentation().anchor = "S";
    m.add(Node::string("flow"), seq);
    Node block = Node::mapping();
    block.add(Node::string("k"), Node::string("v"));
    block.mutable_presentation().verbatim = true;
    block.mutable_presentation().anchor = "M";
    m.add(Node::string("blockanchor"), block);
    Node items = Node::sequence();
    Node item = block;
    item.mutable_presentation().anchor = "I";
    items.push(item);
    m.add(Node::string("seq"), items);
    Node alias_key = alias;
    alias_key.mutable_presentation().alias = "M";
    m.add(alias_key, Node::string("aliaskey"));
    // As Go's yaml.v3 writes the same yaml.Node tree.
    EXPECT_EQ(GOI_MUST(encode(m)),
              "dq: \"x\"\nsq: 'y'\nnum: 12\ntagged: !custom v\nlong: !!str v\nanchored: &A v\nref: *A\n"
              "fold: >\n    one\n\n    two\n\nflow: &S [1]\nblockanchor: &M\n    k: v\nseq:\n    - &I\n      k: v\n"
              "*M: aliaskey\n");
    // A more-indented line after a folded one keeps its single break
    // (yaml.v3 adds an empty line there, which changes the text).
    Node f = Node::mapping();
    f.add(Node::string("f"), verbatim("a\n  b\nc", Presentation::kFolded));
    std::string text = GOI_MUST(encode(f));
    EXPECT_EQ(text, "f: >-\n    a\n      b\n    c\n");
    EXPECT_EQ(GOI_MUST(decode(text))[0].value_at(0).text(), "a\n  b\nc");
}

}  // namespace
}  // namespace corvane::yaml
