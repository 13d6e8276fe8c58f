// Image references by the Docker reference grammar, normalised as the
// engine's own tools do: "alpine" is docker.io/library/alpine:latest,
// "127.0.0.1:5000/bb:v1" keeps its registry, a digest may follow "@".
#pragma once

#include <string>
#include <string_view>

#include "interp/base/result.h"

namespace corvane::tools::docker {

// The registry of references without one.
inline constexpr const char* kDefaultRegistry = "docker.io";

struct ImageReference {
    std::string domain;  // registry host[:port]
    std::string path;    // repository path ("library/alpine")
    std::string tag;     // empty when none was given
    std::string digest;  // "sha256:..." or empty

    // Registry host, "/" and repository path.
    std::string name() const { return domain + "/" + path; }
    // The tag, or "latest" when none was given.
    std::string tag_or_latest() const { return tag.empty() ? "latest" : tag; }
};

// Parses and normalises a named reference. Errors:
//   "invalid reference format: repository name (%s) must be lowercase"
//   "invalid repository name (%s), cannot specify 64-byte hexadecimal strings"
//   and the grammar's own ("invalid reference format", ...).
goi::Result<ImageReference> parse_normalized_named(std::string_view s);

// Accepts an image ID (64 lower-case hex digits), a digest ("sha256:...")
// or a named reference; the error is that of the named parse.
goi::Status parse_any_reference(std::string_view s);

}  // namespace corvane::tools::docker
