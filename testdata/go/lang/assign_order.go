// Tuple assignments assign left to right after evaluating every operand,
// so the targets before a failing one are set; value methods through nil
// pointers panic with Go's wrapper text.
package main

import "fmt"

type T int

func (t T) F() int { return int(t) }

type I interface{ F() int }

func try(name string, f func()) {
	defer func() { fmt.Println(name, "->", recover()) }()
	f()
}

func main() {
	m := map[int]int{}
	p := []int{}
	try("slice", func() { m[1], p[1] = 10, 11 })
	fmt.Println(m[1])
	var q *int
	try("nil pointer", func() { m[2], *q = 20, 21 })
	fmt.Println(m[2])
	s := []int{1, 2, 3}
	i := 0
	i, s[i] = 2, 9
	fmt.Println(i, s)
	s[0], s[1], s[2] = s[2], s[0], s[1]
	fmt.Println(s)
	var x any
	a := make([]any, 2)
	x, a[1] = 5, "five"
	fmt.Println(x, a)
	try("second index", func() { s[0], s[5] = 100, 200 })
	fmt.Println(s)
	var t *T
	var v I = t
	try("nil receiver", func() { v.F() })
	var w T = 7
	v = &w
	fmt.Println(v.F())
}
