// Demultiplexing of the engine's log stream.
#include "tools/docker/demux.h"

#include <cstdint>
#include <string_view>

namespace corvane::tools::docker {

namespace {
// Splits framed stream bytes between two writers, or copies a stream through unchanged.
// demultiplex gathers chunks from the source in a buffer, writes out each complete frame and keeps
// the incomplete rest for the next round, while copy_raw passes each chunk straight on. Both stop
// at the first source or writer error.
constexpr std::size_t kHeader = 8;
constexpr std::size_t kChunk = 64 * 1024;
}  // namespace

goi::Status demultiplex(const ByteSource& src, Writer& out, Writer& err) {
    std::string buf;  // unconsumed bytes, starting at a frame boundary
    std::size_t off = 0;
    char chunk[kChunk];
    for (;;) {
        // Route every whole frame in the buffer.
        while (buf.size() - off >= kHeader) {
            auto* h = reinterpret_cast<const unsigned char*>(buf.data() + off);
            // The length is big-endian: header bytes 00 00 01 02 give 256 + 2 = 258.
            std::uint64_t len = (std::uint64_t{h[4]} << 24) | (std::uint64_t{h[5]} << 16) |
                                (std::uint64_t{h[6]} << 8) | std::uint64_t{h[7]};
            if (buf.size() - off - kHeader < len) break;
            std::string_view payload(buf.data() + off + kHeader, len);
            switch (h[0]) {
                case 0:
                case 1:
                    GOI_TRY(write_all(out, payload));
                    break;
                case 2:
                    GOI_TRY(write_all(err, payload));
                    break;
                case 3:
                    return goi::Error("error from daemon in stream: " + std::string(payload));
                default:
                    return goi::Error("unrecognized stream: " + std::to_string(h[0]));
            }
            off += kHeader + len;
        }
        // Consumed bytes are dropped once nothing else is left or more than 64 KiB of them have
        // piled up, so a partial frame left behind is not moved on every read.
        if (off > 0 && (off == buf.size() || off > kChunk)) {
            buf.erase(0, off);
            off = 0;
        }
        auto n = src(chunk, sizeof chunk);
        if (!n) return n.error();
        if (n.value() == 0) return {};
        buf.append(chunk, n.value());
    }
}

goi::Status copy_raw(const ByteSource& src, Writer& out) {
    char chunk[kChunk];
    for (;;) {
        auto n = src(chunk, sizeof chunk);
        if (!n) return n.error();
        if (n.value() == 0) return {};
        GOI_TRY(write_all(out, std::string_view(chunk, n.value())));
    }
}

}  // namespace corvane::tools::docker
