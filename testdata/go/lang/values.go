package main

import "fmt"

type Point struct{ X, Y int }

type Small struct {
	A int8
	B uint16
	C bool
	D int32
}

func move(p Point) Point {
	p.X += 10
	return p
}

func movePtr(p *Point) { p.Y += 10 }

func main() {
	p := Point{1, 2}
	q := move(p)
	fmt.Println(p, q)
	movePtr(&p)
	fmt.Println(p)
	r := p
	r.X = 99
	fmt.Println(p == r, p == Point{1, 12}, p != r)

	s := Small{A: -5, B: 65535, C: true, D: -100000}
	t := s
	t.A--
	t.B++
	fmt.Println(s, t, s.A, t.B)

	arr := [4]int{1, 2, 3, 4}
	brr := arr
	brr[0] = 100
	fmt.Println(arr, brr, arr == brr)
	idx := 3
	arr[idx] = 40
	fmt.Println(arr[idx], arr[:2], len(arr[1:]))

	grid := [2][3]int{{1, 2, 3}, {4, 5, 6}}
	g2 := grid
	g2[1][2] = 60
	fmt.Println(grid, g2)

	ps := []Point{{1, 1}, {2, 2}}
	ps[1].X = 20
	pp := &ps[0]
	pp.Y = 10
	fmt.Println(ps)

	m := map[Point]string{{1, 2}: "a", {3, 4}: "b"}
	fmt.Println(m[Point{1, 2}], m[Point{3, 4}], len(m))
	v, ok := m[Point{5, 6}]
	fmt.Printf("%q %v\n", v, ok)
	delete(m, Point{1, 2})
	fmt.Println(len(m))

	var ip *int
	fmt.Println(ip == nil)
	n := 5
	ip = &n
	*ip += 1
	fmt.Println(n, *ip)

	type pair struct {
		a []int
		m map[string]int
	}
	pr := pair{a: []int{1}, m: map[string]int{}}
	pr2 := pr
	pr2.a[0] = 9
	pr2.m["k"] = 1
	fmt.Println(pr.a, len(pr.m))
}
