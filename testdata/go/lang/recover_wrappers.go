// recover() in a method reached through a compiler-made wrapper (an
// interface method value, a method value, promotion through embedding)
// recovers as when the method is deferred directly.
package main

import "fmt"

type T struct{ name string }

func (t T) Rec() {
	fmt.Println(t.name, "recover:", recover())
}

func (t *T) PRec() {
	fmt.Println(t.name, "precover:", recover())
}

type I interface{ Rec() }
type PI interface{ PRec() }

type E struct{ T }

func viaIface() {
	var i I = T{"iface"}
	defer i.Rec()
	panic("p1")
}

func viaPtrIface() {
	var i PI = &T{"ptriface"}
	defer i.PRec()
	panic("p2")
}

func viaMethodValue() {
	t := T{"mvalue"}
	f := t.Rec
	defer f()
	panic("p3")
}

func viaMethodExpr() {
	defer T.Rec(T{"mexpr"})
	panic("p4")
}

func viaEmbedded() {
	e := E{T{"embedded"}}
	defer e.Rec()
	panic("p5")
}

func viaEmbeddedIface() {
	var i I = E{T{"embiface"}}
	defer i.Rec()
	panic("p6")
}

func viaPtrMethodValueOfValue() {
	t := &T{"ptrvalue"}
	defer t.Rec()
	panic("p7")
}

func viaIfaceValue() {
	var i I = T{"ifacevalue"}
	f := i.Rec
	defer f()
	panic("p8")
}

func notDirect() {
	defer func() {
		var i I = T{"nested"}
		i.Rec() // not called by the deferred call directly: nil
		fmt.Println("outer:", recover())
	}()
	panic("p9")
}

func main() {
	viaIface()
	viaPtrIface()
	viaMethodValue()
	viaMethodExpr()
	viaEmbedded()
	viaEmbeddedIface()
	viaPtrMethodValueOfValue()
	viaIfaceValue()
	notDirect()
}
