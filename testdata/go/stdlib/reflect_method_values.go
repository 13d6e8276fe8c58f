// Method values passed where funcs go: call arguments, Set, Append.
package main

import (
	"fmt"
	"reflect"
)

type C struct{ n int }

func (c C) Get() int { return c.n }

func apply(f func() int) int { return f() * 10 }

func main() {
	m := reflect.ValueOf(C{4}).MethodByName("Get")
	fmt.Println(reflect.ValueOf(apply).Call([]reflect.Value{m})[0])
	var holder struct{ F func() int }
	reflect.ValueOf(&holder).Elem().Field(0).Set(m)
	fmt.Println(holder.F())
	fs := reflect.Append(reflect.ValueOf([]func() int{}), m)
	fmt.Println(fs.Index(0).Call(nil)[0], m.Kind(), m.Type())
}
