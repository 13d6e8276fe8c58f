package main

var x = y // ERROR "initialization cycle for x\n\tx refers to y\n\ty refers to x"
var y = x

var a = f() // ERROR "initialization cycle for a\n\ta refers to f\n\tf refers to a"

func f() int { return a }

type T [2]T // ERROR "invalid recursive type: T refers to itself"

type A B // ERROR "invalid recursive type A\n\tA refers to B\n\tB refers to A"
type B A

type S struct{ next *S }

type U int

func (U) M()  {}
func (*U) M() {} // ERROR "method U.M already declared at decls.go:19:10"

type V struct{ M int }

func (V) M() {} // ERROR "field and method with the same name M"

func (int) N() {} // ERROR "cannot define new methods on non-local type int"

func g() {} // the other declaration

func g() {} // ERROR "g redeclared in this block\n\tdecls.go:28:6: other declaration of g"

const c = 1 << 10
const big = c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c * c // ERROR "constant multiplication overflow"

var _ = big

func main() {
	x := 1
	x := 2 // ERROR "no new variables on left side of :="
	_ = x
	var i interface{ M() } = 1 // ERROR "cannot use 1 \(constant of type int\) as interface\{M\(\)\} value in variable declaration: int does not implement interface\{M\(\)\} \(missing method M\)"
	_ = i
	s := []int{1}
	_ = s == nil
	var m map[[]int]bool // ERROR "invalid map key type \[\]int"
	_ = m
	var p *S
	_ = p.next.next
	var q struct{ a, b int }
	q.c = 1 // ERROR "q.c undefined \(type struct\{a int; b int\} has no field or method c\)"
	_ = [3]int{1, 2, 3, 4} // ERROR "index 3 is out of bounds"
	_ = map[string]int{"a": 1, "a": 2} // ERROR "duplicate key \"a\" in map literal"
	switch 1 {
	case 1, 1: // ERROR "duplicate case 1 in expression switch"
	}
	var f float64 = 1 << s[0] // ERROR "invalid operation: shifted operand 1 \(type float64\) must be integer"
	_ = f
}

func external(n int) int // ERROR "missing function body"
