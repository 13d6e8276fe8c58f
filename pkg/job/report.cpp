// Report: the outcome of the job as one YAML document on standard output.
#include <chrono>
#include <cstdio>
#include <memory>

#include "pkg/job/job.h"
#include "pkg/yaml/encode.h"
#include "pkg/yaml/from_go.h"
#include "pkg/symbols/yaml_hooks.h"
#include "interp/bind/dynamic.h"
#include "interp/runtime/heap.h"

namespace corvane::job {

std::string redact_url(const std::string& url) {
    auto scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    auto host_start = scheme + 3;
    auto slash = url.find('/', host_start);
    auto at = url.rfind('@', slash == std::string::npos ? std::string::npos : slash);
    if (at == std::string::npos || at < host_start) return url;
    std::string userinfo = url.substr(host_start, at - host_start);
    auto colon = userinfo.find(':');
    // "user:password" keeps the user; a lone name may be a token.
    std::string shown = colon == std::string::npos ? "xxxxx" : userinfo.substr(0, colon) + ":xxxxx";
    return url.substr(0, host_start) + shown + url.substr(at);
}

namespace {

// What the report shows of script values, and what it could not show.
struct ReportValues {
    yaml::Node globals = yaml::Node::mapping();
    yaml::Node state = yaml::Node::mapping();
    std::vector<std::string> problems;  // logged as errors, in order
};

using Entries = std::vector<std::pair<std::string, go::Interface>,
                            go::GcAllocator<std::pair<std::string, go::Interface>>>;

// Converts the entries of the globals and the state. With hooks, a value's
// own MarshalYAML or MarshalText is used (script code: the caller runs this
// on a goroutine of the script's interpreter); a method that fails costs
// only that value, which is then written by its fields. A value YAML cannot
// show is written as null and noted once, naming where it sits.
void convert_all(const Entries& globals, const Entries& state, yaml::FromGoHooks* hooks, ReportValues& out) {
    auto convert = [&](const std::string& where, go::Interface v) {
        bool noted = false;
        yaml::FromGoOptions opts;
        opts.unrepresentable = [&](const std::string& reason) {
            if (noted) return;
            noted = true;
            out.problems.push_back("cannot report " + where + ": " + reason + " written as null");
        };
        if (hooks) {
            yaml::FromGoFailure failure;
            opts.hooks = hooks;
            opts.failure = &failure;
            yaml::Node n = yaml::from_go(v, opts);
            if (!failure.failed()) return n;
            std::string why = !failure.err.is_nil() ? goi::bind::error_text(goi::bind::Error(failure.err)).str()
                                                    : failure.text;
            out.problems.push_back("cannot report " + where + " by its own method: " + why +
                                   "; written by its fields");
            opts.hooks = nullptr;
            opts.failure = nullptr;
            noted = false;
        }
        return yaml::from_go(v, opts);
    };
    for (const auto& [name, value] : globals) out.globals.add(yaml::Node::string(name), convert("global " + name, value));
    out.globals.sort_keys();
    for (const auto& [key, value] : state) out.state.add(yaml::Node::string(key), convert("state key " + key, value));
    out.state.sort_keys();
}

// The script's values, converted where their methods can run: on a goroutine
// of the script's interpreter, unless the run stopped at its deadline (no
// script code runs again then) or the interpreter cannot serve the call in
// time, when every value is written by its fields.
template <typename Globals>
ReportValues report_values(const Globals& script_globals, const state::State& script_state,
                           goi::Interpreter* interp, bool stopped_at_deadline, logx::Logger& log) {
    auto globals = std::make_shared<Entries>(script_globals.begin(), script_globals.end());
    auto state = std::make_shared<Entries>();
    script_state.range([&](const std::string& key, go::Interface value) {
        state->emplace_back(key, value);
        return true;
    });
    ReportValues out;
    bool by_methods = false;
    if (interp && !stopped_at_deadline) {
        // The call owns what it touches: should it be cut off, it may still
        // be running when the report has moved on.
        auto result = std::make_shared<ReportValues>();
        goi::Status st = interp->CallOnGoroutine(
            std::chrono::steady_clock::now() + std::chrono::seconds(5),
            [globals, state, result] { convert_all(*globals, *state, &symbols::yaml_method_hooks(), *result); });
        if (st.ok()) {
            out = std::move(*result);
            by_methods = true;
        } else {
            out.problems.push_back("cannot call the script's marshalling methods: " + st.error().message() +
                                   "; values written by their fields");
        }
    }
    if (!by_methods) {
        ReportValues plain;
        convert_all(*globals, *state, nullptr, plain);
        plain.problems.insert(plain.problems.begin(), out.problems.begin(), out.problems.end());
        out = std::move(plain);
    }
    for (const std::string& p : out.problems) log.error(p);
    return out;
}

}  // namespace

namespace {

yaml::Node strings(const std::vector<std::string>& list) {
    yaml::Node seq = yaml::Node::sequence();
    for (const auto& s : list) seq.push(yaml::Node::string(s));
    return seq;
}

}  // namespace

Job& Job::report() {
    auto logs = this->logs();  // under the log lock, before anything else
    yaml::Node doc = yaml::Node::mapping();
    doc.add(yaml::Node::string("module"), yaml::Node::string(m_module));
    doc.add(yaml::Node::string("id"), yaml::Node::string(id()));
    doc.add(yaml::Node::string("source"), yaml::Node::string(redact_url(m_source)));
    doc.add(yaml::Node::string("files"), strings(m_files));

    ReportValues values = report_values(m_globals, *m_state, m_interp.get(), m_stopped_at_deadline, *m_log);
    doc.add(yaml::Node::string("globals"), std::move(values.globals));
    doc.add(yaml::Node::string("state"), std::move(values.state));

    std::vector<std::string> errors;
    for (const auto& e : m_errors) errors.push_back(e.message());
    doc.add(yaml::Node::string("errors"), strings(errors));
    doc.add(yaml::Node::string("logs"), strings(logs));

    auto text = yaml::encode(doc);
    if (!text) {
        m_log->error(text.error().message());
        return *this;
    }
    std::fwrite(text.value().data(), 1, text.value().size(), stdout);
    return *this;
}

}  // namespace corvane::job
