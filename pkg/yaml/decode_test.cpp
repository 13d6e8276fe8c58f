// Decoding YAML text into Nodes.
#include "pkg/yaml/decode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>

#include "pkg/yaml/encode.h"
#include "pkg/yaml/utf8.h"

namespace corvane::yaml {
namespace {

// Decodes text and returns its first document. A failure is reported with the text and gives a
// default node, so the calling test carries on; a stream without documents gives the same node but
// is not a failure.
Node one(std::string_view text) {
    auto r = decode(text);
    EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().message());
    if (!r.ok() || r.value().empty()) return Node();
    return r.value()[0];
}

// Returns a readable marker on success, so that an input wrongly accepted shows up as a mismatch
// of strings in EXPECT_EQ.
std::string error_of(std::string_view text) {
    auto r = decode(text);
    return r.ok() ? "(no error)" : r.error().message();
}

TEST(Decode, ScalarTypes) {
    struct Case {
        const char* text;
        Node::Kind kind;
    };
    // The pairs show what decides the type: 123 in quotes stays a string, a block scalar holding
    // 12 does too, `yes` is no boolean, and a local tag turns off resolution. The empty text has
    // no document at all, so its Null is the default node that one() returns.
    const Case cases[] = {
        {"~", Node::Kind::Null},
        {"null", Node::Kind::Null},
        {"", Node::Kind::Null},
        {"True", Node::Kind::Bool},
        {"yes", Node::Kind::String},
        {"0x1F", Node::Kind::Int},
        {"18446744073709551615", Node::Kind::Uint},
        {"1.5", Node::Kind::Float},
        {".inf", Node::Kind::Float},
        {"2024-01-02", Node::Kind::Timestamp},
        {"'123'", Node::Kind::String},
        {"\"true\"", Node::Kind::String},
        {"|\n  12\n", Node::Kind::String},
        {"!!str 12", Node::Kind::String},
        {"!!float 3", Node::Kind::Float},
        {"!!binary aGVsbG8=", Node::Kind::Binary},
        {"!local 12", Node::Kind::String},
        {"1m30s", Node::Kind::String},
    };
    for (const Case& c : cases) EXPECT_EQ(one(c.text).kind(), c.kind) << c.text;

    EXPECT_EQ(one("0o17").as_int(), 15);
    EXPECT_EQ(one("0o17").text(), "0o17");  // the text as written is kept
    EXPECT_EQ(one("!!float 3").as_float(), 3.0);
    EXPECT_EQ(one("!!binary aGVsbG8=").text(), "hello");
    // A block scalar puts line breaks inside the Base64 text, and decoding must pass over them.
    EXPECT_EQ(one("!!binary |\n  aGVs\n  bG8=\n").text(), "hello");
    EXPECT_TRUE(std::isnan(one(".NaN").as_float()));
}

TEST(Decode, CollectionsAndPositions) {
    Node doc = one("a: 1\nb:\n  - x\n  - {c: [1, 2]}\n");
    ASSERT_EQ(doc.kind(), Node::Kind::Mapping);
    ASSERT_EQ(doc.size(), 2u);
    EXPECT_EQ(doc.key_at(1).text(), "b");
    // Positions count from 1. The key b is on the second line, and the item x has two blanks, a
    // dash and a blank before it, which puts it in column 5.
    EXPECT_EQ(doc.key_at(1).line(), 2);
    const Node& b = doc.value_at(1);
    ASSERT_EQ(b.kind(), Node::Kind::Sequence);
    EXPECT_EQ(b.content()[0].line(), 3);
    EXPECT_EQ(b.content()[0].column(), 5);
    EXPECT_EQ(b.content()[1].value_at(0).content()[1].as_int(), 2);
}

TEST(Decode, RoundTripsWhatTheEncoderWrites) {
    Node m = Node::mapping();
    // Each text would change its type or content if written bare or in the wrong style: `true`,
    // `1:30` and `0x10` could resolve to something else, `a: b` could read as a mapping, and
    // leading blanks or trailing breaks could be lost.
    const char* texts[] = {
        "plain",    "",       "true",  "1:30",         "a: b",     " lead", "tab\there",
        "l1\nl2\n", "l1\nl2", "a\n\n", "\nlead break", "\xff\xfe", "'q'",   "\xf0\x9f\x98\x80",
        "#x",       "- x",    "yes",   "2024-01-02",   "0x10"};
    int i = 0;
    // The keys are numbered, so no two are equal and the decoder's check for repeated keys stays
    // out of the way.
    for (const char* t : texts) m.add(Node::string("k" + std::to_string(i++)), Node::string(t));
    std::string yaml = GOI_MUST(encode(m));
    Node back = one(yaml);
    ASSERT_EQ(back.size(), m.size()) << yaml;
    for (size_t k = 0; k < m.size(); k++) {
        EXPECT_EQ(back.value_at(k).text(), m.value_at(k).text()) << yaml;
        // Text that is not valid UTF-8, here the bytes ff fe, has to come back as Binary with the
        // same bytes.
        Node::Kind want =
            valid_utf8(m.value_at(k).text()) ? Node::Kind::String : Node::Kind::Binary;
        EXPECT_EQ(back.value_at(k).kind(), want) << m.value_at(k).text();
    }
}

TEST(Decode, RoundTripsTextsInEveryPosition) {
    // These all depend on the indentation or the line breaks that the encoder picks, which differ
    // with the nesting depth; hence the same text is tried in several places.
    const char* texts[] = {" lead\nnext", "\nfirst empty", "a\n\n", "x\n  y\n", "plain"};
    for (const char* t : texts) {
        // As a sequence item, as a value in a mapping in a sequence, as a key.
        Node item = Node::mapping();
        item.add(Node::string("j"), Node::string(t));
        Node seq = Node::sequence();
        seq.push(Node::string(t));
        seq.push(item);
        Node doc = Node::mapping();
        doc.add(Node::string("list"), seq);
        // The text is now the key, where a value with line breaks needs other handling than after
        // a colon. The size check below would show it splitting into several entries.
        doc.add(Node::string(t), Node::integer(1));
        std::string yaml = GOI_MUST(encode(doc));
        Node back = one(yaml);
        ASSERT_EQ(back.size(), 2u) << yaml;
        const Node& list = back.value_at(0);
        ASSERT_EQ(list.size(), 2u) << yaml;
        EXPECT_EQ(list.content()[0].text(), t) << yaml;
        EXPECT_EQ(list.content()[1].value_at(0).text(), t) << yaml;
        EXPECT_EQ(back.key_at(1).text(), t) << yaml;
    }
}

// Texts made of the pieces that steer quoting, in every position the report
// puts texts, read back unchanged (and as binary when they are not UTF-8).
TEST(Decode, RoundTripsRandomTexts) {
    // Includes indicators, words that resolve to other types, document markers, a byte order mark,
    // Unicode line breaks, a control character and an invalid byte. No combination spells "list"
    // or "flow", so the random key cannot repeat one of the fixed keys.
    const char* pieces[] = {" ",
                            "\n",
                            "\t",
                            "a",
                            "-",
                            "?",
                            ":",
                            "#",
                            "'",
                            "\"",
                            "\\",
                            "|",
                            ">",
                            "[",
                            "]",
                            "{",
                            ",",
                            "&",
                            "*",
                            "!",
                            "%",
                            "@",
                            "`",
                            "1",
                            "0",
                            ".",
                            "e",
                            "\r",
                            "é",
                            "~",
                            "null",
                            "true",
                            "---",
                            "...",
                            "<<",
                            "1:2",
                            "\xff",
                            "\x01",
                            "\xe2\x80\xa8",
                            "\xc2\x85",
                            "\xef\xbb\xbf",
                            "\xf0\x9f\x98\x80"};
    // A fixed seed, with plain remainders in place of a library distribution, gives the same texts
    // on each run, so a failure can be repeated.
    std::mt19937 rng(12345);
    for (int it = 0; it < 3000; it++) {
        std::string t;
        // Between 0 and 7 pieces are joined, so the empty text is tried as well.
        for (int k = rng() % 8; k > 0; k--) t += pieces[rng() % std::size(pieces)];
        Node item = Node::mapping();
        item.add(Node::string("j"), Node::string(t));
        Node seq = Node::sequence();
        seq.push(Node::string(t));
        seq.push(item);
        Node flow = Node::sequence();
        flow.push(Node::string(t));
        // Inside a flow collection, commas and brackets end a plain scalar, so quoting has
        // stricter needs there than in block style.
        flow.set_flow(true);
        Node doc = Node::mapping();
        doc.add(Node::string("list"), seq);
        doc.add(Node::string("flow"), flow);
        doc.add(Node::string(t), Node::null());
        std::string yaml = GOI_MUST(encode(doc));
        auto r = decode(yaml);
        ASSERT_TRUE(r.ok()) << r.error().message() << "\n" << yaml;
        const Node& b = r.value()[0];
        ASSERT_EQ(b.size(), 3u) << yaml;
        Node::Kind kind = valid_utf8(t) ? Node::Kind::String : Node::Kind::Binary;
        // The four places are a block item, a value nested in a sequence, a flow item and a key.
        for (const Node* x : {&b.value_at(0).content()[0], &b.value_at(0).content()[1].value_at(0),
                              &b.value_at(1).content()[0], &b.key_at(2)}) {
            ASSERT_EQ(x->text(), t) << yaml;
            ASSERT_EQ(x->kind(), kind) << yaml;
        }
    }
}

TEST(Decode, AliasesAndMerges) {
    Node doc =
        one("base: &b {x: 1, y: 2}\n"
            "copy: *b\n"
            "over:\n"
            "  <<: *b\n"
            "  y: 3\n"
            "multi:\n"
            "  <<: [{p: 1}, {p: 2, q: 2}]\n");
    ASSERT_EQ(doc.size(), 4u);
    // The alias was expanded into a full copy, so its second entry y can be read directly.
    EXPECT_EQ(doc.value_at(1).value_at(1).as_int(), 2);
    const Node& over = doc.value_at(2);
    // The merge adds x only, since y is set by the mapping itself. Own entries come first in the
    // result, even though `<<` was written above them.
    ASSERT_EQ(over.size(), 2u);
    EXPECT_EQ(over.key_at(0).text(), "y");  // the mapping's own key wins
    EXPECT_EQ(over.value_at(0).as_int(), 3);
    EXPECT_EQ(over.key_at(1).text(), "x");
    const Node& multi = doc.value_at(3);
    // Both merged mappings have p, so the result has p and q, not three entries.
    ASSERT_EQ(multi.size(), 2u);
    EXPECT_EQ(multi.value_at(0).as_int(), 1);  // the first merged mapping wins
}

TEST(Decode, Documents) {
    auto none = decode("# only a comment\n");
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().empty());
    auto two = decode("a: 1\n---\nb: 2\n");
    ASSERT_TRUE(two.ok());
    EXPECT_EQ(two.value().size(), 2u);
    // A document counts once it has ended: a fault after its root is found.
    auto junk = decode("'q' @\n", 1);
    ASSERT_FALSE(junk.ok());
    // Reading only the first document ignores faults further on.
    auto first = decode("a: 1\n---\n[unclosed\n", 1);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.value().size(), 1u);
}

TEST(Decode, Errors) {
    EXPECT_EQ(error_of("a: 1\na: 2\n"),
              "yaml: unmarshal errors:\n  line 2: mapping key \"a\" already defined at line 1");
    // Quoting makes no difference to the check, which compares the text of the keys.
    EXPECT_EQ(error_of("'a': 1\na: 2\n"),
              "yaml: unmarshal errors:\n  line 2: mapping key \"a\" already defined at line 1");
    EXPECT_EQ(error_of("!!int abc"), "yaml: cannot decode !!str `abc` as a !!int");
    EXPECT_EQ(error_of("!!binary '**'"), "yaml: !!binary value contains invalid base64 data");
    EXPECT_EQ(error_of("a: *nope\n"), "yaml: unknown anchor 'nope' referenced");
    // A second merge key is caught as a repeat of the text `<<` before any merging takes place.
    EXPECT_EQ(error_of("a:\n  <<: {a: 1}\n  <<: {c: 1}\n"),
              "yaml: unmarshal errors:\n  line 3: mapping key \"<<\" already defined at line 2");
    // The sequence is still open when its own alias appears, so the name is found among the open
    // anchors.
    EXPECT_EQ(error_of("a: &x [*x]\n"), "yaml: anchor 'x' value contains itself");
    EXPECT_EQ(error_of("a:\n  <<: 3\n"),
              "yaml: map merge requires map or sequence of maps as the value");
    // Syntax errors name the line the way yaml.v3 does (none when it counts 0).
    EXPECT_EQ(error_of("a: [1, 2\n"), "yaml: line 1: did not find expected ',' or ']'");
    EXPECT_EQ(error_of("a:\n  - 1\n - 2\n"), "yaml: line 2: did not find expected key");
    // The scanner meets the end of the text on the line after the quote; counted from 0 that is 1,
    // and scanner errors add one.
    EXPECT_EQ(error_of("a: 'x\n"), "yaml: line 2: found unexpected end of stream");
    EXPECT_EQ(error_of("a: b: c\n"), "yaml: mapping values are not allowed in this context");

    // One bracket more than allowed: the last start event finds kMaxDepth frames open and is
    // refused.
    std::string deep(kMaxDepth + 1, '[');
    EXPECT_EQ(error_of(deep), "yaml: value nested more than 2000 levels deep");

    // Nine levels of nine aliases would expand to hundreds of millions of nodes.
    std::string bomb = "a: &a [x,x,x,x,x,x,x,x,x]\n";
    // Line a holds 10 nodes: the sequence and nine items. Line b adds 9 * 10 = 90 by aliases and
    // holds 91, line c adds 819, d 7380, e 66429 and f 597870, a total of 672588. The first alias
    // in line g would add 597871 more, passing the limit of 1000000, so the error comes long
    // before line j.
    for (char c = 'b'; c <= 'j'; c++) {
        std::string prev(1, static_cast<char>(c - 1));
        bomb += std::string(1, c) + ": &" + c + " [*" + prev + ",*" + prev + ",*" + prev + ",*" +
                prev + ",*" + prev + ",*" + prev + ",*" + prev + ",*" + prev + ",*" + prev + "]\n";
    }
    EXPECT_EQ(error_of(bomb), "yaml: document contains excessive aliasing");
}

}  // namespace
}  // namespace corvane::yaml

namespace corvane::yaml {
namespace {

TEST(DecodePresentation, KeepsStylesTagsAnchorsAliasesAndMergeKeys) {
    DecodeOptions o;
    o.presentation = true;
    auto r = decode("a: 'q'\nb: !!str 5\nc: &x [1, 2]\nd: *x\ne:\n  <<: {m: 1, n: 2}\n  n: 3\nf: >\n  fold\n", o);
    ASSERT_TRUE(r.ok()) << r.error().message();
    const Node& m = r.value()[0];
    ASSERT_EQ(m.size(), 6u);
    // Compared for equality, not by bit, so the test also fails if a flag is set that does not
    // belong there.
    EXPECT_EQ(m.value_at(0).presentation()->style, Presentation::kSingleQuoted);
    EXPECT_EQ(m.value_at(1).presentation()->style, Presentation::kTagged);
    EXPECT_EQ(m.value_at(1).presentation()->tag, "!!str");
    EXPECT_EQ(m.value_at(2).presentation()->style, Presentation::kFlow);
    EXPECT_EQ(m.value_at(2).presentation()->anchor, "x");
    EXPECT_EQ(m.value_at(3).presentation()->alias, "x");
    EXPECT_EQ(m.value_at(3).presentation()->alias_line, 4);
    EXPECT_EQ(m.value_at(3).content().size(), 2u);  // the expansion is there too
    EXPECT_EQ(m.value_at(5).presentation()->style, Presentation::kFolded);
    // The merge key stays until it is applied, with the mapping's own key winning.
    const Node& e = m.value_at(4);
    ASSERT_TRUE(has_merge_keys(e));
    // Before merging, the entries are `<<` and n; afterwards they are n and m, with the merged n
    // dropped in favour of the mapping's own.
    EXPECT_EQ(e.size(), 2u);
    Node merged = GOI_MUST(apply_merges(e));
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged.key_at(0).text(), "n");
    EXPECT_EQ(merged.value_at(0).as_int(), 3);
    EXPECT_EQ(merged.key_at(1).text(), "m");
    // Without presentation nothing is recorded and merges are applied at once.
    Node plain = one("a: 'q'\ne:\n  <<: {m: 1}\n");
    // A null pointer, not an empty record: without the option even a quoted scalar gets no
    // Presentation.
    EXPECT_EQ(plain.value_at(0).presentation(), nullptr);
    EXPECT_EQ(plain.value_at(1).key_at(0).text(), "m");
}

TEST(DocumentStream, TakesDocumentsOneAtATimeAndFailsAtTheBadOne) {
    // The third document has an unclosed bracket, yet the first two must be delivered before that
    // is noticed.
    DocumentStream s("a: 1\n---\n- x\n---\nb: [\n");
    Node doc;
    ASSERT_TRUE(GOI_MUST(s.next(&doc)));
    EXPECT_EQ(doc.key_at(0).text(), "a");
    ASSERT_TRUE(GOI_MUST(s.next(&doc)));
    EXPECT_EQ(doc.kind(), Node::Kind::Sequence);
    auto bad = s.next(&doc);
    ASSERT_FALSE(bad.ok());
    // The text ends on the line after the fifth; counted from 0 that is 5, and parser errors use
    // the count as it is.
    EXPECT_EQ(bad.error().message(), "yaml: line 5: did not find expected node content");
    DocumentStream empty("# nothing\n");
    // A stream with only a comment ends with false and no error, unlike an empty document, which
    // would give a null node.
    EXPECT_FALSE(GOI_MUST(empty.next(&doc)));
}

}  // namespace
}  // namespace corvane::yaml
