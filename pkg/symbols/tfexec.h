// The Terraform-driving package as scripts import it
// ("github.com/hashicorp/terraform-exec/tfexec"): the runner `Terraform`,
// which runs the terraform program with the flags each option gives, its
// environment handling, and the package's error types.
//
//   auto [tf, err] = NewTerraform("/work/infra", "/usr/local/bin/terraform");
//   Failure f = tf->Init(ctx, {Upgrade(true)});
//   auto [changes, pf] = tf->Plan(ctx, {Var("region=eu"), Out("plan.out")});
//
// Every command runs `execPath` in the working directory with
// -no-color/-input=false as the package does, its standard output to the
// SetStdout writer (plus what the method reads), its standard error to the
// SetStderr writer and into the error text of a failed run. The context
// (nullptr: context.Background) interrupts the child with SIGINT and kills
// it after the wait delay (60 s by default).
//
// Methods that need a minimum Terraform version run `terraform version
// -json` once and keep the answer. Failures carry the package's texts and
// say which error type the binding must build.
//
// Threads: a Terraform value is used by one goroutine at a time.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "interp/runtime/heap.h"
#include "interp/stdlib/exec/exec.h"
#include "pkg/symbols/tfexec_options.h"

namespace corvane::symbols {
namespace exec = goi::stdlib::exec;
}

namespace corvane::symbols::tfexec {

using Context = exec::Context;
using Writer = exec::Writer;
using Reader = exec::Reader;
using Bytes = go::Slice<std::uint8_t>;
using EnvMap = std::map<std::string, std::string>;

struct Version;
// Provider versions by address; its nodes are collector-scanned memory.
using VersionMap = std::map<std::string, Version*, std::less<>,
                            go::GcAllocator<std::pair<const std::string, Version*>>>;

// The package's version string in TF_APPEND_USER_AGENT.
inline constexpr const char* kUserAgent = "HashiCorp-terraform-exec/0.25.2";

// *tfexec.ErrVersionMismatch: a missing bound is "-".
struct ErrVersionMismatch {
    go::String MinInclusive;
    go::String MaxExclusive;
    go::String Actual;
    go::String Error() const;
};

// *tfexec.ErrManualEnvVar.
struct ErrManualEnvVar {
    go::String Name;
    go::String Error() const;  // manual setting of env var "NAME" detected
};

// *tfexec.ErrNoSuitableBinary; err is its wrapped error's text.
struct ErrNoSuitableBinary {
    go::String err;
    go::String Error() const;  // no suitable terraform binary could be found: ...
};

// What a method failed with.
struct Failure {
    enum class Kind : std::uint8_t {
        None,
        Text,              // a plain or wrapped error; message is its text
        VersionMismatch,   // wraps *ErrVersionMismatch (version)
        ManualEnvVar,      // *ErrManualEnvVar (env)
        NoSuitableBinary,  // *ErrNoSuitableBinary (binary)
        Exit,              // the run failed: wraps *exec.ExitError (exit)
        Context,           // the context ended the run: errors.Is it ctx's error
    };
    Kind kind = Kind::None;
    std::string message;
    ErrVersionMismatch* version = nullptr;
    ErrManualEnvVar* env = nullptr;
    ErrNoSuitableBinary* binary = nullptr;
    exec::ExitError* exit = nullptr;

    bool ok() const { return kind == Kind::None; }
};

// A Terraform or provider version (what go-version's *Version gives).
struct Version {
    go::String original;  // as Terraform printed it, without a leading "v"
    go::Int major = 0, minor = 0, patch = 0;
    go::String prerelease;  // "beta1", "dev", "" when none
    go::String metadata;

    go::String String() const;  // "1.5.7", "1.9.0-alpha20240404"
    go::String Core() const;    // "1.5.7"
    go::String Prerelease() const { return prerelease; }
    // Compares the cores only (pre-release and metadata stripped), as the
    // package's version gates do: -1, 0, 1.
    int compare_core(go::Int maj, go::Int min, go::Int pat) const;
};
goi::Result<Version> parse_version(std::string_view text);

// tfexec.OutputMeta: json.RawMessage is []byte.
struct OutputMeta {
    bool Sensitive = false;
    Bytes Type;
    Bytes Value;
};
// Output's map[string]OutputMeta, by name (kept in collector-scanned memory).
using OutputMap = std::vector<std::pair<go::String, OutputMeta>,
                              go::GcAllocator<std::pair<go::String, OutputMeta>>>;

// What Show, ShowStateFile and ShowPlanFile decoded (tfjson.State/Plan):
// the format and Terraform versions and the whole JSON text.
struct ShowResult {
    go::String FormatVersion;
    go::String TerraformVersion;
    go::String json;
};

// The logger of SetLogger (the package's printfer interface).
class Printfer {
  public:
    virtual ~Printfer() = default;
    virtual void Printf(std::string_view format, const std::vector<std::string>& args) = 0;
};

// *tfexec.Terraform.
class Terraform {
  public:
    Terraform(std::string_view working_dir, std::string_view exec_path);

    go::String ExecPath() const { return m_exec_path; }
    go::String WorkingDir() const { return m_working_dir; }

    // Configuration.
    Failure SetEnv(std::optional<EnvMap> env);  // nullopt: inherit the process's
    void SetLogger(Printfer* logger) { m_logger = logger; }
    void SetStdout(Writer* w) { m_stdout = w; }
    void SetStderr(Writer* w) { m_stderr = w; }
    Failure SetLog(Context* ctx, std::string_view log);
    Failure SetLogCore(Context* ctx, std::string_view log_core);
    Failure SetLogProvider(Context* ctx, std::string_view log_provider);
    Failure SetLogPath(std::string_view path);
    Failure SetAppendUserAgent(std::string_view ua);
    Failure SetDisablePluginTLS(bool disabled);
    Failure SetSkipProviderVerify(Context* ctx, bool skip);
    Failure SetWaitDelay(std::int64_t delay_ns);
    Failure SetEnableLegacyPipeClosing(bool enabled);

    // Version(ctx, skipCache): Terraform's version and the providers'.
    std::tuple<Version*, VersionMap, Failure> GetVersion(Context* ctx, bool skip_cache);

    // Commands.
    Failure Init(Context* ctx, Options opts);
    Failure InitJSON(Context* ctx, Writer* w, Options opts);
    std::tuple<bool, Failure> Plan(Context* ctx, Options opts);
    std::tuple<bool, Failure> PlanJSON(Context* ctx, Writer* w, Options opts);
    Failure Apply(Context* ctx, Options opts);
    Failure ApplyJSON(Context* ctx, Writer* w, Options opts);
    Failure Destroy(Context* ctx, Options opts);
    Failure DestroyJSON(Context* ctx, Writer* w, Options opts);
    Failure Refresh(Context* ctx, Options opts);
    Failure RefreshJSON(Context* ctx, Writer* w, Options opts);
    Failure Import(Context* ctx, std::string_view address, std::string_view id, Options opts);
    std::tuple<OutputMap, Failure> Output(Context* ctx, Options opts);
    std::tuple<ShowResult*, Failure> Show(Context* ctx, Options opts);
    std::tuple<ShowResult*, Failure> ShowStateFile(Context* ctx, std::string_view state_path,
                                                   Options opts);
    std::tuple<ShowResult*, Failure> ShowPlanFile(Context* ctx, std::string_view plan_path,
                                                  Options opts);
    std::tuple<go::String, Failure> ShowPlanFileRaw(Context* ctx, std::string_view plan_path,
                                                    Options opts);
    std::tuple<go::String, Failure> Validate(Context* ctx);  // the JSON text
    Failure Get(Context* ctx, Options opts);
    std::tuple<go::String, Failure> Graph(Context* ctx, Options opts);
    Failure ForceUnlock(Context* ctx, std::string_view lock_id, Options opts);
    Failure Format(Context* ctx, Reader* unformatted, Writer* formatted);
    std::tuple<go::String, Failure> FormatString(Context* ctx, std::string_view content);
    std::tuple<bool, std::vector<std::string>, Failure> FormatCheck(Context* ctx, Options opts);
    Failure FormatWrite(Context* ctx, Options opts);
    Failure ProvidersLock(Context* ctx, Options opts);
    Failure ProvidersMirror(Context* ctx, std::string_view target_dir, Options opts);
    std::tuple<go::String, Failure> ProvidersSchema(Context* ctx);    // the JSON text
    std::tuple<go::String, Failure> MetadataFunctions(Context* ctx);  // the JSON text
    std::tuple<go::String, Failure> StatePull(Context* ctx, Options opts);
    Failure StatePush(Context* ctx, std::string_view path, Options opts);
    Failure StateMv(Context* ctx, std::string_view source, std::string_view destination,
                    Options opts);
    Failure StateRm(Context* ctx, std::string_view address, Options opts);
    Failure Taint(Context* ctx, std::string_view address, Options opts);
    Failure Untaint(Context* ctx, std::string_view address, Options opts);
    Failure Test(Context* ctx, Writer* w, Options opts);
    Failure Upgrade012(Context* ctx, Options opts);
    Failure Upgrade013(Context* ctx, Options opts);
    Failure WorkspaceDelete(Context* ctx, std::string_view workspace, Options opts);
    std::tuple<std::vector<std::string>, std::string, Failure> WorkspaceList(Context* ctx,
                                                                             Options opts);
    Failure WorkspaceNew(Context* ctx, std::string_view workspace, Options opts);
    Failure WorkspaceSelect(Context* ctx, std::string_view workspace, Options opts);
    std::tuple<go::String, Failure> WorkspaceShow(Context* ctx, Options opts);
    // QueryJSON: the options' or version's failure up front; else runs the
    // query to its end and yields its standard output lines (one JSON
    // message each) and how the run ended.
    struct QueryResult {
        Failure up_front;
        std::vector<std::string> lines;
        Failure run;
    };
    QueryResult QueryJSON(Context* ctx, Options opts);

    // What the next command would get as its environment (sorted "K=V"),
    // with extra per-command variables merged in.
    std::vector<std::string> build_env(const EnvMap& extra) const;

    // Runs one command: argv after the program name. capture (optional)
    // receives standard output beside the SetStdout writer; stdin may be
    // nullptr. Exposed for the command files.
    Failure run(Context* ctx, const std::vector<std::string>& args, const EnvMap& extra,
                Writer* capture, Reader* stdin_reader = nullptr, bool* exit_code_set = nullptr,
                int* exit_code = nullptr);
    // Fails with the package's wrapped ErrVersionMismatch unless
    // min <= version < max (cores compared; "" for no bound).
    Failure compatible(Context* ctx, std::string_view min, std::string_view max);

  private:
    // Go values only (the value lives on the Go heap and is copied as Go
    // copies it): texts as go::String, the set environment as "K=V" texts.
    struct ProviderVersion {
        go::String name;
        Version* version;
    };
    go::String m_working_dir;
    go::String m_exec_path;
    bool m_env_set = false;
    go::Slice<go::String> m_env;  // SetEnv's variables, sorted "K=V"
    Printfer* m_logger = nullptr;
    Writer* m_stdout = nullptr;
    Writer* m_stderr = nullptr;
    go::String m_log, m_log_core, m_log_provider, m_log_path;
    go::String m_append_user_agent;
    bool m_disable_plugin_tls = false;
    bool m_skip_provider_verify = false;
    bool m_legacy_pipe_closing = false;
    std::int64_t m_wait_delay_ns = 60'000'000'000;
    Version* m_version = nullptr;  // cached `terraform version` answer
    go::Slice<ProviderVersion> m_provider_versions;
};

// NewTerraform(workingDir, execPath string) (*Terraform, error). The value
// lives on the Go heap.
std::tuple<Terraform*, Failure> NewTerraform(std::string_view working_dir,
                                             std::string_view exec_path);
// FormatString(ctx, execPath, content string) (string, error).
std::tuple<go::String, Failure> FormatString(Context* ctx, std::string_view exec_path,
                                             std::string_view content);
// ProhibitedEnv(env map[string]string) []string: the keys the package
// manages itself (sorted here; Go's order is unspecified).
std::vector<std::string> ProhibitedEnv(const EnvMap& env);
// CleanEnv(dirty map[string]string) map[string]string: removes those keys
// in place.
EnvMap& CleanEnv(EnvMap& dirty);

}  // namespace corvane::symbols::tfexec
