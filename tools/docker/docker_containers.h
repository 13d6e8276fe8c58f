// The engine handle and container handles of the toolbox, in Go layout so
// that the script bindings hold them as ordinary Go pointers:
//
//   Docker* d = new_docker();
//   Container* c = container_new(d, "web");
//   c->config->Image = go::String::from("bb:1");
//   GOI_TRY(c->create());
//   ExitResult r = c->run(out, err, 10'000'000'000);   // 10 s
//
// Every operation that talks to the engine opens its own EngineClient and
// releases it on return, on every path. Operations block the calling thread;
// handles have no locks and must not be used from two threads at once.
// Errors come back unchanged and are never logged. Handles and records live
// on the Go heap (make_zero), so a Go pointer to them keeps them alive.
#pragma once

#include <cstdint>
#include <string_view>

#include "interp/base/result.h"
#include "interp/runtime/value.h"
#include "tools/docker/records.h"
#include "tools/docker/writer.h"

namespace corvane::tools::docker {

// The empty-reference error of every container operation on an unbound
// handle.
inline constexpr const char* kEmptyReference = "invalid container name or ID: value is empty";

struct Image;

// Engine handle `docker`. Its context is the root context (never cancelled,
// no deadline), represented by the nil interface.
struct Docker {
    go::Interface ctx;
};

// A status with its error, for operations that return both (Wait, Run).
struct ExitResult {
    go::Int status = -1;
    goi::Status error;
};

// Container handle `dockerContainer`, fields in Go order.
struct Container {
    Docker* docker = nullptr;
    go::String id;    // engine reference; empty while unbound
    go::String name;  // as given to ContainerNew, or the engine's without "/"
    Config* config = nullptr;
    HostConfig* hostconfig = nullptr;
    NetworkingConfig* network = nullptr;

    go::String ID() const { return id; }
    go::String Name() const { return name; }
    // Exec takes nothing, does nothing and returns nothing.
    void Exec() {}

    goi::Status add_port(std::string_view container_port, std::string_view address,
                         std::string_view host_port);
    goi::Status create();
    goi::Status start();
    goi::Status stop();
    goi::Status remove();
    goi::Result<go::String> state();
    ExitResult wait(std::int64_t timeout_ns);
    goi::Status logs(Writer& dest_out, Writer& dest_err);
    ExitResult run(Writer& dest_out, Writer& dest_err, std::int64_t timeout_ns);
};

// Docker(): a new engine handle; no request.
Docker* new_docker();

// Every container on the engine, running or not, each inspected on its own.
goi::Result<go::Slice<Container*>> container_list(Docker* d);
// Inspects id (an ID, a prefix or a name); the handle keeps id as passed.
goi::Result<Container*> container_get_by_id(Docker* d, std::string_view id);
// The running container whose name is exactly `name`.
goi::Result<Container*> container_get_by_name(Docker* d, std::string_view name);
// A new, unbound handle with fresh records; no request.
Container* container_new(Docker* d, std::string_view name);

// The trimmed container reference, or the empty-reference error.
goi::Result<std::string> container_ref(const go::String& id);

}  // namespace corvane::tools::docker
