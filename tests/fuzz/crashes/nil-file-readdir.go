// *os.File.ReadDir(n) pages through one listing: entries made or removed
// while paging neither repeat nor make others go missing.
package main

import (
	"fmt"
	"io"
	"os"
	"path/filepath"
	"sort"
)

func main() {
	dir, _ := os.MkdirTemp("", "rd")
	defer os.RemoveAll(dir)
	for i := 0; i < 7; i++ {
		os.WriteFile(filepath.Join(dir, fmt.Sprintf("f%d", i)), nil, 0o644)
	}
	f, _ := os.Open(dir)
	var names []string
	for {
		es, err := f.ReadDir(2)
		for _, e := range es {
			names = append(names, e.Name())
		}
		// A file made while paging is not seen twice, nor are others lost.
		if len(names) == 2 {
			os.WriteFile(filepath.Join(dir, "new"), nil, 0o644)
			os.Remove(filepath.Join(dir, "f6"))
		}
		if err == io.EOF {
			break
		}
		if err != nil {
			fmt.Println(err)
			break
		}
	}
	seen := map[string]int{}
	for _, n := range names {
		seen[n]++
	}
	dups := 0
	for _, c := range seen {
		if c > 1 {
			dups++
		}
	}
	fmt.Println(len(names) >= 6, dups)
	sort.Strings(names)
	rest, err := f.ReadDir(-1)
	fmt.Println(len(rest), err)
	f.Close()
}
