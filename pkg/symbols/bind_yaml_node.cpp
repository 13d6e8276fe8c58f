// yaml.Node as scripts see it: conversions between the core's Node trees and
// script yaml.Node trees (both directions keep styles, tags, anchors and
// aliases), and the Node methods Decode, Encode, IsZero, LongTag, ShortTag
// and SetString.
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "interp/bind/rtype.h"
#include "interp/stdlib/strings/host.h"
#include "pkg/symbols/bind_yaml_internal.h"
#include "pkg/yaml/decode.h"
#include "pkg/yaml/encode.h"
#include "pkg/yaml/resolve.h"
#include "pkg/yaml/utf8.h"

namespace corvane::symbols::yaml_bind {

namespace {

using goi::bind::Error;
namespace y = corvane::yaml;
constexpr std::string_view kLongPrefix = "tag:yaml.org,2002:";

// Shortens a tag in the standard namespace, so the long prefix followed by int becomes "!!int".
// Local tags such as "!mine", short tags and the empty tag come back unchanged.
std::string short_form(std::string_view tag) {
    if (tag.starts_with(kLongPrefix)) return "!!" + std::string(tag.substr(kLongPrefix.size()));
    return std::string(tag);
}

std::string long_form(std::string_view tag) {
    if (tag.starts_with("!!")) return std::string(kLongPrefix) + std::string(tag.substr(2));
    return std::string(tag);
}

// The tag shown for a node that carries none of its own. Signed and unsigned integers share
// "!!int", as YAML has one integer type.
const char* kind_tag(const y::Node& n) {
    switch (n.kind()) {
        case y::Node::Kind::Null:
            return "!!null";
        case y::Node::Kind::Bool:
            return "!!bool";
        case y::Node::Kind::Int:
        case y::Node::Kind::Uint:
            return "!!int";
        case y::Node::Kind::Float:
            return "!!float";
        case y::Node::Kind::String:
            return "!!str";
        case y::Node::Kind::Binary:
            return "!!binary";
        case y::Node::Kind::Timestamp:
            return "!!timestamp";
        case y::Node::Kind::Sequence:
            return "!!seq";
        case y::Node::Kind::Mapping:
            return "!!map";
    }
    return "!!str";
}

// The tag an untagged plain scalar resolves to.
const char* plain_tag(std::string_view v) {
    switch (y::resolve_plain(v)) {
        case y::PlainKind::Null:
            return "!!null";
        case y::PlainKind::Bool:
            return "!!bool";
        case y::PlainKind::Int:
            return "!!int";
        case y::PlainKind::Float:
            return "!!float";
        case y::PlainKind::Timestamp:
            return "!!timestamp";
        case y::PlainKind::Merge:
        case y::PlainKind::String:
            return "!!str";
    }
    return "!!str";
}

// A scalar with one of these style bits is written as text, so its value is not resolved as a
// plain scalar: a quoted 12 is a string, a plain 12 an integer.
constexpr std::uint32_t kTextStyles = y::Presentation::kSingleQuoted |
                                      y::Presentation::kDoubleQuoted | y::Presentation::kLiteral |
                                      y::Presentation::kFolded;

// Callers set just the fields they need, so the rest must come back from go::alloc as zero.
ScriptNode* new_node() { return static_cast<ScriptNode*>(go::alloc(sizeof(ScriptNode))); }

go::String str(std::string_view s) { return go::String::from(s); }

// One object converts one tree. Anchors are recorded as the walk reaches them, so an alias
// resolves to the latest earlier node with that anchor name, and a name used twice points later
// aliases at the second node.
class ToScript {
  public:
    ScriptNode* convert(const y::Node& n) {
        ScriptNode* out = new_node();
        const y::Presentation* p = n.presentation();
        // Aliases are handled first and return early: they get a pointer to the anchored node
        // rather than a copy of its content, and their position comes from alias_line and
        // alias_column instead of the node's own line and column.
        if (p && !p->alias.empty()) {
            out->kind.v = kAliasNode;
            out->value = str(p->alias);
            auto it = m_anchors.find(p->alias);
            // Null when no such anchor was met, for example when a subtree is converted on its own
            // and the anchor lies outside it.
            out->alias = it == m_anchors.end() ? nullptr : it->second;
            out->line = p->alias_line;
            out->column = p->alias_column;
            out->head_comment = str(p->head_comment);
            out->line_comment = str(p->line_comment);
            out->foot_comment = str(p->foot_comment);
            return out;
        }
        out->line = n.line();
        out->column = n.column();
        if (p) {
            out->head_comment = str(p->head_comment);
            out->line_comment = str(p->line_comment);
            out->foot_comment = str(p->foot_comment);
            out->style.v = p->style;
            if (!p->anchor.empty()) {
                out->anchor = str(p->anchor);
                // Recorded before the children are converted, so that an alias nested inside this
                // collection already finds it. The pointer is final even though the content is
                // still to be filled.
                m_anchors[p->anchor] = out;
            }
        }
        // A tag kept from the document wins; otherwise the kind supplies one, so an untagged 12
        // shows "!!int".
        out->tag = str(p && !p->tag.empty() ? p->tag : std::string(kind_tag(n)));
        if (n.is_scalar()) {
            out->kind.v = kScalarNode;
            // A binary node's text is the raw bytes, whereas a script sees the base64 form that
            // YAML uses.
            out->value =
                str(n.kind() == y::Node::Kind::Binary ? y::base64_encode(n.text()) : n.text());
            return out;
        }
        out->kind.v = n.kind() == y::Node::Kind::Sequence ? kSequenceNode : kMappingNode;
        std::size_t count = n.content().size();
        // At least one slot is requested, so an empty collection gets a non-null pointer with
        // length 0.
        auto** items =
            static_cast<ScriptNode**>(go::alloc((count ? count : 1) * sizeof(ScriptNode*)));
        // The length starts at 0 and grows after each child is stored, so it never covers an
        // unfilled slot while the recursive calls allocate.
        out->content = {items, 0, static_cast<go::Int>(count)};
        for (std::size_t i = 0; i < count; ++i) {
            items[i] = convert(n.content()[i]);
            out->content.len = static_cast<go::Int>(i + 1);
        }
        return out;
    }

  private:
    std::unordered_map<std::string, ScriptNode*> m_anchors;  // reachable from the tree being built
};

// Works in two modes. When decoding, scalars are typed and aliases replaced by their targets; when
// encoding, the presentation is carried over and aliases stay names. Children go through convert,
// which adds comments to what convert_bare builds, with the depth rising by one per level.
class FromScript {
  public:
    explicit FromScript(bool to_decode) : m_decode(to_decode) {}

    goi::Result<y::Node> convert(const ScriptNode* n, int depth) {
        y::Node out = GOI_TRY(convert_bare(n, depth));
        // Comments matter just for encoding. n may be null here, since convert_bare turns a null
        // pointer into a null node.
        if (!m_decode && n && (n->head_comment.len || n->line_comment.len || n->foot_comment.len)) {
            y::Presentation& p = out.mutable_presentation();
            if (n->kind.v == kDocumentNode) {
                // The document wrapper yields its root node, so the wrapper's head comment is kept
                // there in a field of its own, apart from the root's own head comment.
                p.document_comment = n->head_comment.str();
            } else {
                p.verbatim = true;
                p.head_comment = n->head_comment.str();
                p.line_comment = n->line_comment.str();
                p.foot_comment = n->foot_comment.str();
            }
        }
        return out;
    }

    goi::Result<y::Node> convert_bare(const ScriptNode* n, int depth) {
        // Besides deep nesting this ends cycles made through Content: a node listed among its own
        // children is not caught by m_open, which tracks alias targets, but it does reach the
        // depth limit.
        if (depth > y::kMaxDepth)
            return goi::Error("yaml: node nested more than " + std::to_string(y::kMaxDepth) +
                              " levels deep");
        if (!n) return y::Node::null();
        switch (n->kind.v) {
            case kDocumentNode:
                // An empty document is null; otherwise the first child is the root and further
                // children are ignored.
                if (n->content.len == 0) return y::Node::null();
                return convert(n->content.ptr[0], depth + 1);
            case kAliasNode: {
                // Encoding writes the alias by the name in value and does not follow the pointer,
                // so alias may be null in this mode.
                if (!m_decode) {
                    y::Node a = y::Node::string("");
                    y::Presentation& p = a.mutable_presentation();
                    p.verbatim = true;
                    p.alias = n->value.str();
                    return a;
                }
                if (!n->alias)
                    return goi::Error("yaml: unknown anchor '" + n->value.str() + "' referenced");
                // A failed insert means the target is already being expanded further up the stack.
                // For a sequence anchored x that contains *x, the first alias inserts x and
                // converts it, meets *x again, and the second insert fails.
                if (!m_open.insert(n->alias).second)
                    return goi::Error("yaml: anchor '" + n->value.str() +
                                      "' value contains itself");
                // Kept in r instead of being unwrapped with GOI_TRY, so that the erase below also
                // runs on failure. The erase lets two sibling aliases expand the same target.
                auto r = convert(n->alias, depth + 1);
                m_open.erase(n->alias);
                return r;
            }
            case kScalarNode:
                return scalar(*n);
            case kSequenceNode:
            case kMappingNode: {
                y::Node out = n->kind.v == kSequenceNode ? y::Node::sequence() : y::Node::mapping();
                out.set_position(static_cast<int>(n->line), static_cast<int>(n->column));
                for (go::Int i = 0; i < n->content.len; ++i)
                    out.content().push_back(GOI_TRY(convert(n->content.ptr[i], depth + 1)));
                // Mapping content alternates keys and values, so an odd count leaves the last key
                // without a value. Content a, 1, b becomes a: 1, b: null.
                if (n->kind.v == kMappingNode && out.content().size() % 2)
                    out.content().push_back(y::Node::null());
                if (!m_decode) decorate(out, *n, n->kind.v == kSequenceNode ? "!!seq" : "!!map");
                return out;
            }
            default:
                // A node a script left at its zero value counts as null, but kind 0 with content,
                // a value or a tag is an error.
                if (n->kind.v == 0 && !n->content.len && !n->value.len && !n->tag.len)
                    return y::Node::null();
                return goi::Error("yaml: cannot encode node with unknown kind " +
                                  std::to_string(n->kind.v));
        }
    }

  private:
    // Tag, anchor and flow style of a collection, the tag dropped when it
    // is the one the collection has anyway.
    void decorate(y::Node& out, const ScriptNode& n, const char* implied) {
        y::Presentation& p = out.mutable_presentation();
        p.verbatim = true;
        p.style = n.style.v;
        p.anchor = n.anchor.str();
        std::string tag = short_form(n.tag.view());
        // "!!map" on a mapping is dropped, unless the tagged style asks for it to be written. A
        // tag such as "!mine" differs from the implied one and stays.
        if (!(n.style.v & y::Presentation::kTagged) && tag == implied) tag.clear();
        p.tag = tag;
    }

    goi::Result<y::Node> scalar(const ScriptNode& n) {
        std::string value = n.value.str();
        std::string stag = short_form(n.tag.view());
        // A lone "!" names no type, so it is treated as no tag.
        if (n.tag.view() == "!") stag.clear();
        if (m_decode) {
            // Tells typed_scalar whether the text was written without quotes or block style, so
            // that a quoted 12 and a plain 12 can come out differently.
            bool plain = (n.style.v & kTextStyles) == 0;
            y::Node out = GOI_TRY(y::typed_scalar(std::move(value), stag, plain));
            out.set_position(static_cast<int>(n.line), static_cast<int>(n.column));
            return out;
        }
        // Drop a tag the value would resolve to anyway; a !!str whose text
        // reads as another type is quoted instead of tagged.
        std::string tag = stag;
        bool force_quote = false;
        // Cases for tags not marked as explicit: "!!str" on quoted text is dropped, as the quotes
        // say it; "!!int" on 12 is dropped, as 12 resolves to it; "!!str" on a plain 12 is dropped
        // and quotes are forced. "!!float" on 12 stays, because 12 alone would read as an integer.
        if (!tag.empty() && !(n.style.v & y::Presentation::kTagged)) {
            if (stag == "!!str" && (n.style.v & kTextStyles)) {
                tag.clear();
            } else if (stag == plain_tag(value)) {
                tag.clear();
            } else if (stag == "!!str") {
                tag.clear();
                force_quote = true;
            }
        }
        // Tests stag rather than tag, which may have been cleared above. Invalid bytes tagged
        // "!!str" therefore fail, and just the untagged ones are turned into base64 with a
        // "!!binary" tag.
        if (!y::valid_utf8(value)) {
            if (stag == "!!binary")
                return goi::Error("yaml: explicitly tagged !!binary data must be base64-encoded");
            if (!stag.empty())
                return goi::Error("yaml: cannot marshal invalid UTF-8 data as " + stag);
            tag = "!!binary";
            value = y::base64_encode(value);
        }
        y::Node out = y::Node::string(std::move(value));
        y::Presentation& p = out.mutable_presentation();
        p.verbatim = true;
        p.style = n.style.v;
        p.tag = tag;
        p.anchor = n.anchor.str();
        p.force_quote = force_quote;
        return out;
    }

    bool m_decode;
    std::unordered_set<const ScriptNode*> m_open;  // aliases being expanded
};

// --- the methods ---

bool is_zero(const ScriptNode* n) {
    static const ScriptNode zero{};
    // Strings are judged by length, but content by its whole slice header, so a non-nil Content of
    // length 0 makes the node non-zero.
    return n->kind.v == 0 && n->style.v == 0 && !n->tag.len && !n->value.len && !n->anchor.len &&
           !n->alias && !n->content.ptr && !n->head_comment.len && !n->line_comment.len &&
           !n->foot_comment.len && !n->line && !n->column &&
           std::memcmp(&zero.content, &n->content, sizeof zero.content) == 0;
}

Error node_decode(ScriptNode* n, go::Interface v) {
    // Goes through the core's tree without writing text, with aliases expanded and scalars typed
    // on the way.
    auto tree = from_script(n, true);
    if (!tree.ok()) return error_value(tree.error().message());
    return decode_into(tree.value(), v, false);
}

Error node_encode(ScriptNode* n, go::Interface v) {
    // The value is rendered to text and parsed back, so the node gets the styles, lines and
    // columns that this text has. n is not written until both steps have succeeded.
    auto [text, err] = marshal_text(v, 4, false);
    if (!err.is_nil()) return err;
    y::DecodeOptions o;
    // Without the presentation, to_script would have no styles, anchors or comments to copy.
    o.presentation = true;
    auto docs = y::decode(text, o);
    if (!docs.ok()) return error_value(docs.error().message());
    if (docs.value().empty()) {
        *n = ScriptNode{};
        return {};
    }
    *n = *to_script(docs.value()[0], false);
    return {};
}

// Replaces the kind, value and tag and leaves the anchor, comments and position as they were.
// Bytes that are not valid UTF-8 are stored as base64 under "!!binary".
void set_string(ScriptNode* n, go::String s) {
    n->kind.v = kScalarNode;
    if (y::valid_utf8(s.view())) {
        n->value = s;
        n->tag = str("!!str");
    } else {
        n->value = str(y::base64_encode(s.view()));
        n->tag = str("!!binary");
    }
    // Multi-line values get the literal style in place of the previous one; for other values the
    // style already set remains.
    if (n->value.view().find('\n') != std::string_view::npos)
        n->style.v = y::Presentation::kLiteral;
}

}  // namespace

std::string short_tag(const ScriptNode* n) {
    std::string tag = short_form(n->tag.view());
    bool untagged = !n->tag.len || n->tag.view() == "!";
    // Comes before the value is resolved: a quoted 12 with no tag is "!!str", while a plain 12
    // falls through to plain_tag and gives "!!int". A quoted scalar tagged "!!int" keeps that tag.
    if (n->kind.v == kScalarNode && (tag == "!!str" || untagged) && (n->style.v & kTextStyles))
        return "!!str";
    if (!untagged) return tag;
    switch (n->kind.v) {
        case kMappingNode:
            return "!!map";
        case kSequenceNode:
            return "!!seq";
        case kAliasNode:
            // An alias reports its target's tag, or an empty string when it points nowhere.
            return n->alias ? short_tag(n->alias) : "";
        case kScalarNode:
            return plain_tag(n->value.view());
        case 0:
            return is_zero(n) ? "!!null" : "";
        default:
            return "";
    }
}

ScriptNode* to_script(const y::Node& n, bool document) {
    ToScript c;
    ScriptNode* root = c.convert(n);
    if (!document) return root;
    ScriptNode* doc = new_node();
    doc->kind.v = kDocumentNode;
    auto** items = static_cast<ScriptNode**>(go::alloc(sizeof(ScriptNode*)));
    items[0] = root;
    doc->content = {items, 1, 1};
    // The counterpart of FromScript::convert: the comment comes from the root's presentation and
    // returns to the document node.
    if (const y::Presentation* p = n.presentation()) doc->head_comment = str(p->document_comment);
    // Line and column count from 1, so a root without a position puts the document at 1, 1.
    doc->line = root->line ? root->line : 1;
    doc->column = root->column ? root->column : 1;
    return doc;
}

goi::Result<y::Node> from_script(const ScriptNode* n, bool to_decode) {
    // A fresh converter per call, so m_open starts empty and the depth at 0.
    FromScript c(to_decode);
    return c.convert(n, 0);
}

void bind_node(goi::bind::Package& p) {
    p.type<Kind>("Kind", goi::bind::basic(go::Kind::Uint32));
    p.type<Style>("Style", goi::bind::basic(go::Kind::Uint32));
    const goi::bind::TypeDesc* kind = goi::bind::type_desc<Kind>();
    const goi::bind::TypeDesc* style = goi::bind::type_desc<Style>();
    const char* kinds[] = {"DocumentNode", "SequenceNode", "MappingNode", "ScalarNode",
                           "AliasNode"};
    const char* styles[] = {"TaggedStyle",  "DoubleQuotedStyle", "SingleQuotedStyle",
                            "LiteralStyle", "FoldedStyle",       "FlowStyle"};
    // The position in the array sets the value: DocumentNode is 1 << 0 = 1 and AliasNode 1 << 4 =
    // 16, matching kDocumentNode to kAliasNode. Reordering the names would break that match.
    for (int i = 0; i < 5; ++i)
        p.constant(kinds[i], goi::constant::Value::make_uint64(1u << i), kind);
    // TaggedStyle is 1 and FlowStyle 1 << 5 = 32. These have to agree with the bits in
    // y::Presentation, because style values are copied between the two unchanged.
    for (int i = 0; i < 6; ++i)
        p.constant(styles[i], goi::constant::Value::make_uint64(1u << i), style);
    p.type<ScriptNode>("Node")
        .field("Kind", &ScriptNode::kind)
        .field("Style", &ScriptNode::style)
        .field("Tag", &ScriptNode::tag)
        .field("Value", &ScriptNode::value)
        .field("Anchor", &ScriptNode::anchor)
        .field("Alias", &ScriptNode::alias)
        .field("Content", &ScriptNode::content)
        .field("HeadComment", &ScriptNode::head_comment)
        .field("LineComment", &ScriptNode::line_comment)
        .field("FootComment", &ScriptNode::foot_comment)
        .field("Line", &ScriptNode::line)
        .field("Column", &ScriptNode::column)
        .method("Decode", &node_decode)
        .method("Encode", &node_encode)
        .method("IsZero", [](ScriptNode* n) { return is_zero(n); })
        .method("LongTag", [](ScriptNode* n) { return str(long_form(short_tag(n))); })
        .method("ShortTag", [](ScriptNode* n) { return str(short_tag(n)); })
        .method("SetString", &set_string);
}

}  // namespace corvane::symbols::yaml_bind
