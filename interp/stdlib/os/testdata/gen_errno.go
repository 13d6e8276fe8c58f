// Prints errno.def: Go's text for each Linux errno (syscall.Errno.Error).
//
//	go run gen_errno.go > ../errno.def
package main

import (
	"fmt"
	"strings"
	"syscall"
)

func main() {
	fmt.Println("// Go's syscall.Errno texts on linux/amd64, made by testdata/gen_errno.go.")
	fmt.Println("// GOI_ERRNO(number, text)")
	for i := 1; i < 134; i++ {
		s := syscall.Errno(i).Error()
		if strings.HasPrefix(s, "errno ") {
			continue
		}
		fmt.Printf("GOI_ERRNO(%d, %q)\n", i, s)
	}
}
