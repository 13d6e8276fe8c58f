#!/usr/bin/env bash
# Parser throughput: `goi parse` over every .go file of the Go source tree
# outside testdata folders, beside Go's own go/parser on the same files, in
# one run. Needs the Go toolchain for the reference (GO).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
goi=${GOI:-$root/build/bin/goi}
go=${GO:-/usr/lib/go-1.19/bin/go}
src=${GOSRC:-/usr/lib/go-1.19/src}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
find -L "$src" -name '*.go' -not -path '*/testdata/*' | sort > "$tmp/files"
bytes=$(xargs cat < "$tmp/files" | wc -c)
(cd "$root/bench/parse" && GO111MODULE=off "$go" build -o "$tmp/goparse" goparse.go)
# Warm the page cache, then time goi (its figure includes reading the files
# and process start-up, so it is a lower bound of its parser's speed).
xargs cat < "$tmp/files" > /dev/null
s=$(date +%s.%N)
xargs "$goi" parse < "$tmp/files" 2> "$tmp/goi.err" || { echo "goi parse reported errors:"; head "$tmp/goi.err"; }
e=$(date +%s.%N)
awk -v b="$bytes" -v s="$s" -v e="$e" -v n="$(wc -l < "$tmp/files")" \
  'BEGIN { printf "goi parse:  %d files, %d bytes in %.3f s: %.1f MB/s\n", n, b, e - s, b / (e - s) / 1e6 }'
printf 'go/parser:  '; "$tmp/goparse" < "$tmp/files"
