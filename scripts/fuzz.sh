#!/usr/bin/env bash
# fuzz.sh [SECONDS]: builds the goi_fuzz libFuzzer target in build-fuzz
# (clang, AddressSanitizer; cmake/fuzz.cmake) and runs it for SECONDS
# (default 600) on a corpus seeded by tests/fuzz/make-corpus.sh. Crashes are
# written to build-fuzz/fuzz-artifacts/; move a reproducer to
# tests/fuzz/crashes/ once it is fixed so the replay test keeps it.
# FUZZ_ARGS adds libFuzzer options (e.g. "-fork=2 -ignore_crashes=1" to go
# on past crashes).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
secs=${1:-600}
out=${FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${JOBS:-4}
if [ ! -f "$out/build.ninja" ]; then
  cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCORVANE_FUZZ=ON
fi
cmake --build "$out" --target goi_fuzz -j "$jobs"
corpus=$out/fuzz-corpus
[ -d "$corpus" ] || "$root/tests/fuzz/make-corpus.sh" "$corpus"
mkdir -p "$out/fuzz-artifacts"
# The collector scans the stack and registers threads itself; ASan's leak
# checker would report the collector's own memory.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1:handle_abort=1}
exec "$out/bin/goi_fuzz" -max_total_time="$secs" -max_len=16384 -timeout=20 -rss_limit_mb=4096 \
  -artifact_prefix="$out/fuzz-artifacts/" -print_final_stats=1 ${FUZZ_ARGS:-} "$corpus"
