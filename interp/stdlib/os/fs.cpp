// Package io/fs's file-system interfaces and functions, and os.DirFS. The
// functions take any FS value (a script's or a host one) and call its
// methods through the method tables, preferring the optional interfaces
// (ReadFileFS, ReadDirFS, StatFS, GlobFS, SubFS) when the dynamic type has
// them, as Go's do; Sub's *fs.subFS, FileInfoToDirEntry's fs.dirInfo,
// WalkDir's *fs.statDirEntry and DirFS's os.dirFS are host types with Go's
// names, so %T and the interfaces they satisfy are Go's.
#include <algorithm>
#include <numeric>
#include <string>
#include <typeindex>
#include <vector>

#include "interp/bind/dynamic.h"
#include "interp/bind/host_error.h"
#include "interp/bind/rtype.h"
#include "interp/runtime/errors.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/io/io.h"
#include "interp/stdlib/os/bind.h"
#include "interp/stdlib/os/fs_shared.h"
#include "interp/stdlib/os/os.h"
#include "interp/stdlib/path/filepath/filepath.h"
#include "interp/stdlib/strings/host.h"
#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib::osfs {

namespace {

using bind::Error;
using bind::TypeDesc;
using go::Int;
using Strings = go::Slice<go::String>;
using Entries = go::Slice<go::Interface>;

// The method signatures the functions look for, built once by bind_fs.
struct Sigs {
    const TypeDesc* read_file;   // ReadFile(string) ([]byte, error)
    const TypeDesc* read_dir;    // ReadDir(string) ([]DirEntry, error)
    const TypeDesc* read_dir_n;  // ReadDir(int) ([]DirEntry, error)
    const TypeDesc* stat;        // Stat(string) (FileInfo, error)
    const TypeDesc* glob;        // Glob(string) ([]string, error)
    const TypeDesc* sub;         // Sub(string) (FS, error)
};
// Filled by bind_fs; the optional lookups below pass these signatures, so bind_fs has to run
// before the functions are used.
Sigs g_sigs;

// Returned by reference to one static value, because same() recognizes it by identity. A second
// error made with this text would not count as SkipDir.
Error& skip_dir() {
    static Error e = errors::make("skip this directory");
    return e;
}
// Glob's error for a malformed pattern (path.ErrBadPattern's text).
Error& bad_pattern() {
    static Error e = errors::make("syntax error in pattern");
    return e;
}

// Compares the type and data words and not the message, the way the walk has to recognize SkipDir.
// Two nil errors are the same.
bool same(const Error& a, const Error& b) {
    return a.value.type == b.value.type && a.value.data == b.value.data;
}

// The method of v's dynamic type; calling a method of a nil interface is a
// nil dereference, as in Go.
const go::Method* method(const go::Interface& v, const char* name) {
    const go::Method* m = v.type ? bind::method_of(v.type, name) : nullptr;
    if (!m) go::raise(go::ErrorCode::NilDereference);
    return m;
}
// The optional method name with signature sig, or null (a failed type
// assertion to the optional interface).
const go::Method* optional(const go::Interface& v, const char* name, const TypeDesc* sig) {
    // A nil interface gives null here and raises nothing; the callers then fall back to call_open,
    // where method() raises the nil dereference.
    return v.type ? bind::method_of(v.type, name, sig) : nullptr;
}

go::String call_name(const go::Interface& v) {
    return bind::call_method<go::String>(v, method(v, "Name"));
}
bool call_is_dir(const go::Interface& v) { return bind::call_method<bool>(v, method(v, "IsDir")); }
std::tuple<go::Interface, Error> call_open(const go::Interface& fsys, go::String name) {
    return bind::call_method<std::tuple<go::Interface, Error>>(fsys, method(fsys, "Open"), name);
}
std::tuple<go::Interface, Error> call_stat(const go::Interface& file) {
    return bind::call_method<std::tuple<go::Interface, Error>>(file, method(file, "Stat"));
}
// Close's error is dropped: the callers have only read from the file, and the result they already
// hold stands.
void call_close(const go::Interface& file) {
    (void)bind::call_method<Error>(file, method(file, "Close"));
}
FileMode info_type(const go::Interface& info) {
    FileMode m = bind::call_method<FileMode>(info, method(info, "Mode"));
    return FileMode{m.m & os::kModeType};
}

// Copies v into memory from go::alloc, so it outlives the C++ frame. SubFS and StatDirEntry need
// this because they are boxed as pointers.
template <typename T>
T* heap(const T& v) {
    auto* p = static_cast<T*>(go::alloc(sizeof(T)));
    *p = v;
    return p;
}

go::String str(std::string_view s) { return make_string(s); }

// append(list, s) with Go's doubling.
Strings append(Strings list, go::String s) {
    // Capacity goes 0, 1, 2, 4 and so on. While there is room the element is written into the
    // shared array, so callers must go on with the returned slice and drop the one they passed.
    if (list.len == list.cap) {
        Int cap = list.cap ? list.cap * 2 : 1;
        auto* p =
            static_cast<go::String*>(go::alloc(sizeof(go::String) * static_cast<std::size_t>(cap)));
        std::copy(list.ptr, list.ptr + list.len, p);
        list = Strings{p, list.len, cap};
    }
    list.ptr[list.len++] = s;
    return list;
}

// ---------------------------------------------------------------------------
// The package functions.

bool valid_path(go::String g) {
    // Accepts "." or slash-separated elements, none of them empty, "." or "..". So "a/b" passes,
    // while "", "/a", "a/" and "a/../b" fail; a leading or trailing slash shows up as an empty
    // element.
    if (!utf8::valid_string(g)) return false;
    std::string_view name = g.view();
    if (name == ".") return true;
    for (;;) {
        std::size_t i = name.find('/');
        // On the last element i is npos, and substr then takes all that is left.
        std::string_view elem = name.substr(0, i);
        if (elem.empty() || elem == "." || elem == "..") return false;
        if (i == std::string_view::npos) return true;
        name.remove_prefix(i + 1);
    }
}

// Uses the file system's own ReadFile if it has one; otherwise opens the file and reads until an
// error or end of file. A failed read still returns the bytes got so far.
std::tuple<Bytes, Error> read_file(go::Interface fsys, go::String name) {
    if (const go::Method* m = optional(fsys, "ReadFile", g_sigs.read_file))
        return bind::call_method<std::tuple<Bytes, Error>>(fsys, m, name);
    auto [file, err] = call_open(fsys, name);
    if (err) return {Bytes{}, err};
    // The size is only a hint for the buffer. If Stat fails it stays 0 and the loop grows the
    // buffer as needed.
    Int size = 0;
    if (auto [info, serr] = call_stat(file); !serr)
        size = bind::call_method<bind::Int64>(info, method(info, "Size"));
    // The extra byte leaves room for the read that finds the end. A 5-byte file gets capacity 6:
    // after 5 bytes one is free, so end of file is met without growing. The test also covers a
    // negative size, which gets one byte.
    Bytes data = make_bytes(size + 1 > 0 ? size + 1 : 1);
    data.len = 0;
    for (;;) {
        // The buffer is full. Appending one byte to a slice whose length equals its capacity
        // forces append_bytes to grow it, and restoring len drops that byte again: length 6 of 6
        // becomes 7, then 6 with new room behind it.
        if (data.len >= data.cap) {
            Int len = data.len;
            data = append_bytes(Bytes{data.ptr, data.cap, data.cap}, std::string_view("\0", 1));
            data.len = len;
        }
        Bytes room{data.ptr + data.len, data.cap - data.len, data.cap - data.len};
        auto [n, rerr] =
            bind::call_method<std::tuple<Int, Error>>(file, method(file, "Read"), room);
        // A Read claiming more than the buffer fails as Go's reslicing does.
        if (n < 0 || n > room.len)
            throw bind::HostRuntimeError("slice bounds out of range [:" + std::to_string(data.len + n) +
                                         "] with capacity " + std::to_string(data.cap));
        // Counted before the error is looked at, because a Read may return its last bytes together
        // with end of file.
        data.len += n;
        if (rerr) {
            call_close(file);
            // End of file is the normal finish and becomes a nil error; another error is returned
            // as it is.
            return {data, io::is(rerr, io::eof()) ? Error{} : rerr};
        }
    }
}

// Sorts entries in place by name (each Name called once).
void sort_by_name(Entries list) {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(list.len));
    for (Int i = 0; i < list.len; ++i) names.push_back(call_name(list.ptr[i]).str());
    // The sort works on positions, so the names and entries stay where they are: names "b", "a"
    // give the order 1, 0. Being stable, it leaves entries with equal names in their listed order.
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
    // The values move through collector memory: a std::vector would hide them.
    auto* tmp = static_cast<go::Interface*>(go::alloc(sizeof(go::Interface) * (order.size() + 1)));
    // Collected in a second array and copied back, since moving entries within list would
    // overwrite some not yet read.
    for (std::size_t i = 0; i < order.size(); ++i) tmp[i] = list.ptr[order[i]];
    std::copy(tmp, tmp + order.size(), list.ptr);
}

// Only the fallback through Open sorts the entries; a listing from the file system's own ReadDir
// is returned in the order it gives.
std::tuple<Entries, Error> read_dir(go::Interface fsys, go::String name) {
    if (const go::Method* m = optional(fsys, "ReadDir", g_sigs.read_dir))
        return bind::call_method<std::tuple<Entries, Error>>(fsys, m, name);
    auto [file, err] = call_open(fsys, name);
    if (err) return {Entries{}, err};
    const go::Method* rd = optional(file, "ReadDir", g_sigs.read_dir_n);
    // The opened file cannot list itself, so it is closed and the error names the path asked for.
    if (!rd) {
        call_close(file);
        return {Entries{}, path_error("readdir", name, errors::make("not implemented"))};
    }
    // A count of -1 asks for all remaining entries at once. If an error comes with a partial list,
    // both are returned.
    auto [list, lerr] = bind::call_method<std::tuple<Entries, Error>>(file, rd, Int{-1});
    sort_by_name(list);
    call_close(file);
    return {list, lerr};
}

// Without a Stat method of its own the file is opened just to be asked, and it is closed whether
// or not that succeeds.
std::tuple<go::Interface, Error> stat(go::Interface fsys, go::String name) {
    if (const go::Method* m = optional(fsys, "Stat", g_sigs.stat))
        return bind::call_method<std::tuple<go::Interface, Error>>(fsys, m, name);
    auto [file, err] = call_open(fsys, name);
    if (err) return {go::Interface{}, err};
    auto result = call_stat(file);
    call_close(file);
    return result;
}

// The backslash counts because an escaped pattern has to go through the matcher; as a plain name
// it would be looked up with the backslash in it.
bool has_meta(std::string_view p) { return p.find_first_of("*?[\\") != std::string_view::npos; }

// Matches against an empty name only to learn whether the pattern is malformed; the match result
// does not matter.
bool bad(std::string_view pattern) {
    bool b = false;
    filepath::match(pattern, "", &b);
    return b;
}

// The names in dir matching pattern, appended to matches; listing errors
// are ignored, as Go ignores them.
std::tuple<Strings, Error> glob_dir(go::Interface fsys, go::String dir, std::string_view pattern,
                                    Strings matches) {
    auto [infos, err] = read_dir(fsys, dir);
    // Entries that came along with the error are dropped too; only earlier matches are kept.
    if (err) return {matches, Error{}};
    for (Int i = 0; i < infos.len; ++i) {
        go::String n = call_name(infos.ptr[i]);
        bool b = false;
        bool matched = filepath::match(pattern, n.view(), &b);
        if (b) return {matches, bad_pattern()};
        if (matched) matches = append(matches, str(filepath::join({dir.view(), n.view()})));
    }
    return {matches, Error{}};
}

std::tuple<Strings, Error> glob_depth(go::Interface fsys, go::String pattern, int depth) {
    constexpr int kSeparatorLimit = 10000;
    // Each level strips one element, so this bounds the recursion: a pattern with too many
    // separators fails as malformed instead of using up the stack.
    if (depth > kSeparatorLimit) return {Strings{}, bad_pattern()};
    if (const go::Method* m = optional(fsys, "Glob", g_sigs.glob))
        return bind::call_method<std::tuple<Strings, Error>>(fsys, m, pattern);
    // Checks the whole pattern first, so a malformed one is reported even where no directory would
    // have been read.
    if (bad(pattern.view())) return {Strings{}, bad_pattern()};
    // Without special characters this is a test for existence. A Stat error means no match, not a
    // failure.
    if (!has_meta(pattern.view())) {
        if (auto [info, err] = stat(fsys, pattern); err) return {Strings{}, Error{}};
        return {append(Strings{}, pattern), Error{}};
    }
    auto [d, file] = filepath::split(pattern.view());
    std::string dir = d.empty() ? "." : d.substr(0, d.size() - 1);
    if (!has_meta(dir)) return glob_dir(fsys, str(dir), file, Strings{});
    // Recursing on an unchanged pattern would make no progress.
    if (dir == pattern.view()) return {Strings{}, bad_pattern()};
    auto [dirs, err] = glob_depth(fsys, str(dir), depth + 1);
    if (err) return {Strings{}, err};
    Strings matches;
    for (Int i = 0; i < dirs.len; ++i) {
        // The list so far goes in and comes back extended, so the matches follow the order of
        // dirs.
        auto [m, gerr] = glob_dir(fsys, dirs.ptr[i], file, matches);
        matches = m;
        if (gerr) return {matches, gerr};
    }
    return {matches, Error{}};
}

std::tuple<Strings, Error> glob(go::Interface fsys, go::String pattern) {
    return glob_depth(fsys, pattern, 0);
}

// ---------------------------------------------------------------------------
// *fs.subFS: the subtree dir of fsys.

struct SubFS {
    go::Interface fsys;
    // Built by sub and sub_sub, which validate it and handle "." separately, so it is a valid path
    // with at least one real element.
    go::String dir;
};

Error invalid_name(const char* op, go::String name) {
    return path_error(op, name, errors::make("invalid name"));
}

std::tuple<go::Interface, Error> sub(go::Interface fsys, go::String dir);

// name relative to the subtree, if it lies inside it.
bool shorten(const SubFS* f, std::string_view name, std::string* rel) {
    // With dir "a/b", the name "a/b/c" becomes "c" and "a/b" itself becomes ".". "a/bc" lies
    // outside, because the byte after the prefix is not a slash.
    std::string_view dir = f->dir.view();
    if (name == dir) {
        *rel = ".";
        return true;
    }
    // The length is tested first, which keeps the index in range and requires at least one byte
    // after the slash.
    if (name.size() >= dir.size() + 2 && name[dir.size()] == '/' &&
        name.substr(0, dir.size()) == dir) {
        *rel = std::string(name.substr(dir.size() + 1));
        return true;
    }
    return false;
}

// A *PathError from the inner FS names the path relative to the subtree.
Error fix_error(const SubFS* f, Error err) {
    // Only an error that is itself a *PathError is changed, not one wrapped in another error. The
    // path is replaced in the existing object, and a path outside the subtree is left as it is.
    if (err.value.type == bind::runtime_type_of<PathError*>() && err.value.data) {
        auto* e = static_cast<PathError*>(err.value.data);
        std::string rel;
        if (shorten(f, e->path.view(), &rel)) e->path = str(rel);
    }
    return err;
}

go::String full_name(const SubFS* f, go::String name) {
    return str(filepath::join({f->dir.view(), name.view()}));
}

std::tuple<go::Interface, Error> sub_open(SubFS* f, go::String name) {
    // Checked before joining: a name such as "../x" is refused here, so the joined path cannot
    // climb out of the subtree.
    if (!valid_path(name)) return {go::Interface{}, invalid_name("open", name)};
    auto [file, err] = call_open(f->fsys, full_name(f, name));
    return {file, fix_error(f, err)};
}

std::tuple<Entries, Error> sub_read_dir(SubFS* f, go::String name) {
    if (!valid_path(name)) return {Entries{}, invalid_name("read", name)};
    // Goes through the package's read_dir and not straight to Open, so an inner file system with
    // its own ReadDir has it used.
    auto [list, err] = read_dir(f->fsys, full_name(f, name));
    return {list, fix_error(f, err)};
}

std::tuple<Bytes, Error> sub_read_file(SubFS* f, go::String name) {
    if (!valid_path(name)) return {Bytes{}, invalid_name("read", name)};
    auto [data, err] = read_file(f->fsys, full_name(f, name));
    return {data, fix_error(f, err)};
}

std::tuple<Strings, Error> sub_glob(SubFS* f, go::String pattern) {
    // Checked on the bare pattern, before the subtree is put in front of it.
    if (bad(pattern.view())) return {Strings{}, bad_pattern()};
    // The root of the subtree matches itself. It is answered here because dir followed by "/."
    // would not be a valid path.
    if (pattern.view() == ".") return {append(Strings{}, str(".")), Error{}};
    auto [list, err] = glob(f->fsys, str(f->dir.str() + "/" + pattern.str()));
    for (Int i = 0; i < list.len; ++i) {
        std::string rel;
        // Go's message names an empty string here (its variable is shadowed).
        if (!shorten(f, list.ptr[i].view(), &rel))
            return {Strings{},
                    errors::make("invalid result from inner fsys Glob:  not in " + f->dir.str())};
        list.ptr[i] = str(rel);
    }
    return {list, fix_error(f, err)};
}

std::tuple<go::Interface, Error> sub_sub(SubFS* f, go::String dir) {
    // Hands back the same pointer instead of an equal copy.
    if (dir.view() == ".") return {bind::box(f), Error{}};
    if (!valid_path(dir)) return {go::Interface{}, invalid_name("sub", dir)};
    // Builds on the inner file system, not on f: Sub("a") then Sub("b") gives one layer with dir
    // "a/b", so nested calls do not stack up translations of names and errors.
    return {bind::box(heap(SubFS{f->fsys, full_name(f, dir)})), Error{}};
}

// An invalid name is refused before the file system is asked, and "." returns fsys unchanged and
// unwrapped. The directory is not looked up here, so a missing one shows only when the result is
// used.
std::tuple<go::Interface, Error> sub(go::Interface fsys, go::String dir) {
    if (!valid_path(dir)) return {go::Interface{}, invalid_name("sub", dir)};
    if (dir.view() == ".") return {fsys, Error{}};
    if (const go::Method* m = optional(fsys, "Sub", g_sigs.sub))
        return bind::call_method<std::tuple<go::Interface, Error>>(fsys, m, dir);
    return {bind::box(heap(SubFS{fsys, dir})), Error{}};
}

// ---------------------------------------------------------------------------
// Directory entries made from a FileInfo: fs.dirInfo (FileInfoToDirEntry)
// and *fs.statDirEntry (WalkDir's root).

struct DirInfo {
    go::Interface info;
};
struct StatDirEntry {
    go::Interface info;
};

go::Interface file_info_to_dir_entry(go::Interface info) {
    // A nil FileInfo gives a nil entry, which a script can compare with nil; wrapped, it would be
    // a non-nil entry whose methods fail.
    if (info.is_nil()) return go::Interface{};
    return bind::box(DirInfo{info});
}

// ---------------------------------------------------------------------------
// WalkDir.

using WalkDirFn = bind::Func<Error(go::String, go::Interface, Error)>;

// Calls fn for the entry before anything inside it, then walks the children in read_dir's order. A
// result other than nil and SkipDir ends the whole walk.
Error walk_dir(go::Interface fsys, go::String name, go::Interface d, WalkDirFn fn) {
    if (Error err = fn(name, d, Error{}); err || !call_is_dir(d)) {
        // For a directory SkipDir means its contents are skipped and the walk goes on. For a file
        // it is returned, and the loop in the calling walk_dir then leaves out the rest of that
        // directory.
        if (same(err, skip_dir()) && call_is_dir(d)) return Error{};
        return err;
    }
    auto [dirs, err] = read_dir(fsys, name);
    if (err) {
        // A second call for the same directory reports that listing it failed. If fn returns nil,
        // the walk continues with whatever entries came with the error.
        if (Error e = fn(name, d, err)) {
            if (same(e, skip_dir()) && call_is_dir(d)) return Error{};
            return e;
        }
    }
    for (Int i = 0; i < dirs.len; ++i) {
        go::Interface d1 = dirs.ptr[i];
        go::String name1 = str(filepath::join({name.view(), call_name(d1).view()}));
        if (Error e = walk_dir(fsys, name1, d1, fn)) {
            // Reached when a file returned SkipDir: its remaining siblings are skipped, but this
            // directory still counts as walked.
            if (same(e, skip_dir())) break;
            return e;
        }
    }
    return Error{};
}

// If the root cannot be examined, fn is called once with a nil entry and the error, and its answer
// decides the result.
Error walk_dir_root(go::Interface fsys, go::String root, WalkDirFn fn) {
    auto [info, err] = stat(fsys, root);
    Error r = err ? fn(root, go::Interface{}, err)
                  : walk_dir(fsys, root, bind::box(heap(StatDirEntry{info})), fn);
    // SkipDir is an instruction to the walk and not a failure, so the caller gets nil instead.
    return same(r, skip_dir()) ? Error{} : r;
}

// ---------------------------------------------------------------------------
// os.DirFS: the tree under dir, through os.Open and os.Stat.

struct DirFS {
    go::String dir;
};

// The host path for name, or the error DirFS reports under op "stat".
Error dir_join(DirFS fs, go::String name, go::String* out) {
    // Must come first: the empty root is refused before dir.back() is used below.
    if (fs.dir.len == 0) return errors::make("os: DirFS with empty root");
    // A NUL is valid UTF-8, so valid_path lets it through; it needs its own test because a C path
    // would end there.
    if (!valid_path(name) || name.view().find('\0') != std::string_view::npos) return err_invalid();
    // The slash is added only if needed: root "/" with "a" gives "/a", and "/srv" with "a" gives
    // "/srv/a".
    std::string dir = fs.dir.str();
    *out = str(dir.back() == '/' ? dir + name.str() : dir + "/" + name.str());
    return Error{};
}

std::tuple<go::Interface, Error> dir_open(DirFS fs, go::String name) {
    go::String full;
    // The error carries the name as the script gave it, not a host path.
    if (Error e = dir_join(fs, name, &full)) return {go::Interface{}, path_error("stat", name, e)};
    return open_read(full);
}

std::tuple<go::Interface, Error> dir_stat(DirFS fs, go::String name) {
    go::String full;
    if (Error e = dir_join(fs, name, &full)) return {go::Interface{}, path_error("stat", name, e)};
    return stat_follow(full);
}

// ---------------------------------------------------------------------------
// Registration helpers: methods whose Go signatures name interfaces, which
// the C++ types (go::Interface) cannot say.

// The registered type T's description, or null when it has the method
// already (a second registration of the package keeps the first's).
template <typename T>
bind::TypeDesc* needs_method(const char* name) {
    // T has to be registered before this is called, since its description is used straight away.
    bind::TypeDesc* d = bind::mutable_registered(typeid(T));
    for (const bind::MethodDesc& m : d->methods)
        if (m.name == name) return nullptr;
    return d;
}

// Adds a method to *T. The signature derived from the C++ types would show bare interfaces, so sig
// replaces it in both the bound function and the method's description, before make_function takes
// the function.
template <typename T, typename F>
void pointer_method(bind::Package& p, const char* type, const char* name, F f,
                    const TypeDesc* sig) {
    bind::TypeDesc* d = needs_method<T>(name);
    if (!d) return;
    bind::BoundFn b = bind::bind_method<T>(f);
    b.signature = sig;
    bind::MethodDesc m;
    m.name = name;
    m.signature = sig;
    m.fn = p.make_function(p.name() + ".(*" + type + ")." + name, b);
    d->methods.push_back(m);
}

// A value method needs two functions: fn takes the receiver itself, table_fn takes a pointer to
// it. Both get the same signature, so the method has one type however it is called.
template <typename T, typename F>
void value_method(bind::Package& p, const char* type, const char* name, F f, const TypeDesc* sig) {
    bind::TypeDesc* d = needs_method<T>(name);
    if (!d) return;
    bind::BoundValueMethod b = bind::bind_value_method<T>(f);
    b.direct.signature = sig;
    b.via_pointer.signature = sig;
    bind::MethodDesc m;
    m.name = name;
    m.signature = sig;
    m.pointer_receiver = false;
    m.fn = p.make_function(p.name() + "." + type + "." + name, b.direct);
    m.table_fn = p.make_function(p.name() + ".(*" + type + ")." + name, b.via_pointer);
    d->methods.push_back(m);
}

// Gives field i of T (declared, its layout not yet closed) the interface
// type t, which the C++ member (a go::Interface) cannot say.
template <typename T>
void typed_field(std::size_t i, const TypeDesc* t) {
    // Fields are counted in the order they were declared, so this has to follow the field() calls;
    // an index past the end changes nothing.
    bind::TypeDesc* d = bind::mutable_registered(typeid(T));
    if (i < d->fields.size()) d->fields[i].type = t;
}

// The lists replace the signature derived from f. They must agree with f's C++ parameters and
// results in number and order, as nothing here compares them.
template <typename F>
void function(bind::Package& p, const char* name, F f, std::vector<const TypeDesc*> params,
              std::vector<const TypeDesc*> results) {
    bind::BoundFn b = bind::bind_function(f);
    b.signature = bind::func_of(std::move(params), std::move(results));
    p.add_function(name, b);
}

}  // namespace

// The order matters: the file and FS interfaces come first, then the signatures built from them,
// then the functions and types that use both. d must already hold the FileInfo and DirEntry
// descriptions.
void bind_fs(bind::Package& fsp, bind::Package& osp, const Descs& d) {
    const TypeDesc* str_d = bind::basic(go::Kind::String);
    const TypeDesc* int_d = bind::basic(go::Kind::Int);
    const TypeDesc* bool_d = bind::basic(go::Kind::Bool);
    const TypeDesc* err = bind::error_desc();
    const TypeDesc* bytes = bind::slice_of(bind::basic(go::Kind::Uint8));
    const TypeDesc* strs = bind::slice_of(str_d);
    const TypeDesc* entries = bind::slice_of(d.dir_entry);

    // The interfaces; the extended ones list the embedded methods too.
    const TypeDesc* file = fsp.interface("File", {{"Close", bind::func_of({}, {err})},
                                                  {"Read", bind::func_of({bytes}, {int_d, err})},
                                                  {"Stat", bind::func_of({}, {d.file_info, err})}});
    const TypeDesc* open_sig = bind::func_of({str_d}, {file, err});
    const TypeDesc* fs_d = fsp.interface("FS", {{"Open", open_sig}});
    // Filled by position, so the order must follow the fields of Sigs. Several members share the
    // same C++ type, and a swap would compile but make the optional lookups ask for the wrong
    // signature.
    g_sigs =
        Sigs{bind::func_of({str_d}, {bytes, err}),   bind::func_of({str_d}, {entries, err}),
             bind::func_of({int_d}, {entries, err}), bind::func_of({str_d}, {d.file_info, err}),
             bind::func_of({str_d}, {strs, err}),    bind::func_of({str_d}, {fs_d, err})};
    fsp.interface("ReadDirFile", {{"Close", bind::func_of({}, {err})},
                                  {"Read", bind::func_of({bytes}, {int_d, err})},
                                  {"ReadDir", g_sigs.read_dir_n},
                                  {"Stat", bind::func_of({}, {d.file_info, err})}});
    fsp.interface("ReadDirFS", {{"Open", open_sig}, {"ReadDir", g_sigs.read_dir}});
    fsp.interface("ReadFileFS", {{"Open", open_sig}, {"ReadFile", g_sigs.read_file}});
    fsp.interface("StatFS", {{"Open", open_sig}, {"Stat", g_sigs.stat}});
    fsp.interface("GlobFS", {{"Glob", g_sigs.glob}, {"Open", open_sig}});
    fsp.interface("SubFS", {{"Open", open_sig}, {"Sub", g_sigs.sub}});

    // Gives the Go type WalkDirFunc a C++ type to be registered under; walk_dir_root itself takes
    // the function as a WalkDirFn.
    struct WalkDirFunc {
        void* closure;
    };
    const TypeDesc* walk_fn =
        fsp.type<WalkDirFunc>("WalkDirFunc", bind::func_of({str_d, d.dir_entry, err}, {err}))
            .desc();
    // Registers the address of the static value itself, so what scripts return as fs.SkipDir is
    // what same() compares with.
    fsp.var("SkipDir", &skip_dir());

    function(fsp, "ValidPath", &valid_path, {str_d}, {bool_d});
    function(fsp, "ReadFile", &read_file, {fs_d, str_d}, {bytes, err});
    function(fsp, "ReadDir", &read_dir, {fs_d, str_d}, {entries, err});
    function(fsp, "Stat", &stat, {fs_d, str_d}, {d.file_info, err});
    function(fsp, "Glob", &glob, {fs_d, str_d}, {strs, err});
    function(fsp, "Sub", &sub, {fs_d, str_d}, {fs_d, err});
    function(fsp, "WalkDir", &walk_dir_root, {fs_d, str_d, walk_fn}, {err});
    function(fsp, "FileInfoToDirEntry", &file_info_to_dir_entry, {d.file_info}, {d.dir_entry});

    {
        auto b = fsp.handle<SubFS>("subFS");
        b.field("fsys", &SubFS::fsys).field("dir", &SubFS::dir);
        // Index 0 is fsys, the first field declared above; dir is a string and needs no
        // correction.
        typed_field<SubFS>(0, fs_d);
        pointer_method<SubFS>(fsp, "subFS", "Glob", &sub_glob, g_sigs.glob);
        pointer_method<SubFS>(fsp, "subFS", "Open", &sub_open, open_sig);
        pointer_method<SubFS>(fsp, "subFS", "ReadDir", &sub_read_dir, g_sigs.read_dir);
        pointer_method<SubFS>(fsp, "subFS", "ReadFile", &sub_read_file, g_sigs.read_file);
        pointer_method<SubFS>(fsp, "subFS", "Sub", &sub_sub, g_sigs.sub);
    }
    const TypeDesc* info_sig = bind::func_of({}, {d.file_info, err});
    {
        auto b = fsp.handle<DirInfo>("dirInfo");
        b.field("fileInfo", &DirInfo::info);
        typed_field<DirInfo>(0, d.file_info);
        // These three return plain types that C++ can express. Info returns a FileInfo and so goes
        // through value_method with an explicit signature.
        b.value_method("IsDir", [](DirInfo e) { return call_is_dir(e.info); })
            .value_method("Name", [](DirInfo e) { return call_name(e.info); })
            .value_method("Type", [](DirInfo e) { return info_type(e.info); });
        value_method<DirInfo>(
            fsp, "dirInfo", "Info", [](DirInfo e) { return std::make_tuple(e.info, Error{}); },
            info_sig);
    }
    {
        auto b = fsp.handle<StatDirEntry>("statDirEntry");
        b.field("info", &StatDirEntry::info);
        typed_field<StatDirEntry>(0, d.file_info);
        // Pointer methods here, unlike dirInfo's value methods, because walk_dir_root boxes a
        // pointer to the entry.
        b.method("IsDir", [](StatDirEntry* e) { return call_is_dir(e->info); })
            .method("Name", [](StatDirEntry* e) { return call_name(e->info); })
            .method("Type", [](StatDirEntry* e) { return info_type(e->info); });
        pointer_method<StatDirEntry>(
            fsp, "statDirEntry", "Info",
            [](StatDirEntry* e) { return std::make_tuple(e->info, Error{}); }, info_sig);
    }
    {
        // Registered with string as its underlying type, which fits because the struct holds one
        // go::String and nothing else.
        auto b = osp.handle<DirFS>("dirFS", str_d);
        value_method<DirFS>(osp, "dirFS", "Open", &dir_open, open_sig);
        value_method<DirFS>(osp, "dirFS", "Stat", &dir_stat, g_sigs.stat);
    }
    // The directory is not examined here; an empty root is reported by the first Open or Stat.
    function(osp, "DirFS", [](go::String dir) { return bind::box(DirFS{dir}); }, {str_d}, {fs_d});
}

}  // namespace goi::stdlib::osfs

namespace goi::stdlib {

// Returned by value, but the copy has the same type and data words, so same() still recognizes it.
bind::Error os_fs_skip_dir() { return osfs::skip_dir(); }

}  // namespace goi::stdlib
