// The hooks through which the YAML core reaches script values: their
// MarshalYAML, MarshalText and IsZero methods and yaml.Node values. The job
// report formats values with them, as the scripts' yaml package does.
//
//   yaml::FromGoFailure failure;
//   yaml::FromGoOptions opts;
//   opts.hooks = &corvane::symbols::yaml_method_hooks();
//   opts.failure = &failure;
//   yaml::Node n = yaml::from_go(value, opts);  // on a goroutine of the value's interpreter
//
// The methods are script code: convert only on a goroutine of the
// interpreter that made the values (goi::Interpreter::CallOnGoroutine).
#pragma once

#include "pkg/yaml/from_go.h"

namespace corvane::symbols {

yaml::FromGoHooks& yaml_method_hooks();

}  // namespace corvane::symbols
