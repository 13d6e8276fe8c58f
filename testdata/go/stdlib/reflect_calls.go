// Calls and fields across kinds of values: promoted fields of unexported
// embedded structs, host functions, interface-held receivers, map keys of
// interface type, channels filled by another goroutine, local type names.
package main

import (
	"fmt"
	"reflect"
	"strings"
)

type inner struct{ A int }
type Outer struct {
	inner
	B int
}

type Greeter interface{ Greet(string) string }
type En struct{}

func (En) Greet(n string) string { return "hi " + n }

func use(g Greeter, xs ...any) string { return g.Greet(fmt.Sprint(len(xs))) }

func main() {
	o := Outer{}
	v := reflect.ValueOf(&o).Elem()
	fmt.Println(v.Field(0).CanSet(), v.Field(0).Field(0).CanSet())
	v.Field(0).Field(0).SetInt(5)
	fmt.Println(o.A, v.FieldByName("A").CanSet())
	r := reflect.ValueOf(use).Call([]reflect.Value{reflect.ValueOf(En{}), reflect.ValueOf(1), reflect.ValueOf("x")})
	fmt.Println(r[0])
	up := reflect.ValueOf(strings.ToUpper).Call([]reflect.Value{reflect.ValueOf("abc")})
	fmt.Println(up[0].String(), reflect.ValueOf(strings.ToUpper).Type())
	m := map[any]int{1: 10, "a": 20}
	fmt.Println(reflect.ValueOf(m).MapIndex(reflect.ValueOf("a")))
	fmt.Println(reflect.ValueOf(1) == reflect.ValueOf(1), reflect.Value{} == reflect.Value{})
	ch := make(chan *int, 1)
	x := 3
	go func() { ch <- &x }()
	got, ok := reflect.ValueOf(ch).Recv()
	fmt.Println(*got.Interface().(*int), ok)
	var g Greeter = En{}
	gv := reflect.ValueOf(&g).Elem()
	fmt.Println(gv.Kind(), gv.NumMethod(), gv.Method(0).Call([]reflect.Value{reflect.ValueOf("bo")})[0])
	fmt.Printf("%v %v %s\n", reflect.ValueOf(3.5), reflect.ValueOf([]int{1}), reflect.ValueOf("s"))
	t := reflect.TypeOf(o)
	fmt.Println(t.Field(0).Anonymous, t.Field(0).Name, t.Field(0).PkgPath, t.Field(0).IsExported())
	type local struct{ X int }
	fmt.Println(reflect.TypeOf(local{}).String(), reflect.TypeOf(local{}).Name())
	var e error = fmt.Errorf("w: %w", fmt.Errorf("x"))
	fmt.Println(reflect.TypeOf(e), reflect.ValueOf(e).Elem().Kind())
	fmt.Println(reflect.ValueOf(&o).MethodByName("Nope").IsValid(), reflect.ValueOf(o).FieldByName("Zz").IsValid())
	fn := reflect.ValueOf(strings.ToUpper).Interface().(func(string) string)
	fmt.Println(fn("q"))
}
