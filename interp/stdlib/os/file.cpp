// Files and directories through POSIX calls, with Go's mode bits and its
// rules for MkdirAll, RemoveAll, ReadDir and the temporary names.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <random>

#include "interp/runtime/scheduler.h"
#include "interp/stdlib/os/os.h"

namespace goi::stdlib::os {

namespace {

// The nine permission bits are the same in both layouts and are copied; the type and the setuid,
// setgid and sticky bits have other places in Go's mode and are mapped one by one.
std::uint32_t go_mode(mode_t m) {
    std::uint32_t r = m & 0777;
    // The type is a number within S_IFMT, not a set of flags, and the codes share bits, so it is
    // compared whole instead of being tested bit by bit.
    switch (m & S_IFMT) {
        case S_IFBLK: r |= kModeDevice; break;
        case S_IFCHR: r |= kModeDevice | kModeCharDevice; break;
        case S_IFDIR: r |= kModeDir; break;
        case S_IFIFO: r |= kModeNamedPipe; break;
        case S_IFLNK: r |= kModeSymlink; break;
        case S_IFSOCK: r |= kModeSocket; break;
        default: break;
    }
    if (m & S_ISGID) r |= kModeSetgid;
    if (m & S_ISUID) r |= kModeSetuid;
    if (m & S_ISVTX) r |= kModeSticky;
    return r;
}

// The way back from go_mode for permissions and the three special bits; type bits in perm are
// dropped.
mode_t sys_mode(std::uint32_t perm) {
    mode_t m = perm & 0777;
    if (perm & kModeSetuid) m |= S_ISUID;
    if (perm & kModeSetgid) m |= S_ISGID;
    if (perm & kModeSticky) m |= S_ISVTX;
    return m;
}

// "a/b//" gives "b", "///" gives "/", and an empty path gives ".".
std::string base_name(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    std::size_t i = p.rfind('/');
    if (i != std::string::npos && p.size() > 1) p = p.substr(i + 1);
    return p.empty() ? "." : p;
}

void fill(const struct stat& st, const std::string& name, FileStat* out) {
    out->name = base_name(name);
    out->size = st.st_size;
    out->mode = go_mode(st.st_mode);
    out->mtime_sec = st.st_mtim.tv_sec;
    out->mtime_nsec = st.st_mtim.tv_nsec;
    out->dev = st.st_dev;
    out->ino = st.st_ino;
}

// One generator per thread, so no lock is needed. Names can repeat, which is why the callers try
// again on EEXIST.
std::string random_name() {
    thread_local std::mt19937 rng{std::random_device{}()};
    return std::to_string(static_cast<std::uint32_t>(rng()));
}

// The last '*' is where the random part goes: "a*b*c" splits into "a*b" and "c". Without a star
// the suffix is empty and the random part comes last. A pattern with a '/' is refused with
// kPatternSeparator, which the callers pass on unchanged.
int split_pattern(const std::string& pattern, std::string* prefix, std::string* suffix) {
    if (pattern.find('/') != std::string::npos) return kPatternSeparator;
    std::size_t star = pattern.rfind('*');
    if (star == std::string::npos) {
        *prefix = pattern;
        suffix->clear();
    } else {
        *prefix = pattern.substr(0, star);
        *suffix = pattern.substr(star + 1);
    }
    return 0;
}

std::string join_dir(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

}  // namespace

// The letters stand for bits 31 down to 19, then nine permission bits follow. 0644 gives
// "-rw-r--r--"; bit 31 with 0755 gives "drwxr-xr-x". Several high bits give several letters, so
// the length is not fixed.
std::string file_mode_string(std::uint32_t m) {
    static const char kTypes[] = "dalTLDpSugct?";
    std::string b;
    for (int i = 0; kTypes[i]; ++i)
        if (m & (1u << (31 - i))) b += kTypes[i];
    if (b.empty()) b += '-';
    static const char kRwx[] = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i) b += (m & (1u << (8 - i))) ? kRwx[i] : '-';
    return b;
}

int stat(const std::string& path, bool follow, FileStat* out) {
    go::BlockingCall blocking;
    struct stat st {};
    if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return errno;
    // The name comes from the path as given, so following a symlink reports the link's name with
    // the target's data.
    fill(st, path, out);
    return 0;
}

int fstat(int fd, const std::string& name, FileStat* out) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    fill(st, name, out);
    return 0;
}

// Returns 0 or an errno value; *fd is set only on success.
int open(const std::string& path, int flags, std::uint32_t perm, int* fd) {
    go::BlockingCall blocking;
    int f;
    do {
        // O_CLOEXEC is added to every open so that the descriptor is not inherited by programs the
        // process executes.
        f = ::open(path.c_str(), flags | O_CLOEXEC, sys_mode(perm));
    } while (f < 0 && errno == EINTR);
    if (f < 0) return errno;
    *fd = f;
    return 0;
}

int close(int fd) { return ::close(fd) == 0 ? 0 : errno; }

// A return of 0 with *n at 0 means end of file, provided len was not 0. Interrupted calls are
// repeated, so EINTR is not reported.
int read(int fd, void* buf, std::size_t len, std::int64_t* n) {
    go::BlockingCall blocking;
    ssize_t r;
    do {
        r = ::read(fd, buf, len);
    } while (r < 0 && errno == EINTR);
    *n = r < 0 ? 0 : r;
    return r < 0 ? errno : 0;
}

// Same results as read, but the descriptor's own offset is neither used nor moved.
int pread(int fd, void* buf, std::size_t len, std::int64_t off, std::int64_t* n) {
    go::BlockingCall blocking;
    ssize_t r;
    do {
        r = ::pread(fd, buf, len, off);
    } while (r < 0 && errno == EINTR);
    *n = r < 0 ? 0 : r;
    return r < 0 ? errno : 0;
}

// write may take only part of the data, so the loop goes on from done. On an error *n still says
// how much was written before it.
int write_all(int fd, const void* buf, std::size_t len, std::int64_t* n) {
    go::BlockingCall blocking;
    const char* p = static_cast<const char*>(buf);
    std::size_t done = 0;
    while (done < len) {
        ssize_t w = ::write(fd, p + done, len - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            *n = static_cast<std::int64_t>(done);
            return errno;
        }
        done += static_cast<std::size_t>(w);
    }
    *n = static_cast<std::int64_t>(done);
    return 0;
}

int seek(int fd, std::int64_t off, int whence, std::int64_t* pos) {
    off_t r = ::lseek(fd, off, whence);
    if (r < 0) return errno;
    *pos = r;
    return 0;
}

int fsync(int fd) {
    go::BlockingCall blocking;
    return ::fsync(fd) == 0 ? 0 : errno;
}

int read_file(const std::string& path, std::string* out) {
    int fd = -1;
    if (int e = open(path, O_RDONLY, 0, &fd)) return e;
    go::BlockingCall blocking;
    out->clear();
    char buf[65536];
    for (;;) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            // Saved first, because close may overwrite errno.
            int e = errno;
            ::close(fd);
            return e;
        }
        if (r == 0) break;
        out->append(buf, static_cast<std::size_t>(r));
    }
    ::close(fd);
    return 0;
}

int write_file(const std::string& path, std::string_view data, std::uint32_t perm) {
    int fd = -1;
    if (int e = open(path, O_WRONLY | O_CREAT | O_TRUNC, perm, &fd)) return e;
    std::int64_t n = 0;
    int e = write_all(fd, data.data(), data.size(), &n);
    // Closed whether or not the write failed. The write's error takes precedence, but close's
    // counts too, since some file systems report a failed write only there.
    int c = close(fd);
    return e ? e : c;
}

int mkdir(const std::string& path, std::uint32_t perm) {
    go::BlockingCall blocking;
    return ::mkdir(path.c_str(), sys_mode(perm)) == 0 ? 0 : errno;
}

// Makes the parents first, then path itself. *failed names the directory at which it stopped,
// which may be a parent of the path asked for.
int mkdir_all(const std::string& path, std::uint32_t perm, std::string* failed) {
    FileStat st;
    // Follows symlinks, so a link to a directory counts as existing.
    if (stat(path, true, &st) == 0) {
        if (st.mode & kModeDir) return 0;
        *failed = path;
        return ENOTDIR;
    }
    // Finds the parent by skipping trailing slashes, then the last element. For "a/b/c" i is 5 and
    // j is 4, so "a/b" is made first; for "/a" j is 1 and the recursion stops short of the root.
    std::size_t i = path.size();
    while (i > 0 && path[i - 1] == '/') --i;
    std::size_t j = i;
    while (j > 0 && path[j - 1] != '/') --j;
    if (j > 1) {
        if (int e = mkdir_all(path.substr(0, j - 1), perm, failed)) return e;
    }
    if (int e = mkdir(path, perm)) {
        // Another process may have made the directory since the first check; that is success too.
        FileStat again;
        if (stat(path, false, &again) == 0 && (again.mode & kModeDir)) return 0;
        *failed = path;
        return e;
    }
    return 0;
}

// Trying both calls saves asking for the type first. On a directory with entries unlink fails,
// then rmdir fails with ENOTEMPTY, and that is the error returned.
int remove(const std::string& path) {
    go::BlockingCall blocking;
    if (::unlink(path.c_str()) == 0) return 0;
    int e = errno;
    if (::rmdir(path.c_str()) == 0) return 0;
    // Report the unlink error unless the path is a directory.
    if (errno != ENOTDIR) e = errno;
    return e;
}

// An empty or missing path is success, while a path ending in "." as an element is refused with
// EINVAL.
int remove_all(const std::string& path, std::string* failed) {
    if (path.empty()) return 0;
    if (path == "." || (path.size() >= 2 && path.compare(path.size() - 2, 2, "/.") == 0)) {
        *failed = path;
        return EINVAL;
    }
    go::BlockingCall blocking;
    struct stat st {};
    // lstat, so that a symlink to a directory is itself unlinked and the tree it points to is left
    // alone.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return 0;
        *failed = path;
        return errno;
    }
    if (S_ISDIR(st.st_mode)) {
        // The listing is complete and closed before anything is removed, so deletions cannot
        // disturb it and no directory stays open during the recursion.
        std::vector<DirEntry> entries;
        if (int e = read_dir(path, &entries)) {
            *failed = path;
            return e;
        }
        // A failing entry does not stop the others: as much as possible is removed, and the first
        // error is the one returned.
        int first = 0;
        for (const DirEntry& d : entries) {
            std::string sub;
            int e = remove_all(join_dir(path, d.name), &sub);
            if (e && !first) {
                first = e;
                *failed = sub;
            }
        }
        // After a failed entry this normally fails as well, since the directory is not empty;
        // first then keeps the original cause. ENOENT means that someone else removed it already.
        if (::rmdir(path.c_str()) != 0 && errno != ENOENT) {
            if (!first) {
                first = errno;
                *failed = path;
            }
        }
        return first;
    }
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        *failed = path;
        return errno;
    }
    return 0;
}

int rename(const std::string& from, const std::string& to) {
    go::BlockingCall blocking;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int getwd(std::string* out) {
    char buf[4096];
    if (!::getcwd(buf, sizeof buf)) return errno;
    *out = buf;
    return 0;
}

int chdir(const std::string& path) { return ::chdir(path.c_str()) == 0 ? 0 : errno; }

std::string temp_dir() {
    // Goes through lookup_env, so an interpreter's private TMPDIR decides where its temporary
    // files go.
    auto v = lookup_env("TMPDIR");
    return v && !v->empty() ? *v : "/tmp";
}

int hostname(std::string* out) {
    // Zeroed and with one byte held back, because gethostname need not end a truncated name with a
    // NUL.
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0) return errno;
    *out = buf;
    return 0;
}

// Entries are added to what *out already holds, and the whole vector is then sorted by name.
int read_dir(const std::string& path, std::vector<DirEntry>* out) {
    go::BlockingCall blocking;
    DIR* d = ::opendir(path.c_str());
    if (!d) return errno;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        DirEntry de;
        de.name = name;
        switch (e->d_type) {
            case DT_DIR: de.type = kModeDir; break;
            case DT_LNK: de.type = kModeSymlink; break;
            case DT_FIFO: de.type = kModeNamedPipe; break;
            case DT_SOCK: de.type = kModeSocket; break;
            case DT_BLK: de.type = kModeDevice; break;
            case DT_CHR: de.type = kModeDevice | kModeCharDevice; break;
            case DT_REG: break;
            // Some file systems leave d_type unknown, so the entry is asked for its type. lstat
            // keeps a symlink a symlink; if it fails, the type keeps its default.
            default: {
                struct stat st {};
                if (::lstat(join_dir(path, name).c_str(), &st) == 0) de.type = go_mode(st.st_mode) & kModeType;
            }
        }
        out->push_back(std::move(de));
    }
    ::closedir(d);
    std::sort(out->begin(), out->end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return 0;
}

int mkdir_temp(const std::string& dir_in, const std::string& pattern, std::string* out) {
    std::string dir = dir_in.empty() ? temp_dir() : dir_in;
    std::string prefix, suffix;
    if (int e = split_pattern(pattern, &prefix, &suffix)) return e;
    prefix = join_dir(dir, prefix);
    for (int tries = 0; tries < 10000; ++tries) {
        std::string name = prefix + random_name() + suffix;
        // mkdir is itself the test for a free name, so no one can take it between a check and the
        // creation. Only EEXIST leads to another try.
        int e = mkdir(name, 0700);
        if (e == 0) {
            *out = name;
            return 0;
        }
        if (e != EEXIST) {
            *out = name;
            return e;
        }
    }
    *out = prefix + suffix;
    return EEXIST;
}

int create_temp(const std::string& dir_in, const std::string& pattern, std::string* name, int* fd) {
    std::string dir = dir_in.empty() ? temp_dir() : dir_in;
    std::string prefix, suffix;
    if (int e = split_pattern(pattern, &prefix, &suffix)) return e;
    prefix = join_dir(dir, prefix);
    for (int tries = 0; tries < 10000; ++tries) {
        *name = prefix + random_name() + suffix;
        // With O_CREAT, O_EXCL makes an existing name fail with EEXIST, so a file that belongs to
        // someone else is not opened. *name holds the path tried, for success and error alike.
        int e = open(*name, O_RDWR | O_CREAT | O_EXCL, 0600, fd);
        if (e != EEXIST) return e;
    }
    *name = prefix + suffix;
    return EEXIST;
}

}  // namespace goi::stdlib::os
