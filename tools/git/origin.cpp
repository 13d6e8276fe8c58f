// Configuration of the "origin" remote without libgit2's regex walks (see origin.h).
#include "tools/git/origin.h"

namespace corvane::tools::git {

namespace {

goi::Result<ConfigPtr> repo_config(git_repository* repo) {
    git_config* raw = nullptr;
    int rc = git_repository_config(&raw, repo);
    // Ownership is taken before rc is checked, so both paths release whatever was returned.
    ConfigPtr cfg(raw);
    if (rc < 0) return last_error(rc);
    return cfg;
}

goi::Status set(git_config* cfg, const std::string& key, const std::string& value) {
    int rc = git_config_set_string(cfg, key.c_str(), value.c_str());
    if (rc < 0) return last_error(rc);
    return {};
}

// The value of key, or empty when it is not set.
goi::Result<std::string> get(git_config* cfg, const char* key) {
    git_buf buf = GIT_BUF_INIT;
    int rc = git_config_get_string_buf(&buf, cfg, key);
    // The value is copied out before the buffer is disposed of, and the buffer is released on
    // failure too.
    std::string value = rc == 0 && buf.ptr ? std::string(buf.ptr, buf.size) : std::string();
    git_buf_dispose(&buf);
    // A missing key is not an error and yields an empty string, so callers cannot tell it from a
    // key set to empty.
    if (rc < 0 && rc != GIT_ENOTFOUND) return last_error(rc);
    return value;
}

}  // namespace

// The two keys are written one after the other; if the second write fails, the URL stays recorded.
goi::Status record_origin(git_repository* repo, const std::string& url,
                          const std::string& fetchspec) {
    ConfigPtr cfg = GOI_TRY(repo_config(repo));
    GOI_TRY(set(cfg.get(), "remote.origin.url", url));
    GOI_TRY(set(cfg.get(), "remote.origin.fetch", fetchspec));
    return {};
}

// For name "main" this sets branch.main.remote to "origin" and branch.main.merge to
// "refs/heads/main".
goi::Status record_upstream(git_repository* repo, const std::string& name) {
    ConfigPtr cfg = GOI_TRY(repo_config(repo));
    GOI_TRY(set(cfg.get(), "branch." + name + ".remote", "origin"));
    GOI_TRY(set(cfg.get(), "branch." + name + ".merge", "refs/heads/" + name));
    return {};
}

goi::Result<OriginConfig> read_origin(git_repository* repo) {
    ConfigPtr live = GOI_TRY(repo_config(repo));
    git_config* raw = nullptr;
    // The snapshot makes all the reads below see one consistent state, even if the configuration
    // files change meanwhile.
    int rc = git_config_snapshot(&raw, live.get());
    ConfigPtr cfg(raw);
    if (rc < 0) return last_error(rc);
    OriginConfig origin;
    origin.url = GOI_TRY(get(cfg.get(), "remote.origin.url"));
    origin.pushurl = GOI_TRY(get(cfg.get(), "remote.origin.pushurl"));
    // Either URL alone is enough for the remote to count as present.
    if (origin.url.empty() && origin.pushurl.empty()) return goi::Error("remote not found");
    // Keeps the first non-empty value. Returning 0 lets the walk go on, but later values no longer
    // change the result.
    auto first = [](const git_config_entry* entry, void* payload) -> int {
        try {
            auto* out = static_cast<std::string*>(payload);
            if (out->empty() && entry->value) *out = entry->value;
            return 0;
        } catch (...) {
            // A C++ exception must not pass through libgit2's C frames, so it becomes an error
            // code with its own message, which last_error then reports.
            return fail_callback("out of memory reading remote.origin.fetch");
        }
    };
    rc = git_config_get_multivar_foreach(cfg.get(), "remote.origin.fetch", nullptr, first,
                                         &origin.fetchspec);
    // With no fetch refspec configured, origin.fetchspec stays empty, and anonymous_remote accepts
    // that.
    if (rc < 0 && rc != GIT_ENOTFOUND) return last_error(rc);
    return origin;
}

// No name is set in the options, so the remote exists only in memory and the repository's
// configuration is not written.
goi::Result<RemotePtr> anonymous_remote(git_repository* repo, const std::string& url,
                                        const std::string& fetchspec) {
    git_remote_create_options opts = GIT_REMOTE_CREATE_OPTIONS_INIT;
    opts.repository = repo;
    opts.fetchspec = fetchspec.empty() ? nullptr : fetchspec.c_str();
    // The URL is used exactly as passed, without insteadOf rewriting. An empty fetchspec leaves
    // the remote with no refspec, because the default one is suppressed.
    opts.flags = GIT_REMOTE_CREATE_SKIP_INSTEADOF | GIT_REMOTE_CREATE_SKIP_DEFAULT_FETCHSPEC;
    git_remote* raw = nullptr;
    int rc = git_remote_create_with_opts(&raw, url.c_str(), &opts);
    RemotePtr remote(raw);
    if (rc < 0) return last_error(rc);
    return remote;
}

}  // namespace corvane::tools::git
