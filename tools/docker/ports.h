// The pure rules behind container configuration edits: AddPort's port and
// address parsing, and the capability normalisation of Create.
#pragma once

#include <string>
#include <string_view>

#include "interp/base/result.h"
#include "tools/docker/records.h"

namespace corvane::tools::docker {

// A container port "8080", "53/UDP", "8080/" parsed into its key text
// ("8080/tcp", "53/udp"). Errors: "invalid port: value is empty" and
// "invalid port '%s': %w" with "value is empty", "invalid syntax" or
// "value out of range" inside.
goi::Result<std::string> parse_port_key(std::string_view container_port);

// Sets hc.PortBindings[port] to the single binding (address, host_port);
// the handle is unchanged when the port or the address does not parse.
goi::Status add_port(HostConfig& hc, std::string_view container_port, std::string_view address,
                     std::string_view host_port);

// Upper-cases each capability, adds "CAP_" unless it is "ALL" or already has
// it, drops duplicates and sorts; a nil list stays nil.
go::Slice<go::String> normalize_capabilities(const go::Slice<go::String>& caps);

}  // namespace corvane::tools::docker
