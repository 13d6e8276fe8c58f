package main

import (
	"fmt"
	"os"
	"path/filepath"
	"time"
)

func main() {
	dir, err := os.MkdirTemp("", "osmeta")
	if err != nil {
		panic(err)
	}
	defer os.RemoveAll(dir)
	for _, n := range []string{"a", "b", "c"} {
		os.WriteFile(filepath.Join(dir, n), []byte(n+n), 0o644)
	}
	os.Mkdir(filepath.Join(dir, "sub"), 0o755)

	// Readdir in chunks, then io.EOF.
	f, _ := os.Open(dir)
	var names []string
	for {
		infos, err := f.Readdir(2)
		for _, fi := range infos {
			names = append(names, fmt.Sprintf("%s:%d:%v", fi.Name(), fi.Size(), fi.IsDir()))
		}
		if err != nil {
			fmt.Println("end:", err)
			break
		}
	}
	f.Close()
	for i := 1; i < len(names); i++ {
		for j := i; j > 0 && names[j] < names[j-1]; j-- {
			names[j], names[j-1] = names[j-1], names[j]
		}
	}
	fmt.Println(names)

	// Chtimes sets the modification time; the zero time keeps it.
	p := filepath.Join(dir, "a")
	when := time.Date(2020, 5, 17, 10, 30, 0, 250000000, time.UTC)
	fmt.Println(os.Chtimes(p, when, when))
	fi, _ := os.Stat(p)
	fmt.Println(fi.ModTime().UTC())
	fmt.Println(os.Chtimes(filepath.Join(dir, "missing"), when, when) != nil)

	// Chown to the current owner works; a missing file fails with a PathError.
	fmt.Println(os.Chown(p, os.Getuid(), os.Getgid()))
	err = os.Lchown(filepath.Join(dir, "missing"), 0, 0)
	_, isPath := err.(*os.PathError)
	fmt.Println(isPath, os.IsNotExist(err))

	// SameFile: a path and a link to it, two different files.
	os.Symlink(p, filepath.Join(dir, "link"))
	a, _ := os.Stat(p)
	l, _ := os.Stat(filepath.Join(dir, "link"))
	ll, _ := os.Lstat(filepath.Join(dir, "link"))
	b, _ := os.Stat(filepath.Join(dir, "b"))
	fmt.Println(os.SameFile(a, l), os.SameFile(a, ll), os.SameFile(a, b))
}
