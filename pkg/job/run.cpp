// Run: stages the job's source into its workspace, then runs the entry.
//
// Staging: "workspace/<id>/src/<module>" receives a copy of the source tree
// once; later runs of the same job reuse it. The module path comes from the
// source's go.mod unless module() set it, and is refused when it would put
// the copy outside the workspace.
#include <chrono>

#include "pkg/job/gomod.h"
#include "pkg/job/job.h"
#include "pkg/job/staging.h"

namespace corvane::job {

Job& Job::run(const std::string& entry) {
    if (m_source_dir.empty()) return record(goi::Error("must provide source"));
    auto start = std::chrono::steady_clock::now();
    const std::string workspace = join_path("workspace", id());

    if (!m_workspace_created) {
        if (m_module.empty()) {
            auto module = read_module_path(m_source_dir);
            if (!module) return record(module.error());
            m_module = module.value();
        } else if (auto ok = check_module_path(m_module); !ok) {
            return record(ok.error());
        }
        m_log->info("Creating workspace...");
        const std::string src = join_path(workspace, "src");
        if (auto ok = make_dirs(src); !ok) return record(ok.error());
        // A workspace inside the source tree (corvane started in its own job
        // folder) is left out of the copy.
        if (auto ok = copy_tree(m_source_dir, join_path(src, m_module), {"workspace"}); !ok)
            return record(ok.error());
        m_workspace_created = true;
    } else if (auto ok = check_module_path(m_module); !ok) {
        return record(ok.error());
    }
    return run_script(join_path(join_path(workspace, "src"), m_module), entry, start);
}

Job& Job::run_script(const std::string& module_dir, const std::string& entry,
                     std::chrono::steady_clock::time_point start) {
    (void)module_dir;
    (void)start;
    m_log->info("Setting up new interpreter...");
    return record(goi::Error("cannot run " + entry + ": this build has no Go interpreter yet"));
}

}  // namespace corvane::job
