// filepath.WalkDir stops descending on fs.SkipDir (the same value as
// filepath.SkipDir), and fs.Glob's bad-pattern error is path.ErrBadPattern.
package main

import (
	"errors"
	"fmt"
	"io/fs"
	"os"
	"path"
	"path/filepath"
)

func main() {
	dir, _ := os.MkdirTemp("", "skip")
	defer os.RemoveAll(dir)
	os.MkdirAll(filepath.Join(dir, "a", "deep"), 0o755)
	os.MkdirAll(filepath.Join(dir, "b"), 0o755)
	os.WriteFile(filepath.Join(dir, "a", "deep", "x.txt"), nil, 0o644)
	os.WriteFile(filepath.Join(dir, "b", "y.txt"), nil, 0o644)
	err := filepath.WalkDir(dir, func(p string, d fs.DirEntry, err error) error {
		rel, _ := filepath.Rel(dir, p)
		fmt.Println("visit", rel)
		if d.IsDir() && d.Name() == "a" {
			return fs.SkipDir
		}
		return nil
	})
	fmt.Println("err", err, filepath.SkipDir == fs.SkipDir)
	_, err = fs.Glob(os.DirFS(dir), "[")
	fmt.Println(errors.Is(err, path.ErrBadPattern), err)
	_, err = path.Match("[", "x")
	fmt.Println(err == path.ErrBadPattern, filepath.ErrBadPattern == path.ErrBadPattern)
}
