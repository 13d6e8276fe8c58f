// Run: stages the job's source into its workspace, then runs the entry.
//
// Staging: "workspace/<id>/src/<module>" receives a copy of the source tree
// once; later runs of the same job reuse it. The module path comes from the
// source's go.mod unless module() set it, and is refused when it would put
// the copy outside the workspace.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "interp/runtime/duration.h"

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
    m_log->info("Setting up new interpreter...");
    std::error_code ec;
    auto root = std::filesystem::absolute(join_path("workspace", id()), ec);
    if (ec) return record(goi::Error("getwd: " + ec.message()));

    // The script's standard streams become log entries, line by line.
    auto out = m_log->writer(logx::Level::Info);
    auto err = m_log->writer(logx::Level::Warning);
    if (!out || !err) return record(goi::Error(std::string("pipe: ") + std::strerror(errno)));
    goi::InterpreterOptions options;
    options.packageRoot = clean_path(root.string());
    options.stdout = [out](std::string_view s) { out->write(s); };
    options.stderr = [err](std::string_view s) { err->write(s); };
    options.unrestricted = true;
    m_interp = goi::NewInterpreter(options);
    m_stopped_at_deadline = false;

    for (const goi::SymbolTable* table : script_tables())
        if (auto ok = m_interp->AddSymbols(*table); !ok) return record(ok.error());
    if (m_autoimport) m_interp->ImportAll();

    m_log->info("Starting job...");
    if (::chdir(module_dir.c_str()) != 0)
        return record(goi::Error("chdir " + module_dir + ": " + std::strerror(errno)));
    m_files.push_back(entry);

    goi::EvalResult result;
    std::chrono::steady_clock::time_point deadline;
    if (entry.size() >= 3 && entry.compare(entry.size() - 3, 3, ".go") == 0) {
        auto text = read_file(entry);
        if (!text) return record(text.error());
        deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(m_timeout);
        result = m_interp->EvalText(deadline, text.value());
    } else {
        deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(m_timeout);
        result = m_interp->EvalAtPath(deadline, clean_path(m_module + "/" + entry));
    }
    bool hit_deadline = std::chrono::steady_clock::now() >= deadline;
    m_stopped_at_deadline = hit_deadline;
    if (!result.error.empty()) record(goi::Error(result.error));
    // A script past its deadline is not awaited, but its globals and the
    // values it shares through the state are read only once it has stopped
    // running script code; a host call that does not return in time is left
    // behind.
    if (hit_deadline) m_interp->WaitStopped(std::chrono::steady_clock::now() + std::chrono::seconds(1));

    m_globals.clear();
    for (auto& [name, value] : m_interp->GlobalValues()) m_globals.emplace(name, value);

    // When the script has ended (not at its deadline), everything it wrote
    // is captured before the run returns, a last unfinished line included.
    // A child process may still hold a pipe, so waiting is bounded.
    if (!hit_deadline) {
        out->close();
        err->close();
        out->wait(std::chrono::milliseconds(500));
        err->wait(std::chrono::milliseconds(500));
    }
    auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now() - start);
    m_log->info("Job finished in: " + go::format_duration(elapsed.count()));
    return *this;
}

}  // namespace corvane::job
