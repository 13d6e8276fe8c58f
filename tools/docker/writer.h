// Byte sinks of the Docker toolbox: the writers a script hands to Logs and
// Run (destOut, destErr) and the progress sink of image operations. The
// script bindings adapt a Go io.Writer to this interface.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "interp/base/result.h"

namespace corvane::tools::docker {

// io.Writer: write returns how many bytes were taken, or the writer's error.
class Writer {
  public:
    virtual ~Writer() = default;
    virtual goi::Result<std::size_t> write(std::string_view data) = 0;
    // The descriptor when this writer is an operating-system file (an
    // *os.File), else -1; the progress renderer asks it whether it is a
    // terminal.
    virtual int fd() const { return -1; }
};

// Go's io.ErrShortWrite.
inline constexpr const char* kShortWrite = "short write";

// Writes data in one call and turns a short count into io.ErrShortWrite.
goi::Status write_all(Writer& w, std::string_view data);

// A writer that keeps everything in memory (bytes.Buffer).
class BufferWriter : public Writer {
  public:
    goi::Result<std::size_t> write(std::string_view data) override {
        m_text.append(data);
        return data.size();
    }
    const std::string& text() const { return m_text; }

  private:
    std::string m_text;
};

// A writer over a file descriptor it does not own (os.Stdout, a file).
class FdWriter : public Writer {
  public:
    explicit FdWriter(int fd) : m_fd(fd) {}
    goi::Result<std::size_t> write(std::string_view data) override;
    int fd() const override { return m_fd; }

  private:
    int m_fd;
};

}  // namespace corvane::tools::docker
