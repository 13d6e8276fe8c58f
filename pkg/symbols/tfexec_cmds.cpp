// The Terraform commands: each method collects its options, checks the
// versions they need and runs terraform with the flags in the package's
// fixed order (positional arguments last, -json just before them).
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "interp/stdlib/strings/host.h"
#include "pkg/symbols/tfexec.h"

namespace corvane::symbols::tfexec {

// Returns the failure of expr from a method that yields only a Failure.
#define GOI_TRY_FAILURE(expr)                        \
    do {                                             \
        Failure goi_failure_ = (expr);               \
        if (!goi_failure_.ok()) return goi_failure_; \
    } while (0)

namespace {

using K = OptionKind;
using Args = std::vector<std::string>;

// Turns an option kind into the index shared by the four parallel arrays in Settings.
constexpr int idx(K k) { return static_cast<int>(k); }

// Decides where collect stores a text: in the list for these kinds, in the single slot for the
// rest. Readers must match it: a repeatable kind is read with all or each, since its text slot
// stays empty and flag_if would emit nothing.
bool repeatable(K k) {
    switch (k) {
        case K::BackendConfig:
        case K::Platform:
        case K::PluginDir:
        case K::Provider:
        case K::Replace:
        case K::Target:
        case K::Var:
        case K::VarFile:
            return true;
        default:
            return false;
    }
}

// The options of one call, last one winning except for repeatable ones.
struct Settings {
    // Separates "not given" from "given as false or empty". Init depends on this: Lock(true)
    // equals the default value but still counts as a use of the option.
    bool given[kNumOptionKinds] = {};
    bool flag[kNumOptionKinds] = {};
    std::string text[kNumOptionKinds];
    std::vector<std::string> list[kNumOptionKinds];
    // The number sent as -parallelism when the caller gives none.
    go::Int parallelism = 10;
    // Points into the caller's option and is not a copy, so the options must outlive the Settings
    // that were collected from them.
    const ReattachInfo* reattach = nullptr;

    bool has(K k) const { return given[idx(k)]; }
    bool b(K k, bool dflt) const { return has(k) ? flag[idx(k)] : dflt; }
    // The default applies only when the option was not given. An explicit empty LockTimeout
    // therefore returns "", and the callers then drop the flag, while leaving the option out gives
    // their default of "0s".
    std::string s(K k, std::string dflt = "") const { return has(k) ? text[idx(k)] : dflt; }
    const std::vector<std::string>& all(K k) const { return list[idx(k)]; }
};

// Builds the failure for errors that have no error type of their own, such as a bad combination of
// options.
Failure text_failure(std::string m) {
    Failure f;
    f.kind = Failure::Kind::Text;
    f.message = std::move(m);
    return f;
}

// Sorts the options into out and refuses any that the command does not accept, before a process is
// started. Null entries are skipped. It stops at the first refusal and leaves out partly filled,
// so callers must not use it after a failure. For two State options the second wins; two Var
// options are both kept in the order given.
Failure collect(Options opts, OptionSet set, Settings* out) {
    for (const Option* o : opts) {
        if (!o) continue;
        if (!implements(o->kind, set))
            return text_failure(std::string("tfexec: ") + option_type(o->kind).go_name +
                                " is not a " + kOptionSetNames[static_cast<int>(set)]);
        int i = idx(o->kind);
        out->given[i] = true;
        // The flag is stored for every kind, whether or not it is a boolean one; the command's own
        // lookups decide which field counts.
        out->flag[i] = o->flag;
        if (repeatable(o->kind))
            out->list[i].push_back(o->text.str());
        else
            out->text[i] = o->text.str();
        if (o->kind == K::Parallelism) out->parallelism = o->number;
        if (o->kind == K::Reattach) out->reattach = &o->reattach;
    }
    return {};
}

std::string tf_bool(bool b) { return b ? "true" : "false"; }

// Emits name=value as one argument, and nothing for an absent or empty text. Arguments reach the
// program as a vector without a shell, so a value with spaces needs no quoting.
void flag_if(Args& a, const Settings& s, K k, const char* name) {
    if (s.has(k) && !s.text[idx(k)].empty()) a.push_back(std::string(name) + "=" + s.text[idx(k)]);
}
// Keeps the caller's order, so with repeated files a later one still comes later on the command
// line, where Terraform gives it precedence.
void each(Args& a, const Settings& s, K k, const char* name) {
    for (auto& v : s.all(k)) a.push_back(std::string(name) + "=" + v);
}
// Passes two arguments per variable, "-var" and then "region=eu", unlike the name=value form used
// for other options.
void vars(Args& a, const Settings& s) {
    for (auto& v : s.all(K::Var)) {
        a.push_back("-var");
        a.push_back(v);
    }
}
// An empty text is left out altogether, because an empty argument would still count as a
// positional one.
void positional(Args& a, const Settings& s, K k) {
    if (s.has(k) && !s.text[idx(k)].empty()) a.push_back(s.text[idx(k)]);
}

// TF_REATTACH_PROVIDERS: the reattach description as the package's JSON.
EnvMap reattach_env(const Settings& s) {
    // An absent option yields an empty map, which adds nothing when run merges it into the child's
    // environment. A map that is present but has no entries still sets the variable, to "{}".
    EnvMap env;
    if (!s.reattach || !s.reattach->map) return env;
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    // Holds pointers to the values inside the Go map; they are read below while the map is left
    // unchanged.
    std::vector<std::pair<std::string, const ReattachConfig*>> entries;
    go::MapIter it;
    for (go::map_iter_init(&it, s.reattach->map); go::map_iter_next(&it);)
        entries.emplace_back(static_cast<const go::String*>(it.key)->str(),
                             static_cast<const ReattachConfig*>(it.value));
    // Go map iteration has no fixed order, so sorting by name makes the same description give the
    // same JSON text each time. The ordered JSON type then keeps this order and the field order
    // below.
    std::sort(entries.begin(), entries.end(), [](auto& x, auto& y) { return x.first < y.first; });
    for (auto& [name, c] : entries) {
        nlohmann::ordered_json addr = {{"Network", c->Addr.Network.str()},
                                       {"String", c->Addr.String.str()}};
        doc[name] = {{"Protocol", c->Protocol.str()},
                     {"ProtocolVersion", c->ProtocolVersion},
                     {"Pid", c->Pid},
                     {"Test", c->Test},
                     {"Addr", addr}};
    }
    env["TF_REATTACH_PROVIDERS"] = doc.dump();
    return env;
}

Bytes bytes_of(const std::string& s) { return goi::stdlib::make_bytes(s); }

// Splits at newlines, trims each line and drops blank ones; a last line without a newline is kept.
// "  dev\n\n* prod\n" gives "dev" and "* prod". Trimming includes "\r".
std::vector<std::string> nonempty_lines(const std::string& t) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < t.size()) {
        std::size_t nl = t.find('\n', at);
        std::string line = t.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        at = nl == std::string::npos ? t.size() : nl + 1;
        auto b = line.find_first_not_of(" \t\r");
        if (b == std::string::npos) continue;
        auto e = line.find_last_not_of(" \t\r");
        out.push_back(line.substr(b, e - b + 1));
    }
    return out;
}

// Strips blanks at both ends and leaves inner ones; text made only of blanks gives "".
std::string trimmed(const std::string& t) {
    auto b = t.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    return t.substr(b, t.find_last_not_of(" \t\r\n") - b + 1);
}

// Prefixes the message and leaves the kind and the typed error pointer alone, so a caller can
// still recognise a version mismatch. A success passes through unchanged, which lets callers wrap
// a check without testing it first.
Failure wrap(const char* prefix, Failure f) {
    if (!f.ok()) f.message = std::string(prefix) + ": " + f.message;
    return f;
}

// The options that go before the variables in apply, destroy, plan and
// refresh: backup, lock timeout, state, state-out, var files.
void common_state_flags(Args& a, const Settings& s, bool lock_timeout_default) {
    flag_if(a, s, K::Backup, "-backup");
    if (lock_timeout_default) {
        std::string t = s.s(K::LockTimeout, "0s");
        if (!t.empty()) a.push_back("-lock-timeout=" + t);
    } else {
        flag_if(a, s, K::LockTimeout, "-lock-timeout");
    }
    flag_if(a, s, K::State, "-state");
    flag_if(a, s, K::StateOut, "-state-out");
    each(a, s, K::VarFile, "-var-file");
}

// Apply, Plan: the refresh-only, replace, destroy and deferral gates.
Failure plan_apply_gates(Terraform& tf, Context* ctx, const Settings& s, bool apply) {
    if (s.has(K::RefreshOnly) && s.b(K::RefreshOnly, false)) {
        // Refresh defaults to true, so only an explicit Refresh(false) conflicts with
        // refresh-only.
        if (!s.b(K::Refresh, true))
            return text_failure("you cannot set refresh to false with refresh-only");
        Failure f = tf.compatible(ctx, "0.15.4", "");
        if (!f.ok()) return wrap("refresh-only option was introduced in Terraform 0.15.4", f);
    }
    if (!s.all(K::Replace).empty()) {
        Failure f = tf.compatible(ctx, "0.15.2", "");
        if (!f.ok()) return wrap("replace option was introduced in Terraform 0.15.2", f);
    }
    // Checked for apply alone; plan accepts the same option without a version limit here.
    if (apply && s.b(K::DestroyFlag, false)) {
        Failure f = tf.compatible(ctx, "0.15.2", "");
        if (!f.ok()) return wrap("-destroy option was introduced in Terraform 0.15.2", f);
    }
    if (s.b(K::AllowDeferral, false)) {
        Failure f = tf.compatible(ctx, "1.9.0", "");
        if (!f.ok())
            return wrap("-allow-deferral is an experimental option introduced in Terraform 1.9.0",
                        f);
        // The gate above has just filled the cache, so this normally starts no second process. It
        // is needed because compatible ignores pre-release labels.
        auto [v, providers, vf] = tf.GetVersion(ctx, false);
        std::string pre = v ? v->prerelease.str() : "";
        // The release must be "dev" or contain "alpha": 1.9.0-alpha20240404 passes, while 1.9.0
        // and 1.10.0-beta1 are refused although both clear the 1.9.0 minimum.
        if (pre != "dev" && pre.find("alpha") == std::string::npos)
            return text_failure(
                "-allow-deferral is only available in experimental Terraform builds");
    }
    return {};
}

// The flags after the state flags in apply and plan.
void plan_apply_tail(Args& a, const Settings& s) {
    a.push_back("-lock=" + tf_bool(s.b(K::Lock, true)));
    a.push_back("-parallelism=" + std::to_string(s.parallelism));
    a.push_back("-refresh=" + tf_bool(s.b(K::Refresh, true)));
    if (s.b(K::RefreshOnly, false)) a.push_back("-refresh-only");
    each(a, s, K::Replace, "-replace");
    if (s.b(K::DestroyFlag, false)) a.push_back("-destroy");
    each(a, s, K::Target, "-target");
    vars(a, s);
    if (s.b(K::AllowDeferral, false)) a.push_back("-allow-deferral");
}

}  // namespace

// ---------------------------------------------------------------------------
// init

namespace {
// Collects and checks the init options and writes the finished arguments to out, which stays
// untouched on failure. The version is always needed here, since the set of flags init accepts
// changed in 0.15.
Failure init_args(Terraform& tf, Context* ctx, Options opts, bool json, Args* out) {
    Settings s;
    GOI_TRY_FAILURE(collect(opts, OptionSet::Init, &s));
    auto [v, providers, vf] = tf.GetVersion(ctx, false);
    if (!vf.ok()) return vf;
    bool before_015 = v->compare_core(0, 15, 0) < 0;
    // Tests whether the options were given and not their values, so Lock(true) is refused on 1.5.7
    // although it asks for the default.
    if (!before_015 && (s.has(K::Lock) || s.has(K::LockTimeout) || s.has(K::VerifyPlugins) ||
                        s.has(K::GetPlugins)))
        return wrap(
            "-lock, -lock-timeout, -verify-plugins, and -get-plugins options are no longer "
            "available as of "
            "Terraform 0.15",
            tf.compatible(ctx, "", "0.15.0"));
    if (json)
        GOI_TRY_FAILURE(
            wrap("terraform init -json was added in 1.9.0", tf.compatible(ctx, "1.9.0", "")));
    Args a = {"init", "-no-color", "-input=false"};
    flag_if(a, s, K::FromModule, "-from-module");
    // Older releases get these flags with explicit defaults; from 0.15.0 on they are left out, as
    // the check above has already refused any that were set.
    if (before_015) {
        std::string t = s.s(K::LockTimeout, "0s");
        if (!t.empty()) a.push_back("-lock-timeout=" + t);
    }
    a.push_back("-backend=" + tf_bool(s.b(K::Backend, true)));
    a.push_back("-get=" + tf_bool(s.b(K::Get, true)));
    a.push_back("-upgrade=" + tf_bool(s.b(K::Upgrade, false)));
    if (before_015) {
        a.push_back("-lock=" + tf_bool(s.b(K::Lock, true)));
        a.push_back("-get-plugins=" + tf_bool(s.b(K::GetPlugins, true)));
        a.push_back("-verify-plugins=" + tf_bool(s.b(K::VerifyPlugins, true)));
    }
    if (s.b(K::ForceCopy, false)) a.push_back("-force-copy");
    if (s.b(K::Reconfigure, false)) a.push_back("-reconfigure");
    each(a, s, K::BackendConfig, "-backend-config");
    each(a, s, K::PluginDir, "-plugin-dir");
    if (json) a.push_back("-json");
    // Comes last because Terraform stops reading flags at the first positional argument.
    positional(a, s, K::Dir);
    *out = std::move(a);
    return {};
}
}  // namespace

// A null writer selects the plain form: no -json, no 1.9.0 requirement, and the stdout writer
// stays as it was.
Failure Terraform::Init(Context* ctx, Options opts) { return InitJSON(ctx, nullptr, opts); }

Failure Terraform::InitJSON(Context* ctx, Writer* w, Options opts) {
    Args a;
    // These settings serve the reattach variables alone; init_args collects the options again for
    // the flags.
    Settings s;
    GOI_TRY_FAILURE(collect(opts, OptionSet::Init, &s));
    // Must come before the writer is installed, so a refused call leaves the runner's stdout
    // writer unchanged.
    GOI_TRY_FAILURE(init_args(*this, ctx, opts, w != nullptr, &a));
    // As the package does, the writer becomes the stdout writer of the value,
    // for later commands too.
    if (w) m_stdout = w;
    return run(ctx, a, reattach_env(s), nullptr);
}

// ---------------------------------------------------------------------------
// plan, apply, destroy, refresh, import

std::tuple<bool, Failure> Terraform::Plan(Context* ctx, Options opts) {
    return PlanJSON(ctx, nullptr, opts);
}

// The bool tells whether the plan contains changes. The checks are chained on f.ok(), so the first
// failure skips the rest, and no plan is started until they have passed.
std::tuple<bool, Failure> Terraform::PlanJSON(Context* ctx, Writer* w, Options opts) {
    Settings s;
    Failure f = collect(opts, OptionSet::Plan, &s);
    if (f.ok()) f = plan_apply_gates(*this, ctx, s, false);
    if (f.ok() && w)
        f = wrap("terraform plan -json was added in 0.15.3", compatible(ctx, "0.15.3", ""));
    if (f.ok() && s.has(K::GenerateConfigOut))
        f = wrap("generate-config-out option was introduced in Terraform 1.5.0",
                 compatible(ctx, "1.5.0", ""));
    if (!f.ok()) return {false, f};
    // With -detailed-exitcode Terraform exits with 0 for no changes, 1 for an error and 2 for a
    // plan with changes.
    Args a = {"plan", "-no-color", "-input=false", "-detailed-exitcode"};
    flag_if(a, s, K::GenerateConfigOut, "-generate-config-out");
    // Not given means "0s", sent explicitly; an explicit empty text leaves the flag out.
    std::string t = s.s(K::LockTimeout, "0s");
    if (!t.empty()) a.push_back("-lock-timeout=" + t);
    flag_if(a, s, K::Out, "-out");
    flag_if(a, s, K::State, "-state");
    each(a, s, K::VarFile, "-var-file");
    plan_apply_tail(a, s);
    if (w) a.push_back("-json");
    positional(a, s, K::Dir);
    bool has_code = false;
    int code = 0;
    if (w) m_stdout = w;  // kept for later commands, as the package does
    f = run(ctx, a, reattach_env(s), nullptr, nullptr, &has_code, &code);
    // Status 2 is an answer, so the exit failure that run reported is dropped. The kind is checked
    // as well, so a run ended by its context is not taken for a plan with changes.
    if (has_code && code == 2 && f.kind == Failure::Kind::Exit) return {true, Failure{}};
    return {false, f};
}

Failure Terraform::Apply(Context* ctx, Options opts) { return ApplyJSON(ctx, nullptr, opts); }

// Options and versions are checked before the writer is installed, so a refused apply changes no
// runner state except possibly the cached version.
Failure Terraform::ApplyJSON(Context* ctx, Writer* w, Options opts) {
    Settings s;
    GOI_TRY_FAILURE(collect(opts, OptionSet::Apply, &s));
    GOI_TRY_FAILURE(plan_apply_gates(*this, ctx, s, true));
    if (w)
        GOI_TRY_FAILURE(
            wrap("terraform apply -json was added in 0.15.3", compatible(ctx, "0.15.3", "")));
    // Nothing is passed as standard input, so approval and prompts are switched off on the command
    // line.
    Args a = {"apply", "-no-color", "-auto-approve", "-input=false"};
    common_state_flags(a, s, false);
    plan_apply_tail(a, s);
    if (w) a.push_back("-json");
    // Takes either a directory or a saved plan file; the text is passed on without checking which
    // it is.
    positional(a, s, K::DirOrPlan);
    // As the package does, the writer becomes the stdout writer of the value,
    // for later commands too.
    if (w) m_stdout = w;
    return run(ctx, a, reattach_env(s), nullptr);
}

Failure Terraform::Destroy(Context* ctx, Options opts) { return DestroyJSON(ctx, nullptr, opts); }

// The version check applies to the JSON form alone; a null writer runs on any release that accepts
// the flags.
Failure Terraform::DestroyJSON(Context* ctx, Writer* w, Options opts) {
    Settings s;
    GOI_TRY_FAILURE(collect(opts, OptionSet::Destroy, &s));
    if (w)
        GOI_TRY_FAILURE(
            wrap("terraform destroy -json was added in 0.15.3", compatible(ctx, "0.15.3", "")));
    Args a = {"destroy", "-no-color", "-auto-approve", "-input=false"};
    common_state_flags(a, s, true);
    // Written out here and not through plan_apply_tail, which would also handle refresh-only,
    // replace, destroy and deferral; this command does not send those.
    a.push_back("-lock=" + tf_bool(s.b(K::Lock, true)));
    a.push_back("-parallelism=" + std::to_string(s.parallelism));
    a.push_back("-refresh=" + tf_bool(s.b(K::Refresh, true)));
    each(a, s, K::Target, "-target");
    vars(a, s);
    if (w) a.push_back("-json");
    positional(a, s, K::Dir);
    // As the package does, the writer becomes the stdout writer of the value,
    // for later commands too.
    if (w) m_stdout = w;
    return run(ctx, a, reattach_env(s), nullptr);
}

Failure Terraform::Refresh(Context* ctx, Options opts) { return RefreshJSON(ctx, nullptr, opts); }

// Shares the state flags with Destroy but sends neither -parallelism nor -refresh.
Failure Terraform::RefreshJSON(Context* ctx, Writer* w, Options opts) {
    Settings s;
    GOI_TRY_FAILURE(collect(opts, OptionSet::RefreshCmd, &s));
    if (w)
        GOI_TRY_FAILURE(
            wrap("terraform refresh -json was added in 0.15.3", compatible(ctx, "0.15.3", "")));
    Args a = {"refresh", "-no-color", "-input=false"};
    common_state_flags(a, s, true);
    a.push_back("-lock=" + tf_bool(s.b(K::Lock, true)));
    each(a, s, K::Target, "-target");
    vars(a, s);
    if (w) a.push_back("-json");
    positional(a, s, K::Dir);
    // As the package does, the writer becomes the stdout writer of the value,
    // for later commands too.
    if (w) m_stdout = w;
    return run(ctx, a, reattach_env(s), nullptr);
}

// Has no version gate and no JSON form, so a call starts just the import process.
Failure Terraform::Import(Context* ctx, std::string_view address, std::string_view id,
                          Options opts) {
    Settings s;
    GOI_TRY_FAILURE(collect(opts, OptionSet::Import, &s));
    Args a = {"import", "-no-color", "-input=false"};
    flag_if(a, s, K::Backup, "-backup");
    flag_if(a, s, K::Config, "-config");
    std::string t = s.s(K::LockTimeout, "0s");
    if (!t.empty()) a.push_back("-lock-timeout=" + t);
    flag_if(a, s, K::State, "-state");
    flag_if(a, s, K::StateOut, "-state-out");
    each(a, s, K::VarFile, "-var-file");
    a.push_back("-lock=" + tf_bool(s.b(K::Lock, true)));
    if (s.b(K::AllowMissingConfig, false)) a.push_back("-allow-missing-config");
    vars(a, s);
    // The order is fixed: the resource address first, then the id of the existing object. Neither
    // is checked for being empty.
    a.emplace_back(address);
    a.emplace_back(id);
    return run(ctx, a, reattach_env(s), nullptr);
}

// ---------------------------------------------------------------------------
// output, show, validate

std::tuple<OutputMap, Failure> Terraform::Output(Context* ctx, Options opts) {
    Settings s;
    Failure f = collect(opts, OptionSet::Output, &s);
    if (!f.ok()) return {OutputMap{}, f};
    Args a = {"output", "-no-color", "-json"};
    flag_if(a, s, K::State, "-state");
    exec::BufferWriter out;
    f = run(ctx, a, {}, &out);
    if (!f.ok()) return {OutputMap{}, f};
    // Parsed without exceptions, so malformed text and JSON that is not an object share one error
    // below.
    auto doc = nlohmann::json::parse(out.text(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return {OutputMap{}, text_failure("invalid character in terraform output -json answer")};
    OutputMap result;
    // This JSON type keeps object keys sorted, so the result is in name order whatever order
    // Terraform printed.
    for (auto& [name, meta] : doc.items()) {
        OutputMeta m;
        // An entry that is not an object is kept under its name with default fields, so the number
        // of outputs is preserved.
        if (meta.is_object()) {
            m.Sensitive = meta.value("sensitive", false);
            // Type and value are written back as compact JSON, so a text output keeps its quotes
            // and the caller can decode it as a raw message. A missing member leaves the slice
            // empty.
            if (meta.contains("type")) m.Type = bytes_of(meta["type"].dump());
            if (meta.contains("value")) m.Value = bytes_of(meta["value"].dump());
        }
        result.emplace_back(go::String::from(name), m);
    }
    return {result, Failure{}};
}

namespace {
// Shared by the three JSON show methods. An empty file adds no argument, and Terraform then shows
// the current state. The result holds the two version fields and the whole text, leaving the rest
// for the caller to decode.
std::tuple<ShowResult*, Failure> show_json(Terraform& tf, Context* ctx, Options opts,
                                           const std::string& file) {
    Settings s;
    Failure f = collect(opts, OptionSet::Show, &s);
    if (f.ok())
        f = wrap("terraform show -json was added in 0.12.0", tf.compatible(ctx, "0.12.0", ""));
    if (!f.ok()) return {nullptr, f};
    Args a = {"show", "-json", "-no-color"};
    if (!file.empty()) a.push_back(file);
    exec::BufferWriter out;
    f = tf.run(ctx, a, reattach_env(s), &out);
    if (!f.ok()) return {nullptr, f};
    auto doc = nlohmann::json::parse(out.text(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return {nullptr, text_failure("unexpected show output: not a JSON object")};
    auto* r = new (go::alloc(sizeof(ShowResult))) ShowResult{};
    r->FormatVersion = go::String::from(doc.value("format_version", ""));
    r->TerraformVersion = go::String::from(doc.value("terraform_version", ""));
    r->json = go::String::from(out.text());
    // An object with members but no format version is rejected, while "{}" is accepted with empty
    // fields.
    if (r->FormatVersion.len == 0 && doc.size() > 0)
        return {nullptr, text_failure("unexpected plan input, format version is missing")};
    return {r, Failure{}};
}
}  // namespace

std::tuple<ShowResult*, Failure> Terraform::Show(Context* ctx, Options opts) {
    return show_json(*this, ctx, opts, "");
}

// A blank path is refused because show_json would drop it and show the current state, giving the
// caller a believable answer for the wrong input.
std::tuple<ShowResult*, Failure> Terraform::ShowStateFile(Context* ctx, std::string_view path,
                                                          Options opts) {
    if (path.empty())
        return {nullptr,
                text_failure("statePath cannot be blank: use Show() if not passing statePath")};
    return show_json(*this, ctx, opts, std::string(path));
}

// The command is the same as for a state file, since Terraform tells the two apart from the file;
// the separate method gives its own message for a blank path.
std::tuple<ShowResult*, Failure> Terraform::ShowPlanFile(Context* ctx, std::string_view path,
                                                         Options opts) {
    if (path.empty())
        return {nullptr,
                text_failure("planPath cannot be blank: use Show() if not passing planPath")};
    return show_json(*this, ctx, opts, std::string(path));
}

// Leaves out -json and returns the human-readable text as printed, so there is neither a parse nor
// the 0.12.0 check that the JSON form needs.
std::tuple<go::String, Failure> Terraform::ShowPlanFileRaw(Context* ctx, std::string_view path,
                                                           Options opts) {
    if (path.empty())
        return {go::String{},
                text_failure("planPath cannot be blank: use Show() if not passing planPath")};
    Settings s;
    Failure f = collect(opts, OptionSet::Show, &s);
    if (!f.ok()) return {go::String{}, f};
    exec::BufferWriter out;
    f = run(ctx, {"show", "-no-color", std::string(path)}, reattach_env(s), &out);
    if (!f.ok()) return {go::String{}, f};
    return {go::String::from(out.text()), Failure{}};
}

// Looks at the output before the run's failure, since an invalid configuration gives both a useful
// JSON report and a non-zero exit.
std::tuple<go::String, Failure> Terraform::Validate(Context* ctx) {
    Failure f = wrap("terraform validate -json was added in 0.12.0", compatible(ctx, "0.12.0", ""));
    if (!f.ok()) return {go::String{}, f};
    exec::BufferWriter out;
    bool has_code = false;
    int code = 0;
    f = run(ctx, {"validate", "-no-color", "-json"}, {}, &out, nullptr, &has_code, &code);
    // Exit status 1 means an invalid configuration, which the JSON reports.
    auto doc = nlohmann::json::parse(out.text(), nullptr, false);
    if (doc.is_discarded()) {
        // Without readable JSON the run's own failure explains more, so it takes precedence over
        // the parse error.
        if (!f.ok()) return {go::String{}, f};
        return {go::String{}, text_failure("unable to parse terraform validate -json output")};
    }
    // Any failure whose exit status is not 1 is still returned, even when the output parsed. With
    // status 1 and JSON the call succeeds, and the caller must read the report to learn whether
    // the configuration is valid.
    if (!f.ok() && !(has_code && code == 1)) return {go::String{}, f};
    return {go::String::from(out.text()), Failure{}};
}

// Returns the text unparsed and has no version gate, so an unsupported release shows up as a
// failed run.
std::tuple<go::String, Failure> Terraform::ProvidersSchema(Context* ctx) {
    exec::BufferWriter out;
    Failure f = run(ctx, {"providers", "schema", "-json", "-no-color"}, {}, &out);
    if (!f.ok()) return {go::String{}, f};
    return {go::String::from(out.text()), Failure{}};
}

std::tuple<go::String, Failure> Terraform::MetadataFunctions(Context* ctx) {
    Failure f =
        wrap("terraform metadata functions was added in 1.4.0", compatible(ctx, "1.4.0", ""));
    if (!f.ok()) return {go::String{}, f};
    exec::BufferWriter out;
    f = run(ctx, {"metadata", "functions", "-json"}, {}, &out);
    if (!f.ok()) return {go::String{}, f};
    // The parse result is thrown away; it serves to turn malformed output into an error here and
    // not later in the caller.
    if (nlohmann::json::parse(out.text(), nullptr, false).is_discarded())
        return {go::String{},
                text_failure("unable to parse terraform metadata functions -json output")};
    return {go::String::from(out.text()), Failure{}};
}

// ---------------------------------------------------------------------------
// get, graph, force-unlock, fmt

Failure Terraform::Get(Context* ctx, Options opts) {
    Settings s;
    GOI_TRY_FAILURE(collect(opts, OptionSet::GetCmd, &s));
    Args a = {"get", "-no-color", "-update=" + tf_bool(s.b(K::Update, false))};
    positional(a, s, K::Dir);
    return run(ctx, a, {}, nullptr);
}

// Asks for the version only when an option depends on it, so a call without options starts a
// single process.
std::tuple<go::String, Failure> Terraform::Graph(Context* ctx, Options opts) {
    Settings s;
    Failure f = collect(opts, OptionSet::Graph, &s);
    if (!f.ok()) return {go::String{}, f};
    Args a = {"graph"};
    if (s.has(K::GraphPlan) && !s.text[idx(K::GraphPlan)].empty()) {
        auto [v, providers, vf] = GetVersion(ctx, false);
        if (!vf.ok()) return {go::String{}, vf};
        // From 0.15.0 on the plan file is a named flag; earlier releases take it as a bare
        // argument.
        if (v->compare_core(0, 15, 0) >= 0)
            a.push_back("-plan=" + s.text[idx(K::GraphPlan)]);
        else
            a.push_back(s.text[idx(K::GraphPlan)]);
    }
    if (s.b(K::DrawCycles, false)) {
        f = wrap("-draw-cycles was first introduced in Terraform 0.5.0",
                 compatible(ctx, "0.5.0", ""));
        if (!f.ok()) return {go::String{}, f};
        a.push_back("-draw-cycles");
    }
    if (s.has(K::GraphType) && !s.text[idx(K::GraphType)].empty()) {
        f = wrap("-graph-type was first introduced in Terraform 0.8.0",
                 compatible(ctx, "0.8.0", ""));
        if (!f.ok()) return {go::String{}, f};
        a.push_back("-type=" + s.text[idx(K::GraphType)]);
    }
    exec::BufferWriter out;
    f = run(ctx, a, {}, &out);
    if (!f.ok()) return {go::String{}, f};
    return {go::String::from(out.text()), Failure{}};
}

Failure Terraform::ForceUnlock(Context* ctx, std::string_view lock_id, Options opts) {
    Settings s;
    GOI_TRY_FAILURE(collect(opts, OptionSet::ForceUnlock, &s));
    // -force skips the confirmation prompt, which could not be answered because no standard input
    // is passed.
    Args a = {"force-unlock", "-no-color", "-force", std::string(lock_id)};
    // The version is looked up only when a directory is given. It is allowed before 0.15.0, where
    // it follows the lock id; from 0.15.0 on the call is refused before anything is unlocked.
    if (s.has(K::Dir) && !s.text[idx(K::Dir)].empty()) {
        auto [v, providers, vf] = GetVersion(ctx, false);
        if (!vf.ok()) return vf;
        if (v->compare_core(0, 15, 0) >= 0)
            return text_failure("[DIR] option was removed in Terraform v0.15.0");
        a.push_back(s.text[idx(K::Dir)]);
    }
    return run(ctx, a, {}, nullptr);
}

Failure Terraform::Format(Context* ctx, Reader* unformatted, Writer* formatted) {
    GOI_TRY_FAILURE(
        wrap("fmt was first introduced in Terraform 0.7.7", compatible(ctx, "0.7.7", "")));
    // The "-" makes fmt read standard input and write the result to standard output. The formatted
    // writer is the capture side of run, so a SetStdout writer also receives the text.
    return run(ctx, {"fmt", "-no-color", "-"}, {}, formatted, unformatted);
}

namespace {
// Feeds a text to the child's standard input. It views the caller's characters without copying
// them, so they must stay alive until the run has ended.
class StringReader : public Reader {
  public:
    explicit StringReader(std::string_view s) : m_s(s) {}
    goi::Result<std::size_t> read(char* buf, std::size_t n) override {
        // Limits the request to what is left. m_at never passes the size, so the subtraction
        // cannot wrap, and once the text is used up the result is 0 bytes.
        n = std::min(n, m_s.size() - m_at);
        std::copy_n(m_s.data() + m_at, n, buf);
        m_at += n;
        return n;
    }

  private:
    std::string_view m_s;
    std::size_t m_at = 0;
};

// Adds the parts that check and write have in common to the flags already in a, with the directory
// last. Callers must therefore add their own flags first.
Failure fmt_args(Terraform& tf, Context* ctx, const Settings& s, Args* a) {
    // "-" would make fmt wait for standard input, which neither caller supplies.
    if (s.has(K::Dir) && s.text[idx(K::Dir)] == "-")
        return text_failure(
            "a path of \"-\" is not supported for this method, please use FormatString");
    if (s.b(K::Recursive, false)) {
        GOI_TRY_FAILURE(wrap("-recursive was added to fmt in Terraform 0.12.0",
                             tf.compatible(ctx, "0.12.0", "")));
        a->push_back("-recursive");
    }
    positional(*a, s, K::Dir);
    return {};
}
}  // namespace

// The reader and the buffer live on this frame, which is enough because Format returns only after
// the child has finished.
std::tuple<go::String, Failure> Terraform::FormatString(Context* ctx, std::string_view content) {
    StringReader in(content);
    exec::BufferWriter out;
    Failure f = Format(ctx, &in, &out);
    if (!f.ok()) return {go::String{}, f};
    return {go::String::from(out.text()), Failure{}};
}

// Returns whether the files are formatted and, if not, the names of those that are not.
// -write=false keeps the files unchanged and -list=true prints the names that are read back below.
std::tuple<bool, std::vector<std::string>, Failure> Terraform::FormatCheck(Context* ctx,
                                                                           Options opts) {
    Settings s;
    Failure f = collect(opts, OptionSet::Format, &s);
    Args a = {"fmt", "-no-color", "-write=false", "-list=true", "-diff=false", "-check=true"};
    if (f.ok())
        f = wrap("fmt was first introduced in Terraform 0.7.7", compatible(ctx, "0.7.7", ""));
    if (f.ok()) f = fmt_args(*this, ctx, s, &a);
    if (!f.ok()) return {false, {}, f};
    exec::BufferWriter out;
    bool has_code = false;
    int code = 0;
    f = run(ctx, a, {}, &out, nullptr, &has_code, &code);
    if (f.ok()) return {true, {}, Failure{}};
    // fmt -check exits with 3 when files need formatting, which is an answer and not an error.
    // Another status, such as 2 for a syntax error, is returned as a failure without a list.
    if (f.kind == Failure::Kind::Exit && has_code && code == 3)
        return {false, nonempty_lines(out.text()), Failure{}};
    return {false, {}, f};
}

Failure Terraform::FormatWrite(Context* ctx, Options opts) {
    Settings s;
    GOI_TRY_FAILURE(collect(opts, OptionSet::Format, &s));
    GOI_TRY_FAILURE(
        wrap("fmt was first introduced in Terraform 0.7.7", compatible(ctx, "0.7.7", "")));
    // Rewrites files in place and turns off the list and the diff, so success alone is reported
    // and not which files changed.
    Args a = {"fmt", "-no-color", "-write=true", "-list=false", "-diff=false"};
    GOI_TRY_FAILURE(fmt_args(*this, ctx, s, &a));
    return run(ctx, a, {}, nullptr);
}

// ---------------------------------------------------------------------------
// providers

Failure Terraform::ProvidersLock(Context* ctx, Options opts) {
    Settings s;
    GOI_TRY_FAILURE(collect(opts, OptionSet::ProvidersLock, &s));
    GOI_TRY_FAILURE(
        wrap("terraform providers lock was added in 0.14.0", compatible(ctx, "0.14.0", "")));
    Args a = {"providers", "lock"};
    flag_if(a, s, K::FSMirror, "-fs-mirror");
    flag_if(a, s, K::NetMirror, "-net-mirror");
    each(a, s, K::Platform, "-platform");
    // Providers are positional arguments and so follow the flags; with none given, Terraform uses
    // those the configuration requires.
    for (auto& p : s.all(K::Provider)) a.push_back(p);
    return run(ctx, a, {}, nullptr);
}

Failure Terraform::ProvidersMirror(Context* ctx, std::string_view target_dir, Options opts) {
    Settings s;
    GOI_TRY_FAILURE(collect(opts, OptionSet::ProvidersMirror, &s));
    // Checked before the version gate, so a missing directory is reported without starting
    // terraform.
    if (target_dir.empty()) return text_failure("targetDir argument needs to be set");
    GOI_TRY_FAILURE(
        wrap("terraform providers mirror was added in 0.13.0", compatible(ctx, "0.13.0", "")));
    Args a = {"providers", "mirror"};
    each(a, s, K::Platform, "-platform");
    // The flag is sent only to turn the lock file off. The default, or an explicit true, sends
    // nothing and so still works on releases from 0.13.0 up to 1.10.0.
    if (!s.b(K::LockFile, true)) {
        GOI_TRY_FAILURE(
            wrap("-lock-file=false was added in Terraform 1.10.0", compatible(ctx, "1.10.0", "")));
        a.push_back("-lock-file=false");
    }
    a.emplace_back(target_dir);
    return run(ctx, a, {}, nullptr);
}

// ---------------------------------------------------------------------------
// state

std::tuple<go::String, Failure> Terraform::StatePull(Context* ctx, Options opts) {
    Settings s;
    Failure f = collect(opts, OptionSet::StatePull, &s);
    if (!f.ok()) return {go::String{}, f};
    exec::BufferWriter out;
    f = run(ctx, {"state", "pull"}, {}, &out);
    if (!f.ok()) return {go::String{}, f};
    return {go::String::from(out.text()), Failure{}};
}

Failure Terraform::StatePush(Context* ctx, std::string_view path, Options opts) {
    Settings s;
    GOI_TRY_FAILURE(collect(opts, OptionSet::StatePushCmd, &s));
    Args a = {"state", "push"};
    if (s.b(K::Force, false)) a.push_back("-force");
    // Locking is off by default here, unlike in mv, rm and taint, where the same option defaults
    // to true; a caller that wants the lock must ask for it.
    a.push_back("-lock=" + tf_bool(s.b(K::Lock, false)));
    std::string t = s.s(K::LockTimeout, "0s");
    if (!t.empty()) a.push_back("-lock-timeout=" + t);
    a.emplace_back(path);
    return run(ctx, a, {}, nullptr);
}

namespace {
// Flags shared by mv and rm, added before the positional addresses. Lock and lock timeout are
// always explicit unless the timeout was set to an empty text.
void state_edit_flags(Args& a, const Settings& s) {
    flag_if(a, s, K::Backup, "-backup");
    flag_if(a, s, K::BackupOut, "-backup-out");
    std::string t = s.s(K::LockTimeout, "0s");
    if (!t.empty()) a.push_back("-lock-timeout=" + t);
    flag_if(a, s, K::State, "-state");
    flag_if(a, s, K::StateOut, "-state-out");
    a.push_back("-lock=" + tf_bool(s.b(K::Lock, true)));
    if (s.b(K::DryRun, false)) a.push_back("-dry-run");
}
}  // namespace

Failure Terraform::StateMv(Context* ctx, std::string_view source, std::string_view destination,
                           Options opts) {
    Settings s;
    GOI_TRY_FAILURE(collect(opts, OptionSet::StateMvCmd, &s));
    Args a = {"state", "mv", "-no-color"};
    state_edit_flags(a, s);
    // Source comes before destination; swapping them would ask for the opposite move.
    a.emplace_back(source);
    a.emplace_back(destination);
    return run(ctx, a, {}, nullptr);
}

// Takes one address per call and sends it after the shared flags, with no check for an empty one.
Failure Terraform::StateRm(Context* ctx, std::string_view address, Options opts) {
    Settings s;
    GOI_TRY_FAILURE(collect(opts, OptionSet::StateRmCmd, &s));
    Args a = {"state", "rm", "-no-color"};
    state_edit_flags(a, s);
    a.emplace_back(address);
    return run(ctx, a, {}, nullptr);
}

namespace {
// Body shared by taint and untaint, which differ in command word, minimum version, message and
// option set. Options are checked before the version, so a wrong option is reported without
// starting terraform. The lock timeout is sent only when given, without the "0s" that other
// commands use.
Failure taint_like(Terraform& tf, Context* ctx, const char* cmd, const char* min,
                   const char* prefix, std::string_view address, Options opts, OptionSet set) {
    Settings s;
    GOI_TRY_FAILURE(collect(opts, set, &s));
    GOI_TRY_FAILURE(wrap(prefix, tf.compatible(ctx, min, "")));
    Args a = {cmd, "-no-color"};
    flag_if(a, s, K::LockTimeout, "-lock-timeout");
    flag_if(a, s, K::State, "-state");
    a.push_back("-lock=" + tf_bool(s.b(K::Lock, true)));
    if (s.b(K::AllowMissing, false)) a.push_back("-allow-missing");
    a.emplace_back(address);
    return tf.run(ctx, a, {}, nullptr);
}
}  // namespace

Failure Terraform::Taint(Context* ctx, std::string_view address, Options opts) {
    return taint_like(*this, ctx, "taint", "0.4.1", "taint was first introduced in Terraform 0.4.1",
                      address, opts, OptionSet::Taint);
}

// The minimum 0.6.13 is compared by number, so 0.6.9 is refused although it would sort later as
// text.
Failure Terraform::Untaint(Context* ctx, std::string_view address, Options opts) {
    return taint_like(*this, ctx, "untaint", "0.6.13",
                      "untaint was first introduced in Terraform 0.6.13", address, opts,
                      OptionSet::Untaint);
}

// ---------------------------------------------------------------------------
// test, upgrades

Failure Terraform::Test(Context* ctx, Writer* w, Options opts) {
    Settings s;
    GOI_TRY_FAILURE(collect(opts, OptionSet::Test, &s));
    GOI_TRY_FAILURE(wrap("terraform test was added in 1.6.0", compatible(ctx, "1.6.0", "")));
    // The package builds the command without the options (TestsDirectory
    // has no effect there); scripts written against it rely on that.
    if (w) m_stdout = w;
    return run(ctx, {"test", "-json"}, {}, nullptr);
}

// Accepts the 0.12 series alone: 0.12.31 passes, while 0.11.14 and 0.13.0 are refused. -yes skips
// the confirmation, which has no input to answer it.
Failure Terraform::Upgrade012(Context* ctx, Options opts) {
    Settings s;
    GOI_TRY_FAILURE(collect(opts, OptionSet::Upgrade012, &s));
    GOI_TRY_FAILURE(wrap("terraform 0.12upgrade is only supported in 0.12 releases",
                         compatible(ctx, "0.12.0", "0.13.0")));
    Args a = {"0.12upgrade", "-no-color", "-yes"};
    if (s.b(K::Force, false)) a.push_back("-force");
    positional(a, s, K::Dir);
    return run(ctx, a, reattach_env(s), nullptr);
}

// The same pattern one series later, from 0.13.0 up to but not including 0.14.0, and with no
// -force flag.
Failure Terraform::Upgrade013(Context* ctx, Options opts) {
    Settings s;
    GOI_TRY_FAILURE(collect(opts, OptionSet::Upgrade013, &s));
    GOI_TRY_FAILURE(wrap("terraform 0.13upgrade is only supported in 0.13 releases",
                         compatible(ctx, "0.13.0", "0.14.0")));
    Args a = {"0.13upgrade", "-no-color", "-yes"};
    positional(a, s, K::Dir);
    return run(ctx, a, reattach_env(s), nullptr);
}

// ---------------------------------------------------------------------------
// query

Terraform::QueryResult Terraform::QueryJSON(Context* ctx, Options opts) {
    QueryResult r;
    Settings s;
    r.up_front = collect(opts, OptionSet::Query, &s);
    if (r.up_front.ok())
        r.up_front = wrap("terraform query was added in 1.14.0", compatible(ctx, "1.14.0", ""));
    if (!r.up_front.ok()) return r;
    Args a = {"query", "-no-color"};
    flag_if(a, s, K::GenerateConfigOut, "-generate-config-out");
    each(a, s, K::VarFile, "-var-file");
    vars(a, s);
    a.push_back("-json");
    positional(a, s, K::Dir);
    exec::BufferWriter out;
    r.run = run(ctx, a, reattach_env(s), &out);
    // Filled whatever the outcome of the run, so messages printed before a failure still reach the
    // caller. They arrive together at the end, since the buffer is read after the child has
    // exited.
    r.lines = nonempty_lines(out.text());
    return r;
}

// ---------------------------------------------------------------------------
// workspaces

namespace {
// Adds lock flags only when they differ from the defaults, so a plain call still works on releases
// before 0.12, which lack them. LockTimeout("0s") and Lock(true) add nothing; LockTimeout("5s") on
// 0.11.14 fails the gate before a is changed.
Failure workspace_lock_flags(Terraform& tf, Context* ctx, const Settings& s, Args& a) {
    std::string t = s.s(K::LockTimeout, "0s");
    bool lock_off = !s.b(K::Lock, true);
    if ((s.has(K::LockTimeout) && t != "" && t != "0s") || lock_off)
        GOI_TRY_FAILURE(
            wrap("-lock and -lock-timeout were added to workspace commands in Terraform 0.12",
                 tf.compatible(ctx, "0.12.0", "")));
    if (t != "" && t != "0s") a.push_back("-lock-timeout=" + t);
    if (lock_off) a.push_back("-lock=false");
    return {};
}
}  // namespace

// Without Force, Terraform itself refuses to delete a workspace that still tracks resources, and
// that refusal comes back as an exit failure.
Failure Terraform::WorkspaceDelete(Context* ctx, std::string_view workspace, Options opts) {
    Settings s;
    GOI_TRY_FAILURE(collect(opts, OptionSet::WorkspaceDeleteCmd, &s));
    Args a = {"workspace", "delete", "-no-color"};
    if (s.b(K::Force, false)) a.push_back("-force");
    GOI_TRY_FAILURE(workspace_lock_flags(*this, ctx, s, a));
    a.emplace_back(workspace);
    return run(ctx, a, reattach_env(s), nullptr);
}

// Returns the names in Terraform's order together with the current one, which is "" when no line
// is marked.
std::tuple<std::vector<std::string>, std::string, Failure> Terraform::WorkspaceList(Context* ctx,
                                                                                    Options opts) {
    Settings s;
    Failure f = collect(opts, OptionSet::WorkspaceList, &s);
    if (!f.ok()) return {{}, "", f};
    exec::BufferWriter out;
    f = run(ctx, {"workspace", "list", "-no-color"}, reattach_env(s), &out);
    if (!f.ok()) return {{}, "", f};
    std::vector<std::string> names;
    std::string current;
    // Each line is a copy because the marker is cut from it. Lines arrive trimmed, so "  dev" is
    // already "dev", while "* prod" loses its two-character marker and is recorded both as current
    // and in the list.
    for (std::string line : nonempty_lines(out.text())) {
        if (line.starts_with("* ")) {
            line = line.substr(2);
            current = line;
        }
        names.push_back(line);
    }
    return {names, current, Failure{}};
}

Failure Terraform::WorkspaceNew(Context* ctx, std::string_view workspace, Options opts) {
    Settings s;
    GOI_TRY_FAILURE(collect(opts, OptionSet::WorkspaceNewCmd, &s));
    Args a = {"workspace", "new", "-no-color"};
    GOI_TRY_FAILURE(workspace_lock_flags(*this, ctx, s, a));
    // The CopyState option travels as -state, naming a state file to copy into the new workspace.
    flag_if(a, s, K::CopyState, "-state");
    a.emplace_back(workspace);
    return run(ctx, a, reattach_env(s), nullptr);
}

// The choice is stored in the working directory by Terraform and not in the runner, so it holds
// for later commands there. build_env removes TF_WORKSPACE, which would otherwise override it.
Failure Terraform::WorkspaceSelect(Context* ctx, std::string_view workspace, Options opts) {
    Settings s;
    GOI_TRY_FAILURE(collect(opts, OptionSet::WorkspaceSelect, &s));
    return run(ctx, {"workspace", "select", "-no-color", std::string(workspace)}, reattach_env(s),
               nullptr);
}

std::tuple<go::String, Failure> Terraform::WorkspaceShow(Context* ctx, Options opts) {
    Settings s;
    Failure f = collect(opts, OptionSet::WorkspaceShow, &s);
    if (f.ok())
        f = wrap("terraform workspace show was added in 0.10.0", compatible(ctx, "0.10.0", ""));
    if (!f.ok()) return {go::String{}, f};
    exec::BufferWriter out;
    f = run(ctx, {"workspace", "show", "-no-color"}, reattach_env(s), &out);
    if (!f.ok()) return {go::String{}, f};
    // The name is printed with a newline, which has to go before the caller can compare it or pass
    // it to another workspace command.
    return {go::String::from(trimmed(out.text())), Failure{}};
}

}  // namespace corvane::symbols::tfexec
