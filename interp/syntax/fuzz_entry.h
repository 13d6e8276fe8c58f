// The parser's fuzz body: one input through the whole front end. Shared by
// the libFuzzer target (fuzz/parse_fuzzer.cc) and the seed test that runs
// in every build, so sanitizer builds exercise the seeds too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace goi::syntax {

// Parses data as a Go file, dumps the tree, prints every expression a
// message could quote and decodes every literal. Aborts (through the
// sanitizers or an internal check) on any inconsistency; returns 0.
int fuzz_parse_one(const uint8_t* data, size_t size);

}  // namespace goi::syntax
