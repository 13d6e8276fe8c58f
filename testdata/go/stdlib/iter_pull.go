package main

import (
	"fmt"
	"iter"
	"maps"
	"slices"
)

func count(n int) iter.Seq[int] {
	return func(yield func(int) bool) {
		defer fmt.Println("sequence done")
		for i := 0; i < n; i++ {
			if !yield(i) {
				fmt.Println("stopped at", i)
				return
			}
		}
	}
}

// iter.Pull over sequences, called without range-over-func.
func main() {
	next, stop := iter.Pull(count(5))
	a, ok1 := next()
	b, ok2 := next()
	stop()
	c, ok3 := next()
	fmt.Println(a, ok1, b, ok2, c, ok3)
	stop()

	next, stop = iter.Pull(count(2))
	for {
		v, ok := next()
		if !ok {
			break
		}
		fmt.Println("got", v)
	}
	stop()

	_, stop = iter.Pull(count(3))
	stop() // never started: the sequence does not run

	next2, stop2 := iter.Pull2(maps.All(map[string]int{"only": 1}))
	k, v, ok := next2()
	_, _, more := next2()
	fmt.Println(k, v, ok, more)
	stop2()

	bad, _ := iter.Pull(iter.Seq[int](func(yield func(int) bool) {
		yield(1)
		panic("sequence failed")
	}))
	bad()
	func() {
		defer func() { fmt.Println("recovered:", recover()) }()
		bad()
	}()
	fmt.Println(slices.Collect(count(3)))
}
