// Library-bound: map inserts and lookups.
package main

import "fmt"

func main() {
	m := make(map[int]int)
	for i := 0; i < 1000000; i++ {
		m[i*7] = i
	}
	hits := 0
	for i := 0; i < 2000000; i++ {
		if _, ok := m[i]; ok {
			hits++
		}
	}
	s := make(map[string]int)
	for i := 0; i < 200000; i++ {
		s[fmt.Sprint("key", i%50000)]++
	}
	fmt.Println(len(m), hits, len(s), s["key7"])
}
