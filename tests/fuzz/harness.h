// The fuzzing harness: runs arbitrary bytes as a Go program (package main)
// through the whole interpreter (parse, check, compile, run) under a short
// deadline, in a sandbox. The libFuzzer entry (fuzz_target.cc) and the
// replay test (replay_test.cpp) both go through run_input, so an input that
// crashed the fuzzer replays the same way in the normal build.
//
// The sandbox: the standard table without os/exec, with the functions of os
// that change files, the working directory, the environment or other
// processes refused (they return an error, or panic when they have no error
// result), stdin at end of file, output kept in memory (capped), the working
// directory a fresh empty temporary folder, and the process's standard
// descriptors restored after each run.
//
// Threads: run_input is called from one thread at a time.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "interp/interp.h"

namespace goi::fuzz {

// The sandbox's symbol table (built once).
const SymbolTable& sandbox_symbols();

// Names refused in the sandbox, as "import/path.Name"; for tests.
const std::vector<std::string>& refused_names();

struct RunOutcome {
    EvalResult result;
    std::string output;  // standard output then standard error, up to kOutputCap bytes
    bool stopped = true; // after a deadline: every goroutine stopped in time
};

inline constexpr std::size_t kOutputCap = 1 << 16;

// Runs text as package main with the given time budget.
RunOutcome run_input(std::string_view text,
                     std::chrono::milliseconds budget = std::chrono::milliseconds(200));

// The sandbox folder (created on first use; the working directory during runs).
const std::string& sandbox_dir();

}  // namespace goi::fuzz
