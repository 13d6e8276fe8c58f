// Blank fields of struct literals keep their zero value; their elements are
// still evaluated.
package main

import (
	"fmt"
	"unsafe"
)

type S struct{ a, _, c int }

var x = struct{ a, _, c int }{1, 2, 3}

func main() {
	s := S{4, 5, 6}
	p := (*[3]int)(unsafe.Pointer(&s))
	q := (*[3]int)(unsafe.Pointer(&x))
	big := struct {
		a int
		_ [300]int
		c int
	}{1, [300]int{7}, 3}
	r := (*[302]int)(unsafe.Pointer(&big))
	fmt.Println(p[1], q[1], r[1], r[301])
	n := 0
	next := func() int { n++; return n }
	t := S{next(), next(), next()}
	fmt.Println(t, n, (*[3]int)(unsafe.Pointer(&t))[1])
}
