// Values in memory through type switches, comma-ok assertions, range over
// slices and array pointers, map keys and variadic parameters.
package main

import "fmt"

type Big [600]int

func main() {
	var b Big
	b[3] = 3
	var i interface{} = b
	switch v := i.(type) {
	case int:
		fmt.Println("int", v)
	case Big:
		v[3] = 4
		fmt.Println("big", v[3], b[3])
	}
	if v, ok := i.(Big); ok {
		fmt.Println("ok", v[3])
	}
	if v, ok := i.(string); !ok {
		fmt.Println("not string", v == "")
	}
	w, ok := i.([601]int)
	fmt.Println(ok, w[600])
	arr := []Big{b, b}
	for k, v := range arr {
		v[0] = k + 10
		arr[k][1] = v[0]
	}
	fmt.Println(arr[0][0], arr[1][1])
	p := &arr[1]
	for k, v := range p {
		if k == 1 {
			fmt.Println("ptr range", v)
		}
	}
	m := map[Big]string{b: "x"}
	var k2 Big
	k2[3] = 3
	for k := range m {
		fmt.Println("map key", k == k2, m[k])
	}
	fn := func(bs ...Big) int { return len(bs) + bs[len(bs)-1][3] }
	fmt.Println(fn(b, b, b))
	fmt.Println(fn(arr...))
}
