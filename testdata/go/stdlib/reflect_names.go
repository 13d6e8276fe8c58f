// Type strings, names, sizes and method sets across composite, generic and
// embedded types; conversions and nil checks.
package main

import (
	"fmt"
	"reflect"
	"sort"
)

type Base struct{}

func (Base) Hello() string   { return "hello" }
func (*Base) Ptr() string    { return "ptr" }
func (Base) unexported() int { return 1 }

type Wrap struct {
	Base
	N int
}

type Iface interface {
	M(int) (string, error)
	m2()
}

type G[T any] struct{ V T }

func (g G[T]) Get() T { return g.V }

func main() {
	types := []any{
		map[string]chan<- []*int{}, [2][3]*string{}, func(...int) {}, func(int, string) (a, b bool) { return },
		(*interface{ M() int })(nil), struct {
			A int `k:"v"`
			*Base
		}{}, G[int]{}, G[map[string]Wrap]{}, (*Iface)(nil), make(chan (<-chan int)), [0]int{}, struct{}{},
	}
	for _, x := range types {
		t := reflect.TypeOf(x)
		fmt.Println(t.String(), t.Kind(), t.Name(), t.Size(), t.NumMethod())
	}
	for _, x := range []any{Wrap{}, &Wrap{}, G[int]{V: 4}} {
		t := reflect.TypeOf(x)
		var names []string
		for i := 0; i < t.NumMethod(); i++ {
			names = append(names, t.Method(i).Name+":"+t.Method(i).Type.String())
		}
		sort.Strings(names)
		fmt.Println(t, names)
	}
	it := reflect.TypeOf((*Iface)(nil)).Elem()
	for i := 0; i < it.NumMethod(); i++ {
		m := it.Method(i)
		fmt.Println(m.Name, m.PkgPath, m.Type, m.IsExported())
	}
	v := reflect.ValueOf(G[int]{V: 4})
	fmt.Println(v.Method(0).Call(nil)[0].Int(), reflect.ValueOf(&Wrap{}).MethodByName("Ptr").Call(nil)[0])
	w := reflect.ValueOf(Wrap{})
	fmt.Println(w.NumMethod(), w.Method(0).Call(nil)[0])
	fmt.Println(reflect.ValueOf(uint8(200)).Convert(reflect.TypeOf(int8(0))).Int(), reflect.ValueOf(-1.5).Convert(reflect.TypeOf(int32(0))).Int())
	fmt.Println(reflect.Zero(reflect.TypeOf((*error)(nil)).Elem()).IsNil(), reflect.ValueOf(map[int]int(nil)).IsNil(), reflect.ValueOf([]int{}).IsNil())
	var ip *int
	fmt.Println(reflect.ValueOf(ip).Elem().IsValid(), reflect.Indirect(reflect.ValueOf(ip)).IsValid())
	fmt.Println(reflect.ValueOf(struct{ A, B int }{1, 2}).IsZero(), reflect.ValueOf([2]float64{0, 0}).IsZero())
	fmt.Println(reflect.ValueOf(fmt.Println).Kind(), reflect.ValueOf((func())(nil)).IsNil())
}
