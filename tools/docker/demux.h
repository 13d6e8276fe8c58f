// The engine's multiplexed log stream: frames of an 8-byte header (stream
// type, three unused bytes, payload length as big-endian uint32) followed by
// the payload. Types 0 and 1 go to the out writer, 2 to the err writer, 3
// is an error from the daemon, anything else is refused.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "interp/base/result.h"
#include "tools/docker/writer.h"

namespace corvane::tools::docker {

// A source of stream bytes: fills buf with up to n bytes, 0 at the end.
using ByteSource = std::function<goi::Result<std::size_t>(char* buf, std::size_t n)>;

// Copies the multiplexed stream from src to out and err until its end. Each
// payload is written once the whole frame has arrived, in one write; the
// buffer grows only with bytes that really arrived, never to a frame's
// announced length up front. The end of the stream, even inside a header or
// a frame, ends the copy without error.
goi::Status demultiplex(const ByteSource& src, Writer& out, Writer& err);

// Copies a raw (TTY) stream from src to out unchanged.
goi::Status copy_raw(const ByteSource& src, Writer& out);

}  // namespace corvane::tools::docker
