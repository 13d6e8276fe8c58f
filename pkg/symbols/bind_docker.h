// Script bindings of the Docker half of the toolbox: the handle types that
// scripts hold but cannot name (`docker`, `dockerContainer`, `dockerImage`
// of package "corvane/tools"), with their exported methods, and the Docker
// Engine API records the container handle hands out (container.Config,
// container.HostConfig, network.NetworkingConfig and everything they hold),
// each a named type of its own SDK package, read and written field by field.
//
//   goi::bind::Package tools(table, "corvane/tools/tools");
//   corvane::symbols::bind_docker_types(tools);   // + Docker and SetLogger
//
// The types are process-wide: the first call registers them (and installs
// the records' map descriptors in tools/docker with set_record_types). Every
// call adds the package functions Docker ("func() *tools.docker") and
// SetLogger ("func(io.Writer)", which stores a GoWriter as the toolbox sink,
// nil for a nil writer) to the given package. Call at start-up, on one
// thread, before any Docker record is made.
#pragma once

#include <atomic>
#include <string_view>

#include "interp/bind/package.h"
#include "interp/runtime/type.h"
#include "interp/runtime/value.h"
#include "tools/docker/writer.h"

namespace corvane::symbols {

// The SDK packages of the records, as reflect prints their paths.
inline constexpr const char* kContainerPath = "github.com/moby/moby/api/types/container";
inline constexpr const char* kNetworkPath = "github.com/moby/moby/api/types/network";
inline constexpr const char* kMountPath = "github.com/moby/moby/api/types/mount";
inline constexpr const char* kBlkiodevPath = "github.com/moby/moby/api/types/blkiodev";

// Registers the Docker handle and record types and adds Docker and
// SetLogger to tools, the package "corvane/tools/tools" (the handle types
// themselves add no symbol: scripts cannot name them).
void bind_docker_types(goi::bind::Package& tools);

// The description of a record or named type by its Go name
// ("container.Config", "network.Port", "netip.Addr", "time.Duration"), or
// null; valid after bind_docker_types.
const goi::bind::TypeDesc* docker_type(std::string_view go_name);

// Marks a toolbox operation that may block (engine or Git requests) for
// the goroutine's scheduler, so other goroutines keep running meanwhile. A
// GoWriter that calls back into the script during the operation leaves the
// blocking state for the length of the call. No effect off a goroutine.
class BlockingOperation {
  public:
    BlockingOperation();
    ~BlockingOperation();
    BlockingOperation(const BlockingOperation&) = delete;
    BlockingOperation& operator=(const BlockingOperation&) = delete;

  private:
    void* m_sched = nullptr;  // the go::Scheduler
    void* m_prev = nullptr;
};

// A script's io.Writer seen as a toolbox writer (the destinations of Logs
// and Run, and the toolbox sink that SetLogger stores). Each write calls
// the value's Write method on the calling goroutine:
//   - the method's error comes back as the write's error, with its text;
//   - when the interpreter is stopping, or the writer came from an
//     interpreter that has stopped since (a sink set by an earlier script),
//     the write fails with "context deadline exceeded" without running
//     script code;
//   - when the method panics, or the value is a nil interface (Go's
//     nil-pointer panic), the write fails, every later write fails at once
//     without calling the script again, and surface() raises the panic once
//     the toolbox operation has returned (a panic never unwinds through the
//     toolbox's C++ code).
// As the sink it lives on the Go heap (make()); as an operation's
// destination on the binding's stack. The interface value it holds is
// scanned either way.
class GoWriter final : public tools::docker::Writer {
  public:
    explicit GoWriter(go::Interface w) : m_value(w) {}
    // A heap writer for w (the sink), tied to the interpreter of the
    // calling goroutine; nullptr for a nil interface.
    static GoWriter* make(go::Interface w);

    goi::Result<std::size_t> write(std::string_view data) override;
    int fd() const override { return -1; }

    const go::Interface& value() const { return m_value; }
    // Raises the pending fault, if any, and clears it: the script's panic
    // goes on unwinding (bind::CallbackExit), a nil writer panics with Go's
    // nil-pointer error. Call after the toolbox operation returned.
    void surface();

  private:
    enum class Fault : unsigned char { None, Panicked, Nil };
    go::Interface m_value;
    const std::atomic<bool>* m_owner_stopped = nullptr;  // the owner's cancel flag (never freed)
    const go::Method* m_write = nullptr;  // the value's Write, found on first use
    Fault m_fault = Fault::None;
};

}  // namespace corvane::symbols
