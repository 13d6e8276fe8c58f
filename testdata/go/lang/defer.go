package main

import (
	"errors"
	"fmt"
)

func order() {
	for i := 0; i < 4; i++ {
		defer fmt.Print(i, " ")
	}
	defer fmt.Println()
}

func named() (n int, err error) {
	defer func() {
		n *= 2
		if r := recover(); r != nil {
			err = fmt.Errorf("recovered: %v", r)
		}
	}()
	n = 21
	panic("boom")
}

func plain() (s string) {
	defer func() { s += " world" }()
	return "hello"
}

func divide(a, b int) (q int, err error) {
	defer func() {
		if r := recover(); r != nil {
			err = errors.New(fmt.Sprint(r))
		}
	}()
	return a / b, nil
}

func nested() {
	defer func() {
		fmt.Println("outer recovered:", recover())
	}()
	defer func() {
		defer func() {
			fmt.Println("inner recovered:", recover())
		}()
		panic("second")
	}()
	panic("first")
}

func deferArgs() {
	x := 1
	defer fmt.Println("deferred x =", x)
	x = 2
	fmt.Println("x =", x)
}

type closer struct{ name string }

func (c *closer) Close() { fmt.Println("closing", c.name) }

func methods() {
	a, b := &closer{"a"}, &closer{"b"}
	defer a.Close()
	defer b.Close()
}

func main() {
	order()
	fmt.Println(named())
	fmt.Println(plain())
	fmt.Println(divide(7, 2))
	fmt.Println(divide(7, 0))
	nested()
	deferArgs()
	methods()
	fmt.Println("recover outside panic:", recover())
}
