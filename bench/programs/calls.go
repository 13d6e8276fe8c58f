// CPU-bound: closure calls and interface method calls in a loop.
package main

import "fmt"

type Shape interface{ Area() int }
type Rect struct{ w, h int }
type Square struct{ s int }

func (r Rect) Area() int   { return r.w * r.h }
func (s Square) Area() int { return s.s * s.s }

func main() {
	shapes := []Shape{Rect{2, 3}, Square{4}}
	total := 0
	add := func(n int) { total += n }
	for i := 0; i < 20000000; i++ {
		add(shapes[i&1].Area())
	}
	fmt.Println(total)
}
