// io/fs's functions over file systems written in the script: the fallbacks
// through Open (ReadFile, ReadDir, Stat, Glob), the optional interfaces
// preferred when present, Sub's path rewriting, and WalkDir's visiting
// order, SkipDir and error handling.
package main

import (
	"errors"
	"fmt"
	"io"
	"io/fs"
	"path"
	"sort"
	"strings"
	"time"
)

// memFS: a minimal FS (Open only) over a map of file contents; directories
// are implied by the names.
type memFS map[string]string

type memInfo struct {
	name string
	size int64
	dir  bool
}

func (i memInfo) Name() string { return i.name }
func (i memInfo) Size() int64  { return i.size }
func (i memInfo) Mode() fs.FileMode {
	if i.dir {
		return fs.ModeDir | 0o555
	}
	return 0o444
}
func (i memInfo) ModTime() time.Time { return time.Time{} }
func (i memInfo) IsDir() bool        { return i.dir }
func (i memInfo) Sys() any           { return nil }

type memFile struct {
	info   memInfo
	r      *strings.Reader
	closed *int
}

func (f *memFile) Stat() (fs.FileInfo, error) { return f.info, nil }
func (f *memFile) Read(p []byte) (int, error) {
	if f.info.dir {
		return 0, &fs.PathError{Op: "read", Path: f.info.name, Err: errors.New("is a directory")}
	}
	return f.r.Read(p)
}
func (f *memFile) Close() error { *f.closed++; return nil }

// memDir: an open directory, listing its entries unsorted (reversed) so
// that ReadDir's sorting shows.
type memDir struct {
	memFile
	entries []fs.DirEntry
	failAt  string
}

func (d *memDir) ReadDir(n int) ([]fs.DirEntry, error) {
	if d.failAt == d.info.name {
		return d.entries[:1], errors.New("disk on fire")
	}
	return d.entries, nil
}

var closes int

func (m memFS) Open(name string) (fs.File, error) {
	if !fs.ValidPath(name) {
		return nil, &fs.PathError{Op: "open", Path: name, Err: fs.ErrInvalid}
	}
	if text, ok := m[name]; ok {
		return &memFile{memInfo{path.Base(name), int64(len(text)), false}, strings.NewReader(text), &closes}, nil
	}
	// A directory: the children of name.
	prefix := name + "/"
	if name == "." {
		prefix = ""
	}
	seen := map[string]bool{}
	var entries []fs.DirEntry
	for full := range m {
		if !strings.HasPrefix(full, prefix) {
			continue
		}
		rest := full[len(prefix):]
		child, _, isDir := strings.Cut(rest, "/")
		if seen[child] {
			continue
		}
		seen[child] = true
		size := int64(len(m[full]))
		if isDir {
			size = 0
		}
		entries = append(entries, fs.FileInfoToDirEntry(memInfo{child, size, isDir}))
	}
	if len(entries) == 0 {
		return nil, &fs.PathError{Op: "open", Path: name, Err: fs.ErrNotExist}
	}
	sort.Slice(entries, func(i, j int) bool { return entries[i].Name() > entries[j].Name() })
	return &memDir{memFile{memInfo{path.Base(name), 0, true}, nil, &closes}, entries, m["#fail"]}, nil
}

// plainFS: directories that cannot be listed (their files have no ReadDir).
type plainFS struct{ memFS }

func (p plainFS) Open(name string) (fs.File, error) {
	f, err := p.memFS.Open(name)
	if d, ok := f.(*memDir); ok {
		return &d.memFile, nil
	}
	return f, err
}

// richFS: every optional interface, each call counted, to show which one
// the package functions pick.
type richFS struct {
	memFS
	calls *[]string
}

func (r richFS) note(s string) { *r.calls = append(*r.calls, s) }
func (r richFS) ReadFile(name string) ([]byte, error) {
	r.note("ReadFile " + name)
	return []byte("rich:" + r.memFS[name]), nil
}
func (r richFS) ReadDir(name string) ([]fs.DirEntry, error) {
	r.note("ReadDir " + name)
	f, err := r.memFS.Open(name)
	if err != nil {
		return nil, err
	}
	return f.(fs.ReadDirFile).ReadDir(-1) // unsorted on purpose
}
func (r richFS) Stat(name string) (fs.FileInfo, error) {
	r.note("Stat " + name)
	return memInfo{"stat-" + path.Base(name), 7, false}, nil
}
func (r richFS) Glob(pattern string) ([]string, error) {
	r.note("Glob " + pattern)
	return []string{"g/" + pattern}, nil
}
func (r richFS) Sub(dir string) (fs.FS, error) {
	r.note("Sub " + dir)
	return r.memFS, nil
}

// badGlobFS returns names outside the directory it is asked about.
type badGlobFS struct{ memFS }

func (b badGlobFS) Glob(pattern string) ([]string, error) { return []string{"elsewhere/x"}, nil }

// liarFS's file claims to have read more than the buffer holds.
type liarFS struct{}
type liarFile struct{ memFile }

func (liarFS) Open(string) (fs.File, error) {
	return &liarFile{memFile{memInfo{"f", 3, false}, nil, &closes}}, nil
}
func (*liarFile) Read(p []byte) (int, error) { return len(p) + 5, nil }

func names(es []fs.DirEntry) string {
	var s []string
	for _, e := range es {
		s = append(s, e.Name())
	}
	return strings.Join(s, ",")
}

func main() {
	m := memFS{
		"a.txt":       "alpha",
		"b.md":        "bravo",
		"dir/c.txt":   "charlie",
		"dir/d.txt":   "delta",
		"dir/x/e.txt": "echo",
		"dir/y/f.txt": "foxtrot",
		"z/g.txt":     "golf",
	}

	// Fallbacks through Open.
	b, err := fs.ReadFile(m, "dir/x/e.txt")
	fmt.Printf("%q %v closes=%d\n", b, err, closes)
	b, err = fs.ReadFile(m, "nope")
	fmt.Printf("%q %v errors.Is(ErrNotExist)=%v\n", b, err, errors.Is(err, fs.ErrNotExist))
	b, err = fs.ReadFile(m, "dir")
	fmt.Printf("%q %v\n", b, err)
	es, err := fs.ReadDir(m, "dir")
	fmt.Println(names(es), err, closes)
	es, err = fs.ReadDir(m, ".")
	fmt.Println(names(es), err)
	for _, e := range es {
		info, _ := e.Info()
		fmt.Printf("  %T %s %v %v %v\n", e, e.Name(), e.IsDir(), e.Type(), info.Size())
	}
	st, err := fs.Stat(m, "dir/d.txt")
	fmt.Println(st.Name(), st.Size(), st.Mode(), err, closes)
	_, err = fs.Stat(m, "../x")
	fmt.Println(err, errors.Is(err, fs.ErrInvalid))

	// A directory that cannot be listed.
	p := plainFS{m}
	es, err = fs.ReadDir(p, "dir")
	fmt.Println(len(es), es == nil, err)
	var pe *fs.PathError
	fmt.Println(errors.As(err, &pe), pe.Op, pe.Path, pe.Err)
	g, err := fs.Glob(p, "dir/*")
	fmt.Println(g, g == nil, err)

	// A listing that fails part-way: ReadDir returns what it got, sorted.
	mf := memFS{"#fail": "dir"}
	for k, v := range m {
		mf[k] = v
	}
	es, err = fs.ReadDir(mf, "dir")
	fmt.Println(names(es), err)

	// Glob through ReadDir and Match.
	for _, pat := range []string{"*.txt", "*/*.txt", "dir/*", "d*/?/*", "a.txt", "nope", "dir/nope/*", "[", "a[", "*/[", "\\"} {
		g, err := fs.Glob(m, pat)
		fmt.Printf("Glob(%q) %q nil=%v %v\n", pat, g, g == nil, err)
	}

	// The optional interfaces win over Open.
	var calls []string
	r := richFS{m, &calls}
	b, _ = fs.ReadFile(r, "a.txt")
	es, _ = fs.ReadDir(r, "dir")
	st, _ = fs.Stat(r, "a.txt")
	g, _ = fs.Glob(r, "*")
	s, _ := fs.Sub(r, "dir")
	fmt.Printf("%s %s %s %v %T\n", b, names(es), st.Name(), g, s)
	fmt.Println(strings.Join(calls, "; "))

	// Sub over a plain FS: *fs.subFS, names relative to the subtree.
	sub, err := fs.Sub(m, "dir")
	fmt.Printf("%T %v\n", sub, err)
	_, isRF := sub.(fs.ReadFileFS)
	_, isRD := sub.(fs.ReadDirFS)
	_, isG := sub.(fs.GlobFS)
	_, isS := sub.(fs.SubFS)
	_, isSt := sub.(fs.StatFS)
	fmt.Println(isRF, isRD, isG, isS, isSt)
	b, err = fs.ReadFile(sub, "x/e.txt")
	fmt.Printf("%q %v\n", b, err)
	_, err = sub.Open("missing")
	fmt.Println(err)
	_, err = sub.Open(".")
	fmt.Println(err)
	_, err = fs.ReadFile(sub, "q")
	fmt.Println(err)
	_, err = fs.ReadDir(sub, "c.txt/..")
	fmt.Println(err)
	es, err = fs.ReadDir(sub, ".")
	fmt.Println(names(es), err)
	g, err = fs.Glob(sub, "*/*.txt")
	fmt.Println(g, err)
	g, err = fs.Glob(sub, "[")
	fmt.Println(g, err)
	ps, _ := fs.Sub(plainFS{m}, "dir")
	_, err = fs.ReadDir(ps, "x")
	fmt.Println(err)
	bs, _ := fs.Sub(badGlobFS{m}, "dir")
	g, err = fs.Glob(bs, "*")
	fmt.Println(g, err)
	sub2, _ := fs.Sub(sub, "x")
	b, _ = fs.ReadFile(sub2, "e.txt")
	fmt.Printf("%T %q\n", sub2, b)

	// WalkDir: lexical order, SkipDir on a directory and on a file, a
	// missing root, a listing error, and an error that stops the walk.
	walk := func(fsys fs.FS, root string, fn func(string, fs.DirEntry, error) error) {
		var seen []string
		err := fs.WalkDir(fsys, root, func(p string, d fs.DirEntry, err error) error {
			tag := p
			if d != nil && d.IsDir() {
				tag += "/"
			}
			if err != nil {
				tag += "(" + err.Error() + ")"
			}
			seen = append(seen, tag)
			return fn(p, d, err)
		})
		fmt.Printf("walk %q: %s -> %v\n", root, strings.Join(seen, " "), err)
	}
	walk(m, ".", func(string, fs.DirEntry, error) error { return nil })
	walk(m, "dir", func(string, fs.DirEntry, error) error { return nil })
	walk(m, "dir", func(p string, d fs.DirEntry, err error) error {
		if p == "dir/x" {
			return fs.SkipDir
		}
		return nil
	})
	walk(m, ".", func(p string, d fs.DirEntry, err error) error {
		if p == "dir/c.txt" {
			return fs.SkipDir // skips the rest of dir
		}
		return nil
	})
	walk(m, ".", func(p string, d fs.DirEntry, err error) error {
		if p == "." {
			return fs.SkipDir
		}
		return nil
	})
	walk(m, "a.txt", func(p string, d fs.DirEntry, err error) error { return fs.SkipDir })
	walk(m, "nope", func(p string, d fs.DirEntry, err error) error {
		fmt.Printf("  missing root: d=%v %T\n", d, err)
		return err
	})
	walk(m, "nope", func(p string, d fs.DirEntry, err error) error { return fs.SkipDir })
	walk(mf, ".", func(p string, d fs.DirEntry, err error) error { return nil })
	walk(mf, ".", func(p string, d fs.DirEntry, err error) error { return err })
	walk(mf, ".", func(p string, d fs.DirEntry, err error) error {
		if err != nil {
			return fs.SkipDir
		}
		return nil
	})
	stop := errors.New("stop here")
	walk(m, ".", func(p string, d fs.DirEntry, err error) error {
		if p == "dir/d.txt" {
			return stop
		}
		return nil
	})
	walk(plainFS{m}, ".", func(p string, d fs.DirEntry, err error) error { return nil })
	var root fs.DirEntry
	fs.WalkDir(m, "dir", func(p string, d fs.DirEntry, err error) error {
		if root == nil {
			root = d
		}
		return nil
	})
	info, _ := root.Info()
	fmt.Printf("%T %s %v %v %v\n", root, root.Name(), root.IsDir(), root.Type(), info.Name())
	var fn fs.WalkDirFunc = func(string, fs.DirEntry, error) error { return nil }
	fmt.Printf("%T %v\n", fn, fs.WalkDir(m, ".", fn))

	// Panics in the script's callbacks reach the script.
	func() {
		defer func() { fmt.Println("recovered:", recover()) }()
		fs.WalkDir(m, ".", func(p string, d fs.DirEntry, err error) error {
			if p == "dir" {
				panic("boom in " + p)
			}
			return nil
		})
	}()

	func() {
		defer func() { fmt.Println("recovered:", recover()) }()
		fs.ReadFile(liarFS{}, "f")
	}()

	// ValidPath and FileInfoToDirEntry.
	for _, s := range []string{".", "a", "a/b", "", "/", "/a", "a/", "a//b", "./a", "a/.", "..", "a/../b", "...", "a/..b", "\xff", "日本/語", `a\b`, "a:b"} {
		fmt.Printf("ValidPath(%q)=%v ", s, fs.ValidPath(s))
	}
	fmt.Println()
	fmt.Println(fs.FileInfoToDirEntry(nil) == nil)
	de := fs.FileInfoToDirEntry(memInfo{"n", 3, true})
	di, err := de.Info()
	fmt.Printf("%T %s %v %v %T %v\n", de, de.Name(), de.IsDir(), de.Type(), di, err)

	// io.Reader view of a file from the FS.
	f, _ := m.Open("z/g.txt")
	all, _ := io.ReadAll(f)
	fmt.Println(string(all))
	fmt.Println(fs.SkipDir, errors.Is(fs.SkipDir, fs.SkipDir), fs.ErrClosed, fs.ErrExist, fs.ErrPermission)
}
