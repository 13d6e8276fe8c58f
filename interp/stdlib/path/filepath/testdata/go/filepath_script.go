package main

import (
	"errors"
	"fmt"
	"os"
	"path/filepath"
	"strings"
)

func main() {
	fmt.Println(filepath.Join("a", "b/../c", "/d"), filepath.Clean("/../x//y/."), filepath.Base("/a/b.go"), filepath.Ext("x.tar.gz"))
	d, f := filepath.Split("/usr/lib/x.so")
	fmt.Println(d, f, filepath.Dir("/usr/lib/x.so"), filepath.IsAbs("a/b"))
	r, err := filepath.Rel("/a/b", "/a/c/d")
	fmt.Println(r, err)
	_, err = filepath.Rel("a", "/b")
	fmt.Println(err)
	m, err := filepath.Match("*.go", "main.go")
	fmt.Println(m, err)
	_, err = filepath.Match("[", "x")
	fmt.Println(err, err == filepath.ErrBadPattern)
	abs, _ := filepath.Abs("x/../y")
	fmt.Println(strings.HasSuffix(abs, "/y"), filepath.IsAbs(abs))

	root, _ := os.MkdirTemp("", "goi-walk-*")
	defer os.RemoveAll(root)
	for _, p := range []string{"b/x.go", "a/y.txt", "a/z/w.go", "c.go", "skip/no.go"} {
		full := filepath.Join(root, p)
		os.MkdirAll(filepath.Dir(full), 0755)
		os.WriteFile(full, []byte(p), 0644)
	}
	rel := func(p string) string {
		r, _ := filepath.Rel(root, p)
		return r
	}
	err = filepath.Walk(root, func(path string, info os.FileInfo, err error) error {
		if err != nil {
			return err
		}
		if info.IsDir() && info.Name() == "skip" {
			return filepath.SkipDir
		}
		fmt.Println("walk", rel(path), info.IsDir(), info.Size() > 0)
		return nil
	})
	fmt.Println("walk done", err)
	err = filepath.WalkDir(root, func(path string, d os.DirEntry, err error) error {
		if d.Name() == "z" {
			return filepath.SkipDir
		}
		fmt.Println("walkdir", rel(path), d.IsDir(), d.Type().IsDir())
		return nil
	})
	fmt.Println("walkdir done", err)
	stop := errors.New("stop")
	err = filepath.WalkDir(root, func(path string, d os.DirEntry, err error) error {
		if strings.HasSuffix(path, ".go") {
			return stop
		}
		return nil
	})
	fmt.Println(err == stop)
	err = filepath.Walk(filepath.Join(root, "missing"), func(path string, info os.FileInfo, err error) error {
		fmt.Println("missing", info == nil, os.IsNotExist(err))
		return err
	})
	fmt.Println(os.IsNotExist(err))
	g, err := filepath.Glob(filepath.Join(root, "*", "*.go"))
	for _, p := range g {
		fmt.Println("glob", rel(p))
	}
	fmt.Println(err)
}
