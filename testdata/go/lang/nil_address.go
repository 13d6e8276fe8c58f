// Taking the address through a nil pointer panics; very large values go
// into interfaces straight from memory.
package main

import "fmt"

type Small struct{ i, j int }

type Big struct {
	i int
	x [64 << 10]int
	l []byte
}

var (
	intp   *int
	smallp *Small
	arrp   *[10]int
	bigp   *Big
	V      any
)

func use(x any) { V = x }

func try(name string, f func()) {
	defer func() { fmt.Println(name, "panics:", recover() != nil) }()
	f()
}

func main() {
	try("&*intp", func() { fmt.Println(&*intp) })
	try("&smallp.i", func() { fmt.Println(&smallp.i) })
	try("&smallp.j", func() { fmt.Println(&smallp.j) })
	try("&arrp[0]", func() { fmt.Println(&arrp[0]) })
	try("use(*bigp)", func() { use(*bigp) })
	try("append overflow", func() {
		n := int(^uint(0) >> 1)
		a := make([]struct{}, n)
		_ = append(a, a...)
	})
	b := &Big{i: 3}
	b.x[100] = 42
	b.l = []byte("kept")
	use(*b)
	b.x[100] = 0
	fmt.Println(fmt.Sprintf("%T", V))
	var s Small
	p := &s
	fmt.Println(&*p == p, &p.i == &s.i)
}
