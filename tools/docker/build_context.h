// The build context: an uncompressed tar archive of a directory tree (or of
// one file) produced by libarchive on a background thread into a socket
// pair, so that the request body streams it and it is never held whole.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "interp/base/result.h"

namespace corvane::tools::docker {

class BuildContext {
  public:
    // Starts archiving `path`: entry names relative to it, no exclusions
    // (.dockerignore is not read). A file gives an archive of that file
    // alone; a path that cannot be examined gives an empty archive.
    static goi::Result<std::unique_ptr<BuildContext>> start(const std::string& path);

    // Closes the reading end (a producer still writing then fails at once)
    // and joins the producer: no thread or descriptor outlives the object.
    ~BuildContext();
    BuildContext(const BuildContext&) = delete;
    BuildContext& operator=(const BuildContext&) = delete;

    // Up to n archive bytes; 0 at the end; the producer's error, if any,
    // once its bytes are consumed.
    goi::Result<std::size_t> read(char* buf, std::size_t n);

  private:
    BuildContext() = default;
    void produce(std::string path);

    int m_read_fd = -1;
    int m_write_fd = -1;
    std::thread m_producer;
    std::mutex m_mu;
    std::string m_error;  // set by the producer on failure
};

}  // namespace corvane::tools::docker
