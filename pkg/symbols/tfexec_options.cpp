// The option table and the option constructors.
#include "pkg/symbols/tfexec_options.h"

#include <new>

#include "interp/runtime/heap.h"

namespace corvane::symbols::tfexec {

namespace {
// An OptionSet with ordinal i becomes the mask 1 << i, so Apply (0) gives 1 and Plan (9) gives
// 512, and AllowDeferral's row holds 513. The 29 sets use bits 0 to 28 of the 32-bit sets word. A
// set with ordinal 32 or more would need a wider word, since shifting a 32-bit value that far is
// undefined.
constexpr std::uint32_t bit(OptionSet s) { return 1u << static_cast<int>(s); }

// Builds the option record that each constructor then fills in. OptionOf<K> adds no member to
// Option, so all kinds have one layout and the result converts to the const Option* that commands
// take. Nothing here frees the record; it comes from the runtime's heap.
template <OptionKind K>
OptionOf<K>* make() {
    // The allocator is only asked for bytes, so placement new is what starts the object's life.
    // The empty braces give flag, number, text and reattach their defaults, and a constructor then
    // has to write only the one field its kind uses.
    auto* o = new (go::alloc(sizeof(OptionOf<K>))) OptionOf<K>{};
    // kind has no default of its own and the braces leave it at zero, which is AllowDeferral.
    // Without this line an option of another kind would be taken for that one once it is seen as a
    // plain Option.
    o->kind = K;
    return o;
}
}  // namespace

// In OptionKind order. No option implements StatePullOption: its method
// name matches no option's, so StatePull takes none.
const OptionType kOptionTypes[kNumOptionKinds] = {
    {OptionKind::AllowDeferral, "AllowDeferralOption",
     bit(OptionSet::Apply) | bit(OptionSet::Plan)},
    {OptionKind::AllowMissingConfig, "AllowMissingConfigOption", bit(OptionSet::Import)},
    {OptionKind::AllowMissing, "AllowMissingOption",
     bit(OptionSet::Taint) | bit(OptionSet::Untaint)},
    {OptionKind::BackendConfig, "BackendConfigOption", bit(OptionSet::Init)},
    {OptionKind::Backend, "BackendOption", bit(OptionSet::Init)},
    {OptionKind::Backup, "BackupOption",
     bit(OptionSet::Apply) | bit(OptionSet::Destroy) | bit(OptionSet::Import) |
         bit(OptionSet::RefreshCmd) | bit(OptionSet::StateMvCmd) | bit(OptionSet::StateRmCmd)},
    {OptionKind::BackupOut, "BackupOutOption",
     bit(OptionSet::StateMvCmd) | bit(OptionSet::StateRmCmd)},
    {OptionKind::Config, "ConfigOption", bit(OptionSet::Import)},
    {OptionKind::CopyState, "CopyStateOption", bit(OptionSet::WorkspaceNewCmd)},
    {OptionKind::DestroyFlag, "DestroyFlagOption", bit(OptionSet::Apply) | bit(OptionSet::Plan)},
    {OptionKind::Dir, "DirOption",
     bit(OptionSet::Destroy) | bit(OptionSet::ForceUnlock) | bit(OptionSet::Format) |
         bit(OptionSet::GetCmd) | bit(OptionSet::Init) | bit(OptionSet::Plan) |
         bit(OptionSet::Query) | bit(OptionSet::RefreshCmd) | bit(OptionSet::Upgrade012) |
         bit(OptionSet::Upgrade013)},
    {OptionKind::DirOrPlan, "DirOrPlanOption", bit(OptionSet::Apply)},
    {OptionKind::DrawCycles, "DrawCyclesOption", bit(OptionSet::Graph)},
    {OptionKind::DryRun, "DryRunOption", bit(OptionSet::StateMvCmd) | bit(OptionSet::StateRmCmd)},
    {OptionKind::FSMirror, "FSMirrorOption", bit(OptionSet::ProvidersLock)},
    {OptionKind::ForceCopy, "ForceCopyOption", bit(OptionSet::Init)},
    {OptionKind::Force, "ForceOption",
     bit(OptionSet::StatePushCmd) | bit(OptionSet::Upgrade012) |
         bit(OptionSet::WorkspaceDeleteCmd)},
    {OptionKind::FromModule, "FromModuleOption", bit(OptionSet::Init)},
    {OptionKind::GenerateConfigOut, "GenerateConfigOutOption",
     bit(OptionSet::Plan) | bit(OptionSet::Query)},
    {OptionKind::Get, "GetOption", bit(OptionSet::Init)},
    {OptionKind::GetPlugins, "GetPluginsOption", bit(OptionSet::Init)},
    {OptionKind::GraphPlan, "GraphPlanOption", bit(OptionSet::Graph)},
    {OptionKind::GraphType, "GraphTypeOption", bit(OptionSet::Graph)},
    {OptionKind::LockFile, "LockFileOption", bit(OptionSet::ProvidersMirror)},
    {OptionKind::Lock, "LockOption",
     bit(OptionSet::Apply) | bit(OptionSet::Destroy) | bit(OptionSet::Import) |
         bit(OptionSet::Init) | bit(OptionSet::Plan) | bit(OptionSet::RefreshCmd) |
         bit(OptionSet::StateMvCmd) | bit(OptionSet::StatePushCmd) | bit(OptionSet::StateRmCmd) |
         bit(OptionSet::Taint) | bit(OptionSet::Untaint) | bit(OptionSet::WorkspaceDeleteCmd) |
         bit(OptionSet::WorkspaceNewCmd)},
    {OptionKind::LockTimeout, "LockTimeoutOption",
     bit(OptionSet::Apply) | bit(OptionSet::Destroy) | bit(OptionSet::Import) |
         bit(OptionSet::Init) | bit(OptionSet::Plan) | bit(OptionSet::RefreshCmd) |
         bit(OptionSet::StateMvCmd) | bit(OptionSet::StatePushCmd) | bit(OptionSet::StateRmCmd) |
         bit(OptionSet::Taint) | bit(OptionSet::Untaint) | bit(OptionSet::WorkspaceDeleteCmd) |
         bit(OptionSet::WorkspaceNewCmd)},
    {OptionKind::NetMirror, "NetMirrorOption", bit(OptionSet::ProvidersLock)},
    {OptionKind::Out, "OutOption", bit(OptionSet::Plan)},
    {OptionKind::Parallelism, "ParallelismOption",
     bit(OptionSet::Apply) | bit(OptionSet::Destroy) | bit(OptionSet::Plan)},
    {OptionKind::Platform, "PlatformOption",
     bit(OptionSet::ProvidersLock) | bit(OptionSet::ProvidersMirror)},
    {OptionKind::PluginDir, "PluginDirOption", bit(OptionSet::Init)},
    {OptionKind::Provider, "ProviderOption", bit(OptionSet::ProvidersLock)},
    {OptionKind::Reattach, "ReattachOption",
     bit(OptionSet::Apply) | bit(OptionSet::Destroy) | bit(OptionSet::Import) |
         bit(OptionSet::Init) | bit(OptionSet::Plan) | bit(OptionSet::Query) |
         bit(OptionSet::RefreshCmd) | bit(OptionSet::Show) | bit(OptionSet::Upgrade012) |
         bit(OptionSet::Upgrade013) | bit(OptionSet::WorkspaceDeleteCmd) |
         bit(OptionSet::WorkspaceList) | bit(OptionSet::WorkspaceNewCmd) |
         bit(OptionSet::WorkspaceSelect) | bit(OptionSet::WorkspaceShow)},
    {OptionKind::Reconfigure, "ReconfigureOption", bit(OptionSet::Init)},
    {OptionKind::Recursive, "RecursiveOption", bit(OptionSet::Format)},
    {OptionKind::RefreshOnly, "RefreshOnlyOption", bit(OptionSet::Apply) | bit(OptionSet::Plan)},
    {OptionKind::Refresh, "RefreshOption",
     bit(OptionSet::Apply) | bit(OptionSet::Destroy) | bit(OptionSet::Plan)},
    {OptionKind::Replace, "ReplaceOption", bit(OptionSet::Apply) | bit(OptionSet::Plan)},
    {OptionKind::State, "StateOption",
     bit(OptionSet::Apply) | bit(OptionSet::Destroy) | bit(OptionSet::Import) |
         bit(OptionSet::Output) | bit(OptionSet::Plan) | bit(OptionSet::RefreshCmd) |
         bit(OptionSet::StateMvCmd) | bit(OptionSet::StateRmCmd) | bit(OptionSet::Taint) |
         bit(OptionSet::Untaint)},
    {OptionKind::StateOut, "StateOutOption",
     bit(OptionSet::Apply) | bit(OptionSet::Destroy) | bit(OptionSet::Import) |
         bit(OptionSet::RefreshCmd) | bit(OptionSet::StateMvCmd) | bit(OptionSet::StateRmCmd)},
    {OptionKind::Target, "TargetOption",
     bit(OptionSet::Apply) | bit(OptionSet::Destroy) | bit(OptionSet::Plan) |
         bit(OptionSet::RefreshCmd)},
    {OptionKind::TestsDirectory, "TestsDirectoryOption", bit(OptionSet::Test)},
    {OptionKind::Update, "UpdateOption", bit(OptionSet::GetCmd)},
    {OptionKind::Upgrade, "UpgradeOption", bit(OptionSet::Init)},
    {OptionKind::UseJSONNumber, "UseJSONNumberOption", bit(OptionSet::Show)},
    {OptionKind::VarFile, "VarFileOption",
     bit(OptionSet::Apply) | bit(OptionSet::Destroy) | bit(OptionSet::Import) |
         bit(OptionSet::Plan) | bit(OptionSet::Query) | bit(OptionSet::RefreshCmd)},
    {OptionKind::Var, "VarOption",
     bit(OptionSet::Apply) | bit(OptionSet::Destroy) | bit(OptionSet::Import) |
         bit(OptionSet::Plan) | bit(OptionSet::Query) | bit(OptionSet::RefreshCmd)},
    {OptionKind::VerifyPlugins, "VerifyPluginsOption", bit(OptionSet::Init)},
};

// Position is the only link between a name and its set, as the entries carry no enumerator to
// check against. A set added in the middle of OptionSet needs its name at the same index here and
// a higher kNumOptionSets. If a name is left out, the later ones shift and the last entry is null.
const char* const kOptionSetNames[kNumOptionSets] = {
    "ApplyOption",
    "DestroyOption",
    "ForceUnlockOption",
    "FormatOption",
    "GetCmdOption",
    "GraphOption",
    "ImportOption",
    "InitOption",
    "OutputOption",
    "PlanOption",
    "ProvidersLockOption",
    "ProvidersMirrorOption",
    "QueryOption",
    "RefreshCmdOption",
    "ShowOption",
    "StateMvCmdOption",
    "StatePullOption",
    "StatePushCmdOption",
    "StateRmCmdOption",
    "TaintOption",
    "TestOption",
    "UntaintOption",
    "Upgrade012Option",
    "Upgrade013Option",
    "WorkspaceDeleteCmdOption",
    "WorkspaceListOption",
    "WorkspaceNewCmdOption",
    "WorkspaceSelectOption",
    "WorkspaceShowOption",
};

// The kind's ordinal is the row index, so Lock (24) reads kOptionTypes[24]. This holds only while
// the rows keep OptionKind order, and there is no bounds check for a value cast from outside the
// enum. The reference points into the static table and stays valid for the whole run.
const OptionType& option_type(OptionKind k) { return kOptionTypes[static_cast<int>(k)]; }
// Keeps the one bit of s from the row's mask; a nonzero result turns into true. Update holds only
// GetCmd, so 16 & 16 is true for that set, while Get holds only Init, so 128 & 16 is false.
bool implements(OptionKind k, OptionSet s) { return option_type(k).sets & bit(s); }

// The constructor name and the kind are separate parameters because they can differ: Destroy
// builds a DestroyFlag and JSONNumber builds a UseJSONNumber. A false value is stored like a true
// one, so "given as false" stays distinct from "not given".
#define GOI_TFEXEC_DEFINE_BOOL(fn, type)         \
    OptionOf<OptionKind::type>* fn(bool value) { \
        auto* o = make<OptionKind::type>();      \
        o->flag = value;                         \
        return o;                                \
    }
// The value is stored as it comes, with no check of its form. An empty string still makes an
// option: Destroy run with LockTimeout("") leaves out the -lock-timeout flag that it passes by
// default.
#define GOI_TFEXEC_DEFINE_STRING(fn, type)                   \
    OptionOf<OptionKind::type>* fn(std::string_view value) { \
        auto* o = make<OptionKind::type>();                  \
        o->text = go::String::from(value);                   \
        return o;                                            \
    }
// The header declares the constructors from these same two lists, so a new bool or string option
// gets its declaration and its definition from one added entry. It still needs an OptionKind and a
// table row.
GOI_TFEXEC_BOOL_OPTIONS(GOI_TFEXEC_DEFINE_BOOL)
GOI_TFEXEC_STRING_OPTIONS(GOI_TFEXEC_DEFINE_STRING)
#undef GOI_TFEXEC_DEFINE_BOOL
#undef GOI_TFEXEC_DEFINE_STRING

OptionOf<OptionKind::Parallelism>* Parallelism(go::Int n) {
    // The integer fits neither list, so this constructor is written by hand. n is not
    // range-checked here; zero and negative values are stored too.
    auto* o = make<OptionKind::Parallelism>();
    o->number = n;
    return o;
}

// Only the small struct with the map word is stored. A default ReattachInfo has a null map, and it
// is accepted here without a look.
OptionOf<OptionKind::Reattach>* Reattach(ReattachInfo info) {
    auto* o = make<OptionKind::Reattach>();
    o->reattach = info;
    return o;
}

// It has no kind of its own, which is why there are 49 constructors for 48 kinds. Commands see an
// ordinary Backup option and pass its text on, giving -backup=- on the command line.
OptionOf<OptionKind::Backup>* DisableBackup() { return Backup("-"); }

}  // namespace corvane::symbols::tfexec
