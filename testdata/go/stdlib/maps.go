package main

import (
	"fmt"
	"maps"
	"slices"
	"strings"
)

func main() {
	m := map[string]int{"one": 1, "two": 2, "three": 3}
	keys := slices.Sorted(maps.Keys(m))
	fmt.Println(keys, len(keys))
	vals := slices.Sorted(maps.Values(m))
	fmt.Println(vals)
	c := maps.Clone(m)
	c["four"] = 4
	fmt.Println(len(m), len(c), maps.Equal(m, c))
	maps.DeleteFunc(c, func(k string, v int) bool { return v%2 == 0 })
	fmt.Println(slices.Sorted(maps.Keys(c)))
	maps.Copy(c, map[string]int{"ten": 10})
	fmt.Println(c["ten"], maps.EqualFunc(m, map[string]string{"one": "1", "two": "22", "three": "333"},
		func(v int, s string) bool { return len(s) == v }))
	inv := maps.Collect(func(yield func(int, string) bool) {
		for k, v := range m {
			if !yield(v, strings.ToUpper(k)) {
				return
			}
		}
	})
	fmt.Println(inv[1], inv[2], inv[3])
	var nilMap map[string]int
	fmt.Println(maps.Clone(nilMap) == nil)
}
