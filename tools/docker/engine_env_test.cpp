// DOCKER_HOST, DOCKER_API_VERSION, DOCKER_CERT_PATH and version adoption;
// request encoding.
#include "tools/docker/engine_env.h"

#include <gtest/gtest.h>

#include <map>

#include "tools/docker/url.h"

namespace corvane::tools::docker {
namespace {

// Covers the split into socket, authority and base path, including the removal of a trailing slash
// from the base path.
TEST(DockerHost, ParsesUnixAndTcpWithBasePath) {
    auto u = parse_docker_host("unix:///var/run/docker.sock").value();
    EXPECT_EQ(u.proto, EngineHost::Proto::Unix);
    EXPECT_EQ(u.socket, "/var/run/docker.sock");
    auto t = parse_docker_host("tcp://127.0.0.1:2376").value();
    EXPECT_EQ(t.proto, EngineHost::Proto::Tcp);
    EXPECT_EQ(t.authority, "127.0.0.1:2376");
    EXPECT_EQ(t.base_path, "");
    auto b = parse_docker_host("tcp://engine.example:2375/proxy/docker/").value();
    EXPECT_EQ(b.authority, "engine.example:2375");
    EXPECT_EQ(b.base_path, "/proxy/docker");
    // Each input either lacks "://" or has nothing after it; "tcp:/x" has just one slash. The
    // message must repeat the input unchanged, even when it is empty.
    for (const char* bad : {"", "/var/run/docker.sock", "unix://", "tcp://", "tcp:/x"}) {
        auto r = parse_docker_host(bad);
        ASSERT_FALSE(r.ok()) << bad;
        EXPECT_EQ(r.error().message(), std::string("unable to parse docker host `") + bad + "`");
    }
    // An unknown protocol fails through a different message, so only the failure is checked here.
    EXPECT_FALSE(parse_docker_host("ssh://user@host").ok());
}

TEST(ApiVersion, EnvironmentValue) {
    // Blanks have to be trimmed before the "v" is looked for, or the leading space would hide it.
    EXPECT_EQ(parse_api_version_env(" v1.41 ").value()->str(), "1.41");
    EXPECT_EQ(parse_api_version_env("1.53").value()->str(), "1.53");
    // Blank text and a lone "v" are successes holding no value, which differs from the errors
    // below.
    EXPECT_FALSE(parse_api_version_env("  ").value().has_value());
    EXPECT_FALSE(parse_api_version_env("v").value().has_value());
    // These fail for different reasons: no dot, a non-digit minor part, a second "v" and a third
    // component.
    for (const char* bad : {"abc", "1", "1.x", "vv1.41", "1.41.2"}) {
        auto r = parse_api_version_env(bad);
        ASSERT_FALSE(r.ok()) << bad;
        EXPECT_TRUE(
            r.error().message().starts_with(std::string("invalid API version (") + bad + "): "))
            << r.error().message();
    }
}

TEST(ApiVersion, AdoptionCapFloorAndMissingHeader) {
    ApiVersion current = parse_api_version("1.53").value();
    struct Case {
        std::optional<std::string> header;
        const char* want;
    } cases[] = {
        {"1.47", "1.47"},        // adopted
        {"1.44", "1.44"},        // the floor itself
        {"1.60", "1.53"},        // capped
        {"1.41", "1.53"},        // below the floor: kept
        {std::nullopt, "1.53"},  // no header: kept
        {"garbage", "1.53"},     // unparsable: kept
        {" 1.45 ", "1.45"},
    };
    for (auto& c : cases)
        EXPECT_EQ(negotiated_version(current, c.header).str(), c.want) << c.header.value_or("-");
    // The kept version need not be the maximum: a client at 1.45 stays there when the engine
    // offers 1.40, which is below the floor.
    EXPECT_EQ(negotiated_version(parse_api_version("1.45").value(), "1.40").str(), "1.45");
    // Components compare as numbers, so 9 sorts before 10; comparing the text would give the
    // opposite order.
    EXPECT_LT(parse_api_version("1.9").value(), parse_api_version("1.10").value());
}

TEST(EngineEnv, DefaultsAndTlsFiles) {
    std::map<std::string, std::string> vars;
    // Captures vars by reference, so each later edit of the map is seen by the next engine_env
    // call. The returned pointer stays valid only while that map entry is unchanged.
    auto getenv = [&](const char* k) -> const char* {
        auto it = vars.find(k);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
    auto env = engine_env(getenv).value();
    EXPECT_EQ(env.host.socket, "/var/run/docker.sock");
    EXPECT_FALSE(env.api_version.has_value());
    EXPECT_TRUE(env.cert_path.empty());

    vars["DOCKER_API_VERSION"] = "x";
    EXPECT_EQ(engine_env(getenv).error().message(),
              "invalid API version (x): version must be of the form <major>.<minor> with decimal "
              "numbers");
    // Each variable is erased before the next case. A leftover bad version or host would be
    // reported before the certificate files are looked at.
    vars.erase("DOCKER_API_VERSION");
    vars["DOCKER_HOST"] = "nonsense";
    EXPECT_EQ(engine_env(getenv).error().message(), "unable to parse docker host `nonsense`");
    vars.erase("DOCKER_HOST");
    vars["DOCKER_CERT_PATH"] = "/nonexistent-certs";
    // All three files are missing, but the error names ca.pem because it is checked first.
    EXPECT_EQ(
        engine_env(getenv).error().message(),
        "could not read CA certificate: open /nonexistent-certs/ca.pem: no such file or directory");
}

TEST(RequestEncoding, SegmentsImagePathsAndQueries) {
    // A single segment must not contain a separator, so "/" becomes %2F and "../x" cannot reach a
    // parent path. Dots stay as they are.
    EXPECT_EQ(escape_segment("abc123"), "abc123");
    EXPECT_EQ(escape_segment("../x"), "..%2Fx");
    EXPECT_EQ(escape_segment("a b?c#d%e/f"), "a%20b%3Fc%23d%25e%2Ff");
    // Image references keep "/", ":" and "@", which separate registry, repository, tag and digest,
    // while "?", "#", "%" and spaces are still escaped.
    EXPECT_EQ(escape_image_path("127.0.0.1:5000/team/app:v1"), "127.0.0.1:5000/team/app:v1");
    EXPECT_EQ(escape_image_path("app@sha256:ab"), "app@sha256:ab");
    EXPECT_EQ(escape_image_path("a?b#c%d e"), "a%3Fb%23c%25d%20e");
    // The expected text is in key order although "t" is given first. A space becomes "+" here but
    // %20 in paths, and an empty value keeps its "=".
    EXPECT_EQ(encode_query({{"t", "x y&z=1"}, {"dockerfile", "a/b"}, {"tail", ""}}),
              "dockerfile=a%2Fb&t=x+y%26z%3D1&tail=");
    EXPECT_EQ(encode_query({{"filters", R"({"name":{"web":true}})"}}),
              "filters=%7B%22name%22%3A%7B%22web%22%3Atrue%7D%7D");
}

}  // namespace
}  // namespace corvane::tools::docker
