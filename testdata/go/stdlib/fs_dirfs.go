// os.DirFS over a fixture tree it makes itself: the interfaces it satisfies,
// Open/Stat with valid, invalid and missing names, and io/fs's functions on it.
package main

import (
	"errors"
	"fmt"
	"io"
	"io/fs"
	"os"
	"path/filepath"
	"sort"
	"strings"
)

func must(err error) {
	if err != nil {
		panic(err)
	}
}

func fixture() string {
	root, err := os.MkdirTemp("", "dirfs")
	must(err)
	files := map[string]string{
		"a.txt":           "alpha\n",
		"b.txt":           "bravo\n",
		"c.go":            "package c\n",
		"sub/d.txt":       "delta\n",
		"sub/e.go":        "package e\n",
		"sub/deep/f.txt":  "foxtrot\n",
		"other/g.txt":     "golf\n",
		"other/h/i.txt":   "india\n",
		"empty/.keep":     "",
		"[x]/literal.txt": "bracket\n",
	}
	for name, text := range files {
		p := filepath.Join(root, name)
		must(os.MkdirAll(filepath.Dir(p), 0o755))
		must(os.WriteFile(p, []byte(text), 0o644))
	}
	return root
}

var root string

// show prints an error with the fixture's temporary root as ROOT.
func show(err error) string {
	if err == nil {
		return "<nil>"
	}
	return fmt.Sprintf("%T %q is-invalid=%v is-not-exist=%v", err, strings.ReplaceAll(err.Error(), root, "ROOT"),
		errors.Is(err, fs.ErrInvalid), errors.Is(err, fs.ErrNotExist))
}

func main() {
	root = fixture()
	defer os.RemoveAll(root)
	fsys := os.DirFS(root)
	fmt.Printf("%T\n", fsys)

	_, isStat := fsys.(fs.StatFS)
	_, isReadFile := fsys.(fs.ReadFileFS)
	_, isReadDir := fsys.(fs.ReadDirFS)
	_, isGlob := fsys.(fs.GlobFS)
	_, isSub := fsys.(fs.SubFS)
	fmt.Println("StatFS", isStat, "ReadFileFS", isReadFile, "ReadDirFS", isReadDir, "GlobFS", isGlob, "SubFS", isSub)

	// Open: a file, a directory, and names Go refuses.
	f, err := fsys.Open("a.txt")
	fmt.Printf("%T %v\n", f, err)
	data, _ := io.ReadAll(f)
	fmt.Printf("%q\n", data)
	fi, err := f.Stat()
	fmt.Println(fi.Name(), fi.Size(), fi.IsDir(), fi.Mode().IsRegular(), err)
	_, isRDF := f.(fs.ReadDirFile)
	fmt.Println("ReadDirFile", isRDF, f.Close())
	fmt.Println("second close:", show(f.Close()))

	d, err := fsys.Open("sub")
	must(err)
	rdf := d.(fs.ReadDirFile)
	ents, err := rdf.ReadDir(-1)
	sort.Slice(ents, func(i, j int) bool { return ents[i].Name() < ents[j].Name() })
	for _, e := range ents {
		fmt.Println(" ", e.Name(), e.IsDir(), e.Type())
	}
	fmt.Println(err)
	d.Close()

	for _, name := range []string{"", ".", "/a.txt", "../a.txt", "./a.txt", "sub/", "sub//d.txt", "sub/../a.txt", "a\x00b", "missing.txt", "sub/missing", "a.txt/x", "\xff"} {
		_, err := fsys.Open(name)
		fmt.Printf("Open(%q): %s\n", name, show(err))
		_, err = fs.Stat(fsys, name)
		fmt.Printf("Stat(%q): %s\n", name, show(err))
	}
	var pe *fs.PathError
	_, err = fsys.Open("../x")
	fmt.Println(errors.As(err, &pe), pe.Op, pe.Path, pe.Err == fs.ErrInvalid, pe.Timeout())

	// The package functions over DirFS.
	b, err := fs.ReadFile(fsys, "sub/deep/f.txt")
	fmt.Printf("ReadFile %q %v\n", b, err)
	b, err = fs.ReadFile(fsys, "nope")
	fmt.Printf("ReadFile %q %s\n", b, show(err))
	b, err = fs.ReadFile(fsys, "sub")
	fmt.Printf("ReadFile dir %q %s\n", b, show(err))

	list, err := fs.ReadDir(fsys, ".")
	for _, e := range list {
		info, ierr := e.Info()
		fmt.Printf("  %-8s dir=%v type=%v size-known=%v %v\n", e.Name(), e.IsDir(), e.Type(), info != nil, ierr)
	}
	fmt.Println(err)
	list, err = fs.ReadDir(fsys, "nope")
	fmt.Println(len(list), list == nil, show(err))
	list, err = fs.ReadDir(fsys, "a.txt")
	fmt.Println(len(list), show(err))

	st, err := fs.Stat(fsys, "sub")
	fmt.Println(st.Name(), st.IsDir(), st.Mode().Type(), err)
	st, err = fs.Stat(fsys, ".")
	fmt.Println(st.IsDir(), err)

	for _, pat := range []string{"*.txt", "*", "sub/*", "*/*.txt", "*/*/*", "a.txt", "nope.txt", "[x]/*", "\\[x\\]/*", "s?b/d.*", "[", "sub/[", "*/[", "x[", "[]a]"} {
		m, err := fs.Glob(fsys, pat)
		fmt.Printf("Glob(%q) = %q %v\n", pat, m, err)
	}

	// Sub: Open and the functions see paths relative to the subtree.
	sub, err := fs.Sub(fsys, "sub")
	fmt.Printf("%T %v\n", sub, err)
	b, err = fs.ReadFile(sub, "deep/f.txt")
	fmt.Printf("%q %v\n", b, err)
	_, err = sub.Open("missing")
	fmt.Println(show(err))
	_, err = sub.Open("../a.txt")
	fmt.Println(show(err))
	_, err = fs.ReadFile(sub, "nope")
	fmt.Println(show(err))
	_, err = fs.ReadFile(sub, "/x")
	fmt.Println(show(err))
	_, err = fs.ReadDir(sub, "x/..")
	fmt.Println(show(err))
	m, err := fs.Glob(sub, "*.txt")
	fmt.Println(m, err)
	m, err = fs.Glob(sub, "*/*")
	fmt.Println(m, err)
	m, err = fs.Glob(sub, ".")
	fmt.Println(m, err)
	m, err = fs.Glob(sub, "[")
	fmt.Println(m, err)
	ss, err := fs.Sub(sub, "deep")
	fmt.Printf("%T %v\n", ss, err)
	b, _ = fs.ReadFile(ss, "f.txt")
	fmt.Printf("%q\n", b)
	same, _ := fs.Sub(sub, ".")
	fmt.Println(same == sub)
	same, _ = fs.Sub(fsys, ".")
	fmt.Println(same == fsys)
	for _, dir := range []string{"", "/", "..", "a/", "sub/../sub"} {
		s, err := fs.Sub(fsys, dir)
		fmt.Printf("Sub(%q): %v %s\n", dir, s, show(err))
		s, err = fs.Sub(sub, dir)
		fmt.Printf("Sub.Sub(%q): %v %s\n", dir, s, show(err))
	}
	_, err = fs.Sub(fsys, "missing")
	fmt.Println("Sub missing:", err)
	st, err = fs.Stat(sub, "deep")
	fmt.Println(st.Name(), st.IsDir(), err)
	_, err = fs.Stat(sub, "nope")
	fmt.Println(show(err))
	sl, _ := fs.ReadDir(sub, ".")
	names := []string{}
	for _, e := range sl {
		names = append(names, e.Name())
	}
	fmt.Println(strings.Join(names, ","), sort.StringsAreSorted(names))

	// DirFS over a missing or empty root.
	_, err = os.DirFS(root + "/nowhere").Open("a.txt")
	fmt.Println(show(err))
	_, err = os.DirFS("").Open("a.txt")
	fmt.Println(show(err))
	_, err = fs.Stat(os.DirFS(""), "a.txt")
	fmt.Println(show(err))
	f2, err := os.DirFS(root + "/").Open("b.txt")
	fmt.Println(strings.Replace(f2.(*os.File).Name(), root, "ROOT", 1), err)
	fmt.Println(fs.ValidPath("a/b"))
}
