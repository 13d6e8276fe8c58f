// Script bindings of the re-exported packages whose cores live here: each
// function fills that package's entry of a symbol table, under the key
// "import/path/name", with exactly the symbols scripts may name (types the
// functions hand out are registered as handles: scripts hold them and call
// their methods but cannot name them).
//
//   goi::bind::SymbolTable t;
//   corvane::symbols::bind_uuid(t);   // "github.com/google/uuid/uuid": New, NewString
//   corvane::symbols::bind_mergo(t);  // "dario.cat/mergo/mergo": Merge, WithOverride,
//                                     //   WithoutDereference
//   corvane::symbols::bind_exec(t);   // "os/exec/exec": Command, CommandContext, LookPath
//
// Call them once, at start-up, on one thread.
#pragma once

#include "interp/bind/package.h"
#include "interp/bind/symbol_table.h"
#include "interp/bind/values.h"

namespace goi::stdlib::exec {
class Context;
}

namespace corvane::symbols {

inline constexpr const char* kUuidKey = "github.com/google/uuid/uuid";
inline constexpr const char* kMergoKey = "dario.cat/mergo/mergo";
inline constexpr const char* kExecKey = "os/exec/exec";
inline constexpr const char* kTfexecKey = "github.com/hashicorp/terraform-exec/tfexec/tfexec";

void bind_uuid(goi::bind::SymbolTable& t);
void bind_mergo(goi::bind::SymbolTable& t);
// "os/exec/exec": Command, CommandContext and LookPath. Installs the stream
// hooks of the exec core.
void bind_exec(goi::bind::SymbolTable& t);

// Into the toolbox package "corvane/tools/tools": the placeholder handle
// types (aws, s3, ec2, cloudformation, terraform) and the functions AWS,
// CloudFormation and Terraform. (Docker, Git and SetLogger come from the
// Docker and Git bindings.)
void bind_tool_placeholders(goi::bind::Package& tools);

// The whole re-exported packages, each with its wrapper types; one source
// file each. Called after the four packages above, in this order.
void bind_json_reexport(goi::bind::SymbolTable& t);  // "encoding/json/json"
void bind_tfexec(goi::bind::SymbolTable& t);         // ".../terraform-exec/tfexec/tfexec"
void bind_yaml(goi::bind::SymbolTable& t);           // "gopkg.in/yaml.v3/yaml"

// What the exec and Terraform bindings share.
namespace exec = goi::stdlib::exec;
namespace tfexec {
struct Failure;
}
// The standard table's context.Context.
const goi::bind::TypeDesc* context_type();
// A script context.Context as the exec core's Context (on the Go heap);
// nullptr for a nil one.
exec::Context* script_context(const go::Interface& ctx);
// ctx.Err() of a script context (nil for a nil context).
goi::bind::Error context_err(const go::Interface& ctx);
// A Terraform runner failure as the Go error the package returns; ctx is
// the context the call was given (for the errors it caused).
goi::bind::Error tfexec_error(const tfexec::Failure& f, const go::Interface& ctx);

// tfexec.NextMessage: one message of QueryJSON.
struct NextMessage {
    go::Interface Msg;  // tfjson.LogMsg: a *tfjson.LogMessage, nil for the last
    goi::bind::Error Err;
};
// The methods of *tfexec.Terraform (bind_tfexec_runner.cpp); option_sets
// are the option interfaces in OptionSet order.
void bind_tfexec_runner(goi::bind::Package& p, const goi::bind::TypeDesc* const* option_sets);

}  // namespace corvane::symbols
