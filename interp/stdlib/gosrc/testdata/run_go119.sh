#!/usr/bin/env bash
# run_go119.sh [PACKAGE...]: tests the embedded packages with the real Go
# toolchain.
# run_go119.sh --run PROGRAM.go: runs a program with Go 1.19, taking cmp,
# iter, maps and slices (which Go 1.19 lacks) from here; this makes the
# expected output of golden programs that use them. Each package is copied to a temporary GOPATH as
# gosrctest/<import path> (Go 1.19's own sort, path, ... would shadow the
# real paths), imports of other embedded packages are renamed the same way,
# and the tests under testdata/<import path>/ (external _test packages that
# compare against the real library where Go 1.19 has it) run with go test;
# other files there are the tests' data, in the package's testdata/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
go=${GO:-/usr/lib/go-1.19/bin/go}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
pkgs=$(cd "$here" && find . -path ./testdata -prune -o -name '*.go' -print | xargs -n1 dirname | sed 's|^\./||' | sort -u)
alt=$(echo "$pkgs" | sed 's|[/.]|\\&|g' | paste -sd'|')
for p in $pkgs; do
  mkdir -p "$root/src/gosrctest/$p"
  for f in "$here/$p"/*.go; do
    sed -E "s#^(import |\t)\"($alt)\"\$#\1\"gosrctest/\2\"#" "$f" >"$root/src/gosrctest/$p/$(basename "$f")"
  done
  if [ -d "$here/testdata/$p" ]; then
    cp "$here/testdata/$p"/*_test.go "$root/src/gosrctest/$p/" 2>/dev/null || true
    # Data files of the tests go to the package's own testdata folder.
    for f in "$here/testdata/$p"/*; do
      if [ -f "$f" ] && [[ "$f" != *.go ]]; then
        mkdir -p "$root/src/gosrctest/$p/testdata" && cp "$f" "$root/src/gosrctest/$p/testdata/"
      fi
    done
  fi
done
if [ "${1:-}" = "--run" ]; then
  mkdir -p "$root/src/goldenprog"
  sed -E "s#^(import |\t)\"(cmp|iter|maps|slices)\"\$#\1\"gosrctest/\2\"#" "$2" >"$root/src/goldenprog/main.go"
  cd "$root/src/goldenprog"
  GO111MODULE=off GOPATH="$root" GOCACHE="${GOCACHE:-$root/cache}" GOFLAGS= "$go" run .
  exit
fi
targets=()
if [ $# -gt 0 ]; then
  for p in "$@"; do targets+=("gosrctest/$p"); done
else
  targets=(gosrctest/...)
fi
cd "$root/src/gosrctest"
GO111MODULE=off GOPATH="$root" GOCACHE="${GOCACHE:-$root/cache}" GOFLAGS= "$go" vet "${targets[@]}"
GO111MODULE=off GOPATH="$root" GOCACHE="${GOCACHE:-$root/cache}" GOFLAGS= "$go" test -count=1 "${targets[@]}"
