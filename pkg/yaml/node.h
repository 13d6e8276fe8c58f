// yaml::Node: the small value tree that the YAML encoder writes and the
// decoder reads. Every producer of YAML in the project (the job report, the
// script-visible yaml package) first turns its values into Nodes, so all of
// them format alike.
//
// A Node is a plain C++ value (it holds no interpreter pointers): copy it,
// move it, build it bottom-up.
//
//   yaml::Node doc = yaml::Node::mapping();
//   doc.add(yaml::Node::string("name"), yaml::Node::string("demo"));
//   doc.add(yaml::Node::string("count"), yaml::Node::integer(3));
//   doc.sort_keys();                          // natural key order
//   std::string text = GOI_MUST(yaml::encode(doc));   // "count: 3\nname: demo\n"
//
// Mappings keep their entries in insertion order (the order of a record's
// fields); sort_keys() puts them in the natural order used for Go maps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::yaml {

// How a node is written, beyond its value: what a decoded document said
// about it (quoting, block or flow, explicit tag, anchor, alias) and what a
// script's yaml.Node asks the encoder for. The style bits are those of Go's
// yaml.Style.
struct Presentation {
    static constexpr uint32_t kTagged = 1;
    static constexpr uint32_t kDoubleQuoted = 2;
    static constexpr uint32_t kSingleQuoted = 4;
    static constexpr uint32_t kLiteral = 8;
    static constexpr uint32_t kFolded = 16;
    static constexpr uint32_t kFlow = 32;
    uint32_t style = 0;
    std::string tag;     // the tag as written, short form ("!!str", "!local"); empty: none
    std::string anchor;  // "&name" on this node
    std::string alias;   // decoded: this node is the expansion of "*alias"; to encode: write "*alias"
    int alias_line = 0, alias_column = 0;  // where the alias was written
    // Comments, each "# text" lines joined by line feeds: the lines just
    // above a mapping key or sequence item, the comment ending its line,
    // and the lines after its entry that a blank line closes. On a root
    // node, document_comment is the document's own head comment.
    std::string head_comment, line_comment, foot_comment, document_comment;
    // To encode: the scalar is a yaml.Node's own text, written with the tag
    // and style above instead of the quoting its value type asks for;
    // force_quote: it must be quoted (a !!str whose text reads as another type).
    bool verbatim = false;
    bool force_quote = false;
    // Decoded: the scalar's tag does not fit its text ("!!int abc"); the
    // node is its text, and decoding it into a value fails with this.
    std::string invalid;
};

class Node {
  public:
    enum class Kind {
        Null,
        Bool,
        Int,        // signed integer
        Uint,       // unsigned integer
        Float,      // 64- or 32-bit floating point (see float32())
        String,     // UTF-8 text; text that is not valid UTF-8 is written as !!binary
        Binary,     // arbitrary bytes, always written as !!binary (Base64)
        Timestamp,  // a point in time already in its RFC 3339 text, written unquoted
        Sequence,
        Mapping,
    };

    Node() = default;  // null

    static Node null() { return Node(); }
    static Node boolean(bool v);
    static Node integer(int64_t v);
    static Node uinteger(uint64_t v);
    // A float64 value, or with bits32 a float32 one (formatted with float32's
    // shortest digits).
    static Node floating(double v, bool bits32 = false);
    static Node string(std::string v);
    static Node binary(std::string bytes);
    static Node timestamp(std::string rfc3339);
    static Node sequence();
    static Node mapping();

    Kind kind() const { return m_kind; }
    bool is_null() const { return m_kind == Kind::Null; }
    bool is_scalar() const { return m_kind != Kind::Sequence && m_kind != Kind::Mapping; }

    bool as_bool() const { return m_bits != 0; }
    int64_t as_int() const { return static_cast<int64_t>(m_bits); }
    uint64_t as_uint() const { return m_bits; }
    double as_float() const { return m_float; }
    bool float32() const { return m_bits != 0; }  // for Kind::Float
    // The text of a String, Binary or Timestamp node. A decoded scalar of
    // any kind keeps here the text it was written as ("0x1F", "~"), except
    // !!binary, which holds the decoded bytes.
    const std::string& text() const { return m_text; }
    void set_text(std::string text) { m_text = std::move(text); }

    // Where a decoded node started: line and column from 1; 0 when built.
    int line() const { return m_line; }
    int column() const { return m_column; }
    void set_position(int line, int column) {
        m_line = line;
        m_column = column;
    }

    // Written in flow style ("[a, b]", "{a: 1}"), as a record field tagged
    // ",flow" asks. Empty collections are always written in flow style.
    bool flow() const { return m_flow; }
    void set_flow(bool flow) { m_flow = flow; }

    // Presentation details; null for most nodes (values converted from Go
    // and documents decoded without them).
    const Presentation* presentation() const { return m_presentation.get(); }
    // The presentation to change, made first if there is none (nodes that
    // share one, after a copy, get their own).
    Presentation& mutable_presentation();

    // Sequence items, or mapping keys and values alternating (key, value, ...).
    const std::vector<Node>& content() const { return m_content; }
    std::vector<Node>& content() { return m_content; }
    size_t size() const {
        return m_kind == Kind::Mapping ? m_content.size() / 2 : m_content.size();
    }

    // Appends an item to a sequence.
    void push(Node item);
    // Appends an entry to a mapping.
    void add(Node key, Node value);
    // Mapping entry i's key and value.
    const Node& key_at(size_t i) const { return m_content[2 * i]; }
    const Node& value_at(size_t i) const { return m_content[2 * i + 1]; }
    Node& value_at(size_t i) { return m_content[2 * i + 1]; }

    // Sorts a mapping's entries by key in natural order (key_less); a stable
    // sort, so equal keys keep their order. Not recursive.
    void sort_keys();

  private:
    Kind m_kind = Kind::Null;
    bool m_flow = false;
    int m_line = 0;
    int m_column = 0;
    uint64_t m_bits = 0;  // bool, int, uint, or the float32 flag
    double m_float = 0;
    std::string m_text;
    std::vector<Node> m_content;
    std::shared_ptr<Presentation> m_presentation;
};

// The order of mapping keys. Numbers and truth values (as 0 and 1) come first,
// by value; then null; then texts in natural order (text_less); other keys
// (binary, collections) last, by kind.
bool key_less(const Node& a, const Node& b);

// Natural order of two texts, compared rune by rune from the first difference:
// two letters by code point; a letter after a non-letter unless the common
// prefix ends in a digit; otherwise by the numbers that the digit runs at that
// position spell, then the run lengths, then the code points. A prefix comes
// first. So "item2" < "item10", "a_b" < "ab" and "B" < "a".
bool text_less(std::string_view a, std::string_view b);

}  // namespace corvane::yaml
