// The command-line driver's algorithm.
#include "pkg/job/driver.h"

#include <cstdio>
#include <ctime>

#include "pkg/job/job.h"

namespace corvane::job {

namespace {

// Go's standard logger line: "2006/01/02 15:04:05 message\n"; the prefix
// stands only before the first line of a multi-line message.
void write_final_line(const std::string& message) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char prefix[32];
    std::strftime(prefix, sizeof prefix, "%Y/%m/%d %H:%M:%S ", &tm);
    std::string line = prefix + message;
    if (line.empty() || line.back() != '\n') line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

int drive(const char* source_dir, const char* entry) {
    auto job = Job::make();
    job->source_dir(source_dir).run(entry).report();
    if (auto err = job->error()) {
        write_final_line(err->message());
        return 1;
    }
    return 0;
}

}  // namespace corvane::job
