package main

import "os" // ERROR "\"os\" imported and not used"

type T struct{ X int }

func (t *T) M() {}

type I interface{ M() }

func f(a, b int) int { return a }
func g() (int, int)  { return 1, 2 }

func main() {
	var a int8 = 300 // ERROR "cannot use 300 \(untyped int constant\) as int8 value in variable declaration \(overflows\)"
	var b int = "x"  // ERROR "cannot use \"x\" \(untyped string constant\) as int value in variable declaration"
	c := 1
	var d float64 = 1e1000 // ERROR "cannot use 1e1000 \(untyped float constant 1e\+1000\) as float64 value in variable declaration \(overflows\)"
	e := 1 / 0             // ERROR "invalid operation: division by zero"
	var s string
	_ = s + 1    // ERROR "invalid operation: s \+ 1 \(mismatched types string and untyped int\)"
	_ = a + b    // ERROR "invalid operation: a \+ b \(mismatched types int8 and int\)"
	_ = !c       // ERROR "invalid operation: operator ! not defined on c \(variable of type int\)"
	f(1)         // ERROR "not enough arguments in call to f\n\thave \(number\)\n\twant \(int, int\)"
	f(1, 2, 3)   // ERROR "too many arguments in call to f"
	x, y := g(), 1 // ERROR "multiple-value g\(\) \(value of type \(int, int\)\) in single-value context"
	var t T
	_ = t.Y // ERROR "t.Y undefined \(type T has no field or method Y\)"
	var i I = t // ERROR "cannot use t \(variable of type T\) as I value in variable declaration: T does not implement I \(method M has pointer receiver\)"
	_ = i
	_ = int8(300) // ERROR "constant 300 overflows int8"
	const k int8 = 100
	_ = k * 3       // ERROR "k \* 3 \(constant 300 of type int8\) overflows int8"
	undefinedName() // ERROR "undefined: undefinedName"
	if c {          // ERROR "non-boolean condition in if statement"
	}
	c + 1 // ERROR "c \+ 1 \(value of type int\) is not used"
	for {
		break
	}
	continue // ERROR "continue is not in a loop"
	_ = x
	_ = y
	var u uint = -1 // ERROR "cannot use -1 \(untyped int constant\) as uint value in variable declaration \(overflows\)"
	_ = u
	_ = d
	_ = e
	var z int // ERROR "declared and not used: z"
}

func h() int {
	for {
		break
	}
} // ERROR "missing return"
