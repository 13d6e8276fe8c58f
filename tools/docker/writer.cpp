// The descriptor writer.
#include "tools/docker/writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvane::tools::docker {

// Writes until all the data has gone out, resuming after short writes and interrupted calls. Any
// other failure returns the system's error text, without the count of bytes already written.
goi::Result<std::size_t> FdWriter::write(std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t k = ::write(m_fd, data.data() + done, data.size() - done);
        if (k < 0) {
            if (errno == EINTR) continue;
            return goi::Error(std::string("write: ") + std::strerror(errno));
        }
        done += static_cast<std::size_t>(k);
    }
    return done;
}

}  // namespace corvane::tools::docker
