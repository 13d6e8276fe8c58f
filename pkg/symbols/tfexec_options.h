// The options of the Terraform-driving package
// ("github.com/hashicorp/terraform-exec/tfexec"): the 48 concrete option
// types, their 49 constructors and the 29 option interfaces each satisfies.
//
// Every option type is a pointer-used record with no exported field; in C++
// they share one layout (Option) and differ by kind, so a command receives
// them as `const Option*` whatever their Go type. kOptionTypes is the one
// table of them: Go type name, and the option interfaces it implements (the
// binding declares the interfaces' unexported methods from it).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "interp/runtime/map.h"
#include "interp/runtime/value.h"

namespace corvane::symbols::tfexec {

enum class OptionKind : std::uint8_t {
    AllowDeferral,
    AllowMissingConfig,
    AllowMissing,
    BackendConfig,
    Backend,
    Backup,
    BackupOut,
    Config,
    CopyState,
    DestroyFlag,
    Dir,
    DirOrPlan,
    DrawCycles,
    DryRun,
    FSMirror,
    ForceCopy,
    Force,
    FromModule,
    GenerateConfigOut,
    Get,
    GetPlugins,
    GraphPlan,
    GraphType,
    LockFile,
    Lock,
    LockTimeout,
    NetMirror,
    Out,
    Parallelism,
    Platform,
    PluginDir,
    Provider,
    Reattach,
    Reconfigure,
    Recursive,
    RefreshOnly,
    Refresh,
    Replace,
    State,
    StateOut,
    Target,
    TestsDirectory,
    Update,
    Upgrade,
    UseJSONNumber,
    VarFile,
    Var,
    VerifyPlugins,
};
inline constexpr int kNumOptionKinds = 48;

// The option interfaces, one per command that takes options.
enum class OptionSet : std::uint8_t {
    Apply,
    Destroy,
    ForceUnlock,
    Format,
    GetCmd,
    Graph,
    Import,
    Init,
    Output,
    Plan,
    ProvidersLock,
    ProvidersMirror,
    Query,
    RefreshCmd,
    Show,
    StateMvCmd,
    StatePull,
    StatePushCmd,
    StateRmCmd,
    Taint,
    Test,
    Untaint,
    Upgrade012,
    Upgrade013,
    WorkspaceDeleteCmd,
    WorkspaceList,
    WorkspaceNewCmd,
    WorkspaceSelect,
    WorkspaceShow,
};
inline constexpr int kNumOptionSets = 29;

// ReattachInfo is map[string]ReattachConfig; the map word is a runtime Go
// map whose descriptor the binding supplies.
struct ReattachConfigAddr {
    go::String Network;
    go::String String;
};
struct ReattachConfig {
    go::String Protocol;
    go::Int ProtocolVersion = 0;
    go::Int Pid = 0;
    bool Test = false;
    ReattachConfigAddr Addr;
};
struct ReattachInfo {
    go::Map map = nullptr;
};

// Every concrete option (one private field in Go; the C++ record holds the
// union of what any kind needs).
struct Option {
    OptionKind kind;
    bool flag = false;      // the bool constructors
    go::Int number = 0;     // Parallelism
    go::String text;        // the string constructors
    ReattachInfo reattach;  // Reattach
};

// The distinct C++ type of each Go option type, for the binding.
template <OptionKind K>
struct OptionOf : Option {};

// One row of the option table.
struct OptionType {
    OptionKind kind;
    const char* go_name;  // "LockOption"
    std::uint32_t sets;   // bit i: implements OptionSet i
};
extern const OptionType kOptionTypes[kNumOptionKinds];
// The Go names of the option interfaces, in OptionSet order ("ApplyOption").
extern const char* const kOptionSetNames[kNumOptionSets];

const OptionType& option_type(OptionKind k);
bool implements(OptionKind k, OptionSet s);

using Options = std::span<const Option* const>;

// The constructors, named as in Go.
#define GOI_TFEXEC_BOOL_OPTIONS(X)                                                              \
    X(AllowDeferral, AllowDeferral)                                                             \
    X(AllowMissing, AllowMissing) X(AllowMissingConfig, AllowMissingConfig) X(Backend, Backend) \
        X(Destroy, DestroyFlag) X(DrawCycles, DrawCycles) X(DryRun, DryRun) X(Force, Force)     \
            X(ForceCopy, ForceCopy) X(Get, Get) X(GetPlugins, GetPlugins)                       \
                X(JSONNumber, UseJSONNumber) X(Lock, Lock) X(LockFile, LockFile)                \
                    X(Reconfigure, Reconfigure) X(Recursive, Recursive) X(Refresh, Refresh)     \
                        X(RefreshOnly, RefreshOnly) X(Update, Update) X(Upgrade, Upgrade)       \
                            X(VerifyPlugins, VerifyPlugins)
#define GOI_TFEXEC_STRING_OPTIONS(X)                                                        \
    X(BackendConfig, BackendConfig)                                                         \
    X(Backup, Backup) X(BackupOut, BackupOut) X(Config, Config) X(CopyState, CopyState)     \
        X(Dir, Dir) X(DirOrPlan, DirOrPlan) X(FSMirror, FSMirror) X(FromModule, FromModule) \
            X(GenerateConfigOut, GenerateConfigOut) X(GraphPlan, GraphPlan)                 \
                X(GraphType, GraphType) X(LockTimeout, LockTimeout) X(NetMirror, NetMirror) \
                    X(Out, Out) X(Platform, Platform) X(PluginDir, PluginDir)               \
                        X(Provider, Provider) X(Replace, Replace) X(State, State)           \
                            X(StateOut, StateOut) X(Target, Target)                         \
                                X(TestsDirectory, TestsDirectory) X(Var, Var) X(VarFile, VarFile)

#define GOI_TFEXEC_DECLARE_BOOL(fn, type) OptionOf<OptionKind::type>* fn(bool value);
#define GOI_TFEXEC_DECLARE_STRING(fn, type) OptionOf<OptionKind::type>* fn(std::string_view value);
GOI_TFEXEC_BOOL_OPTIONS(GOI_TFEXEC_DECLARE_BOOL)
GOI_TFEXEC_STRING_OPTIONS(GOI_TFEXEC_DECLARE_STRING)
#undef GOI_TFEXEC_DECLARE_BOOL
#undef GOI_TFEXEC_DECLARE_STRING
OptionOf<OptionKind::Parallelism>* Parallelism(go::Int n);
OptionOf<OptionKind::Reattach>* Reattach(ReattachInfo info);
// DisableBackup() is Backup("-").
OptionOf<OptionKind::Backup>* DisableBackup();

}  // namespace corvane::symbols::tfexec
