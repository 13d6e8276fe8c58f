// JSON of the Docker records as Go's encoding/json writes and reads them:
// Go field order, nil slices/maps/pointers as null, omitempty and omitzero
// honoured, embedded Resources inline, netip.Addr as text ("" when zero).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "interp/base/result.h"
#include "tools/docker/records.h"

namespace corvane::tools::docker {

using Json = nlohmann::ordered_json;

Json to_json(const Config& c);
Json to_json(const HostConfig& h);
Json to_json(const NetworkingConfig& n);

// The body of POST /containers/create: the configuration's members at top
// level, then HostConfig and NetworkingConfig.
std::string create_body(const Config& c, const HostConfig* h, const NetworkingConfig* n);

// Decoding into a zeroed record; members absent from j keep their value,
// unknown keys are ignored, a mistyped value fails as Go's decoder does
// ("json: cannot unmarshal string into Go struct field ... of type ...").
goi::Status from_json(const Json& j, Config& c);
goi::Status from_json(const Json& j, HostConfig& h);
goi::Status from_json(const Json& j, NetworkingConfig& n);

// Dumps j as Go writes JSON text; invalid UTF-8 becomes U+FFFD.
std::string dump(const Json& j);

}  // namespace corvane::tools::docker
