#!/usr/bin/env bash
# goi-check.sh GOI DIR: a module directory whose main package imports the
# module's own package checks clean (status 0); a file with type errors
# prints each as file:line:col: and exits 1.
set -u
goi=$1 dir=$2
out=$("$goi" check "$dir/checkmod" 2>&1); st=$?
[ $st -eq 0 ] && [ -z "$out" ] || { echo "module: status $st, output: $out"; exit 1; }
out=$("$goi" check "$dir/bad_types.go.txt" 2>&1); st=$?
want="$dir/bad_types.go.txt:3:8: \"os\" imported and not used
$dir/bad_types.go.txt:6:6: declared and not used: x
$dir/bad_types.go.txt:6:15: cannot use 300 (untyped int constant) as int8 value in variable declaration (overflows)"
[ $st -eq 1 ] || { echo "bad file: status $st"; exit 1; }
[ "$out" = "$want" ] || { echo "got:"; echo "$out"; echo "want:"; echo "$want"; exit 1; }
