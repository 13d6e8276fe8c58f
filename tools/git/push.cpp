// Push: sending every local branch to the same-named branch of "origin"
// without force (see operations.h).
//
// libgit2 1.5 cannot push a glob refspec, reports success for a push with
// nothing to send and for references the remote refused, and has two texts
// for a non-fast-forward. So the push is planned here: the remote's branches
// are listed first, each local branch is compared with its remote
// counterpart, and only the branches that move are sent, one refspec each.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/git/libgit2.h"
#include "tools/git/operations.h"
#include "tools/git/origin.h"
#include "tools/git/remote_session.h"
#include "tools/git/repo_open.h"
#include "tools/git/url.h"

namespace corvane::tools::git {

namespace {

struct Branch {
    std::string name;  // full reference name, "refs/heads/..."
    git_oid id;        // the commit it points to
};

// Every local branch that points directly at an object, sorted by name.
goi::Result<std::vector<Branch>> local_branches(git_repository* repo) {
    git_branch_iterator* raw = nullptr;
    int rc = git_branch_iterator_new(&raw, repo, GIT_BRANCH_LOCAL);
    BranchIteratorPtr it(raw);
    if (rc < 0) return last_error(rc);
    std::vector<Branch> out;
    for (;;) {
        git_reference* ref_raw = nullptr;
        git_branch_t type;
        rc = git_branch_next(&ref_raw, &type, it.get());
        ReferencePtr ref(ref_raw);
        if (rc == GIT_ITEROVER) break;
        if (rc < 0) return last_error(rc);
        if (git_reference_type(ref.get()) != GIT_REFERENCE_DIRECT) continue;
        out.push_back({git_reference_name(ref.get()), *git_reference_target(ref.get())});
    }
    std::sort(out.begin(), out.end(),
              [](const Branch& a, const Branch& b) { return a.name < b.name; });
    return out;
}

}  // namespace

goi::Status push(std::string_view repo_path, std::string_view user, std::string_view token) {
    RepositoryPtr repo = GOI_TRY(open_repository(repo_path));

    // Credentials come only from the credential callback: any user
    // information in the configured URL is left out of the connection.
    OriginConfig origin = GOI_TRY(read_origin(repo.get()));
    const std::string& url = origin.pushurl.empty() ? origin.url : origin.pushurl;
    GOI_TRY(refuse_ssh(url));
    RemotePtr remote =
        GOI_TRY(anonymous_remote(repo.get(), without_user_info(url), origin.fetchspec));

    std::vector<Branch> branches = GOI_TRY(local_branches(repo.get()));

    RemoteSession session{std::string(user), std::string(token), nullptr};
    git_push_options options = GIT_PUSH_OPTIONS_INIT;
    session.install(options.callbacks);
    int rc = git_remote_connect(remote.get(), GIT_DIRECTION_PUSH, &options.callbacks,
                                &options.proxy_opts, nullptr);
    if (rc < 0) return last_error(rc);

    const git_remote_head** heads = nullptr;
    std::size_t count = 0;
    rc = git_remote_ls(&heads, &count, remote.get());
    if (rc < 0) return last_error(rc);
    std::map<std::string, git_oid> remote_refs;
    for (std::size_t i = 0; i < count; ++i) remote_refs[heads[i]->name] = heads[i]->oid;

    // Plan: a new branch or a fast-forward is sent; an equal one is skipped;
    // anything else refuses the whole push before a byte is sent.
    std::vector<std::string> refspecs;
    for (const Branch& b : branches) {
        auto found = remote_refs.find(b.name);
        if (found == remote_refs.end()) {
            refspecs.push_back(b.name + ":" + b.name);
            continue;
        }
        const git_oid& theirs = found->second;
        if (git_oid_equal(&theirs, &b.id)) continue;
        // A remote commit we do not have cannot be an ancestor of ours.
        git_odb* odb_raw = nullptr;
        rc = git_repository_odb(&odb_raw, repo.get());
        OdbPtr odb(odb_raw);
        if (rc < 0) return last_error(rc);
        bool known = git_odb_exists(odb.get(), &theirs) == 1;
        if (!known || git_graph_descendant_of(repo.get(), &b.id, &theirs) != 1)
            return goi::Error("non-fast-forward update: " + b.name);
        refspecs.push_back(b.name + ":" + b.name);
    }
    if (refspecs.empty()) return goi::Error("already up-to-date");

    StrArray specs(refspecs);
    rc = git_remote_upload(remote.get(), specs.get(), &options);
    if (rc < 0) return last_error(rc);
    if (!session.rejections().empty()) {
        const auto& [ref, status] = session.rejections().front();
        return goi::Error("command error on " + ref + ": " + status);
    }
    // Like git, move the remote-tracking branches to what was pushed.
    rc = git_remote_update_tips(remote.get(), &options.callbacks, 0,
                                GIT_REMOTE_DOWNLOAD_TAGS_UNSPECIFIED, nullptr);
    if (rc < 0) return last_error(rc);
    return {};
}

}  // namespace corvane::tools::git
