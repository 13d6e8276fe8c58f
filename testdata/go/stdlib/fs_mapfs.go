// testing/fstest's MapFS: files and implied directories, the optional
// interfaces through io/fs's functions, reading, seeking and listing open
// files, Sub and WalkDir over it, and text/template's ParseFS.
package main

import (
	"errors"
	"fmt"
	"io"
	"io/fs"
	"os"
	"strings"
	"testing/fstest"
	"text/template"
	"time"
)

func main() {
	mt := time.Date(2022, 8, 1, 12, 0, 0, 0, time.UTC)
	m := fstest.MapFS{
		"hello.txt":           {Data: []byte("hello, world\n"), Mode: 0o644, ModTime: mt},
		"dir/a.txt":           {Data: []byte("A")},
		"dir/b.txt":           {Data: []byte("BB"), Sys: 42},
		"dir/sub/c.txt":       {Data: []byte("CCC")},
		"explicit":            {Mode: fs.ModeDir | 0o700},
		"other/x/y/z.tmpl":    {Data: []byte(`z={{.}}`)},
		"other/page.tmpl":     {Data: []byte(`page:{{template "z.tmpl" .}}`)},
		"dir/sub/deeper/d.md": {Data: []byte("# d")},
	}
	fmt.Printf("%T\n", m)
	var fsys fs.FS = m
	_, a := fsys.(fs.StatFS)
	_, b := fsys.(fs.ReadFileFS)
	_, c := fsys.(fs.ReadDirFS)
	_, d := fsys.(fs.GlobFS)
	_, e := fsys.(fs.SubFS)
	fmt.Println(a, b, c, d, e)

	f, err := m.Open("hello.txt")
	fmt.Printf("%T %v\n", f, err)
	fi, _ := f.Stat()
	fmt.Printf("%T %s %d %v %v %v %v\n", fi, fi.Name(), fi.Size(), fi.Mode(), fi.ModTime(), fi.IsDir(), fi.Sys())
	buf := make([]byte, 5)
	n, err := f.Read(buf)
	fmt.Printf("%d %q %v\n", n, buf[:n], err)
	sk := f.(io.Seeker)
	for _, c := range []struct {
		off    int64
		whence int
	}{{2, io.SeekStart}, {3, io.SeekCurrent}, {-1, io.SeekEnd}, {-1, io.SeekStart}, {100, io.SeekCurrent}, {0, 7}} {
		pos, err := sk.Seek(c.off, c.whence)
		fmt.Println("seek", c.off, c.whence, pos, err)
	}
	rest, err := io.ReadAll(f)
	fmt.Printf("%q %v\n", rest, err)
	n, err = f.Read(buf)
	fmt.Println(n, err)
	ra := f.(io.ReaderAt)
	for _, off := range []int64{0, 7, 12, 13, 14, -1} {
		n, err := ra.ReadAt(buf, off)
		fmt.Printf("readat %d: %d %q %v\n", off, n, buf[:n], err)
	}
	fmt.Println(f.Close())

	for _, name := range []string{".", "dir", "dir/sub", "explicit", "other/x", "nope", "dir/nope", "/dir", "dir/", "../x", ""} {
		f, err := m.Open(name)
		if err != nil {
			fmt.Printf("open %q: %v %v\n", name, err, errors.Is(err, fs.ErrNotExist))
			continue
		}
		st, _ := f.Stat()
		_, rerr := f.Read(buf)
		rd := f.(fs.ReadDirFile)
		var names []string
		for {
			list, err := rd.ReadDir(2)
			for _, e := range list {
				names = append(names, fmt.Sprintf("%s(%v)", e.Name(), e.Type()))
			}
			if err != nil {
				names = append(names, err.Error())
				break
			}
		}
		all, err := rd.ReadDir(-1)
		fmt.Printf("open %q: %T %s %v %v [%s] then %d %v\n", name, f, st.Name(), st.Mode(), rerr, strings.Join(names, " "), len(all), err)
	}

	data, err := fs.ReadFile(m, "dir/b.txt")
	fmt.Printf("%q %v\n", data, err)
	_, err = fs.ReadFile(m, "dir")
	fmt.Println(err)
	_, err = fs.ReadFile(m, "missing")
	fmt.Println(err)
	st, err := fs.Stat(m, "dir/sub")
	fmt.Printf("%T %s %v %v\n", st, st.Name(), st.Mode(), err)
	list, err := fs.ReadDir(m, ".")
	for _, e := range list {
		info, _ := e.Info()
		fmt.Printf("  %T %s %v %v %d\n", e, e.Name(), e.IsDir(), e.Type(), info.Size())
	}
	fmt.Println(err)
	for _, pat := range []string{"*.txt", "dir/*.txt", "*/*", "*/*/*.md", "[", "nope/*"} {
		g, err := fs.Glob(m, pat)
		fmt.Printf("glob %q: %q %v\n", pat, g, err)
	}

	sub, err := fs.Sub(m, "dir")
	fmt.Printf("%T %v\n", sub, err)
	data, _ = fs.ReadFile(sub, "sub/c.txt")
	fmt.Printf("%q\n", data)
	g, _ := fs.Glob(sub, "*/*")
	fmt.Println(g)
	_, err = sub.Open("zzz")
	fmt.Println(err)
	_, err = fs.Sub(m, "../x")
	fmt.Println(err)

	err = fs.WalkDir(m, ".", func(p string, d fs.DirEntry, err error) error {
		if p == "other" {
			return fs.SkipDir
		}
		fmt.Printf("walk %s %v %T\n", p, d.IsDir(), d)
		return nil
	})
	fmt.Println(err)

	t, err := template.ParseFS(m, "other/*.tmpl", "other/x/y/*")
	fmt.Println(t.Name(), err)
	t.Execute(os.Stdout, 7)
	fmt.Println()
	_, err = template.ParseFS(m, "*.none")
	fmt.Println(err)
	fmt.Println(len(fstest.MapFS{}), fstest.MapFile{}.Mode)
	_, err = fstest.MapFS{}.Open(".")
	fmt.Println(err)
}
