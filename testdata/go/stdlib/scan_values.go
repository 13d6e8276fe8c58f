// fmt.Sscan and Sscanln: every operand type, %v's base prefixes and
// underscores, floats and complex numbers, booleans, strings and []byte,
// named types, and Go's errors (EOF, unexpected newline, expected newline,
// expected integer, strconv's errors, overflow, can't scan type).
package main

import (
	"errors"
	"fmt"
	"strconv"
)

type MyInt int16
type MyFloat float32
type MyBytes []byte
type MyString string
type T struct{ A int }

// show prints what an operand points to.
func show(a any) string {
	switch v := a.(type) {
	case *int:
		return fmt.Sprint(*v)
	case *int8:
		return fmt.Sprint(*v)
	case *int16:
		return fmt.Sprint(*v)
	case *int32:
		return fmt.Sprint(*v)
	case *int64:
		return fmt.Sprint(*v)
	case *uint:
		return fmt.Sprint(*v)
	case *uint8:
		return fmt.Sprint(*v)
	case *uint16:
		return fmt.Sprint(*v)
	case *uint32:
		return fmt.Sprint(*v)
	case *uint64:
		return fmt.Sprint(*v)
	case *uintptr:
		return fmt.Sprint(*v)
	case *float32:
		return fmt.Sprint(*v)
	case *float64:
		return fmt.Sprint(*v)
	case *complex64:
		return fmt.Sprint(*v)
	case *complex128:
		return fmt.Sprint(*v)
	case *bool:
		return fmt.Sprint(*v)
	case *string:
		return fmt.Sprintf("%q", *v)
	case *[]byte:
		return fmt.Sprintf("%q", *v)
	case *MyInt:
		return fmt.Sprint(int16(*v))
	case *MyFloat:
		return fmt.Sprint(float32(*v))
	case *MyBytes:
		return fmt.Sprintf("%q", []byte(*v))
	case *MyString:
		return fmt.Sprintf("%q", string(*v))
	case *any:
		return fmt.Sprint(*v)
	case *T, *[]int:
		return fmt.Sprintf("%T", v)
	}
	return fmt.Sprintf("%T(%v)", a, a)
}

func main() {
	type tcase struct {
		in   string
		line bool
		args func() []any
	}
	ints := func() []any { return []any{new(int), new(int8), new(int16), new(int32), new(int64)} }
	uints := func() []any { return []any{new(uint), new(uint8), new(uint16), new(uint32), new(uint64), new(uintptr)} }
	floats := func() []any { return []any{new(float32), new(float64), new(float64), new(float64)} }
	cases := []tcase{
		{"1 -2 +3 0x7f -0b101", false, ints},
		{"0o17 017 1_000 0X_1F 0", false, ints},
		{"128", false, func() []any { return []any{new(int8)} }},
		{"-129 5", false, func() []any { return []any{new(int8), new(int)} }},
		{"99999999999999999999", false, func() []any { return []any{new(int64)} }},
		{"1 2 3 4 5 6", false, uints},
		{"-1", false, func() []any { return []any{new(uint)} }},
		{"256", false, func() []any { return []any{new(uint8)} }},
		{"0x", false, func() []any { return []any{new(int)} }},
		{"abc", false, func() []any { return []any{new(int)} }},
		{"", false, func() []any { return []any{new(int)} }},
		{"   \n  ", false, func() []any { return []any{new(int)} }},
		{"1.5 -2e3 0x1p-2 1.5p3", false, floats},
		{"inf -Inf NaN +inf", false, floats},
		{"1e400", false, func() []any { return []any{new(float64)} }},
		{"3.4e39", false, func() []any { return []any{new(float32)} }},
		{"1_000.5 .5 5.", false, func() []any { return []any{new(float64), new(float64), new(float64)} }},
		{"x1", false, func() []any { return []any{new(float64)} }},
		{"(1+2i) 3-4.5i 1e2+1e-2i", false, func() []any { return []any{new(complex128), new(complex64), new(complex128)} }},
		{"1+2", false, func() []any { return []any{new(complex128)} }},
		{"true false T F 1 0 TRUE fAlSe", false, func() []any {
			return []any{new(bool), new(bool), new(bool), new(bool), new(bool), new(bool), new(bool), new(bool)}
		}},
		{"tru", false, func() []any { return []any{new(bool)} }},
		{"yes", false, func() []any { return []any{new(bool)} }},
		{"héllo  wörld\tthree", false, func() []any { return []any{new(string), new([]byte), new(string)} }},
		{"a\u00a0b\u3000c", false, func() []any { return []any{new(string), new(string), new(string)} }},
		{"7 2.5 raw str", false, func() []any { return []any{new(MyInt), new(MyFloat), new(MyBytes), new(MyString)} }},
		{"1\n\n2", false, func() []any { return []any{new(int), new(int)} }},
		{"1\n2", true, func() []any { return []any{new(int), new(int)} }},
		{"1 2\n", true, func() []any { return []any{new(int), new(int)} }},
		{"1 2 3\n", true, func() []any { return []any{new(int), new(int)} }},
		{"1 2  \n3", true, func() []any { return []any{new(int), new(int)} }},
		{"1 2\r\n", true, func() []any { return []any{new(int), new(int)} }},
		{"1", true, func() []any { return []any{new(int), new(int)} }},
		{"\n1", true, func() []any { return []any{new(int)} }},
		{"5", false, func() []any { return []any{new(T)} }},
		{"5", false, func() []any { return []any{new([]int)} }},
		{"5", false, func() []any { var x int; return []any{x} }},
		{"5 6", false, func() []any { return []any{new(int), new(any)} }},
		{"日本 語", false, func() []any { return []any{new(string), new(rune)} }},
		{"\xffab", false, func() []any { return []any{new(string)} }},
	}
	for _, c := range cases {
		args := c.args()
		var n int
		var err error
		if c.line {
			n, err = fmt.Sscanln(c.in, args...)
		} else {
			n, err = fmt.Sscan(c.in, args...)
		}
		fmt.Printf("%q line=%v: n=%d err=%v\n ", c.in, c.line, n, err)
		for _, a := range args {
			fmt.Print(" ", show(a))
		}
		fmt.Println()
	}

	// strconv's errors come through as *strconv.NumError.
	var x int8
	_, err := fmt.Sscan("0x1FFFFFFFFFFFFFFFF", &x)
	var ne *strconv.NumError
	fmt.Println(errors.As(err, &ne), err)
	if ne != nil {
		fmt.Println(ne.Func, ne.Num, ne.Err == strconv.ErrRange)
	}
	_, err = fmt.Sscan("1.5p", new(float64))
	fmt.Println(errors.As(err, &ne), err)
	// A nil pointer operand panics once the value is scanned.
	func() {
		defer func() { fmt.Println("recovered:", recover()) }()
		var p *int
		fmt.Sscan("12", p)
	}()
}
