package main

import "fmt"

type key struct {
	a string
	b int
}

func main() {
	m := make(map[string][]int)
	m["a"] = append(m["a"], 1)
	m["a"] = append(m["a"], 2)
	m["b"] = nil
	fmt.Println(len(m), m["a"], m["b"] == nil, m["zz"])

	counts := map[rune]int{}
	for _, r := range "hello, world" {
		counts[r]++
	}
	fmt.Println(counts['l'], counts['o'], counts['z'], len(counts))

	km := map[key]float64{{"x", 1}: 1.5}
	km[key{"x", 1}] += 2
	km[key{"y", 2}] = 3
	fmt.Println(km[key{"x", 1}], len(km))

	im := map[interface{}]string{1: "int", "1": "string", 1.0: "float", [2]int{1, 2}: "array"}
	fmt.Println(im[1], im["1"], im[1.0], im[[2]int{1, 2}], len(im))

	// Deleting while ranging: every remaining key is seen once.
	big := map[int]int{}
	for i := 0; i < 100; i++ {
		big[i] = i
	}
	seen := 0
	for k := range big {
		if k%2 == 0 {
			delete(big, k+1)
		}
		seen++
	}
	fmt.Println(len(big), seen >= 50 && seen <= 100)

	sum := 0
	for k, v := range big {
		sum += k + v
	}
	fmt.Println(sum)

	var nm map[string]int
	fmt.Println(nm["x"], len(nm))
	delete(nm, "x")
	v, ok := nm["x"]
	fmt.Println(v, ok)

	nested := map[string]map[string]int{}
	if nested["a"] == nil {
		nested["a"] = map[string]int{}
	}
	nested["a"]["b"]++
	fmt.Println(nested)
}
