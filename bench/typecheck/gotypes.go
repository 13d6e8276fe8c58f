// The reference for the type-checking benchmark: type-checks the packages
// named on the command line, and everything they import, from source with
// Go's own go/types, and prints the seconds taken.
package main

import (
	"fmt"
	"go/importer"
	"go/token"
	"os"
	"time"
)

func main() {
	start := time.Now()
	fset := token.NewFileSet()
	imp := importer.ForCompiler(fset, "source", nil)
	for _, path := range os.Args[1:] {
		if _, err := imp.Import(path); err != nil {
			fmt.Fprintln(os.Stderr, err)
			os.Exit(1)
		}
	}
	fmt.Printf("go/types: %d packages and their imports in %.3f s\n", len(os.Args)-1, time.Since(start).Seconds())
}
