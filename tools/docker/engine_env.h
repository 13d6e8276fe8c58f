// How the engine client is configured from the process environment:
// DOCKER_HOST (endpoint), DOCKER_API_VERSION (fixed API version) and
// DOCKER_CERT_PATH (mutual TLS), and the rule by which a client adopts the
// engine's API version when none is fixed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "interp/base/result.h"

namespace corvane::tools::docker {

// The newest API version the client speaks and the oldest it adopts.
inline constexpr const char* kMaxApiVersion = "1.53";
inline constexpr const char* kMinApiVersion = "1.44";
inline constexpr const char* kDefaultDockerHost = "unix:///var/run/docker.sock";

// A parsed DOCKER_HOST.
struct EngineHost {
    enum class Proto { Unix, Tcp };
    Proto proto = Proto::Unix;
    std::string text;       // DOCKER_HOST as given, for connection errors
    std::string socket;     // unix: the socket path
    std::string authority;  // tcp: host[:port]
    std::string base_path;  // tcp: optional base path ("" or "/prefix")
};

// "unix:///path" or "tcp://host:port[/base]"; anything without "://" or
// with nothing after it fails with "unable to parse docker host `%s`".
goi::Result<EngineHost> parse_docker_host(std::string_view s);

// A major.minor API version.
struct ApiVersion {
    int major = 0;
    int minor = 0;
    std::string str() const { return std::to_string(major) + "." + std::to_string(minor); }
    friend auto operator<=>(const ApiVersion&, const ApiVersion&) = default;
};

// Parses "1.41"; fails with an inner text that explains the form.
goi::Result<ApiVersion> parse_api_version(std::string_view s);

// DOCKER_API_VERSION: blanks trimmed and one leading "v" dropped; empty
// means unset; a bad value fails with "invalid API version (%s): %w".
goi::Result<std::optional<ApiVersion>> parse_api_version_env(std::string_view s);

// The version a client keeps after pinging the engine: the engine's
// Api-Version header capped at the maximum, unless it is missing,
// unparsable or below the minimum, in which case `current` stays.
ApiVersion negotiated_version(const ApiVersion& current, const std::optional<std::string>& header);

// Everything the environment configures.
struct EngineEnv {
    EngineHost host;
    std::optional<ApiVersion> api_version;  // set: fixed, no negotiation
    std::string cert_path;                  // non-empty: TLS with ca.pem, cert.pem, key.pem
};

// Reads DOCKER_HOST, DOCKER_API_VERSION and DOCKER_CERT_PATH through getenv
// (nullptr for an unset variable) and checks the TLS files are readable.
using Getenv = std::function<const char*(const char*)>;
goi::Result<EngineEnv> engine_env(const Getenv& getenv);

}  // namespace corvane::tools::docker
