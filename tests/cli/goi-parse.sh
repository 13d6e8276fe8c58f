#!/usr/bin/env bash
# goi-parse.sh GOI DIR: a clean file parses silently with status 0; a file
# with syntax errors prints them as file:line:col: and exits 1.
set -u
goi=$1 dir=$2
out=$("$goi" parse "$dir/ok.go.txt" 2>&1); st=$?
[ $st -eq 0 ] && [ -z "$out" ] || { echo "clean file: status $st, output: $out"; exit 1; }
out=$("$goi" parse "$dir/ok.go.txt" "$dir/bad.go.txt" 2>&1); st=$?
want="$dir/bad.go.txt:4:14: syntax error: unexpected newline in composite literal; possibly missing comma or }"
[ $st -eq 1 ] || { echo "bad file: status $st"; exit 1; }
[ "$(printf '%s\n' "$out" | head -n 1)" = "$want" ] || { echo "got:  $out"; echo "want: $want"; exit 1; }
