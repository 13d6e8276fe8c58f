#!/usr/bin/env bash
# golden-check.sh GOI PROGRAM.go: runs the program with `goi run` and compares
# its standard output and standard error with PROGRAM.out and its exit status
# with PROGRAM.exit (0 when that file is absent). Prints a diff on mismatch.
set -uo pipefail
goi=$1 prog=$2
base=${prog%.go}
want_exit=0
[ -f "$base.exit" ] && want_exit=$(cat "$base.exit")
out=$(mktemp); trap 'rm -f "$out"' EXIT
# The collector's stress switch makes the larger programs several times
# slower: they get longer then.
limit=60
[ -n "${GOI_GC_STRESS:-}" ] && limit=240
(cd "$(dirname "$prog")" && timeout "$limit" "$goi" run "$(basename "$prog")" >"$out" 2>&1 </dev/null)
got_exit=$?
status=0
if ! diff -u "$base.out" "$out"; then status=1; fi
if [ "$got_exit" != "$want_exit" ]; then
  echo "exit status $got_exit, want $want_exit"; status=1
fi
exit $status
