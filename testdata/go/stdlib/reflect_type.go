package main

import (
	"fmt"
	"io"
	"reflect"
)

type Celsius float64

func (c Celsius) String() string { return fmt.Sprintf("%.1fC", float64(c)) }

type Inner struct {
	ID   int `json:"id"`
	note string
}

func (i *Inner) Touch() {}

type Outer struct {
	Inner
	Name  string            `json:"name,omitempty" yaml:"n"`
	Tags  map[string][]int  `json:"-"`
	Next  *Outer            `json:"next"`
	Ch    chan<- int
	F     func(int, ...string) (bool, error)
	small int8
}

type Shape interface {
	Area() float64
	Name() string
}

type Square struct{ S float64 }

func (s Square) Area() float64 { return s.S * s.S }
func (s Square) Name() string  { return "square" }
func (s *Square) Grow()        { s.S++ }

type rd struct{}

func (rd) Read(p []byte) (int, error) { return 0, nil }

type A struct{ X int }
type B struct{ A }
type C struct{ A }
type D struct {
	B
	C
	Y int
}

func describe(t reflect.Type) {
	fmt.Printf("%-40s kind=%-10s name=%q pkg=%q size=%d align=%d cmp=%v methods=%d\n",
		t.String(), t.Kind(), t.Name(), t.PkgPath(), t.Size(), t.Align(), t.Comparable(), t.NumMethod())
	switch t.Kind() {
	case reflect.Array:
		fmt.Println("  len", t.Len(), "elem", t.Elem())
	case reflect.Slice, reflect.Pointer:
		fmt.Println("  elem", t.Elem())
	case reflect.Map:
		fmt.Println("  key", t.Key(), "elem", t.Elem())
	case reflect.Chan:
		fmt.Println("  dir", t.ChanDir(), "elem", t.Elem())
	case reflect.Func:
		fmt.Print("  in")
		for i := 0; i < t.NumIn(); i++ {
			fmt.Print(" ", t.In(i))
		}
		fmt.Print(" out")
		for i := 0; i < t.NumOut(); i++ {
			fmt.Print(" ", t.Out(i))
		}
		fmt.Println(" variadic", t.IsVariadic())
	case reflect.Struct:
		for i := 0; i < t.NumField(); i++ {
			f := t.Field(i)
			fmt.Printf("  field %s pkg=%q type=%s tag=%q off=%d index=%v anon=%v exported=%v\n",
				f.Name, f.PkgPath, f.Type, f.Tag, f.Offset, f.Index, f.Anonymous, f.IsExported())
		}
	case reflect.Interface:
		for i := 0; i < t.NumMethod(); i++ {
			m := t.Method(i)
			fmt.Println("  method", m.Name, m.Type, m.Index)
		}
	}
}

func main() {
	var e error
	var sh Shape
	types := []reflect.Type{
		reflect.TypeOf(0), reflect.TypeOf(int8(0)), reflect.TypeOf(uint16(0)), reflect.TypeOf(uintptr(0)),
		reflect.TypeOf(1.5), reflect.TypeOf(float32(0)), reflect.TypeOf(2i), reflect.TypeOf(complex64(0)),
		reflect.TypeOf(""), reflect.TypeOf(true), reflect.TypeOf('x'), reflect.TypeOf(byte(0)),
		reflect.TypeOf([3]int{}), reflect.TypeOf([]string{}), reflect.TypeOf(map[string]int{}),
		reflect.TypeOf(&Outer{}), reflect.TypeOf(Outer{}), reflect.TypeOf(Celsius(0)),
		reflect.TypeOf(make(chan int)), reflect.TypeOf(make(<-chan string)), reflect.TypeOf(Outer{}.Ch),
		reflect.TypeOf(func(int, ...string) (bool, error) { return false, nil }),
		reflect.TypeOf(&e).Elem(), reflect.TypeOf(&sh).Elem(),
		reflect.TypeOf(struct {
			A int
			b string
		}{}),
		reflect.TypeOf(Square{}), reflect.TypeOf(&Square{}),
	}
	for _, t := range types {
		describe(t)
	}

	// Kinds print as Go 1.19 names them.
	for k := reflect.Invalid; k <= reflect.UnsafePointer; k++ {
		fmt.Print(k.String(), " ")
	}
	fmt.Println(reflect.Kind(100), reflect.Ptr == reflect.Pointer)
	fmt.Println(reflect.RecvDir, reflect.SendDir, reflect.BothDir)

	// Struct tags.
	ot := reflect.TypeOf(Outer{})
	nf, _ := ot.FieldByName("Name")
	fmt.Printf("%q %q %q\n", nf.Tag.Get("json"), nf.Tag.Get("yaml"), nf.Tag.Get("xml"))
	v, ok := nf.Tag.Lookup("yaml")
	fmt.Println(v, ok)
	v, ok = reflect.StructTag(`a:"1" b:"x\"y" c:""`).Lookup("c")
	fmt.Printf("%q %v %q\n", v, ok, reflect.StructTag(`a:"1" b:"x\"y"`).Get("b"))
	v, ok = reflect.StructTag(`bad`).Lookup("bad")
	fmt.Printf("%q %v\n", v, ok)

	// Promoted fields and ambiguity.
	for _, name := range []string{"ID", "note", "Inner", "Missing"} {
		f, ok := ot.FieldByName(name)
		fmt.Println(name, ok, f.Index, f.Type)
	}
	dt := reflect.TypeOf(D{})
	for _, name := range []string{"X", "Y", "A", "B"} {
		f, ok := dt.FieldByName(name)
		fmt.Println("D", name, ok, f.Index)
	}
	fmt.Println(dt.FieldByIndex([]int{0, 0, 0}).Name)

	// Method sets.
	st := reflect.TypeOf(Square{})
	pt := reflect.TypeOf(&Square{})
	for i := 0; i < pt.NumMethod(); i++ {
		m := pt.Method(i)
		fmt.Println("*Square", m.Name, m.Type, m.Index)
	}
	for i := 0; i < st.NumMethod(); i++ {
		m := st.Method(i)
		fmt.Println("Square", m.Name, m.Type)
	}
	m, ok := st.MethodByName("Area")
	fmt.Println(m.Name, ok, m.Func.Call([]reflect.Value{reflect.ValueOf(Square{3})})[0])
	_, ok = st.MethodByName("Grow")
	fmt.Println("Grow on Square:", ok)
	pm, _ := pt.MethodByName("Grow")
	sq := &Square{1}
	pm.Func.Call([]reflect.Value{reflect.ValueOf(sq)})
	fmt.Println(sq.S)

	// Implements, AssignableTo, ConvertibleTo.
	shape := reflect.TypeOf((*Shape)(nil)).Elem()
	stringer := reflect.TypeOf((*fmt.Stringer)(nil)).Elem()
	reader := reflect.TypeOf((*io.Reader)(nil)).Elem()
	cands := []reflect.Type{st, pt, reflect.TypeOf(Celsius(0)), reflect.TypeOf(0), reflect.TypeOf(rd{})}
	for _, c := range cands {
		fmt.Println(c, c.Implements(shape), c.Implements(stringer), c.Implements(reader))
	}
	pairs := [][2]reflect.Type{
		{reflect.TypeOf(0), reflect.TypeOf(0)},
		{reflect.TypeOf(0), reflect.TypeOf(int64(0))},
		{reflect.TypeOf(Celsius(0)), reflect.TypeOf(0.0)},
		{reflect.TypeOf(st), reflect.TypeOf(st)},
		{st, shape},
		{reflect.TypeOf(""), reflect.TypeOf([]byte(nil))},
		{reflect.TypeOf([]rune(nil)), reflect.TypeOf("")},
		{reflect.TypeOf(65), reflect.TypeOf("")},
		{reflect.TypeOf(A{}), reflect.TypeOf(struct{ X int }{})},
		{reflect.TypeOf(make(chan int)), reflect.TypeOf(make(<-chan int))},
		{reflect.TypeOf([]int(nil)), reflect.TypeOf(&[2]int{})},
		{reflect.TypeOf(1.5), reflect.TypeOf(uint8(0))},
		{reflect.TypeOf(2i), reflect.TypeOf(1.0)},
		{shape, reflect.TypeOf((*any)(nil)).Elem()},
	}
	for _, p := range pairs {
		fmt.Println(p[0], "->", p[1], p[0].AssignableTo(p[1]), p[0].ConvertibleTo(p[1]))
	}

	// Types made at run time.
	fmt.Println(reflect.SliceOf(reflect.TypeOf(0)), reflect.MapOf(reflect.TypeOf(""), reflect.TypeOf(1.0)),
		reflect.ArrayOf(4, reflect.TypeOf(byte(0))), reflect.ChanOf(reflect.RecvDir, reflect.TypeOf(0)),
		reflect.ChanOf(reflect.BothDir, reflect.ChanOf(reflect.RecvDir, reflect.TypeOf(0))),
		reflect.PtrTo(reflect.TypeOf(A{})),
		reflect.FuncOf([]reflect.Type{reflect.TypeOf(0), reflect.TypeOf([]string{})}, []reflect.Type{reflect.TypeOf(false)}, true))
	fmt.Println(reflect.SliceOf(reflect.TypeOf(0)) == reflect.SliceOf(reflect.TypeOf(0)),
		reflect.ArrayOf(4, reflect.TypeOf(byte(0))).Size(), reflect.TypeOf(0) == reflect.TypeOf(1))

	// Panics with Go's texts.
	try := func(name string, f func()) {
		defer func() { fmt.Printf("%s: %v\n", name, recover()) }()
		f()
	}
	it := reflect.TypeOf(0)
	try("Elem", func() { it.Elem() })
	try("Key", func() { it.Key() })
	try("Len", func() { it.Len() })
	try("NumField", func() { it.NumField() })
	try("Field", func() { ot.Field(99) })
	try("NumIn", func() { it.NumIn() })
	try("In", func() { reflect.TypeOf(func(int) {}).In(3) })
	try("Bits", func() { reflect.TypeOf("").Bits() })
	try("ChanDir", func() { it.ChanDir() })
	try("Implements", func() { it.Implements(it) })
	try("Method", func() { st.Method(5) })
	try("MapOf", func() { reflect.MapOf(reflect.TypeOf([]int{}), it) })
	try("ArrayOf", func() { reflect.ArrayOf(-1, it) })
	fmt.Println(reflect.TypeOf(nil) == nil, it.Bits(), reflect.TypeOf(2i).Bits())
}
