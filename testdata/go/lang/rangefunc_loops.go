// Range over functions (loops); needs Go 1.23, so the expected output
// was written from the language's rules and checked by hand.
package main

import "fmt"

func count(n int) func(func(int) bool) {
	return func(yield func(int) bool) {
		for i := 0; i < n; i++ {
			if !yield(i) {
				return
			}
		}
	}
}

func pairs(yield func(string, int) bool) {
	_ = yield("a", 1) && yield("b", 2) && yield("c", 3)
}

func find(n int) (int, string) {
	for x := range count(10) {
		if x == n {
			return x * 10, "found"
		}
	}
	return -1, "none"
}

func main() {
	sum := 0
	for x := range count(5) {
		sum += x
	}
	fmt.Println(sum)
	for k, v := range pairs {
		if k == "b" {
			continue
		}
		fmt.Println(k, v)
	}
	fmt.Println(find(3))
	fmt.Println(find(30))
outer:
	for i := range count(3) {
		for j := range count(3) {
			if j == 2 {
				continue outer
			}
			if i == 2 {
				break outer
			}
			fmt.Println(i, j)
		}
	}
	for range count(2) {
		fmt.Println("tick")
	}
}
