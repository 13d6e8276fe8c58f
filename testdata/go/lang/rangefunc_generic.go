// Range over functions (generic); needs Go 1.23, so the expected output
// was written from the language's rules and checked by hand.
package main

import (
	"fmt"
	"iter"
)

type List[T any] struct{ items []T }

func (l *List[T]) All() iter.Seq2[int, T] {
	return func(yield func(int, T) bool) {
		for i, v := range l.items {
			if !yield(i, v) {
				return
			}
		}
	}
}

func Filter[T any](seq iter.Seq[T], keep func(T) bool) iter.Seq[T] {
	return func(yield func(T) bool) {
		for v := range seq {
			if keep(v) && !yield(v) {
				return
			}
		}
	}
}

func Upto(n int) iter.Seq[int] {
	return func(yield func(int) bool) {
		for i := range n {
			if !yield(i) {
				return
			}
		}
	}
}

func recoverInBody() (s string) {
	for x := range Upto(3) {
		defer func() {
			if r := recover(); r != nil {
				s = fmt.Sprint("recovered ", r, " at ", x)
			}
		}()
		if x == 1 {
			panic("stop")
		}
	}
	return "no panic"
}

func plainLoops() {
	for i := 0; i < 3; i++ {
		for x := range Upto(3) {
			switch {
			case x == 1:
				continue
			case i == 1:
				break
			}
			if i == 2 {
				fmt.Println("next i")
				break
			}
			fmt.Println("i", i, "x", x)
		}
	}
rows:
	for i := 0; ; i++ {
		for x := range Upto(10) {
			if x > i {
				continue rows
			}
			if i == 3 {
				break rows
			}
			fmt.Print(i, x, " ")
		}
	}
	fmt.Println()
}

func main() {
	l := &List[string]{items: []string{"p", "q", "r"}}
	for i, s := range l.All() {
		fmt.Println(i, s)
	}
	even := func(v int) bool { return v%2 == 0 }
	for v := range Filter(Upto(10), even) {
		if v > 6 {
			break
		}
		fmt.Print(v, " ")
	}
	fmt.Println()
	var fs []func() int
	for x := range Upto(3) {
		fs = append(fs, func() int { return x * x })
	}
	for _, f := range fs {
		fmt.Print(f(), " ")
	}
	fmt.Println()
	fmt.Println(recoverInBody())
	plainLoops()
	done := make(chan int)
	go func() {
		total := 0
		for x := range Upto(5) {
			total += x
		}
		done <- total
	}()
	fmt.Println(<-done)
}
