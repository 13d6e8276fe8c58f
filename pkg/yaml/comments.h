// Comments of a decoded document, for the decoder's presentation mode:
// found in the text and attached to the document's nodes (head comments
// above mapping keys and sequence items, line comments after a scalar,
// foot comments before a blank line, the document's head comment).
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "pkg/yaml/node.h"

namespace corvane::yaml {

// Where the comment scan has got to in the text: libyaml's marks count
// characters, so bytes, characters and lines are counted together.
struct TextCursor {
    size_t byte = 0, chars = 0;
    int line = 1;
    size_t line_start_chars = 0;  // characters before the current line
    bool blanks_only = true;      // only blanks so far on the current line
};

// Attaches the comments of the text up to character `to` (where the
// document ended) to root's nodes; spans are the document's scalars as
// character ranges, in order. Moves the cursor past the document.
void attach_comments(Node& root, std::string_view text, size_t to, TextCursor& cursor,
                     const std::vector<std::pair<size_t, size_t>>& spans);

}  // namespace corvane::yaml
