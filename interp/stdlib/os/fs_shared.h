// What os's binding (bind.cpp) and io/fs's (fs.cpp) share: the records of
// io/fs's FileMode and PathError in Go's layout, and the os calls that
// os.DirFS's methods make. Internal to interp/stdlib/os.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "interp/bind/package.h"
#include "interp/bind/values.h"
#include "interp/runtime/value.h"

namespace goi::stdlib::osfs {

// fs.FileMode.
struct FileMode {
    std::uint32_t m;
};

// *fs.PathError (os.PathError is an alias of it).
struct PathError {
    go::String op, path;
    bind::Error err;
    go::String error() const;
    bind::Error unwrap() const { return err; }
    // Timeout: whether Err has a Timeout() bool method that says so.
    bool timeout() const;
};

// &PathError{op, path, inner} as an error value.
bind::Error path_error(const char* op, go::String path, bind::Error inner);
// fs.ErrInvalid (os.ErrInvalid), the very value scripts compare with.
bind::Error err_invalid();

// os.Open(name) and os.Stat(name): the *os.File boxed as fs.File (a nil
// interface when err is not nil) and the FileInfo.
std::tuple<go::Interface, bind::Error> open_read(go::String name);
std::tuple<go::Interface, bind::Error> stat_follow(go::String name);

// The descriptions io/fs's functions mention, made by bind_os.
struct Descs {
    const bind::TypeDesc* file_info;
    const bind::TypeDesc* dir_entry;
    const bind::TypeDesc* mode;
};

// Registers io/fs's interfaces and functions in fsp and os.DirFS in osp
// (fs.cpp); bind_os calls it once its types are in place.
void bind_fs(bind::Package& fsp, bind::Package& osp, const Descs& d);

}  // namespace goi::stdlib::osfs
