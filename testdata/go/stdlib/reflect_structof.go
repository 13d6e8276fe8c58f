package main

import (
	"fmt"
	"reflect"
)

type S int

type E struct{}

func (E) Hi() string { return "hi" }

func (s S) M() string { return fmt.Sprint("M of ", int(s)) }

func main() {
	// A struct type made at run time: layout, names, tags, values.
	st := reflect.StructOf([]reflect.StructField{
		{Name: "Flag", Type: reflect.TypeOf(false)},
		{Name: "Count", Type: reflect.TypeOf(int64(0)), Tag: `json:"count"`},
		{Name: "Name", Type: reflect.TypeOf(""), Tag: `json:"name,omitempty"`},
		{Name: "Small", Type: reflect.TypeOf(int16(0))},
	})
	fmt.Println(st, st.Size(), st.Align(), st.NumField(), st.Kind(), st.Comparable())
	for i := 0; i < st.NumField(); i++ {
		f := st.Field(i)
		fmt.Println(f.Name, f.Type, f.Offset, f.Tag.Get("json"))
	}
	v := reflect.New(st).Elem()
	v.Field(1).SetInt(42)
	v.FieldByName("Name").SetString("n")
	fmt.Printf("%v %+v\n", v.Interface(), v.Interface())
	w := reflect.New(st).Elem()
	w.Set(v)
	fmt.Println(reflect.DeepEqual(v.Interface(), w.Interface()), v.Interface() == w.Interface())
	same := reflect.StructOf([]reflect.StructField{
		{Name: "Flag", Type: reflect.TypeOf(false)},
		{Name: "Count", Type: reflect.TypeOf(int64(0)), Tag: `json:"count"`},
		{Name: "Name", Type: reflect.TypeOf(""), Tag: `json:"name,omitempty"`},
		{Name: "Small", Type: reflect.TypeOf(int16(0))},
	})
	fmt.Println(same == st, reflect.StructOf(nil), reflect.StructOf(nil).Size())

	try := func(name string, f func()) {
		defer func() { fmt.Printf("%s: %v\n", name, recover()) }()
		f()
	}
	try("no name", func() { reflect.StructOf([]reflect.StructField{{Type: reflect.TypeOf(0)}}) })
	try("unexported", func() { reflect.StructOf([]reflect.StructField{{Name: "a", Type: reflect.TypeOf(0)}}) })
	try("duplicate", func() {
		reflect.StructOf([]reflect.StructField{{Name: "A", Type: reflect.TypeOf(0)}, {Name: "A", Type: reflect.TypeOf("")}})
	})

	// *S is never written in this program: its value methods still work.
	pt := reflect.PointerTo(reflect.TypeOf(S(0)))
	m, ok := pt.MethodByName("M")
	fmt.Println(pt, ok, m.Type)
	p := reflect.New(reflect.TypeOf(S(0)))
	p.Elem().SetInt(7)
	fmt.Println(m.Func.Call([]reflect.Value{p})[0], p.MethodByName("M").Call(nil)[0])

	// Headers keep their fields.
	var sh reflect.SliceHeader
	sh.Len, sh.Cap = 2, 3
	var strh reflect.StringHeader
	strh.Len = 5
	fmt.Println(sh.Len, sh.Cap, strh.Len, reflect.TypeOf(sh).NumField(), reflect.TypeOf(strh).Size())

	// The program's own struct types are the ones StructOf gives (but not
	// with embedded fields, which Go's StructOf keeps apart).

	st = reflect.StructOf([]reflect.StructField{
		{Name: "A", Type: reflect.TypeOf(0), Tag: `json:"a"`},
		{Name: "B", Type: reflect.TypeOf("")},
	})
	type local = struct {
		A int `json:"a"`
		B string
	}
	fmt.Println(st == reflect.TypeOf(local{}), st)
	v = reflect.New(st).Elem()
	v.Field(0).SetInt(3)
	l := v.Interface().(local)
	fmt.Println(l.A)
	et := reflect.StructOf([]reflect.StructField{{Name: "E", Type: reflect.TypeOf(E{}), Anonymous: true}})
	fmt.Println(et, et == reflect.TypeOf(struct{ E }{}))
	try("huge array", func() { reflect.ArrayOf(1<<62, reflect.TypeOf(0)) })
}
