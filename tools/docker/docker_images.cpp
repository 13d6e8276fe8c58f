// Image operations: build (streamed tar context), tag, push, pull, remove,
// and the shared handling of their progress streams.
#include "tools/docker/docker_images.h"

#include "tools/docker/build_context.h"
#include "tools/docker/engine_client.h"
#include "tools/docker/go_quote.h"
#include "tools/docker/progress.h"
#include "tools/docker/reference.h"
#include "tools/docker/url.h"

namespace corvane::tools::docker {

namespace {

// base64url of the JSON literal null: no registry credentials for builds.
constexpr const char* kNullRegistryConfig = "bnVsbA==";

// Renders the answer's progress stream to the sink, or reads it to its end
// when there is none; either way an errorDetail in it is the result.
goi::Status handle_progress(EngineClient& client, Writer* sink) {
    ByteSource src = [&](char* buf, std::size_t n) { return client.read(buf, n); };
    if (!sink) return drain_progress(src);
    RenderOptions opt;
    opt.terminal = is_terminal(*sink);
    opt.width = terminal_width(*sink);
    return render_progress(src, *sink, opt);
}

// The X-Registry-Auth header for a non-empty credential. A value that could
// end the header line is refused (without echoing it).
goi::Status add_auth_header(Request& req, const go::String& auth) {
    if (auth.len == 0) return {};
    for (char c : auth.view())
        if (c == '\r' || c == '\n' || c == '\0')
            return goi::Error("invalid registry auth value: it contains a line break or NUL");
    req.headers.push_back("X-Registry-Auth: " + auth.str());
    return {};
}

}  // namespace

Image* docker_image(Docker* d) {
    auto* img = make_zero<Image>();
    img->docker = d;
    return img;
}

goi::Status Image::build(std::string_view tag, std::string_view path, std::string_view dockerfile,
                         Writer* sink) {
    auto client = GOI_TRY(EngineClient::open());
    auto context = GOI_TRY(BuildContext::start(std::string(path)));
    Request req{"POST", "/build"};
    req.query = {{"t", std::string(tag)}};
    if (!dockerfile.empty()) req.query.emplace_back("dockerfile", std::string(dockerfile));
    req.headers = {"Content-Type: application/x-tar",
                   std::string("X-Registry-Config: ") + kNullRegistryConfig};
    req.body_reader = [&](char* buf, std::size_t n) { return context->read(buf, n); };
    // The transfer ends before the context is closed and its producer
    // joined, so no body callback runs on a closed context.
    struct EndTransfer {
        EngineClient& c;
        ~EndTransfer() { c.finish(); }
    } end{*client};
    GOI_TRY(client->start(req));
    return handle_progress(*client, sink);
}

goi::Status Image::tag(std::string_view source, std::string_view target) {
    auto client = GOI_TRY(EngineClient::open());
    if (auto st = parse_any_reference(source); !st)
        return goi::Error("error parsing reference: " + go_quote(source) +
                          " is not a valid repository/tag: " + st.error().message());
    auto ref = parse_normalized_named(target);
    if (!ref)
        return goi::Error("error parsing reference: " + go_quote(target) +
                          " is not a valid repository/tag: " + ref.error().message());
    if (!ref.value().digest.empty())
        return goi::Error("refusing to create a tag with a digest reference");
    Request req{"POST", "/images/" + escape_image_path(source) + "/tag"};
    req.query = {{"repo", ref.value().name()}, {"tag", ref.value().tag_or_latest()}};
    GOI_TRY(client->call(req));
    return {};
}

goi::Status Image::push(std::string_view image, Writer* sink) {
    auto client = GOI_TRY(EngineClient::open());
    ImageReference ref = GOI_TRY(parse_normalized_named(image));
    if (!ref.digest.empty()) return goi::Error("cannot push a digest reference");
    Request req{"POST", "/images/" + escape_image_path(ref.name()) + "/push"};
    req.query = {{"tag", ref.tag_or_latest()}};
    GOI_TRY(add_auth_header(req, auth));
    GOI_TRY(client->start(req));
    return handle_progress(*client, sink);
}

goi::Status Image::remove(std::string_view image) {
    auto client = GOI_TRY(EngineClient::open());
    Request req{"DELETE", "/images/" + escape_image_path(image)};
    req.query = {{"noprune", "1"}};
    GOI_TRY(client->call(req));
    return {};
}

goi::Status Image::pull(std::string_view image, std::int64_t timeout_ns, Writer* sink) {
    auto client = GOI_TRY(EngineClient::open());
    Deadline deadline = deadline_after(timeout_ns);
    if (timeout_ns <= 0) return goi::Error(kDeadlineExceeded);
    ImageReference ref = GOI_TRY(parse_normalized_named(image));
    Request req{"POST", "/images/create"};
    req.query = {{"fromImage", ref.name()},
                 {"tag", ref.digest.empty() ? ref.tag_or_latest() : ref.digest}};
    req.deadline = deadline;
    GOI_TRY(add_auth_header(req, auth));
    GOI_TRY(client->start(req));
    return handle_progress(*client, sink);
}

}  // namespace corvane::tools::docker
