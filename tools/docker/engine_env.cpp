// DOCKER_HOST, DOCKER_API_VERSION and DOCKER_CERT_PATH, and version adoption.
#include "tools/docker/engine_env.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace corvane::tools::docker {

namespace {

// Strips six ASCII whitespace characters from both ends without consulting the locale. The result
// is a view into the caller's text, so it must not outlive that text; all-blank input gives an
// empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' ||
                          s.front() == '\r' || s.front() == '\v' || s.front() == '\f'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' ||
                          s.back() == '\r' || s.back() == '\v' || s.back() == '\f'))
        s.remove_suffix(1);
    return s;
}

bool parse_uint(std::string_view s, int& out) {
    // Six digits at most keep the value at or below 999999, so the int arithmetic below cannot
    // overflow. Signs and blanks fail, while leading zeros pass. When a later character fails, out
    // may already hold part of the number, so it counts only if the result is true.
    if (s.empty() || s.size() > 6) return false;
    out = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

// Fails when path cannot be opened for reading, with Go's open error text.
goi::Status check_readable(const std::string& path, const char* what) {
    // Opening the file is the whole test: its contents are not read here, so a malformed PEM file
    // still passes.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f) {
        std::fclose(f);
        return {};
    }
    // errno has to be read before another library call can change it. The first letter is then
    // lowered to match Go, as in "no such file or directory".
    std::string why = std::strerror(errno);
    if (!why.empty()) why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
    return goi::Error(std::string(what) + ": open " + path + ": " + why);
}

}  // namespace

goi::Result<EngineHost> parse_docker_host(std::string_view s) {
    auto bad = [&] { return goi::Error("unable to parse docker host `" + std::string(s) + "`"); };
    auto sep = s.find("://");
    if (sep == std::string_view::npos || sep + 3 == s.size()) return bad();
    std::string_view proto = s.substr(0, sep);
    std::string_view addr = s.substr(sep + 3);
    EngineHost h;
    h.text = std::string(s);
    if (proto == "unix") {
        h.proto = EngineHost::Proto::Unix;
        h.socket = std::string(addr);
        return h;
    }
    if (proto == "tcp") {
        h.proto = EngineHost::Proto::Tcp;
        // Without a slash, find gives npos and substr takes the whole address. With
        // "engine.example:2375/proxy/docker/", the authority ends before the first slash and the
        // base path becomes "/proxy/docker"; a lone "/" becomes "".
        auto slash = addr.find('/');
        h.authority = std::string(addr.substr(0, slash));
        if (slash != std::string_view::npos) h.base_path = std::string(addr.substr(slash));
        while (!h.base_path.empty() && h.base_path.back() == '/') h.base_path.pop_back();
        if (h.authority.empty()) return bad();
        return h;
    }
    return goi::Error("protocol not available: " + std::string(proto) + " (docker host `" +
                      std::string(s) + "`)");
}

goi::Result<ApiVersion> parse_api_version(std::string_view s) {
    ApiVersion v;
    // Splits at the first dot, so "1.41.2" leaves "41.2" as the minor part and fails on its second
    // dot.
    auto dot = s.find('.');
    if (dot == std::string_view::npos || !parse_uint(s.substr(0, dot), v.major) ||
        !parse_uint(s.substr(dot + 1), v.minor))
        return goi::Error("version must be of the form <major>.<minor> with decimal numbers");
    return v;
}

goi::Result<std::optional<ApiVersion>> parse_api_version_env(std::string_view s) {
    std::string_view t = trim(s);
    std::string_view val = t;
    // Only one "v" goes, so "vv1.41" still fails. The error below quotes t, which keeps the prefix
    // the user typed.
    if (!val.empty() && val.front() == 'v') val.remove_prefix(1);
    if (val.empty()) return std::optional<ApiVersion>{};
    auto v = parse_api_version(val);
    if (!v)
        return goi::Error("invalid API version (" + std::string(t) + "): " + v.error().message());
    return std::optional<ApiVersion>{v.value()};
}

ApiVersion negotiated_version(const ApiVersion& current, const std::optional<std::string>& header) {
    if (!header) return current;
    // No "v" is dropped here, unlike for the environment value: a header of "v1.47" does not parse
    // and leaves current in place.
    auto v = parse_api_version(trim(*header));
    if (!v) return current;
    ApiVersion max = GOI_MUST(parse_api_version(kMaxApiVersion));
    ApiVersion min = GOI_MUST(parse_api_version(kMinApiVersion));
    // The cap is applied before the floor: 1.60 becomes 1.53, while 1.41 passes the cap, falls
    // below 1.44 and leaves current unchanged. current itself is not clamped.
    ApiVersion adopted = v.value() > max ? max : v.value();
    if (adopted < min) return current;
    return adopted;
}

// Works through host, version and certificates in that order and returns the first failure, so a
// bad host hides a bad version. A variable set to an empty string counts as unset for all three.
goi::Result<EngineEnv> engine_env(const Getenv& getenv) {
    EngineEnv env;
    const char* host = getenv("DOCKER_HOST");
    env.host = GOI_TRY(parse_docker_host(host && *host ? host : kDefaultDockerHost));
    if (const char* v = getenv("DOCKER_API_VERSION"); v && *v)
        env.api_version = GOI_TRY(parse_api_version_env(v));
    if (const char* c = getenv("DOCKER_CERT_PATH"); c && *c) {
        env.cert_path = c;
        // The CA certificate is checked first, then the certificate and its key, which share one
        // error prefix. Only the path in the message tells those two apart.
        GOI_TRY(check_readable(env.cert_path + "/ca.pem", "could not read CA certificate"));
        GOI_TRY(check_readable(env.cert_path + "/cert.pem", "could not load X509 key pair"));
        GOI_TRY(check_readable(env.cert_path + "/key.pem", "could not load X509 key pair"));
    }
    return env;
}

}  // namespace corvane::tools::docker
