// Thin RAII layer over the libgit2 C API, shared by the Git operations: owning
// pointers for every libgit2 handle, one-time library start-up, and the
// conversion of libgit2's last error into a goi::Error whose text carries no
// credentials.
//
// Only the files of tools/git include this header; the public API of the
// folder (handle.h, clone.h, operations.h) keeps libgit2 out of its users.
#pragma once

#include <git2.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interp/base/result.h"

namespace corvane::tools::git {

// Starts libgit2 once per process (thread-safe; never shut down, since other
// threads may still be inside an operation at exit).
void ensure_libgit2();

// Deleter for a libgit2 handle freed by Free.
template <typename T, void (*Free)(T*)>
struct Git2Free {
    void operator()(T* p) const noexcept {
        if (p) Free(p);
    }
};

using RepositoryPtr =
    std::unique_ptr<git_repository, Git2Free<git_repository, git_repository_free>>;
using RemotePtr = std::unique_ptr<git_remote, Git2Free<git_remote, git_remote_free>>;
using IndexPtr = std::unique_ptr<git_index, Git2Free<git_index, git_index_free>>;
using ReferencePtr = std::unique_ptr<git_reference, Git2Free<git_reference, git_reference_free>>;
using ObjectPtr = std::unique_ptr<git_object, Git2Free<git_object, git_object_free>>;
using CommitPtr = std::unique_ptr<git_commit, Git2Free<git_commit, git_commit_free>>;
using TreePtr = std::unique_ptr<git_tree, Git2Free<git_tree, git_tree_free>>;
using OdbPtr = std::unique_ptr<git_odb, Git2Free<git_odb, git_odb_free>>;
using ConfigPtr = std::unique_ptr<git_config, Git2Free<git_config, git_config_free>>;
using BranchIteratorPtr =
    std::unique_ptr<git_branch_iterator, Git2Free<git_branch_iterator, git_branch_iterator_free>>;

// A git_strarray view over owned strings; the strings must outlive its use.
class StrArray {
  public:
    explicit StrArray(const std::vector<std::string>& items);
    const git_strarray* get() const { return &m_array; }

  private:
    std::vector<char*> m_ptrs;
    git_strarray m_array{};
};

// The text of libgit2's last error for a call that returned rc < 0, with any
// user information of URLs removed. A call that failed without setting a
// message gives "libgit2 error N".
goi::Error last_error(int rc);

// Sets libgit2's error message for a callback that is about to fail, so the
// caller of the libgit2 function sees this text and not a stale one.
// Returns GIT_EUSER, the code for a callback's own failure.
int fail_callback(const std::string& message);

}  // namespace corvane::tools::git
