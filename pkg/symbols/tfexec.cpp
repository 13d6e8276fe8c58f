// The Terraform runner: construction, configuration, the environment each
// command gets, running one command, and the version check behind the
// version gates.
#include "pkg/symbols/tfexec.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>

#include <nlohmann/json.hpp>

#include "interp/stdlib/exec/exec_internal.h"

// Holds a runner's settings and turns each command into one child process. A command goes through
// run, which builds the child's environment from the stored settings with build_env, starts the
// program and sorts the outcome into a Failure kind. Setters with a version limit call compatible,
// which asks GetVersion; that calls run in turn and caches its answer in the runner, so a gate may
// start a child process. Values that outlive a call are placed in go::alloc memory, while output
// buffers and tee writers stay on the stack of the call that waits for the child.
extern char** environ;

namespace corvane::symbols::tfexec {

namespace {

// The variables the package sets itself, which SetEnv refuses.
const char* const kProhibited[] = {
    "TF_APPEND_USER_AGENT",
    "TF_CLI_ARGS",
    "TF_DISABLE_PLUGIN_TLS",
    "TF_IN_AUTOMATION",
    "TF_INPUT",
    "TF_LOG",
    "TF_LOG_CORE",
    "TF_LOG_PATH",
    "TF_LOG_PROVIDER",
    "TF_REATTACH_PROVIDERS",
    "TF_SKIP_PROVIDER_VERIFY",
    "TF_WORKSPACE",
};

// Matches exact names from the table plus two open-ended families, so TF_VAR_region and
// TF_CLI_ARGS_plan are refused although neither is listed. The comparison is case-sensitive.
bool prohibited(const std::string& key) {
    for (const char* k : kProhibited)
        if (key == k) return true;
    return key.starts_with("TF_VAR_") || key.starts_with("TF_CLI_ARGS_");
}

// Folds an unset variable and an empty one into the same "", because building a std::string from
// the null that getenv returns would be undefined.
std::string getenv_or_empty(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Text made only of blanks yields "", and the early return keeps npos out of the length arithmetic
// below.
std::string trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return "";
    auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

// Writes to two writers in turn (io.MultiWriter), skipping null ones.
class TeeWriter : public Writer {
  public:
    // Borrows both writers; they must outlive the tee. Either may be null, as m_stdout is until
    // SetStdout is called.
    TeeWriter(Writer* a, Writer* b) : m_a(a), m_b(b) {}
    goi::Result<std::size_t> write(std::string_view data) override {
        // The first writer is served first and an error ends the loop, so after a failure in a the
        // second writer misses that chunk.
        for (Writer* w : {m_a, m_b}) {
            if (!w) continue;
            goi::Status st = exec::write_all(*w, data);
            if (!st) return st.error();
        }
        // Reports the full size even when both writers are null, so output nobody wants is drained
        // instead of looking like a short write.
        return data.size();
    }

  private:
    Writer* m_a;
    Writer* m_b;
};

Failure text(std::string message) {
    Failure f;
    f.kind = Failure::Kind::Text;
    f.message = std::move(message);
    return f;
}

// Copies the version into go::alloc memory, because the pointer is kept in the runner's cache and
// handed to callers after the parsing frame is gone.
Version* heap_version(Version v) { return new (go::alloc(sizeof(Version))) Version(v); }

}  // namespace

go::String ErrVersionMismatch::Error() const {
    return go::String::from("unexpected version " + Actual.str() + " (min: " + MinInclusive.str() +
                            ", max: " + MaxExclusive.str() + ")");
}

go::String ErrManualEnvVar::Error() const {
    return go::String::from("manual setting of env var " + exec::go_quote(Name.view()) +
                            " detected");
}

go::String ErrNoSuitableBinary::Error() const {
    return go::String::from("no suitable terraform binary could be found: " + err.str());
}

// Rebuilds the text from the parsed numbers and not from original, so an input of "1.2" prints as
// "1.2.0".
go::String Version::String() const {
    std::string s = Core().str();
    if (prerelease.len) s += "-" + prerelease.str();
    if (metadata.len) s += "+" + metadata.str();
    return go::String::from(s);
}

go::String Version::Core() const {
    return go::String::from(std::to_string(major) + "." + std::to_string(minor) + "." +
                            std::to_string(patch));
}

// Compares number by number from the left and stops at the first difference, so 1.10.0 ranks above
// 1.9.0, which a text comparison would get wrong.
int Version::compare_core(go::Int maj, go::Int min, go::Int pat) const {
    go::Int a[3] = {major, minor, patch}, b[3] = {maj, min, pat};
    for (int i = 0; i < 3; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

// Reads up to three dot-separated numbers, then an optional "-prerelease", then an optional
// "+metadata"; anything left over is an error. For "v1.9.0-rc1+b5" the "v" is dropped, the core is
// 1, 9, 0, the pre-release is "rc1" and the metadata "b5". An empty text fails because the first
// number is required.
goi::Result<Version> parse_version(std::string_view s) {
    Version v;
    // Keeps the caller's text, including a leading "v", for the error messages.
    std::string_view in = s;
    if (!s.empty() && s[0] == 'v') s.remove_prefix(1);
    v.original = go::String::from(s);
    go::Int* parts[3] = {&v.major, &v.minor, &v.patch};
    std::size_t i = 0;
    for (int k = 0; k < 3; ++k) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9') {
            if (k > 0 && (i >= s.size() || s[i] == '-' || s[i] == '+')) break;  // "1.2" is 1.2.0
            return goi::Error("Malformed version: " + std::string(in));
        }
        go::Int n = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
        *parts[k] = n;
        if (k < 2 && i < s.size() && s[i] == '.')
            ++i;
        else
            break;
    }
    std::string_view rest = s.substr(i);
    if (!rest.empty() && rest[0] == '-') {
        // Metadata may follow the pre-release, so the "+" bounds it. In "-rc1+b5" the plus is at
        // index 4, and taking 4 - 1 = 3 characters from index 1 gives "rc1".
        std::size_t plus = rest.find('+');
        v.prerelease =
            go::String::from(rest.substr(1, plus == std::string_view::npos ? rest.npos : plus - 1));
        rest = plus == std::string_view::npos ? std::string_view{} : rest.substr(plus);
    }
    if (!rest.empty() && rest[0] == '+') {
        v.metadata = go::String::from(rest.substr(1));
        rest = {};
    }
    if (!rest.empty()) return goi::Error("Malformed version: " + std::string(in));
    return v;
}

Terraform::Terraform(std::string_view working_dir, std::string_view exec_path)
    : m_working_dir(go::String::from(working_dir)), m_exec_path(go::String::from(exec_path)) {}

// Returns either a runner or a null pointer with a failure, never both. The working directory is
// checked first, so with both arguments empty the caller hears about the directory.
std::tuple<Terraform*, Failure> NewTerraform(std::string_view working_dir,
                                             std::string_view exec_path) {
    if (working_dir.empty())
        return {nullptr, text("Terraform cannot be initialised with empty workdir")};
    struct stat st;
    // stat needs a terminated string, which a string_view does not promise.
    std::string dir(working_dir);
    if (::stat(dir.c_str(), &st) != 0)
        return {nullptr, text("error initialising Terraform with workdir " + dir + ": stat " + dir +
                              ": " + exec::errno_text(errno))};
    if (exec_path.empty()) {
        Failure f;
        f.kind = Failure::Kind::NoSuitableBinary;
        f.binary = new (go::alloc(sizeof(ErrNoSuitableBinary))) ErrNoSuitableBinary{};
        f.binary->err = go::String::from(
            "NewTerraform: please supply the path to a Terraform executable using execPath, e.g. "
            "using the "
            "github.com/hashicorp/hc-install module.");
        f.message = f.binary->Error().str();
        return {nullptr, f};
    }
    auto* tf = new (go::alloc(sizeof(Terraform))) Terraform(dir, exec_path);
    return {tf, Failure{}};
}

// The result is sorted because EnvMap is an ordered map.
std::vector<std::string> ProhibitedEnv(const EnvMap& env) {
    std::vector<std::string> out;
    for (auto& [k, v] : env)
        if (prohibited(k)) out.push_back(k);
    return out;
}

// erase returns the following iterator, so the loop advances by itself in both branches; an
// increment in the loop header would skip the entry after each removal. The returned reference is
// the argument itself.
EnvMap& CleanEnv(EnvMap& dirty) {
    for (auto it = dirty.begin(); it != dirty.end();)
        it = prohibited(it->first) ? dirty.erase(it) : std::next(it);
    return dirty;
}

// Checks the whole map before touching any member, so a refused variable leaves the earlier
// environment in force. The failure names the first prohibited key in sorted order.
Failure Terraform::SetEnv(std::optional<EnvMap> env) {
    if (env) {
        for (auto& [k, v] : *env) {
            if (!prohibited(k)) continue;
            Failure f;
            f.kind = Failure::Kind::ManualEnvVar;
            f.env = new (go::alloc(sizeof(ErrManualEnvVar))) ErrManualEnvVar{};
            f.env->Name = go::String::from(k);
            f.message = f.env->Error().str();
            return f;
        }
    }
    // nullopt and an empty map differ: nullopt makes build_env copy the process environment, while
    // an empty map starts the child from no inherited variables.
    m_env_set = env.has_value();
    m_env = {};
    if (env) {
        // The extra element keeps the allocation size above zero for an empty map; the slice
        // length stays n.
        auto* v = static_cast<go::String*>(go::alloc(sizeof(go::String) * (env->size() + 1)));
        go::Int n = 0;
        for (auto& [k, val] : *env) v[n++] = go::String::from(k + "=" + val);
        m_env = {v, n, n};
    }
    return {};
}

// May run terraform to learn its version, and stores nothing when the gate fails. The level
// reaches a child only once a log path is set, as build_env blanks it otherwise.
Failure Terraform::SetLog(Context* ctx, std::string_view log) {
    Failure f = compatible(ctx, "0.15.0", "");
    if (!f.ok()) return f;
    m_log = go::String::from(log);
    return {};
}

Failure Terraform::SetLogCore(Context* ctx, std::string_view log_core) {
    Failure f = compatible(ctx, "0.15.0", "");
    if (!f.ok()) return f;
    m_log_core = go::String::from(log_core);
    return {};
}

Failure Terraform::SetLogProvider(Context* ctx, std::string_view log_provider) {
    Failure f = compatible(ctx, "0.15.0", "");
    if (!f.ok()) return f;
    m_log_provider = go::String::from(log_provider);
    return {};
}

// Call order matters for the default level. A later SetLog replaces TRACE, but a later SetLogCore
// or SetLogProvider leaves TRACE in m_log beside its own level.
Failure Terraform::SetLogPath(std::string_view path) {
    m_log_path = go::String::from(path);
    // A log path without any level logs everything.
    if (!m_log.len && !m_log_core.len && !m_log_provider.len) m_log = go::String::from("TRACE");
    return {};
}

Failure Terraform::SetAppendUserAgent(std::string_view ua) {
    m_append_user_agent = go::String::from(ua);
    return {};
}

Failure Terraform::SetDisablePluginTLS(bool disabled) {
    m_disable_plugin_tls = disabled;
    return {};
}

// The bound is an upper one: 0.12.31 passes and 0.13.0 fails. The gate applies to skip = false as
// well.
Failure Terraform::SetSkipProviderVerify(Context* ctx, bool skip) {
    Failure f = compatible(ctx, "", "0.13.0");
    if (!f.ok()) return f;
    m_skip_provider_verify = skip;
    return {};
}

// Affects commands started afterwards, since run copies the value into each new command.
Failure Terraform::SetWaitDelay(std::int64_t delay_ns) {
    m_wait_delay_ns = delay_ns;
    return {};
}

Failure Terraform::SetEnableLegacyPipeClosing(bool enabled) {
    m_legacy_pipe_closing = enabled;
    return {};
}

// Layers the environment from weakest to strongest: the base set, then extra, then the variables
// the runner manages. Because the managed ones are written last, neither the base nor extra can
// override them. The map leaves one entry per name and gives sorted output.
std::vector<std::string> Terraform::build_env(const EnvMap& extra) const {
    EnvMap env;
    if (m_env_set) {
        for (auto& kv : m_env) {
            // Splits at the first "=", so a value may contain more: "A=b=c" becomes A with "b=c".
            // SetEnv wrote these texts, so a separator is present.
            auto eq = kv.view().find('=');
            env[std::string(kv.view().substr(0, eq))] = std::string(kv.view().substr(eq + 1));
        }
    } else {
        for (char** e = environ; e && *e; ++e) {
            std::string kv = *e;
            auto eq = kv.find('=');
            if (eq == std::string::npos) continue;
            env[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
    }
    for (auto& [k, v] : extra) env[k] = v;
    // With a custom environment the process's value would otherwise be lost, so it is carried over
    // here. If the process has none either, the child gets the variable with an empty value.
    if (!env.count("CHECKPOINT_DISABLE"))
        env["CHECKPOINT_DISABLE"] = getenv_or_empty("CHECKPOINT_DISABLE");

    // Joins the process's agent, the configured one and the package's own, in that order, dropping
    // blanks and repeats. With "ci/1" in both of the first two, the result is "ci/1
    // HashiCorp-terraform-exec/0.25.2".
    std::vector<std::string> agents;
    for (std::string a : {getenv_or_empty("TF_APPEND_USER_AGENT"), m_append_user_agent.str(),
                          std::string(kUserAgent)}) {
        a = trim(a);
        if (!a.empty() && std::find(agents.begin(), agents.end(), a) == agents.end())
            agents.push_back(a);
    }
    std::string ua;
    for (auto& a : agents) ua += (ua.empty() ? "" : " ") + a;
    env["TF_APPEND_USER_AGENT"] = ua;

    // The path is the switch for logging. Without it the four variables are set to empty text and
    // not left out, which also overrides levels inherited from the process.
    bool logging = m_log_path.len > 0;
    env["TF_LOG"] = logging ? m_log.str() : "";
    env["TF_LOG_CORE"] = logging ? m_log_core.str() : "";
    env["TF_LOG_PATH"] = logging ? m_log_path.str() : "";
    env["TF_LOG_PROVIDER"] = logging ? m_log_provider.str() : "";
    env["TF_IN_AUTOMATION"] = "1";
    // Removed so that an inherited workspace name cannot override the one selected in the working
    // directory.
    env.erase("TF_WORKSPACE");
    if (m_disable_plugin_tls) env["TF_DISABLE_PLUGIN_TLS"] = "1";
    if (m_skip_provider_verify) env["TF_SKIP_PROVIDER_VERIFY"] = "1";

    std::vector<std::string> out;
    for (auto& [k, v] : env) out.push_back(k + "=" + v);
    return out;
}

// Starts the program, waits for it and classifies the result. The exit code is reported separately
// from the Failure because some commands use a non-zero status as an answer. A caller that passes
// exit_code_set must pass exit_code too; both stay untouched when the child has no process state.
Failure Terraform::run(Context* ctx, const std::vector<std::string>& args, const EnvMap& extra,
                       Writer* capture, Reader* stdin_reader, bool* exit_code_set, int* exit_code) {
    // A context that has already ended returns before a command is built, so no child is started
    // for it.
    if (ctx) {
        std::string e = ctx->err();
        if (!e.empty()) {
            Failure f;
            f.kind = Failure::Kind::Context;
            f.message = e;
            return f;
        }
    }
    auto* argv = static_cast<go::String*>(go::alloc(sizeof(go::String) * (args.size() + 1)));
    go::Int n = 0;
    for (auto& a : args) argv[n++] = go::String::from(a);
    go::Slice<go::String> av{argv, n, n};
    exec::Cmd* cmd = ctx ? exec::CommandContext(ctx, m_exec_path.view(), av)
                         : exec::Command(m_exec_path.view(), av);
    cmd->Dir = m_working_dir;
    std::vector<std::string> env = build_env(extra);
    auto* envv = static_cast<go::String*>(go::alloc(sizeof(go::String) * (env.size() + 1)));
    go::Int m = 0;
    for (auto& e : env) envv[m++] = go::String::from(e);
    cmd->Env = {envv, m, m};
    cmd->WaitDelay = m_wait_delay_ns;
    // SIGINT lets Terraform stop in an orderly way and release its state lock; WaitDelay limits
    // how long that may take.
    cmd->set_cancel_signal(SIGINT);
    // In its own group the child does not receive a terminal's Ctrl-C directly, so interruption
    // comes through the context.
    cmd->set_own_process_group(true);

    // Standard error is always buffered here, beside any SetStderr writer, to supply the text of
    // an exit failure. These objects live on this frame, which lasts until Run has returned.
    exec::BufferWriter err_buf;
    TeeWriter out(m_stdout, capture);
    TeeWriter err(m_stderr, &err_buf);
    cmd->set_host_streams(stdin_reader, &out, &err);
    if (m_logger) m_logger->Printf("[INFO] running Terraform command: %s", {cmd->String().str()});

    exec::Failure ef = cmd->Run();
    if (exit_code_set && cmd->processState) {
        *exit_code_set = true;
        *exit_code = static_cast<int>(cmd->processState->ExitCode());
    }
    if (ef.ok()) return {};
    Failure f;
    f.message = ef.message;
    // Tested before the exit kind, because a child ended by the context also leaves an exit error
    // and the caller must see the cancellation.
    if (ctx && !ctx->err().empty()) {
        f.kind = Failure::Kind::Context;
    } else if (ef.kind == exec::Failure::Kind::Exit) {
        f.kind = Failure::Kind::Exit;
        f.exit = ef.exit;
    } else {
        f.kind = Failure::Kind::Text;
    }
    // A failed run carries Terraform's standard error; one the context ended
    // is the exec error alone (the package's cmdErr).
    if (f.kind == Failure::Kind::Exit) f.message += "\n" + err_buf.text();
    return f;
}

// Answers from the cache unless skip_cache is set; a fresh answer replaces the cache in either
// case. The cache is written only after a successful parse, so a failed refresh leaves the earlier
// answer in place.
std::tuple<Version*, VersionMap, Failure> Terraform::GetVersion(Context* ctx, bool skip_cache) {
    if (m_version && !skip_cache) {
        VersionMap cached;
        for (auto& p : m_provider_versions) cached[p.name.str()] = p.version;
        return {m_version, cached, Failure{}};
    }
    exec::BufferWriter out;
    Failure f = run(ctx, {"version", "-json"}, {}, &out);
    if (!f.ok()) return {nullptr, {}, f};
    VersionMap providers;
    Version* tfv = nullptr;
    // The false argument turns parse errors into a discarded value instead of an exception, which
    // is how plain-text output falls through to the second branch.
    auto doc = nlohmann::json::parse(out.text(), nullptr, false);
    if (!doc.is_discarded() && doc.is_object()) {
        // A missing version becomes "" and fails to parse, so it is an error, whereas a provider
        // with an unreadable version is just left out.
        auto r = parse_version(doc.value("terraform_version", ""));
        if (!r) return {nullptr, {}, text("unable to parse version: " + r.error().message())};
        tfv = heap_version(r.value());
        if (auto ps = doc.find("provider_selections"); ps != doc.end() && ps->is_object())
            for (auto& [name, ver] : ps->items())
                if (ver.is_string())
                    if (auto pv = parse_version(ver.get<std::string>()))
                        providers[name] = heap_version(pv.value());
    } else {
        // Before 0.13 there is no -json: read the plain text.
        exec::BufferWriter plain;
        f = run(ctx, {"version"}, {}, &plain);
        if (!f.ok()) return {nullptr, {}, f};
        std::string t = plain.text();
        std::size_t at = 0;
        while (at < t.size()) {
            std::size_t nl = t.find('\n', at);
            std::string line =
                trim(t.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
            at = nl == std::string::npos ? t.size() : nl + 1;
            if (line.starts_with("Terraform v")) {
                // "Terraform " is 10 characters, so the rest is "v0.12.31", whose "v"
                // parse_version strips.
                auto r = parse_version(line.substr(10));
                if (r) tfv = heap_version(r.value());
            } else if (line.starts_with("+ provider ")) {
                // Skips the 11 characters of the prefix, leaving "name v1.2.3", which the first
                // space divides into name and version.
                std::string rest = line.substr(11);
                auto sp = rest.find(' ');
                if (sp != std::string::npos)
                    if (auto pv = parse_version(rest.substr(sp + 1)))
                        providers[rest.substr(0, sp)] = heap_version(pv.value());
            }
        }
        if (!tfv) return {nullptr, {}, text("unable to parse version output: " + trim(t))};
    }
    // Both cache members are replaced together, so the provider list belongs to the same answer as
    // the version.
    m_version = tfv;
    auto* pv =
        static_cast<ProviderVersion*>(go::alloc(sizeof(ProviderVersion) * (providers.size() + 1)));
    go::Int n = 0;
    for (auto& [name, ver] : providers) pv[n++] = {go::String::from(name), ver};
    m_provider_versions = {pv, n, n};
    return {tfv, providers, Failure{}};
}

// Checks the half-open range min <= version < max on the core numbers. With bounds 0.12.0 and
// 0.13.0, 0.12.31 passes and 0.13.0 fails; 0.13.0-beta1 fails too, since its core is 0.13.0. A
// failure to obtain the version is returned as it is, not as a mismatch.
Failure Terraform::compatible(Context* ctx, std::string_view min, std::string_view max) {
    auto [v, providers, f] = GetVersion(ctx, false);
    if (!f.ok()) return f;
    auto below = [&](std::string_view bound) {
        // The bounds must be well-formed version texts, as there is no error path for them here.
        Version b = GOI_MUST(parse_version(bound));
        return v->compare_core(b.major, b.minor, b.patch) < 0;
    };
    if ((!min.empty() && below(min)) || (!max.empty() && !below(max))) {
        Failure m;
        m.kind = Failure::Kind::VersionMismatch;
        m.version = new (go::alloc(sizeof(ErrVersionMismatch))) ErrVersionMismatch{};
        m.version->MinInclusive = go::String::from(min.empty() ? "-" : min);
        m.version->MaxExclusive = go::String::from(max.empty() ? "-" : max);
        m.version->Actual = v->String();
        m.message = m.version->Error().str();
        return m;
    }
    return {};
}

// Formatting through standard input needs no project, so the program's own directory serves as the
// working directory. "/usr/bin/terraform" gives "/usr/bin", "/terraform" gives "/", and a bare
// "terraform" gives ".".
std::tuple<go::String, Failure> FormatString(Context* ctx, std::string_view exec_path,
                                             std::string_view content) {
    std::string path(exec_path);
    auto slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    auto [tf, f] = NewTerraform(dir, exec_path);
    if (!f.ok()) return {go::String{}, f};
    return tf->FormatString(ctx, content);
}

}  // namespace corvane::symbols::tfexec

// The runner is a Go value on the Go heap: nothing in it needs a destructor.
static_assert(std::is_trivially_copyable_v<corvane::symbols::tfexec::Terraform> &&
              std::is_trivially_destructible_v<corvane::symbols::tfexec::Terraform>);
