// Range over functions: gotos and labels inside the body, plain loops and
// switches in it, labelled continue and break of the range loop from
// within them. Needs Go 1.23; expected output checked by hand.
package main

import (
	"fmt"
	"slices"
)

func main() {
	vals := slices.Values([]int{1, 2, 3, 4})
outer:
	for v := range vals {
		i := 0
	again:
		i++
		if i < v {
			goto again
		}
		for j := 0; j < 10; j++ {
			if j == 1 {
				continue
			}
			if j == 3 {
				break
			}
			if v == 3 {
				continue outer
			}
			if v == 4 {
				break outer
			}
			fmt.Println("v", v, "i", i, "j", j)
		}
		switch v {
		case 2:
			fmt.Println("two")
			break
		}
	}
	fmt.Println("end")
}
