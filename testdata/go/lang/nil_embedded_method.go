// A pointer-method call on an embedded field at offset 0, through a nil
// pointer, dereferences the pointer and panics; a call with a nil receiver
// of the method's own type does not.
package main

import "fmt"

type Inner struct{ x int }

func (i *Inner) M() int {
	if i == nil {
		return -1
	}
	return 7
}

type Outer struct {
	Inner
	y int
}

type Deep struct {
	Outer
}

func main() {
	var in *Inner
	fmt.Println("nil receiver:", in.M())
	o := &Outer{}
	fmt.Println("non-nil:", o.M())
	try := func(name string, f func()) {
		defer func() { fmt.Println(name, "recovered:", recover()) }()
		f()
	}
	var p *Outer
	var d *Deep
	try("call", func() { fmt.Println(p.M()) })
	try("deep call", func() { fmt.Println(d.M()) })
	try("method value", func() { f := d.M; fmt.Println("not reached", f != nil) })
	try("defer", func() { defer p.M() })
	try("go", func() { go p.M() })
	try("explicit field", func() { fmt.Println(p.Inner.M()) })
	try("explicit field value", func() { f := d.Outer.Inner.M; fmt.Println(f != nil) })
	try("deref", func() { fmt.Println((*in).M()) })
}
