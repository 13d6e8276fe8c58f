// Job: one job of the runner, the object through which a caller stages a
// job's source, runs its entry in the interpreter and reports the outcome.
//
//   auto j = corvane::job::Job::make();
//   j->source_dir("../myjob").run("main.go").report();
//   if (auto err = j->error()) ...
//
// Operations never hand failures to the caller: each one is logged at error
// level, captured, and appended to the error list; error() folds the list at
// the end. Setters store one field and return the job so that calls chain.
//
// Threads: a job is driven by one thread at a time. The captured-log list is
// the only part other threads reach (line-writer readers fire the job's
// hook); it is guarded by the job's log lock.
#pragma once

#include <chrono>
#include <map>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "interp/base/result.h"
#include "interp/interp.h"
#include "pkg/logx/logger.h"
#include "pkg/state/state.h"

namespace corvane::job {

// Durations are signed nanosecond counts, as Go's time.Duration.
using Duration = std::int64_t;
constexpr Duration kSecond = 1'000'000'000;

class Job : public std::enable_shared_from_this<Job> {
public:
    // A new job: a fresh state (whose id is the job id), a logger on standard
    // error at threshold info with the job hooked in for every level, a 10 s
    // timeout and auto-import off. log_fd is where the logger writes.
    static std::shared_ptr<Job> make(int log_fd = 2);

    // Setters: store the argument, check nothing, return the job.
    Job& source_dir(std::string dir);
    Job& module(std::string module);
    Job& user(std::string user);
    Job& password(std::string password);
    Job& timeout(Duration timeout);
    Job& auto_import();

    // Clones the Git repository at url (ref: a branch or tag name, empty for
    // the remote's default) into "workspace/<id>/repo" and makes that the
    // source. user() and password() set before this call authenticate it.
    Job& source(const std::string& url, const std::string& ref);

    // Stages the source into the workspace and runs the entry: a file name
    // ending in ".go" inside the module, or a package directory of it.
    Job& run(const std::string& entry);

    // Prints the run report as one YAML document on standard output.
    Job& report();

    // Accessors.
    const std::shared_ptr<state::State>& state() const { return m_state; }
    const std::string& id() const { return m_state->id(); }
    const std::shared_ptr<logx::Logger>& logger() const { return m_log; }

    // Fields, read by tests and the report.
    const std::string& source_dir_value() const { return m_source_dir; }
    const std::string& module_value() const { return m_module; }
    const std::string& source_value() const { return m_source; }
    const std::vector<std::string>& files() const { return m_files; }
    Duration timeout_value() const { return m_timeout; }
    bool auto_import_value() const { return m_autoimport; }
    bool workspace_created() const { return m_workspace_created; }
    const std::vector<goi::Error>& errors() const { return m_errors; }

    // A copy of the captured log lines, taken under the log lock.
    std::vector<std::string> logs() const;

    // None when nothing was recorded; otherwise one error whose message lists
    // every recorded error (with a header line when there are several).
    std::optional<goi::Error> error() const;

    // Records err: logs its message at error level (which captures it) and
    // appends it to the error list. Returns the job.
    Job& record(const goi::Error& err);

    // The hook operations the logger calls.
    std::vector<logx::Level> levels() const { return logx::all_levels(); }
    void fire(const logx::Entry& entry);

private:
    Job() = default;
    // The symbol tables every interpreter of this job gets, in order: the
    // standard library's, the system's own, and this job's state.
    std::vector<const goi::SymbolTable*> script_tables();
    // The script run, once staging has left the module at module_dir.
    Job& run_script(const std::string& module_dir, const std::string& entry,
                    std::chrono::steady_clock::time_point start);

    std::shared_ptr<state::State> m_state;
    std::string m_source_dir;          // staged by run(); empty: no source given
    std::vector<std::string> m_files;  // entries given to run(), in call order
    std::string m_source;              // the Git URL given to source()
    std::string m_ref;                 // the Git reference given to source()
    std::string m_user;                // clone authentication
    std::string m_password;            // never logged, never reported
    Duration m_timeout = 10 * kSecond; // deadline of each evaluation
    bool m_autoimport = false;
    std::string m_module;              // module path; from go.mod when empty
    std::vector<goi::Error> m_errors;  // only grows
    std::shared_ptr<logx::Logger> m_log;
    mutable std::mutex m_log_mutex;    // guards m_logs
    std::vector<std::string> m_logs;   // captured lines "level: message"; only grows
    bool m_workspace_created = false;
    // The script's globals after the last run that read them, kept where the
    // collector sees the values.
    std::map<std::string, go::Interface, std::less<>,
             go::GcAllocator<std::pair<const std::string, go::Interface>>>
        m_globals;
    std::shared_ptr<goi::Interpreter> m_interp;  // the interpreter of the last run
    bool m_stopped_at_deadline = false;          // the last run's script hit its deadline
    goi::SymbolTable m_state_table;              // corvane/state, bound to m_state
};

// A Git URL fit to show: a password in its user information, or a lone user
// name (which may be a token), is replaced by "xxxxx".
std::string redact_url(const std::string& url);

// Folds a list of errors into one message: "0: a" for one error; for several,
// the header "!!! N: errors in stack !!!" and one "i: message" line each.
std::string fold_errors(const std::vector<goi::Error>& errors);

}  // namespace corvane::job
