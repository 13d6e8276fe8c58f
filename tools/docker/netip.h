// Parsing and text form of net/netip.Addr with Go's results and error texts,
// for the IP members of the Docker records (HostIp, Dns, Gateway, ...).
#pragma once

#include <string>
#include <string_view>

#include "interp/base/result.h"
#include "tools/docker/go_values.h"

namespace corvane::tools::docker {

// netip.ParseAddr: an IPv4 or IPv6 literal (IPv6 with an optional zone).
// Errors read as Go's: `ParseAddr("localhost"): unable to parse IP`.
goi::Result<NetipAddr> parse_addr(std::string_view s);

// Addr.String(): "1.2.3.4", "::1", "fe80::1%eth0", "::ffff:1.2.3.4"; the zero
// Addr is "invalid IP".
std::string addr_string(const NetipAddr& a);

// The text form used in JSON: the zero Addr marshals as "".
std::string addr_text(const NetipAddr& a);

}  // namespace corvane::tools::docker
