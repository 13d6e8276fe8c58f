// The records of other packages that the Terraform runner's methods hand
// out: go-version's *version.Version, and terraform-json's State, Plan,
// ValidateOutput, ProviderSchemas and MetadataFunctions with the records
// they hold. Scripts reach them through fields and methods but cannot name
// their types (no table lists those packages). The tfjson records carry
// their json tags and are filled by the standard library's JSON decoder,
// so their fields decode exactly as encoding/json decodes them.
#include <cstring>
#include <new>

#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/stdlib/json/bind_internal.h"
#include "interp/stdlib/register.h"
#include "interp/stdlib/strings/host.h"
#include "pkg/symbols/bind.h"
#include "pkg/symbols/tfexec.h"
#include "pkg/symbols/tfexec_records.h"

namespace corvane::symbols::tfjson {

namespace bind = goi::bind;
using bind::TypeDesc;
using tfexec::Bytes;

namespace {

// A field whose Go type the C++ member does not say (maps, json.RawMessage,
// named strings), added in declaration order.
template <typename T, typename M>
void field_as(bind::TypeBuilder<T>& b, const char* name, M T::*member, const TypeDesc* type,
              const char* tag) {
    // Zeroed static storage with the size and alignment of T, used for address arithmetic alone.
    // No T is constructed in it and no member is read.
    alignas(T) static unsigned char probe[sizeof(T)];
    auto* obj = reinterpret_cast<T*>(probe);
    bind::FieldDesc f;
    f.name = name;
    f.type = type;
    // offsetof needs a member's name, but here there is just a pointer to member. The distance
    // from the start of the probe to the member gives the same number: 16 for a member that starts
    // at byte 16.
    f.offset = static_cast<std::size_t>(reinterpret_cast<unsigned char*>(&(obj->*member)) - probe);
    f.tag = tag;
    // The descriptor is found by C++ type, so the caller must have registered T already, which
    // having its builder b shows. Calls to field_as and b.field are interleaved in the callers to
    // keep the Go field order; b itself serves to deduce T.
    bind::mutable_registered(typeid(T))->fields.push_back(f);
    (void)b;
}

// Works only once encoding/json is in the standard table; bind_tfexec requires that package before
// it calls declare_records.
const TypeDesc* std_json_type(const char* name) {
    return goi::stdlib::standard_symbols().find("encoding/json")->symbols.at(name).type;
}

const TypeDesc* str() { return bind::basic(go::Kind::String); }
const TypeDesc* any() { return bind::any_desc(); }

}  // namespace

// Registers a Go descriptor for each record type. The order matters where one record refers to
// another through type_desc: the record referred to is declared first, such as StateOutput before
// StateValues.
void declare_records() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a second call, even one made during the declarations, returns
    // without adding the fields twice.
    done = true;
    // A Package needs a table to write to. This one stays inside the function, so the types are
    // known to the binder while no import can reach them. Being static, it lasts as long as the
    // descriptors may be used.
    static bind::SymbolTable scratch;

    // go-version.
    {
        // The last part of the key is the package name and the rest its import path: here package
        // version of github.com/hashicorp/go-version.
        bind::Package v(scratch, "github.com/hashicorp/go-version/version");
        using tfexec::Version;
        // The one ordering behind Compare and the five tests below, so they cannot disagree. It
        // gives a negative number, zero or a positive number, and the tests look at the sign
        // alone.
        auto cmp = [](const Version* a, const Version* b) -> go::Int {
            // A nil argument ends in the panic a Go program gets from a nil dereference, with the
            // same text, instead of crashing the host.
            if (!b)
                goi::stdlib::panic_value(
                    "runtime error: invalid memory address or nil pointer dereference");
            // The three numbers decide first; the pre-release counts just when they are equal.
            int c = a->compare_core(b->major, b->minor, b->patch);
            if (c != 0) return c;
            // A pre-release sorts before its release.
            std::string pa = a->prerelease.str(), pb = b->prerelease.str();
            // Build metadata takes no part, so 1.2.0+a and 1.2.0+b compare as equal.
            if (pa == pb) return 0;
            // With 1.2.0 against 1.2.0-rc1, pa is empty and pb is "rc1", so the release is the
            // greater and the result is 1. The next line is the mirror case.
            if (pa.empty()) return 1;
            if (pb.empty()) return -1;
            // Compared as text, character by character: "rc10" sorts before "rc2" because '1' is
            // less than '2'.
            return pa < pb ? -1 : 1;
        };
        v.handle<Version>("Version")
            .method("String", [](Version* x) { return x->String(); })
            .method("Original", [](Version* x) { return x->original; })
            .method("Prerelease", [](Version* x) { return x->prerelease; })
            .method("Metadata", [](Version* x) { return x->metadata; })
            .method("Core",
                    [](Version* x) {
                        // Works on a copy in Go-heap memory, so the receiver keeps its pre-release
                        // and metadata, and the result can outlive this call.
                        auto* c = new (go::alloc(sizeof(Version))) Version(*x);
                        c->prerelease = c->metadata = go::String{};
                        // Without this, Original on the result would still give the full text of
                        // the version it was copied from.
                        c->original = x->Core();
                        return c;
                    })
            .method("Segments",
                    [](Version* x) {
                        // A new array on each call, so a script may write to it without changing
                        // the version. Plain integers hold no pointers, hence alloc_atomic where
                        // other places use alloc.
                        auto* s = static_cast<go::Int*>(go::alloc_atomic(3 * sizeof(go::Int)));
                        s[0] = x->major;
                        s[1] = x->minor;
                        s[2] = x->patch;
                        // The slice has three entries whatever the version: 1.5.7 gives [1 5 7].
                        return go::Slice<go::Int>{s, 3, 3};
                    })
            .method("Compare", [cmp](Version* a, Version* b) { return cmp(a, b); })
            .method("Equal", [cmp](Version* a, Version* b) { return cmp(a, b) == 0; })
            .method("LessThan", [cmp](Version* a, Version* b) { return cmp(a, b) < 0; })
            .method("GreaterThan", [cmp](Version* a, Version* b) { return cmp(a, b) > 0; })
            .method("LessThanOrEqual", [cmp](Version* a, Version* b) { return cmp(a, b) <= 0; })
            .method("GreaterThanOrEqual", [cmp](Version* a, Version* b) { return cmp(a, b) >= 0; });
    }

    // terraform-json.
    bind::Package p(scratch, "github.com/hashicorp/terraform-json/tfjson");
    const TypeDesc* raw = std_json_type("RawMessage");
    // ResourceMode, DiagnosticSeverity and Action are distinct Go types over string. The C++
    // members do not show that, so the fields that use them go through field_as.
    const TypeDesc* mode = bind::declare_named(p.path(), p.name(), "ResourceMode");
    const_cast<TypeDesc*>(mode)->underlying = str();
    const TypeDesc* severity = bind::declare_named(p.path(), p.name(), "DiagnosticSeverity");
    const_cast<TypeDesc*>(severity)->underlying = str();
    const TypeDesc* action = bind::declare_named(p.path(), p.name(), "Action");
    const_cast<TypeDesc*>(action)->underlying = str();
    const TypeDesc* actions = bind::declare_named(p.path(), p.name(), "Actions");
    // A named slice whose elements are the named Action, so Action has to be declared first.
    const_cast<TypeDesc*>(actions)->underlying = bind::slice_of(action);

    {
        auto b = p.handle<StateResource>("StateResource");
        b.field("Address", &StateResource::Address, "json:\"address,omitempty\"");
        // Placed between Address and Type to keep the declaration order, which is why the chain of
        // field calls is broken off and taken up again.
        field_as(b, "Mode", &StateResource::Mode, mode, "json:\"mode,omitempty\"");
        b.field("Type", &StateResource::Type, "json:\"type,omitempty\"")
            .field("Name", &StateResource::Name, "json:\"name,omitempty\"")
            .field("Index", &StateResource::Index, "json:\"index,omitempty\"")
            .field("ProviderName", &StateResource::ProviderName, "json:\"provider_name,omitempty\"")
            .field("SchemaVersion", &StateResource::SchemaVersion,
                   "json:\"schema_version,omitempty\"");
        // The decoder creates the map from this descriptor, map[string]interface{}, so attributes
        // of any shape fit.
        field_as(b, "AttributeValues", &StateResource::AttributeValues, bind::map_of(str(), any()),
                 "json:\"values,omitempty\"");
        // json.RawMessage keeps the JSON text undecoded: {"password":true} stays as those bytes
        // until a script decodes them.
        field_as(b, "SensitiveValues", &StateResource::SensitiveValues, raw,
                 "json:\"sensitive_values,omitempty\"");
        b.field("DependsOn", &StateResource::DependsOn, "json:\"depends_on,omitempty\"")
            .field("Tainted", &StateResource::Tainted, "json:\"tainted,omitempty\"")
            .field("DeposedKey", &StateResource::DeposedKey, "json:\"deposed_key,omitempty\"");
    }
    p.handle<StateModule>("StateModule")
        .field("Resources", &StateModule::Resources, "json:\"resources,omitempty\"")
        .field("Address", &StateModule::Address, "json:\"address,omitempty\"")
        .field("ChildModules", &StateModule::ChildModules, "json:\"child_modules,omitempty\"");
    {
        auto b = p.handle<StateOutput>("StateOutput");
        // No omitempty on sensitive, so false is written out when the record is encoded, while an
        // empty value or type is left out.
        b.field("Sensitive", &StateOutput::Sensitive, "json:\"sensitive\"")
            .field("Value", &StateOutput::Value, "json:\"value,omitempty\"");
        field_as(b, "Type", &StateOutput::Type, raw, "json:\"type,omitempty\"");
    }
    {
        auto b = p.handle<StateValues>("StateValues");
        // A map[string]*StateOutput keyed by output name. The C++ member is a bare map, so the
        // element type is given here.
        field_as(b, "Outputs", &StateValues::Outputs,
                 bind::map_of(str(), bind::type_desc<StateOutput*>()),
                 "json:\"outputs,omitempty\"");
        b.field("RootModule", &StateValues::RootModule, "json:\"root_module,omitempty\"");
    }
    p.handle<State>("State")
        .field("FormatVersion", &State::FormatVersion, "json:\"format_version,omitempty\"")
        .field("TerraformVersion", &State::TerraformVersion, "json:\"terraform_version,omitempty\"")
        .field("Values", &State::Values, "json:\"values,omitempty\"");
    {
        auto b = p.handle<Change>("Change");
        // Order is kept and carries meaning: ["delete","create"] becomes a slice of two Action
        // values in that order.
        field_as(b, "Actions", &Change::Actions, actions, "json:\"actions,omitempty\"");
        // These five fields follow the shape of the resource, which differs from one to the next,
        // so they have no fixed record type.
        b.field("Before", &Change::Before, "json:\"before,omitempty\"")
            .field("After", &Change::After, "json:\"after,omitempty\"")
            .field("AfterUnknown", &Change::AfterUnknown, "json:\"after_unknown,omitempty\"")
            .field("BeforeSensitive", &Change::BeforeSensitive,
                   "json:\"before_sensitive,omitempty\"")
            .field("AfterSensitive", &Change::AfterSensitive, "json:\"after_sensitive,omitempty\"");
    }
    {
        auto b = p.handle<ResourceChange>("ResourceChange");
        b.field("Address", &ResourceChange::Address, "json:\"address,omitempty\"")
            .field("ModuleAddress", &ResourceChange::ModuleAddress,
                   "json:\"module_address,omitempty\"");
        field_as(b, "Mode", &ResourceChange::Mode, mode, "json:\"mode,omitempty\"");
        // The deposed key is read from "deposed" here but from "deposed_key" in StateResource. The
        // member Change_ has an underscore because its type is called Change; scripts see the
        // field as Change.
        b.field("Type", &ResourceChange::Type, "json:\"type,omitempty\"")
            .field("Name", &ResourceChange::Name, "json:\"name,omitempty\"")
            .field("Index", &ResourceChange::Index, "json:\"index,omitempty\"")
            .field("ProviderName", &ResourceChange::ProviderName,
                   "json:\"provider_name,omitempty\"")
            .field("DeposedKey", &ResourceChange::DeposedKey, "json:\"deposed,omitempty\"")
            .field("Change", &ResourceChange::Change_, "json:\"change,omitempty\"");
    }
    // Wraps a single value, since each entry of a plan's variables is an object:
    // {"region":{"value":"eu"}} gives Variables["region"].Value as "eu".
    p.handle<PlanVariable>("PlanVariable")
        .field("Value", &PlanVariable::Value, "json:\"value,omitempty\"");
    {
        auto b = p.handle<Plan>("Plan");
        b.field("FormatVersion", &Plan::FormatVersion, "json:\"format_version,omitempty\"")
            .field("TerraformVersion", &Plan::TerraformVersion,
                   "json:\"terraform_version,omitempty\"");
        // PlanVariable, and Change for the output changes below, are declared above so that
        // type_desc can refer to them.
        field_as(b, "Variables", &Plan::Variables,
                 bind::map_of(str(), bind::type_desc<PlanVariable*>()),
                 "json:\"variables,omitempty\"");
        b.field("PlannedValues", &Plan::PlannedValues, "json:\"planned_values,omitempty\"")
            .field("ResourceChanges", &Plan::ResourceChanges,
                   "json:\"resource_changes,omitempty\"");
        // Uses the same Change record as resources do, keyed by output name.
        field_as(b, "OutputChanges", &Plan::OutputChanges,
                 bind::map_of(str(), bind::type_desc<Change*>()),
                 "json:\"output_changes,omitempty\"");
        // Errored has no omitempty, so an encoded plan states false explicitly.
        b.field("PriorState", &Plan::PriorState, "json:\"prior_state,omitempty\"")
            .field("Errored", &Plan::Errored, "json:\"errored\"");
    }
    {
        auto b = p.handle<Diagnostic>("Diagnostic");
        // A named string, so a script can compare it with a string constant but must convert it to
        // pass it as a string.
        field_as(b, "Severity", &Diagnostic::Severity, severity, "json:\"severity,omitempty\"");
        b.field("Summary", &Diagnostic::Summary, "json:\"summary,omitempty\"")
            .field("Detail", &Diagnostic::Detail, "json:\"detail,omitempty\"");
    }
    // None of the five keys has omitempty: a valid result encodes with "error_count":0 and
    // "warning_count":0 instead of dropping them.
    p.handle<ValidateOutput>("ValidateOutput")
        .field("FormatVersion", &ValidateOutput::FormatVersion, "json:\"format_version\"")
        .field("Valid", &ValidateOutput::Valid, "json:\"valid\"")
        .field("ErrorCount", &ValidateOutput::ErrorCount, "json:\"error_count\"")
        .field("WarningCount", &ValidateOutput::WarningCount, "json:\"warning_count\"")
        .field("Diagnostics", &ValidateOutput::Diagnostics, "json:\"diagnostics\"");
    p.handle<SchemaAttribute>("SchemaAttribute")
        .field("Description", &SchemaAttribute::Description, "json:\"description,omitempty\"")
        .field("Required", &SchemaAttribute::Required, "json:\"required,omitempty\"")
        .field("Optional", &SchemaAttribute::Optional, "json:\"optional,omitempty\"")
        .field("Computed", &SchemaAttribute::Computed, "json:\"computed,omitempty\"")
        .field("Sensitive", &SchemaAttribute::Sensitive, "json:\"sensitive,omitempty\"");
    {
        auto b = p.handle<SchemaBlock>("SchemaBlock");
        // Attributes by name, as pointers to the SchemaAttribute records declared just above.
        field_as(b, "Attributes", &SchemaBlock::Attributes,
                 bind::map_of(str(), bind::type_desc<SchemaAttribute*>()),
                 "json:\"attributes,omitempty\"");
        b.field("Description", &SchemaBlock::Description, "json:\"description,omitempty\"")
            .field("Deprecated", &SchemaBlock::Deprecated, "json:\"deprecated,omitempty\"");
    }
    // Version lacks omitempty because 0 is a meaningful schema version and should not vanish on
    // encoding.
    p.handle<Schema>("Schema")
        .field("Version", &Schema::Version, "json:\"version\"")
        .field("Block", &Schema::Block, "json:\"block,omitempty\"");
    {
        auto b = p.handle<ProviderSchema>("ProviderSchema");
        // One descriptor, map[string]*Schema, serves both resources and data sources.
        const TypeDesc* schemas = bind::map_of(str(), bind::type_desc<Schema*>());
        // The JSON key is "provider", although the field is called ConfigSchema.
        b.field("ConfigSchema", &ProviderSchema::ConfigSchema, "json:\"provider,omitempty\"");
        field_as(b, "ResourceSchemas", &ProviderSchema::ResourceSchemas, schemas,
                 "json:\"resource_schemas,omitempty\"");
        field_as(b, "DataSourceSchemas", &ProviderSchema::DataSourceSchemas, schemas,
                 "json:\"data_source_schemas,omitempty\"");
    }
    {
        auto b = p.handle<ProviderSchemas>("ProviderSchemas");
        b.field("FormatVersion", &ProviderSchemas::FormatVersion,
                "json:\"format_version,omitempty\"");
        // Keyed by provider; the field is Schemas while the JSON key is "provider_schemas".
        field_as(b, "Schemas", &ProviderSchemas::Schemas,
                 bind::map_of(str(), bind::type_desc<ProviderSchema*>()),
                 "json:\"provider_schemas,omitempty\"");
    }
    p.handle<FunctionParameter>("FunctionParameter")
        .field("Name", &FunctionParameter::Name, "json:\"name,omitempty\"")
        .field("Description", &FunctionParameter::Description, "json:\"description,omitempty\"")
        .field("IsNullable", &FunctionParameter::IsNullable, "json:\"is_nullable,omitempty\"");
    // Parameters and VariadicParameter are separate keys, so a signature without a variadic
    // parameter leaves the latter at its zero value.
    p.handle<FunctionSignature>("FunctionSignature")
        .field("Description", &FunctionSignature::Description, "json:\"description,omitempty\"")
        .field("Summary", &FunctionSignature::Summary, "json:\"summary,omitempty\"")
        .field("Parameters", &FunctionSignature::Parameters, "json:\"parameters,omitempty\"")
        .field("VariadicParameter", &FunctionSignature::VariadicParameter,
               "json:\"variadic_parameter,omitempty\"");
    {
        auto b = p.handle<MetadataFunctions>("MetadataFunctions");
        b.field("FormatVersion", &MetadataFunctions::FormatVersion,
                "json:\"format_version,omitempty\"");
        // Function name to *FunctionSignature, read from the key "function_signatures".
        field_as(b, "Signatures", &MetadataFunctions::Signatures,
                 bind::map_of(str(), bind::type_desc<FunctionSignature*>()),
                 "json:\"function_signatures,omitempty\"");
    }
    // Four of the keys start with "@" and "type" does not. The tags must spell them exactly so, or
    // the fields stay empty.
    p.handle<LogMessage>("LogMessage")
        .field("Level", &LogMessage::Level, "json:\"@level\"")
        .field("Message", &LogMessage::Message, "json:\"@message\"")
        .field("Module", &LogMessage::Module, "json:\"@module\"")
        .field("Timestamp", &LogMessage::Timestamp, "json:\"@timestamp\"")
        .field("Type", &LogMessage::Type, "json:\"type\"");
}

// Fills a record from JSON text through the descriptors above. pointer_type has to be the Go type
// of a pointer to what target really points at, since the decoder places fields by that type's
// offsets.
bind::Error decode(std::string_view json, const go::Type* pointer_type, void* target,
                   bool use_number) {
    goi::stdlib::json::DecodeOptions opt;
    // As with UseNumber in encoding/json, numbers that land in an interface{} become json.Number
    // and not float64, so 12345678901234567890 keeps all its digits.
    opt.use_number = use_number;
    // Type and address together form the interface value that Go's json.Unmarshal would receive as
    // its second argument.
    auto e = goi::stdlib::json::unmarshal(goi::stdlib::json_bind::env(), json,
                                          go::Interface{pointer_type, target}, opt);
    // Turns the decoder's own result into the Go error value that callers hand on.
    return goi::stdlib::json_bind::to_go_error(e);
}

}  // namespace corvane::symbols::tfjson
