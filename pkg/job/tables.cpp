// The symbol tables a job's interpreter gets, in the order they are
// registered: the standard library's, the system's own, and the job's state
// (corvane/state).
#include "pkg/job/job.h"
#include "pkg/state/symbols.h"
#include "pkg/symbols/symbols.h"

namespace corvane::job {

std::vector<const goi::SymbolTable*> Job::script_tables() {
    m_state_table = state::symbols(m_state);
    return {&goi::builtin_symbols(), &symbols::init_symbols(), &m_state_table};
}

}  // namespace corvane::job
