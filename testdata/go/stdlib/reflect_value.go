package main

import (
	"errors"
	"fmt"
	"reflect"
	"sort"
	"strings"
)

type Point struct {
	X, Y int
	name string
	Tags []string
}

func (p Point) Sum() int            { return p.X + p.Y }
func (p Point) Scale(k int) Point   { return Point{X: p.X * k, Y: p.Y * k} }
func (p *Point) Move(dx, dy int)    { p.X += dx; p.Y += dy }
func (p Point) Join(sep string, parts ...string) string {
	return strings.Join(parts, sep)
}

type Named interface{ Sum() int }

type Holder struct {
	N     Named
	Any   any
	inner Point
	Point
}

func try(name string, f func()) {
	defer func() {
		r := recover()
		fmt.Printf("%s: %v (%T)\n", name, r, r)
	}()
	f()
}

func main() {
	// Getters by kind.
	vals := []any{true, 7, int8(-3), uint16(9), uintptr(5), 2.5, float32(1.25), 3 + 4i, "hé",
		[]byte{97, 98}, [2]int{1, 2}, map[string]int{"a": 1}, &Point{X: 1}, Point{X: 2, Y: 3}, nil}
	for _, x := range vals {
		v := reflect.ValueOf(x)
		fmt.Printf("%-10v valid=%v", v.Kind(), v.IsValid())
		if !v.IsValid() {
			fmt.Println()
			continue
		}
		fmt.Printf(" type=%v zero=%v str=%q", v.Type(), v.IsZero(), v.String())
		switch v.Kind() {
		case reflect.Bool:
			fmt.Print(" ", v.Bool())
		case reflect.Int, reflect.Int8:
			fmt.Print(" ", v.Int(), v.CanInt(), v.OverflowInt(200))
		case reflect.Uint16, reflect.Uintptr:
			fmt.Print(" ", v.Uint(), v.OverflowUint(70000))
		case reflect.Float64, reflect.Float32:
			fmt.Print(" ", v.Float(), v.OverflowFloat(1e39))
		case reflect.Complex128:
			fmt.Print(" ", v.Complex())
		case reflect.Slice:
			fmt.Print(" ", v.Len(), v.Cap(), v.Bytes(), v.Index(1))
		case reflect.Array, reflect.Map:
			fmt.Print(" ", v.Len())
		case reflect.Pointer:
			fmt.Print(" ", v.Elem().Field(0), v.IsNil())
		case reflect.Struct:
			fmt.Print(" ", v.NumField(), v.Field(1).Int())
		}
		fmt.Println(" |", v.Interface(), v)
	}

	// Setting through a pointer; CanSet and CanAddr; unexported fields.
	p := Point{X: 1, Y: 2, name: "p"}
	pv := reflect.ValueOf(&p).Elem()
	fmt.Println(pv.CanSet(), pv.CanAddr(), reflect.ValueOf(p).CanSet(), pv.Field(2).CanSet(), pv.Field(2).CanInterface())
	pv.Field(0).SetInt(10)
	pv.FieldByName("Y").Set(reflect.ValueOf(20))
	pv.Field(3).Set(reflect.ValueOf([]string{"a", "b"}))
	pv.Field(3).Index(0).SetString("z")
	fmt.Println(p, pv.Field(2).String(), pv.Addr().Interface().(*Point).X)
	var f32 float32
	reflect.ValueOf(&f32).Elem().SetFloat(1.5)
	var u8 uint8
	reflect.ValueOf(&u8).Elem().SetUint(300)
	var b bool
	reflect.ValueOf(&b).Elem().SetBool(true)
	var bs []byte
	reflect.ValueOf(&bs).Elem().SetBytes([]byte("xy"))
	fmt.Println(f32, u8, b, string(bs))
	s := make([]int, 2, 5)
	sv := reflect.ValueOf(&s).Elem()
	sv.SetLen(4)
	sv.SetCap(4)
	fmt.Println(len(s), cap(s), sv.Slice(1, 3).Len(), sv.Slice3(0, 1, 2).Cap())
	arr := [4]string{"a", "b", "c", "d"}
	av := reflect.ValueOf(&arr).Elem()
	fmt.Println(av.Slice(1, 3), av.Index(2), reflect.ValueOf("hello").Slice(1, 4), reflect.ValueOf("hi").Index(1))

	// Interfaces inside values.
	h := Holder{N: Point{X: 4, Y: 5}, Any: 3.5, inner: Point{X: 1}, Point: Point{X: 7}}
	hv := reflect.ValueOf(&h).Elem()
	fmt.Println(hv.Field(0).Kind(), hv.Field(0).Elem().Kind(), hv.Field(0).Elem().Type(), hv.Field(1).Elem().Float())
	fmt.Println(hv.Field(2).Field(0).CanSet(), hv.Field(3).Field(0).CanSet(), hv.FieldByName("X").Int(), hv.FieldByIndex([]int{3, 1}).Int())
	fmt.Println(hv.Field(0).NumMethod(), hv.Field(0).Method(0).Call(nil)[0].Int())
	hv.Field(1).Set(reflect.ValueOf("now a string"))
	hv.Field(0).Set(reflect.ValueOf(Point{X: 100}))
	fmt.Println(h.Any, h.N.Sum())

	// Methods: by index and name, value and pointer receivers, variadic calls.
	pt := Point{X: 2, Y: 3}
	v := reflect.ValueOf(pt)
	fmt.Println(v.NumMethod(), reflect.ValueOf(&pt).NumMethod())
	fmt.Println(v.MethodByName("Sum").Call(nil)[0].Int())
	fmt.Println(v.MethodByName("Scale").Call([]reflect.Value{reflect.ValueOf(3)})[0].Interface())
	fmt.Println(v.MethodByName("Join").Call([]reflect.Value{reflect.ValueOf("-"), reflect.ValueOf("a"), reflect.ValueOf("b")})[0])
	fmt.Println(v.MethodByName("Join").CallSlice([]reflect.Value{reflect.ValueOf("+"), reflect.ValueOf([]string{"x", "y", "z"})})[0])
	reflect.ValueOf(&pt).MethodByName("Move").Call([]reflect.Value{reflect.ValueOf(1), reflect.ValueOf(1)})
	fmt.Println(pt, v.MethodByName("Nope").IsValid(), v.Method(0).Type())
	sum := v.MethodByName("Sum").Interface().(func() int)
	fmt.Println(sum())

	// Plain function calls and MakeFunc.
	add := func(a, b int) int { return a + b }
	fmt.Println(reflect.ValueOf(add).Call([]reflect.Value{reflect.ValueOf(2), reflect.ValueOf(3)})[0].Int())
	div := func(a, b float64) (float64, error) {
		if b == 0 {
			return 0, errors.New("div by zero")
		}
		return a / b, nil
	}
	out := reflect.ValueOf(div).Call([]reflect.Value{reflect.ValueOf(1.0), reflect.ValueOf(0.0)})
	fmt.Println(out[0].Float(), out[1].Interface(), out[1].IsNil())
	swap := func(in []reflect.Value) []reflect.Value { return []reflect.Value{in[1], in[0]} }
	var intSwap func(int8, string) (string, int8)
	reflect.ValueOf(&intSwap).Elem().Set(reflect.MakeFunc(reflect.TypeOf(intSwap), swap))
	fmt.Println(intSwap(-5, "five"))

	// Maps.
	m := map[string]int{"b": 2, "a": 1, "c": 3}
	mv := reflect.ValueOf(m)
	keys := mv.MapKeys()
	sort.Slice(keys, func(i, j int) bool { return keys[i].String() < keys[j].String() })
	fmt.Println(keys, mv.MapIndex(reflect.ValueOf("b")), mv.MapIndex(reflect.ValueOf("zz")).IsValid())
	mv.SetMapIndex(reflect.ValueOf("d"), reflect.ValueOf(4))
	mv.SetMapIndex(reflect.ValueOf("a"), reflect.Value{})
	total := 0
	it := mv.MapRange()
	for it.Next() {
		total += int(it.Value().Int()) + len(it.Key().String())
	}
	fmt.Println(len(m), total)
	nm := reflect.MakeMap(reflect.TypeOf(map[int]bool{}))
	nm.SetMapIndex(reflect.ValueOf(1), reflect.ValueOf(true))
	fmt.Println(nm.Interface(), nm.Len())

	// Makers.
	ns := reflect.MakeSlice(reflect.TypeOf([]string{}), 1, 4)
	ns = reflect.Append(ns, reflect.ValueOf("x"), reflect.ValueOf("y"))
	ns = reflect.AppendSlice(ns, reflect.ValueOf([]string{"z"}))
	fmt.Printf("%q %d %d\n", ns.Interface(), ns.Len(), ns.Cap())
	dst := make([]string, 2)
	fmt.Println(reflect.Copy(reflect.ValueOf(dst), ns), dst)
	np := reflect.New(reflect.TypeOf(Point{}))
	np.Elem().Field(0).SetInt(9)
	fmt.Println(np.Interface().(*Point).X, reflect.Zero(reflect.TypeOf(3.5)).Float(), reflect.Indirect(np).Field(0), reflect.Indirect(reflect.ValueOf(5)))
	ch := reflect.MakeChan(reflect.TypeOf(make(chan int)), 2)
	ch.Send(reflect.ValueOf(1))
	fmt.Println(ch.TrySend(reflect.ValueOf(2)), ch.TrySend(reflect.ValueOf(3)), ch.Len(), ch.Cap())
	r, ok := ch.Recv()
	fmt.Println(r, ok)
	r, ok = ch.TryRecv()
	fmt.Println(r, ok)
	r, ok = ch.TryRecv()
	fmt.Println(r.IsValid(), ok)
	ch.Close()
	r, ok = ch.Recv()
	fmt.Println(r, ok)

	// Conversions.
	conv := []struct {
		x any
		t any
	}{{65, ""}, {3.9, 0}, {-1, uint8(0)}, {"hi", []byte(nil)}, {[]rune{'o', 'k'}, ""}, {int8(-2), 0.0},
		{2 + 3i, complex64(0)}, {Point{X: 1}, (*Named)(nil)}, {[]int{1, 2, 3}, (*[2]int)(nil)}}
	for _, c := range conv {
		t := reflect.TypeOf(c.t)
		if t.Kind() == reflect.Pointer && t.Elem().Kind() == reflect.Interface {
			t = t.Elem()
		}
		cv := reflect.ValueOf(c.x).Convert(t)
		fmt.Printf("%v -> %v: %v\n", reflect.TypeOf(c.x), cv.Type(), cv.Interface())
	}

	// Go's panics.
	iv := reflect.ValueOf(3)
	try("Int on string", func() { reflect.ValueOf("s").Int() })
	try("SetInt unaddressable", func() { iv.SetInt(4) })
	try("Set unexported", func() { pv.Field(2).SetString("q") })
	try("Interface unexported", func() { pv.Field(2).Interface() })
	try("Field range", func() { pv.Field(10) })
	try("Index range", func() { reflect.ValueOf([]int{1}).Index(5) })
	try("Elem of int", func() { iv.Elem() })
	try("zero Value Kind", func() { fmt.Println(reflect.Value{}.Kind()) })
	try("zero Value Type", func() { reflect.Value{}.Type() })
	try("Len of int", func() { iv.Len() })
	try("IsNil of int", func() { iv.IsNil() })
	try("Set wrong type", func() { pv.Field(0).Set(reflect.ValueOf("str")) })
	try("Call too few", func() { reflect.ValueOf(add).Call(nil) })
	try("Call wrong type", func() { reflect.ValueOf(add).Call([]reflect.Value{reflect.ValueOf(1), reflect.ValueOf("x")}) })
	try("Convert", func() { reflect.ValueOf("x").Convert(reflect.TypeOf(0)) })
	try("Addr", func() { iv.Addr() })
	try("MakeSlice", func() { reflect.MakeSlice(reflect.TypeOf([]int{}), 3, 1) })
	try("Swapper", func() { reflect.Swapper(3) })
	try("Swapper range", func() { reflect.Swapper([]int{1})(0, 1) })
	try("Method range", func() { v.Method(9) })
	try("nil func", func() { var fn func(); reflect.ValueOf(fn).Call(nil) })
	try("callee panics", func() { reflect.ValueOf(func() { panic("inside") }).Call(nil) })
	try("MapIter", func() { mv.MapRange().Key() })
	try("SetLen", func() { sv.SetLen(10) })
	try("Bytes", func() { reflect.ValueOf([]int{}).Bytes() })
	try("ValueError text", func() {
		defer func() {
			e := recover().(*reflect.ValueError)
			fmt.Println(e.Method, e.Kind, e.Error())
			panic(e)
		}()
		reflect.ValueOf(1.5).Uint()
	})
	sw := []string{"a", "b", "c"}
	reflect.Swapper(sw)(0, 2)
	fmt.Println(sw)
}
