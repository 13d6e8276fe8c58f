// Container operations against the engine: lookups, create, start, stop,
// wait, state, logs, remove and run.
#include "tools/docker/docker_containers.h"

#include "tools/docker/demux.h"
#include "tools/docker/engine_client.h"
#include "tools/docker/ports.h"
#include "tools/docker/record_types.h"
#include "tools/docker/records_json.h"
#include "tools/docker/url.h"

namespace corvane::tools::docker {

namespace {

// The result is a view into the caller's characters, so it must not outlive them. Blank-only input
// such as "  \t" shrinks to an empty view, which container_ref turns into its error.
std::string_view trim(std::string_view s) {
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

goi::Result<Json> parse_json(const std::string& body) {
    // With exceptions switched off in the third argument, bad input comes back as a discarded
    // value. The check below turns that into an ordinary error that quotes at most 200 bytes of
    // the answer.
    auto j = Json::parse(body, nullptr, false);
    if (j.is_discarded())
        return goi::Error("invalid character in engine answer: " + body.substr(0, 200));
    return j;
}

// GET /containers/{ref}/json on a client of its own.
goi::Result<Json> inspect(std::string_view ref) {
    // The client is opened before the reference is checked, so a bad engine address is reported
    // ahead of an empty reference. The other operations keep the same order.
    auto client = GOI_TRY(EngineClient::open());
    std::string r = GOI_TRY(container_ref(go::String::from(ref)));
    std::string body =
        GOI_TRY(client->call(Request{"GET", "/containers/" + escape_segment(r) + "/json"}));
    return parse_json(body);
}

// The endpoint map is made empty rather than left nil. Looked-up handles use this record too, so
// they do not carry the engine's network settings.
NetworkingConfig* fresh_network() {
    auto* n = make_zero<NetworkingConfig>();
    n->EndpointsConfig = Map<EndpointSettings*>::make(record_types().endpoints);
    return n;
}

// One request on the container's reference, with a client of its own.
goi::Result<std::string> container_call(const go::String& id, const char* method,
                                        const char* suffix, Query query = {}) {
    auto client = GOI_TRY(EngineClient::open());
    std::string r = GOI_TRY(container_ref(id));
    Request req{method, "/containers/" + escape_segment(r) + suffix};
    req.query = std::move(query);
    return client->call(req);
}

// Writes nothing on success. A failed write is dropped so that run can go on to its remaining
// steps.
void write_error_text(Writer& w, const goi::Status& st) {
    if (!st) (void)w.write(st.error().message());
}

}  // namespace

goi::Result<std::string> container_ref(const go::String& id) {
    std::string_view r = trim(id.view());
    if (r.empty()) return goi::Error(kEmptyReference);
    return std::string(r);
}

Docker* new_docker() { return make_zero<Docker>(); }

Container* container_new(Docker* d, std::string_view name) {
    auto* c = make_zero<Container>();
    c->docker = d;
    c->name = go::String::from(name);
    c->config = make_zero<Config>();
    c->config->ExposedPorts = Map<Empty>::make(record_types().port_set);
    c->hostconfig = make_zero<HostConfig>();
    c->network = fresh_network();
    return c;
}

goi::Result<Container*> container_get_by_id(Docker* d, std::string_view id) {
    // An empty id fails here with kEmptyReference before any handle is made; container_get_by_name
    // relies on this to report that nothing matched.
    Json j = GOI_TRY(inspect(id));
    auto* c = make_zero<Container>();
    c->docker = d;
    // The id is kept untrimmed, because container_ref trims it again each time it is used.
    c->id = go::String::from(id);
    std::string name =
        j.contains("Name") && j["Name"].is_string() ? j["Name"].get<std::string>() : "";
    // The engine reports names with a leading slash, so "/web" becomes "web".
    if (name.starts_with("/")) name.erase(0, 1);
    c->name = go::String::from(name);
    c->config = make_zero<Config>();
    c->hostconfig = make_zero<HostConfig>();
    // An absent or non-object section leaves the zero record in place, but a section that fails to
    // convert fails the whole lookup.
    if (auto it = j.find("Config"); it != j.end() && it->is_object())
        GOI_TRY(from_json(*it, *c->config));
    if (auto it = j.find("HostConfig"); it != j.end() && it->is_object())
        GOI_TRY(from_json(*it, *c->hostconfig));
    c->network = fresh_network();
    return c;
}

goi::Result<go::Slice<Container*>> container_list(Docker* d) {
    // The operation's client is released when it returns, after the nested
    // lookups (each of which has its own).
    auto client = GOI_TRY(EngineClient::open());
    Request req{"GET", "/containers/json"};
    req.query = {{"all", "1"}};
    std::string body = GOI_TRY(client->call(req));
    Json list = GOI_TRY(parse_json(body));
    go::Slice<Container*> out;
    // Room for one pointer is allocated and cap says so, while len stays 0.
    out.ptr = static_cast<Container**>(go::alloc(sizeof(Container*)));  // an empty list is not nil
    out.cap = 1;
    if (!list.is_array()) return out;
    for (auto& e : list) {
        std::string id = e.contains("Id") && e["Id"].is_string() ? e["Id"].get<std::string>() : "";
        // One failed inspection ends the whole listing with its error, for example when a
        // container is removed after the list request but before its turn here.
        Container* c = GOI_TRY(container_get_by_id(d, id));
        append(out, c);
    }
    return out;
}

goi::Result<Container*> container_get_by_name(Docker* d, std::string_view name) {
    auto client = GOI_TRY(EngineClient::open());
    Json filters = Json::object();
    filters["name"] = Json::object();
    // For the name web this builds {"name":{"web":true}}.
    filters["name"][std::string(name)] = true;
    Request req{"GET", "/containers/json"};
    req.query = {{"filters", dump(filters)}};
    std::string body = GOI_TRY(client->call(req));
    Json list = GOI_TRY(parse_json(body));
    std::string found;
    if (list.is_array()) {
        for (auto& e : list) {
            auto names = e.find("Names");
            if (names == e.end() || !names->is_array()) continue;
            for (auto& n : *names) {
                if (!n.is_string()) continue;
                std::string_view s = n.get_ref<const std::string&>();
                if (s.starts_with("/")) s.remove_prefix(1);
                // The engine's filter also matches parts of names, so web would bring in web2;
                // only an exact match counts here. The scan does not stop at a match, so a later
                // one would replace an earlier one. Without a match, found stays empty and the
                // lookup below returns the empty-reference error.
                if (s == name && e.contains("Id") && e["Id"].is_string())
                    found = e["Id"].get<std::string>();
            }
        }
    }
    return container_get_by_id(d, found);
}

goi::Status Container::add_port(std::string_view container_port, std::string_view address,
                                std::string_view host_port) {
    if (!hostconfig) hostconfig = make_zero<HostConfig>();
    return docker::add_port(*hostconfig, container_port, address, host_port);
}

goi::Status Container::create() {
    auto client = GOI_TRY(EngineClient::open());
    // Checked before anything is sent, and before the capability lists are rewritten.
    if (!config || config->Image.len == 0) return goi::Error("config.Image or Image is required");
    if (hostconfig) {
        // The normalised lists are stored back into the record, so the caller sees them even if
        // the request then fails. For example, net_admin, CAP_SYS_TIME, NET_ADMIN becomes
        // CAP_NET_ADMIN, CAP_SYS_TIME.
        hostconfig->CapAdd = normalize_capabilities(hostconfig->CapAdd);
        hostconfig->CapDrop = normalize_capabilities(hostconfig->CapDrop);
    }
    Request req{"POST", "/containers/create"};
    // Without a name the parameter is left out and the engine picks one.
    if (name.len) req.query = {{"name", name.str()}};
    req.headers = {"Content-Type: application/json"};
    req.body = create_body(*config, hostconfig, network);
    std::string body = GOI_TRY(client->call(req));
    Json j = GOI_TRY(parse_json(body));
    if (!j.is_object() || !j.contains("Id") || !j["Id"].is_string())
        return goi::Error("unexpected create answer: " + body.substr(0, 200));
    // The id changes only after a well-formed answer, so a failed create keeps the old one. A
    // second successful create rebinds the handle, and the earlier container stays on the engine.
    id = go::String::from(j["Id"].get<std::string>());
    return {};
}

goi::Status Container::start() {
    GOI_TRY(container_call(id, "POST", "/start"));
    return {};
}

goi::Status Container::stop() {
    GOI_TRY(container_call(id, "POST", "/stop"));
    return {};
}

goi::Status Container::remove() {
    // With v the container's anonymous volumes go too, and force lets a running container be
    // removed.
    GOI_TRY(container_call(id, "DELETE", "", {{"v", "1"}, {"force", "1"}}));
    // Cleared only after success, so a failed removal can be tried again on the same handle.
    id = {};
    return {};
}

goi::Result<go::String> Container::state() {
    Json j = GOI_TRY(inspect(id.view()));
    // An answer without a textual status gives an empty string, not an error.
    auto st = j.find("State");
    if (st == j.end() || !st->is_object() || !st->contains("Status") ||
        !(*st)["Status"].is_string())
        return go::String();
    return go::String::from((*st)["Status"].get<std::string>());
}

ExitResult Container::wait(std::int64_t timeout_ns) {
    auto client = EngineClient::open();
    if (!client) return {-1, client.error()};
    Deadline deadline = deadline_after(timeout_ns);
    // A zero or negative timeout fails here, before the reference is looked at and without a
    // request.
    if (timeout_ns <= 0) return {-1, goi::Error(kDeadlineExceeded)};
    auto ref = container_ref(id);
    if (!ref) return {-1, ref.error()};
    Request req{"POST", "/containers/" + escape_segment(ref.value()) + "/wait"};
    req.deadline = deadline;
    auto body = client.value()->call(req);
    if (!body) return {-1, body.error()};
    auto j = Json::parse(body.value(), nullptr, false);
    // If there is no integer exit code, the whole answer becomes the error text.
    if (j.is_discarded() || !j.is_object() || !j.contains("StatusCode") ||
        !j["StatusCode"].is_number_integer())
        return {-1, goi::Error(body.value())};
    return {j["StatusCode"].get<go::Int>(), {}};
}

goi::Status Container::logs(Writer& dest_out, Writer& dest_err) {
    auto client = GOI_TRY(EngineClient::open());
    std::string r = GOI_TRY(container_ref(id));
    Request req{"GET", "/containers/" + escape_segment(r) + "/logs"};
    req.query = {{"stdout", "1"}, {"stderr", "1"}, {"tail", ""}};
    // The answer is read piece by piece through src instead of being collected first. src borrows
    // client, so both copy calls must finish before this method returns.
    GOI_TRY(client->start(req));
    ByteSource src = [&](char* buf, std::size_t n) { return client->read(buf, n); };
    // A TTY container's log is its raw terminal output, without frames.
    if (config && config->Tty) return copy_raw(src, dest_out);
    return demultiplex(src, dest_out, dest_err);
}

ExitResult Container::run(Writer& dest_out, Writer& dest_err, std::int64_t timeout_ns) {
    // If the start fails, nothing else is done: the container is not removed and the handle keeps
    // its id.
    if (auto st = start(); !st) return {-1, st};
    ExitResult waited = wait(timeout_ns);
    // These steps run even when wait failed or timed out. The container is stopped before its log
    // is read, so the log is complete, and removal comes last because it deletes the log and
    // clears the id that the other calls need. Their errors go to dest_err as text and do not
    // change the returned result.
    write_error_text(dest_err, stop());
    write_error_text(dest_err, logs(dest_out, dest_err));
    write_error_text(dest_err, remove());
    return waited;
}

}  // namespace corvane::tools::docker
