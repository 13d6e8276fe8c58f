// Report: the outcome of the job as one YAML document on standard output.
#include <cstdio>

#include "pkg/job/job.h"
#include "pkg/yaml/encode.h"
#include "pkg/yaml/from_go.h"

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

    // A value YAML cannot show is written as null and logged once, naming
    // where it sits; it does not cost the rest of the report.
    auto convert = [&](const std::string& where, go::Interface v) {
        yaml::FromGoOptions opts;
        bool logged = false;
        opts.unrepresentable = [&](const std::string& reason) {
            if (logged) return;
            logged = true;
            m_log->error("cannot report " + where + ": " + reason + " written as null");
        };
        return yaml::from_go(v, opts);
    };
    yaml::Node globals = yaml::Node::mapping();
    for (const auto& [name, value] : m_globals)
        globals.add(yaml::Node::string(name), convert("global " + name, value));
    globals.sort_keys();
    doc.add(yaml::Node::string("globals"), std::move(globals));

    yaml::Node state = yaml::Node::mapping();
    m_state->range([&](const std::string& key, go::Interface value) {
        state.add(yaml::Node::string(key), convert("state key " + key, value));
        return true;
    });
    state.sort_keys();
    doc.add(yaml::Node::string("state"), std::move(state));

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
