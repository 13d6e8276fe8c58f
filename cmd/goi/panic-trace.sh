#!/usr/bin/env bash
# panic-trace.sh GOI: an unrecovered panic prints "panic: ...", a blank line,
# the panicking goroutine's traceback (function, then tab, absolute
# file:line and an offset) and "exit status 2", and goi exits 2.
set -uo pipefail
goi=$1
dir=$(mktemp -d); trap 'rm -rf "$dir"' EXIT
cd "$dir"
fail=0
check() {  # check NAME WANT-REGEX-LINES...: runs NAME.go, matches stderr line by line
  local name=$1; shift
  "$goi" run "$name.go" >/dev/null 2>"$name.err"
  local code=$? i=1
  [ $code = 2 ] || { echo "$name: exit status $code, want 2"; fail=1; }
  for want in "$@"; do
    local got; got=$(sed -n "${i}p" "$name.err")
    if ! [[ $got =~ ^$want$ ]]; then
      echo "$name: line $i: got [$got], want /$want/"; fail=1
    fi
    i=$((i + 1))
  done
  [ "$(wc -l < "$name.err")" = $((i - 1)) ] || { echo "$name: extra lines:"; cat "$name.err"; fail=1; }
}

cat > index.go <<'G'
package main

func get(s []int, i int) int {
	return s[i]
}

func main() {
	get([]int{1, 2}, 3)
}
G
check index 'panic: runtime error: index out of range \[3\] with length 2' '' \
  'goroutine 1 \[running\]:' 'main\.get\(0x[0-9a-f]+(, 0x[0-9a-f]+)*\)' \
  $'\t'"$dir/index\\.go:4 \\+0x[0-9a-f]+" 'main\.main\(\)' $'\t'"$dir/index\\.go:8 \\+0x[0-9a-f]+" \
  'exit status 2'

cat > nested.go <<'G'
package main

func main() {
	defer func() {
		panic("second")
	}()
	panic("first")
}
G
check nested 'panic: first' $'\tpanic: second' '' 'goroutine 1 \[running\]:' 'main\.[a-z.]*func1\(\)' \
  $'\t'"$dir/nested\\.go:5 \\+0x[0-9a-f]+" 'panic\(\.\.\.\)' $'\t.*/src/runtime/panic\\.go:[0-9]+' \
  'main\.main\(\)' $'\t'"$dir/nested\\.go:7 \\+0x[0-9a-f]+" 'exit status 2'

cat > worker.go <<'G'
package main

import "time"

func worker() {
	var m map[string]int
	m["a"] = 1
}

func main() {
	go worker()
	time.Sleep(time.Minute)
}
G
check worker 'panic: assignment to entry in nil map' '' 'goroutine [2-9][0-9]* \[running\]:' 'main\.worker\(\)' \
  $'\t'"$dir/worker\\.go:7 \\+0x[0-9a-f]+" 'exit status 2'
exit $fail
