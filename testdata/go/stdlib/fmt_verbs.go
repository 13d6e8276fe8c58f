package main

import (
	"errors"
	"fmt"
)

type Point struct {
	X, Y int
}

type Named string

type Celsius float64

func (c Celsius) String() string { return fmt.Sprintf("%.1f°C", float64(c)) }

type Inner struct {
	P    *Point
	Tags []string
	M    map[string]int
	Any  interface{}
}

type E struct{ code int }

func (e *E) Error() string { return fmt.Sprintf("code %d", e.code) }

func main() {
	p := Point{1, 2}
	fmt.Printf("%v|%+v|%#v|%T\n", p, p, p, p)
	fmt.Printf("%v|%+v|%T\n", &p, &p, &p)
	fmt.Printf("%d|%5d|%-5d|%05d|%x|%X|%o|%b|%c|%q|%U\n", 42, 42, 42, 42, 255, 255, 8, 5, 'A', 'B', 0x1F600)
	fmt.Printf("%f|%.2f|%8.3f|%e|%g|%G\n", 3.14159, 3.14159, 3.14159, 1234.5678, 0.000001234, 1e21)
	fmt.Printf("%s|%10s|%-10s|%q|%x|% x|%.2s\n", "go", "go", "go", "go", "go", "go", "gopher")
	fmt.Printf("%t|%v|%p\n", true, nil, nil)
	fmt.Printf("%v|%d|%s\n", []int{1, 2, 3}, []int{1, 2, 3}, []string{"a", "b"})
	fmt.Printf("%v|%#v\n", [2]bool{true, false}, []int(nil))
	fmt.Printf("%v|%#v\n", map[string]int{"z": 26, "a": 1}, map[int]string{2: "b", 1: "a"})
	fmt.Printf("%v|%#v|%v\n", Named("n"), Named("n"), Celsius(21.5))
	fmt.Printf("%s|%v|%d\n", Celsius(-3), []Celsius{1, 2}, Celsius(3))
	in := Inner{P: &p, Tags: []string{"x"}, M: map[string]int{"k": 1}, Any: 7}
	s := fmt.Sprintf("%+v", in)
	fmt.Println(s[:5], len(s) > 20)
	fmt.Printf("%v\n", Inner{})
	var err error = &E{7}
	fmt.Printf("%v|%s|%q\n", err, err, err)
	fmt.Println(err, Celsius(0))
	fmt.Printf("%d %s\n", "str", 5)
	fmt.Printf("%d\n")
	fmt.Printf("%d %d\n", 1, 2, 3)
	fmt.Printf("%!\n", 1)
	fmt.Printf("%[2]d %[1]d\n", 1, 2)
	fmt.Printf("%*d|%.*f\n", 5, 1, 2, 3.14159)
	fmt.Print("a", "b", 1, 2, "c\n")
	fmt.Println(fmt.Sprint(1, 2, "x", 3), fmt.Sprintln("end"))
	w := fmt.Errorf("context: %w", err)
	fmt.Println(w, errors.Unwrap(w) == err)
	var target *E
	fmt.Println(errors.As(w, &target), target.code)
	fmt.Println(fmt.Errorf("no wrap %d", 1), errors.Unwrap(fmt.Errorf("no wrap")) == nil)
	fmt.Println(fmt.Sprintf("%w", err))
	fmt.Printf("%v %v\n", struct{}{}, struct {
		A int
		b string
	}{1, "x"})
	fmt.Printf("%6.2v|%-8v|%08.3f\n", 3.14159, "left", -3.14159)
	fmt.Printf("%x|%X|%#x\n", []byte("hi"), "hi", 255)
	fmt.Printf("%v|%.3v\n", 1e6, 123456.789)
	fmt.Printf("%v %v\n", int8(-5), uint16(65535))
	fmt.Printf("%v %v\n", complex(1, -2), float32(0.1))
}
