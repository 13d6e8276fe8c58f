// Byte sinks of the Docker toolbox: the writers a script hands to Logs and
// Run (destOut, destErr) and the progress sink of image operations. The
// script bindings adapt a Go io.Writer to this interface.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "interp/base/result.h"
#include "interp/stdlib/io/writer.h"

namespace corvane::tools::docker {

// io.Writer on the host side, shared with the interpreter's own packages
// (interp/stdlib/io/writer.h).
using goi::stdlib::hostio::BufferWriter;
using goi::stdlib::hostio::kShortWrite;
using goi::stdlib::hostio::write_all;
using goi::stdlib::hostio::Writer;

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
