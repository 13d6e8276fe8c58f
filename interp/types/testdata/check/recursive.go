// Types that need themselves to be known, at package level and in
// functions; map keys of local types checked once those types are complete;
// values too large for the address space.
package main

type A = A // ERROR "invalid recursive type A"

type B = []B // ERROR "invalid recursive type B"

type Big [1 << 50]byte // ERROR "larger than address space"

type Fine [1<<50 - 1]byte

func f() {
	type T T // ERROR "invalid recursive type: T refers to itself"
	type U = U // ERROR "invalid recursive type U"
	type K struct{ m map[K]int } // ERROR "invalid map key type K"
	type L struct{ next *L }
	_ = map[*L]int{}
}

func main() { f() }
