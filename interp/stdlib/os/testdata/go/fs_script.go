package main

import (
	"errors"
	"fmt"
	"io/fs"
	"os"
)

func main() {
	_, err := os.Stat("/nonexistent/goi")
	fmt.Println(errors.Is(err, fs.ErrNotExist))
	var pe *fs.PathError
	fmt.Println(errors.As(err, &pe), pe.Op)
	var m fs.FileMode = os.ModeDir | 0750
	fmt.Println(m, m.IsDir(), fs.ModeDir == os.ModeDir)
	fi, _ := os.Stat("/")
	var info fs.FileInfo = fi
	fmt.Println(info.IsDir(), info.Name())
	entries, _ := os.ReadDir("/")
	var first fs.DirEntry
	if len(entries) > 0 {
		first = entries[0]
	}
	fmt.Println(first != nil)
}
