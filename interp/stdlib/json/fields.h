// The JSON view of a struct type: which fields encode and decode under which
// names, after Go's rules for json tags and embedded structs. Fields of
// embedded structs are promoted; of several fields with one name the
// shallowest wins, a tagged one beating an untagged one at the same depth,
// and a tie hides them all. The result is computed once per type and
// cached for the life of the process.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interp/runtime/type.h"

namespace goi::stdlib::json {

struct Field {
    std::string name;                      // the JSON key
    std::string key_html, key_plain;       // `"name":` encoded with and without HTML escapes
    bool tagged = false;                   // the name came from a tag
    bool omit_empty = false;               // ,omitempty
    bool quoted = false;                   // ,string on a bool, number or string field
    const go::Type* type = nullptr;        // the field's type
    std::vector<const go::FieldInfo*> path;  // from the struct down, through embedded fields
    std::vector<int> index;                // the same path as field numbers
};

// The fields of struct type t, in declaration order (the order of `index`).
const std::vector<Field>& struct_fields(const go::Type* t);

// The field a JSON key selects: an exact name, else the first whose name
// matches ignoring case (Unicode simple folding). nullptr when none.
const Field* find_field(const std::vector<Field>& fields, std::string_view key);

// The value of key in a struct tag (`json:"a,omitempty" yaml:"b"`), as
// reflect.StructTag.Lookup reads it; false when absent or malformed.
bool tag_lookup(std::string_view tag, std::string_view key, std::string& out);

// Writes s as a JSON string (Go's escaping; html: also < > &).
void write_string(std::string& out, std::string_view s, bool html);

}  // namespace goi::stdlib::json
