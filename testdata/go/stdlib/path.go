package main

import (
	"fmt"
	"path"
)

func main() {
	for _, p := range []string{"", "a/c", "a//c", "a/c/.", "a/c/b/..", "/../a/c", "/../a/b/../././/c", "../../x", "/", "a/../..", "abc/def/", "x/.hidden", "archive.tar.gz"} {
		dir, file := path.Split(p)
		fmt.Printf("%q: Clean=%q Base=%q Dir=%q Ext=%q Split=%q,%q Abs=%v\n", p, path.Clean(p), path.Base(p), path.Dir(p), path.Ext(p), dir, file, path.IsAbs(p))
	}
	fmt.Println(path.Join("a", "b", "../c"), path.Join("", ""), path.Join("/", "x/"), path.Join("a", "", "b"))
	for _, c := range [][2]string{{"abc", "abc"}, {"*", "abc"}, {"*c", "abc"}, {"a*/b", "abc/b"}, {"a*", "ab/c"}, {"a?c", "abc"}, {"[a-c]*", "beta"}, {"[^a-c]*", "beta"}, {"\\*", "*"}, {"a[", "a"}, {"[]a]", "]"}, {"*x", "xxx"}} {
		ok, err := path.Match(c[0], c[1])
		fmt.Printf("Match(%q, %q) = %v %v\n", c[0], c[1], ok, err)
	}
}
