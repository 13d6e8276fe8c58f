// The image handle of the toolbox: build, tag, push, pull and remove images
// on the engine, with the registry credentials a script supplies.
//
//   Image* img = docker_image(d);
//   img->Auth(go::String::from(base64url_json));     // X-Registry-Auth
//   GOI_TRY(img->push("127.0.0.1:5000/app:v1", sink));
//
// Build, Push and Pull answer with a progress stream rendered to `sink`
// (the toolbox's progress writer, passed in by the caller; nullptr for a
// nil sink, in which case the stream is still read to its end and an error
// reported inside it is returned). Every operation opens its own client and
// releases it on return. The registry credential is sent only as the
// X-Registry-Auth header, never logged or put into an error text.
#pragma once

#include <cstdint>
#include <string_view>

#include "interp/base/result.h"
#include "interp/runtime/value.h"
#include "tools/docker/docker_containers.h"
#include "tools/docker/writer.h"

namespace corvane::tools::docker {

// Image handle `dockerImage`, fields in Go order.
struct Image {
    Docker* docker = nullptr;
    go::String auth;  // X-Registry-Auth value; empty: no header

    void Auth(go::String registry_auth) { auth = registry_auth; }

    goi::Status build(std::string_view tag, std::string_view path, std::string_view dockerfile,
                      Writer* sink);
    goi::Status tag(std::string_view source, std::string_view target);
    goi::Status push(std::string_view image, Writer* sink);
    goi::Status remove(std::string_view image);
    goi::Status pull(std::string_view image, std::int64_t timeout_ns, Writer* sink);
};

// docker.Image(): a new handle with an empty auth, on every call.
Image* docker_image(Docker* d);

}  // namespace corvane::tools::docker
