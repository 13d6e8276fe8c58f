// Names of closures (main.main.func1, main.main.func2.1, main.glob..func1,
// main.init.0.func1) and the lines runtime.Caller reports for deferred calls
// (the return statement or the closing brace that runs them).
package main

import (
	"fmt"
	"runtime"
)

func name() string {
	pc, _, line, _ := runtime.Caller(1)
	return fmt.Sprint(runtime.FuncForPC(pc).Name(), " ", line)
}

type T struct{}

func (T) M() string   { return func() string { return name() }() }
func (*T) PM() string { return func() string { return name() }() }

var g = func() string { return name() }

func init() {
	fmt.Println(func() string { return name() }())
}

func deferred() {
	defer func() {
		pc, _, line, _ := runtime.Caller(0)
		fmt.Println("defer:", runtime.FuncForPC(pc).Name(), line)
	}()
	defer fmt.Println("plain defer")
}

func show() {
	_, _, line, _ := runtime.Caller(2)
	fmt.Println("deferred from line", line)
}

func da(x int) int {
	defer func() { show() }()
	if x > 0 {
		return 1
	}
	fmt.Print("")
	return 2
}

func db() {
	defer func() { show() }()
	fmt.Print("")
}

func dc() {
	defer func() { recover(); show() }()
	var p *int
	fmt.Print(*p)
}

func dd() {
	for i := 0; i < 2; i++ {
		defer func() { show() }()
	}
}

func main() {
	da(1)
	da(0)
	db()
	dc()
	dd()
	f := func() string { return name() }
	h := func() string {
		inner := func() string { return name() }
		return inner() + " | " + name()
	}
	fmt.Println(f())
	fmt.Println(h())
	fmt.Println(func() string { return name() }())
	fmt.Println(T{}.M(), (&T{}).PM())
	fmt.Println(g())
	deferred()
	func() {
		defer func() {
			_, _, line, _ := runtime.Caller(1)
			fmt.Println("caller of deferred line:", line)
		}()
		fmt.Println("body")
	}()
}
