package main

import "fmt"

type T[P any, Q ~int | string] struct{ x P; y, z Q `tag` }

func (t *T[P, Q]) M(a, b int, c ...string) (r int, err error) { return }

func main() {
	x := []int{1, 2, 3}
	for i, v := range x {
		fmt.Println(i, v)
	}
	for range 10 {}
	switch y := interface{}(x).(type) { case int: default: _ = y }
	if a := 1; a > 0 { } else if b { } else {}
	m := map[string][]int{"a": {1}}
	ch := make(<-chan int)
	select { case v, ok := <-ch: _ = v; case ch2 <- 1: default: }
	go func() {}()
	defer f()(1)
	goto L
L:
	s := x[1:2:3]
	_ = m; _ = s
}
