// io/fs's types as the checker and reflect see them: host values assigned
// to fs interfaces statically, script interfaces embedding fs's, structs
// embedding fs.File, and the names reflect reports.
package main

import (
	"errors"
	"fmt"
	"io"
	"io/fs"
	"os"
	"reflect"
	"strings"
)

// Compile-time checks, as programs write them.
var (
	_ fs.File        = (*os.File)(nil)
	_ fs.ReadDirFile = (*os.File)(nil)
	_ io.ReadCloser  = fs.File(nil)
	_ fs.FS          = fs.ReadDirFS(nil)
	_ fs.FS          = fs.SubFS(nil)
)

type statReadFS interface {
	fs.StatFS
	fs.ReadFileFS
}

// wrapped: a file embedding fs.File, overriding Read.
type wrapped struct {
	fs.File
	reads int
}

func (w *wrapped) Read(p []byte) (int, error) {
	w.reads++
	return w.File.Read(p)
}

type wrapFS struct {
	fs.FS
	files []*wrapped
}

func (w *wrapFS) Open(name string) (fs.File, error) {
	f, err := w.FS.Open(name)
	if err != nil {
		return nil, err
	}
	wf := &wrapped{File: f}
	w.files = append(w.files, wf)
	return wf, nil
}

func main() {
	for _, v := range []any{(*fs.FS)(nil), (*fs.File)(nil), (*fs.ReadDirFile)(nil), (*fs.ReadDirFS)(nil),
		(*fs.ReadFileFS)(nil), (*fs.StatFS)(nil), (*fs.GlobFS)(nil), (*fs.SubFS)(nil), (*fs.WalkDirFunc)(nil),
		(*fs.DirEntry)(nil), (*fs.FileInfo)(nil)} {
		t := reflect.TypeOf(v).Elem()
		var ms []string
		for i := 0; i < t.NumMethod(); i++ {
			ms = append(ms, t.Method(i).Name)
		}
		fmt.Println(t, t.Kind(), t.PkgPath(), t.Name(), strings.Join(ms, ","))
	}
	dir, err := os.MkdirTemp("", "fstypes")
	if err != nil {
		panic(err)
	}
	defer os.RemoveAll(dir)
	os.WriteFile(dir+"/f.txt", []byte(strings.Repeat("x", 1000)), 0o644)

	fsys := os.DirFS(dir)
	_, ok := fsys.(statReadFS)
	fmt.Println("statReadFS", ok)
	fmt.Println(reflect.TypeOf(fsys), reflect.TypeOf(fsys).Kind(), reflect.ValueOf(fsys).String() == dir)
	fmt.Println(fsys == os.DirFS(dir), fsys == os.DirFS(dir+"/"))

	w := &wrapFS{FS: fsys}
	b, err := fs.ReadFile(w, "f.txt")
	fmt.Println(len(b), err, len(w.files), w.files[0].reads)
	_, err = fs.ReadDir(w, ".")
	fmt.Println(err)
	sub, _ := fs.Sub(w, ".")
	fmt.Println(sub == fs.FS(w))

	var fn fs.WalkDirFunc = func(p string, d fs.DirEntry, err error) error {
		fmt.Printf("visit %s %T %v\n", p, d, hide(err, dir))
		return err
	}
	fmt.Println(fs.WalkDir(fsys, ".", fn))
	fmt.Println(hide(fs.WalkDir(fsys, "gone", fn), dir))
	de := fs.FileInfoToDirEntry(nil)
	fmt.Println(de == nil, reflect.TypeOf(fs.FileInfoToDirEntry(mustStat(fsys, "f.txt"))))

	// Nil file systems panic as Go's do.
	for _, f := range []func(){
		func() { fs.ReadFile(nil, "x") },
		func() { fs.Stat(nil, "x") },
		func() { fs.Sub(nil, "x") },
	} {
		func() {
			defer func() { fmt.Println("recovered:", recover()) }()
			f()
		}()
	}
	s, err := fs.Sub(nil, ".")
	fmt.Println(s, err)

	// The host types print and reflect as Go's.
	d := os.DirFS("/srv/data")
	fmt.Printf("%v %s %q %#v\n", d, d, d, d)
	sd, _ := fs.Sub(d, "x")
	fmt.Printf("%v %+v\n", sd, sd)
	st := reflect.TypeOf(sd).Elem()
	for i := 0; i < st.NumField(); i++ {
		fmt.Println(st.Field(i).Name, st.Field(i).Type, st.Field(i).PkgPath)
	}
	dt := reflect.TypeOf(fs.FileInfoToDirEntry(mustStat(fsys, "f.txt")))
	fmt.Println(dt, dt.NumField(), dt.Field(0).Name, dt.Field(0).Type, dt.NumMethod())
	ft := reflect.TypeOf(d)
	fmt.Println(ft, ft.Kind(), ft.NumMethod(), ft.Method(0).Name, ft.Method(1).Name, ft.Method(0).Type)
	fmt.Println(reflect.TypeOf(sd), reflect.TypeOf(sd).NumMethod())

	// PathError.Timeout asks the error inside.
	for _, e := range []*fs.PathError{{Op: "read", Path: "p", Err: slow{}}, {Op: "read", Path: "p", Err: errors.New("plain")}, {Err: fs.ErrClosed}} {
		var te interface{ Timeout() bool } = e
		fmt.Println(e.Timeout(), te.Timeout(), e)
	}
}

// slow: an error that says it is a timeout.
type slow struct{}

func (slow) Error() string { return "too slow" }
func (slow) Timeout() bool { return true }

func mustStat(fsys fs.FS, name string) fs.FileInfo {
	fi, err := fs.Stat(fsys, name)
	if err != nil {
		panic(err)
	}
	return fi
}

// hide: err's text with the temporary directory as DIR.
func hide(err error, dir string) string {
	if err == nil {
		return "<nil>"
	}
	return strings.ReplaceAll(err.Error(), dir, "DIR")
}
