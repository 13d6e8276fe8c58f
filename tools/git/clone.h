// Cloning a remote repository into a new working tree: the operation behind
// the handle's Clone and behind a job's Git source.
//
//   goi::Status st = corvane::tools::git::clone_repository(
//       "http://127.0.0.1:8080/git/app.git", "v1.2", "alice", token, "workspace/j1/repo",
//       [&](std::string_view line) { debug_writer.write(line); });
//   if (!st) report(st.error().message());
//
// The clone records one remote, "origin", fetching every branch as
// "refs/remotes/origin/*" plus all tags (or, for a ref "refs/tags/T", that tag
// alone), with full history and a checked-out working tree; submodules are
// not touched. ref is resolved against the remote's references in the order
// "%s", "refs/%s", "refs/tags/%s", "refs/heads/%s", "refs/remotes/%s",
// "refs/remotes/%s/HEAD" (a tag wins over a branch of the same name); empty
// means the remote's HEAD. A branch is checked out as a local branch of the
// same name tracking origin; anything else leaves HEAD detached.
//
// Credentials: HTTP basic authentication is always offered, with user and
// password, even when both are empty. User information in url takes their
// place (its user name, and its password when it has one), travels only
// through the credential callback, and the stored origin URL keeps no
// password. ssh URLs ("ssh://", "user@host:path") are refused before any
// connection is made.
//
// Errors (goi::Error texts):
//   "destination path already exists and is not empty <path>"
//   "path is not a directory: <path>"
//   "URL field is required"
//   "ssh transport does not accept HTTP basic authentication: <url>"
//   "reference '<ref>' not found"                       (ref matches nothing)
//   "authentication failed for '<url>'"                 (credentials refused)
//   otherwise libgit2's own text, with credentials removed from any URL in it.
// A clone that fails after it started writing removes what it wrote: the
// directory when it created it, else the contents it added to the empty one.
//
// Blocks the calling thread until done; no deadline. progress is called on
// the calling thread; an exception it throws is caught and ends the clone
// with its what() as the error.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "interp/base/result.h"

namespace corvane::tools::git {

// Receives the remote's progress messages one line at a time, without the
// line end; a line redrawn with carriage returns arrives in its final form.
using ProgressSink = std::function<void(std::string_view line)>;

// Clones url at ref into path (relative paths resolve against the current
// directory). An empty progress sink reports nothing.
goi::Status clone_repository(std::string_view url, std::string_view ref, std::string_view user,
                             std::string_view password, const std::string& path,
                             const ProgressSink& progress = {});

}  // namespace corvane::tools::git
