// Commit: recording the index as a new commit on HEAD (see operations.h).
#include <string>

#include "tools/git/libgit2.h"
#include "tools/git/operations.h"
#include "tools/git/repo_open.h"

namespace corvane::tools::git {

namespace {

// The identity text with the characters that would break the author line
// ("<", ">", line feed) removed.
std::string clean_identity(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '<' && c != '>' && c != '\n') out.push_back(c);
    return out;
}

}  // namespace

goi::Status commit(std::string_view repo_path, std::string_view message, std::string_view user,
                   std::string_view email) {
    RepositoryPtr repo = GOI_TRY(open_worktree(repo_path));

    git_index* raw_index = nullptr;
    int rc = git_repository_index(&raw_index, repo.get());
    IndexPtr index(raw_index);
    if (rc < 0) return last_error(rc);
    git_oid tree_id;
    rc = git_index_write_tree(&tree_id, index.get());
    if (rc < 0) return last_error(rc);

    // The parent is HEAD's commit; an unborn branch gives a root commit.
    CommitPtr parent;
    git_oid head_id;
    rc = git_reference_name_to_id(&head_id, repo.get(), "HEAD");
    if (rc == 0) {
        git_commit* raw = nullptr;
        rc = git_commit_lookup(&raw, repo.get(), &head_id);
        parent.reset(raw);
        if (rc < 0) return last_error(rc);
    } else if (rc != GIT_ENOTFOUND && rc != GIT_EUNBORNBRANCH) {
        return last_error(rc);
    }
    bool unchanged = parent ? git_oid_equal(git_commit_tree_id(parent.get()), &tree_id)
                            : git_index_entrycount(index.get()) == 0;
    if (unchanged) return goi::Error("cannot create empty commit: clean working tree");

    git_tree* raw_tree = nullptr;
    rc = git_tree_lookup(&raw_tree, repo.get(), &tree_id);
    TreePtr tree(raw_tree);
    if (rc < 0) return last_error(rc);

    // The signature is built by hand: git_signature_new refuses an empty name
    // or e-mail and trims blanks, and both must be stored exactly as given.
    // Time 0 at +0000 keeps commits reproducible.
    std::string name = clean_identity(user);
    std::string mail = clean_identity(email);
    git_signature sig{};
    sig.name = name.data();
    sig.email = mail.data();
    sig.when.time = 0;
    sig.when.offset = 0;
    sig.when.sign = '+';

    std::string text(message);
    const git_commit* parents[1] = {parent.get()};
    git_oid commit_id;
    rc = git_commit_create(&commit_id, repo.get(), "HEAD", &sig, &sig, nullptr, text.c_str(),
                           tree.get(), parent ? 1 : 0, parents);
    if (rc < 0) return last_error(rc);
    return {};
}

}  // namespace corvane::tools::git
