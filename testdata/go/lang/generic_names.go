// Go's names of generic instances and of methods of generic types
// (main.F[...], main.(*List[...]).Push) in runtime.FuncForPC.
package main

import (
	"fmt"
	"runtime"
)

func name() string {
	pc, _, _, _ := runtime.Caller(1)
	return runtime.FuncForPC(pc).Name()
}

type List[T any] struct{ v T }

func (l *List[T]) Push() string { return name() }
func (l List[T]) Get() string   { return name() }

func F[T any, U comparable](x T) string {
	return func() string { return name() }() + " " + name()
}

func main() {
	fmt.Println(F[int, string](1))
	fmt.Println(F[[]int, bool](nil))
	l := &List[float64]{}
	fmt.Println(l.Push(), l.Get())
}
