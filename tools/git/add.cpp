// Add: staging a file or a directory of a working tree (see operations.h).
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tools/git/libgit2.h"
#include "tools/git/operations.h"
#include "tools/git/repo_open.h"

namespace corvane::tools::git {

namespace {

// The path cleaned lexically: no "." elements or doubled slashes, ".."
// folded into its parent; "" and "." both give ".".
std::string clean_path(std::string_view path) {
    bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view part = path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!absolute) {
                parts.emplace_back("..");
            }
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        i = j + 1;
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k) out += '/';
        out += parts[k];
    }
    return out.empty() ? "." : out;
}

// Stages, through the index's own change detection, what the working tree
// holds under the paths (all of it when paths is empty). Returns how many
// entries were added, updated or removed.
goi::Result<int> add_all(git_index* index, const std::vector<std::string>& paths) {
    int staged = 0;
    auto count = [](const char*, const char*, void* payload) -> int {
        ++*static_cast<int*>(payload);
        return 0;
    };
    StrArray spec(paths);
    int rc = git_index_add_all(index, paths.empty() ? nullptr : spec.get(),
                               GIT_INDEX_ADD_DISABLE_PATHSPEC_MATCH, count, &staged);
    if (rc < 0) return last_error(rc);
    return staged;
}

// True when the index holds path itself or anything below the directory path.
bool index_knows(git_index* index, const std::string& path) {
    if (git_index_get_bypath(index, path.c_str(), 0)) return true;
    for (int stage = 1; stage <= 3; ++stage)
        if (git_index_get_bypath(index, path.c_str(), stage)) return true;
    std::size_t at = 0;
    return git_index_find_prefix(&at, index, (path + "/").c_str()) == 0;
}

}  // namespace

goi::Status add(std::string_view repo_path, std::string_view file) {
    RepositoryPtr repo = GOI_TRY(open_worktree(repo_path));
    std::string rel = clean_path(file);
    if (rel[0] == '/' || rel == ".." || rel.rfind("../", 0) == 0)
        return goi::Error("path is outside the working tree: " + std::string(file));

    git_index* raw_index = nullptr;
    int rc = git_repository_index(&raw_index, repo.get());
    IndexPtr index(raw_index);
    if (rc < 0) return last_error(rc);

    std::string full = git_repository_workdir(repo.get());
    if (rel != ".") full += rel;
    struct stat st {};
    int staged = 0;
    if (lstat(full.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            std::vector<std::string> paths;
            if (rel != ".") paths.push_back(rel);
            staged = GOI_TRY(add_all(index.get(), paths));
        } else {
            // A file named explicitly is staged even when ignored; unchanged
            // content is left alone so the index is not rewritten.
            unsigned int flags = 0;
            rc = git_status_file(&flags, repo.get(), rel.c_str());
            if (rc < 0) return last_error(rc);
            const unsigned int changed = GIT_STATUS_WT_NEW | GIT_STATUS_WT_MODIFIED |
                                         GIT_STATUS_WT_TYPECHANGE | GIT_STATUS_WT_RENAMED |
                                         GIT_STATUS_WT_UNREADABLE | GIT_STATUS_IGNORED |
                                         GIT_STATUS_CONFLICTED;
            if (flags & changed) {
                rc = git_index_add_bypath(index.get(), rel.c_str());
                if (rc < 0) return last_error(rc);
                staged = 1;
            }
        }
    } else if (errno == ENOENT || errno == ENOTDIR) {
        if (!index_knows(index.get(), rel)) return goi::Error("entry not found");
        staged = GOI_TRY(add_all(index.get(), {rel}));
    } else {
        return goi::Error("lstat " + full + ": " + std::strerror(errno));
    }

    if (staged == 0) return {};
    rc = git_index_write(index.get());
    if (rc < 0) return last_error(rc);
    return {};
}

}  // namespace corvane::tools::git
