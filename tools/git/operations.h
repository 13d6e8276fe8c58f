// The local-repository operations behind the handle's Add, Commit and Push.
// Each opens the repository named by repo afresh (see repo_open.h for the
// path rules) and releases it before returning; nothing stays open between
// calls. They block the calling thread; Push has no deadline.
//
// Errors are libgit2's texts with credentials removed, except for these fixed
// ones:
//   all three:  "repository does not exist"
//   add/commit: "worktree not available in a bare repository"
//   add:        "entry not found"
//   commit:     "cannot create empty commit: clean working tree"
//   push:       "remote not found", "already up-to-date",
//               "non-fast-forward update: refs/heads/<branch>",
//               "ssh transport does not accept HTTP basic authentication: <url>",
//               "authentication failed for '<url>'",
//               "command error on refs/heads/<branch>: <status>" (remote refused it)
#pragma once

#include <string_view>

#include "interp/base/result.h"

namespace corvane::tools::git {

// Stages file (relative to the working tree's root). A directory stages every
// new, changed or deleted file beneath it, leaving out new files the ignore
// rules exclude; "." (or "") is the whole tree. A file is staged when new or
// changed, even if ignored; an unchanged file is no error. A file gone from
// the working tree but in the index has its removal staged. The index is
// written only when something was staged.
goi::Status add(std::string_view repo, std::string_view file);

// Commits the index on HEAD (its branch, or HEAD itself when detached) with
// author and committer user <email> at time 0 +0000; "<", ">" and line feeds
// are removed from both. The parent is HEAD's commit, none on an unborn
// branch. A commit that would not change the tree is refused. message is
// stored as given.
goi::Status commit(std::string_view repo, std::string_view message, std::string_view user,
                   std::string_view email);

// Pushes every local branch to the branch of the same name on "origin",
// without force, offering HTTP basic authentication with user and token.
// Tags are not pushed and remote branches are never deleted.
goi::Status push(std::string_view repo, std::string_view user, std::string_view token);

}  // namespace corvane::tools::git
