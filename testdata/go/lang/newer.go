package main

import "fmt"

// Language additions after Go 1.19: min, max, clear, range over integers,
// per-iteration loop variables.
func main() {
	fmt.Println(min(3, 1, 2), max(2.5, 1.5), min("b", "a"), max(-1, -2))
	for i := range 3 {
		fmt.Print(i)
	}
	fmt.Println()
	m := map[string]int{"a": 1, "b": 2}
	clear(m)
	s := []int{1, 2, 3}
	clear(s)
	fmt.Println(len(m), s)
	var fs []func() int
	for i := 0; i < 3; i++ {
		fs = append(fs, func() int { return i })
	}
	for _, f := range fs {
		fmt.Print(f())
	}
	fmt.Println()
}
