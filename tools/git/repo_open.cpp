// Path rules and opening of local repositories (see repo_open.h).
#include "tools/git/repo_open.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace corvane::tools::git {

namespace {

constexpr const char* kNoRepository = "repository does not exist";
constexpr const char* kBare = "worktree not available in a bare repository";

// The home directory from the password database; uid when name is empty.
bool lookup_home(const std::string& name, std::string& home) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    int rc = name.empty() ? getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found)
                          : getpwnam_r(name.c_str(), &pw, buf.data(), buf.size(), &found);
    if (rc != 0 || !found || !found->pw_dir) return false;
    home = found->pw_dir;
    return true;
}

}  // namespace

goi::Result<std::string> expand_tilde(std::string_view path) {
    if (path.empty() || path[0] != '~') return std::string(path);
    std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) return std::string(path);
    std::string name(path.substr(1, slash - 1));
    std::string home;
    if (name.empty()) {
        const char* env = std::getenv("HOME");
        if (env && *env) {
            home = env;
        } else if (!lookup_home("", home)) {
            return goi::Error("user: unknown userid " + std::to_string(getuid()));
        }
    } else if (!lookup_home(name, home)) {
        return goi::Error("user: unknown user " + name);
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home + std::string(path.substr(slash));
}

goi::Result<RepositoryPtr> open_repository(std::string_view path) {
    ensure_libgit2();
    std::string full = GOI_TRY(expand_tilde(path));
    if (full.empty()) return goi::Error(kNoRepository);
    git_repository* raw = nullptr;
    int rc = git_repository_open_ext(&raw, full.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr);
    RepositoryPtr repo(raw);
    if (rc == GIT_ENOTFOUND) return goi::Error(kNoRepository);
    if (rc < 0) return last_error(rc);
    if (git_repository_is_worktree(repo.get())) return goi::Error(kNoRepository);
    return repo;
}

goi::Result<RepositoryPtr> open_worktree(std::string_view path) {
    RepositoryPtr repo = GOI_TRY(open_repository(path));
    if (git_repository_is_bare(repo.get())) return goi::Error(kBare);
    return repo;
}

}  // namespace corvane::tools::git
