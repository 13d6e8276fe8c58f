// io.Writer on the host side: the byte sinks host code writes to when a
// script hands it a writer (a command's output, a container's logs, the
// toolbox's progress sink). Bindings adapt a Go io.Writer to this
// interface; BufferWriter is bytes.Buffer's counterpart.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "interp/base/result.h"

namespace goi::stdlib::hostio {

// write returns how many bytes were taken, or the writer's error.
class Writer {
  public:
    virtual ~Writer() = default;
    virtual goi::Result<std::size_t> write(std::string_view data) = 0;
    // The descriptor when this writer is an operating-system file (an
    // *os.File a child may write to directly, a terminal), else -1.
    virtual int fd() const { return -1; }
};

// Go's io.ErrShortWrite text.
inline constexpr const char* kShortWrite = "short write";

// Writes data in one call and turns a short count into io.ErrShortWrite.
inline goi::Status write_all(Writer& w, std::string_view data) {
    auto r = w.write(data);
    if (!r.ok()) return r.error();
    if (r.value() < data.size()) return goi::Error(kShortWrite);
    return {};
}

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

}  // namespace goi::stdlib::hostio
