// Hangs: the checker accepts an instantiation cycle (Go: "instantiation
// cycle") and the compiler instantiates f[[]...[]int] without end, before
// any deadline applies. For the compiler's owner.
package main

func f[T any](x T) { f[[]T](nil) }

func main() { f(1) }
