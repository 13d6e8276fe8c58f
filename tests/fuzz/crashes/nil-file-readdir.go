// A directory that failed to open, read anyway: a nil *os.File.
package main

import (
	"fmt"
	"os"
)

func main() {
	f, _ := os.Open("/no/such/dir")
	_, err := f.ReadDir(2)
	fmt.Println(err, f.Close())
}
