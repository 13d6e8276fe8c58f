#!/usr/bin/env bash
# Times corvane from start to exit on the bench jobs (bench/job/*), beside a
# compiled Go hello-world program, in one run (RUNS=N each, default 5).
# Needs the Go toolchain for the reference (GO).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corvane=${CORVANE:-$root/build/bin/corvane}
go=${GO:-/usr/lib/go-1.19/bin/go}
runs=${RUNS:-5}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
(cd "$root/bench/job/hello" && GO111MODULE=off "$go" build -o "$tmp/hello" main.go)

median() { sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
timeit() {  # timeit DIR CMD...: median wall seconds, run in DIR
  local dir=$1; shift
  for _ in $(seq "$runs"); do
    rm -rf "$dir/workspace"
    s=$(date +%s.%N); (cd "$dir" && "$@" >/dev/null 2>&1) || true; e=$(date +%s.%N)
    awk -v s="$s" -v e="$e" 'BEGIN { print e - s }'
  done | median
}

ref=$(timeit "$tmp" "$tmp/hello")
printf '%-22s %10s %10s\n' job seconds "x Go hello"
printf '%-22s %10.4f %10s\n' "compiled Go hello" "$ref" 1
for job in "$root"/bench/job/*/; do
  name=$(basename "$job")
  mkdir -p "$tmp/jobs/$name/run"
  rm -rf "$tmp/jobs/$name/myjob"; cp -r "$job" "$tmp/jobs/$name/myjob"
  t=$(timeit "$tmp/jobs/$name/run" "$corvane")
  printf '%-22s %10.4f %10.1f\n' "corvane $name" "$t" "$(awk -v t="$t" -v r="$ref" 'BEGIN { print t / r }')"
done
