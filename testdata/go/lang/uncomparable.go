// Comparing and hashing interfaces whose dynamic types are not comparable.
package main

import "fmt"

type S struct {
	A int
	M map[string]int
}

type P struct {
	X any
	Y any
}

func try(name string, f func() bool) {
	defer func() {
		if r := recover(); r != nil {
			fmt.Println(name, "panic:", r)
		}
	}()
	fmt.Println(name, f())
}

func main() {
	m := map[string]int{}
	var a, b any = m, m
	try("map ==", func() bool { return a == b })
	try("map !=", func() bool { return a != b })
	var f1, f2 any = main, main
	try("func ==", func() bool { return f1 == f2 })
	var s1, s2 any = []int{1}, []int{1}
	try("slice ==", func() bool { return s1 == s2 })
	var x1, x2 any = S{1, nil}, S{1, nil}
	try("struct ==", func() bool { return x1 == x2 })
	var y1, y2 any = S{1, nil}, S{2, nil}
	try("struct differ first", func() bool { return y1 == y2 })
	try("mixed types", func() bool { return a == s1 })
	try("vs int", func() bool { return a == any(1) })
	try("switch", func() bool {
		switch a {
		case 1:
			return false
		case b:
			return true
		}
		return false
	})
	try("map key", func() bool {
		mm := map[any]int{}
		mm[a] = 1
		return true
	})
	try("map lookup", func() bool {
		mm := map[any]int{}
		_, ok := mm[s1]
		return ok
	})
	try("array", func() bool {
		var q1, q2 any = [2]any{1, []int{}}, [2]any{2, []int{}}
		return q1 == q2
	})
	try("array same first", func() bool {
		var q1, q2 any = [2]any{1, []int{}}, [2]any{1, []int{}}
		return q1 == q2
	})
	try("struct of ifaces", func() bool {
		p1, p2 := P{1, []int{}}, P{2, []int{}}
		return p1 == p2
	})
	try("struct of ifaces same", func() bool {
		p1, p2 := P{1, []int{}}, P{1, []int{}}
		return p1 == p2
	})
	try("struct of ifaces as any", func() bool {
		var p1, p2 any = P{1, map[int]int{}}, P{1, map[int]int{}}
		return p1 == p2
	})
	try("nil vs map", func() bool {
		var n any
		return n == a
	})
	try("ptr", func() bool { var e1, e2 error; return e1 == e2 })
	try("chan key", func() bool {
		mm := map[any]int{}
		mm[[1]any{func() {}}] = 1
		return true
	})
}
