// The "origin" remote, kept in the repository's configuration by direct
// reads and writes, and in-memory remotes for connecting to it.
//
// libgit2 1.5's remote lookup and creation walk the configuration with a
// regular expression (for "url.*.insteadOf" and the remote list), and its
// pcre2 matcher leaks its match data for every entry that does not match:
// some tens of kilobytes per operation, which also fails leak-checked test
// runs of every caller. So the remote's keys are read and written here by
// name, and the connection uses an anonymous remote without URL rewriting.
#pragma once

#include <string>

#include "interp/base/result.h"
#include "tools/git/libgit2.h"

namespace corvane::tools::git {

// Writes remote.origin.url and remote.origin.fetch.
goi::Status record_origin(git_repository* repo, const std::string& url,
                          const std::string& fetchspec);

// Writes branch.<name>.remote = origin and branch.<name>.merge = refs/heads/<name>.
goi::Status record_upstream(git_repository* repo, const std::string& name);

// What the configuration says about "origin".
struct OriginConfig {
    std::string url;        // remote.origin.url
    std::string pushurl;    // remote.origin.pushurl, or empty
    std::string fetchspec;  // the first remote.origin.fetch, or empty
};

// Reads "origin"; a repository without one fails with "remote not found".
goi::Result<OriginConfig> read_origin(git_repository* repo);

// An in-memory remote of repo at url, fetching with fetchspec (none when
// empty), without "insteadOf" rewriting.
goi::Result<RemotePtr> anonymous_remote(git_repository* repo, const std::string& url,
                                        const std::string& fetchspec);

}  // namespace corvane::tools::git
