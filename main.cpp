// corvane: runs the job in "../myjob" with the entry file "main.go", prints
// the run report on standard output, and ends with status 1 when the job
// recorded an error. Command-line arguments are ignored.
#include <unistd.h>

#include <cstdio>

#include "pkg/job/driver.h"
#include "pkg/symbols/symbols.h"

int main() {
    // Package initialisation: the system's own symbol table is filled before
    // the job runs, and only read afterwards.
    corvane::symbols::init_symbols();
    int status = corvane::job::drive("../myjob", "main.go");
    // End without static destructors: a script still running after its
    // deadline must not change the outcome while the process winds down.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}
