// The command-line driver's whole algorithm, callable from tests.
#pragma once

namespace corvane::job {

// Runs the job in source_dir with the given entry, prints the report on
// standard output and returns the process's exit status (0 or 1), after
// writing the final dated error line when the job recorded errors.
int drive(const char* source_dir, const char* entry);

}  // namespace corvane::job
