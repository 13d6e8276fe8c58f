package main

import (
	"errors"
	"fmt"
	"io/fs"
	"os"
)

func main() {
	_, err := os.Open("/nonexistent")
	fmt.Printf("%T %v\n", err, err)
	var pe *os.PathError
	fmt.Println(errors.As(err, &pe), pe.Op)
	var fpe *fs.PathError = pe
	fmt.Println(fpe.Path, errors.Is(err, fs.ErrNotExist))
	fi, _ := os.Stat("/etc")
	fmt.Printf("%T %T %v\n", fi.Mode(), os.FileMode(0644), os.FileMode(0644))
	var m fs.FileMode = fi.Mode()
	fmt.Println(m.IsDir())
	es, _ := os.ReadDir("/etc/ssl")
	var d fs.DirEntry = es[0]
	fmt.Println(d.Name() != "")
}
