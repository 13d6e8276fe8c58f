// reflect's calls with parameters and results over 4 KiB (values the VM
// keeps in memory): Call, Method(i).Call, MakeFunc.
package main

import (
	"fmt"
	"reflect"
)

type Big [1000]int

func (b Big) Sum(extra Big) int {
	s := 0
	for i := range b {
		s += b[i] + extra[i]
	}
	return s
}

func double(b Big) Big {
	for i := range b {
		b[i] *= 2
	}
	return b
}

func main() {
	var b Big
	for i := range b {
		b[i] = i
	}
	out := reflect.ValueOf(double).Call([]reflect.Value{reflect.ValueOf(b)})
	d := out[0].Interface().(Big)
	fmt.Println(d[0], d[1], d[999], b[999])

	m := reflect.ValueOf(b).MethodByName("Sum")
	fmt.Println(m.Call([]reflect.Value{reflect.ValueOf(d)})[0].Int())
	fmt.Println(reflect.ValueOf(Big.Sum).Call([]reflect.Value{reflect.ValueOf(b), reflect.ValueOf(b)})[0].Int())

	var swap func(Big, int) (int, Big)
	reflect.ValueOf(&swap).Elem().Set(reflect.MakeFunc(reflect.TypeOf(swap), func(args []reflect.Value) []reflect.Value {
		x := args[0].Interface().(Big)
		x[0] = int(args[1].Int())
		return []reflect.Value{reflect.ValueOf(x[999]), reflect.ValueOf(x)}
	}))
	n, y := swap(b, 42)
	fmt.Println(n, y[0], y[1], b[0])
}
