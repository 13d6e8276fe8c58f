// The struct-merging package as scripts import it ("dario.cat/mergo"):
// Merge with its option functions, driven by the run-time type descriptors
// of the values (go::Type), so it merges any script type.
//
//   Config cfg;                       // or through options:
//   goi::Status st = Merge(dst, src, {WithOverride});
//
// Merge fills the empty parts of *dst from src, recursively: struct fields
// (exported ones only), map entries, pointees, slices. WithOverride lets
// non-empty source values replace non-empty destination values;
// WithoutDereference counts a non-nil pointer as non-empty without looking
// at its pointee. Values are copied by assignment, not deeply: afterwards dst
// may share slices, maps and pointees with src.
//
// Failures with the package's texts: "dst must be a pointer", "src and dst
// must not be nil", "only structs, maps, and slices are supported", "src and
// dst must be of same type", and the slice-type texts of WithAppendSlice and
// WithTypeCheck. Where the package itself would panic inside reflect (a
// pointer replaced in a value that cannot be set), this panics with
// reflect's text (HostPanic).
//
// Config.Transformers is kept but not called (the table offers no way to
// set it). Threads: as in Go, dst must not be used by others during Merge.
#pragma once

#include <initializer_list>
#include <span>

#include "interp/base/result.h"
#include "interp/runtime/value.h"
#include "interp/stdlib/strings/host.h"

namespace corvane::symbols::mergo {

// mergo.Config (v1 field order; the unexported fields follow).
struct Config {
    go::Interface Transformers;  // mergo.Transformers; not called here
    bool Overwrite = false;
    bool ShouldNotDereference = false;
    bool AppendSlice = false;
    bool TypeCheck = false;
    bool overwriteWithEmptyValue = false;
    bool overwriteSliceWithEmptyValue = false;
    bool sliceDeepCopy = false;
    bool debug = false;
};

// An option: func(*mergo.Config). The binding passes script functions as
// FunctionRefs too.
using Option = goi::stdlib::FunctionRef<void(Config*)>;

// The option functions, each itself of the option type.
void WithOverride(Config* config);
void WithoutDereference(Config* config);
void WithOverwriteWithEmptyValue(Config* config);
void WithOverrideEmptySlice(Config* config);
void WithAppendSlice(Config* config);
void WithTypeCheck(Config* config);
void WithSliceDeepCopy(Config* config);

// The package's error texts.
inline constexpr const char* kErrNilArguments = "src and dst must not be nil";
inline constexpr const char* kErrDifferentArgumentsTypes = "src and dst must be of same type";
inline constexpr const char* kErrNotSupported = "only structs, maps, and slices are supported";
inline constexpr const char* kErrNonPointerArgument = "dst must be a pointer";

// Merge(dst, src interface{}, opts ...func(*Config)) error.
goi::Status Merge(go::Interface dst, go::Interface src, std::span<const Option> opts);
goi::Status Merge(go::Interface dst, go::Interface src, std::initializer_list<Option> opts = {});
// The same with the options already applied.
goi::Status merge_with(go::Interface dst, go::Interface src, const Config& config);

}  // namespace corvane::symbols::mergo
