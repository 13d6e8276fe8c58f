// Package os's cores over the operating system: the environment (the
// process's own, or an interpreter's private one), files and directories
// with Go's FileMode bits, and errno values with Go's texts. Failures are
// errno numbers; the binding (bind.cpp) makes *PathError values of them.
// Every descriptor opened here is close-on-exec. Calls that may block are
// bracketed with go::BlockingCall so other goroutines keep running.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace go {
class Scheduler;
}

namespace goi::stdlib::os {

// syscall.Errno.Error: Go's text ("no such file or directory"), "errno N"
// for numbers without one.
std::string errno_text(int e);

// ---------------------------------------------------------------------------
// Environment.

// An interpreter's private environment: installed for its scheduler, it is
// what the scheduler's goroutines see through Getenv/Setenv/Environ.
struct Environment {
    std::mutex mu;
    std::map<std::string, std::string> vars;
};
void set_environment(const go::Scheduler* s, std::shared_ptr<Environment> env);  // null: remove

std::optional<std::string> lookup_env(std::string_view key);
// Setenv: EINVAL for an empty key or one holding '=' or NUL.
int set_env(std::string_view key, std::string_view value);
void unset_env(std::string_view key);
void clear_env();
std::vector<std::string> environ();
// os.Expand: $var and ${var} replaced by mapping(var), Go's rules for
// special names ($1, $*, ${}), a lone $ at the end kept.
std::string expand(std::string_view s, const std::function<std::string(std::string_view)>& mapping);

// An interpreter's standard input: installed for its scheduler, reads of
// os.Stdin's descriptor 0 by its goroutines call it instead of read(2). It
// returns the bytes read, 0 at the end of input, -1 on an error.
using InputFn = std::function<std::int64_t(char* buf, std::size_t n)>;
void set_stdin(const go::Scheduler* s, InputFn fn);  // null fn: remove
// Reads through the calling goroutine's interpreter's input; false when it
// has none (the caller reads descriptor 0).
bool read_stdin(char* buf, std::size_t n, std::int64_t* got);

// ---------------------------------------------------------------------------
// Files.

// Go's FileMode bits.
inline constexpr std::uint32_t kModeDir = 1u << 31, kModeAppend = 1u << 30, kModeExclusive = 1u << 29,
                               kModeTemporary = 1u << 28, kModeSymlink = 1u << 27, kModeDevice = 1u << 26,
                               kModeNamedPipe = 1u << 25, kModeSocket = 1u << 24, kModeSetuid = 1u << 23,
                               kModeSetgid = 1u << 22, kModeCharDevice = 1u << 21, kModeSticky = 1u << 20,
                               kModeIrregular = 1u << 19;
inline constexpr std::uint32_t kModeType = kModeDir | kModeSymlink | kModeNamedPipe | kModeSocket | kModeDevice |
                                           kModeCharDevice | kModeIrregular;
inline constexpr std::uint32_t kModePerm = 0777;

// FileMode.String: "-rw-r--r--", "drwxr-xr-x", "Lrwxrwxrwx".
std::string file_mode_string(std::uint32_t m);

struct FileStat {
    std::string name;           // base name of the path
    std::int64_t size = 0;
    std::uint32_t mode = 0;     // Go FileMode
    std::int64_t mtime_sec = 0;
    std::int64_t mtime_nsec = 0;
    std::uint64_t dev = 0, ino = 0;  // identity, for SameFile
};
// Stat (follow) / Lstat.
int stat(const std::string& path, bool follow, FileStat* out);
int fstat(int fd, const std::string& name, FileStat* out);

// Open with Go's flag values (Linux's O_* numbers) and permission bits.
int open(const std::string& path, int flags, std::uint32_t perm, int* fd);
int close(int fd);
// One read or write; n is what was transferred.
int read(int fd, void* buf, std::size_t len, std::int64_t* n);
int pread(int fd, void* buf, std::size_t len, std::int64_t off, std::int64_t* n);
int write_all(int fd, const void* buf, std::size_t len, std::int64_t* n);
int seek(int fd, std::int64_t off, int whence, std::int64_t* pos);
int fsync(int fd);

int read_file(const std::string& path, std::string* out);
int write_file(const std::string& path, std::string_view data, std::uint32_t perm);
int mkdir(const std::string& path, std::uint32_t perm);
// MkdirAll: the path that failed is stored in *failed.
int mkdir_all(const std::string& path, std::uint32_t perm, std::string* failed);
int remove(const std::string& path);
// RemoveAll: a missing path is success.
int remove_all(const std::string& path, std::string* failed);
int rename(const std::string& from, const std::string& to);
int getwd(std::string* out);
int chdir(const std::string& path);
std::string temp_dir();
int hostname(std::string* out);

struct DirEntry {
    std::string name;
    std::uint32_t type = 0;  // the type bits of its FileMode
};
// ReadDir: entries sorted by name.
int read_dir(const std::string& path, std::vector<DirEntry>* out);

// MkdirTemp / CreateTemp: pattern's last '*' (else its end) replaced by a
// random number. kPatternSeparator: the pattern holds a '/'.
inline constexpr int kPatternSeparator = -1;
int mkdir_temp(const std::string& dir, const std::string& pattern, std::string* out);
int create_temp(const std::string& dir, const std::string& pattern, std::string* name, int* fd);

}  // namespace goi::stdlib::os
