// Tar production with libarchive into a socket pair (send with MSG_NOSIGNAL,
// so a reader that went away gives EPIPE instead of killing the process).
#include "tools/docker/build_context.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace corvane::tools::docker {

namespace fs = std::filesystem;

namespace {

// Streams a directory tree or a single file as a tar archive through a socket pair. start opens
// the pair and launches a thread running produce, which walks the path and hands each entry to
// libarchive; write_cb pushes the resulting bytes into the write end. read takes them from the
// other end and, after the last byte, joins the thread and returns any error it left in m_error. A
// full socket buffer blocks the producer, so the archive advances only as fast as it is read.
la_ssize_t write_cb(struct archive* a, void* fdp, const void* buf, size_t n) {
    int fd = *static_cast<int*>(fdp);
    size_t done = 0;
    while (done < n) {
        ssize_t k = ::send(fd, static_cast<const char*>(buf) + done, n - done, MSG_NOSIGNAL);
        if (k < 0) {
            if (errno == EINTR) continue;
            archive_set_error(a, errno, "write build context: %s", std::strerror(errno));
            return -1;
        }
        done += static_cast<size_t>(k);
    }
    return static_cast<la_ssize_t>(n);
}

// Only the first character changes: "No such file or directory" becomes "no such file or
// directory". An empty string has no s[0] to touch and comes back as it is.
std::string lower_first(std::string s) {
    if (!s.empty()) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
    return s;
}

// Writes one file system entry (and a regular file's bytes) to the archive.
bool add_entry(struct archive* a, struct archive* disk, const fs::path& full,
               const std::string& name, std::string& error) {
    // lstat describes a symbolic link itself, so links inside the tree are stored as links and not
    // followed.
    struct stat st;
    if (::lstat(full.c_str(), &st) != 0) {
        error = "lstat " + full.string() + ": " + lower_first(std::strerror(errno));
        return false;
    }
    archive_entry* e = archive_entry_new();
    archive_entry_copy_sourcepath(e, full.c_str());
    archive_entry_copy_pathname(e, name.c_str());
    if (archive_read_disk_entry_from_file(disk, e, -1, &st) != ARCHIVE_OK) {
        error = archive_error_string(disk) ? archive_error_string(disk)
                                           : "cannot read " + full.string();
        archive_entry_free(e);
        return false;
    }
    archive_entry_copy_pathname(e, name.c_str());
    int fd = -1;
    // The file is opened before its header is written, so an unreadable one fails without leaving
    // a header that has no data. Other types carry no bytes, and opening a FIFO here could block
    // the thread.
    if (S_ISREG(st.st_mode)) {
        fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = "open " + full.string() + ": " + lower_first(std::strerror(errno));
            archive_entry_free(e);
            return false;
        }
    }
    bool ok = archive_write_header(a, e) == ARCHIVE_OK;
    archive_entry_free(e);
    if (ok && fd >= 0) {
        char buf[65536];
        ssize_t k;
        while (ok && (k = ::read(fd, buf, sizeof buf)) != 0) {
            if (k < 0) {
                if (errno == EINTR) continue;
                error = "read " + full.string() + ": " + lower_first(std::strerror(errno));
                ::close(fd);
                return false;
            }
            ok = archive_write_data(a, buf, static_cast<size_t>(k)) == k;
        }
    }
    if (fd >= 0) ::close(fd);
    if (!ok) error = archive_error_string(a) ? archive_error_string(a) : "write build context";
    return ok;
}

// Every entry under root, relative names, parents before children, sorted.
bool walk(struct archive* a, struct archive* disk, const fs::path& dir, const std::string& prefix,
          std::string& error) {
    std::vector<fs::directory_entry> items;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        items.push_back(*it);
    // An error from opening the directory or from an increment ends the loop above and is picked
    // up here, before anything of a partial listing is archived.
    if (ec) {
        error = "open " + dir.string() + ": " + lower_first(ec.message());
        return false;
    }
    std::sort(items.begin(), items.end(),
              [](auto& x, auto& y) { return x.path().filename() < y.path().filename(); });
    for (auto& item : items) {
        std::string name = prefix + item.path().filename().string();
        if (!add_entry(a, disk, item.path(), name, error)) return false;
        // is_directory follows links, so the is_symlink test keeps walk from descending through
        // one; a link to a parent directory would send it round in circles.
        if (item.is_directory(ec) && !item.is_symlink(ec))
            if (!walk(a, disk, item.path(), name + "/", error)) return false;
    }
    return true;
}

}  // namespace

goi::Result<std::unique_ptr<BuildContext>> BuildContext::start(const std::string& path) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return goi::Error(std::string("build context: ") + std::strerror(errno));
    std::unique_ptr<BuildContext> ctx(new BuildContext());
    // From here the destructor closes the read end, on the failure path below too. The write end
    // belongs to the producer, so the catch must close it when no thread has started.
    ctx->m_read_fd = fds[0];
    ctx->m_write_fd = fds[1];
    ::shutdown(fds[0], SHUT_WR);
    try {
        ctx->m_producer = std::thread(&BuildContext::produce, ctx.get(), path);
    } catch (const std::exception& e) {
        ::close(ctx->m_write_fd);
        return goi::Error(std::string("build context: ") + e.what());
    }
    return ctx;
}

void BuildContext::produce(std::string path) {
    std::string error;
    struct archive* a = archive_write_new();
    struct archive* disk = archive_read_disk_new();
    archive_read_disk_set_standard_lookup(disk);
    archive_write_set_format_pax_restricted(a);
    archive_write_set_bytes_in_last_block(a, 1);
    if (archive_write_open(a, &m_write_fd, nullptr, write_cb, nullptr) != ARCHIVE_OK) {
        error = archive_error_string(a) ? archive_error_string(a) : "build context";
    } else {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                walk(a, disk, path, "", error);
            else
                add_entry(a, disk, path, fs::path(path).filename().string(), error);
        }
        // Closing writes the end of the archive and can fail by itself. An error already set by
        // walk or add_entry is kept, since it is nearer the cause.
        if (archive_write_close(a) != ARCHIVE_OK && error.empty())
            error = archive_error_string(a) ? archive_error_string(a) : "build context";
    }
    archive_write_free(a);
    archive_read_free(disk);
    {
        std::lock_guard lock(m_mu);
        m_error = error;
    }
    ::close(m_write_fd);  // the reader sees the end
}

// The order matters: a producer blocked in send on a full socket buffer wakes only when the read
// end closes, so joining first could wait forever.
BuildContext::~BuildContext() {
    if (m_read_fd >= 0) ::close(m_read_fd);
    if (m_producer.joinable()) m_producer.join();
}

// Bytes already sent are delivered first; only when recv gives 0 is the thread joined and m_error
// looked at. Later calls find nothing left to join and give the same result again. n must be above
// 0, because a result of 0 means the end.
goi::Result<std::size_t> BuildContext::read(char* buf, std::size_t n) {
    for (;;) {
        ssize_t k = ::recv(m_read_fd, buf, n, 0);
        if (k > 0) return static_cast<std::size_t>(k);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) return goi::Error(std::string("read build context: ") + std::strerror(errno));
        // The producer closed its end; make sure it has finished.
        if (m_producer.joinable()) m_producer.join();
        std::lock_guard lock(m_mu);
        if (!m_error.empty()) return goi::Error(m_error);
        return std::size_t{0};
    }
}

}  // namespace corvane::tools::docker
