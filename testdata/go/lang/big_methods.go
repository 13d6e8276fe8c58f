// Methods of values too large for frame slots: promoted value methods
// through interfaces and method expressions, fmt's String, defer, go,
// generic instances, interface comparison and switch.
package main

import "fmt"

type Big struct {
	a [1000]int
	n string
}

func (b Big) Get(i int) int { b.a[0] = -1; return b.a[i] }
func (b Big) String() string { return fmt.Sprint("Big(", b.n, ",", b.a[999], ")") }

type Outer struct {
	x int
	Big
}

type Getter interface{ Get(int) int }

type Box[T any] struct{ v T }

func (b Box[T]) Val() T { return b.v }

func pick[T any](c bool, x, y T) T {
	if c {
		return x
	}
	return y
}

func main() {
	var o Outer
	o.a[5] = 5
	o.a[999] = 9
	o.n = "o"
	var g Getter = o // promoted through embedding, value receiver: a wrapper
	fmt.Println(g.Get(5), g.Get(0), o.a[0])
	var p Getter = &o
	fmt.Println(p.Get(5))
	f := Outer.Get // method expression through embedding
	fmt.Println(f(o, 999))
	fmt.Println(o) // String promoted
	fmt.Printf("%v %s\n", o.Big, &o.Big)
	defer func(b Big) { fmt.Println("deferred", b.a[5]) }(o.Big)
	defer o.Get(5)
	done := make(chan int)
	go func() { done <- o.Get(999) }()
	fmt.Println(<-done)
	bx := Box[Big]{v: o.Big}
	fmt.Println(bx.Val().a[5], pick(false, o.Big, Big{n: "z"}).n)
	var e1, e2 interface{} = o.Big, o.Big
	fmt.Println(e1 == e2)
	switch o.Big {
	case Big{}:
		fmt.Println("zero")
	default:
		fmt.Println("not zero")
	}
	o.a[5] = 6
}
