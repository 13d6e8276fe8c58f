// Line-writers: a pipe whose reading thread cuts the stream into pieces and
// logs each piece as one entry at the writer's level.
//
// Pieces: whenever 65,536 bytes are waiting in the buffer they are one piece,
// line feeds inside included; otherwise a piece ends at the next line feed.
// Carriage returns and line feeds at a piece's end are removed. What remains
// at the end of the stream is a last piece.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <thread>

#include "pkg/logx/logger.h"

namespace corvane::logx {

namespace {
constexpr std::size_t kPieceLimit = 65536;

std::string trim_line_end(std::string_view s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    return std::string(s);
}
}  // namespace

struct LineWriter::Shared {
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;  // the reader has logged everything and ended
};

namespace {

void read_loop(std::shared_ptr<Logger> logger, Level level, int fd,
               std::shared_ptr<LineWriter::Shared> shared) {
    std::string buf;
    buf.reserve(kPieceLimit);
    char chunk[kPieceLimit];
    for (;;) {
        for (;;) {
            if (buf.size() >= kPieceLimit) {
                logger->log(level, trim_line_end(std::string_view(buf).substr(0, kPieceLimit)));
                buf.erase(0, kPieceLimit);
                continue;
            }
            auto nl = buf.find('\n');
            if (nl == std::string::npos) break;
            logger->log(level, trim_line_end(std::string_view(buf).substr(0, nl)));
            buf.erase(0, nl + 1);
        }
        ssize_t n = ::read(fd, chunk, kPieceLimit - buf.size());
        if (n > 0) {
            buf.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            logger->log(Level::Error,
                        std::string("Error while reading from Writer: ") + std::strerror(errno));
        } else if (!buf.empty()) {
            logger->log(level, trim_line_end(buf));
        }
        break;
    }
    ::close(fd);
    std::lock_guard lock(shared->mutex);
    shared->done = true;
    shared->done_cv.notify_all();
}

}  // namespace

std::shared_ptr<LineWriter> Logger::writer(Level level) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return nullptr;
    auto shared = std::make_shared<LineWriter::Shared>();
    std::thread(read_loop, shared_from_this(), level, fds[0], shared).detach();
    return std::shared_ptr<LineWriter>(new LineWriter(fds[1], shared));
}

LineWriter::~LineWriter() { close(); }

bool LineWriter::write(std::string_view data) {
    while (!data.empty()) {
        if (m_fd < 0) return false;
        ssize_t n = ::write(m_fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void LineWriter::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool LineWriter::wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_shared->mutex);
    return m_shared->done_cv.wait_for(lock, timeout, [&] { return m_shared->done; });
}

}  // namespace corvane::logx
