// Range over functions: method values and generic iterators, returns and
// defers from nested bodies, select inside a body. Needs Go 1.23, so the
// expected output was written from the language's rules and checked by hand.
package main

import (
	"fmt"
	"iter"
	"slices"
	"strings"
)

type Tree struct {
	Left, Right *Tree
	Val         int
}

func (t *Tree) All(yield func(int) bool) bool {
	if t == nil {
		return true
	}
	return t.Left.All(yield) && yield(t.Val) && t.Right.All(yield)
}

func (t *Tree) Each(yield func(int) bool) { t.All(yield) }

func (t *Tree) Walk() iter.Seq[int] {
	return func(yield func(int) bool) { t.All(yield) }
}

func insert(t *Tree, v int) *Tree {
	if t == nil {
		return &Tree{Val: v}
	}
	if v < t.Val {
		t.Left = insert(t.Left, v)
	} else {
		t.Right = insert(t.Right, v)
	}
	return t
}

func Pairs[S ~[]E, E any](s S) iter.Seq2[E, E] {
	return func(yield func(E, E) bool) {
		for i := 0; i+1 < len(s); i += 2 {
			if !yield(s[i], s[i+1]) {
				return
			}
		}
	}
}

func firstLong(words []string) (w string, n int) {
	for i, s := range slices.All(words) {
		n = i
		if len(s) > 4 {
			w = s
			return
		}
	}
	return "", -1
}

func deepReturn() (result string) {
	defer func() { result += "!" }()
	for a := range slices.Values([]string{"x", "y"}) {
		for b := range slices.Values([]string{"1", "2"}) {
			for c := range slices.Values([]string{"p", "q"}) {
				if b == "2" && c == "q" {
					return a + b + c
				}
			}
		}
	}
	return "none"
}

func nestedDefers() {
	for i := range slices.Values([]int{1, 2}) {
		for j := range slices.Values([]int{10, 20}) {
			defer fmt.Println("deferred", i, j)
		}
	}
	fmt.Println("nestedDefers body done")
}

func selectInBody() int {
	ch := make(chan int, 10)
	for i := range 10 {
		ch <- i
	}
	close(ch)
	total := 0
loop:
	for range slices.Values([]int{0, 0, 0, 0, 0, 0}) {
		select {
		case v, ok := <-ch:
			if !ok {
				break loop
			}
			if v%2 == 0 {
				continue loop
			}
			total += v
		}
	}
	return total
}

func counter() (func() int, iter.Seq[int]) {
	n := 0
	return func() int { return n }, func(yield func(int) bool) {
		for {
			n++
			if !yield(n) {
				return
			}
		}
	}
}

func main() {
	var t *Tree
	for _, v := range []int{5, 3, 8, 1, 4, 9} {
		t = insert(t, v)
	}
	for v := range t.Walk() {
		fmt.Print(v, " ")
	}
	fmt.Println()
	for v := range t.Each {
		if v > 4 {
			break
		}
		fmt.Print(v, " ")
	}
	fmt.Println()
	for a, b := range Pairs([]string{"k1", "v1", "k2", "v2", "odd"}) {
		fmt.Println(a, "=", b)
	}
	fmt.Println(firstLong([]string{"go", "is", "lovely", "indeed"}))
	fmt.Println(firstLong([]string{"a"}))
	fmt.Println(deepReturn())
	nestedDefers()
	fmt.Println(selectInBody())
	get, seq := counter()
	for v := range seq {
		if v == 3 {
			break
		}
	}
	fmt.Println("counter", get())
	var sb strings.Builder
	for i, r := range func(yield func(int, rune) bool) {
		for i, r := range "héllo" {
			if !yield(i, r) {
				return
			}
		}
	} {
		fmt.Fprintf(&sb, "%d:%c ", i, r)
	}
	fmt.Println(sb.String())
	n := 0
	for range func(yield func() bool) { _ = yield() && yield() && yield() } {
		n++
	}
	fmt.Println("zero-arg", n)
}
