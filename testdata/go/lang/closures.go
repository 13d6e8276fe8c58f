package main

import "fmt"

func counter() (func() int, func()) {
	n := 0
	return func() int { n++; return n }, func() { n = 100 }
}

func apply(fs []func(int) int, x int) int {
	for _, f := range fs {
		x = f(x)
	}
	return x
}

func main() {
	inc, reset := counter()
	fmt.Println(inc(), inc(), inc())
	reset()
	fmt.Println(inc())


	add := func(k int) func(int) int { return func(x int) int { return x + k } }
	fmt.Println(apply([]func(int) int{add(1), add(10), func(x int) int { return x * 2 }}, 5))

	// A closure changing a variable of its enclosing function.
	total := 0
	sum := func(xs ...int) {
		for _, x := range xs {
			total += x
		}
	}
	sum(1, 2, 3)
	sum()
	sum([]int{10, 20}...)
	fmt.Println(total)

	// Nested closures share the outer variable.
	x := 1
	f := func() func() {
		return func() { x *= 3 }
	}
	f()()
	f()()
	fmt.Println(x)

	// Recursive closure.
	var fact func(int) int
	fact = func(n int) int {
		if n <= 1 {
			return 1
		}
		return n * fact(n-1)
	}
	fmt.Println(fact(10))
}
