// Library-bound: string building and formatting.
package main

import (
	"fmt"
	"strings"
)

func main() {
	var b strings.Builder
	for i := 0; i < 300000; i++ {
		fmt.Fprintf(&b, "%d:%s,", i, "x")
	}
	s := b.String()
	parts := strings.Split(s, ",")
	fmt.Println(len(s), len(parts), strings.Count(s, "9"), strings.ToUpper(parts[12345]))
}
