package main

type Number interface {
	~int | ~int64 | ~float64
}

func Sum[T Number](xs []T) T {
	var s T
	for _, x := range xs {
		s += x
	}
	return s
}

func Map[T, U any](xs []T, f func(T) U) []U {
	out := make([]U, 0, len(xs))
	for _, x := range xs {
		out = append(out, f(x))
	}
	return out
}

type List[T any] struct {
	head *node[T]
}

type node[T any] struct {
	v    T
	next *node[T]
}

func (l *List[T]) Push(v T) { l.head = &node[T]{v, l.head} }

func (l *List[_]) Empty() bool { return l.head == nil }

type MyInt int

func Keys[M ~map[K]V, K comparable, V any](m M) []K {
	var ks []K
	for k := range m {
		ks = append(ks, k)
	}
	return ks
}

func main() {
	var total float64 = Sum([]float64{1.5})
	_ = Sum([]int{1, 2}) + 1
	_ = Sum([]MyInt{1})
	_ = total
	_ = Sum([]string{"a"}) // ERROR "string does not satisfy Number \(string missing in ~int \| ~int64 \| ~float64\)"
	strs := Map([]int{1, 2}, func(i int) string { return "x" })
	var l List[string]
	l.Push("x")
	l.Push(1) // ERROR "cannot use 1 \(untyped int constant\) as string value in argument to l.Push"
	_ = l.Empty()
	var n int = strs // ERROR "cannot use strs \(variable of type \[\]string\) as int value in variable declaration"
	_ = n
	var ks []string = Keys(map[string]bool{})
	_ = ks
	var _ List[int, int] // ERROR "too many type arguments for type List: have 2, want 1"
	_ = Map[int, string, bool] // ERROR "got 3 type arguments but Map has 2 type parameters"
}

type Pair[K comparable, V any] struct {
	k K
	v V
}

var _ Pair // ERROR "cannot use generic type Pair\[K comparable, V any\] without instantiation"

// A recursive call passes the function's own type parameters; a partial
// instantiation with the caller's type parameter infers the rest from its
// core type.
func quick[E ~int](s []E, lo, hi int) {
	if lo < hi {
		quick(s, lo, hi-1)
	}
}

func Grow[S ~[]E, E any](s S, n int) S { return s }

func Concat[S ~[]E, E any](slices ...S) S {
	out := Grow[S](nil, 0)
	for _, s := range slices {
		out = append(out, s...)
	}
	return out
}
