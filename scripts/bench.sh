#!/usr/bin/env bash
# Times each bench program under goi and compiled by Go in the same run.
#   scripts/bench.sh [PATTERN]     (RUNS=N runs each, default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
goi=${GOI:-$root/build/bin/goi}
go=${GO:-/usr/lib/go-1.19/bin/go}
runs=${RUNS:-5}
pattern=${1:-.}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

median() {  # median of the numbers on stdin
  sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}
timeit() {  # timeit CMD...: median wall seconds over $runs runs
  for _ in $(seq "$runs"); do
    s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s.%N)
    awk -v s="$s" -v e="$e" 'BEGIN { print e - s }'
  done | median
}
peak() {  # peak resident KiB of one run, or - without GNU time
  if [ -x /usr/bin/time ]; then /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; else echo -; fi
}

printf '%-14s %10s %10s %8s %10s %10s\n' program goi compiled ratio goi-KiB go-KiB
for prog in "$root"/bench/programs/*.go; do
  name=$(basename "$prog" .go)
  echo "$name" | grep -Eq "$pattern" || continue
  (cd "$(dirname "$prog")" && GO111MODULE=off "$go" build -o "$tmp/$name" "$(basename "$prog")")
  g=$(timeit "$goi" run "$prog")
  c=$(timeit "$tmp/$name")
  printf '%-14s %10.3f %10.3f %8.1f %10s %10s\n' "$name" "$g" "$c" "$(awk -v g="$g" -v c="$c" 'BEGIN { print g / c }')" \
    "$(peak "$goi" run "$prog")" "$(peak "$tmp/$name")"
done
