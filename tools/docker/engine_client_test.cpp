// The engine client against the private engine: version negotiation, TLS
// with verification, error wording and connection errors.
#include "tools/docker/engine_client.h"

#include <gtest/gtest.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tools/docker/docker_containers.h"
#include "tools/docker/docker_images.h"
#include "tools/docker/test_support.h"

namespace corvane::tools::docker {
namespace {

namespace fs = std::filesystem;

// The tests steer the client through DOCKER_* variables of the process environment, which is read
// when a client is opened. A change made with setenv therefore affects only clients opened after
// it.
class EngineClientTest : public ::testing::Test {
  protected:
    void SetUp() override { test::use_test_engine(); }
    test::EnvGuard m_env;
};

std::string read_file(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The port of a tcp://host:port address.
std::string port_of(const std::string& host) { return host.substr(host.rfind(':') + 1); }

// The engine here supports at most 1.41, yet an unfixed client is expected to stay at 1.53 and
// pass on the engine's refusal rather than step down to the lower version.
TEST_F(EngineClientTest, WithoutFixedVersionTheClientKeeps153) {
    ::unsetenv("DOCKER_API_VERSION");
    auto list = container_list(new_docker());
    ASSERT_FALSE(list.ok());
    EXPECT_EQ(list.error().message(),
              "Error response from daemon: client version 1.53 is too new. Maximum supported API "
              "version is 1.41");
    // Opens a client directly because version() must be looked at after the request, when
    // negotiation has taken place.
    auto client = EngineClient::open().value();
    auto body = client->call(Request{"GET", "/info"});
    ASSERT_FALSE(body.ok());
    EXPECT_EQ(client->version(), "1.53");

    ::setenv("DOCKER_API_VERSION", "v1.41", 1);
    // A leading "v" in the variable is accepted, and the fixed version makes the same engine
    // answer successfully.
    auto fixed = EngineClient::open().value();
    auto info = fixed->call(Request{"GET", "/version"});
    ASSERT_TRUE(info.ok()) << info.error().message();
    EXPECT_NE(info.value().find("\"ApiVersion\":\"1.41\""), std::string::npos);

    ::setenv("DOCKER_API_VERSION", "one", 1);
    // A malformed version is a configuration error, so it surfaces as its own text without the
    // "Error response from daemon" prefix.
    EXPECT_EQ(container_list(new_docker()).error().message(),
              "invalid API version (one): version must be of the form <major>.<minor> with decimal "
              "numbers");
}

TEST_F(EngineClientTest, ErrorAnswersAndConnectionErrors) {
    auto client = EngineClient::open().value();
    // The expected text is the engine's message after start() has put its prefix before it.
    auto missing = client->call(Request{"GET", "/nosuch/endpoint"});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message(), "Error response from daemon: page not found");

    ::setenv("DOCKER_HOST", "unix:///nonexistent/docker.sock", 1);
    // A missing socket must give the friendly connection wording, which repeats the configured
    // host, rather than libcurl's text.
    auto down = container_list(new_docker());
    ASSERT_FALSE(down.ok());
    EXPECT_EQ(down.error().message(),
              "Cannot connect to the Docker daemon at unix:///nonexistent/docker.sock. Is the "
              "docker daemon running?");

    ::setenv("DOCKER_HOST", "tcp//nowhere", 1);
    // The conditional avoids calling through a null client; the empty string it would yield fails
    // the comparison.
    EXPECT_EQ(new_docker() ? container_get_by_id(new_docker(), "x").error().message() : "",
              "unable to parse docker host `tcp//nowhere`");
}

TEST_F(EngineClientTest, DeadlineEndsARequestAtOnce) {
    auto client = EngineClient::open().value();
    // The engine holds a next-exit wait on a created container until it runs and stops.
    Container* c = container_new(new_docker(), "");
    // The container is created but never started, so the wait has nothing to report and only the
    // deadline can end the request.
    c->config->Image = go::String::from(test::base_image());
    go::Slice<go::String> cmd;
    append(cmd, go::String::from("true"));
    c->config->Cmd = cmd;
    ASSERT_TRUE(c->create().ok());
    Request wait{"POST", "/containers/" + c->id.str() + "/wait"};
    wait.query = {{"condition", "next-exit"}};
    // 200'000'000 ns is 200 ms. The deadline is fixed before t0 is taken, so the measured time can
    // come out slightly under 200 ms.
    wait.deadline = deadline_after(200'000'000);
    auto t0 = Clock::now();
    auto r = client->call(wait);
    auto took = Clock::now() - t0;
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), "context deadline exceeded");
    // The lower bound shows that the request really waited, with 10 ms of slack. The upper one
    // leaves room for a loaded machine while still catching a request that hangs.
    EXPECT_GE(took, std::chrono::milliseconds(190));
    EXPECT_LT(took, std::chrono::seconds(3));
    // Removes the container so that it does not linger in the engine for other tests.
    ASSERT_TRUE(c->remove().ok());
}

TEST(Deadline, HugeTimeoutsSaturate) {
    // INT64_MAX nanoseconds added to a clock already past its epoch would overflow, so no deadline
    // is the expected result.
    EXPECT_FALSE(deadline_after(INT64_MAX).has_value());
    auto d = deadline_after(1'000'000'000);
    ASSERT_TRUE(d.has_value());
    EXPECT_GT(*d, Clock::now());
    // A negative timeout is a deadline five nanoseconds in the past, not a missing one: the
    // request must fail instead of waiting without limit.
    Deadline past = deadline_after(-5);
    ASSERT_TRUE(past.has_value());
    EXPECT_LE(*past, Clock::now());
}

// Goes from failure to success and back: no TLS, proper certificates by address and by name, a
// base path, a foreign CA, and lastly a missing key. Each step changes the environment left by the
// one before, so their order matters.
TEST_F(EngineClientTest, MutualTlsVerifiesTheEngine) {
    std::string tls_host = corvane::testing::service_env("DOCKER_TLS_HOST");
    std::string certs = corvane::testing::service_env("DOCKER_TLS_CERT_PATH");
    ::setenv("DOCKER_HOST", tls_host.c_str(), 1);

    // Plain HTTP to the TLS port is refused by the engine.
    auto plain = container_list(new_docker());
    ASSERT_FALSE(plain.ok());
    // The engine answers this in HTTP, so the failure takes the error-answer path and not the
    // connection-error path.
    EXPECT_EQ(plain.error().message(),
              "Error response from daemon: Client sent an HTTP request to an HTTPS server.");

    ::setenv("DOCKER_CERT_PATH", certs.c_str(), 1);
    auto list = test::list_settled(new_docker());
    ASSERT_TRUE(list.ok()) << list.error().message();
    // The same port reached by name: the certificate has to be valid for localhost as well as for
    // the numeric address.
    std::string by_name = "tcp://localhost:" + port_of(tls_host);
    ::setenv("DOCKER_HOST", by_name.c_str(), 1);
    ASSERT_TRUE(test::list_settled(new_docker()).ok());
    // A base path prefixes every request (the engine itself serves none).
    std::string based = tls_host + "/engine/base";
    ::setenv("DOCKER_HOST", based.c_str(), 1);
    auto client = EngineClient::open().value();
    // "/version" succeeds without a base path, so "page not found" shows that the prefix was
    // really sent.
    auto under_base = client->call(Request{"GET", "/version"});
    ASSERT_FALSE(under_base.ok());
    EXPECT_EQ(under_base.error().message(), "Error response from daemon: page not found");

    // An engine certificate from another CA is refused; the error names the
    // address and holds nothing of the key.
    fs::path other = fs::temp_directory_path() / test::unique_name("ca");
    fs::create_directories(other);
    // Creates an unrelated self-signed CA that is valid for one day. Output is discarded, so the
    // exit status is the only sign of failure.
    std::string cmd =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=other "
        "-days 1 -keyout " +
        (other / "ca.key").string() + " -out " + (other / "ca.pem").string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // The client's own certificate and key remain the proper ones, which leaves the wrong CA as
    // the sole reason for the refusal.
    fs::copy_file(fs::path(certs) / "cert.pem", other / "cert.pem");
    fs::copy_file(fs::path(certs) / "key.pem", other / "key.pem");
    ::setenv("DOCKER_HOST", tls_host.c_str(), 1);
    ::setenv("DOCKER_CERT_PATH", other.c_str(), 1);
    auto untrusted = container_list(new_docker());
    ASSERT_FALSE(untrusted.ok());
    std::string msg = untrusted.error().message();
    // Only the beginning is compared in full, as the reason after it is worded by the TLS library.
    // "error during connect" is right because no status line had arrived.
    EXPECT_TRUE(msg.starts_with("error during connect: GET \"https://127.0.0.1:" +
                                port_of(tls_host) + "/v1.41/containers/json?all=1\": "))
        << msg;
    EXPECT_NE(msg.find("certificate"), std::string::npos) << msg;
    std::string key = read_file(fs::path(certs) / "key.pem");
    // Looks for 20 characters from offset 30 of the key file. If the file opens with "-----BEGIN
    // PRIVATE KEY-----", 27 characters and a newline, the slice lies within the encoded key.
    // substr throws if the file is shorter than 30 characters.
    EXPECT_EQ(msg.find(key.substr(30, 20)), std::string::npos);

    // Unreadable TLS files fail before any request.
    fs::remove(other / "key.pem");
    // The CA and certificate files are still in place, so the error must name the key file that
    // was removed.
    EXPECT_EQ(container_list(new_docker()).error().message(),
              "could not load X509 key pair: open " + (other / "key.pem").string() +
                  ": no such file or directory");
    fs::remove_all(other);
}

// Needs a name that leads to the engine but is missing from its certificate, so that the chain is
// fine and only the host name check can fail.
TEST_F(EngineClientTest, TlsChecksTheEngineHostName) {
    // The machine's own host name resolving to loopback is not a name the
    // engine's certificate carries.
    char name[256] = {};
    // One byte less than the zeroed buffer is offered, so the name is terminated even if it gets
    // truncated.
    ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
    addrinfo hints{}, *res = nullptr;
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid. Only the
    // first result is examined.
    hints.ai_family = AF_INET;
    bool loopback =
        ::getaddrinfo(name, nullptr, &hints, &res) == 0 && res &&
        reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr == htonl(INADDR_LOOPBACK);
    if (res) ::freeaddrinfo(res);
    // "localhost" is excluded because the certificate does cover it, as the previous test relies
    // on.
    if (!loopback || std::string(name) == "localhost")
        GTEST_SKIP() << "host name does not resolve to 127.0.0.1";
    std::string host = "tcp://" + std::string(name) + ":" +
                       port_of(corvane::testing::service_env("DOCKER_TLS_HOST"));
    ::setenv("DOCKER_HOST", host.c_str(), 1);
    ::setenv("DOCKER_CERT_PATH", corvane::testing::service_env("DOCKER_TLS_CERT_PATH").c_str(), 1);
    auto r = container_list(new_docker());
    ASSERT_FALSE(r.ok());
    // Looks for the host name alone, since the rest of the wording depends on the TLS library.
    EXPECT_NE(r.error().message().find(name), std::string::npos) << r.error().message();
}

TEST_F(EngineClientTest, RegistryCredentialStaysOutOfErrors) {
    Image* img = docker_image(new_docker());
    const std::string secret = "eyO0i5KdkmLpRSN2WiFwEKPkGHBbe20fJCG2LtOdZ9CwmO16XZt2OXL2";
    img->Auth(go::String::from(secret));
    // The reference names a loopback registry at port 9, where the push is expected to fail.
    // Tagging a local image first gives the push something to send.
    std::string ref = "127.0.0.1:9/" + test::unique_name("nowhere") + ":v1";
    ASSERT_TRUE(img->tag(test::base_image(), ref).ok());
    auto st = img->push(ref, nullptr);
    ASSERT_FALSE(st.ok());
    // The error must still say which registry failed, but it must not repeat the credential.
    EXPECT_EQ(st.error().message().find(secret), std::string::npos);
    EXPECT_NE(st.error().message().find("127.0.0.1:9"), std::string::npos) << st.error().message();
    // Put into a request header as it stands, this value would end the line and add "X-Other: 1"
    // as a header of its own. The push is expected to reject it with a message that does not quote
    // it.
    img->Auth(go::String::from("abc\r\nX-Other: 1"));
    auto injected = img->push(ref, nullptr);
    ASSERT_FALSE(injected.ok());
    EXPECT_EQ(injected.error().message(),
              "invalid registry auth value: it contains a line break or NUL");
    // Drops the extra tag made above, leaving the engine's images as the test found them.
    ASSERT_TRUE(img->remove(ref).ok());
}

}  // namespace
}  // namespace corvane::tools::docker
