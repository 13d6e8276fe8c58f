package main

// Generic types that mention ever larger instances of themselves must not
// make the checker loop.
type T[P any] struct{ f T[T[P]] } // ERROR "invalid recursive type: T refers to itself"

type U[P any] struct{ f *U[U[P]] }

type E[P any] struct{ *E[E[P]] }

type I interface{ M() }

func F[P any](x P) { F[[]P](nil) }

func main() {
	var u U[int]
	_ = u.f.f.f
	var e E[int]
	_ = e.missing // ERROR "e.missing undefined \(type E\[int\] has no field or method missing\)"
	var _ I = e   // ERROR "E\[int\] does not implement I \(missing method M\)"
}
