// Arrays and structs too large for frame slots keep Go's value semantics:
// copies, parameters, results, fields, literals, interfaces, maps,
// channels, methods, closures, defer and generics.
package main

import "fmt"

type Big [100000]int

type Rec struct {
	name string
	data [700]int
	tail int8
}

func (r Rec) Sum() int {
	r.data[0] += 1000 // changes the copy only
	s := 0
	for _, v := range r.data {
		s += v
	}
	return s + int(r.tail)
}

func (r *Rec) Bump() { r.data[1]++ }

var global Big

type Summer interface{ Sum() int }

func fill(b Big) Big {
	for i := range b {
		b[i] += i
	}
	return b
}

func mk(n int) (r Rec) {
	defer func() { r.data[699] = n * 2 }()
	r.name = fmt.Sprint("rec", n)
	r.data[n] = n
	r.tail = -3
	return r
}

func first[T any](xs ...T) T { return xs[0] }

func swap[T any](a, b T) (T, T) { return b, a }

func main() {
	var a Big
	b := a
	b[5] = 1
	fmt.Println("copy:", a[5], b[5])
	c := fill(b)
	fmt.Println("param/result:", b[7], c[7], c[99999], c[5])
	a = c
	c[0] = 42
	fmt.Println("assign:", a[0], c[0], a == c, a[1:3])

	r := mk(3)
	s := r
	s.data[3] = 30
	s.Bump()
	fmt.Println("struct:", r.name, r.data[3], s.data[3], r.data[1], s.data[1], r.data[699], r.tail)
	fmt.Println("method:", r.Sum(), r.data[0], mk(4).Sum())
	var i Summer = r
	r.data[3] = 99
	fmt.Println("iface:", i.Sum(), i.(Rec).data[3], r.data[3])
	f := r.Sum
	r.data[3] = 0
	fmt.Println("method value:", f(), f())
	g := i.Sum
	fmt.Println("iface method value:", g())

	lit := [...]Rec{{name: "x", tail: 1}, mk(5)}
	arr2 := lit
	arr2[1].data[5] = 0
	fmt.Println("literal:", lit[0].name, lit[1].data[5], arr2[1].data[5], len(lit))
	p := &Rec{name: "ptr"}
	p.data[10] = 10
	q := *p
	q.data[10] = 11
	fmt.Println("pointer:", p.data[10], q.data[10], q.name)

	m := map[string]Rec{}
	m["a"] = r
	r.name = "changed"
	e := m["a"]
	e.data[2] = 7
	fmt.Println("map value:", m["a"].name, m["a"].data[2], e.data[2], len(m))
	if v, ok := m["b"]; !ok {
		fmt.Println("missing:", v.name == "", v.data[0], ok)
	}
	for k, v := range m {
		fmt.Println("range map:", k, v.data[3])
	}
	type key [600]int
	mk2 := map[key]int{}
	var k1 key
	k1[599] = 1
	mk2[k1] = 5
	k2 := k1
	fmt.Println("map key:", mk2[k2], mk2[key{}])
	delete(mk2, k2)
	fmt.Println("deleted:", len(mk2))

	ch := make(chan Rec, 2)
	ch <- r
	r.data[4] = 44
	got := <-ch
	fmt.Println("chan:", got.data[4], r.data[4])
	ch2 := make(chan Rec)
	go func() { ch2 <- mk(6) }()
	select {
	case v := <-ch2:
		fmt.Println("select recv:", v.name, v.data[6])
	}
	done := make(chan bool)
	go func(x Rec) {
		x.data[0] = 1
		fmt.Println("go arg:", x.name, x.data[0])
		done <- true
	}(r)
	<-done
	select {
	case ch <- r:
		fmt.Println("select send:", (<-ch).data[4])
	}

	sl := []Rec{r}
	sl = append(sl, mk(7), mk(8))
	sl[0].data[0] = -1
	fmt.Println("slice:", len(sl), sl[0].data[0], r.data[0], sl[2].name, sl[2].data[8])
	cp := make([]Rec, 1)
	copy(cp, sl[1:])
	fmt.Println("copy builtin:", cp[0].name)

	counter := r
	inc := func() { counter.data[0]++ }
	inc()
	inc()
	fmt.Println("closure:", counter.data[0], r.data[0])

	func() {
		defer func(x Rec) { fmt.Println("defer arg:", x.data[0]) }(counter)
		counter.data[0] = 100
	}()

	fmt.Println("generic:", first(r, s).name, first(c)[99999])
	x, y := swap(r, s)
	fmt.Println("generic swap:", x.data[3], y.data[3])

	var any1, any2 interface{} = a, a
	fmt.Println("iface eq:", any1 == any2, r == s, r == r)
	bigs := [2]Big{}
	bigs[1][3] = 3
	bb := bigs[1]
	bb[3] = 4
	fmt.Println("nested:", bigs[1][3], bb[3])

	j := 1
	bigs[j] = c
	r.data = [700]int{5: 5}
	global = bigs[j]
	global[0] = 9
	a, bigs[0] = bigs[0], a
	fmt.Println("stores:", bigs[1][7], r.data[5], r.data[3], global[0], bigs[j][0], a[1], bigs[0][1])
	x, y = y, x
	fmt.Println("parallel:", x.data[3], y.data[3])
}
