#!/usr/bin/env bash
# Type-checking speed: `goi check -root GOROOT PKG...` beside Go's go/types
# with its source importer, on the same standard-library packages (and all
# they import), in one run. Needs the Go toolchain for the reference (GO).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
goi=${GOI:-$root/build/bin/goi}
go=${GO:-/usr/lib/go-1.19/bin/go}
goroot=${GOROOT_SRC:-/usr/lib/go-1.19}
pkgs=${PKGS:-"fmt net/http encoding/json go/types text/template regexp compress/flate crypto/tls database/sql image/png"}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
(cd "$root/bench/typecheck" && GO111MODULE=off "$go" build -o "$tmp/gotypes" gotypes.go)
# shellcheck disable=SC2086
s=$(date +%s.%N); "$goi" check -root "$goroot" $pkgs; e=$(date +%s.%N)
awk -v s="$s" -v e="$e" -v n="$(echo $pkgs | wc -w)" \
  'BEGIN { printf "goi check: %d packages and their imports in %.3f s\n", n, e - s }'
# shellcheck disable=SC2086
GOROOT=$goroot "$tmp/gotypes" $pkgs
