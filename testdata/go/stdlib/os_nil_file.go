// Methods on a nil *os.File fail with ErrInvalid (Fd gives ^uintptr(0))
// instead of touching the file.
package main

import (
	"errors"
	"fmt"
	"io/fs"
	"os"
)

func main() {
	var f *os.File
	_, err := f.Read(make([]byte, 3))
	fmt.Println(err, errors.Is(err, fs.ErrInvalid), err == os.ErrInvalid)
	_, err = f.Write([]byte("x"))
	fmt.Println(err)
	_, err = f.WriteString("x")
	fmt.Println(err)
	_, err = f.Seek(0, 0)
	fmt.Println(err)
	fmt.Println(f.Close(), f.Sync(), f.Truncate(0), f.Chmod(0o644))
	_, err = f.ReadDir(1)
	fmt.Println(err)
	_, err = f.Readdirnames(-1)
	fmt.Println(err)
	_, err = f.Readdir(1)
	fmt.Println(err)
	_, err = f.Stat()
	fmt.Println(err)
	fmt.Println(f.Fd() == ^uintptr(0))
	// The usual slip: the error of Open not checked.
	g, _ := os.Open("/no/such/dir")
	_, err = g.ReadDir(2)
	fmt.Println(err)
}
