// The reference for the parser benchmark: parses the files named on
// standard input (one path a line) with Go's own go/parser and prints the
// bytes parsed and the seconds taken.
package main

import (
	"bufio"
	"fmt"
	"go/parser"
	"go/token"
	"os"
	"time"
)

func main() {
	var files []string
	sc := bufio.NewScanner(os.Stdin)
	for sc.Scan() {
		files = append(files, sc.Text())
	}
	var srcs [][]byte
	total := 0
	for _, f := range files {
		b, err := os.ReadFile(f)
		if err != nil {
			panic(err)
		}
		srcs = append(srcs, b)
		total += len(b)
	}
	start := time.Now()
	fset := token.NewFileSet()
	for i, b := range srcs {
		if _, err := parser.ParseFile(fset, files[i], b, parser.ParseComments); err != nil {
			fmt.Fprintln(os.Stderr, err)
		}
	}
	secs := time.Since(start).Seconds()
	fmt.Printf("%d bytes in %.3f s: %.1f MB/s\n", total, secs, float64(total)/secs/1e6)
}
