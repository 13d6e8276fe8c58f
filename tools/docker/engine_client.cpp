// The engine client on libcurl's multi interface: every transfer is driven
// by pump(), which also enforces the request's deadline, so a streaming
// answer is read piece by piece on the calling thread.
#include "tools/docker/engine_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>

namespace corvane::tools::docker {

namespace {

// Guards curl_global_init, so that however many clients are opened, from whatever threads, the
// library is set up once per process. It is not torn down again here.
std::once_flag g_curl_once;

std::string lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values, so a char above 127 has to pass through
    // unsigned char first.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string trim(std::string_view s) {
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

// The largest error body read to word an error answer.
constexpr std::size_t kMaxErrorBody = 1 << 20;

}  // namespace

Deadline deadline_after(std::int64_t timeout_ns) {
    // One reading of the clock serves both the range check and the sum. A negative timeout passes
    // the check and gives a time point already gone by, which begin() turns into an error before
    // anything is sent.
    auto now = Clock::now();
    // A timeout past the clock's range is no deadline, not an overflow.
    if (timeout_ns > 0 && std::chrono::nanoseconds(timeout_ns) > Clock::time_point::max() - now)
        return std::nullopt;
    return now + std::chrono::nanoseconds(timeout_ns);
}

// Owns the libcurl handles of one client. The easy handle is reused for each request, while the
// multi handle keeps the connections between them. `attached` records whether the easy handle is
// currently inside the multi handle.
struct EngineClient::Curl {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    bool attached = false;
    char errbuf[CURL_ERROR_SIZE] = {};

    Curl() {
        multi = curl_multi_init();
        easy = curl_easy_init();
    }
    ~Curl() {
        // The order matters: the easy handle must leave the multi handle before either is cleaned
        // up, and the header list must not be freed while a transfer may still use it.
        detach();
        if (headers) curl_slist_free_all(headers);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);  // closes the client's connections
    }
    void detach() {
        if (attached) {
            curl_multi_remove_handle(multi, easy);
            attached = false;
        }
    }
};

// libcurl callbacks; they never throw (exceptions must not cross curl).
struct CurlCallbacks {
    static size_t on_header(char* data, size_t size, size_t n, void* self_) noexcept {
        auto* self = static_cast<EngineClient*>(self_);
        std::string_view line(data, size * n);
        // Each status line starts a new answer, so headers gathered from an earlier interim one
        // are dropped. For "HTTP/1.1 200 OK" the space is at 8 and the three characters from 9
        // give 200.
        if (line.starts_with("HTTP/")) {
            auto sp = line.find(' ');
            self->m_status = sp == std::string_view::npos
                                 ? 0
                                 : std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
            self->m_headers.clear();
        } else if (line == "\r\n" || line == "\n") {
            // The blank line ends a header block, but a 1xx block is only interim: begin() has to
            // go on waiting for the final status.
            if (self->m_status >= 200) self->m_headers_done = true;
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            try {
                self->m_headers.emplace_back(lower(line.substr(0, colon)),
                                             trim(line.substr(colon + 1)));
            } catch (...) {
                // Returning fewer bytes than were delivered is how a callback tells libcurl to
                // fail the transfer.
                return 0;
            }
        }
        return size * n;
    }
    static size_t on_write(char* data, size_t size, size_t n, void* self_) noexcept {
        auto* self = static_cast<EngineClient*>(self_);
        try {
            // Storage is reclaimed only when read() has consumed everything; otherwise new bytes
            // go after the unread ones and m_buf_off stays valid.
            if (self->m_buf_off == self->m_buf.size()) {
                self->m_buf.clear();
                self->m_buf_off = 0;
            }
            self->m_buf.append(data, size * n);
        } catch (...) {
            return 0;
        }
        self->m_headers_done = true;
        return size * n;
    }
    static size_t on_read(char* buf, size_t size, size_t n, void* self_) noexcept {
        auto* self = static_cast<EngineClient*>(self_);
        try {
            auto r = self->m_body_reader(buf, size * n);
            if (!r) {
                // libcurl would report only that a callback aborted, so the reader's own error is
                // kept here and pump() returns it in preference to the curl code.
                self->m_body_error = r.error();
                return CURL_READFUNC_ABORT;
            }
            return r.value();
        } catch (...) {
            self->m_body_error = goi::Error("request body failed");
            return CURL_READFUNC_ABORT;
        }
    }
};

goi::Result<std::unique_ptr<EngineClient>> EngineClient::open() {
    auto env = GOI_TRY(engine_env([](const char* k) { return std::getenv(k); }));
    return open(env);
}

goi::Result<std::unique_ptr<EngineClient>> EngineClient::open(const EngineEnv& env) {
    std::call_once(g_curl_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // The constructor is private, which rules out std::make_unique. Global setup comes first
    // because the constructor already creates curl handles.
    std::unique_ptr<EngineClient> c(new EngineClient(env));
    if (!c->m_curl->multi || !c->m_curl->easy) return goi::Error("cannot create an HTTP client");
    return c;
}

EngineClient::EngineClient(EngineEnv env)
    : m_env(std::move(env)), m_curl(std::make_unique<Curl>()) {
    m_version =
        m_env.api_version ? *m_env.api_version : GOI_MUST(parse_api_version(kMaxApiVersion));
    // With a version fixed by the environment no ping is ever sent; otherwise the maximum stands
    // until negotiate() has run.
    m_negotiated = m_env.api_version.has_value();
}

// Defined here rather than in the header because destroying the unique_ptr needs the complete Curl
// type.
EngineClient::~EngineClient() = default;

std::optional<std::string> EngineClient::header(std::string_view name) const {
    std::string key = lower(name);
    for (auto& [k, v] : m_headers)
        if (k == key) return v;
    return std::nullopt;
}

std::string EngineClient::url_for(const Request& r, bool versioned) const {
    std::string url = m_env.cert_path.empty() ? "http://" : "https://";
    if (m_env.host.proto == EngineHost::Proto::Unix) {
        url += "docker";
    } else {
        url += m_env.host.authority;
        url += m_env.host.base_path;
    }
    if (versioned) url += "/v" + m_version.str();
    url += r.path;
    if (!r.query.empty()) url += "?" + encode_query(r.query);
    return url;
}

goi::Error EngineClient::transfer_error(int code) const {
    if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST)
        return goi::Error("Cannot connect to the Docker daemon at " + m_env.host.text +
                          ". Is the docker daemon running?");
    // The error buffer holds the more specific text when libcurl filled it in; begin() empties it
    // so that no text from an earlier request shows up.
    std::string why =
        m_curl->errbuf[0] ? m_curl->errbuf : curl_easy_strerror(static_cast<CURLcode>(code));
    // Once the answer has begun, the failure is one of reading it.
    const char* what = m_status ? "error reading the engine's answer: " : "error during connect: ";
    return goi::Error(what + m_method + " \"" + m_url + "\": " + why);
}

void EngineClient::finish() {
    m_curl->detach();
    // Marking the transfer done makes a later read() return 0 instead of waiting on a detached
    // handle. The status and headers stay readable until the next begin().
    m_done = true;
    m_buf.clear();
    m_buf_off = 0;
}

// Resets all per-transfer state, configures the easy handle and pumps until the final headers are
// in. The body may already be partly or wholly buffered by then. Any transfer still open is
// dropped first, since the handle cannot be reconfigured for a new request while attached.
goi::Status EngineClient::begin(const Request& r, bool versioned) {
    finish();
    CURL* e = m_curl->easy;
    curl_easy_reset(e);
    if (m_curl->headers) {
        curl_slist_free_all(m_curl->headers);
        m_curl->headers = nullptr;
    }
    m_status = 0;
    m_headers.clear();
    m_headers_done = false;
    m_done = false;
    m_result = CURLE_OK;
    m_body_error.reset();
    m_deadline = r.deadline;
    m_method = r.method;
    m_url = url_for(r, versioned);
    m_curl->errbuf[0] = 0;

    curl_easy_setopt(e, CURLOPT_URL, m_url.c_str());
    // Keeps libcurl from folding "." and ".." segments itself, so the engine receives the path as
    // the caller wrote it.
    curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
    // Stops libcurl from using signals for timeouts, which would be process-wide and unsuitable in
    // a threaded program.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, m_curl->errbuf);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &CurlCallbacks::on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlCallbacks::on_write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    if (m_env.host.proto == EngineHost::Proto::Unix)
        curl_easy_setopt(e, CURLOPT_UNIX_SOCKET_PATH, m_env.host.socket.c_str());
    if (!m_env.cert_path.empty()) {
        // Passing temporaries is fine here: libcurl copies string options. CURLOPT_POSTFIELDS is
        // the exception, see the body below.
        curl_easy_setopt(e, CURLOPT_CAINFO, (m_env.cert_path + "/ca.pem").c_str());
        curl_easy_setopt(e, CURLOPT_SSLCERT, (m_env.cert_path + "/cert.pem").c_str());
        curl_easy_setopt(e, CURLOPT_SSLKEY, (m_env.cert_path + "/key.pem").c_str());
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        // The value 2 demands that the certificate match the host name in the URL, in addition to
        // the chain check above.
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    }

    curl_slist* h = nullptr;
    for (auto& line : r.headers) h = curl_slist_append(h, line.c_str());
    if (r.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (r.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
        // Sets only the verb on the request line. The upload option below would otherwise send
        // PUT, and the post options would send POST even for another method.
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        if (r.body_reader) {
            m_body_reader = r.body_reader;
            curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(e, CURLOPT_READFUNCTION, &CurlCallbacks::on_read);
            curl_easy_setopt(e, CURLOPT_READDATA, this);
            h = curl_slist_append(h, "Transfer-Encoding: chunked");
        } else if (r.body) {
            // libcurl keeps just the pointer given as CURLOPT_POSTFIELDS, so the bytes are copied
            // into a member that lives as long as the transfer, independent of the caller's
            // Request.
            m_body = *r.body;
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, m_body.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(m_body.size()));
        } else if (r.method == "POST") {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // An explicit empty body yields a length of zero; with no post data set, libcurl would
            // try to obtain the body from its read callback.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, 0L);
        }
    }
    // No "Expect: 100-continue" round trip; the engine answers at once.
    h = curl_slist_append(h, "Expect:");
    // The list is kept because libcurl does not copy it; it is freed at the next begin() or with
    // the client.
    m_curl->headers = h;
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, h);

    if (m_deadline && Clock::now() >= *m_deadline) return goi::Error(kDeadlineExceeded);
    curl_multi_add_handle(m_curl->multi, e);
    m_curl->attached = true;
    return pump([this] { return m_headers_done; });
}

// Drives the transfer until enough() holds or it ends, and is the one place where network work
// happens. A transfer that ends in failure is reported even if enough() has become true in the
// same round. On a deadline or a multi error the transfer is finished and its buffered bytes are
// dropped.
goi::Status EngineClient::pump(const std::function<bool()>& enough) {
    while (!enough() && !m_done) {
        int running = 0;
        CURLMcode mc = curl_multi_perform(m_curl->multi, &running);
        if (mc != CURLM_OK) {
            finish();
            return goi::Error(std::string("error during connect: ") + curl_multi_strerror(mc));
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m_curl->multi, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == m_curl->easy) {
                // The result must be copied before detach(), because removing the easy handle
                // invalidates the message.
                m_result = msg->data.result;
                m_curl->detach();
                m_done = true;
            }
        }
        if (m_done) {
            if (m_body_error) return *m_body_error;
            if (m_result != CURLE_OK) return transfer_error(m_result);
            m_headers_done = true;
            break;
        }
        // Checked again because the perform call may just have delivered what was wanted; polling
        // now could delay the caller by up to a second.
        if (enough()) break;
        int wait_ms = 1000;
        if (m_deadline) {
            auto left_ns = *m_deadline - Clock::now();
            if (left_ns <= Clock::duration::zero()) {
                finish();
                return goi::Error(kDeadlineExceeded);
            }
            // The cast rounds down, so one is added: with 0.4 ms left the wait is 1 ms, not a busy
            // loop of zero waits. Capping at 1000 before the narrowing keeps distant deadlines
            // within int.
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left_ns).count() + 1;
            wait_ms = static_cast<int>(std::min<long long>(ms, 1000));
        }
        curl_multi_poll(m_curl->multi, nullptr, 0, wait_ms, nullptr);
    }
    return {};
}

// Failure is not reported: the version then stays as it was and the caller's request brings out
// the real error. Setting the flag first means one attempt per client, successful or not.
void EngineClient::negotiate(const Deadline& deadline) {
    m_negotiated = true;
    Request ping{"HEAD", "/_ping"};
    ping.deadline = deadline;
    auto st = begin(ping, false);
    if (!st || m_status != 200) {
        ping.method = "GET";
        st = begin(ping, false);
        if (st) (void)read_all();
    }
    if (st) m_version = negotiated_version(m_version, header("Api-Version"));
    finish();
}

goi::Status EngineClient::start(const Request& r) {
    // The ping runs under the request's own deadline, so both together must fit into it.
    if (!m_negotiated && !r.unversioned) negotiate(r.deadline);
    GOI_TRY(begin(r, !r.unversioned));
    // The engine folds "." and ".." segments (also escaped ones) by
    // redirecting; the redirect is never followed, and it is not a success:
    // the operation did not happen.
    if (m_status >= 300 && m_status < 400 && m_status != 304) {
        auto where = header("Location").value_or("");
        finish();
        return goi::Error("unexpected redirect from the engine to \"" + where +
                          "\"; the request was not made");
    }
    if (m_status >= 200 && m_status < 400) return {};
    int status = m_status;
    std::string body;
    // The limit is tested before each read, so the body can pass it by almost one buffer. A read
    // that fails ends the loop and the message is made from what has arrived.
    while (body.size() < kMaxErrorBody) {
        char buf[16384];
        auto n = read(buf, sizeof buf);
        if (!n || n.value() == 0) break;
        body.append(buf, n.value());
    }
    finish();
    std::string msg;
    // With exceptions turned off, text that isn't JSON gives a discarded value and is used as the
    // message itself.
    auto j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_discarded() && j.is_object() && j.contains("message") && j["message"].is_string())
        msg = trim(j["message"].get<std::string>());
    else
        msg = trim(body);
    if (msg.empty()) msg = "request returned status " + std::to_string(status);
    return goi::Error("Error response from daemon: " + msg);
}

goi::Result<std::size_t> EngineClient::read(char* buf, std::size_t n) {
    // Waits only when nothing is buffered. With 100 bytes held and n = 40, three calls return 40,
    // 40 and 20 without touching the network, and the fourth pumps. For a nonzero n, 0 therefore
    // means the end of the body.
    if (m_buf_off == m_buf.size() && !m_done)
        GOI_TRY(pump([this] { return m_buf_off < m_buf.size(); }));
    std::size_t avail = m_buf.size() - m_buf_off;
    std::size_t k = std::min(avail, n);
    std::memcpy(buf, m_buf.data() + m_buf_off, k);
    m_buf_off += k;
    return k;
}

goi::Result<std::string> EngineClient::read_all() {
    std::string out;
    // A condition that never holds makes pump() run to the end of the transfer, so the whole
    // remainder sits in memory at once.
    GOI_TRY(pump([] { return false; }));
    // Starts at the read offset, leaving out bytes that read() has already handed over.
    out.assign(m_buf, m_buf_off, std::string::npos);
    m_buf.clear();
    m_buf_off = 0;
    return out;
}

goi::Result<std::string> EngineClient::call(const Request& r) {
    GOI_TRY(start(r));
    // Kept as a Result rather than unwrapped, so that finish() also runs when reading failed.
    auto body = read_all();
    finish();
    return body;
}

}  // namespace corvane::tools::docker
