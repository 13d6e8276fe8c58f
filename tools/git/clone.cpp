// Clone: a new working tree from a remote repository (see clone.h).
//
// libgit2's git_clone can check out only a branch, so the clone is done in
// steps: initialise the repository, record "origin" (origin.h says why by
// hand), connect and list the remote's references, resolve ref against them,
// fetch over the same connection, then point HEAD and check out.
#include "tools/git/clone.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "tools/git/libgit2.h"
#include "tools/git/origin.h"
#include "tools/git/remote_session.h"
#include "tools/git/url.h"

namespace corvane::tools::git {

namespace {

namespace fs = std::filesystem;

// The order in which a ref name is tried against the remote's references;
// "%s" stands for the name.
constexpr const char* kRefPatterns[] = {
    "%s", "refs/%s", "refs/tags/%s", "refs/heads/%s", "refs/remotes/%s", "refs/remotes/%s/HEAD"};

std::string expand_pattern(std::string_view pattern, std::string_view ref) {
    std::string out(pattern);
    out.replace(out.find("%s"), 2, ref);
    return out;
}

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Removes what a failed clone wrote: the directory when the clone made it
// (with any parents it made), else only the entries it added to the
// directory, which was empty before.
class CloneCleanup {
  public:
    CloneCleanup(fs::path path, fs::path created_top)
        : m_path(std::move(path)), m_top(std::move(created_top)) {}
    CloneCleanup(const CloneCleanup&) = delete;
    CloneCleanup& operator=(const CloneCleanup&) = delete;
    ~CloneCleanup() {
        if (m_keep) return;
        std::error_code ec;
        if (!m_top.empty()) {
            fs::remove_all(m_top, ec);
            return;
        }
        for (fs::directory_iterator it(m_path, ec), end; !ec && it != end; it.increment(ec))
            fs::remove_all(it->path(), ec);
    }
    void keep() { m_keep = true; }

  private:
    fs::path m_path;  // the clone's directory
    fs::path m_top;   // the highest directory the clone created; empty if none
    bool m_keep = false;
};

// The destination must be absent or an empty directory.
goi::Status check_destination(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return goi::Error("path is not a directory: " + path);
        std::error_code ec;
        fs::directory_iterator it(path, ec);
        if (ec) return goi::Error("open " + path + ": " + ec.message());
        if (it != fs::directory_iterator())
            return goi::Error("destination path already exists and is not empty " + path);
        return {};
    }
    if (errno != ENOENT) return goi::Error("stat " + path + ": " + std::strerror(errno));
    return {};
}

// Creates path with any missing parents. Returns the highest directory
// created, or an empty path when path already existed.
goi::Result<fs::path> create_destination(const std::string& path) {
    fs::path p = fs::path(path).lexically_normal();
    if (p.has_filename() == false && p.has_parent_path()) p = p.parent_path();
    std::error_code ec;
    fs::path top = p;
    while (top.has_parent_path() && top.parent_path() != top && !fs::exists(top.parent_path(), ec))
        top = top.parent_path();
    if (fs::exists(p, ec)) return fs::path();
    fs::create_directories(p, ec);
    if (ec) return goi::Error("mkdir " + path + ": " + ec.message());
    return top;
}

// A reference as the remote advertises it.
struct RemoteRef {
    git_oid id;
    std::string symref_target;  // set for a symbolic HEAD whose target is known
};

// What the clone checks out.
struct Target {
    std::string name;  // the remote reference chosen; empty for an empty remote
    git_oid id{};      // the object it points to (a commit or a tag)
};

goi::Result<Target> resolve(const std::map<std::string, RemoteRef>& refs, std::string_view ref) {
    Target t;
    if (ref.empty()) {
        auto head = refs.find("HEAD");
        if (head == refs.end()) return t;  // empty remote, or HEAD names no branch
        t.name = "HEAD";
    } else {
        for (const char* pattern : kRefPatterns) {
            std::string name = expand_pattern(pattern, ref);
            if (refs.count(name)) {
                t.name = name;
                break;
            }
        }
        if (t.name.empty()) return goi::Error("reference '" + std::string(ref) + "' not found");
    }
    const RemoteRef& r = refs.at(t.name);
    t.id = r.id;
    // A symbolic HEAD is checked out as the branch it names.
    if (t.name == "HEAD" && !r.symref_target.empty() && refs.count(r.symref_target))
        t.name = r.symref_target;
    return t;
}

// HEAD onto the target: a tracking local branch for a branch, else detached.
goi::Status point_head(git_repository* repo, const Target& target, const std::string& reflog) {
    git_object* raw = nullptr;
    int rc = git_object_lookup(&raw, repo, &target.id, GIT_OBJECT_ANY);
    ObjectPtr object(raw);
    if (rc < 0) return last_error(rc);
    git_object* peeled_raw = nullptr;
    rc = git_object_peel(&peeled_raw, object.get(), GIT_OBJECT_COMMIT);
    ObjectPtr peeled(peeled_raw);
    if (rc < 0) return last_error(rc);
    const git_oid* commit_id = git_object_id(peeled.get());

    const std::string heads = "refs/heads/";
    if (!starts_with(target.name, heads)) {
        rc = git_repository_set_head_detached(repo, commit_id);
        return rc < 0 ? goi::Status(last_error(rc)) : goi::Status();
    }
    std::string branch = target.name.substr(heads.size());
    git_reference* ref_raw = nullptr;
    rc = git_reference_create(&ref_raw, repo, target.name.c_str(), commit_id, 1, reflog.c_str());
    ReferencePtr local(ref_raw);
    if (rc < 0) return last_error(rc);
    GOI_TRY(record_upstream(repo, branch));
    rc = git_repository_set_head(repo, target.name.c_str());
    return rc < 0 ? goi::Status(last_error(rc)) : goi::Status();
}

goi::Status clone_into(const std::string& url, std::string_view ref, const std::string& user,
                       const std::string& password, const std::string& path,
                       const ProgressSink& progress) {
    git_repository_init_options init = GIT_REPOSITORY_INIT_OPTIONS_INIT;
    init.flags = GIT_REPOSITORY_INIT_MKPATH | GIT_REPOSITORY_INIT_NO_REINIT;
    git_repository* repo_raw = nullptr;
    int rc = git_repository_init_ext(&repo_raw, path.c_str(), &init);
    RepositoryPtr repo(repo_raw);
    if (rc < 0) return last_error(rc);

    // A full tag name fetches that tag alone; otherwise every branch, and all
    // tags through the download_tags setting below.
    bool tag_only = starts_with(ref, "refs/tags/");
    std::string fetchspec = tag_only ? "+" + std::string(ref) + ":" + std::string(ref)
                                     : "+refs/heads/*:refs/remotes/origin/*";
    GOI_TRY(record_origin(repo.get(), url, fetchspec));
    RemotePtr remote = GOI_TRY(anonymous_remote(repo.get(), url, fetchspec));

    RemoteSession session(user, password, &progress);
    git_fetch_options options = GIT_FETCH_OPTIONS_INIT;
    session.install(options.callbacks);
    options.download_tags = tag_only ? GIT_REMOTE_DOWNLOAD_TAGS_NONE : GIT_REMOTE_DOWNLOAD_TAGS_ALL;
    options.update_fetchhead = 0;
    rc = git_remote_connect(remote.get(), GIT_DIRECTION_FETCH, &options.callbacks,
                            &options.proxy_opts, nullptr);
    if (rc < 0) return last_error(rc);

    const git_remote_head** heads = nullptr;
    std::size_t count = 0;
    rc = git_remote_ls(&heads, &count, remote.get());
    if (rc < 0) return last_error(rc);
    std::map<std::string, RemoteRef> refs;
    for (std::size_t i = 0; i < count; ++i) {
        std::string_view name = heads[i]->name;
        if (name.size() >= 3 && name.substr(name.size() - 3) == "^{}")
            continue;  // peeled tag lines
        refs[std::string(name)] = {heads[i]->oid,
                                   heads[i]->symref_target ? heads[i]->symref_target : ""};
    }
    Target target = GOI_TRY(resolve(refs, ref));

    std::string reflog = "clone: from " + without_user_info(url);
    if (!refs.empty()) {
        // A target outside the fetched namespaces (say "refs/pull/1/head")
        // is fetched alongside, without a local reference of its own.
        std::vector<std::string> specs{fetchspec};
        if (!target.name.empty() && !starts_with(target.name, "refs/heads/") &&
            !starts_with(target.name, "refs/tags/"))
            specs.push_back(target.name);
        StrArray spec_array(specs);
        rc = git_remote_fetch(remote.get(), spec_array.get(), &options, reflog.c_str());
        if (rc < 0) return last_error(rc);
        session.finish_progress();  // may throw from the sink: caught by the caller
    }
    if (target.name.empty()) return {};  // nothing to check out

    GOI_TRY(point_head(repo.get(), target, reflog));
    git_checkout_options checkout = GIT_CHECKOUT_OPTIONS_INIT;
    checkout.checkout_strategy = GIT_CHECKOUT_SAFE;
    rc = git_checkout_head(repo.get(), &checkout);
    if (rc < 0) return last_error(rc);
    return {};
}

}  // namespace

goi::Status clone_repository(std::string_view url, std::string_view ref, std::string_view user,
                             std::string_view password, const std::string& path,
                             const ProgressSink& progress) {
    ensure_libgit2();
    GOI_TRY(check_destination(path));
    if (url.empty()) return goi::Error("URL field is required");
    GOI_TRY(refuse_ssh(url));

    // User information in the URL replaces the given credentials. Its
    // password leaves the URL, so it goes only through the credential
    // callback and is neither stored in the clone's configuration nor quoted
    // in messages.
    SplitUrl split = split_user_info(url);
    std::string clone_user = split.user.value_or(std::string(user));
    std::string clone_password = split.password.value_or(std::string(password));

    fs::path created = GOI_TRY(create_destination(path));
    CloneCleanup cleanup(path, created);
    goi::Status st;
    try {
        st = clone_into(split.url, ref, clone_user, clone_password, path, progress);
    } catch (const std::exception& e) {
        st = goi::Error(e.what());
    }
    if (st) cleanup.keep();
    return st;
}

}  // namespace corvane::tools::git
