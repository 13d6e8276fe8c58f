package p

type Number interface {
	~int | ~int64 | ~float64
}

type List[T any] struct {
	head *node[T]
}

type node[T any] struct {
	v    T
	next *node[T]
}

func (l *List[T]) Push(v T) { l.head = &node[T]{v, l.head} }

func Map[T, U any](xs []T, f func(T) U) []U {
	out := make([]U, 0, len(xs))
	for _, x := range xs {
		out = append(out, f(x))
	}
	return out
}

func Sum[N Number](xs ...N) (s N) {
	for i := range len(xs) {
		s += xs[i]
	}
	return
}

func Seq(yield func(int) bool) {
	for i := 0; i < 3; i++ {
		if !yield(i) {
			return
		}
	}
}

var _ = Map[int, string]
var _ = Sum(1, 2, 3)

func use() {
	for x := range Seq {
		_ = x
	}
	type P[T any] = []T
	var m = map[[2]int]struct{ a, b string }{{1, 2}: {"x", `y`}}
	_ = m
}
