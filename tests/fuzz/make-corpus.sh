#!/usr/bin/env bash
# make-corpus.sh DIR: fills the seed corpus folder DIR with the golden
# programs (testdata/go), the conformance corpus (the Go test suite's "// run"
# programs listed in testdata/conformance/corpus, when the suite is
# installed), the committed seeds and the crash reproducers.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:?usage: $0 DIR}
suite=${GO_TEST_SUITE:-/usr/lib/go-1.19/test}
mkdir -p "$dir"
copy() { [ -f "$1" ] && cp "$1" "$dir/$2$(echo "${1#"$3"/}" | tr / _)"; return 0; }
find "$root/testdata/go" -name '*.go' | while read -r f; do copy "$f" golden_ "$root/testdata/go"; done
find "$root/tests/fuzz/seeds" "$root/tests/fuzz/crashes" -type f | while read -r f; do copy "$f" seed_ "$root/tests/fuzz"; done
if [ -d "$suite" ]; then
  while read -r rel; do
    f=$suite/$rel
    # Large programs mostly time out; libFuzzer's -max_len would cut them.
    [ -f "$f" ] && [ "$(stat -c %s "$f")" -le 16384 ] && copy "$f" suite_ "$suite"
  done < "$root/testdata/conformance/corpus"
fi
echo "$(ls "$dir" | wc -l) files in $dir"
