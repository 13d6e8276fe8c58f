package main

import (
	"errors"
	"fmt"
	"strconv"
	"strings"
)

type T struct {
	A int
	B string
}

func main() {
	fmt.Println("hello", 42, strings.ToUpper("abc"), strings.Repeat("ab", 3))
	fmt.Println(strings.Split("a,b,c", ","), strings.Fields(" x  y "))
	n, err := strconv.Atoi("12x")
	fmt.Println(n, err)
	fmt.Printf("%v %+v %#v\n", T{1, "x"}, T{2, "y"}, T{3, "z"})
	e := fmt.Errorf("wrap: %w", err)
	fmt.Println(e, errors.Unwrap(e) == err)
	var ne *strconv.NumError
	fmt.Println(errors.As(e, &ne), ne.Func, ne.Num, ne.Err == strconv.ErrSyntax)
	fmt.Println(errors.Is(e, strconv.ErrSyntax))
	var b strings.Builder
	b.WriteString("x")
	b.WriteByte('y')
	fmt.Println(b.String(), b.Len())
	m := map[string]int{"b": 2, "a": 1}
	fmt.Println(m, &T{4, "w"}, []T{{5, "v"}})
	fmt.Println(strings.Map(func(r rune) rune { return r + 1 }, "abc"))
}
