// An instantiation cycle (Go: "instantiation cycle"): the compiler once
// instantiated f[[]...[]int] without end, before any deadline applied; it
// now refuses the program after a bounded number of instances.
package main

func f[T any](x T) { f[[]T](nil) }

func main() { f(1) }
