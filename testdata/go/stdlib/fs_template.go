// text/template's ParseFS over os.DirFS and over a script's FS: templates
// named after the files' base names, several patterns, and the errors.
package main

import (
	"errors"
	"fmt"
	"io/fs"
	"os"
	"path/filepath"
	"sort"
	"strings"
	"text/template"
	"time"
)

type mapFS map[string]string

type info struct{ name string }

func (i info) Name() string       { return i.name }
func (i info) Size() int64        { return 0 }
func (i info) Mode() fs.FileMode  { return 0o444 }
func (i info) ModTime() time.Time { return time.Time{} }
func (i info) IsDir() bool        { return false }
func (i info) Sys() any           { return nil }

type file struct {
	*strings.Reader
	name string
}

func (f file) Stat() (fs.FileInfo, error) { return info{f.name}, nil }
func (f file) Close() error               { return nil }

func (m mapFS) Open(name string) (fs.File, error) {
	if s, ok := m[name]; ok {
		return file{strings.NewReader(s), name}, nil
	}
	return nil, &fs.PathError{Op: "open", Path: name, Err: fs.ErrNotExist}
}

func main() {
	root, err := os.MkdirTemp("", "tmplfs")
	if err != nil {
		panic(err)
	}
	defer os.RemoveAll(root)
	os.MkdirAll(filepath.Join(root, "parts"), 0o755)
	os.WriteFile(filepath.Join(root, "page.tmpl"), []byte(`<{{template "head" .}}|{{template "body.tmpl" .}}>`+"\n"), 0o644)
	os.WriteFile(filepath.Join(root, "parts", "head.tmpl"), []byte(`{{define "head"}}H:{{.Title}}{{end}}`), 0o644)
	os.WriteFile(filepath.Join(root, "parts", "body.tmpl"), []byte(`B:{{range .Items}}[{{.}}]{{end}}`), 0o644)
	os.WriteFile(filepath.Join(root, "bad.tmpl"), []byte(`{{if}}`), 0o644)
	fsys := os.DirFS(root)

	t, err := template.ParseFS(fsys, "page.tmpl", "parts/*.tmpl")
	fmt.Println(t.Name(), err)
	var names []string
	for _, x := range t.Templates() {
		names = append(names, x.Name())
	}
	sort.Strings(names)
	fmt.Println(names)
	data := map[string]any{"Title": "hello", "Items": []int{1, 2, 3}}
	t.Execute(os.Stdout, data)

	t2 := template.New("root").Funcs(template.FuncMap{"up": strings.ToUpper})
	t2, err = t2.ParseFS(fsys, "parts/*")
	fmt.Println(t2.Name(), err, t2.Lookup("head") != nil, t2.Lookup("body.tmpl") != nil)

	_, err = template.ParseFS(fsys, "nothing/*.tmpl")
	fmt.Println(err)
	_, err = template.ParseFS(fsys, "[")
	fmt.Println(err)
	_, err = template.ParseFS(fsys, "bad.tmpl")
	fmt.Println(err)
	_, err = template.ParseFS(fsys)
	fmt.Println(err)

	m := mapFS{"greet.txt": `{{define "greet"}}hi {{.}}{{end}}main {{template "greet" .}}` + "\n"}
	t3, err := template.ParseFS(m, "greet.txt")
	fmt.Println(err)
	t3.Execute(os.Stdout, "there")
	t3.ExecuteTemplate(os.Stdout, "greet", "you")
	fmt.Println()
	_, err = template.ParseFS(m, "missing.txt")
	fmt.Println(err)
	_, err = template.New("x").ParseFS(m, "greet.txt", "greet.txt")
	fmt.Println(err, errors.Is(err, fs.ErrNotExist))
}
