#!/usr/bin/env bash
# Builds the parser's libFuzzer target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it from a corpus seeded with seeds/
# and, when installed, the Go 1.19 test files.
#   interp/syntax/fuzz/run.sh [seconds]      (default 600)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out=${FUZZ_DIR:-$root/build-fuzz}
secs=${1:-600}
mkdir -p "$out/corpus"
srcs=$(ls "$root"/interp/syntax/*.cpp | grep -v '_test\.cpp$')
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" $srcs "$here/parse_fuzzer.cc" -o "$out/parse_fuzzer"
cp "$here"/seeds/* "$out/corpus/"
if [ -d /usr/lib/go-1.19/test ]; then
  find -L /usr/lib/go-1.19/test -name '*.go' -size -16k | head -3000 | while read -r f; do
    cp "$f" "$out/corpus/$(echo "$f" | tr / _)"
  done
fi
cd "$out"
./parse_fuzzer -max_total_time="$secs" -max_len=16384 -timeout=10 -rss_limit_mb=2048 corpus
