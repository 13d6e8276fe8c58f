#!/usr/bin/env bash
# JSON and YAML round trips of a 10 MB document (bench/codec/{json,yaml}):
# each program runs as a corvane job and compiled by the Go toolchain (YAML
# with Debian's golang-gopkg-yaml.v3-dev on GOPATH), RUNS=N times each
# (default 5), in one run. Prints per phase (Marshal, Unmarshal into
# interface{}, into the records) and for the whole process the median
# milliseconds under both and the ratio corvane / Go.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corvane=${CORVANE:-$root/build/bin/corvane}
go=${GO:-/usr/lib/go-1.19/bin/go}
gopath=${YAML_GOPATH:-/usr/share/gocode}
runs=${RUNS:-5}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

median() { sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
now_ms() { date +%s%3N; }

# run_set NAME DIR CMD...: runs CMD in DIR $runs times; for each run stores
# the phase lines and the wall time in $tmp/NAME.<phase> (one figure a line)
# and the checksum line in $tmp/NAME.sum.
run_set() {
  local name=$1 dir=$2; shift 2
  for _ in $(seq "$runs"); do
    rm -rf "$dir/workspace"
    local s e
    s=$(now_ms)
    (cd "$dir" && "$@" >"$tmp/out" 2>&1) || { echo "$name failed:"; tail -20 "$tmp/out"; exit 1; }
    e=$(now_ms)
    echo $((e - s)) >>"$tmp/$name.total"
    grep -o 'phase [a-z-]* [0-9]*' "$tmp/out" | sort -u -k2,2 | while read -r _ phase v; do echo "$v" >>"$tmp/$name.$phase"; done
    grep -o 'bytes [0-9]* records [0-9 ]*' "$tmp/out" | head -1 >"$tmp/$name.sum"
  done
}

printf '%-28s %10s %10s %8s\n' "round trip / phase" "corvane ms" "Go ms" ratio
for codec in json yaml; do
  src=$root/bench/codec/$codec
  if [ "$codec" = yaml ]; then
    (cd "$src" && GOPATH=$gopath GO111MODULE=off "$go" build -o "$tmp/$codec-go" main.go)
  else
    (cd "$src" && GO111MODULE=off "$go" build -o "$tmp/$codec-go" main.go)
  fi
  mkdir -p "$tmp/$codec/run" && cp -r "$src" "$tmp/$codec/myjob"
  run_set "$codec-go" "$tmp" "$tmp/$codec-go"
  run_set "$codec-corvane" "$tmp/$codec/run" "$corvane"
  if ! cmp -s "$tmp/$codec-go.sum" "$tmp/$codec-corvane.sum"; then
    echo "$codec: outputs differ: Go '$(cat "$tmp/$codec-go.sum")' corvane '$(cat "$tmp/$codec-corvane.sum")'"
    exit 1
  fi
  for phase in marshal unmarshal-any unmarshal-struct total; do
    c=$(median <"$tmp/$codec-corvane.$phase"); g=$(median <"$tmp/$codec-go.$phase")
    printf '%-28s %10.0f %10.0f %8.2f\n' "$codec $phase" "$c" "$g" "$(awk -v c="$c" -v g="$g" 'BEGIN { print (g > 0) ? c / g : 0 }')"
  done
done
