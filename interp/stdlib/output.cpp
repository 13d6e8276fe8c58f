// The stream writer hook and its default.
#include "interp/stdlib/output.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace goi::stdlib {

namespace {

// Hands each text to the installed writer, or to write_fd while the pointer is null.
std::atomic<StreamWriter> g_writer{nullptr};

void write_fd(Stream s, std::string_view text) {
    int fd = static_cast<int>(s);
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        // Interrupted before any byte was written, so text is unchanged and the same write is
        // repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

void set_stream_writer(StreamWriter w) { g_writer.store(w); }

void write_stream(Stream s, std::string_view text) {
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // replaces it.
    StreamWriter w = g_writer.load();
    (w ? w : write_fd)(s, text);
}

}  // namespace goi::stdlib
