// Registration of packages os ("os/os") and syscall's Errno
// ("syscall/syscall"); call after bind_time (FileInfo.ModTime).
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "interp/bind/symbol_table.h"
#include "interp/bind/values.h"
#include "interp/runtime/value.h"

namespace goi::stdlib {

void bind_os(bind::SymbolTable& t);

// os.Args: the variable's cell (the process's arguments until set), for
// the interpreter to fill from its options.
go::Slice<go::String>* os_args_cell();
void set_os_args(const std::vector<std::string>& args);

// For path/filepath's walks (after bind_os): os.FileInfo and os.DirEntry,
// os.Lstat and os.ReadDir as scripts get them, a DirEntry for a FileInfo
// (the walk's root), and FileInfo.IsDir.
const bind::TypeDesc* os_file_info_desc();
const bind::TypeDesc* os_dir_entry_desc();
std::tuple<go::Interface, bind::Error> os_lstat(go::String path);
std::tuple<go::Slice<go::Interface>, bind::Error> os_read_dir(go::String path);
go::Interface os_dir_entry_of(go::String path, go::Interface info);
bool os_info_is_dir(go::Interface info);
// fs.SkipDir, the very value io/fs's WalkDir compares with (Go's
// filepath.SkipDir is this value too).
bind::Error os_fs_skip_dir();
// A syscall.Errno value and a *PathError{op, path, errno} as os makes them.
bind::Error os_errno_error(int e);
bind::Error os_path_error(const char* op, const std::string& path, int e);
// An *os.File over descriptor fd (which it owns: Close closes it), boxed
// with its type; and the descriptor behind an *os.File value (-1 for any
// other value, a nil or a closed file). For packages that hand out or take
// files: os/exec's pipes and ExtraFiles.
go::Interface os_new_file(int fd, const std::string& name);
int os_file_fd(const go::Interface& v);

}  // namespace goi::stdlib
