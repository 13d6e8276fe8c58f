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
//     float64, string, bool or nil; a timestamp gets the time.Time that
//     ToGoHooks::time_value makes, or its text without hooks;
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
#include <string_view>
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

// What a script method returned: nothing (success), TypeError lines to add
// (the method returned a *yaml.TypeError), or any other error, which stops
// decoding and is returned as it is.
struct HookOutcome {
    std::vector<std::string> type_errors;
    go::Error err;         // non-nil: the error to return
    std::string err_text;  // its Error() text
};

// The binding's door to script methods and to yaml.Node targets. t is the
// target's type (never a pointer); p points to a value of it, and methods
// are called with the receiver p (type *t).
class ToGoHooks {
  public:
    virtual ~ToGoHooks() = default;
    // Whether t is yaml.Node, which takes the node itself.
    virtual bool is_node(const go::Type* t) = 0;
    // Whether *t has UnmarshalYAML(*yaml.Node) error.
    virtual bool has_unmarshal_yaml(const go::Type* t) = 0;
    // Whether *t has UnmarshalText([]byte) error.
    virtual bool has_unmarshal_text(const go::Type* t) = 0;
    virtual void store_node(const go::Type* t, void* p, const Node& n) = 0;
    virtual HookOutcome unmarshal_yaml(const go::Type* t, void* p, const Node& n) = 0;
    virtual HookOutcome unmarshal_text(const go::Type* t, void* p, std::string_view text) = 0;
    // time.Time: whether t is it; storing a timestamp node (its text() as
    // written, "2024-01-02T03:04:05Z") into one, false when the text is no
    // time (other scalars reach time.Time's UnmarshalText); and the
    // time.Time that interface{} gets for a timestamp (nil: the text).
    virtual bool is_time(const go::Type*) { return false; }
    virtual bool store_time(const go::Type*, void*, const Node&) { return false; }
    virtual go::Interface time_value(const Node&) { return {}; }
};

struct ToGoOptions {
    ToGoTypes types;
    bool known_fields = false;      // Decoder.KnownFields: unknown struct keys are errors
    ToGoHooks* hooks = nullptr;     // nullptr: no type has methods, none is yaml.Node
};

// The outcome: the TypeError lines (empty: success), or a fatal error that
// stopped decoding ("yaml: invalid array: want 2 elements but got 3").
struct ToGoResult {
    std::vector<std::string> errors;  // TypeError.Errors
    std::string fatal;                // non-empty: the whole error text
    go::Error fatal_cause;            // non-nil: the method error behind fatal, to return as it is
    bool panic = false;               // fatal is a panic's text (a malformed struct tag)

    bool ok() const { return errors.empty() && fatal.empty(); }
    // The error text: fatal, or "yaml: unmarshal errors:\n  line ..." per line.
    std::string text() const;
};

// Decodes n into the value of type t at p.
ToGoResult to_go(const Node& n, const go::Type* t, void* p, const ToGoOptions& options);

// time.ParseDuration: the nanoseconds of s, or false when s is not a duration.
bool parse_duration(std::string_view s, std::int64_t& ns);

}  // namespace corvane::yaml
