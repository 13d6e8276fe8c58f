// Range over functions (defer); needs Go 1.23, so the expected output
// was written from the language's rules and checked by hand.
package main

import (
	"fmt"
	"iter"
	"maps"
	"slices"
)

func count(n int) iter.Seq[int] {
	return func(yield func(int) bool) {
		defer fmt.Println("count done", n)
		for i := 0; i < n; i++ {
			if !yield(i) {
				return
			}
		}
	}
}

func deferInBody() (r int) {
	defer fmt.Println("outer defer")
	for x := range count(3) {
		defer func() { r += x; fmt.Println("body defer", x) }()
	}
	fmt.Println("after loop")
	return 100
}

func gotoOut() {
	for x := range count(5) {
		if x == 2 {
			goto done
		}
		fmt.Println("goto loop", x)
	}
	fmt.Println("not reached")
done:
	fmt.Println("done")
}

func nested() string {
	for i := range count(3) {
		for j := range count(3) {
			if i*j == 2 {
				return fmt.Sprint("nested ", i, j)
			}
		}
	}
	return "none"
}

func leaky(yield func(int) bool) {
	yield(1)
	yield(2)
}

var saved func(int) bool

func keep(yield func(int) bool) {
	saved = yield
	yield(1)
}

func swallow(yield func(int) bool) {
	defer func() { recover() }()
	yield(1)
}

func try(name string, f func()) {
	defer func() {
		if r := recover(); r != nil {
			fmt.Println(name, "panic:", r)
		}
	}()
	f()
}

func main() {
	fmt.Println(deferInBody())
	gotoOut()
	fmt.Println(nested())
	try("leaky", func() {
		for x := range leaky {
			fmt.Println("leaky", x)
			break
		}
	})
	try("exhausted", func() {
		for x := range keep {
			fmt.Println("keep", x)
		}
		saved(2)
	})
	try("swallow", func() {
		for x := range swallow {
			fmt.Println("swallow", x)
			panic("boom")
		}
	})
	try("propagate", func() {
		for x := range count(3) {
			if x == 1 {
				panic(fmt.Sprint("body panic ", x))
			}
		}
	})
	s := []string{"x", "y", "z"}
	for i, v := range slices.All(s) {
		fmt.Println(i, v)
	}
	for v := range slices.Values(s) {
		fmt.Print(v)
	}
	fmt.Println()
	m := map[string]int{"a": 1, "b": 2, "c": 3}
	keys := slices.Sorted(maps.Keys(m))
	fmt.Println(keys)
	var k string
	var n int
	for k, n = range maps.All(map[string]int{"only": 7}) {
	}
	fmt.Println(k, n)
	var a any
	for a = range count(2) {
	}
	fmt.Println(a)
}
