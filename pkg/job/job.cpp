// The job record, its builder, log capture and error list.
#include "pkg/job/job.h"

namespace corvane::job {

namespace {

// The logger's hook for a job. It holds the job weakly: the job owns the
// logger, so a strong reference would keep both alive forever.
class CaptureHook : public logx::Hook {
public:
    explicit CaptureHook(std::weak_ptr<Job> job) : m_job(std::move(job)) {}
    std::vector<logx::Level> levels() const override { return logx::all_levels(); }
    std::string fire(const logx::Entry& entry) override {
        // The lock fails once the job is gone, for instance when a caller kept the logger longer;
        // the entry is then not captured.
        if (auto job = m_job.lock()) job->fire(entry);
        return {};
    }

private:
    std::weak_ptr<Job> m_job;
};

}  // namespace

std::shared_ptr<Job> Job::make(int log_fd) {
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<Job> job(new Job());
    job->m_state = state::State::make();
    job->m_log = logx::Logger::make(log_fd, logx::Level::Info);
    // A weak reference needs a shared_ptr that already owns the job, so the hook is added here and
    // not in the constructor.
    job->m_log->add_hook(std::make_shared<CaptureHook>(job));
    return job;
}

Job& Job::source_dir(std::string dir) { return m_source_dir = std::move(dir), *this; }
Job& Job::module(std::string module) { return m_module = std::move(module), *this; }
Job& Job::user(std::string user) { return m_user = std::move(user), *this; }
Job& Job::password(std::string password) { return m_password = std::move(password), *this; }
Job& Job::timeout(Duration timeout) { return m_timeout = timeout, *this; }
Job& Job::auto_import() { return m_autoimport = true, *this; }

void Job::fire(const logx::Entry& entry) {
    std::string line = std::string(logx::level_name(entry.level)) + ": " + entry.message;
    // The line is built before locking, so logging threads hold the mutex only for the append.
    std::lock_guard lock(m_log_mutex);
    m_logs.push_back(std::move(line));
}

std::vector<std::string> Job::logs() const {
    std::lock_guard lock(m_log_mutex);
    return m_logs;
}

Job& Job::record(const goi::Error& err) {
    // Logged without m_log_mutex held: the hook calls fire(), which takes that non-recursive
    // mutex.
    m_log->error(err.message());
    m_errors.push_back(err);
    return *this;
}

std::string fold_errors(const std::vector<goi::Error>& errors) {
    std::string out;
    if (errors.size() > 1) out = "!!! " + std::to_string(errors.size()) + ": errors in stack !!!";
    for (std::size_t i = 0; i < errors.size(); ++i) {
        // With one error there is no header, so out is still empty and no newline leads the text;
        // an empty list folds to an empty string.
        if (!out.empty()) out += '\n';
        out += std::to_string(i) + ": " + errors[i].message();
    }
    return out;
}

std::optional<goi::Error> Job::error() const {
    if (m_errors.empty()) return std::nullopt;
    // Folding leaves the list as it is, so later calls repeat these errors along with newer ones.
    return goi::Error(fold_errors(m_errors));
}

}  // namespace corvane::job
