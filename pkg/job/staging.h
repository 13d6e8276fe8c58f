// The file-system half of staging a job: Go-style path cleaning, making the
// workspace directories, reading go.mod, and the directory-tree copy that
// puts the job's source under "workspace/<id>/src/<module>".
//
//   GOI_TRY(make_dirs(join_path(join_path("workspace", id), "src")));
//   GOI_TRY(copy_tree(source_dir, staged_dir, {"workspace"}));
//
// Errors read as Go's os package words them: the operation, the path and the
// system's reason, e.g. "mkdir workspace/x/src: permission denied" or
// "open ../myjob/secret: permission denied".
//
// The copy, entry by entry on the calling thread, hidden entries included:
//   - directories are copied recursively; a missing destination directory is
//     made, an existing one reused; each gets its source's rwx bits (mode &
//     0777) once its entries are in place;
//   - regular files are copied byte for byte and get their source's mode &
//     0777 (no setuid, setgid or sticky bit);
//   - symbolic links are recreated with the same target text, never
//     followed; named pipes are recreated as named pipes;
//   - device files and sockets are skipped;
//   - ownership and time stamps are not carried over;
//   - the source folder itself may be a symbolic link: the tree it points to
//     is copied (links inside it are still recreated, not followed);
//   - a destination entry left by an earlier partial copy is replaced, never
//     written through: a link or file in the way is removed first;
//   - directories named in `exclude` (compared by identity, not by spelling)
//     and the destination itself are left out, so a workspace that lies
//     inside the source is not copied into itself;
//   - a copy that fails half-way leaves what it has copied.
//
// Thread safety: the functions share no state; concurrent copies into
// different destinations are fine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interp/base/result.h"

namespace corvane::job {

// Go's path.Clean: no "." elements, ".." folded into its parent, no doubled
// or trailing slashes; "" becomes ".".
std::string clean_path(std::string_view path);

// Go's path.Join of two elements (an empty one is skipped), cleaned.
std::string join_path(std::string_view a, std::string_view b);

// The whole content of a file. Error: "open <path>: <reason>" or
// "read <path>: <reason>".
goi::Result<std::string> read_file(const std::string& path);

// Makes path and its missing parents with mode 0770 less the process's
// file-creation mask, following existing links (Go's os.MkdirAll(path,
// 0770)). An existing directory is fine. Error: "mkdir <path>: <reason>".
goi::Status make_dirs(const std::string& path);

// Copies the tree at src to dst (semantics above). dst's missing parents are
// made as make_dirs makes them. exclude lists directories to leave out, such
// as the "workspace" folder; those that do not exist are ignored.
goi::Status copy_tree(const std::string& src, const std::string& dst,
                      const std::vector<std::string>& exclude = {});

}  // namespace corvane::job
