// libFuzzer target for the Go parser (see README.md beside this file). The
// .cc suffix keeps it out of the regular build, which globs *.cpp.
#include "interp/syntax/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return goi::syntax::fuzz_parse_one(data, size);
}
