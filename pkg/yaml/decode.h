// The YAML decoder core: parses YAML text (with libyaml) into Node trees,
// the counterpart of encode() for the scripts' yaml package.
//
//   auto docs = yaml::decode("a: 1\nb: [x, ~]\n");
//   // docs.value()[0] is a mapping: "a" -> Int 1, "b" -> [String "x", Null]
//
// Scalars get their types the way Go's yaml.v3 resolves them: untagged plain
// scalars by resolve_plain() (null, bool, int, uint beyond int64, float,
// timestamp, else string); quoted and block scalars are strings; the tags
// !!str, !!int, !!float, !!bool, !!null, !!timestamp and !!binary (Base64)
// force a type, and a value that does not fit is an error ("yaml: cannot
// decode !!str `abc` as a !!int"). Every decoded scalar keeps its text as
// written in text(), and every node its line and column.
//
// Anchors and aliases are expanded (an alias yields a copy of the anchored
// node); merge keys (<<) copy the entries of the merged mapping, or of each
// mapping of a merged sequence, that the mapping does not set itself. A key
// written twice in one mapping is an error. Nesting beyond kMaxDepth and
// alias expansion beyond a million nodes are refused.
//
// Thread safety: decode() is a pure function.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interp/base/result.h"
#include "pkg/yaml/node.h"

namespace corvane::yaml {

// Parses up to max_documents documents of text; a stream with no document
// (only blanks or comments) gives none. Errors read "yaml: line N: <problem>"
// for malformed text, and "yaml: unmarshal errors:\n  line N: mapping key
// \"a\" already defined at line M" for a repeated key.
goi::Result<std::vector<Node>> decode(std::string_view text,
                                      size_t max_documents = std::numeric_limits<size_t>::max());

struct DecodeOptions {
    size_t max_documents = std::numeric_limits<size_t>::max();
    // Record each node's Presentation: quoting and block styles, flow
    // collections, explicit tags, anchors, and for an alias's expansion the
    // alias (what a script's yaml.Node shows). Comments are not kept.
    bool presentation = false;
};
goi::Result<std::vector<Node>> decode(std::string_view text, const DecodeOptions& options);

// A stream of documents taken one at a time, each only as far as it is
// read (the yaml Decoder): a fault in a later document is met when that
// document is asked for.
class DocumentStream {
  public:
    // The source of a stream read as it is parsed: up to n bytes into buf,
    // their count (0 at the end); a failure's text in *error. It may throw:
    // the exception goes on from next() (never through the parser).
    using ReadFn = std::function<size_t(char* buf, size_t n, std::string* error)>;

    explicit DocumentStream(std::string text, bool presentation = false);
    DocumentStream(ReadFn read, bool presentation);
    ~DocumentStream();
    DocumentStream(const DocumentStream&) = delete;
    DocumentStream& operator=(const DocumentStream&) = delete;

    // The next document into *out; false at the end of the stream. An
    // empty document yields a null node.
    goi::Result<bool> next(Node* out);

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A mapping decoded with presentation keeps its merge keys (<< entries,
// their keys tagged "!!merge"); apply_merges gives the mapping with them
// applied, as decode() gives it without presentation.
bool has_merge_keys(const Node& mapping);
goi::Result<Node> apply_merges(const Node& mapping);

// The node a scalar written as value decodes to, with its tag (short form;
// empty when none) and whether it was plain: as decode() types scalars.
goi::Result<Node> typed_scalar(std::string value, std::string_view tag, bool plain);

}  // namespace corvane::yaml
