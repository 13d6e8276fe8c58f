// The YAML encoder: writes a Node tree as one YAML document, in the layout
// and with the quoting rules of Go's gopkg.in/yaml.v3 encoder, so that the
// job report and the scripts' yaml package print values alike.
//
//   yaml::Node doc = ...;
//   goi::Result<std::string> text = yaml::encode(doc);
//
// Layout: block style; nested mappings and sequences under a key move one
// indent step (4 spaces by default) to the right, "- " markers included; a
// collection that is a sequence item starts right after its "- " and its
// further lines align two columns right of the marker; empty collections are
// [] and {}. No document markers unless asked for; the text ends with a line
// feed; lines are never wrapped.
//
// Scalars: null, true/false, decimal integers, floats in Go's shortest 'g'
// form with the exponent threshold 6 (.inf, -.inf, .nan). Texts are plain
// when that reads back as the same text, double-quoted when plain would read
// as another type (or as a YAML 1.1 truth word or sexagesimal number),
// single-quoted when YAML's plain-scalar syntax forbids them, double-quoted
// with escapes when single quotes cannot carry them, literal blocks (| or |-
// or |+) when they hold line feeds, and !!binary Base64 when they are not
// UTF-8. Mapping keys longer than 128 bytes or spanning lines are written
// as explicit "? key" entries.
//
// Where yaml.v3 writes text that does not read back as written, this encoder
// does not follow it: a literal block keeps a leading line break (yaml.v3
// drops one), its indentation indicator counts from the enclosing
// collection (yaml.v3 always writes the indent step, which breaks blocks in
// sequence items) and is also written when the first line opens with a tab;
// and the text << is double-quoted (plain, it would read back as a merge
// key).
//
// Thread safety: encode() is a pure function; call it from any thread.
#pragma once

#include <string>

#include "interp/base/result.h"
#include "pkg/yaml/node.h"

namespace corvane::yaml {

struct EncodeOptions {
    int indent = 4;               // spaces per level; values outside 2..9 mean 2 (0 means 4)
    bool document_start = false;  // begin with a "---" line (a stream's later documents)
};

// Nodes nested deeper than this are refused with an error instead of being
// written, so that encoding never recurses without bound.
inline constexpr int kMaxDepth = 2000;

// Encodes root as one YAML document. Fails only for a tree nested deeper than
// kMaxDepth.
goi::Result<std::string> encode(const Node& root, const EncodeOptions& options = {});

// Go's strconv.FormatFloat(v, 'g', -1, 64 or 32) with YAML's names for the
// infinities and not-a-number: 1e+06, 2.5e-05, 100000, 0.0001, .inf, .nan.
std::string format_float(double v, bool bits32 = false);

}  // namespace corvane::yaml
