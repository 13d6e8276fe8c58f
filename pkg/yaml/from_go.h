// Conversion of Go values (in Go memory layout, described by run-time type
// descriptors) into yaml::Node trees, as the job report and the scripts'
// yaml package write them:
//
//   - nil pointers and interfaces are null, nil slices and maps are [] and
//     {}; pointers and interfaces holding a value are that value;
//   - records (structs) are mappings of their exported fields in declaration
//     order, keyed by the field name in lower case unless a yaml field tag
//     sets the key, leaves the field out ("-", or ",omitempty" when empty),
//     inlines it (",inline") or asks for flow style (",flow");
//   - maps are mappings with their keys in natural order; slices and arrays
//     are sequences;
//   - time.Duration is its text form ("1.5s"), time.Time its RFC 3339 form
//     with as many fractional-second digits as needed;
//   - a complex number is Go's text "(1+2i)".
// A value YAML cannot show (a function, a channel, an unsafe pointer) and a
// cycle back into a value being written become null, and the converter
// reports each through Options::unrepresentable; nesting deeper than
// kMaxDepth becomes null too.
//
// Thread safety: reads the values without locks; the caller makes sure no
// script changes them meanwhile (or accepts a torn read of a racing value).
#pragma once

#include <functional>
#include <string>

#include "interp/runtime/type.h"
#include "interp/runtime/value.h"
#include "pkg/yaml/node.h"

namespace corvane::yaml {

// A method of a value that failed: the error it returned (or, without
// one, a text), which stops the conversion.
struct FromGoFailure {
    go::Error err;
    std::string text;
    bool panic = false;  // text is a panic's (a malformed struct tag), not an error's
    bool failed() const { return !err.is_nil() || !text.empty(); }
};

// What yaml.v3 refuses in a struct type's yaml tags, as the text it panics
// with ("unsupported flag \"x\" in tag \"a,x\" of type main.T", "duplicated
// key 'a' in struct main.T", misplaced ",inline"); empty when all is well.
std::string struct_tag_problem(const go::Type* t);

// The binding's door to script methods and yaml.Node values. Asked only
// about types that have methods (t->methods) or, for is_node, named structs.
class FromGoHooks {
  public:
    enum class Marshal { kNone, kYAML, kText };
    virtual ~FromGoHooks() = default;
    // Whether t is yaml.Node; node() its tree as the encoder writes it.
    virtual bool is_node(const go::Type* t) = 0;
    virtual Node node(const void* p, FromGoFailure* failure) = 0;
    // Which of MarshalYAML() (interface{}, error) and MarshalText() ([]byte,
    // error) t's method set has, MarshalYAML first.
    virtual Marshal marshal_method(const go::Type* t) = 0;
    virtual go::Interface marshal_yaml(const go::Type* t, const void* p, FromGoFailure* failure) = 0;
    virtual std::string marshal_text(const go::Type* t, const void* p, FromGoFailure* failure) = 0;
    // IsZero() of t's value at p; -1 when t has no such method.
    virtual int is_zero(const go::Type* t, const void* p) = 0;
};

struct FromGoOptions {
    // Called once per value written as null because YAML cannot show it,
    // with a short reason ("func() value", "cycle").
    std::function<void(const std::string& reason)> unrepresentable;
    FromGoHooks* hooks = nullptr;       // nullptr: no method is called
    FromGoFailure* failure = nullptr;   // receives a method's failure (needed with hooks)
    // yaml.v3's refusals (the yaml package; needs failure): complex numbers
    // are unrepresentable, and malformed struct tags and inline-map clashes
    // stop the conversion as panics. Without (the report), complex numbers
    // are Go's text and tags are taken as they come.
    bool refusals = false;
};

// The node for the value of type t at p.
Node from_go(const go::Type* t, const void* p, const FromGoOptions& options = {});

// The node for an interface's dynamic value (null for a nil interface).
Node from_go(go::Interface v, const FromGoOptions& options = {});

}  // namespace corvane::yaml
