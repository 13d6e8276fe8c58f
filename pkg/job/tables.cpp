// The symbol tables a job's interpreter gets.
#include "pkg/job/job.h"

namespace corvane::job {

std::vector<const goi::SymbolTable*> Job::script_tables() {
    return {&goi::builtin_symbols()};
}

}  // namespace corvane::job
