// Run: staging of the job's source into its workspace, then the script run.
#include "pkg/job/job.h"

namespace corvane::job {

Job& Job::run(const std::string& entry) {
    if (m_source_dir.empty()) return record(goi::Error("must provide source"));
    (void)entry;
    return record(goi::Error("cannot run " + entry + ": this build has no Go interpreter yet"));
}

Job& Job::report() { return *this; }

}  // namespace corvane::job
