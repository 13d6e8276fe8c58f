// corvane: runs the job in "../myjob" with the entry file "main.go", prints
// the run report on standard output, and ends with status 1 when the job
// recorded an error.
#include <cstdio>

#include "pkg/job/driver.h"

int main() { return corvane::job::drive("../myjob", "main.go"); }
