package p

import 42

func f() {
	g(1,
		2
	x := []int{1, 2
	}
	if x := 1 {
	}
	for i := 0; i < 3; j := 1 {
	}
	'ab' "unterminated
	0x1.0 0b12 1__2 @ `
}

x := 1

func (a, b T) m[P any]() {}
type I interface { M[T any]() ; ~int | }
var = [
