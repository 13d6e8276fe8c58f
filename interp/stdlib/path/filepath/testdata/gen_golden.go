// Prints the expected results of the filepath cores' tests, tab separated:
//
//	go run gen_golden.go > golden.txt
package main

import (
	"fmt"
	"path/filepath"
	"strings"
)

func main() {
	paths := []string{"", ".", "..", "/", "//", "a", "a/", "/a", "a/b", "a/b/", "a//b", "a/./b", "a/../b", "../a",
		"/../a", "a/b/../../..", "/a/b/c.txt", "x.tar.gz", ".hidden", "a/.b", "a.b/c", "/a/../../b/./c/", "abc/def/..",
		"日本/語.go"}
	for _, p := range paths {
		d, f := filepath.Split(p)
		fmt.Printf("path\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%v\n", p, filepath.Clean(p), filepath.Base(p), filepath.Dir(p),
			filepath.Ext(p), d, f, filepath.IsAbs(p))
	}
	joins := [][]string{{}, {""}, {"", ""}, {"a"}, {"a", "b"}, {"a", ""}, {"", "b"}, {"a", "", "b"}, {"/", "a"},
		{"a/", "/b"}, {"a", "../b"}, {"/a", "..", ".."}, {"", "/x"}}
	for _, j := range joins {
		fmt.Printf("join\t%s\t%s\n", strings.Join(j, "|"), filepath.Join(j...))
	}
	rels := [][2]string{{"a/b", "a/b"}, {"a/b", "a/b/c"}, {"a/b/c", "a/b"}, {"/a", "/b/c"}, {"a", "/b"},
		{"/a", "b"}, {"a/b", "../c"}, {".", "a/b"}, {"a/b", "."}, {"../a", "b"}, {"/", "/a/b"}, {"a/b/c", "a/x/y"},
		{"/a/b", "/a/bc"}, {"", "a"}}
	for _, r := range rels {
		s, err := filepath.Rel(r[0], r[1])
		fmt.Printf("rel\t%s\t%s\t%s\t%v\n", r[0], r[1], s, err)
	}
	matches := [][2]string{{"abc", "abc"}, {"*", "abc"}, {"*c", "abc"}, {"a*", "a"}, {"a*/b", "abc/b"},
		{"a*/b", "a/c/b"}, {"a*b*c*d*e*/f", "axbxcxdxe/f"}, {"a*b*c*d*e*/f", "axbxcxdxexxx/f"},
		{"a*b*c*d*e*/f", "axbxcxdxe/xxx/f"}, {"a*b?c*x", "abxbbxdbxebxczzx"}, {"a*b?c*x", "abxbbxdbxebxczzy"},
		{"ab[c]", "abc"}, {"ab[b-d]", "abc"}, {"ab[e-g]", "abc"}, {"ab[^c]", "abc"}, {"ab[^b-d]", "abc"},
		{"ab[^e-g]", "abc"}, {"a\\*b", "a*b"}, {"a\\*b", "ab"}, {"a?b", "a☺b"}, {"a[^a]b", "a☺b"}, {"a???b", "a☺b"},
		{"a[^a][^a][^a]b", "a☺b"}, {"[a-ζ]*", "α"}, {"*[a-ζ]", "A"}, {"a?b", "a/b"}, {"a*b", "a/b"}, {"[\\]a]", "]"},
		{"[\\-]", "-"}, {"[x\\-]", "x"}, {"[x\\-]", "-"}, {"[x\\-]", "z"}, {"[\\-x]", "x"}, {"[\\-x]", "-"},
		{"[\\-x]", "a"}, {"[]a]", "]"}, {"[-]", "-"}, {"[x-]", "x"}, {"[x-]", "-"}, {"[x-]", "z"}, {"[-x]", "x"},
		{"[-x]", "-"}, {"[-x]", "a"}, {"\\", "a"}, {"[a-b-c]", "a"}, {"[", "a"}, {"[^", "a"}, {"[^bc", "a"},
		{"a[", "a"}, {"a[", "ab"}, {"a[", "x"}, {"a/b[", "x"}, {"*x", "xxx"}, {"", ""}, {"", "a"}, {"[a]", "a"}, {"a]", "a]"}}
	for _, m := range matches {
		ok, err := filepath.Match(m[0], m[1])
		fmt.Printf("match\t%s\t%s\t%v\t%v\n", m[0], m[1], ok, err)
	}
	for _, l := range []string{"", "a", "a:b", ":", "a::b:"} {
		fmt.Printf("list\t%s\t%q\n", l, filepath.SplitList(l))
	}
}
