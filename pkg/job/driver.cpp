// The driver; the job it runs is built up in job.cpp.
#include "pkg/job/driver.h"

#include <cstdio>

namespace corvane::job {

int drive(const char* source_dir, const char* entry) {
    std::fprintf(stderr, "corvane: cannot run %s in %s yet\n", entry, source_dir);
    return 1;
}

}  // namespace corvane::job
