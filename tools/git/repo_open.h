// Opening the local repository that Add, Commit and Push name by a path.
//
// The path names the repository exactly: the top of a working tree (holding
// ".git" as a directory or as a file pointing elsewhere) or a bare repository
// directory. Parent directories are never searched, so a subdirectory of a
// working tree is not a repository. A linked worktree (one whose Git folder
// shares a common folder with another repository) is not a repository either,
// since the common folder is not followed. A leading "~/" stands for the
// current user's home directory and "~name/" for that user's; relative paths
// resolve against the current directory.
#pragma once

#include <string>
#include <string_view>

#include "interp/base/result.h"
#include "tools/git/libgit2.h"

namespace corvane::tools::git {

// path with a leading "~/" or "~name/" replaced by the home directory.
// An unknown user name fails with "user: unknown user <name>".
goi::Result<std::string> expand_tilde(std::string_view path);

// Opens the repository at path, bare or not. Anything that is not exactly a
// repository fails with "repository does not exist".
goi::Result<RepositoryPtr> open_repository(std::string_view path);

// Like open_repository, and refuses a bare repository with
// "worktree not available in a bare repository".
goi::Result<RepositoryPtr> open_worktree(std::string_view path);

}  // namespace corvane::tools::git
