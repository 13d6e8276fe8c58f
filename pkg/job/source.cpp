// Source: a job whose project comes from a Git repository, cloned into
// "workspace/<id>/repo", which then becomes the source to stage.
#include "pkg/job/job.h"
#include "pkg/job/staging.h"
#include "tools/git/clone.h"

namespace corvane::job {

Job& Job::source(const std::string& url, const std::string& ref) {
    if (!m_source.empty()) return record(goi::Error("source has already been set"));
    m_source = url;
    m_ref = ref;
    const std::string workspace = join_path("workspace", id());
    if (auto ok = make_dirs(workspace); !ok) return record(ok.error());
    m_log->info("Cloning...");
    const std::string repo = join_path(workspace, "repo");
    // Progress goes to the debug level: at the job's info threshold it is
    // neither shown nor captured.
    auto progress = [this](std::string_view line) { m_log->debug(line); };
    if (auto ok = tools::git::clone_repository(m_source, m_ref, m_user, m_password, repo, progress);
        !ok)
        record(ok.error());
    m_source_dir = repo;
    return *this;
}

}  // namespace corvane::job
