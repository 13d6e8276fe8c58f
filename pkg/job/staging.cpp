// Staging a job's source: path cleaning, directory creation and the tree copy.
// Every destination entry is made fresh (removed first when something is in
// the way) and every source entry is examined with lstat, so no link, at
// either end, is ever followed below the source root.
#include "pkg/job/staging.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

namespace corvane::job {
namespace {

// The system's reason for errno, as Go spells it (lower-case first letter).
std::string reason(int err) {
    std::string r = std::strerror(err);
    if (!r.empty() && r[0] >= 'A' && r[0] <= 'Z') r[0] = static_cast<char>(r[0] - 'A' + 'a');
    return r;
}

goi::Error path_error(const char* op, const std::string& path, int err) {
    return goi::Error(std::string(op) + " " + path + ": " + reason(err));
}

// Closes a descriptor when it goes out of scope.
class Fd {
  public:
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }
    // Closes now and reports close's own failure (errno), 0 on success.
    int close() {
        int fd = std::exchange(m_fd, -1);
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

  private:
    int m_fd;
};

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

using Identity = std::pair<dev_t, ino_t>;

// Go's os.Remove: unlink, else rmdir, reporting the error that applies.
goi::Status remove_entry(const std::string& path) {
    if (::unlink(path.c_str()) == 0) return {};
    int unlink_err = errno;
    if (unlink_err == ENOENT) return {};
    if (::rmdir(path.c_str()) == 0) return {};
    int rmdir_err = errno;
    return path_error("remove", path, rmdir_err != ENOTDIR ? rmdir_err : unlink_err);
}

// Removes whatever is at path unless it is a real directory (not a link)
// and keep_dir is set. Returns whether a directory was kept.
goi::Result<bool> clear_entry(const std::string& path, bool keep_dir) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return false;
        return path_error("lstat", path, errno);
    }
    if (keep_dir && S_ISDIR(st.st_mode)) return true;
    GOI_TRY(remove_entry(path));
    return false;
}

goi::Status write_all(int fd, const char* data, size_t n, const std::string& path) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return path_error("write", path, errno);
        }
        data += w;
        n -= static_cast<size_t>(w);
    }
    return {};
}

goi::Status copy_file(const std::string& src, const std::string& dst, mode_t mode) {
    Fd in(::open(src.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (in.get() < 0) return path_error("open", src, errno);
    // The entry may have been swapped since it was examined: copy only what
    // is still a regular file (a pipe opened here would read as empty).
    struct stat st;
    if (::fstat(in.get(), &st) != 0) return path_error("stat", src, errno);
    if (!S_ISREG(st.st_mode)) return goi::Error("copy " + src + ": not a regular file");
    GOI_TRY(clear_entry(dst, false));
    Fd out(::open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0) return path_error("open", dst, errno);
    std::unique_ptr<char[]> buf(new char[1 << 17]);
    for (;;) {
        ssize_t n = ::read(in.get(), buf.get(), 1 << 17);
        if (n < 0) {
            if (errno == EINTR) continue;
            return path_error("read", src, errno);
        }
        if (n == 0) break;
        GOI_TRY(write_all(out.get(), buf.get(), static_cast<size_t>(n), dst));
    }
    if (::fchmod(out.get(), mode & 0777) != 0) return path_error("chmod", dst, errno);
    if (int err = out.close()) return path_error("close", dst, err);
    return {};
}

goi::Status copy_link(const std::string& src, const std::string& dst) {
    std::string target(256, '\0');
    for (;;) {
        ssize_t n = ::readlink(src.c_str(), target.data(), target.size());
        if (n < 0) return path_error("readlink", src, errno);
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            break;
        }
        target.resize(target.size() * 2);
    }
    GOI_TRY(clear_entry(dst, false));
    if (::symlink(target.c_str(), dst.c_str()) != 0)
        return goi::Error("symlink " + target + " " + dst + ": " + reason(errno));
    return {};
}

goi::Status copy_fifo(const std::string& dst, mode_t mode) {
    GOI_TRY(clear_entry(dst, false));
    if (::mkfifo(dst.c_str(), 0600) != 0) return path_error("mkfifo", dst, errno);
    if (::chmod(dst.c_str(), mode & 0777) != 0) return path_error("chmod", dst, errno);
    return {};
}

class TreeCopier {
  public:
    explicit TreeCopier(std::set<Identity> excluded) : m_excluded(std::move(excluded)) {}

    // Copies the directory src (already known to be one, with mode) to dst.
    goi::Status copy_dir(const std::string& src, const std::string& dst, mode_t mode) {
        bool kept = GOI_TRY(clear_entry(dst, true));
        if (!kept && ::mkdir(dst.c_str(), 0700) != 0) return path_error("mkdir", dst, errno);
        struct stat dst_st;
        if (::lstat(dst.c_str(), &dst_st) != 0) return path_error("lstat", dst, errno);
        // A directory left by an earlier copy may lack the owner's bits.
        if ((dst_st.st_mode & 0700) != 0700 && ::chmod(dst.c_str(), 0700) != 0)
            return path_error("chmod", dst, errno);
        m_excluded.insert({dst_st.st_dev, dst_st.st_ino});

        std::vector<std::string> names;
        {
            std::unique_ptr<DIR, DirCloser> dir(::opendir(src.c_str()));
            if (!dir) return path_error("open", src, errno);
            errno = 0;
            while (struct dirent* e = ::readdir(dir.get())) {
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    names.emplace_back(e->d_name);
                errno = 0;
            }
            if (errno != 0) return path_error("readdirent", src, errno);
        }
        std::sort(names.begin(), names.end());

        for (const std::string& name : names) {
            std::string s = src + "/" + name;
            std::string d = dst + "/" + name;
            struct stat st;
            if (::lstat(s.c_str(), &st) != 0) return path_error("lstat", s, errno);
            if (S_ISDIR(st.st_mode)) {
                if (m_excluded.count({st.st_dev, st.st_ino}) != 0) continue;
                GOI_TRY(copy_dir(s, d, st.st_mode));
            } else if (S_ISREG(st.st_mode)) {
                GOI_TRY(copy_file(s, d, st.st_mode));
            } else if (S_ISLNK(st.st_mode)) {
                GOI_TRY(copy_link(s, d));
            } else if (S_ISFIFO(st.st_mode)) {
                GOI_TRY(copy_fifo(d, st.st_mode));
            }
            // Devices and sockets are not copied.
        }
        if (::chmod(dst.c_str(), mode & 0777) != 0) return path_error("chmod", dst, errno);
        return {};
    }

  private:
    std::set<Identity> m_excluded;
};

}  // namespace

std::string clean_path(std::string_view path) {
    if (path.empty()) return ".";
    bool rooted = path[0] == '/';
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < path.size()) {
        size_t slash = path.find('/', i);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view elem = path.substr(i, slash - i);
        i = slash + 1;
        if (elem.empty() || elem == ".") continue;
        if (elem == "..") {
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!rooted) {
                parts.push_back(elem);
            }
            continue;
        }
        parts.push_back(elem);
    }
    std::string out = rooted ? "/" : "";
    for (size_t k = 0; k < parts.size(); k++) {
        if (k > 0) out += '/';
        out += parts[k];
    }
    return out.empty() ? "." : out;
}

std::string join_path(std::string_view a, std::string_view b) {
    if (a.empty()) return b.empty() ? "" : clean_path(b);
    if (b.empty()) return clean_path(a);
    std::string joined(a);
    joined += '/';
    joined += b;
    return clean_path(joined);
}

goi::Result<std::string> read_file(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return path_error("open", path, errno);
    std::string data;
    char buf[1 << 14];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return path_error("read", path, errno);
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    return data;
}

goi::Status make_dirs(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return {};
        return path_error("mkdir", path, ENOTDIR);
    }
    // Make the parent first, as Go does: strip trailing slashes, then the
    // last element.
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') end--;
    size_t slash = path.rfind('/', end - 1);
    if (slash != std::string::npos && slash > 0) GOI_TRY(make_dirs(path.substr(0, slash)));
    if (::mkdir(path.c_str(), 0770) != 0) {
        int err = errno;
        // Made meanwhile by someone else: fine if it is a directory now.
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
        return path_error("mkdir", path, err);
    }
    return {};
}

goi::Status copy_tree(const std::string& src, const std::string& dst,
                      const std::vector<std::string>& exclude) {
    // The source root is followed if it is a link; nothing below it is.
    struct stat st;
    if (::stat(src.c_str(), &st) != 0) return path_error("stat", src, errno);
    if (!S_ISDIR(st.st_mode)) return path_error("copy", src, ENOTDIR);
    std::set<Identity> excluded;
    for (const std::string& e : exclude) {
        struct stat est;
        if (::stat(e.c_str(), &est) == 0) excluded.insert({est.st_dev, est.st_ino});
    }
    std::string parent = clean_path(dst);
    size_t slash = parent.rfind('/');
    if (slash != std::string::npos && slash > 0) GOI_TRY(make_dirs(parent.substr(0, slash)));
    TreeCopier copier(std::move(excluded));
    return copier.copy_dir(src, dst, st.st_mode);
}

}  // namespace corvane::job
