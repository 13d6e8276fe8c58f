#!/usr/bin/env bash
# Runs every test: starts the test services, runs ctest on the normal build
# (all tests), again on the normal build with the collector's stress switch
# (everything but the integration suites), and on the sanitizer build (unit,
# golden and fuzz-seed tests; the conformance run only in the normal build),
# then stops the services. Exits non-zero when
# anything failed. Expects `make build build-asan` to have run.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
envfile=$PWD/build/test-services.env

scripts/test-services.sh start "$envfile" || { echo "run-tests: test services failed to start" >&2; exit 1; }
trap 'scripts/test-services.sh stop "$envfile"' EXIT

status=0
run() {  # run TITLE ctest-args...
  local title=$1; shift
  echo "=== $title"
  ctest --output-on-failure --no-tests=error -j "$jobs" "$@" || status=1
}
export GIT_TERMINAL_PROMPT=0
run "normal build" --test-dir build
GOI_GC_STRESS=${GOI_GC_STRESS:-64} run "normal build, collector stress" --test-dir build -LE "integration|conformance"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run "sanitizer build" --test-dir build-asan -LE "integration|conformance"
if [ $status -eq 0 ]; then echo "all tests passed"; else echo "SOME TESTS FAILED" >&2; fi
exit $status
