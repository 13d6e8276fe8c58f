// The engine's JSON progress streams (build, push, pull): decoding them
// message by message as they arrive, and rendering them to a sink as the
// Docker command line does, with cursor moves, a progress bar, counts, human
// sizes and time left on a terminal, and plain status lines elsewhere.
#pragma once

#include <cstdint>
#include <string>

#include "interp/base/result.h"
#include "tools/docker/demux.h"
#include "tools/docker/writer.h"

namespace corvane::tools::docker {

// A message's progressDetail.
struct ProgressDetail {
    std::int64_t current = 0;
    std::int64_t total = 0;
    std::int64_t start = 0;  // Unix seconds
    bool hide_counts = false;
    std::string units;
};

// units.HumanSize: 3 significant digits, decimal units ("1.5kB", "200MB").
std::string human_size(double size);

// Go's time.Duration.String for whole seconds ("45s", "2m30s", "1h0m5s").
std::string duration_seconds(std::int64_t seconds);

// The progress text for a detail at a given width, `now` in Unix seconds.
std::string progress_text(const ProgressDetail& p, int width, std::int64_t now);

// True when w is an operating-system file on a terminal.
bool is_terminal(const Writer& w);
// The terminal's columns, or 200 when unknown, zero or not a terminal.
int terminal_width(const Writer& w);

struct RenderOptions {
    bool terminal = false;
    int width = 200;
    std::int64_t now = 0;  // Unix seconds; 0 reads the clock
};

// Decodes the stream from src and renders each message to out. Ends without
// error at the end of input; with the `message` of an errorDetail; or with
// a decoding error.
goi::Status render_progress(const ByteSource& src, Writer& out, const RenderOptions& opt);

// Reads the stream to its end without rendering, failing with the first
// errorDetail's message or a decoding error (the null-sink path).
goi::Status drain_progress(const ByteSource& src);

}  // namespace corvane::tools::docker
