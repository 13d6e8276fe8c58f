package main

import (
	"fmt"
	"io"
	"os"
	"strings"
)

func main() {
	dir, _ := os.MkdirTemp("", "goi-links-*")
	defer os.RemoveAll(dir)
	target := dir + "/target.txt"
	os.WriteFile(target, []byte("data"), 0600)
	fmt.Println(os.Symlink(target, dir+"/link"))
	dest, err := os.Readlink(dir + "/link")
	fmt.Println(dest == target, err)
	li, _ := os.Lstat(dir + "/link")
	fmt.Println(li.Mode()&os.ModeSymlink != 0, li.Mode().Type() == os.ModeSymlink)
	fi, _ := os.Stat(dir + "/link")
	fmt.Println(fi.Mode(), fi.Size())
	fmt.Println(os.Chmod(target, 0640))
	fi, _ = os.Stat(target)
	fmt.Println(fi.Mode())
	err = os.Symlink(target, dir+"/link")
	fmt.Println(strings.ReplaceAll(err.Error(), dir, "DIR"), os.IsExist(err))
	_, err = os.Readlink(target)
	fmt.Println(strings.ReplaceAll(err.Error(), dir, "DIR"))
	fmt.Println(os.Truncate(target, 2))
	b, _ := os.ReadFile(target)
	fmt.Println(string(b))
	d, _ := os.Open(dir)
	names, err := d.Readdirnames(-1)
	fmt.Println(names, err)
	entries, err := d.ReadDir(1)
	fmt.Println(len(entries), err)
	d.Close()
	d, _ = os.Open(dir)
	entries, err = d.ReadDir(1)
	fmt.Println(len(entries), entries[0].Name(), err)
	names, err = d.Readdirnames(0)
	fmt.Println(names, err)
	d.Close()
	e, err := os.Executable()
	fmt.Println(e != "", err, os.IsPathSeparator('/'), os.IsPathSeparator('x'))
	_ = io.EOF
}
