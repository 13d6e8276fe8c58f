// Package path/filepath's cores for Unix paths ('/' separated): lexical
// operations (Clean, Join, Split, Base, Dir, Ext, Rel), shell patterns
// (Match, Glob) and the directory walks' order. Walk and WalkDir call
// script functions and live in bind.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace goi::stdlib::filepath {

std::string clean(std::string_view path);
std::string join(const std::vector<std::string_view>& elems);
// Split: dir keeps its trailing '/'.
std::pair<std::string, std::string> split(std::string_view path);
std::string base(std::string_view path);
std::string dir(std::string_view path);
std::string ext(std::string_view path);
inline bool is_abs(std::string_view path) { return !path.empty() && path[0] == '/'; }
// Rel: false with Go's message ("Rel: can't make b relative to a").
bool rel(std::string_view basepath, std::string_view targpath, std::string* out, std::string* error);
// SplitList: $PATH-style lists; "" gives none.
std::vector<std::string> split_list(std::string_view list);

// EvalSymlinks: path with every symbolic link resolved, relative when path
// is and no link is absolute; an errno (ENOTDIR, ELOOP for "too many
// links", those of lstat/readlink) with the path that failed.
int eval_symlinks(std::string_view path, std::string* out, std::string* failed);

// Match: false with *bad set for a malformed pattern (Go's ErrBadPattern).
bool match(std::string_view pattern, std::string_view name, bool* bad);
// Glob: matches in lexical order; I/O errors are ignored as in Go.
std::vector<std::string> glob(std::string_view pattern, bool* bad);

}  // namespace goi::stdlib::filepath
