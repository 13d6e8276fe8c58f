// The records of other packages that the Terraform runner's methods return,
// in Go's layout: go-version's Version is tfexec::Version; these are
// terraform-json's (package tfjson) State, Plan, ValidateOutput,
// ProviderSchemas and MetadataFunctions with the records they hold, and the
// query command's log message. The binding declares them with their json
// tags and fills them with the standard library's JSON decoder; maps are
// Go maps whose descriptors the declarations give.
#pragma once

#include "interp/bind/values.h"
#include "interp/runtime/map.h"
#include "interp/runtime/value.h"

namespace corvane::symbols::tfjson {

using Bytes = go::Slice<std::uint8_t>;

struct StateResource {
    go::String Address;
    go::String Mode;  // ResourceMode: "managed", "data"
    go::String Type;
    go::String Name;
    go::Interface Index;  // nil, a float64/json.Number or a string
    go::String ProviderName;
    goi::bind::Uint64 SchemaVersion = 0;
    go::Map AttributeValues = nullptr;  // map[string]interface{}
    Bytes SensitiveValues;              // json.RawMessage
    go::Slice<go::String> DependsOn;
    bool Tainted = false;
    go::String DeposedKey;
};

struct StateModule {
    go::Slice<StateResource*> Resources;
    go::String Address;
    go::Slice<StateModule*> ChildModules;
};

struct StateOutput {
    bool Sensitive = false;
    go::Interface Value;
    Bytes Type;  // the type's JSON (a cty type in terraform-json)
};

struct StateValues {
    go::Map Outputs = nullptr;  // map[string]*StateOutput
    StateModule* RootModule = nullptr;
};

struct State {
    go::String FormatVersion;
    go::String TerraformVersion;
    StateValues* Values = nullptr;
};

struct Change {
    go::Slice<go::String> Actions;  // Actions: []Action
    go::Interface Before;
    go::Interface After;
    go::Interface AfterUnknown;
    go::Interface BeforeSensitive;
    go::Interface AfterSensitive;
};

struct ResourceChange {
    go::String Address;
    go::String ModuleAddress;
    go::String Mode;
    go::String Type;
    go::String Name;
    go::Interface Index;
    go::String ProviderName;
    go::String DeposedKey;
    Change* Change_ = nullptr;  // Go field Change
};

struct PlanVariable {
    go::Interface Value;
};

struct Plan {
    go::String FormatVersion;
    go::String TerraformVersion;
    go::Map Variables = nullptr;  // map[string]*PlanVariable
    StateValues* PlannedValues = nullptr;
    go::Slice<ResourceChange*> ResourceChanges;
    go::Map OutputChanges = nullptr;  // map[string]*Change
    State* PriorState = nullptr;
    bool Errored = false;
};

struct Diagnostic {
    go::String Severity;  // DiagnosticSeverity: "error", "warning"
    go::String Summary;
    go::String Detail;
};

struct ValidateOutput {
    go::String FormatVersion;
    bool Valid = false;
    go::Int ErrorCount = 0;
    go::Int WarningCount = 0;
    go::Slice<Diagnostic> Diagnostics;
};

struct SchemaAttribute {
    go::String Description;
    bool Required = false;
    bool Optional = false;
    bool Computed = false;
    bool Sensitive = false;
};

struct SchemaBlock {
    go::Map Attributes = nullptr;  // map[string]*SchemaAttribute
    go::String Description;
    bool Deprecated = false;
};

struct Schema {
    goi::bind::Uint64 Version = 0;
    SchemaBlock* Block = nullptr;
};

struct ProviderSchema {
    Schema* ConfigSchema = nullptr;
    go::Map ResourceSchemas = nullptr;    // map[string]*Schema
    go::Map DataSourceSchemas = nullptr;  // map[string]*Schema
};

struct ProviderSchemas {
    go::String FormatVersion;
    go::Map Schemas = nullptr;  // map[string]*ProviderSchema
};

struct FunctionParameter {
    go::String Name;
    go::String Description;
    bool IsNullable = false;
};

struct FunctionSignature {
    go::String Description;
    go::String Summary;
    go::Slice<FunctionParameter*> Parameters;
    FunctionParameter* VariadicParameter = nullptr;
};

struct MetadataFunctions {
    go::String FormatVersion;
    go::Map Signatures = nullptr;  // map[string]*FunctionSignature
};

// One line of a -json command's output, as the query command prints it.
struct LogMessage {
    go::String Level;
    go::String Message;
    go::String Module;
    go::String Timestamp;
    go::String Type;
};

// Declares the records (once; after the standard library's JSON package).
void declare_records();

// Decodes json into the record at target, whose pointer type is
// pointer_type (json.Number for numbers in interface{} with use_number);
// the JSON package's error value, nil on success.
goi::bind::Error decode(std::string_view json, const go::Type* pointer_type, void* target,
                        bool use_number);

}  // namespace corvane::symbols::tfjson
