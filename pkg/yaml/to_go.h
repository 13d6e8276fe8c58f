// Decoding of yaml::Node trees (from decode()) into Go values of a given
// run-time type descriptor, as the scripts' yaml package's Unmarshal does:
//
//   - mappings fill structs (keys matched exactly against the lower-cased
//     field name or the yaml tag's key; ",inline" structs and one inline map
//     share the parent's keys; "-" fields are skipped) and maps (a nil map
//     is made); sequences fill slices (made anew) and arrays (of the same
//     length); pointers are allocated as needed, and null resets pointers,
//     maps, slices and interfaces while leaving other values alone;
//   - interface{} gets map[string]interface{} (or map[interface{}]interface{}
//     when a key is not a string), []interface{}, int, uint64 (beyond int64),
//     float64, string, bool or nil; a timestamp gets its text (time.Time
//     values need the time package's layout, which the binding supplies);
//   - scalars convert as yaml.v3 converts them: strings take any scalar's
//     text, ints take floats by truncation, bools take yes/no/on/off, and
//     time.Duration takes duration text ("1m30s").
// A value that does not fit is left unset and reported; decoding goes on, and
// every report is one line of the TypeError ("line 1: cannot unmarshal !!str
// `x` into int").
//
// Thread safety: writes the target without locks; the caller owns it.
#pragma once

#include <string>
#include <vector>

#include "interp/runtime/type.h"
#include "interp/runtime/value.h"
#include "pkg/yaml/node.h"

namespace corvane::yaml {

// The interpreter's descriptors that decoding into interface{} makes.
struct ToGoTypes {
    const go::Type* any = nullptr;          // interface {}
    const go::Type* map_str = nullptr;      // map[string]interface {}
    const go::Type* map_any = nullptr;      // map[interface {}]interface {}
    const go::Type* slice_any = nullptr;    // []interface {}
    const go::Type* int_ = nullptr;         // int
    const go::Type* uint64 = nullptr;       // uint64
    const go::Type* float64 = nullptr;      // float64
    const go::Type* string = nullptr;       // string
    const go::Type* boolean = nullptr;      // bool
};

struct ToGoOptions {
    ToGoTypes types;
    bool known_fields = false;  // Decoder.KnownFields: unknown struct keys are errors
};

// The outcome: the TypeError lines (empty: success), or a fatal error that
// stopped decoding ("yaml: invalid array: want 2 elements but got 3").
struct ToGoResult {
    std::vector<std::string> errors;  // TypeError.Errors
    std::string fatal;                // non-empty: the whole error text

    bool ok() const { return errors.empty() && fatal.empty(); }
    // The error text: fatal, or "yaml: unmarshal errors:\n  line ..." per line.
    std::string text() const;
};

// Decodes n into the value of type t at p.
ToGoResult to_go(const Node& n, const go::Type* t, void* p, const ToGoOptions& options);

// time.ParseDuration: the nanoseconds of s, or false when s is not a duration.
bool parse_duration(std::string_view s, std::int64_t& ns);

}  // namespace corvane::yaml
