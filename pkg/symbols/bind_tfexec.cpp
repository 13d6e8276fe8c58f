// The Terraform-driving package as scripts import it
// ("github.com/hashicorp/terraform-exec/tfexec", package tfexec): its 168
// symbols on the cores of tfexec*.cpp:
//
//   - 53 functions: the 49 option constructors, NewTerraform, FormatString,
//     CleanEnv and ProhibitedEnv;
//   - 86 types: 29 option interfaces (each with one unexported method, so
//     only the package's options implement them), 48 option types, the
//     three error types, Terraform, OutputMeta, NextMessage, ReattachInfo,
//     ReattachConfig and ReattachConfigAddr;
//   - 29 wrapper types, one per option interface, with IValue alone.
//
// An option type's methods are the unexported configure methods of the
// interfaces it implements (kOptionTypes); they do nothing when called: the
// runner reads the options themselves. The runner's methods are in
// bind_tfexec_runner.cpp, the records they return in
// bind_tfexec_records.cpp.
#include <utility>

#include "interp/bind/dynamic.h"
#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/bind/wrapper.h"
#include "interp/runtime/map.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/register.h"
#include "interp/stdlib/strings/host.h"
#include "pkg/symbols/bind.h"
#include "pkg/symbols/tfexec.h"
#include "pkg/symbols/tfexec_records.h"

namespace corvane::symbols {

namespace bind = goi::bind;
namespace tf = tfexec;
using bind::TypeDesc;

namespace {

// Each option interface's unexported method and the config record it
// takes, in OptionSet order. StatePullOption's method is configureShow
// (with *statePullConfig), which no option has: nothing implements it.
struct SetMethod {
    // The same string names the method in the interface and in the option types that implement it,
    // so an edit here keeps both sides matching.
    const char* method;
    // Becomes the name of an empty struct in package tfexec. Only its pointer type matters: it is
    // the single parameter of the method.
    const char* config;
};
// Rows are indexed by the numeric value of an OptionSet, so a new set needs its row at the same
// position as in the enum. A row left out at the end would still compile and leave null names.
// Rows 14 and 16 share a method name but differ in config type, so their signatures stay distinct.
constexpr SetMethod kSetMethods[tf::kNumOptionSets] = {
    {"configureApply", "applyConfig"},
    {"configureDestroy", "destroyConfig"},
    {"configureForceUnlock", "forceUnlockConfig"},
    {"configureFormat", "formatConfig"},
    {"configureGet", "getCmdConfig"},
    {"configureGraph", "graphConfig"},
    {"configureImport", "importConfig"},
    {"configureInit", "initConfig"},
    {"configureOutput", "outputConfig"},
    {"configurePlan", "planConfig"},
    {"configureProvidersLock", "providersLockConfig"},
    {"configureProvidersMirror", "providersMirrorConfig"},
    {"configureQuery", "queryConfig"},
    {"configureRefresh", "refreshConfig"},
    {"configureShow", "showConfig"},
    {"configureStateMv", "stateMvConfig"},
    {"configureShow", "statePullConfig"},
    {"configureStatePush", "statePushConfig"},
    {"configureStateRm", "stateRmConfig"},
    {"configureTaint", "taintConfig"},
    {"configureTest", "testConfig"},
    {"configureUntaint", "untaintConfig"},
    {"configureUpgrade012", "upgrade012Config"},
    {"configureUpgrade013", "upgrade013Config"},
    {"configureWorkspaceDelete", "workspaceDeleteConfig"},
    {"configureWorkspaceList", "workspaceListConfig"},
    {"configureWorkspaceNew", "workspaceNewConfig"},
    {"configureWorkspaceSelect", "workspaceSelectConfig"},
    {"configureWorkspaceShow", "workspaceShowConfig"},
};

// What the declarations share: the config records' pointer types and the
// option interfaces, by OptionSet.
struct Sets {
    // Filled for every set before the interfaces and options are declared, since both build their
    // signatures from it.
    const TypeDesc* config_ptr[tf::kNumOptionSets] = {};
    // Passed on to bind_tfexec_runner once the interfaces exist.
    const TypeDesc* iface[tf::kNumOptionSets] = {};
    // The same pointer as config_ptr at StatePull, kept apart for the one extra method that
    // Reattach gets.
    const TypeDesc* state_pull_config_ptr = nullptr;
};

// Appends one method to an option's descriptor. The descriptor d must already be registered, and
// type_name serves only to build the function's full name, such as
// "tfexec.(*ReattachOption).configureApply" for a type_name of "ReattachOption".
void add_configure_method(bind::Package& p, TypeDesc* d, const std::string& type_name,
                          const char* method, const TypeDesc* config_ptr,
                          const bind::BoundFn& noop) {
    // A copy, because the caller passes one noop for all the sets of an option and each method
    // needs its own signature.
    bind::BoundFn b = noop;
    b.signature = bind::func_of({config_ptr}, {});
    bind::MethodDesc m;
    m.name = method;
    m.signature = b.signature;
    // In Go a pointer-receiver method belongs to *T and not to T, so it is the pointer to an
    // option that satisfies the interface.
    m.pointer_receiver = true;
    m.fn = p.make_function("tfexec.(*" + type_name + ")." + method, b);
    d->methods.push_back(m);
}

// Instantiated once per OptionKind, so each kind gets its own C++ type, its own descriptor and its
// own no-op with the right receiver type.
template <tf::OptionKind K>
void declare_option(bind::Package& p, const Sets& sets) {
    const tf::OptionType& ot = tf::option_type(K);
    { auto b = p.type<tf::OptionOf<K>>(ot.go_name); }
    // The lookup is by C++ type and finds what p.type registered on the line before, so the two
    // cannot change places. The builder itself is dropped at once, as the methods are pushed onto
    // the descriptor directly.
    TypeDesc* d = bind::mutable_registered(typeid(tf::OptionOf<K>));
    // One word of argument besides the receiver, as *xConfig is.
    bind::BoundFn noop = bind::bind_method<tf::OptionOf<K>>([](tf::OptionOf<K>*, void*) {});
    // An option that implements two sets gets two methods: with Apply and Plan, for instance,
    // configureApply(*applyConfig) and configurePlan(*planConfig).
    for (int s = 0; s < tf::kNumOptionSets; ++s)
        if (tf::implements(K, static_cast<tf::OptionSet>(s)))
            add_configure_method(p, d, ot.go_name, kSetMethods[s].method, sets.config_ptr[s], noop);
    // This method has the config type of the StatePull set but not the name its interface asks
    // for, which is configureShow. It therefore shows up on the type without making Reattach an
    // implementation of that interface.
    if constexpr (K == tf::OptionKind::Reattach)
        add_configure_method(p, d, ot.go_name, "configureStatePull", sets.state_pull_config_ptr,
                             noop);
}

// The comma fold runs left to right, so the options are declared in the order of the OptionKind
// values 0, 1, 2 and on.
template <std::size_t... I>
void declare_options(bind::Package& p, const Sets& sets, std::index_sequence<I...>) {
    (declare_option<static_cast<tf::OptionKind>(I)>(p, sets), ...);
}

// The constructors: one line each, texts taken as Go strings.
void bind_constructors(bind::Package& p) {
// #fn makes the script's name equal to the C++ constructor's name. The second parameter goes
// unused here; it is there because the list macros pass two arguments for each entry.
#define GOI_TFEXEC_BIND_BOOL(fn, type) p.func(#fn, [](bool v) { return tf::fn(v); });
#define GOI_TFEXEC_BIND_STRING(fn, type) p.func(#fn, [](go::String v) { return tf::fn(v.view()); });
    GOI_TFEXEC_BOOL_OPTIONS(GOI_TFEXEC_BIND_BOOL)
    GOI_TFEXEC_STRING_OPTIONS(GOI_TFEXEC_BIND_STRING)
#undef GOI_TFEXEC_BIND_BOOL
#undef GOI_TFEXEC_BIND_STRING
    p.func("Parallelism", [](go::Int n) { return tf::Parallelism(n); });
    p.func("Reattach", [](tf::ReattachInfo info) { return tf::Reattach(info); });
    p.func("DisableBackup", [] { return tf::DisableBackup(); });
}

// The descriptor of map[string]string, for signatures written by hand: a map crosses the call as a
// bare pointer that does not tell its key and value types.
const TypeDesc* string_map() {
    return bind::map_of(bind::basic(go::Kind::String), bind::basic(go::Kind::String));
}

// A Go map[string]string as the core's map; nullopt for a nil map.
tf::EnvMap env_map(go::Map m) {
    tf::EnvMap out;
    go::MapIter it;
    // The iterator yields untyped pointers, so the casts are right only for a map with string keys
    // and string values. The string_map() signatures of CleanEnv and ProhibitedEnv are what ensure
    // that.
    for (go::map_iter_init(&it, m); go::map_iter_next(&it);)
        out[static_cast<const go::String*>(it.key)->str()] =
            static_cast<const go::String*>(it.value)->str();
    return out;
}

go::Slice<go::String> strings_of(const std::vector<std::string>& v) {
    // No names gives the zero slice, which a script sees as nil with length 0.
    if (v.empty()) return {};
    // The array comes from the Go heap because the script keeps the slice after the vector is
    // gone.
    auto* p = static_cast<go::String*>(go::alloc(sizeof(go::String) * v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) p[i] = go::String::from(v[i]);
    auto n = static_cast<go::Int>(v.size());
    // Length and capacity are equal, so two names give {p, 2, 2} and an append in the script has
    // to move to a new array.
    return {p, n, n};
}

// Where the C++ parameter types say enough, p.func derives the signature. Where they do not (a
// context as a plain interface, a map as void*), the function is bound first, its signature
// replaced and then added by hand.
void bind_functions(bind::Package& p) {
    const TypeDesc* str = bind::basic(go::Kind::String);
    const TypeDesc* err = bind::error_desc();
    // This call takes no context, so its error is built with an empty one, while FormatString
    // passes its own along.
    p.func("NewTerraform", [](go::String dir, go::String path) {
        auto [t, f] = tf::NewTerraform(dir.view(), path.view());
        return std::make_tuple(t, tfexec_error(f, {}));
    });
    {
        bind::BoundFn b =
            bind::bind_function([](go::Interface ctx, go::String path, go::String content) {
                auto [out, f] = tf::FormatString(script_context(ctx), path.view(), content.view());
                return std::make_tuple(out, tfexec_error(f, ctx));
            });
        // A go::Interface parameter does not say which interface it is; this states
        // context.Context, so that scripts are checked against the real type.
        b.signature = bind::func_of({context_type(), str, str}, {str, err});
        p.add_function("FormatString", b);
    }
    {
        // The keys go from the map the script passed, in place.
        // Maps cross as their one word (void*): the signature says their type.
        bind::BoundFn b = bind::bind_function([](void* word) {
            auto dirty = static_cast<go::Map>(word);
            // The names are worked out on a copy and deleted after the walk has ended, so the map
            // does not change while it is being iterated.
            tf::EnvMap env = env_map(dirty);
            for (const std::string& k : tf::ProhibitedEnv(env))
                go::map_delete_str(dirty, go::String::from(k));
            // The same map comes back, so argument and result are one: if B is the prohibited key
            // in {A, B}, both hold just A afterwards.
            return word;
        });
        b.signature = bind::func_of({string_map()}, {string_map()});
        p.add_function("CleanEnv", b);
    }
    {
        // Unlike CleanEnv this just reads the map and reports the names it found.
        bind::BoundFn b = bind::bind_function([](void* env) {
            return strings_of(tf::ProhibitedEnv(env_map(static_cast<go::Map>(env))));
        });
        b.signature = bind::func_of({string_map()}, {bind::slice_of(str)});
        p.add_function("ProhibitedEnv", b);
    }
}

// The Error method is what lets these types be used as Go error values.
void bind_error_types(bind::Package& p) {
    p.type<tf::ErrVersionMismatch>("ErrVersionMismatch")
        .field("MinInclusive", &tf::ErrVersionMismatch::MinInclusive)
        .field("MaxExclusive", &tf::ErrVersionMismatch::MaxExclusive)
        .field("Actual", &tf::ErrVersionMismatch::Actual)
        .method("Error", &tf::ErrVersionMismatch::Error);
    p.type<tf::ErrManualEnvVar>("ErrManualEnvVar")
        .field("Name", &tf::ErrManualEnvVar::Name)
        .method("Error", &tf::ErrManualEnvVar::Error);
    p.type<tf::ErrNoSuitableBinary>("ErrNoSuitableBinary")
        .method("Error", &tf::ErrNoSuitableBinary::Error)
        .method("Unwrap", [](tf::ErrNoSuitableBinary* e) {
            // The inner error is kept as text, so Unwrap builds an error from that text. It
            // carries the message, not the type of the error it came from.
            return goi::stdlib::errors::make(e->err.view());
        });
}

// Declared from the inside out: the address type is a field of ReattachConfig, which in turn is
// the value type of the ReattachInfo map.
void bind_other_types(bind::Package& p) {
    p.type<tf::ReattachConfigAddr>("ReattachConfigAddr")
        .field("Network", &tf::ReattachConfigAddr::Network)
        .field("String", &tf::ReattachConfigAddr::String);
    p.type<tf::ReattachConfig>("ReattachConfig")
        .field("Protocol", &tf::ReattachConfig::Protocol)
        .field("ProtocolVersion", &tf::ReattachConfig::ProtocolVersion)
        .field("Pid", &tf::ReattachConfig::Pid)
        .field("Test", &tf::ReattachConfig::Test)
        .field("Addr", &tf::ReattachConfig::Addr);
    // A named map type, map[string]ReattachConfig, holding the records by value and not by
    // pointer.
    p.type<tf::ReattachInfo>("ReattachInfo", bind::map_of(bind::basic(go::Kind::String),
                                                          bind::type_desc<tf::ReattachConfig>()));
    {
        // Reads the standard library's table, which is why bind_tfexec requires encoding/json
        // before anything else.
        const TypeDesc* raw =
            goi::stdlib::standard_symbols().find("encoding/json")->symbols.at("RawMessage").type;
        auto b = p.type<tf::OutputMeta>("OutputMeta");
        b.field("Sensitive", &tf::OutputMeta::Sensitive, "json:\"sensitive\"");
        // Type and Value go straight into the descriptor because their Go type, json.RawMessage,
        // has to be given explicitly. They follow Sensitive, which keeps the fields in order.
        TypeDesc* d = bind::mutable_registered(typeid(tf::OutputMeta));
        for (auto [name, off, tag] :
             {std::tuple{"Type", offsetof(tf::OutputMeta, Type), "json:\"type\""},
              std::tuple{"Value", offsetof(tf::OutputMeta, Value), "json:\"value\""}}) {
            bind::FieldDesc f;
            f.name = name;
            f.type = raw;
            f.offset = off;
            f.tag = tag;
            d->fields.push_back(f);
        }
    }
    {
        // tfjson.LogMsg: the messages are *tfjson.LogMessage records.
        TypeDesc* log_msg =
            bind::declare_named("github.com/hashicorp/terraform-json", "tfjson", "LogMsg");
        // An interface with no methods, so a value of any type can stand in Msg and scripts find
        // out which by a type assertion.
        log_msg->underlying = bind::interface_of({});
        auto b = p.type<NextMessage>("NextMessage");
        TypeDesc* d = bind::mutable_registered(typeid(NextMessage));
        bind::FieldDesc msg;
        msg.name = "Msg";
        msg.type = log_msg;
        msg.offset = offsetof(NextMessage, Msg);
        // Msg is pushed before the builder adds Err, so the fields come out as Msg, Err.
        d->fields.push_back(msg);
        b.field("Err", &NextMessage::Err);
    }
}

}  // namespace

// Declares the whole package in dependency order: required packages, records, config types,
// interfaces, options, the other types, functions and last the runner.
void bind_tfexec(bind::SymbolTable& t) {
    goi::stdlib::require_packages({"context", "io", "encoding/json"});
    // Registers the types that the runner's methods return, ahead of bind_tfexec_runner.
    tfjson::declare_records();
    bind::Package p(t, kTfexecKey);

    Sets sets;
    for (int s = 0; s < tf::kNumOptionSets; ++s) {
        // A first pass of its own, so that every config pointer exists before a signature refers
        // to one.
        TypeDesc* c = bind::declare_named(p.path(), p.name(), kSetMethods[s].config);
        c->underlying = bind::struct_of({});
        sets.config_ptr[s] = bind::pointer_to(c);
    }
    sets.state_pull_config_ptr = sets.config_ptr[static_cast<int>(tf::OptionSet::StatePull)];
    for (int s = 0; s < tf::kNumOptionSets; ++s) {
        sets.iface[s] =
            p.interface(tf::kOptionSetNames[s],
                        {{kSetMethods[s].method, bind::func_of({sets.config_ptr[s]}, {})}});
        // Gives the interface its wrapper type, one for each turn of the loop.
        bind::add_wrapper(p, sets.iface[s]);
    }
    // Reads sets.config_ptr, so it has to follow the first loop.
    declare_options(p, sets, std::make_index_sequence<tf::kNumOptionKinds>{});
    bind_error_types(p);
    bind_other_types(p);
    { auto b = p.type<tf::Terraform>("Terraform"); }  // its methods: bind_tfexec_runner
    bind_constructors(p);
    bind_functions(p);
    bind_tfexec_runner(p, sets.iface);
}

}  // namespace corvane::symbols
