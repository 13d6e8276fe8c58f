// Where recover stops a panic: only called directly by a deferred function.
package main

import (
	"errors"
	"fmt"
)

func helper() any { return recover() }

func deferRecoverDirect() (r string) {
	defer func() {
		if x := recover(); x != nil {
			r = fmt.Sprint("outer caught ", x)
		}
	}()
	defer recover() // recover is the deferred call itself: it is not called by a deferred function
	panic("p1")
}

func deferHelper() (r string) {
	defer func() {
		if x := recover(); x != nil {
			r = fmt.Sprint("outer caught ", x)
		}
	}()
	defer helper() // helper is deferred and calls recover directly: it recovers
	panic("p2")
}

func nestedCall() (r string) {
	defer func() {
		if x := recover(); x != nil {
			r = fmt.Sprint("outer caught ", x)
		}
	}()
	defer func() {
		x := helper() // not called directly by the deferred function's caller
		fmt.Println("nested helper got", x)
	}()
	panic("p3")
}

func noPanic() {
	defer func() { fmt.Println("no panic:", recover()) }()
}

func outsideDefer() {
	fmt.Println("outside defer:", recover())
}

func closureInDefer() (r string) {
	defer func() {
		if x := recover(); x != nil {
			r = fmt.Sprint("outer caught ", x)
		}
	}()
	defer func() {
		func() {
			fmt.Println("inner closure got", recover())
		}()
	}()
	panic("p4")
}

func repanic() (r string) {
	defer func() { r = fmt.Sprint("final ", recover()) }()
	defer func() {
		x := recover()
		panic(fmt.Sprint("again after ", x))
	}()
	panic("first")
}

func recoverTwice() {
	defer func() {
		a := recover()
		b := recover()
		fmt.Println("twice:", a, b)
	}()
	panic("once")
}

func deferredMethod() (r string) {
	defer func() {
		if x := recover(); x != nil {
			r = fmt.Sprint("outer caught ", x)
		}
	}()
	var t T
	defer t.Recover()
	panic("p5")
}

type T struct{}

func (T) Recover() { fmt.Println("method recovered", recover()) }

func nilPanicValue() {
	defer func() {
		r := recover()
		fmt.Println("nil panic:", r, r == nil)
	}()
	panic(errors.New("an error"))
}

func goexitLike() {
	defer func() {
		fmt.Println("value", recover())
	}()
	var m map[string]int
	m["x"] = 1
}

// A deferred function's own defer recover() runs when it returns, called by
// it: that stops the panic which runs the deferred function.
func deferRecoverInDeferred() {
	defer func() { fmt.Println("after inner defer recover:", recover()) }()
	defer func() {
		defer recover()
	}()
	panic("p6")
}

// Run by a newer panic's unwinding instead, it does nothing.
func deferRecoverUnwound() (r string) {
	defer func() { r = fmt.Sprint("outer caught ", recover()) }()
	defer func() {
		defer func() { fmt.Println("caught", recover()) }()
		defer recover()
		panic("p8")
	}()
	panic("p7")
}

func main() {
	deferRecoverInDeferred()
	fmt.Println(deferRecoverUnwound())
	fmt.Println(deferRecoverDirect())
	fmt.Println(deferHelper())
	fmt.Println(nestedCall())
	noPanic()
	outsideDefer()
	fmt.Println(closureInDefer())
	fmt.Println(repanic())
	recoverTwice()
	fmt.Println(deferredMethod())
	nilPanicValue()
	goexitLike()
}
