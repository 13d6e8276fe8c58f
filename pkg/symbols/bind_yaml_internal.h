// What the parts of the YAML package's binding share: yaml.Node in Go's
// layout, its conversions to and from the core's Node trees, the hooks
// through which the core calls script methods, and the error values.
#pragma once

#include <cstdint>
#include <string>

#include "interp/bind/package.h"
#include "interp/bind/values.h"
#include "pkg/yaml/from_go.h"
#include "pkg/yaml/node.h"
#include "pkg/yaml/to_go.h"

namespace corvane::symbols::yaml_bind {

struct Kind {
    std::uint32_t v;
};
struct Style {
    std::uint32_t v;
};

inline constexpr std::uint32_t kDocumentNode = 1, kSequenceNode = 2, kMappingNode = 4,
                               kScalarNode = 8, kAliasNode = 16;

// yaml.Node: the fields in declaration order.
struct ScriptNode {
    Kind kind;
    Style style;
    go::String tag;
    go::String value;
    go::String anchor;
    ScriptNode* alias;
    go::Slice<ScriptNode*> content;
    go::String head_comment;
    go::String line_comment;
    go::String foot_comment;
    go::Int line;
    go::Int column;
};

// *yaml.TypeError.
struct TypeError {
    go::Slice<go::String> errors;
};

// The core's node (decoded with its presentation) as a yaml.Node tree;
// document: wrapped in a DocumentNode.
ScriptNode* to_script(const yaml::Node& n, bool document);

// A yaml.Node tree as the core's node: to_decode gives typed scalars (as
// decoding a document would), else the tree as the encoder writes it, with
// its styles, tags, anchors and aliases. Fails for a malformed tree
// (unknown tag values, cycles, nesting too deep).
goi::Result<yaml::Node> from_script(const ScriptNode* n, bool to_decode);

// yaml.Node's ShortTag.
std::string short_tag(const ScriptNode* n);

// The hooks of both directions, over the script's method tables.
yaml::FromGoHooks& from_go_hooks();
yaml::ToGoHooks& to_go_hooks();
const yaml::ToGoTypes& to_go_types();
void set_to_go_types(const yaml::ToGoTypes& t);

// Registers Kind, Style, Node with its methods.
void bind_node(goi::bind::Package& p);

// Decodes the core's node n into the value v points to (v: a non-nil
// pointer, else a panic as Go's reflect raises it); known_fields as the
// Decoder's KnownFields.
goi::bind::Error decode_into(const yaml::Node& n, go::Interface v, bool known_fields);

// The error value for a core failure text: *TypeError for "yaml: unmarshal
// errors:" texts, else an errors.New value.
goi::bind::Error error_value(const std::string& text);
goi::bind::Error type_error(std::vector<std::string> lines);

// The text Marshal writes for v (or the error).
std::tuple<std::string, goi::bind::Error> marshal_text(go::Interface v, int indent,
                                                       bool document_start);

}  // namespace corvane::symbols::yaml_bind
