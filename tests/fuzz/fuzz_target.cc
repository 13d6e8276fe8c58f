// libFuzzer entry: every input is a Go program for the sandboxed
// interpreter (harness.h). Built only with CORVANE_FUZZ=ON (scripts/fuzz.sh).
// GOI_FUZZ_SHOW=1 prints each run's error and output, for triage.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool show = std::getenv("GOI_FUZZ_SHOW") != nullptr;
    goi::fuzz::RunOutcome o =
        goi::fuzz::run_input(std::string_view(reinterpret_cast<const char*>(data), size));
    if (show)
        std::fprintf(stderr, "--- error: %s\n--- output:\n%s\n", o.result.error.c_str(), o.output.c_str());
    return 0;
}
