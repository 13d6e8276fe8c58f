// Packages os and syscall (its Errno) as scripts see them: the environment,
// files and directories, *File with Go's errors (*PathError wrapping an
// Errno that errors.Is matches against ErrNotExist and friends), FileMode,
// FileInfo and DirEntry, Stdin/Stdout/Stderr, Args and Exit.
//
// Register after package time (FileInfo.ModTime returns time.Time).
#include "interp/stdlib/os/bind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "interp/bind/dynamic.h"
#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/runtime/goroutine.h"
#include "interp/runtime/scheduler.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/io/io.h"
#include "interp/stdlib/os/fs_shared.h"
#include "interp/stdlib/os/os.h"
#include "interp/stdlib/output.h"
#include "interp/stdlib/strings/host.h"
#include "interp/stdlib/time/time.h"
#include "interp/stdlib/time/value_methods.h"
#include "interp/vm/goroutine.h"

namespace goi::stdlib {

namespace {

using bind::Error;
using bind::Int64;
using go::Int;

// Gives scripts the operating system: environment, files, directories and process data, with
// errors shaped as Go's. bind_os registers it all in one pass, value types first, then the
// FileInfo and DirEntry interfaces, then the types and functions whose signatures name them. Most
// functions call a helper or system call, take the errno it yields and wrap it in an error object
// on the collector's heap. Shared state is one set of sentinel errors, the Args cell and two
// interface descriptors; the last three are null until bind_os has run, so the accessors that
// return them are of use only afterwards.
struct Errno {
    bind::Uintptr e;
    int num() const { return static_cast<int>(e); }
};
using osfs::FileMode;
using osfs::PathError;
// The error of operations on two paths: Rename, Symlink and Link return it.
struct LinkError {
    go::String op, old_path, new_path;
    Error err;
    go::String error() const {
        // Gives "rename a b: " followed by the text of the cause.
        return make_string(op.str() + " " + old_path.str() + " " + new_path.str() + ": " + bind::error_text(err).str());
    }
    Error unwrap() const { return err; }
};
// The error of calls that involve no path, such as setenv, hostname, getwd and pipe2.
struct SyscallError {
    go::String syscall;
    Error err;
    go::String error() const { return make_string(syscall.str() + ": " + bind::error_text(err).str()); }
    Error unwrap() const { return err; }
};
// The FileInfo of Stat, Lstat and File.Stat.
struct FileStat {
    // A snapshot taken at the time of the call; later changes to the file don't show in it.
    // Scripts hold a pointer to one inside a FileInfo interface.
    go::String name;
    Int64 size;
    Int64 mtime_sec;
    Int64 mtime_nsec;
    // Go's mode bits, not the system's st_mode: IsDir tests it with kModeDir.
    std::uint32_t mode;
    // Kept for SameFile, which compares both.
    std::uint64_t dev, ino;
};
// The DirEntry of ReadDir.
struct DirEntry {
    // Normally Info joins dir and name to find the file again; os_dir_entry_of leaves dir empty
    // and sets full instead.
    go::String dir, name;
    go::String full;  // the path itself when not dir/name (a walk's root)
    std::uint32_t type;
};
// *os.File.
struct File {
    Int fd;
    go::String name;
    // Set by file_close. The read, write, seek, stat and directory helpers test it first, so that
    // a descriptor number the system has since handed out again isn't used through an old File.
    bool closed;
    // Readdir, ReadDir and Readdirnames share this position, so mixed calls carry on from one
    // another.
    Int dir_pos;  // entries already returned by ReadDir / Readdirnames
    // The listing those calls page through, read at the first of them, so
    // paging neither repeats nor skips entries and reads the directory once.
    go::Slice<go::Interface> dir_entries;
    // Needed beside the listing, because the listing of an empty directory looks the same as one
    // not yet read.
    bool dir_read;
};

// These errors are recognised by identity, not by text, so there must be exactly one instance of
// each.
struct Sentinels {
    Error not_exist, exist, permission, closed, invalid, pattern;
};
// Built on the first call, so it does not depend on the order in which static objects are
// initialised. The reference is mutable because bind_os needs the address of each member.
Sentinels& sentinels() {
    static Sentinels s{errors::make("file does not exist"), errors::make("file already exists"),
                       errors::make("permission denied"),   errors::make("file already closed"),
                       errors::make("invalid argument"),    errors::make("pattern contains path separator")};
    return s;
}

// Identity as Go compares pointer errors: same type and same data word. Two errors made separately
// from the same text are different.
bool same(const Error& a, const Error& b) { return a.value.type == b.value.type && a.value.data == b.value.data; }

// Copies a C++ value into collector memory, so that a script can keep the object after the calling
// function has returned.
template <typename T>
T* heap(const T& v) {
    auto* p = static_cast<T*>(go::alloc(sizeof(T)));
    *p = v;
    return p;
}

// Boxes the number by value, so scripts see a syscall.Errno. It does not treat 0 as success:
// errno_error(0) is a non-nil error, so callers test for 0 first.
Error errno_error(int e) { return Error(bind::box(Errno{static_cast<bind::Uintptr>(e)})); }

// Turns a helper's return code into a *PathError. Since 0 gives the nil error, callers can pass
// the result of a call straight in without a branch.
Error path_error(const char* op, const std::string& path, int e) {
    if (e == 0) return {};
    // kPatternSeparator is a code the temp-file helpers return beside real errno values; it maps
    // to its own sentinel, as no Errno describes it.
    Error inner = e == os::kPatternSeparator ? sentinels().pattern : errno_error(e);
    return Error(bind::box(heap(PathError{make_string(op), make_string(path), inner})));
}

// For causes that are not an errno, such as a closed file or a negative offset. Unlike path_error
// it has no success case and always gives an error.
Error path_error_with(const char* op, const std::string& path, Error inner) {
    return Error(bind::box(heap(PathError{make_string(op), make_string(path), inner})));
}

// The error under a *PathError, *LinkError or *SyscallError.
Error underlying(Error err) {
    // The type is compared before the cast, because data is an untyped pointer. Only one layer is
    // removed: a *PathError inside a *LinkError would be returned as it is.
    if (err.value.type == bind::runtime_type_of<PathError*>()) return static_cast<PathError*>(err.value.data)->err;
    if (err.value.type == bind::runtime_type_of<LinkError*>()) return static_cast<LinkError*>(err.value.data)->err;
    if (err.value.type == bind::runtime_type_of<SyscallError*>()) return static_cast<SyscallError*>(err.value.data)->err;
    return err;
}

// The errno held directly in an error, or 0 when the error is of another type. Wrapped errors must
// go through underlying first.
int errno_of(const Error& e) {
    if (e.value.type != bind::runtime_type_of<Errno>()) return 0;
    return static_cast<const Errno*>(e.value.value_ptr())->num();
}

// Sorts errno values into Go's three error classes. Several numbers can share a class: both EACCES
// and EPERM match ErrPermission, and a directory that isn't empty counts as existing. Any other
// target gives false.
bool errno_is(int e, const Error& target) {
    const Sentinels& s = sentinels();
    if (same(target, s.permission)) return e == EACCES || e == EPERM;
    if (same(target, s.exist)) return e == EEXIST || e == ENOTEMPTY;
    if (same(target, s.not_exist)) return e == ENOENT;
    return false;
}

// Serves IsNotExist, IsExist and IsPermission. A *PathError holding ENOENT is unwrapped, its
// number found and matched against the not-exist class; a bare ErrNotExist has no number and
// matches by identity.
bool is_kind(Error err, const Error& sentinel) {
    err = underlying(err);
    if (int e = errno_of(err)) return errno_is(e, sentinel);
    return same(err, sentinel);
}

std::string s(go::String v) { return v.str(); }

// Boxes a pointer to the record, not the record itself. SameFile, os_info_is_dir and
// os_dir_entry_of rely on data pointing at a FileStat.
go::Interface box_info(const os::FileStat& st) {
    return bind::box(
        heap(FileStat{make_string(st.name), st.size, st.mtime_sec, st.mtime_nsec, st.mode, st.dev, st.ino}));
}

// Makes an open File with its listing unread. The name serves for error texts and, for a
// directory, as the path that ReadDir lists.
File* new_file(int fd, const std::string& name) { return heap(File{fd, make_string(name), false, 0, {}, false}); }

// The next n entries of a directory file (n <= 0: all the rest; then no
// io.EOF at the end, as Go's ReadDir).
std::tuple<go::Slice<go::Interface>, Error> read_dir_next(File* f, Int n);

// ---------------------------------------------------------------------------
// *File methods.

std::tuple<Int, Error> file_read(File* f, Bytes p) {
    // The closed test comes before the empty-buffer test, so even a zero-length read of a closed
    // file reports an error.
    if (f->closed) return {0, path_error_with("read", s(f->name), sentinels().closed)};
    // Without this an empty buffer would read 0 bytes and be taken for the end of the file below.
    if (p.len == 0) return {0, Error{}};
    std::int64_t n = 0;
    // Descriptor 0 is first offered to read_stdin, which may supply the input itself; when it
    // returns false, the ordinary read below is used. A negative count from it becomes EIO.
    if (f->fd == 0 && os::read_stdin(reinterpret_cast<char*>(p.ptr), static_cast<std::size_t>(p.len), &n)) {
        if (n < 0) return {0, path_error("read", s(f->name), EIO)};
        if (n == 0) return {0, io::eof()};
        return {n, Error{}};
    }
    if (int e = os::read(static_cast<int>(f->fd), p.ptr, static_cast<std::size_t>(p.len), &n))
        return {0, path_error("read", s(f->name), e)};
    // A read of 0 bytes into a non-empty buffer means the end of the file, which Go reports as
    // io.EOF.
    if (n == 0) return {0, io::eof()};
    return {n, Error{}};
}

std::tuple<Int, Error> file_read_at(File* f, Bytes p, Int64 off) {
    if (f->closed) return {0, path_error_with("read", s(f->name), sentinels().closed)};
    if (off < 0) return {0, path_error_with("readat", s(f->name), errors::make("negative offset"))};
    Int done = 0;
    // pread may return less than asked, so it is repeated until the buffer is full. With a 10-byte
    // file, offset 6 and an 8-byte buffer, the first call gives 4 bytes and the second 0, so the
    // result is 4 with io.EOF.
    while (done < p.len) {
        std::int64_t n = 0;
        if (int e = os::pread(static_cast<int>(f->fd), p.ptr + done, static_cast<std::size_t>(p.len - done), off + done, &n))
            return {done, path_error("read", s(f->name), e)};
        if (n == 0) return {done, io::eof()};
        done += n;
    }
    return {done, Error{}};
}

std::tuple<Int, Error> write_bytes(File* f, std::string_view data) {
    if (f->closed) return {0, path_error_with("write", s(f->name), sentinels().closed)};
    // The standard streams go where the interpreter sends its output.
    if (f->fd == 1 || f->fd == 2) {
        // Recognised by descriptor number, so any File on 1 or 2 is redirected, not only the
        // Stdout and Stderr variables. The full length is reported as written.
        write_stream(f->fd == 1 ? Stream::Stdout : Stream::Stderr, data);
        return {static_cast<Int>(data.size()), Error{}};
    }
    std::int64_t n = 0;
    // The count reached before a failure is returned along with the error, as Go's Write does.
    if (int e = os::write_all(static_cast<int>(f->fd), data.data(), data.size(), &n))
        return {n, path_error("write", s(f->name), e)};
    return {n, Error{}};
}

Error file_close(File* f) {
    if (f->closed) return path_error_with("close", s(f->name), sentinels().closed);
    // Set before the system call, so a close that fails is not tried again on a number that may
    // already belong to another file. A second Close gets the "already closed" error.
    f->closed = true;
    return path_error("close", s(f->name), os::close(static_cast<int>(f->fd)));
}

std::tuple<Int64, Error> file_seek(File* f, Int64 off, Int whence) {
    if (f->closed) return {0, path_error_with("seek", s(f->name), sentinels().closed)};
    std::int64_t pos = 0;
    if (int e = os::seek(static_cast<int>(f->fd), off, static_cast<int>(whence), &pos))
        return {0, path_error("seek", s(f->name), e)};
    return {pos, Error{}};
}

std::tuple<go::Interface, Error> file_stat(File* f) {
    if (f->closed) return {go::Interface{}, path_error_with("stat", s(f->name), sentinels().closed)};
    os::FileStat st;
    // A descriptor carries no name, so the name the File was opened with is passed in for the
    // FileInfo.
    if (int e = os::fstat(static_cast<int>(f->fd), s(f->name), &st)) return {go::Interface{}, path_error("stat", s(f->name), e)};
    return {box_info(st), Error{}};
}

// ---------------------------------------------------------------------------
// Functions.

std::tuple<go::Interface, Error> do_stat(go::String name, bool follow) {
    os::FileStat st;
    // With follow false a symbolic link is described itself, and the error names lstat instead of
    // stat.
    if (int e = os::stat(s(name), follow, &st)) return {go::Interface{}, path_error(follow ? "stat" : "lstat", s(name), e)};
    return {box_info(st), Error{}};
}

std::tuple<File*, Error> open_file(go::String name, Int flags, FileMode perm) {
    int fd = -1;
    // The flags go through unchanged, which works because bind_os registers the O_ constants with
    // the system's own values.
    if (int e = os::open(s(name), static_cast<int>(flags), perm.m, &fd))
        return {nullptr, path_error("open", s(name), e)};
    return {new_file(fd, s(name)), Error{}};
}

std::tuple<go::Slice<go::Interface>, Error> read_dir(go::String name) {
    std::vector<os::DirEntry> entries;
    int e = os::read_dir(s(name), &entries);
    if (e) return {go::Slice<go::Interface>{}, path_error("open", s(name), e)};
    auto n = static_cast<Int>(entries.size());
    // An empty directory allocates nothing and gives a null pointer with length 0.
    go::Slice<go::Interface> out{n ? static_cast<go::Interface*>(go::alloc(sizeof(go::Interface) * static_cast<std::size_t>(n)))
                                   : nullptr,
                                 n, n};
    // Each entry is its own heap object, held by pointer in the interface, and all share the
    // directory string. The full path stays empty, so Info joins the two parts.
    for (Int i = 0; i < n; ++i)
        out.ptr[i] = bind::box(heap(DirEntry{name, make_string(entries[static_cast<std::size_t>(i)].name), go::String{},
                                             entries[static_cast<std::size_t>(i)].type}));
    return {out, Error{}};
}

std::tuple<go::Slice<go::Interface>, Error> read_dir_next(File* f, Int n) {
    if (f->closed) return {go::Slice<go::Interface>{}, path_error_with("readdirent", s(f->name), sentinels().closed)};
    if (!f->dir_read) {
        auto [listing, err] = read_dir(f->name);
        if (!err.is_nil()) return {go::Slice<go::Interface>{}, path_error("readdirent", s(f->name), ENOTDIR)};
        f->dir_entries = listing;
        f->dir_read = true;
    }
    go::Slice<go::Interface> all = f->dir_entries;
    // Keeps the start within the listing, so count can't become negative.
    Int from = std::min(f->dir_pos, all.len);
    Int count = all.len - from;
    // With 5 entries and n = 2, successive calls return 2, 2 and 1 entries, then an empty slice
    // with io.EOF. With n = 0 the first call returns all 5 and later ones none, without an error.
    if (n > 0 && count > n) count = n;
    f->dir_pos = from + count;
    // The result points into the cached listing. Its capacity equals its length, so a script's
    // append has to move to new memory and can't overwrite the entries still to be returned.
    go::Slice<go::Interface> out{count ? all.ptr + from : nullptr, count, count};
    if (n > 0 && count == 0) return {out, io::eof()};
    return {out, Error{}};
}

// UserCacheDir / UserConfigDir: $XDG_..._HOME, else $HOME + suffix.
std::tuple<go::String, Error> user_dir(const char* xdg, const char* suffix) {
    auto d = os::lookup_env(xdg);
    // A variable that is set but empty counts as unset here, and likewise for HOME below.
    if (d && !d->empty()) return {make_string(*d), Error{}};
    auto h = os::lookup_env("HOME");
    if (!h || h->empty()) return {go::String{}, errors::make(std::string("neither $") + xdg + " nor $HOME are defined")};
    return {make_string(*h + suffix), Error{}};
}

void exit_program(Int code) {
    go::Goroutine* g = go::current_goroutine();
    // Without a scheduler there is no script run to end, so the process itself exits.
    if (!g || !g->sched) std::exit(static_cast<int>(code));
    // Tells the scheduler that the run ended, and with which code, in place of calling std::exit
    // from inside a goroutine.
    g->sched->end({go::Ending::Exited, "os.Exit(" + std::to_string(code) + ")", static_cast<int>(code)});
    // Nothing runs after os.Exit: the goroutine parks for good.
    vm::park_after_host(*bind::calling_stack());
}

go::Slice<go::String> strings_of(const std::vector<std::string>& v) {
    auto n = static_cast<Int>(v.size());
    // Room for at least one string is requested, so an empty list does not lead to an allocation
    // of size 0.
    go::Slice<go::String> out{static_cast<go::String*>(go::alloc(sizeof(go::String) * (v.empty() ? 1 : v.size()))), n, n};
    for (Int i = 0; i < n; ++i) out.ptr[i] = make_string(v[static_cast<std::size_t>(i)]);
    return out;
}

std::vector<std::string> process_args() {
    // The kernel stores the arguments one after another, each closed by a zero byte, so reading up
    // to '\0' gives one per step and keeps empty ones. If the file can't be opened the list is
    // empty.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string a;
    while (std::getline(in, a, '\0')) args.push_back(a);
    return args;
}

// The cell behind the script's os.Args variable, set by bind_os; writing through it changes what
// scripts see.
go::Slice<go::String>* g_args = nullptr;
// Kept so that code outside bind_os can name FileInfo and DirEntry in signatures of its own.
const bind::TypeDesc* g_file_info = nullptr;
const bind::TypeDesc* g_dir_entry = nullptr;

// Binds a function and then replaces the signature derived from its C++ types. A C++ go::Interface
// doesn't say which Go interface is meant, so FileInfo and DirEntry must be given explicitly.
template <typename F>
void explicit_sig(bind::Package& p, const char* name, F f, std::vector<const bind::TypeDesc*> params,
                  std::vector<const bind::TypeDesc*> results) {
    bind::BoundFn b = bind::bind_function(f);
    b.signature = bind::func_of(std::move(params), std::move(results));
    p.add_function(name, b);
}

}  // namespace

namespace osfs {

go::String PathError::error() const {
    return make_string(op.str() + " " + path.str() + ": " + bind::error_text(err).str());
}

bool PathError::timeout() const {
    // Looks for a Timeout method returning bool on the wrapped error's own type. An Errno has one,
    // so a *PathError around EAGAIN times out, while a cause without such a method gives false.
    const go::Method* m = bind::method_of(err.value.type, "Timeout", bind::func_of({}, {bind::basic(go::Kind::Bool)}));
    return m && bind::call_method<bool>(err.value, m);
}

// Unlike the local path_error, this takes a finished error as the cause and so never returns nil.
Error path_error(const char* op, go::String path, Error inner) {
    return Error(bind::box(heap(PathError{make_string(op), path, inner})));
}

Error err_invalid() { return sentinels().invalid; }

std::tuple<go::Interface, Error> open_read(go::String name) {
    auto [f, err] = open_file(name, O_RDONLY, FileMode{0});
    // The failure returns an empty interface. Boxing the null File* instead would give a value
    // that carries a type and so is not nil to a script.
    if (err) return {go::Interface{}, err};
    return {bind::box(f), Error{}};
}

std::tuple<go::Interface, Error> stat_follow(go::String name) { return do_stat(name, true); }

}  // namespace osfs

// Null until bind_os has run, as are the two descriptors returned below.
go::Slice<go::String>* os_args_cell() { return g_args; }
const bind::TypeDesc* os_file_info_desc() { return g_file_info; }
const bind::TypeDesc* os_dir_entry_desc() { return g_dir_entry; }
std::tuple<go::Interface, Error> os_lstat(go::String path) { return do_stat(path, false); }
std::tuple<go::Slice<go::Interface>, Error> os_read_dir(go::String path) { return read_dir(path); }

// Builds a DirEntry for a path that is already known whole, so the full path is stored and no join
// is needed. The info must hold a FileStat from this package, as the cast is not checked.
go::Interface os_dir_entry_of(go::String path, go::Interface info) {
    auto* st = static_cast<FileStat*>(info.data);
    return bind::box(heap(DirEntry{go::String{}, st->name, path, st->mode & os::kModeType}));
}

Error os_errno_error(int e) { return errno_error(e); }
Error os_path_error(const char* op, const std::string& path, int e) { return path_error(op, path, e); }

go::Interface os_new_file(int fd, const std::string& name) { return bind::box(new_file(fd, name)); }

// Returns -1 for a value that is not a *File, for a nil *File and for a closed one, so callers
// have a single failure value to test.
int os_file_fd(const go::Interface& v) {
    if (v.type != bind::runtime_type_of<File*>() || !v.data) return -1;
    auto* f = static_cast<const File*>(v.data);
    return f->closed ? -1 : static_cast<int>(f->fd);
}

// An empty interface gives false; anything else must hold a FileStat.
bool os_info_is_dir(go::Interface info) {
    return info.data && (static_cast<FileStat*>(info.data)->mode & os::kModeDir) != 0;
}

// Go's methods on a nil *File fail with ErrInvalid without touching it (Fd
// gives ^uintptr(0), Name panics): every *File method goes through this.
template <typename R>
R nil_file_result() {
    // The result for a nil receiver is chosen from the return type at compile time: a lone error,
    // a descriptor number, or a tuple.
    if constexpr (std::is_same_v<R, Error>) {
        return sentinels().invalid;
    } else if constexpr (std::is_same_v<R, bind::Uintptr>) {
        return static_cast<bind::Uintptr>(~std::uintptr_t{0});
    } else if constexpr (requires { std::tuple_size<R>::value; }) {
        // Recognises a tuple by its having a size. The error is the last element by Go's
        // convention, and the others keep their zero values, so a nil Read gives 0 and ErrInvalid.
        R r{};
        std::get<std::tuple_size_v<R> - 1>(r) = sentinels().invalid;
        return r;
    } else {
        // Reached by result types that can't carry an error, such as the string of Name.
        go::raise(go::ErrorCode::NilDereference);
        return R{};
    }
}

// The two pointer parameters only carry types for deduction and are never read; nil_file passes
// null for both. Spelling out A... gives the returned lambda a plain parameter list.
template <typename L, typename R, typename... A>
auto nil_file_impl(L l, std::tuple<File*, A...>*, R*) {
    return [l](File* f, A... a) -> R {
        if (!f) return nil_file_result<R>();
        return l(f, a...);
    };
}

// Wraps a *File method so that the nil test runs before its body. The argument and result types
// are taken from the callable, so functions and lambdas work alike.
template <typename L>
auto nil_file(L l) {
    using S = bind::Signature<L>;
    return nil_file_impl(l, static_cast<typename S::Args*>(nullptr), static_cast<typename S::Result*>(nullptr));
}

// Has no effect before bind_os, since the cell doesn't exist yet; bind_os then fills it with the
// process's own command line. A host that wants other arguments must call this afterwards.
void set_os_args(const std::vector<std::string>& args) {
    if (g_args) *g_args = strings_of(args);
}

// The order of registration matters: a descriptor must exist before a signature can name it, so
// FileMode precedes the FileInfo interface, and that precedes DirEntry, whose Info method returns
// it.
void bind_os(bind::SymbolTable& t) {
    using bind::basic;
    namespace tm = stdlib::time;
    // Used twice, for Errno and for FileMode: the methods gathered in the builder's scope are
    // carried out of it and passed to finish_value_methods.
    std::vector<const vm::Function*> values;
    {
        bind::Package sys(t, "syscall/syscall");
        {
            auto b = sys.type<Errno>("Errno", basic(go::Kind::Uintptr));
            ValueMethods<Errno> m(sys, b, "Errno");
            m.def("Error", +[](Errno e) { return make_string(os::errno_text(e.num())); })
                .def("Is", +[](Errno e, Error target) { return errno_is(e.num(), target); })
                .def("Timeout", +[](Errno e) { return e.num() == EAGAIN || e.num() == ETIMEDOUT; })
                .def("Temporary", +[](Errno e) {
                    // Includes the two codes that Timeout accepts, so an Errno that times out is
                    // also temporary.
                    return e.num() == EINTR || e.num() == EMFILE || e.num() == ENFILE || e.num() == EAGAIN ||
                           e.num() == ETIMEDOUT || e.num() == ECONNRESET || e.num() == ECONNABORTED;
                });
            values = m.values();
        }
        finish_value_methods<Errno>(values);
        // Names for the common codes only. The numbers come from the host's errno.h, so they match
        // what failing calls report.
        static constexpr std::pair<const char*, int> kErrnos[] = {
            {"ENOENT", ENOENT}, {"EEXIST", EEXIST}, {"EACCES", EACCES}, {"EPERM", EPERM}, {"EINVAL", EINVAL},
            {"ENOTDIR", ENOTDIR}, {"EISDIR", EISDIR}, {"ENOTEMPTY", ENOTEMPTY}, {"EPIPE", EPIPE},
            {"EAGAIN", EAGAIN}, {"EINTR", EINTR}, {"EBADF", EBADF}};
        for (auto [name, v] : kErrnos) sys.constant(name, constant::Value::make_int64(v), bind::type_desc<Errno>());
    }

    // FileMode, FileInfo, DirEntry and PathError are io/fs's types; os's
    // names are aliases of them, as in Go (%T shows "fs.FileMode").
    bind::Package fsp(t, "io/fs/fs");
    bind::Package p(t, "os/os");
    {
        auto b = fsp.type<FileMode>("FileMode", basic(go::Kind::Uint32));
        ValueMethods<FileMode> m(fsp, b, "FileMode");
        m.def("String", +[](FileMode f) { return make_string(os::file_mode_string(f.m)); })
            .def("IsDir", +[](FileMode f) { return (f.m & os::kModeDir) != 0; })
            .def("IsRegular", +[](FileMode f) { return (f.m & os::kModeType) == 0; })
            .def("Perm", +[](FileMode f) { return FileMode{f.m & os::kModePerm}; })
            .def("Type", +[](FileMode f) { return FileMode{f.m & os::kModeType}; });
        values = m.values();
    }
    finish_value_methods<FileMode>(values);
    const bind::TypeDesc* mode = bind::type_desc<FileMode>();
    const bind::TypeDesc* str = basic(go::Kind::String);
    const bind::TypeDesc* err = bind::error_desc();
    const bind::TypeDesc* boolean = basic(go::Kind::Bool);
    // Methods are listed in byte order of their names, which is why ModTime comes before Mode: 'T'
    // sorts before 'e'.
    const bind::TypeDesc* file_info = fsp.interface(
        "FileInfo", {{"IsDir", bind::func_of({}, {boolean})},
                     {"ModTime", bind::func_of({}, {bind::type_desc<tm::Time>()})},
                     {"Mode", bind::func_of({}, {mode})},
                     {"Name", bind::func_of({}, {str})},
                     {"Size", bind::func_of({}, {basic(go::Kind::Int64)})},
                     {"Sys", bind::func_of({}, {bind::any_desc()})}});
    // Must follow FileInfo, as Info's signature uses that descriptor.
    const bind::TypeDesc* dir_entry =
        fsp.interface("DirEntry", {{"Info", bind::func_of({}, {file_info, err})},
                                 {"IsDir", bind::func_of({}, {boolean})},
                                 {"Name", bind::func_of({}, {str})},
                                 {"Type", bind::func_of({}, {mode})}});

    g_file_info = file_info;
    g_dir_entry = dir_entry;
    // Registered in io/fs only; os gets the name as an alias further down, so both packages share
    // a single type.
    fsp.type<PathError>("PathError")
        .field("Op", &PathError::op)
        .field("Path", &PathError::path)
        .field("Err", &PathError::err)
        .method("Error", &PathError::error)
        .method("Timeout", &PathError::timeout)
        .method("Unwrap", &PathError::unwrap);
    p.type<LinkError>("LinkError")
        .field("Op", &LinkError::op)
        .field("Old", &LinkError::old_path)
        .field("New", &LinkError::new_path)
        .field("Err", &LinkError::err)
        .method("Error", &LinkError::error)
        .method("Unwrap", &LinkError::unwrap);
    p.type<SyscallError>("SyscallError")
        .field("Syscall", &SyscallError::syscall)
        .field("Err", &SyscallError::err)
        .method("Error", &SyscallError::error)
        .method("Unwrap", &SyscallError::unwrap);
    // The concrete type behind the FileInfo values that this package returns; its methods are the
    // ones the interface asks for.
    p.handle<FileStat>("fileStat")
        .method("Name", [](FileStat* f) { return f->name; })
        .method("Size", [](FileStat* f) { return f->size; })
        .method("Mode", [](FileStat* f) { return FileMode{f->mode}; })
        .method("ModTime", [](FileStat* f) { return tm::unix_time(f->mtime_sec, f->mtime_nsec); })
        .method("IsDir", [](FileStat* f) { return (f->mode & os::kModeDir) != 0; })
        .method("Sys", [](FileStat*) { return go::Interface{}; });
    {
        // Three methods whose signatures follow from their C++ types are bound here. Info returns
        // a FileInfo and needs its signature set by hand, so it is added below.
        auto b = p.handle<DirEntry>("unixDirent");
        b.method("Name", [](DirEntry* d) { return d->name; })
            .method("IsDir", [](DirEntry* d) { return (d->type & os::kModeDir) != 0; })
            .method("Type", [](DirEntry* d) { return FileMode{d->type}; });
        bind::BoundFn info = bind::bind_method<DirEntry>([](DirEntry* d) {
            std::string path = d->full.str();
            // The slash is added only where needed: "a" and "b" give "a/b", "a/" and "b" give the
            // same, and an empty dir gives just "b".
            if (path.empty()) {
                path = d->dir.str();
                path += (path.empty() || path.back() == '/') ? "" : "/";
                path += d->name.str();
            }
            os::FileStat st;
            // The file is looked up when Info is called, not when the directory was listed, so an
            // entry removed in between gives an error. Links are not followed.
            if (int e = os::stat(path, false, &st)) return std::make_tuple(go::Interface{}, path_error("lstat", path, e));
            return std::make_tuple(box_info(st), Error{});
        });
        info.signature = bind::func_of({}, {file_info, err});
        bind::TypeDesc* d = bind::mutable_registered(typeid(DirEntry));
        // The three are Name, IsDir and Type. Once Info has been appended the size is 4, so it is
        // not added twice to the same descriptor; a further method bound above means changing this
        // number.
        if (d && d->methods.size() == 3) {
            bind::MethodDesc md;
            md.name = "Info";
            md.signature = info.signature;
            md.fn = p.make_function("os.(*unixDirent).Info", info);
            d->methods.push_back(md);
        }
    }
    {
        auto b = p.type<File>("File");
        // Each function is wrapped by nil_file, so the bodies can use f without testing it.
        b.nil_method("Read", nil_file(&file_read))
            .nil_method("ReadAt", nil_file(&file_read_at))
            .nil_method("Write", nil_file([](File* f, Bytes b) { return write_bytes(f, view(b)); }))
            .nil_method("WriteString", nil_file([](File* f, go::String s) { return write_bytes(f, s.view()); }))
            .nil_method("WriteAt", nil_file([](File* f, Bytes b, Int64 off) {
                if (f->closed) return std::make_tuple(Int{0}, path_error_with("write", f->name.str(), sentinels().closed));
                Int done = 0;
                while (done < b.len) {
                    // pwrite may write less than asked, so the loop continues from where it
                    // stopped. On failure, done still tells how much was written.
                    ssize_t w = ::pwrite(static_cast<int>(f->fd), b.ptr + done, static_cast<std::size_t>(b.len - done), off + done);
                    if (w < 0) return std::make_tuple(done, path_error("write", f->name.str(), errno));
                    done += w;
                }
                return std::make_tuple(done, Error{});
            }))
            .nil_method("Close", nil_file(&file_close))
            .nil_method("Name", nil_file([](File* f) { return f->name; }))
            .nil_method("Seek", nil_file(&file_seek))
            .nil_method("Sync", nil_file([](File* f) { return path_error("sync", f->name.str(), os::fsync(static_cast<int>(f->fd))); }))
            .nil_method("Fd", nil_file([](File* f) { return static_cast<bind::Uintptr>(f->fd); }))
            .nil_method("Truncate", nil_file([](File* f, Int64 size) {
                // errno is meaningful only after a failure, so success is passed on as an explicit
                // 0.
                return path_error("truncate", f->name.str(), ::ftruncate(static_cast<int>(f->fd), size) == 0 ? 0 : errno);
            }));
        b.nil_method("Readdirnames", nil_file([](File* f, Int n) {
            auto [entries, err] = read_dir_next(f, n);
            std::vector<std::string> names;
            // The cast holds because read_dir is what fills the listing, and it boxes only
            // DirEntry pointers.
            for (Int i = 0; i < entries.len; ++i) names.push_back(static_cast<DirEntry*>(entries[i].data)->name.str());
            // Names are returned together with the error, so the last page with n > 0 is an empty
            // list and io.EOF.
            return std::make_tuple(strings_of(names), err);
        }))
            .nil_method("Chmod", nil_file([](File* f, FileMode m) {
                // The mask keeps the low twelve bits, so type bits such as ModeDir don't reach the
                // system call.
                return path_error("chmod", f->name.str(), ::fchmod(static_cast<int>(f->fd), m.m & 07777) == 0 ? 0 : errno);
            }))
            .nil_method("Chown", nil_file([](File* f, Int uid, Int gid) {
                int r = ::fchown(static_cast<int>(f->fd), static_cast<uid_t>(uid), static_cast<gid_t>(gid));
                return path_error("chown", f->name.str(), r == 0 ? 0 : errno);
            }));
        // Readdir: the next n entries as FileInfo values (Lstat of each; an
        // entry removed meanwhile is left out, as Go leaves it out).
        bind::BoundFn rdi = bind::bind_method<File>(nil_file(+[](File* f, Int n) {
            auto [entries, err] = read_dir_next(f, n);
            // The FileInfo values live in collector memory from the start:
            // a C++ container would hide them from the collector.
            go::Slice<go::Interface> out{
                entries.len ? static_cast<go::Interface*>(go::alloc(sizeof(go::Interface) * entries.len)) : nullptr, 0,
                entries.len};
            for (Int i = 0; i < entries.len; ++i) {
                auto* d = static_cast<DirEntry*>(entries[i].data);
                os::FileStat st;
                // The slice starts with length 0 and capacity for all entries, and grows only when
                // the lookup succeeds. If one of 5 entries has gone, the result has length 4 and
                // capacity 5.
                if (os::stat(s(d->dir) + "/" + s(d->name), false, &st) == 0) out.ptr[out.len++] = box_info(st);
            }
            return std::make_tuple(out, err);
        }), false, true);
        // The C++ function returns a slice of plain interfaces; this tells scripts that they are
        // FileInfo values.
        rdi.signature = bind::func_of({basic(go::Kind::Int)}, {bind::slice_of(file_info), err});
        // Appended through the registered descriptor, since the builder's own methods take their
        // signature from the C++ types. ReadDir and Stat follow the same way.
        if (bind::TypeDesc* fdd = bind::mutable_registered(typeid(File))) {
            bind::MethodDesc m;
            m.name = "Readdir";
            m.signature = rdi.signature;
            m.fn = p.make_function("os.(*File).Readdir", rdi);
            fdd->methods.push_back(m);
        }
        bind::BoundFn rd = bind::bind_method<File>(nil_file(&read_dir_next), false, true);
        rd.signature = bind::func_of({basic(go::Kind::Int)}, {bind::slice_of(dir_entry), err});
        bind::TypeDesc* fd_desc = bind::mutable_registered(typeid(File));
        if (fd_desc) {
            bind::MethodDesc rmd;
            rmd.name = "ReadDir";
            rmd.signature = rd.signature;
            rmd.fn = p.make_function("os.(*File).ReadDir", rd);
            fd_desc->methods.push_back(rmd);
        }
        bind::BoundFn st = bind::bind_method<File>(nil_file(&file_stat), false, true);
        st.signature = bind::func_of({}, {file_info, err});
        bind::TypeDesc* d = bind::mutable_registered(typeid(File));
        bind::MethodDesc md;
        md.name = "Stat";
        md.signature = st.signature;
        md.fn = p.make_function("os.(*File).Stat", st);
        if (d) d->methods.push_back(md);
    }

    // Constants.
    static constexpr std::pair<const char*, long> kFlags[] = {
        {"O_RDONLY", O_RDONLY}, {"O_WRONLY", O_WRONLY}, {"O_RDWR", O_RDWR},   {"O_APPEND", O_APPEND},
        {"O_CREATE", O_CREAT},  {"O_EXCL", O_EXCL},     {"O_SYNC", O_SYNC},   {"O_TRUNC", O_TRUNC}};
    // The values are the system's, so scripts can combine them and open_file can pass them on
    // untranslated.
    for (auto [name, v] : kFlags) p.typed_constant(name, v);
    static constexpr std::pair<const char*, std::uint32_t> kModes[] = {
        {"ModeDir", os::kModeDir},           {"ModeAppend", os::kModeAppend},   {"ModeExclusive", os::kModeExclusive},
        {"ModeTemporary", os::kModeTemporary}, {"ModeSymlink", os::kModeSymlink}, {"ModeDevice", os::kModeDevice},
        {"ModeNamedPipe", os::kModeNamedPipe}, {"ModeSocket", os::kModeSocket},   {"ModeSetuid", os::kModeSetuid},
        {"ModeSetgid", os::kModeSetgid},     {"ModeCharDevice", os::kModeCharDevice}, {"ModeSticky", os::kModeSticky},
        {"ModeIrregular", os::kModeIrregular}, {"ModeType", os::kModeType},       {"ModePerm", os::kModePerm}};
    // Typed as FileMode, so they combine directly with a FileInfo's Mode. The same table is
    // registered again for io/fs below.
    for (auto [name, v] : kModes) p.constant(name, constant::Value::make_uint64(v), mode);
    p.rune_constant("PathSeparator", '/');
    p.rune_constant("PathListSeparator", ':');
    p.constant("DevNull", constant::Value::make_string("/dev/null"));

    // Variables.
    Sentinels& se = sentinels();
    p.var("ErrNotExist", &se.not_exist);
    p.var("ErrExist", &se.exist);
    p.var("ErrPermission", &se.permission);
    p.var("ErrClosed", &se.closed);
    p.var("ErrInvalid", &se.invalid);
    p.var_cell<File*>("Stdin", new_file(0, "/dev/stdin"));
    // Descriptors 1 and 2 are what write_bytes looks for, so output through these files goes to
    // the interpreter's streams.
    p.var_cell<File*>("Stdout", new_file(1, "/dev/stdout"));
    p.var_cell<File*>("Stderr", new_file(2, "/dev/stderr"));
    // Starts with the arguments of the process itself; set_os_args can replace them later through
    // the saved cell.
    g_args = p.var_cell<go::Slice<go::String>>("Args", strings_of(process_args()));

    // Environment and process.
    p.func("Getenv", [](go::String k) { return make_string(os::lookup_env(k.view()).value_or("")); })
        .func("LookupEnv", [](go::String k) {
            // The second result tells an unset variable from an empty one, which Getenv can't, as
            // it gives an empty string for both.
            auto v = os::lookup_env(k.view());
            return std::make_tuple(make_string(v.value_or("")), v.has_value());
        })
        .func("Setenv", [](go::String k, go::String v) {
            int e = os::set_env(k.view(), v.view());
            if (!e) return Error{};
            return Error(bind::box(heap(SyscallError{make_string("setenv"), errno_error(e)})));
        })
        .func("Unsetenv", [](go::String k) {
            os::unset_env(k.view());
            return Error{};
        })
        .func("Clearenv", [] { os::clear_env(); })
        .func("Environ", [] { return strings_of(os::environ()); })
        .func("ExpandEnv", [](go::String v) {
            return make_string(os::expand(v.view(), [](std::string_view k) { return os::lookup_env(k).value_or(""); }));
        })
        .func("Expand", [](go::String v, bind::FunctionRef<go::String(go::String)> mapping) {
            // The script's function runs once for each name that expand asks about, all before
            // Expand returns, so capturing the argument by reference is sufficient.
            return make_string(os::expand(v.view(), [&](std::string_view k) { return mapping(make_string(k)).str(); }));
        })
        .func("Exit", &exit_program)
        .func("Getpid", [] { return static_cast<Int>(::getpid()); })
        .func("Getppid", [] { return static_cast<Int>(::getppid()); })
        .func("Getuid", [] { return static_cast<Int>(::getuid()); })
        .func("Getgid", [] { return static_cast<Int>(::getgid()); })
        .func("Hostname", [] {
            std::string h;
            int e = os::hostname(&h);
            if (e) return std::make_tuple(go::String{}, Error(bind::box(heap(SyscallError{make_string("hostname"), errno_error(e)}))));
            return std::make_tuple(make_string(h), Error{});
        })
        .func("Getwd", [] {
            std::string w;
            int e = os::getwd(&w);
            if (e) return std::make_tuple(go::String{}, Error(bind::box(heap(SyscallError{make_string("getwd"), errno_error(e)}))));
            return std::make_tuple(make_string(w), Error{});
        })
        .func("Chdir", [](go::String d) { return path_error("chdir", s(d), os::chdir(s(d))); })
        .func("TempDir", [] { return make_string(os::temp_dir()); })
        .func("UserHomeDir", [] {
            auto h = os::lookup_env("HOME");
            // An empty HOME is treated like a missing one.
            if (!h || h->empty()) return std::make_tuple(go::String{}, errors::make("$HOME is not defined"));
            return std::make_tuple(make_string(*h), Error{});
        });

    // Files and directories.
    p.func("ReadFile", [](go::String name) {
         std::string data;
         if (int e = os::read_file(s(name), &data)) return std::make_tuple(Bytes{}, path_error("open", s(name), e));
         return std::make_tuple(make_bytes(data), Error{});
     })
        .func("WriteFile", [](go::String name, Bytes data, FileMode perm) {
            return path_error("open", s(name), os::write_file(s(name), view(data), perm.m));
        })
        .func("Open", [](go::String name) { return open_file(name, O_RDONLY, FileMode{0}); })
        .func("Create", [](go::String name) { return open_file(name, O_RDWR | O_CREAT | O_TRUNC, FileMode{0666}); })
        .func("OpenFile", &open_file)
        .func("Remove", [](go::String name) { return path_error("remove", s(name), os::remove(s(name))); })
        .func("RemoveAll", [](go::String name) {
            // Receives the path at which the removal stopped, which can lie deeper than the name
            // given, so the error points at the actual obstacle.
            std::string failed;
            int e = os::remove_all(s(name), &failed);
            return e ? path_error(e == EINVAL ? "RemoveAll" : "unlinkat", failed, e) : Error{};
        })
        .func("Mkdir", [](go::String name, FileMode perm) { return path_error("mkdir", s(name), os::mkdir(s(name), perm.m)); })
        .func("MkdirAll", [](go::String name, FileMode perm) {
            // Names the directory that could not be made, which may be a parent of the one asked
            // for.
            std::string failed;
            int e = os::mkdir_all(s(name), perm.m, &failed);
            return e ? path_error("mkdir", failed, e) : Error{};
        })
        .func("Rename", [](go::String from, go::String to) {
            int e = os::rename(s(from), s(to));
            if (!e) return Error{};
            return Error(bind::box(heap(LinkError{make_string("rename"), from, to, errno_error(e)})));
        })
        .func("MkdirTemp", [](go::String dir, go::String pattern) {
            std::string out;
            int e = os::mkdir_temp(s(dir), s(pattern), &out);
            // A pattern with a separator is refused before any name is made from it, so the error
            // shows the pattern; otherwise it shows the path that was tried.
            if (e) return std::make_tuple(go::String{}, path_error("mkdirtemp", e == os::kPatternSeparator ? s(pattern) : out, e));
            return std::make_tuple(make_string(out), Error{});
        })
        .func("CreateTemp", [](go::String dir, go::String pattern) {
            std::string name;
            int fd = -1;
            int e = os::create_temp(s(dir), s(pattern), &name, &fd);
            // The operation named in the error differs as well: "createtemp" for a bad pattern,
            // "open" when creating the file failed.
            if (e)
                return std::make_tuple(static_cast<File*>(nullptr),
                                       path_error(e == os::kPatternSeparator ? "createtemp" : "open",
                                                  e == os::kPatternSeparator ? s(pattern) : name, e));
            return std::make_tuple(new_file(fd, name), Error{});
        })
        .func("Chmod", [](go::String name, FileMode m) {
            return path_error("chmod", s(name), ::chmod(s(name).c_str(), m.m & 07777) == 0 ? 0 : errno);
        })
        .func("Symlink", [](go::String from, go::String to) {
            if (::symlink(s(from).c_str(), s(to).c_str()) == 0) return Error{};
            return Error(bind::box(heap(LinkError{make_string("symlink"), from, to, errno_error(errno)})));
        })
        .func("Link", [](go::String from, go::String to) {
            if (::link(s(from).c_str(), s(to).c_str()) == 0) return Error{};
            return Error(bind::box(heap(LinkError{make_string("link"), from, to, errno_error(errno)})));
        })
        .func("Readlink", [](go::String name) {
            char buf[4096];
            ssize_t n = ::readlink(s(name).c_str(), buf, sizeof buf);
            if (n < 0) return std::make_tuple(go::String{}, path_error("readlink", s(name), errno));
            // readlink writes no terminating zero, so the string is built from the returned
            // length.
            return std::make_tuple(make_string(std::string_view(buf, static_cast<std::size_t>(n))), Error{});
        })
        .func("Truncate", [](go::String name, Int64 size) {
            return path_error("truncate", s(name), ::truncate(s(name).c_str(), size) == 0 ? 0 : errno);
        })
        .func("Chown", [](go::String name, Int uid, Int gid) {
            // An id of -1 converts to the largest uid_t or gid_t, which chown takes as leaving
            // that owner or group unchanged.
            int r = ::chown(s(name).c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(gid));
            return path_error("chown", s(name), r == 0 ? 0 : errno);
        })
        .func("Lchown", [](go::String name, Int uid, Int gid) {
            // Changes a symbolic link itself, where Chown changes the file it leads to.
            int r = ::lchown(s(name).c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(gid));
            return path_error("lchown", s(name), r == 0 ? 0 : errno);
        })

        .func("Executable", [] {
            char buf[4096];
            // This link leads to the running program, so a script gets the path of the host
            // executable and not its own.
            ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
            if (n < 0) return std::make_tuple(go::String{}, path_error("readlink", "/proc/self/exe", errno));
            return std::make_tuple(make_string(std::string_view(buf, static_cast<std::size_t>(n))), Error{});
        })
        .func("IsPathSeparator", [](std::uint8_t c) { return c == '/'; })
        .func("Getpagesize", [] { return static_cast<Int>(::sysconf(_SC_PAGESIZE)); })
        .func("Geteuid", [] { return static_cast<Int>(::geteuid()); })
        .func("Getegid", [] { return static_cast<Int>(::getegid()); })
        .func("UserCacheDir", [] { return user_dir("XDG_CACHE_HOME", "/.cache"); })
        .func("UserConfigDir", [] { return user_dir("XDG_CONFIG_HOME", "/.config"); })
        .func("Pipe", [] {
            int fds[2];
            // O_CLOEXEC keeps both ends out of programs the process later executes. fds[0] is the
            // end to read from and fds[1] the end to write to.
            if (::pipe2(fds, O_CLOEXEC) != 0)
                return std::make_tuple(static_cast<File*>(nullptr), static_cast<File*>(nullptr),
                                       Error(bind::box(heap(SyscallError{make_string("pipe2"), errno_error(errno)}))));
            return std::make_tuple(new_file(fds[0], "|0"), new_file(fds[1], "|1"), Error{});
        })
        .func("IsNotExist", [](Error e) { return is_kind(e, sentinels().not_exist); })
        .func("IsExist", [](Error e) { return is_kind(e, sentinels().exist); })
        .func("IsPermission", [](Error e) { return is_kind(e, sentinels().permission); });
    // The functions from here on go through explicit_sig, because their Go signatures name
    // interface types, or as with Chtimes are spelled out in full.
    explicit_sig(p, "Stat", [](go::String n) { return do_stat(n, true); }, {str}, {file_info, err});
    explicit_sig(p, "Lstat", [](go::String n) { return do_stat(n, false); }, {str}, {file_info, err});
    explicit_sig(p, "ReadDir", &read_dir, {str}, {bind::slice_of(dir_entry), err});
    explicit_sig(p, "Chtimes", [](go::String name, tm::Time atime, tm::Time mtime) {
        // The zero time leaves that time as it is, as Go does.
        auto spec = [](const tm::Time& t) {
            struct timespec ts {};
            // Tests the raw fields of the Go time before any conversion to Unix seconds. A zero
            // atime with a real mtime therefore changes only the modification time.
            if (t.sec == 0 && t.nsec == 0) {
                ts.tv_nsec = UTIME_OMIT;
            } else {
                ts.tv_sec = tm::unix_sec(t);
                ts.tv_nsec = t.nsec;
            }
            return ts;
        };
        // utimensat expects the access time first and the modification time second.
        struct timespec ts[2] = {spec(atime), spec(mtime)};
        // AT_FDCWD resolves a relative name against the working directory, and a flags value of 0
        // follows symbolic links.
        int r = ::utimensat(AT_FDCWD, s(name).c_str(), ts, 0);
        return path_error("chtimes", s(name), r == 0 ? 0 : errno);
    }, {str, bind::type_desc<tm::Time>(), bind::type_desc<tm::Time>()}, {err});
    // SameFile: whether two FileInfo values from this package describe the
    // same file (device and inode); false for any other FileInfo.
    explicit_sig(p, "SameFile", [](go::Interface a, go::Interface b) {
        const go::Type* fs = bind::runtime_type_of<FileStat*>();
        // Both types are checked before the casts, since a script can pass its own implementation
        // of FileInfo.
        if (a.type != fs || b.type != fs || !a.data || !b.data) return false;
        auto* x = static_cast<const FileStat*>(a.data);
        auto* y = static_cast<const FileStat*>(b.data);
        // Inode numbers are unique only within one device, so both values have to agree.
        return x->dev == y->dev && x->ino == y->ino;
    }, {file_info, file_info}, {boolean});

    // os's aliases of io/fs's types, and fs's error values.
    p.type_symbol("FileInfo", file_info)
        .type_symbol("DirEntry", dir_entry)
        .type_symbol("FileMode", mode)
        .type_symbol("PathError", bind::type_desc<PathError>());
    fsp.var("ErrNotExist", &se.not_exist);
    fsp.var("ErrExist", &se.exist);
    fsp.var("ErrPermission", &se.permission);
    fsp.var("ErrClosed", &se.closed);
    fsp.var("ErrInvalid", &se.invalid);
    for (auto [name, v] : kModes) fsp.constant(name, constant::Value::make_uint64(v), mode);
    // Comes last, since it receives both packages and the three descriptors made above.
    osfs::bind_fs(fsp, p, osfs::Descs{file_info, dir_entry, mode});
}

}  // namespace goi::stdlib
