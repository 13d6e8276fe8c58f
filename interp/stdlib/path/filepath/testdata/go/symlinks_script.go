package main

import (
	"fmt"
	"os"
	"path/filepath"
	"strings"
)

func main() {
	base, _ := os.MkdirTemp("", "goi-eval-*")
	defer os.RemoveAll(base)
	base, _ = filepath.EvalSymlinks(base)
	os.MkdirAll(filepath.Join(base, "real", "dir"), 0755)
	os.WriteFile(filepath.Join(base, "real", "dir", "file"), []byte("x"), 0644)
	os.Symlink("real", filepath.Join(base, "link1"))
	os.Symlink(filepath.Join(base, "real", "dir"), filepath.Join(base, "abs"))
	os.Symlink("loop2", filepath.Join(base, "loop1"))
	os.Symlink("loop1", filepath.Join(base, "loop2"))
	os.Symlink("dir/file", filepath.Join(base, "real", "f"))
	os.Symlink("../link1/dir", filepath.Join(base, "real", "up"))
	wd, _ := os.Getwd()
	os.Chdir(base)
	defer os.Chdir(wd)
	show := func(p string) {
		r, err := filepath.EvalSymlinks(p)
		msg := "<nil>"
		if err != nil {
			msg = strings.ReplaceAll(err.Error(), base, "BASE")
		}
		name := filepath.Base(base)
		hide := func(s string) string { return strings.ReplaceAll(strings.ReplaceAll(s, base, "BASE"), name, "NAME") }
		fmt.Printf("%s -> %q %s\n", hide(p), hide(r), hide(msg))
	}
	for _, p := range []string{"link1/dir/file", "link1/../real", "abs/file", "real/f", "real/up/file", "./link1//dir/",
		"loop1", "missing/x", "real/dir/file/x", filepath.Join(base, "link1", "dir"), "..", "real/..", "../" + filepath.Base(base) + "/link1"} {
		show(p)
	}
}
