// The Docker engine client on libcurl: one client per toolbox operation,
// configured from the environment (engine_env.h), speaking HTTP/1.1 over a
// unix socket or TCP, with mutual TLS when DOCKER_CERT_PATH is set.
//
//   auto client = GOI_TRY(EngineClient::open());
//   Request r{"GET", "/containers/json"};
//   r.query = {{"all", "1"}};
//   std::string body = GOI_TRY(client->call(r));
//
// Paths are given without the version prefix; the client sends
// /v<version><path> under the host's base path, the version being the fixed
// DOCKER_API_VERSION or, before the first request, the one adopted from
// HEAD (then GET) /_ping. An answer outside 200-399 becomes "Error response
// from daemon: %w" with the JSON `message` or the body text. A deadline ends
// a request at once with "context deadline exceeded".
//
// A client carries one transfer at a time: start() opens it, read() streams
// the answer body, and the next start() or the destructor ends it. The
// destructor closes every connection; nothing is shared across clients.
// Not thread-safe; request bodies may be produced by another thread through
// Request::body_reader.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interp/base/result.h"
#include "tools/docker/engine_env.h"
#include "tools/docker/url.h"

namespace corvane::tools::docker {

using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;

// The text of a passed deadline, as Go's context package words it.
inline constexpr const char* kDeadlineExceeded = "context deadline exceeded";

// A deadline `timeout_ns` nanoseconds from now.
Deadline deadline_after(std::int64_t timeout_ns);

struct Request {
    std::string method;  // "GET", "POST", "HEAD", "DELETE"
    std::string path;    // already escaped, without the version prefix
    Query query;
    std::vector<std::string> headers;  // "Name: value"
    std::optional<std::string> body;   // sent with Content-Length
    // Streams the body (chunked) when set: fills buf with up to n bytes and
    // returns how many; 0 ends the body; an error aborts the request.
    std::function<goi::Result<std::size_t>(char* buf, std::size_t n)> body_reader;
    Deadline deadline;
    bool unversioned = false;  // /_ping is sent without the version prefix
};

class EngineClient {
  public:
    // A client configured from the process environment; fails with the
    // configuration error before any request.
    static goi::Result<std::unique_ptr<EngineClient>> open();
    static goi::Result<std::unique_ptr<EngineClient>> open(const EngineEnv& env);
    ~EngineClient();
    EngineClient(const EngineClient&) = delete;
    EngineClient& operator=(const EngineClient&) = delete;

    // Sends r and waits for the answer's status line and headers. A status
    // outside 200-399 reads the body and fails with the daemon's message.
    goi::Status start(const Request& r);
    int status() const { return m_status; }
    // The value of an answer header (case-insensitive name), if present.
    std::optional<std::string> header(std::string_view name) const;

    // Reads up to n bytes of the current answer's body; 0 at its end. Fails
    // on a broken connection or the request's deadline.
    goi::Result<std::size_t> read(char* buf, std::size_t n);
    // The rest of the current answer's body.
    goi::Result<std::string> read_all();
    // Ends the current transfer without reading further.
    void finish();

    // start() then read_all().
    goi::Result<std::string> call(const Request& r);

    // The API version requests are sent with (after negotiation, if any).
    std::string version() const { return m_version.str(); }
    const EngineEnv& env() const { return m_env; }

  private:
    explicit EngineClient(EngineEnv env);
    struct Curl;

    goi::Status begin(const Request& r, bool versioned);
    goi::Status pump(const std::function<bool()>& enough);
    void negotiate(const Deadline& deadline);
    std::string url_for(const Request& r, bool versioned) const;
    goi::Error transfer_error(int code) const;

    EngineEnv m_env;
    ApiVersion m_version;
    bool m_negotiated = false;
    std::unique_ptr<Curl> m_curl;
    int m_status = 0;
    std::vector<std::pair<std::string, std::string>> m_headers;
    bool m_headers_done = false;
    bool m_done = false;
    int m_result = 0;  // CURLcode of a finished transfer
    std::string m_buf;
    std::size_t m_buf_off = 0;
    Deadline m_deadline;
    std::string m_method;
    std::string m_url;
    std::optional<goi::Error> m_body_error;
    std::function<goi::Result<std::size_t>(char*, std::size_t)> m_body_reader;
    std::string m_body;
    friend struct CurlCallbacks;
};

}  // namespace corvane::tools::docker
