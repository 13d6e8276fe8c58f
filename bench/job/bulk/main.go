// 100,000 state entries and 100,000 printed lines.
package main

import (
	"fmt"

	"corvane/state"
)

func main() {
	for i := 0; i < 100000; i++ {
		state.Set(fmt.Sprintf("key%d", i), i)
		fmt.Println("line", i)
	}
}
